#!/usr/bin/env python3
"""Makes the hostile inputs of bench/hostile.sh: small files that cost a careless
reader or converter far more than their size. Standard library only.

    hostile_gen.py OUTDIR CASE [CASE...]     (CASE "all" makes every one)

Each PDF is written with correct offsets, so the damage is only the one the
case is named after.
"""
import os
import struct
import sys
import zipfile
import zlib


def compress_repeated(chunk, times, flush_every=0):
    """zlib data of `chunk` repeated `times` times, without holding the whole."""
    c = zlib.compressobj(9)
    return compress_repeated_into(c, chunk, times, flush_every) + c.flush()


# The reader inflates at most about 500 times the compressed size; a full
# flush every 16 KiB keeps the PDF streams near 420:1, inside that.
PDF_FLUSH = 16384


class Pdf:
    """Objects by number; writes a classic table or a cross-reference stream."""

    def __init__(self):
        self.objects = {}

    def add(self, num, body):
        self.objects[num] = body if isinstance(body, bytes) else body.encode()

    def body(self):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for num in sorted(self.objects):
            offsets[num] = len(out)
            out += b"%d 0 obj\n" % num + self.objects[num] + b"\nendobj\n"
        return out, offsets

    def classic(self, root=1, padding_to=None, pad_offset_of=None):
        out, offsets = self.body()
        size = max(offsets) + 1
        total = max(size, padding_to or 0)
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % total
        pad = offsets[pad_offset_of] if pad_offset_of else 0
        for n in range(1, total):
            if n in offsets:
                out += b"%010d 00000 n \n" % offsets[n]
            elif pad_offset_of:
                out += b"%010d 00000 n \n" % pad
            else:
                out += b"0000000000 65535 f \n"
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (total, root, xref)
        return bytes(out)

    def stream_xref(self, root=1, size=None, pad_offset_of=None, widths=(1, 4, 1)):
        """A Flate cross-reference stream listing the objects, then `size`
        entries in all, every extra one a type-1 entry at the offset of
        object `pad_offset_of` (or free when None)."""
        out, offsets = self.body()
        xnum = max(offsets) + 1
        xref = len(out)
        offsets[xnum] = xref
        total = max(xnum + 1, size or 0)
        w0, w1, w2 = widths

        def row(t, a, b):
            return t.to_bytes(w0, "big") + a.to_bytes(w1, "big") + b.to_bytes(w2, "big")

        head = bytearray(row(0, 0, 0))
        for n in range(1, xnum + 1):
            head += row(1, offsets[n], 0) if n in offsets else row(0, 0, 0)
        pad_row = row(1, offsets[pad_offset_of], 0) if pad_offset_of else row(0, 0, 0)
        c = zlib.compressobj(9)
        data = c.compress(bytes(head))
        rest = total - (xnum + 1)
        if rest > 0:
            data += compress_repeated_into(c, pad_row, rest, PDF_FLUSH)
        data += c.flush()
        dictionary = (b"<< /Type /XRef /W [%d %d %d] /Size %d /Root %d 0 R /Filter /FlateDecode /Length %d >>"
                      % (w0, w1, w2, total, root, len(data)))
        out += b"%d 0 obj\n" % xnum + dictionary + b"\nstream\n" + data + b"\nendstream\nendobj\n"
        out += b"startxref\n%d\n%%%%EOF\n" % xref
        return bytes(out)


def compress_repeated_into(c, chunk, times, flush_every=0):
    """Feeds `chunk` repeated `times` times to the compressor `c`, with a full
    flush after every `flush_every` bytes when that is not 0."""
    step = max(1, (flush_every or (1 << 20)) // len(chunk))
    block = chunk * step
    parts = []
    while times > 0:
        n = min(step, times)
        parts.append(c.compress(block if n == step else chunk * n))
        if flush_every:
            parts.append(c.flush(zlib.Z_FULL_FLUSH))
        times -= n
    return b"".join(parts)


def content(pdf, num, text="hostile"):
    s = ("BT /F1 24 Tf 72 700 Td (%s) Tj ET" % text).encode()
    pdf.add(num, b"<< /Length %d >>\nstream\n" % len(s) + s + b"\nendstream")


def dag(levels, padding, classic=False):
    """`levels` /Pages nodes, each listing the next one twice; the last lists
    the one leaf twice. Padding entries make the table look large."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    leaf = 2 + levels
    for k in range(2, 2 + levels):
        pdf.add(k, "<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count %d >>" % (k + 1, k + 1, 1 << (leaf - k)))
    pdf.add(leaf, "<< /Type /Page /MediaBox [0 0 612 792] /Contents %d 0 R >>" % (leaf + 1))
    content(pdf, leaf + 1)
    if classic:
        return pdf.classic(padding_to=padding, pad_offset_of=leaf)
    return pdf.stream_xref(size=padding, pad_offset_of=leaf)


def inherit(leaves, resource_bytes):
    """`leaves` distinct pages that all inherit one direct /Resources of
    `resource_bytes` bytes from the root."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    blob = b"<" + b"00" * (resource_bytes // 2) + b">"
    kids = " ".join("%d 0 R" % (4 + i) for i in range(leaves))
    pdf.add(2, b"<< /Type /Pages /Kids [" + kids.encode() + b"] /Count %d /MediaBox [0 0 612 792]"
            b" /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
            b" /Properties << /Blob " % leaves + blob + b" >> >> >>")
    content(pdf, 3)
    for i in range(leaves):
        pdf.add(4 + i, "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>")
    return pdf.stream_xref()


def prev_chain(sections, decoded_bytes):
    """A valid newest section whose Prev chain runs through `sections` - 1
    cross-reference streams, each inflating to `decoded_bytes` of free rows."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>")
    content(pdf, 4)
    out, offsets = pdf.body()
    rows = decoded_bytes // 4
    blob = compress_repeated(b"\0\0\0\0", rows, PDF_FLUSH)
    prev = None
    for i in range(sections - 1):
        here = len(out)
        num = 100 + i
        d = b"<< /Type /XRef /W [1 2 1] /Size %d /Filter /FlateDecode /Length %d" % (rows, len(blob))
        if prev is not None:
            d += b" /Prev %d" % prev
        d += b" >>"
        out += b"%d 0 obj\n" % num + d + b"\nstream\n" + blob + b"\nendstream\nendobj\n"
        prev = here
    xref = len(out)
    out += b"xref\n0 5\n0000000000 65535 f \n"
    for n in range(1, 5):
        out += b"%010d 00000 n \n" % offsets[n]
    out += b"trailer\n<< /Size 5 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (prev, xref)
    return bytes(out)


def cache_bomb(entries, array_bytes):
    """`entries` table entries all at the offset of one large array, every
    one of them referenced from the page."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Bombs 5 0 R >>")
    content(pdf, 4)
    first = 10
    refs = " ".join("%d 0 R" % (first + i) for i in range(entries))
    pdf.add(5, "[" + refs + "]")
    pdf.add(first, b"[" + b"0 " * (array_bytes // 2) + b"]")
    return pdf.stream_xref(size=first + entries, pad_offset_of=first)


def entry_bomb(entries, widths):
    """A cross-reference stream declaring `entries` type-1 entries."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>")
    content(pdf, 4)
    return pdf.stream_xref(size=entries, pad_offset_of=3, widths=widths)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_bomb(side):
    """A 1-bit grey PNG of side x side pixels, all black."""
    row = b"\0" + b"\0" * ((side + 7) // 8)
    idat = compress_repeated(row, side)
    ihdr = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b"")


def small_png():
    """A 4 x 4 red PNG: the linked image that must not be embedded."""
    raw = b"".join(b"\0" + b"\xff\x00\x00" * 4 for _ in range(4))
    ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw)) + \
        png_chunk(b"IEND", b"")


def html_as_docx(url):
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title>"
            "<link rel=\"stylesheet\" href=\"%s/style.css\"></head><body><p>Tolvex html marker</p>"
            "<img src=\"%s/remote.png\" width=\"64\" height=\"64\"></body></html>\n" % (url, url)).encode()


def docx_package(document, document_rels=None):
    """The .docx package around `document` (word/document.xml), with the
    document's relationships when given."""
    ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
          '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/>'
          '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
          'officedocument.wordprocessingml.document.main+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    import io
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", ct)
        z.writestr("_rels/.rels", rels)
        if document_rels:
            z.writestr("word/_rels/document.xml.rels", document_rels)
        z.writestr("word/document.xml", document)
    return buf.getvalue()


def docx_linked_image(target_url):
    """A .docx whose one picture is a link (TargetMode External) to `target_url`."""
    doc_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                'relationships/image" Target="%s" TargetMode="External"/></Relationships>' % target_url)
    emu = 914400
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
           'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
           'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
           'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>'
           '<w:p><w:r><w:t>Tolvex linked marker</w:t></w:r></w:p>'
           '<w:p><w:r><w:drawing><wp:inline><wp:extent cx="%d" cy="%d"/><wp:docPr id="1" name="p"/>'
           '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
           '<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="p"/><pic:cNvPicPr/></pic:nvPicPr>'
           '<pic:blipFill><a:blip r:link="rId9"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
           '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
           '<a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic>'
           '</wp:inline></w:drawing></w:r></w:p></w:body></w:document>' % (emu, emu, emu, emu))
    return docx_package(doc, doc_rels)


def docx_big_table(rows, cols):
    """A .docx of one table of `rows` x `cols` cells: small as a file, long
    for an office suite to lay out."""
    cell = "<w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc>"
    row = "<w:tr>" + cell * cols + "</w:tr>"
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:tbl>'
           + row * rows + '</w:tbl><w:p/></w:body></w:document>')
    return docx_package(doc)


def padded_jpeg(source, segments):
    """The JPEG at `source` with `segments` full APP5 segments after its
    start marker: a large file that converts byte for byte."""
    with open(source, "rb") as f:
        data = f.read()
    pad = b"\xff\xe5" + struct.pack(">H", 65535) + b"\0" * 65533
    return data[:2] + pad * segments + data[2:]


def objstm_bomb(streams, raw_bytes, broken=False):
    """`streams` object streams of about `raw_bytes` each, every one
    inflating some 420 times over; the page's /Resources is the first
    object of the first. With `broken` the startxref leads nowhere, so the
    recovery scan meets them all."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 20 0 R >>")
    content(pdf, 4)
    inside = {}
    for k in range(streams):
        num, container = 20 + k, 100 + k
        head = b"%d 0 " % num
        c = zlib.compressobj(9)
        data = c.compress(head + b"<< /ProcSet [/PDF] >>")
        data += compress_repeated_into(c, b" " * 4096, raw_bytes * 420 // 4096, PDF_FLUSH) + c.flush()
        pdf.add(container, b"<< /Type /ObjStm /N 1 /First %d /Filter /FlateDecode /Length %d >>\nstream\n"
                % (len(head), len(data)) + data + b"\nendstream")
        inside[num] = container
    out, offsets = pdf.body()
    xnum = max(offsets) + 1
    xref = len(out)
    rows = bytearray(b"\0\0\0\0\0\0")
    for n in range(1, xnum + 1):
        if n in offsets:
            rows += bytes([1]) + offsets[n].to_bytes(4, "big") + b"\0"
        elif n in inside:
            rows += bytes([2]) + inside[n].to_bytes(4, "big") + b"\0"
        elif n == xnum:
            rows += bytes([1]) + xref.to_bytes(4, "big") + b"\0"
        else:
            rows += b"\0\0\0\0\0\0"
    data = zlib.compress(bytes(rows))
    out += (b"%d 0 obj\n<< /Type /XRef /W [1 4 1] /Size %d /Root 1 0 R /Filter /FlateDecode /Length %d >>"
            b"\nstream\n" % (xnum, xnum + 1, len(data)) + data + b"\nendstream\nendobj\n")
    out += b"startxref\n%d\n%%%%EOF\n" % (1 if broken else xref)
    return bytes(out)


def dest_amplify(links, array_bytes):
    """One named destination, an array of `array_bytes` bytes, and `links`
    links on the page that all name it."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R /Dests 5 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    annots = " ".join("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /big >>" for _ in range(links))
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [%s] >>" % annots)
    content(pdf, 4)
    pdf.add(5, b"<< /big [3 0 R /XYZ " + b"0 " * (array_bytes // 2) + b"] >>")
    return pdf.stream_xref()


def form_fields(fields):
    """`fields` top-level text fields all named (x): merged with a copy of
    itself, every field of the copy clashes."""
    pdf = Pdf()
    first = 10
    refs = " ".join("%d 0 R" % (first + i) for i in range(fields))
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] >> >>" % refs)
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [%s] >>" % refs)
    content(pdf, 4)
    for i in range(fields):
        pdf.add(first + i, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (x) /Rect [0 0 10 10] /P 3 0 R >>")
    return pdf.stream_xref()


def named_dests(names, links):
    """A /Dests dictionary of `names` names and `links` links each naming
    one of them (spread over the dictionary)."""
    pdf = Pdf()
    pdf.add(1, "<< /Type /Catalog /Pages 2 0 R /Dests 5 0 R >>")
    pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    step = max(1, names // links)
    annots = " ".join("<< /Subtype /Link /Rect [0 0 10 10] /Dest /n%d >>" % ((i * step) % names)
                      for i in range(links))
    pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [%s] >>" % annots)
    content(pdf, 4)
    pdf.add(5, "<< " + " ".join("/n%d [3 0 R /XYZ 0 %d 0]" % (i, i % 792) for i in range(names)) + " >>")
    return pdf.stream_xref()


def tiff_pages(pages):
    """A little-endian TIFF of `pages` one-pixel grey pages."""
    entries = [(256, 3, 1, 1), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, None), (277, 3, 1, 1), (278, 3, 1, 1), (279, 4, 1, 1)]
    ifd_size = 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", 8))
    for p in range(pages):
        here = len(out)
        pixel = here + ifd_size
        nxt = 0 if p == pages - 1 else pixel + 2  # pixel byte, one pad byte, then the next directory
        out += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            v = pixel if value is None else value
            out += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", v, 0) if kind == 3 else struct.pack("<I", v))
        out += struct.pack("<I", nxt) + bytes([(p * 37) & 0xFF, 0])
    return bytes(out)


CASES = {
    "dag30.pdf": lambda: dag(30, 130000),
    "dag30-more.pdf": lambda: dag(30, 1000000),
    "padded-classic.pdf": lambda: dag(30, 60000, classic=True),
    "inherit-1mb.pdf": lambda: inherit(4300, 1 << 20),
    "prev-chain.pdf": lambda: prev_chain(21, 256 << 20),
    "cache-bomb.pdf": lambda: cache_bomb(100000, 4 << 20),
    "entries-5e7.pdf": lambda: entry_bomb(50000000, (1, 2, 1)),
    "entries-2e8.pdf": lambda: entry_bomb(200000000, (1, 2, 1)),
    "png-30000.png": lambda: png_bomb(30000),
    "objstm-1mb.pdf": lambda: objstm_bomb(1, 1 << 20),
    "objstm-4mb-broken.pdf": lambda: objstm_bomb(4, 1 << 20, broken=True),
    "objstm-16mb-broken.pdf": lambda: objstm_bomb(16, 1 << 20, broken=True),
    "dest-2000.pdf": lambda: dest_amplify(2000, 520000),
    "fields-5000.pdf": lambda: form_fields(5000),
    "fields-20000.pdf": lambda: form_fields(20000),
    "dests-62500.pdf": lambda: named_dests(62500, 7500),
    "dests-250000.pdf": lambda: named_dests(250000, 30000),
    "tiff-500.tif": lambda: tiff_pages(500),
    "tiff-2000.tif": lambda: tiff_pages(2000),
}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    wanted = list(CASES) if sys.argv[2:] == ["all"] else sys.argv[2:]
    for name in wanted:
        if name.startswith("html-docx:"):  # html-docx:URL
            data, name = html_as_docx(name.split(":", 1)[1]), "page.docx"
        elif name.startswith("linked-docx:"):  # linked-docx:file:///...
            data, name = docx_linked_image(name.split(":", 1)[1]), "linked.docx"
        elif name == "big-table.docx":
            data = docx_big_table(60000, 20)
        elif name.startswith("big-jpeg:"):  # big-jpeg:SOURCE
            data, name = padded_jpeg(name.split(":", 1)[1], 2000), "big.jpg"
        elif name == "secret.png":
            data = small_png()
        else:
            data = CASES[name]()
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
