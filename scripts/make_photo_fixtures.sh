#!/usr/bin/env bash
# Creates the WebP, HEIC and AVIF fixtures of the image tests in
# tests/data/images/ from a 48 x 32 picture of four quadrants (red, green,
# blue, yellow), with cwebp/gif2webp/webpmux, heif-enc and ImageMagick. The
# outputs are committed; run this only to change them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/tests/data/images"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

convert -size 24x16 xc:red xc:lime +append \( -size 24x16 xc:blue xc:yellow +append \) -append \
    -strip quad.png
cwebp -quiet -lossless quad.png -o "$OUT/photo_lossless.webp"
cwebp -quiet -q 80 quad.png -o "$OUT/photo.webp"
# An animation: its first frame is the picture.
gif2webp -quiet "$ROOT/tests/data/images/animated.gif" -o "$OUT/animated.webp"
# The picture stored turned (as orientation_6.jpg stores it), with the EXIF
# orientation 6 that sets it upright.
convert quad.png -rotate 270 -strip quad_6.png
cwebp -quiet -lossless quad_6.png -o quad_6.webp
python3 - "$ROOT/tests/data/images/orientation_6.jpg" exif_6.bin <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 2
while data[at] == 0xFF:
    marker, size = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
    if marker == 0xE1 and data[at + 4:at + 10] == b"Exif\0\0":
        open(sys.argv[2], "wb").write(data[at + 10:at + 2 + size])
        break
    at += 2 + size
PY
webpmux -set exif exif_6.bin quad_6.webp -o "$OUT/orientation_6.webp"

heif-enc -q 90 quad.png -o "$OUT/photo.heic" >/dev/null
# ImageMagick's AVIF writer (heif-enc -A aborts in libaom here).
convert quad.png -quality 90 "$OUT/photo.avif"
# A HEIC holding two images, the picture first (the primary one) and a grey
# square after it.
convert -size 40x40 xc:gray50 grey.png
heif-enc -q 90 quad.png grey.png -o "$OUT/two_images.heic" >/dev/null
# A phone's HEIC: the pixels stored turned, an irot property that sets them
# upright, and an EXIF orientation of 6 that says the same again.
heif-enc -q 90 "$ROOT/tests/data/images/orientation_6.jpg" -o turned.heic >/dev/null
python3 "$ROOT/scripts/heif_transform.py" turned.heic "$OUT/orientation_6.heic" 3
# A profile and an EXIF resolution (300 dpi) carried over from the sources.
convert quad.png -profile "$ROOT/tests/data/images/icc_rgb.icc" quad_icc.png
heif-enc -q 90 quad_icc.png -o "$OUT/icc_rgb.heic" >/dev/null
heif-enc -q 90 "$ROOT/tests/data/images/exif_300_cm.jpg" -o "$OUT/exif_300.heic" >/dev/null
# An uncompressed DirectDraw surface: a format the Windows Imaging Component
# decodes (Wine's too) and GDI+ does not, which takes the photo formats' road.
convert quad.png -define dds:compression=none -define dds:mipmaps=0 "$OUT/quad.dds"
# A profile kept by cwebp.
cwebp -quiet -lossless -metadata icc quad_icc.png -o "$OUT/icc_rgb.webp"
# A JPEG under a HEIC name, as transfers from phones leave them.
cp "$ROOT/tests/data/images/orientation_1.jpg" "$OUT/really_jpeg.heic"
ls -l "$OUT"/*.webp "$OUT"/*.heic "$OUT"/*.avif
