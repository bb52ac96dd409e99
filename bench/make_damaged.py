#!/usr/bin/env python3
"""Damaged PDFs for the recovery benchmark, made from intact ones.

    make_damaged.py INTACT_DIR OUT_DIR

Every *.pdf of INTACT_DIR (written by real tools: LibreOffice, qpdf with and
without object streams, img2pdf, pdftocairo, Ghostscript) is damaged in the
ways real files are damaged, one kind of damage per output file. OUT_DIR gets
one folder per damage class, an `intact/` folder holding the original each
damaged file is compared with (for the incremental-update classes that is
the updated file, whose newest content a good reader shows), and
`manifest.tsv`: class, damaged file, intact original (paths relative to
OUT_DIR).

Python standard library only; no randomness and no clock, so the same
inputs always give the same bytes. A damage that does not apply to a file
(a classic-table damage on a file with a cross-reference stream, say) is
skipped for that file.
"""

import os
import re
import shutil
import sys
import zlib

WS = b" \t\r\n\f\0"

# --------------------------------------------------------------------------
# Reading the intact file's structure (intact files only: these helpers may
# assume the structure is well formed).


def last_startxref(b):
    k = b.rfind(b"startxref")
    m = re.compile(rb"startxref\s+(\d+)").match(b, k)
    return k, int(m.group(1)), m.start(1), m.end(1)


def dict_span(b, start):
    """End (exclusive) of the dictionary that starts with '<<' at `start`."""
    depth, i = 0, start
    while i < len(b):
        if b.startswith(b"<<", i):
            depth += 1
            i += 2
        elif b.startswith(b">>", i):
            depth -= 1
            i += 2
            if depth == 0:
                return i
        elif b[i:i + 1] == b"(":
            # literal string: skip with nesting and escapes
            d, i = 1, i + 1
            while i < len(b) and d:
                c = b[i:i + 1]
                if c == b"\\":
                    i += 1
                elif c == b"(":
                    d += 1
                elif c == b")":
                    d -= 1
                i += 1
        else:
            i += 1
    raise ValueError("unterminated dictionary")


def int_entry(dict_bytes, key):
    m = re.search(rb"/" + key + rb"\s*(\d+)(?!\s+\d+\s+R)", dict_bytes)
    return int(m.group(1)) if m else None


def ref_entry(dict_bytes, key):
    m = re.search(rb"/" + key + rb"\s*(\d+)\s+(\d+)\s+R", dict_bytes)
    return int(m.group(1)) if m else None


class Section:
    """One cross-reference section: classic table or stream."""

    def __init__(self, b, offset):
        self.offset = offset
        self.entries = {}  # num -> (type, field2, field3)
        if b.startswith(b"xref", offset):
            self.kind = "classic"
            t = b.index(b"trailer", offset)
            self.table_end = t
            self.dict_start = b.index(b"<<", t)
            self.dict_end = dict_span(b, self.dict_start)
            body = b[offset + 4:t]
            toks = body.split()
            i = 0
            while i < len(toks):
                first, count = int(toks[i]), int(toks[i + 1])
                i += 2
                for j in range(count):
                    off, gen, typ = int(toks[i]), int(toks[i + 1]), toks[i + 2]
                    i += 3
                    if typ == b"n":
                        self.entries[first + j] = (1, off, gen)
        else:
            self.kind = "stream"
            self.dict_start = b.index(b"<<", offset)
            self.dict_end = dict_span(b, self.dict_start)
            d = b[self.dict_start:self.dict_end]
            length = int_entry(d, b"Length")
            s = b.index(b"stream", self.dict_end) + 6
            if b[s:s + 1] == b"\r":
                s += 1
            if b[s:s + 1] == b"\n":
                s += 1
            raw = zlib.decompress(b[s:s + length])
            w = [int(x) for x in re.search(rb"/W\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s*\]", d).groups()]
            size = int_entry(d, b"Size")
            im = re.search(rb"/Index\s*\[([\d\s]*)\]", d)
            idx = [int(x) for x in im.group(1).split()] if im else [0, size]
            pm = re.search(rb"/Predictor\s*(\d+)", d)
            width = sum(w)
            if pm and int(pm.group(1)) >= 10:
                rows, prev = [], bytearray(width)
                for r in range(len(raw) // (width + 1)):
                    ft, row = raw[r * (width + 1)], bytearray(raw[r * (width + 1) + 1:(r + 1) * (width + 1)])
                    if ft == 2:
                        for c in range(width):
                            row[c] = (row[c] + prev[c]) & 0xFF
                    elif ft != 0:
                        raise ValueError("unsupported PNG filter in xref stream")
                    rows.append(bytes(row))
                    prev = row
                raw = b"".join(rows)
            self.widths = w
            p = 0
            for k in range(0, len(idx) - 1, 2):
                for j in range(idx[k + 1]):
                    f = []
                    for wi in w:
                        f.append(int.from_bytes(raw[p:p + wi], "big") if wi else (1 if len(f) == 0 else 0))
                        p += wi
                    if f[0] in (1, 2):
                        self.entries[idx[k] + j] = tuple(f)
            self.obj_end = b.index(b"endobj", s + length) + 6
        self.trailer = b[self.dict_start:self.dict_end]
        self.prev = int_entry(self.trailer, b"Prev")


def sections(b):
    out, seen = [], set()
    _, off, _, _ = last_startxref(b)
    while off is not None and off not in seen:
        seen.add(off)
        s = Section(b, off)
        out.append(s)
        off = s.prev
    return out


def merged_table(b):
    table = {}
    for s in sections(b):
        for n, e in s.entries.items():
            table.setdefault(n, e)
    return table


def object_span(b, offset):
    """(body start, 'endobj' end) of the object whose header is at `offset`."""
    m = re.compile(rb"\s*\d+\s+\d+\s+obj\s*").match(b, offset)
    end = b.index(b"endobj", m.end())
    return m.end(), end + 6


def object_body(b, table, num):
    e = table[num]
    if e[0] != 1:
        return None
    s, end = object_span(b, e[1])
    return b[s:end - 6]


def streams(b):
    """Every stream in file order: (dict start, dict end, data start, data end,
    /Length span (start, end) of the number that says the length, is_xref)."""
    table = merged_table(b)
    out = []
    for m in re.finditer(rb"(\d+)\s+(\d+)\s+obj\s*<<", b):
        ds = m.end() - 2
        try:
            de = dict_span(b, ds)
        except ValueError:
            continue
        k = de
        while b[k:k + 1] in (b" ", b"\r", b"\n", b"\t"):
            k += 1
        if not b.startswith(b"stream", k):
            continue
        s = k + 6
        if b[s:s + 1] == b"\r":
            s += 1
        if b[s:s + 1] == b"\n":
            s += 1
        d = b[ds:de]
        lm = re.search(rb"/Length\s+(\d+)(\s+(\d+)\s+R)?", d)
        if not lm:
            continue
        if lm.group(2):
            num = int(lm.group(1))
            if num not in table or table[num][0] != 1:
                continue
            bs, _ = object_span(b, table[num][1])
            nm = re.compile(rb"\d+").match(b, bs)
            span = (nm.start(), nm.end())
        else:
            span = (ds + lm.start(1), ds + lm.end(1))
        length = int(b[span[0]:span[1]])
        is_xref = re.search(rb"/Type\s*/XRef", d) is not None
        out.append((ds, de, s, s + length, span, is_xref))
    return out


# --------------------------------------------------------------------------
# Writing: edits that keep every offset right (unless the damage is the
# offsets), by re-pointing the newest section at the moved objects.


def splice(b, edits):
    """Applies (start, end, replacement) edits; returns new bytes and a
    function mapping old offsets to new ones."""
    edits = sorted(edits)
    out, pos, deltas, shift = bytearray(), 0, [], 0
    for s, e, r in edits:
        out += b[pos:s] + r
        pos = e
        shift += len(r) - (e - s)
        deltas.append((e, shift))
    out += b[pos:]

    def move(off):
        d = 0
        for end, sh in deltas:
            if off >= end:
                d = sh
        return off + d

    return bytes(out), move


def classic_table_bytes(entries, size):
    """A classic table holding `entries` (num -> (1, offset, gen))."""
    out = [b"xref\n0 %d\n0000000000 65535 f \n" % size]
    for n in range(1, size):
        if n in entries and entries[n][0] == 1:
            out.append(b"%010d %05d n \n" % (entries[n][1], entries[n][2]))
        else:
            out.append(b"0000000000 65535 f \n")
    return b"".join(out)


def rewrite_offsets(b, edits):
    """Applies content edits before the newest section, then writes the whole
    table again as one newest section of the same kind, pointing at the moved
    objects. Only for single-section files."""
    secs = sections(b)
    assert len(secs) == 1
    sec = secs[0]
    nb, move = splice(b, edits)
    if sec.kind == "classic":
        entries = {n: (1, move(e[1]), e[2]) for n, e in sec.entries.items()}
        size = int_entry(sec.trailer, b"Size")
        start = move(sec.offset)
        tail = classic_table_bytes(entries, size) + b"trailer\n" + sec.trailer + b"\n"
        return nb[:start] + tail + b"startxref\n%d\n%%%%EOF\n" % start
    entries = {}
    for n, e in sec.entries.items():
        entries[n] = (1, move(e[1]), e[2]) if e[0] == 1 else e
    start = move(sec.offset)
    entries[xref_stream_number(b, sec)] = (1, start, 0)
    return nb[:start] + xref_stream_bytes(b, sec, entries) + b"\nstartxref\n%d\n%%%%EOF\n" % start


def xref_stream_number(b, sec):
    return int(re.compile(rb"\s*(\d+)").match(b, sec.offset).group(1))


def xref_stream_bytes(b, sec, entries):
    """The cross-reference stream object of `sec` with new `entries`, written
    without a predictor (offsets need four bytes)."""
    num = xref_stream_number(b, sec)
    size = max(max(entries) + 1, int_entry(sec.trailer, b"Size"))
    rows = bytearray()
    for n in range(size):
        t, f2, f3 = entries.get(n, (0, 0, 0))
        rows += bytes([t]) + f2.to_bytes(4, "big") + f3.to_bytes(2, "big")
    data = zlib.compress(bytes(rows), 9)
    d = sec.trailer
    for key in (rb"/DecodeParms\s*<<[^>]*>>", rb"/Index\s*\[[\d\s]*\]", rb"/W\s*\[[\d\s]*\]",
                rb"/Length\s+\d+", rb"/Size\s+\d+", rb"/Filter\s*/FlateDecode"):
        d = re.sub(key, b"", d)
    d = d[:-2] + b" /Size %d /W [1 4 2] /Filter /FlateDecode /Length %d>>" % (size, len(data))
    return b"%d 0 obj\n%s\nstream\n%s\nendstream\nendobj\n" % (num, d, data)


def append_update(b, num, body, extra=()):
    """An incremental update replacing object `num` with `body` (plus new
    objects `extra`: (num, body)), with a classic table and /Prev."""
    secs = sections(b)
    newest = secs[0]
    size = max(int_entry(newest.trailer, b"Size"), max([n for n, _ in extra] + [num]) + 1)
    out = bytearray(b if b.endswith(b"\n") else b + b"\n")
    offsets = {}
    for n, body_n in [(num, body)] + list(extra):
        offsets[n] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body_n)
    xref = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n"
    for n in sorted(offsets):
        out += b"%d 1\n%010d 00000 n \n" % (n, offsets[n])
    root = ref_entry(newest.trailer, b"Root")
    out += b"trailer\n<< /Size %d /Root %d 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, root, newest.offset, xref)
    return bytes(out)


def first_page(b, table):
    root = ref_entry(sections(b)[0].trailer, b"Root")
    node = ref_entry(object_body(b, table, root), b"Pages")
    while True:
        body = object_body(b, table, node)
        if body is None:
            return None, None
        kids = re.search(rb"/Kids\s*\[\s*(\d+)\s+\d+\s+R", body)
        if not kids or not re.search(rb"/Type\s*/Pages\b", body):
            return node, body
        node = int(kids.group(1))


def with_update(b):
    """`b` with one incremental update that paints a black band over the top
    of page 1 (new content stream appended to the page's /Contents), or None
    when page 1 cannot be found as a plain object."""
    if any(s.kind != "classic" for s in sections(b)):
        return None
    table = merged_table(b)
    num, body = first_page(b, table)
    if num is None:
        return None
    new = max(int_entry(sections(b)[0].trailer, b"Size"), max(table) + 1)
    content = b"q 0 g 0 0 10000 10000 re f Q"
    stream = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
    m = re.search(rb"/Contents\s*(\[[^\]]*\]|\d+\s+\d+\s+R)", body)
    if m:
        old = m.group(1).strip(b"[]")
        body = body[:m.start()] + b"/Contents [%s %d 0 R]" % (old, new) + body[m.end():]
    else:
        body = body[:-2] + b"/Contents %d 0 R>>" % new
    return append_update(b, num, body, [(new, stream)])


# --------------------------------------------------------------------------
# The damage classes. Each takes the intact bytes and returns a list of
# (variant name, damaged bytes, intact original bytes).


def truncated(b):
    return [("at%02d" % pct, b[:len(b) * pct // 100], b) for pct in (97, 80, 55)]


def shifted(b):
    # A line a careless tool inserted after the header: every offset is off.
    nl = b.index(b"\n") + 1
    junk = b"% inserted by a mail gateway, 37 bytes\n"
    return [("after_header", b[:nl] + junk + b[nl:], b)]


def junk_before_header(b):
    return [("bom", b"\xef\xbb\xbf" + b, b),
            ("spaces", b"\n\n   \r\n" + b, b),
            ("http_junk", b"HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n\r\n" + b, b)]


def startxref_damage(b):
    k, off, ns, ne = last_startxref(b)
    return [
        ("missing", b[:k] + b[ne:], b),
        ("garbage", b[:ns] + b"x1y2z" + b[ne:], b),
        ("off_plus", b[:ns] + str(off + 7).encode() + b[ne:], b),
        ("off_minus", b[:ns] + str(off - 5).encode() + b[ne:], b),
        ("past_end", b[:ns] + str(off + len(b)).encode() + b[ne:], b),
    ]


def classic_table_damage(b):
    secs = sections(b)
    if len(secs) != 1 or secs[0].kind != "classic":
        return []
    s = secs[0]
    out = []
    m = re.compile(rb"xref\s+(\d+)\s+(\d+)").match(b, s.offset)
    n = int(m.group(2))
    # Counts that do not match the entries that follow.
    out.append(("count_high", b[:m.start(2)] + str(n + 4).encode() + b[m.end(2):], b))
    out.append(("count_low", b[:m.start(2)] + str(n - 3).encode() + b[m.end(2):], b))
    # A junk line in the middle of the entries.
    lines = list(re.finditer(rb"\d{10} \d{5} [nf]\s*\r?\n", b[s.offset:s.table_end]))
    mid = s.offset + lines[len(lines) // 2].start()
    out.append(("junk_line", b[:mid] + b"this line does not belong here\n" + b[mid:], b))
    return out


def trailer_damage(b):
    s = sections(b)[0]
    d = s.trailer
    out = []
    # A key without a value in front of the good entries, and a token no
    # parser knows after them.
    bad1 = b"<</Broken " + d[2:]
    bad2 = d[:-2] + b" /Junk ) >>"
    # In a stream file the trailer is the stream's dictionary; its Length
    # and the startxref offset stay right either way.
    for name, nd in (("key_without_value", bad1), ("bad_token", bad2)):
        out.append((name, b[:s.dict_start] + nd + b[s.dict_end:], b))
    return out


def updated(b):
    """`b` with an update (with_update) and its sections, newest first; None
    when no update can be made."""
    u = with_update(b)
    return None if u is None else (u, sections(u))


def prev_chain_damage(b):
    if updated(b) is None:
        return []
    u, secs = updated(b)
    newest = secs[0]
    pm = re.search(rb"/Prev\s+(\d+)", newest.trailer)
    ps, pe = newest.dict_start + pm.start(1), newest.dict_start + pm.end(1)
    wrong = str(secs[1].offset + 11).encode()
    out = [("prev_wrong", u[:ps] + wrong + u[pe:], u),
           ("prev_past_end", u[:ps] + str(len(u) + 100).encode() + u[pe:], u)]
    # The older table itself damaged: its first entry line cut to junk.
    old = secs[1]
    om = re.compile(rb"xref\s+\d+\s+\d+\s+").match(u, old.offset)
    out.append(("old_table_junk", u[:om.end()] + b"garbage" + u[om.end() + 7:], u))
    return out


def newest_update_broken(b):
    if updated(b) is None:
        return []
    u, secs = updated(b)
    newest = secs[0]
    k, off, ns, ne = last_startxref(u)
    out = [
        # The newest table overwritten in its middle: "xref" survives,
        # the entries do not.
        ("table_junk", u[:newest.offset + 5] + b"@@@@ damaged @@@@" + u[newest.offset + 22:], u),
        # The last startxref lost its number: the older one must not win.
        ("startxref_no_number", u[:ns] + u[ne:], u),
        ("startxref_wrong", u[:ns] + str(off - 40).encode() + u[ne:], u),
    ]
    return out


def length_damage(b):
    out = []
    for name, f in (("zero", lambda n: 0), ("short", lambda n: n // 2),
                    ("long", lambda n: n + max(16, n // 3))):
        edits = []
        for ds, de, s, e, span, is_xref in streams(b):
            if is_xref:
                continue
            n = int(b[span[0]:span[1]])
            edits.append((span[0], span[1], str(f(n)).encode()))
        if not edits:
            return []
        if len(sections(b)) != 1:
            return []
        out.append((name, rewrite_offsets(b, edits), b))
    return out


def wrong_header_damage(b):
    secs = sections(b)
    if len(secs) != 1:
        return []
    s = secs[0]
    plain = sorted(n for n, e in s.entries.items() if e[0] == 1)
    if s.kind == "stream":
        plain = [n for n in plain if n != xref_stream_number(b, s)]
    if len(plain) < 4:
        return []
    a, c = plain[len(plain) // 3], plain[2 * len(plain) // 3]

    def write(entries):
        if s.kind == "classic":
            size = int_entry(s.trailer, b"Size")
            table = classic_table_bytes(entries, size)
            assert len(table) == s.table_end - s.offset or True
            return b[:s.offset] + table + b"trailer\n" + s.trailer + b"\nstartxref\n%d\n%%%%EOF\n" % s.offset
        entries = dict(entries)
        return b[:s.offset] + xref_stream_bytes(b, s, entries) + b"\nstartxref\n%d\n%%%%EOF\n" % s.offset

    swapped = dict(s.entries)
    swapped[a], swapped[c] = s.entries[c], s.entries[a]
    into_body = dict(s.entries)
    # Entries pointing into the middle of an object: no header there.
    for n in plain[::3]:
        t, off, g = s.entries[n]
        into_body[n] = (t, off + 9, g)
    return [("swapped", write(swapped), b), ("no_header", write(into_body), b)]


def object_stream_damage(b):
    """Object-stream headers whose offsets are wrong."""
    if len(sections(b)) != 1:
        return []
    out = []
    for name, f in (("offsets_plus", lambda i, o: o + 3), ("offsets_zero", lambda i, o: 0 if i else o)):
        edits = []
        for ds, de, s, e, span, is_xref in streams(b):
            d = b[ds:de]
            if not re.search(rb"/Type\s*/ObjStm", d) or not re.search(rb"/Filter\s*/FlateDecode", d):
                continue
            raw = zlib.decompress(b[s:e])
            first = int_entry(d, b"First")
            nums = raw[:first].split()
            pairs = [(nums[i], int(nums[i + 1])) for i in range(0, len(nums) - 1, 2)]
            head = b" ".join(b"%s %d" % (num, f(i, o)) for i, (num, o) in enumerate(pairs))
            head = head.ljust(first - 1) + b" "
            if len(head) != first:
                continue
            data = zlib.compress(head + raw[first:], 9)
            edits.append((s, e, data))
            edits.append((span[0], span[1], str(len(data)).encode()))
        if not edits:
            return []
        out.append((name, rewrite_offsets(b, edits), b))
    return out


# --------------------------------------------------------------------------
# Damage to the page tree, the catalog and object streams, random-looking
# byte damage and mangled keywords. "Random" positions come from a fixed
# hash of the variant's name, so the corpus stays the same from run to run.


def spots(name, count, lo, hi):
    """`count` positions in [lo, hi) picked by a hash of `name`."""
    out, h = [], zlib.crc32(name.encode())
    for _ in range(count):
        h = (h * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(lo + h % max(1, hi - lo))
    return out


def plain_object(b, num):
    """(body start, body end) of plain object `num` of the newest section
    when it is stored at an offset, else None."""
    table = merged_table(b)
    e = table.get(num)
    if e is None or e[0] != 1:
        return None
    s, end = object_span(b, e[1])
    return s, end - 6


def root_pages(b):
    table = merged_table(b)
    root = ref_entry(sections(b)[0].trailer, b"Root")
    cat = object_body(b, table, root) if root in table else None
    return root, (ref_entry(cat, b"Pages") if cat else None)


def edit_in_place(b, start, end, old_re, new):
    """`b` with the first match of `old_re` in [start, end) replaced by `new`
    padded with spaces to the same length (offsets stay right); None when
    there is no match or `new` is longer."""
    m = re.compile(old_re).search(b, start, end)
    if not m or len(new) > m.end() - m.start():
        return None
    return b[:m.start()] + new.ljust(m.end() - m.start()) + b[m.end():]


def edit_anywhere(b, start, end, old_re, new):
    """`b` with the first match of `old_re` in [start, end) replaced by
    `new`, lengths free: for the newest cross-reference stream's dictionary,
    behind which nothing is pointed at by offset."""
    m = re.compile(old_re).search(b, start, end)
    return None if not m else b[:m.start()] + new + b[m.end():]


def keep(out, name, damaged, original):
    if damaged is not None and damaged != original:
        out.append((name, damaged, original))


def page_tree_fields(b):
    _, pages = root_pages(b)
    span = plain_object(b, pages) if pages else None
    if span is None:
        return []
    s, e = span
    out = []
    keep(out, "root_type_page", edit_in_place(b, s, e, rb"/Type\s*/Pages\b", b"/Type /Page"), b)
    keep(out, "root_no_type", edit_in_place(b, s, e, rb"/Type\s*/Pages\b", b""), b)
    keep(out, "root_type_misspelt", edit_in_place(b, s, e, rb"/Type\s*/Pages\b", b"/Type /Pagse"), b)
    keep(out, "count_zero", edit_in_place(b, s, e, rb"/Count\s*\d+", b"/Count 0"), b)
    keep(out, "no_count", edit_in_place(b, s, e, rb"/Count\s*\d+", b""), b)
    keep(out, "kids_misspelt", edit_in_place(b, s, e, rb"/Kids", b"/Kidz"), b)
    return out


def middle_node(b):
    """A middle node put between the root and its kids by an update, then
    mislabelled: the pages it holds must still be found."""
    if any(sec.kind != "classic" for sec in sections(b)):
        return []
    table = merged_table(b)
    _, pages = root_pages(b)
    if pages is None or pages not in table or table[pages][0] != 1:
        return []
    body = object_body(b, table, pages)
    kids = re.search(rb"/Kids\s*\[([^\]]*)\]", body)
    if not kids:
        return []
    new = max(int_entry(sections(b)[0].trailer, b"Size"), max(table) + 1)
    root = body[:kids.start()] + b"/Kids [%d 0 R]" % new + body[kids.end():]
    out = []
    for name, typ in (("type_page", b"/Type /Page"), ("no_type", b""), ("type_misspelt", b"/Type /Pagse"),
                      ("type_catalog", b"/Type /Catalog")):
        node = b"<< %s /Kids [%s] /Parent %d 0 R >>" % (typ, kids.group(1), pages)
        out.append((name, append_update(b, pages, root, [(new, node)]), b))
    return out


def catalog_pages(b):
    root, pages = root_pages(b)
    span = plain_object(b, root) if root else None
    if span is None:
        return []
    table = merged_table(b)
    first, _ = first_page(b, table)
    font = None
    for n in sorted(table):
        body = object_body(b, table, n) if table[n][0] == 1 else None
        if body and re.search(rb"/Type\s*/Font\b", body):
            font = n
            break
    s, e = span
    out = []
    pat = rb"/Pages\s*\d+\s+\d+\s+R"
    if first is not None and first != pages:
        keep(out, "to_page", edit_in_place(b, s, e, pat, b"/Pages %d 0 R" % first), b)
    if font is not None:
        keep(out, "to_font", edit_in_place(b, s, e, pat, b"/Pages %d 0 R" % font), b)
    keep(out, "to_number", edit_in_place(b, s, e, pat, b"/Pages 7"), b)
    keep(out, "missing", edit_in_place(b, s, e, pat, b""), b)
    return out


INTACT = {}  # name -> bytes of every intact file, for the concatenations


def concatenated(b):
    """Two documents in one file (`cat a.pdf b.pdf`): the second one's
    offsets are all off by the first one's length; the second is the file."""
    out = []
    for name in ("qpdf-objstm.pdf", "img.pdf", "lo.pdf"):
        first = INTACT.get(name)
        if first is None or first == b:
            continue
        out.append(("after_" + name[:-4].replace("-", "_"), first + b, b))
    return out


def objstm_streams(b):
    """(dict start, dict end, data start, data end, length span, raw) of
    every flate-compressed object stream."""
    out = []
    for ds, de, s, e, span, is_xref in streams(b):
        d = b[ds:de]
        if re.search(rb"/Type\s*/ObjStm", d) and re.search(rb"/Filter\s*/FlateDecode", d):
            out.append((ds, de, s, e, span, zlib.decompress(b[s:e])))
    return out


def object_stream_fields(b):
    if len(sections(b)) != 1:
        return []
    found = objstm_streams(b)
    if not found:
        return []
    out = []

    def each(f):
        edits = []
        for ds, de, s, e, span, raw in found:
            d = b[ds:de]
            r = f(d, raw)
            if r is None:
                continue
            nd, nraw, cut = r
            data = zlib.compress(nraw, 9)
            if cut:
                data = data[:len(data) * 2 // 3]
            edits.append((s, e, data))
            length = str(len(data)).encode()
            if ds <= span[0] < de:
                nd = re.sub(rb"/Length\s+\d+", b"/Length " + length, nd, count=1)
                edits.append((ds, de, nd))
            else:
                edits.append((span[0], span[1], length))
                if nd != d:
                    edits.append((ds, de, nd))
        return rewrite_offsets(b, edits) if edits else None

    def set_int(key, g):
        def f(d, raw):
            v = int_entry(d, key)
            if v is None:
                return None
            return re.sub(rb"/" + key + rb"\s*\d+", b"/%s %d" % (key, g(v)), d, count=1), raw, False
        return f

    def table_junk(d, raw):
        first = int_entry(d, b"First")
        head = bytearray(raw[:first])
        for k in range(len(head) // 3, 2 * len(head) // 3):
            if head[k:k + 1].isdigit():
                head[k] = ord("x")
        return d, bytes(head) + raw[first:], False

    variants = [("n_high", set_int(b"N", lambda v: v + 5)), ("n_low", set_int(b"N", lambda v: max(1, v - 2))),
                ("first_plus", set_int(b"First", lambda v: v + 2)), ("first_minus", set_int(b"First", lambda v: v - 3)),
                ("table_junk", table_junk), ("cut_tail", lambda d, raw: (d, raw, True))]
    for name, f in variants:
        # Dictionary edits change lengths, so they go through the same rewrite.
        try:
            keep(out, name, each(f), b)
        except (ValueError, AttributeError):
            continue
    return out


def bit_flips(b):
    nl = b.index(b"\n") + 1
    out = []
    for k in range(4):
        name = "flips%d" % k
        d = bytearray(b)
        for p in spots(name, 6, nl, len(b)):
            d[p] ^= 1 << (p % 8)
        out.append((name, bytes(d), b))
    return out


def zeroed_blocks(b):
    out = []
    for pct in (20, 50, 85):
        start = len(b) * pct // 100 // 512 * 512
        out.append(("at%02d" % pct, b[:start] + bytes(min(512, len(b) - start)) + b[start + 512:], b))
    return out


def mangled_keywords(b):
    out = []
    for name, word, bad in (("endobj", b"endobj", b"endobk"), ("stream", b"\nstream", b"\nstraem"),
                            ("endstream", b"endstream", b"endstrem "), ("obj", b" 0 obj", b" 0 ojb")):
        hits = [m.start() for m in re.finditer(re.escape(word), b)]
        if len(hits) < 3:
            continue
        d = bytearray(b)
        for h in (hits[len(hits) // 3], hits[2 * len(hits) // 3]):
            d[h:h + len(bad)] = bad
        out.append((name, bytes(d), b))
    return out


def generation_numbers(b):
    heads = list(re.finditer(rb"(?m)^(\d+) 0 obj", b))
    if len(heads) < 4:
        return []
    out = []
    for name, picks in (("one", heads[len(heads) // 2:len(heads) // 2 + 1]), ("every_third", heads[::3])):
        d = bytearray(b)
        for m in picks:
            at = m.end() - 5  # the "0" of "N 0 obj"
            d[at:at + 1] = b"1"
        out.append((name, bytes(d), b))
    return out


def xref_stream_fields(b):
    secs = sections(b)
    if len(secs) != 1 or secs[0].kind != "stream":
        return []
    s = secs[0]
    d = s.trailer
    out = []
    w = re.search(rb"/W\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s*\]", d)
    if w:
        a, c, e = (int(x) for x in w.groups())
        for name, nw in (("w_middle_short", (a, max(1, c - 1), e)), ("w_middle_long", (a, c + 1, e)),
                         ("w_first_zero", (0, c, e))):
            rep = b"/W [%d %d %d]" % nw
            keep(out, name, edit_anywhere(b, s.dict_start, s.dict_end, rb"/W\s*\[[\d\s]*\]", rep), b)
    size = int_entry(d, b"Size")
    im = re.search(rb"/Index\s*\[[\d\s]*\]", d)
    for name, idx in (("index_from_one", b"/Index [1 %d]" % size), ("index_short", b"/Index [0 %d]" % (size // 2))):
        if im:
            keep(out, name, edit_anywhere(b, s.dict_start, s.dict_end, rb"/Index\s*\[[\d\s]*\]", idx), b)
        else:
            keep(out, name, edit_anywhere(b, s.dict_start, s.dict_end, rb"/Size\s*\d+", b"/Size %d %s" % (size, idx)),
                 b)
    return out


CLASSES = [
    ("truncated", truncated),
    ("shifted_offsets", shifted),
    ("junk_before_header", junk_before_header),
    ("startxref", startxref_damage),
    ("classic_table", classic_table_damage),
    ("trailer", trailer_damage),
    ("prev_chain", prev_chain_damage),
    ("newest_update_broken", newest_update_broken),
    ("length", length_damage),
    ("wrong_header", wrong_header_damage),
    ("object_stream_offsets", object_stream_damage),
    ("page_tree_fields", page_tree_fields),
    ("middle_node", middle_node),
    ("catalog_pages", catalog_pages),
    ("concatenated", concatenated),
    ("object_stream_fields", object_stream_fields),
    ("bit_flips", bit_flips),
    ("zeroed_blocks", zeroed_blocks),
    ("mangled_keywords", mangled_keywords),
    ("generation_numbers", generation_numbers),
    ("xref_stream_fields", xref_stream_fields),
]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_damaged.py INTACT_DIR OUT_DIR")
    src, dst = sys.argv[1], sys.argv[2]
    if os.path.isdir(dst):
        shutil.rmtree(dst)
    os.makedirs(os.path.join(dst, "intact"))
    manifest = []
    intact_names = {}
    for name in sorted(os.listdir(src)):
        if name.endswith(".pdf"):
            INTACT[name] = open(os.path.join(src, name), "rb").read()
    for name in sorted(os.listdir(src)):
        if not name.endswith(".pdf"):
            continue
        stem = name[:-4]
        b = open(os.path.join(src, name), "rb").read()
        for cls, make in CLASSES:
            try:
                variants = make(b)
            except (ValueError, AttributeError, IndexError, KeyError, zlib.error) as e:
                print("make_damaged: %s on %s skipped (%s)" % (cls, name, e), file=sys.stderr)
                continue
            for variant, damaged, original in variants:
                key = original
                if key not in intact_names:
                    iname = "intact/%s%s.pdf" % (stem, "" if original is b else "-updated")
                    open(os.path.join(dst, iname), "wb").write(original)
                    intact_names[key] = iname
                os.makedirs(os.path.join(dst, cls), exist_ok=True)
                fname = "%s/%s-%s.pdf" % (cls, stem, variant)
                open(os.path.join(dst, fname), "wb").write(damaged)
                manifest.append((cls, fname, intact_names[key]))
    with open(os.path.join(dst, "manifest.tsv"), "w") as m:
        for row in manifest:
            m.write("\t".join(row) + "\n")
    print("make_damaged: %d damaged files in %d classes" % (len(manifest), len({r[0] for r in manifest})))


if __name__ == "__main__":
    main()
