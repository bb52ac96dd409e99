#!/usr/bin/env bash
# Renders the program's one icon drawing, icon.svg beside this script, at the
# sizes both systems show (16 to 256 pixels), with ImageMagick:
#   render_icon.sh png FOLDER   FOLDER/tolvex-pdf-tools-SIZE.png for each size
#                               (the Linux hicolor theme icons)
#   render_icon.sh ico FILE     all sizes in one .ico (the Windows executables)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 2 ] || { echo "usage: render_icon.sh png FOLDER | ico FILE" >&2; exit 64; }
kind="$1"; out="$2"
sizes="16 24 32 48 64 128 256"
render() {  # render SIZE FILE
  convert -background none -density 384 "$here/icon.svg" -resize "$1x$1" -strip \
    -define png:color-type=6 "PNG32:$2"
}
case "$kind" in
  png)
    mkdir -p "$out"
    for size in $sizes; do render "$size" "$out/tolvex-pdf-tools-$size.png"; done;;
  ico)
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    frames=()
    for size in $sizes; do
      render "$size" "$work/icon-$size.png"
      frames+=("$work/icon-$size.png")
    done
    convert "${frames[@]}" "$out";;
  *) echo "render_icon.sh: unknown kind $kind" >&2; exit 64;;
esac
