#!/usr/bin/env python3
"""COUNT one-page invoices of 210 x 140 mm in DIR, each with its seal as a
stamp annotation (a red ring drawn by its appearance stream, printed) and a
link; the seal sits in the upper right, where invoices carry it."""
import os
import sys

W, H = 595.276, 396.85


def invoice(number):
    lines = ["0 0 0.6 RG 1 w 28 28 539 340 re S", "BT /F1 16 Tf 200 340 Td (Electronic Invoice) Tj ET"]
    for row in range(8):
        y = 280 - row * 26
        lines.append("0.8 G 40 %d m 555 %d l S" % (y, y))
        lines.append("BT /F1 9 Tf 48 %d Td (Item %d of invoice %06d   qty %d   amount %d.00) Tj ET"
                     % (y + 8, row + 1, number, row + 2, (number * 7 + row * 13) % 900 + 100))
    content = ("\n".join(lines) + "\n").encode()
    ring = (b"1 0 0 RG 4 w 40 4 m 60 4 76 20 76 40 c 76 60 60 76 40 76 c 20 76 4 60 4 40 c 4 20 20 4 40 4 c S\n"
            b"1 0 0 rg 40 52 m 44 44 l 52 44 l 46 38 l 48 30 l 40 35 l 32 30 l 34 38 l 28 44 l 36 44 l f\n")
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 396.85] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 4 0 R /Annots [6 0 R 8 0 R] >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Annot /Subtype /Stamp /Rect [455 250 535 330] /F 4 /AP << /N 7 0 R >> >>",
        b"<< /Type /XObject /Subtype /Form /BBox [0 0 80 80] /Length %d >>\nstream\n" % len(ring) + ring + b"\nendstream",
        b"<< /Type /Annot /Subtype /Link /Rect [200 335 400 360] /Border [0 0 0] "
        b"/A << /S /URI /URI (https://invoice.invalid/%d) >> >>" % number,
    ]
    out = b"%PDF-1.7\n"
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return out


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        with open(os.path.join(folder, "invoice%04d.pdf" % n), "wb") as f:
            f.write(invoice(n))


main()
