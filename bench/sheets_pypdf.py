#!/usr/bin/env python3
"""Two invoices to an A4 sheet with pypdf: each page scaled to fit a half
with a 5 mm margin and merged onto a blank sheet, top then bottom."""
import sys

from pypdf import PdfReader, PdfWriter, Transformation
from pypdf._page import PageObject

A4W, A4H = 595.276, 841.89
M = 5 * 72 / 25.4

out, inputs = sys.argv[1], sys.argv[2:]
writer = PdfWriter()
sheet = None
for i, path in enumerate(inputs):
    page = PdfReader(path).pages[0]
    w, h = float(page.mediabox.width), float(page.mediabox.height)
    s = min(1.0, (A4W - 2 * M) / w, (A4H / 2 - 2 * M) / h)
    if i % 2 == 0:
        sheet = PageObject.create_blank_page(width=A4W, height=A4H)
        writer.add_page(sheet)
        sheet = writer.pages[-1]
    y0 = A4H / 2 if i % 2 == 0 else 0
    tx = (A4W - w * s) / 2
    ty = y0 + (A4H / 2 - h * s) / 2
    sheet.merge_transformed_page(page, Transformation().scale(s).translate(tx, ty))
with open(out, "wb") as f:
    writer.write(f)
