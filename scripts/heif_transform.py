#!/usr/bin/env python3
"""Gives the primary image of a HEIF file a rotation (irot) and, optionally, a
mirroring (imir) property, as phones write them, for the orientation fixtures.

Usage: heif_transform.py IN OUT ANGLE [AXIS]
ANGLE: quarter turns anti-clockwise (0..3); AXIS: 0 vertical, 1 horizontal.
The properties go at the end of ipco and of the primary item's ipma entry;
every box around them grows, and the item locations behind them move.
"""
import struct
import sys


def boxes(data, start, end):
    """(type, start, header length, end) of each box in data[start:end]."""
    out = []
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8:
            raise SystemExit("unsupported box size")
        out.append((kind, at, 8, at + size))
        at += size
    return out


def find(data, start, end, kind):
    for k, s, h, e in boxes(data, start, end):
        if k == kind:
            return s, h, e
    raise SystemExit("no %s box" % kind.decode())


def uint(data, at, n):
    return int.from_bytes(data[at:at + n], "big") if n else 0


def main():
    src, dst, angle = sys.argv[1], sys.argv[2], int(sys.argv[3])
    axis = int(sys.argv[4]) if len(sys.argv) > 4 else None
    data = bytearray(open(src, "rb").read())
    meta_s, _, meta_e = find(data, 0, len(data), b"meta")
    inner = meta_s + 12  # a full box: version and flags
    pitm_s, _, _ = find(data, inner, meta_e, b"pitm")
    primary = uint(data, pitm_s + 12, 2)
    iprp_s, _, iprp_e = find(data, inner, meta_e, b"iprp")
    ipco_s, _, ipco_e = find(data, iprp_s + 8, iprp_e, b"ipco")
    ipma_s, _, ipma_e = find(data, iprp_s + 8, iprp_e, b"ipma")
    if ipma_s < ipco_s:
        raise SystemExit("ipma before ipco")

    added = struct.pack(">I4sB", 9, b"irot", angle & 3)
    if axis is not None:
        added += struct.pack(">I4sB", 9, b"imir", axis & 1)
    first_index = len(boxes(data, ipco_s + 8, ipco_e)) + 1
    count = 1 if axis is None else 2

    version, flags = data[ipma_s + 8], uint(data, ipma_s + 9, 3)
    wide_index = flags & 1
    id_size = 2 if version == 0 else 4
    entries = uint(data, ipma_s + 12, 4)
    at = ipma_s + 16
    patched = None
    for _ in range(entries):
        item = uint(data, at, id_size)
        n_at = at + id_size
        n = data[n_at]
        each = 2 if wide_index else 1
        end = n_at + 1 + n * each
        if item == primary:
            patched = (n_at, end)
        at = end
    if patched is None:
        raise SystemExit("primary item has no properties")
    assoc = b""
    for i in range(count):
        index = first_index + i
        assoc += struct.pack(">H", 0x8000 | index) if wide_index else bytes([0x80 | index])

    grow = len(added) + len(assoc)
    # Item data behind the meta box moves by the growth.
    iloc_s, _, _ = find(data, inner, meta_e, b"iloc")
    iv = data[iloc_s + 8]
    sizes = data[iloc_s + 12]
    offset_size, length_size = sizes >> 4, sizes & 15
    sizes2 = data[iloc_s + 13]
    base_size, index_size = sizes2 >> 4, (sizes2 & 15) if iv in (1, 2) else 0
    at = iloc_s + 14
    item_count = uint(data, at, 4 if iv == 2 else 2)
    at += 4 if iv == 2 else 2
    for _ in range(item_count):
        at += 4 if iv == 2 else 2
        method = 0
        if iv in (1, 2):
            method = uint(data, at, 2) & 15
            at += 2
        at += 2  # data reference index
        base_at = at
        base = uint(data, at, base_size)
        at += base_size
        extents = uint(data, at, 2)
        at += 2
        for _ in range(extents):
            at += index_size
            if method == 0 and base_size == 0 and uint(data, at, offset_size) >= meta_e:
                data[at:at + offset_size] = (uint(data, at, offset_size) + grow).to_bytes(offset_size, "big")
            at += offset_size + length_size
        if method == 0 and base_size and base >= meta_e:
            data[base_at:base_at + base_size] = (base + grow).to_bytes(base_size, "big")

    n_at, end = patched
    data[n_at] += count
    data[end:end] = assoc
    data[ipco_e:ipco_e] = added  # before ipma, so ipma's positions above stay right
    for box_s, by in ((ipma_s + len(added), len(assoc)), (ipco_s, len(added)), (iprp_s, grow), (meta_s, grow)):
        size = uint(data, box_s, 4)
        data[box_s:box_s + 4] = struct.pack(">I", size + by)
    open(dst, "wb").write(bytes(data))


if __name__ == "__main__":
    main()
