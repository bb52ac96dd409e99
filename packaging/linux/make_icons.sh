#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG (ImageMagick); the PNGs are
# committed, so building and packaging need no SVG renderer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 16 24 32 48 64 128 256; do
  convert -background none -density 384 "$here/tolvex-pdf-tools.svg" -resize "${size}x${size}" \
    -strip "PNG32:$here/icons/tolvex-pdf-tools-$size.png"
done
