#!/usr/bin/env bash
# Renders icon.svg at the sizes Windows shows (16 to 256 pixels) and packs
# them into one .ico: make_icon.sh OUTPUT.ico. Needs ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames=()
for size in 16 24 32 48 64 128 256; do
  convert -background none -density 384 "$here/icon.svg" -resize "${size}x${size}" \
    -define png:color-type=6 "PNG32:$work/icon-$size.png"
  frames+=("$work/icon-$size.png")
done
convert "${frames[@]}" "$out"
