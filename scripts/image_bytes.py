#!/usr/bin/env python3
"""Writes the image metadata our fixtures and benchmarks need, byte by byte,
so that no metadata tool is needed and every field is exactly what the file
is meant to show.

  image_bytes.py jpeg IN OUT [--orientation N] [--exif-dpi X[,Y]] [--exif-unit inch|cm]
                             [--jfif UNITS,X,Y | --no-jfif]
      Copies a JPEG, replacing its JFIF segment as asked and putting a small
      EXIF segment (IFD0 only: orientation, X/Y resolution, unit) after the
      start of image. Everything from the first segment that is neither JFIF
      nor EXIF on is copied unchanged.

  image_bytes.py png OUT --size WxH --type grey|rgb|palette|grey-alpha|rgba
                         [--depth N] [--dpi D] [--trns] [--interlace]
      Writes a PNG of a small test pattern in exactly the colour type, bit
      depth and interlacing given, with a pHYs chunk when --dpi is given.
"""
import argparse
import struct
import sys
import zlib


# --- JPEG ---------------------------------------------------------------

def jpeg_segments(data):
    """Yields (marker, segment bytes) up to the first frame or scan marker,
    then (None, rest of the file)."""
    if data[:2] != b"\xff\xd8":
        sys.exit("not a JPEG")
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            sys.exit("unexpected byte in the JPEG header")
        marker = data[pos + 1]
        if not (0xE0 <= marker <= 0xEF or marker == 0xFE):
            break
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        yield marker, data[pos:pos + 2 + length]
        pos += 2 + length
    yield None, data[pos:]


def rational(value):
    # Whole or one-decimal values are all the fixtures need.
    return struct.pack(">II", int(round(value * 10)), 10)


def exif_segment(orientation, dpi, unit):
    """APP1 "Exif" with a big-endian TIFF structure holding IFD0 only."""
    entries = []  # (tag, type, count, 4-byte value or bytes stored after the IFD)
    if orientation is not None:
        entries.append((0x0112, 3, 1, struct.pack(">HH", orientation, 0)))
    if dpi is not None:
        entries.append((0x011A, 5, 1, rational(dpi[0])))
        entries.append((0x011B, 5, 1, rational(dpi[1])))
        entries.append((0x0128, 3, 1, struct.pack(">HH", {"inch": 2, "cm": 3}[unit], 0)))
    ifd_size = 2 + 12 * len(entries) + 4
    extra_at = 8 + ifd_size
    ifd = struct.pack(">H", len(entries))
    extra = b""
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            ifd += struct.pack(">HHI", tag, kind, count) + value
        else:
            ifd += struct.pack(">HHII", tag, kind, count, extra_at + len(extra))
            extra += value
    ifd += struct.pack(">I", 0)
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + ifd + extra
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def jfif_segment(units, x, y):
    body = b"JFIF\x00\x01\x01" + struct.pack(">BHHBB", units, x, y, 0, 0)
    return b"\xff\xe0" + struct.pack(">H", len(body) + 2) + body


def icc_app2_segments(profile, chunks, drop_last):
    """The profile in `chunks` APP2 "ICC_PROFILE" segments; with `drop_last`
    the last one is left out (a profile with a chunk missing)."""
    step = -(-len(profile) // chunks)
    parts = [profile[i:i + step] for i in range(0, len(profile), step)]
    out = b""
    for n, part in enumerate(parts, 1):
        if drop_last and n == len(parts):
            break
        body = b"ICC_PROFILE\x00" + bytes([n, len(parts)]) + part
        out += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return out


def cmd_jpeg(args):
    data = open(args.input, "rb").read()
    out = b"\xff\xd8"
    if args.jfif is not None:
        out += jfif_segment(*args.jfif)
    if args.orientation is not None or args.exif_dpi is not None:
        out += exif_segment(args.orientation, args.exif_dpi, args.exif_unit)
    if args.icc is not None:
        out += icc_app2_segments(icc_profile(args.icc), args.icc_chunks, args.icc_drop_last)
    for marker, segment in jpeg_segments(data):
        if marker is None:
            out += segment
        elif marker == 0xE0 and segment[4:9] == b"JFIF\x00":
            if args.jfif is None and not args.no_jfif:
                out = out[:2] + segment + out[2:]  # kept, still first
        elif marker == 0xE1 and segment[4:10] == b"Exif\x00\x00":
            pass  # replaced by ours
        else:
            out += segment
    open(args.output, "wb").write(out)


# --- ICC profiles -------------------------------------------------------

def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def xyz_tag(x, y, z):
    return b"XYZ \x00\x00\x00\x00" + s15(x) + s15(y) + s15(z)


def icc_profile(space):
    """A small display profile of version 2.1: for "rgb" the sRGB primaries
    (adapted to D50) with a gamma of 2.2 on each channel, for "grey" the same
    gamma. Made up, but whole: colour management reads it."""
    desc_text = b"Fixture " + space.encode() + b"\x00"
    tags = [
        (b"desc", b"desc\x00\x00\x00\x00" + struct.pack(">I", len(desc_text)) + desc_text
         + b"\x00" * 8 + b"\x00\x00\x00" + b"\x00" * 67),
        (b"wtpt", xyz_tag(0.9642, 1.0, 0.8249)),
        (b"cprt", b"text\x00\x00\x00\x00No copyright, test data\x00"),
    ]
    gamma = b"curv\x00\x00\x00\x00" + struct.pack(">IH", 1, 0x0233) + b"\x00\x00"
    if space == "rgb":
        tags += [(b"rXYZ", xyz_tag(0.4361, 0.2225, 0.0139)), (b"gXYZ", xyz_tag(0.3851, 0.7169, 0.0971)),
                 (b"bXYZ", xyz_tag(0.1431, 0.0606, 0.7141)),
                 (b"rTRC", gamma), (b"gTRC", gamma), (b"bTRC", gamma)]
    else:
        tags += [(b"kTRC", gamma)]
    table_size = 4 + 12 * len(tags)
    data = b""
    entries = b""
    for sig, body in tags:
        offset = 128 + table_size + len(data)
        entries += sig + struct.pack(">II", offset, len(body))
        data += body + b"\x00" * (-len(body) % 4)
    size = 128 + table_size + len(data)
    header = struct.pack(">I", size) + b"\x00" * 4 + struct.pack(">I", 0x02100000) + b"mntr"
    header += (b"RGB " if space == "rgb" else b"GRAY") + b"XYZ "
    header += struct.pack(">6H", 2026, 1, 1, 0, 0, 0) + b"acsp" + b"\x00" * 24
    header += struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249)
    header += b"\x00" * (128 - len(header))
    return header + struct.pack(">I", len(tags)) + entries + data


def cmd_icc(args):
    open(args.output, "wb").write(icc_profile(args.space))


# --- PNG ----------------------------------------------------------------

CHANNELS = {"grey": 1, "rgb": 3, "palette": 1, "grey-alpha": 2, "rgba": 4}
COLOUR_TYPE = {"grey": 0, "rgb": 2, "palette": 3, "grey-alpha": 4, "rgba": 6}

# Eight palette entries; the pattern's index is taken modulo the palette size.
PALETTE = [(255, 255, 255), (255, 0, 0), (0, 160, 0), (0, 0, 255),
           (255, 200, 0), (0, 200, 200), (128, 0, 128), (0, 0, 0)]


def sample(kind, depth, x, y, w, h):
    """The pattern: four quadrants, each a different colour, with a ramp in
    the bottom half so that every bit of the samples is exercised."""
    top, left = y < h // 2, x < w // 2
    maxv = (1 << depth) - 1
    if kind == "palette":
        count = min(len(PALETTE), 1 << depth)
        quadrant = (0 if top else 2) + (0 if left else 1)
        return [(quadrant * 2 + (x * 4 // w) % 2 + 1) % count]
    ramp = x * maxv // max(1, w - 1)
    if kind in ("grey", "grey-alpha"):
        v = [maxv if left else maxv // 3] if top else [ramp]
        if kind == "grey-alpha":
            v.append(maxv if left else maxv // 2)
        return v
    if top:
        v = [maxv, 0, 0] if left else [0, maxv // 2, maxv]
    else:
        v = [ramp, maxv - ramp, maxv // 4]
    if kind == "rgba":
        v.append(0 if (left and not top) else maxv)
    return v


def pack_row(values, depth):
    if depth == 8:
        return bytes(values)
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def filtered(rows_of_values, depth, channels):
    """Rows with alternating Sub and Up filters (real encoders mix them; the
    predictor of a reader must undo each)."""
    bpp = max(1, channels * depth // 8)
    out, prev = bytearray(), None
    for i, values in enumerate(rows_of_values):
        raw = pack_row(values, depth)
        if i % 2 == 0:
            f = bytes((raw[j] - (raw[j - bpp] if j >= bpp else 0)) & 255 for j in range(len(raw)))
            out += b"\x01" + f
        else:
            up = prev if prev is not None else bytes(len(raw))
            out += b"\x02" + bytes((raw[j] - up[j]) & 255 for j in range(len(raw)))
        prev = raw
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def cmd_png(args):
    w, h = (int(v) for v in args.size.split("x"))
    kind, depth = args.type, args.depth
    channels = CHANNELS[kind]
    pixel = lambda x, y: sample(kind, depth, x, y, w, h)
    if args.interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, w, dx), range(y0, h, dy)
            if len(xs) and len(ys):
                raw += filtered([[v for x in xs for v in pixel(x, y)] for y in ys], depth, channels)
    else:
        raw = filtered([[v for x in range(w) for v in pixel(x, y)] for y in range(h)], depth, channels)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, COLOUR_TYPE[kind], 0, 0,
                                     1 if args.interlace else 0))
    if args.dpi is not None:
        ppm = int(round(args.dpi / 0.0254))
        out += chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1))
    if args.icc is not None:
        out += chunk(b"iCCP", b"fixture\x00\x00" + zlib.compress(icc_profile(args.icc), 9))
    if kind == "palette":
        out += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE[:min(len(PALETTE), 1 << depth)]))
        if args.trns:  # entry 1 (red) fully transparent
            out += chunk(b"tRNS", b"\xff\x00")
    elif args.trns:  # the top-left quadrant's colour becomes transparent
        value = sample(kind, depth, 0, 0, w, h)
        out += chunk(b"tRNS", b"".join(struct.pack(">H", v) for v in value))
    data = zlib.compress(raw, 9)
    half = len(data) // 2  # two IDAT chunks: readers must join them
    out += chunk(b"IDAT", data[:half]) + chunk(b"IDAT", data[half:]) + chunk(b"IEND", b"")
    open(args.output, "wb").write(out)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    j = sub.add_parser("jpeg")
    j.add_argument("input")
    j.add_argument("output")
    j.add_argument("--orientation", type=int)
    j.add_argument("--exif-dpi", type=lambda s: [float(v) for v in (s.split(",") * 2)[:2]])
    j.add_argument("--exif-unit", choices=["inch", "cm"], default="inch")
    j.add_argument("--jfif", type=lambda s: [int(v) for v in s.split(",")])
    j.add_argument("--no-jfif", action="store_true")
    j.add_argument("--icc", choices=["rgb", "grey"])
    j.add_argument("--icc-chunks", type=int, default=1)
    j.add_argument("--icc-drop-last", action="store_true")
    g = sub.add_parser("png")
    g.add_argument("output")
    g.add_argument("--size", required=True)
    g.add_argument("--type", choices=sorted(CHANNELS), required=True)
    g.add_argument("--depth", type=int, default=8)
    g.add_argument("--dpi", type=float)
    g.add_argument("--trns", action="store_true")
    g.add_argument("--interlace", action="store_true")
    g.add_argument("--icc", choices=["rgb", "grey"])
    i = sub.add_parser("icc")
    i.add_argument("space", choices=["rgb", "grey"])
    i.add_argument("output")
    args = p.parse_args()
    {"jpeg": cmd_jpeg, "png": cmd_png, "icc": cmd_icc}[args.command](args)


if __name__ == "__main__":
    main()
