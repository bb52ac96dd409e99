#!/usr/bin/env bash
# Makes the small inputs in samples/ (all of our own making): one image of each
# supported kind, a Chinese text file, a two-page PDF and a damaged PDF.
# Needs ImageMagick and qpdf (scripts/setup.sh installs both).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/samples"
mkdir -p "$OUT"
cd "$OUT"
IM=convert
command -v magick >/dev/null 2>&1 && IM=magick

# A photo with a density of its own (150 dpi), so its page is 2 x 1.33 inches.
"$IM" -size 300x200 gradient:'#9fd3ff'-'#12406a' \
  -fill '#ffd34d' -draw 'circle 220,60 250,60' \
  -fill '#2d6a2d' -draw 'polygon 0,200 90,110 170,170 240,120 300,200' \
  -units PixelsPerInch -density 150 -quality 85 -strip 01-照片.jpg
# Half-transparent shapes: converted, they sit on white.
"$IM" -size 160x160 xc:none \
  -fill 'rgba(200,30,30,0.55)' -draw 'circle 70,70 70,10' \
  -fill 'rgba(30,90,200,0.55)' -draw 'circle 95,95 95,35' -depth 8 -strip PNG32:02-logo.png
"$IM" -size 120x80 xc:'#f4f4f4' -fill '#3a7d44' -draw 'rectangle 10,10 110,70' \
  -fill white -draw 'rectangle 30,25 90,55' -strip 03-badge.gif
"$IM" -size 96x64 gradient:'#ff8800'-'#220044' -strip -type TrueColor BMP3:04-gradient.bmp
"$IM" -size 128x96 pattern:checkerboard -type TrueColor -depth 8 -units PixelsPerInch -density 72 -strip \
  -compress lzw 05-scan.tif

printf '%s\n' '转换样例' '' '这是一份纯文本文件，由办公软件转换为 PDF。' \
  '合并后，每个文件在 PDF 中有一个书签。' > 06-说明.txt

# A two-page PDF written by hand; qpdf rewrites it with exact offsets.
raw="$(mktemp)"
trap 'rm -f "$raw"' EXIT
page() {  # page OBJ CONTENTOBJ
  printf '%d 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 297] /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>\nendobj\n' "$1" "$2"
}
content() {  # content OBJ TEXT
  local s="BT /F1 28 Tf 60 150 Td ($2) Tj ET"
  printf '%d 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "$1" "${#s}" "$s"
}
{
  printf '%%PDF-1.4\n'
  printf '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n'
  printf '2 0 obj\n<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>\nendobj\n'
  printf '3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n'
  page 4 5; content 5 'Sample page 1'
  page 6 7; content 7 'Sample page 2'
  printf 'xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n0\n%%%%EOF\n'
} > "$raw"
qpdf --object-streams=disable --compress-streams=n --deterministic-id "$raw" 07-two-pages.pdf || [ $? -eq 3 ]

# The same document with every cross-reference offset pointing 7 bytes early:
# a reader has to rebuild the index by scanning the file.
sed -e 's/^\([0-9]\{10\}\) 00000 n /XXXX\1 00000 n /' 07-two-pages.pdf |
  awk '/^XXXX/ { n = substr($0, 5, 10) + 0; if (n > 7) n -= 7; printf "%010d 00000 n \n", n; next } { print }' \
  > 08-damaged.pdf

ls -l "$OUT"
