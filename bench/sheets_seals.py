#!/usr/bin/env python3
"""Seal pixels per cell of a two-to-a-sheet file: renders every sheet with
pdftoppm and counts the red pixels in its top and bottom halves. Prints the
cells with a seal, the cells expected (COUNT invoices) and the fewest seal
pixels of any of those cells."""
import glob
import os
import subprocess
import sys
import tempfile

pdf, count = sys.argv[1], int(sys.argv[2])
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run(["pdftoppm", "-r", "24", pdf, os.path.join(tmp, "s")], check=True)
    cells = []
    for name in sorted(glob.glob(os.path.join(tmp, "s*.ppm"))):
        data = open(name, "rb").read()
        parts = data.split(maxsplit=4)
        w, h = int(parts[1]), int(parts[2])
        pixels = parts[4] if len(parts[4]) == w * h * 3 else data[-w * h * 3:]
        halves = [0, 0]
        for y in range(h):
            row = pixels[y * w * 3:(y + 1) * w * 3]
            red = sum(1 for x in range(w) if row[3 * x] > 180 and row[3 * x + 1] < 90 and row[3 * x + 2] < 90)
            halves[0 if y < h // 2 else 1] += red
        cells.extend(halves)
cells = cells[:count]
print(sum(1 for c in cells if c > 0), count, min(cells) if cells else 0)
