#!/usr/bin/env bash
# Creates the small image fixtures of the image-conversion tests in
# tests/data/images/ with ImageMagick. The outputs are committed; run this only
# to change them (ImageMagick versions differ in the bytes they write).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/tests/data/images"
mkdir -p "$OUT"
cd "$OUT"
IM="convert"
# -strip would drop the PNG resolution chunk too; this drops only the dates.
KEEP_PHYS="-define png:exclude-chunks=date,time"

# JPEG: grey, RGB, CMYK (ImageMagick writes an Adobe APP14 segment, so the
# CMYK data is stored inverted) and progressive, each at 72, 96 and 300 dpi and
# without any density (JFIF units 0).
density_args() {  # density_args 72|96|300|none
  if [ "$1" = none ]; then echo "-units Undefined -density 1x1"; else echo "-units PixelsPerInch -density $1"; fi
}
for d in 72 96 300 none; do
  # shellcheck disable=SC2046
  $IM -size 64x48 gradient:white-black -colorspace Gray -strip $(density_args $d) -quality 85 "grey_$d.jpg"
  # shellcheck disable=SC2046
  $IM -size 64x48 gradient:red-blue -strip $(density_args $d) -quality 85 "rgb_$d.jpg"
  # Four bands: red, green, blue, white (checked by rendering).
  # shellcheck disable=SC2046
  $IM -size 16x48 xc:red xc:lime xc:blue xc:white +append -colorspace CMYK -strip \
      $(density_args $d) -quality 95 "cmyk_$d.jpg"
  # shellcheck disable=SC2046
  $IM -size 64x48 gradient:yellow-green -strip -interlace JPEG $(density_args $d) -quality 85 \
      "progressive_$d.jpg"
done

# A PNG under a .jpg name.
$IM -size 30x20 xc:green $KEEP_PHYS -units PixelsPerInch -density 72 png:really_png.jpg

# A JPEG whose marker walk meets an end-of-image first: after the start of
# image come FF 00 00 04 (which a marker walk reads as a segment of length 4,
# while libjpeg skips it as stray bytes) and a comment segment holding FF D9.
$IM -size 40x20 xc:orange -strip -units PixelsPerInch -density 72 -quality 90 eoi_base.tmp.jpg
{ printf '\xff\xd8\xff\x00\x00\x04\xff\xfe\x00\x04\xff\xd9'; tail -c +3 eoi_base.tmp.jpg; } > eoi_before_frame.jpg
rm -f eoi_base.tmp.jpg

# PNG with alpha: transparent left third, 50 % black middle, opaque blue right.
$IM -size 60x30 xc:none -fill 'rgba(0,0,0,0.5)' -draw 'rectangle 20,0 39,29' \
    -fill blue -draw 'rectangle 40,0 59,29' $KEEP_PHYS -units PixelsPerInch -density 72 PNG32:alpha.png
# PNG without any resolution chunk.
$IM -size 48x24 gradient:cyan-magenta -strip PNG24:plain.png

# GIF with a transparent colour (left half) and an animation (red, then blue).
$IM -size 32x16 xc:none -fill red -draw 'rectangle 16,0 31,15' -strip transparent.gif
$IM -delay 10 -size 16x16 xc:red xc:blue -loop 0 -strip animated.gif

# BMP (24-bit) at 72 dpi.
$IM -size 40x30 gradient:green-yellow -strip -units PixelsPerInch -density 72 BMP3:photo.bmp

# TIFF, one page at 300 dpi and two pages (red, then blue).
$IM -size 60x30 xc:purple -strip -units PixelsPerInch -density 300 -compress lzw single.tif
$IM -size 20x20 xc:red xc:blue -strip -units PixelsPerInch -density 72 -compress lzw multipage.tif

# Not an image at all.
printf 'This is a text file, not an image.\n' > not_image.png

ls -l "$OUT"
