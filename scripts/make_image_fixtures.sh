#!/usr/bin/env bash
# Creates the small image fixtures of the image-conversion tests in
# tests/data/images/ with ImageMagick and, where a metadata field or a PNG
# variant must be exact, with scripts/image_bytes.py (python3). The outputs are
# committed; run this only to change them (ImageMagick versions differ in the
# bytes they write).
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

BYTES="python3 $ROOT/scripts/image_bytes.py"

# Phone photos: EXIF orientation 1 to 8, no JFIF segment (as cameras write
# them). The upright picture is 48 x 32 with four quadrants, red top left,
# lime top right, blue bottom left, yellow bottom right; each file stores the
# pixels so that applying its orientation gives that picture back. The
# quadrant edges fall on 8-pixel block edges and chroma is not subsampled, so
# the colours survive the compression.
$IM -size 24x16 xc:red xc:lime +append \( -size 24x16 xc:blue xc:yellow +append \) -append \
    upright.tmp.png
store_op=(none -flop "-rotate 180" -flip -transpose "-rotate 270" -transverse "-rotate 90")
for o in 1 2 3 4 5 6 7 8; do
  op="${store_op[$((o - 1))]}"
  [ "$op" = none ] && op=""
  # shellcheck disable=SC2086
  $IM upright.tmp.png $op -strip -sampling-factor 1x1 -quality 95 "orient.tmp.jpg"
  $BYTES jpeg orient.tmp.jpg "orientation_$o.jpg" --no-jfif --orientation "$o" --exif-dpi 72
done
rm -f upright.tmp.png orient.tmp.jpg

# Resolution stated only in EXIF: at 72 dpi without any JFIF segment, at 300
# dpi behind a JFIF segment that gives only an aspect ratio (units 0), and at
# 118.11 dots per centimetre (300 dpi). JFIF 150 dpi and EXIF 300 dpi disagree:
# the JFIF density wins.
$IM -size 64x48 gradient:orange-purple -strip -quality 85 res.tmp.jpg
$BYTES jpeg res.tmp.jpg exif_72.jpg --no-jfif --exif-dpi 72
$BYTES jpeg res.tmp.jpg exif_300_jfif_aspect.jpg --jfif 0,1,1 --exif-dpi 300
$BYTES jpeg res.tmp.jpg exif_300_cm.jpg --no-jfif --exif-dpi 118.1 --exif-unit cm
$BYTES jpeg res.tmp.jpg jfif_150_exif_300.jpg --jfif 1,150,150 --exif-dpi 300
rm -f res.tmp.jpg

# PNG variants, 40 x 20, written exactly: the lossless pass-through takes the
# opaque, non-interlaced ones; alpha, tRNS and interlacing are redrawn.
$BYTES png png_rgb8_100dpi.png --size 40x20 --type rgb --dpi 100
$BYTES png png_rgb8.png --size 40x20 --type rgb --dpi 72
$BYTES png png_rgb16.png --size 40x20 --type rgb --depth 16 --dpi 72
$BYTES png png_grey8.png --size 40x20 --type grey --dpi 72
$BYTES png png_grey1.png --size 40x20 --type grey --depth 1 --dpi 72
$BYTES png png_grey16.png --size 40x20 --type grey --depth 16 --dpi 72
$BYTES png png_palette8.png --size 40x20 --type palette --dpi 72
$BYTES png png_palette2.png --size 40x20 --type palette --depth 2 --dpi 72
$BYTES png png_palette_trns.png --size 40x20 --type palette --trns --dpi 72
$BYTES png png_rgb8_trns.png --size 40x20 --type rgb --trns --dpi 72
$BYTES png png_rgb8_interlaced.png --size 40x20 --type rgb --interlace --dpi 72
$BYTES png png_grey_alpha.png --size 40x20 --type grey-alpha --dpi 72

# ICC profiles (made up, but whole): the RGB one over two APP2 chunks of a
# JPEG and in a palette PNG's iCCP, the grey one in a grey PNG; kept. Left out:
# a grey profile in an RGB JPEG, and the RGB one with its second chunk missing.
$BYTES icc rgb icc_rgb.icc
$BYTES icc grey icc_grey.icc
$IM -size 64x48 gradient:red-blue -strip -units PixelsPerInch -density 72 -quality 85 icc.tmp.jpg
$BYTES jpeg icc.tmp.jpg icc_rgb.jpg --icc rgb --icc-chunks 2
$BYTES jpeg icc.tmp.jpg icc_grey_in_rgb.jpg --icc grey
$BYTES jpeg icc.tmp.jpg icc_chunk_missing.jpg --icc rgb --icc-chunks 2 --icc-drop-last
rm -f icc.tmp.jpg
$BYTES png icc_grey.png --size 40x20 --type grey --dpi 72 --icc grey
$BYTES png icc_palette.png --size 40x20 --type palette --dpi 72 --icc rgb

# A scanner's three pages of different sizes and resolutions: 40 x 30 red at
# 72 dpi, 30 x 50 lime at 150 dpi, 20 x 20 blue at 300 dpi.
# (-density is a setting for the whole write; -set gives each page its own.)
$IM -units PixelsPerInch \( -size 40x30 xc:red -set density 72 \) \
    \( -size 30x50 xc:lime -set density 150 \) \( -size 20x20 xc:blue -set density 300 \) \
    -strip -depth 8 -compress lzw pages3.tif
# A TIFF page stored sideways, tagged to be turned 90 degrees clockwise
# (orientation 6): upright it shows red above blue, 20 x 30.
$IM -size 15x20 xc:red xc:blue +append -strip -depth 8 -units PixelsPerInch -density 72 \
    -orient RightTop -compress lzw orientation_6.tif

# Not an image at all.
printf 'This is a text file, not an image.\n' > not_image.png

ls -l "$OUT"
