"""Writes a small PDF with a classic cross-reference table, for the fixture
scripts: objects by number (a body, or a (dictionary entries, data) pair for
a stream), free entries for the numbers in between."""


def classic_pdf(objs, trailer_entries, header=b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"):
    out = bytearray(header)
    offsets = {}
    for n in sorted(objs):
        body = objs[n]
        if isinstance(body, tuple):
            entries, data = body
            head = entries + b" " if entries else b""
            body = b"<< %s/Length %d >>\nstream\n%s\nendstream" % (head, len(data), data)
        offsets[n] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body)
    xref = len(out)
    size = max(objs) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer_entries, xref)
    return bytes(out)
