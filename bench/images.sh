#!/usr/bin/env bash
# Image conversion against img2pdf, in one run: 100 JPEG photos of 3000 x 2000
# and 100 PNGs of the same size (half with alpha), generated once into
# bench/out/images/. Our converter makes one PDF per image (Release build in
# build/bench); img2pdf makes one PDF of the same 100 files. Prints the median
# time per image, img2pdf's time per image and our ratio.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
OUT="bench/out/images"
COUNT="${COUNT:-100}"
JOBS="${JOBS:-4}"
mkdir -p "$OUT/jpeg" "$OUT/png" "$OUT/pdf-jpeg" "$OUT/pdf-png"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/bench -j 6 --target images_bench >/dev/null

# Photo-like content: a plasma field, blurred, scaled up; the JPEGs get a
# little sensor noise. A fixed seed per file keeps the inputs the same run to run.
make_jpeg() {
  local i="$1" f="$OUT/jpeg/photo_$1.jpg"
  [ -s "$f" ] && return 0
  convert -seed "$i" -size 600x400 plasma:fractal -blur 0x1 -resize 3000x2000 -attenuate 0.3 \
    +noise Gaussian -strip -units PixelsPerInch -density 300 -quality 90 -sampling-factor 2x2 "$f.tmp.jpg"
  mv "$f.tmp.jpg" "$f"
}
make_png() {
  local i="$1" f="$OUT/png/image_$1.png"
  [ -s "$f" ] && return 0
  if [ $((i % 2)) -eq 0 ]; then  # alpha ramping from opaque (left) to clear (right)
    convert -seed "$i" -size 600x400 plasma:fractal -blur 0x2 -resize 3000x2000 \
      \( -size 2000x3000 gradient:white-black -rotate 90 \) -alpha off -compose CopyOpacity -composite \
      -depth 8 -define png:exclude-chunks=date,time PNG32:"$f.tmp.png"
  else
    convert -seed "$i" -size 600x400 plasma:fractal -blur 0x2 -resize 3000x2000 \
      -depth 8 -define png:exclude-chunks=date,time PNG24:"$f.tmp.png"
  fi
  mv "$f.tmp.png" "$f"
}
export -f make_jpeg make_png
export OUT
seq 1 "$COUNT" | xargs -P "$JOBS" -I{} bash -c 'make_jpeg {}'
seq 1 "$COUNT" | xargs -P "$JOBS" -I{} bash -c 'make_png {}'

now_ms() { date +%s%3N; }
field() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }

run_set() {  # run_set LABEL INPUT_DIR PDF_DIR
  local label="$1" in="$2" pdf="$3"
  local files=("$in"/*)
  local ours t0 t1 peer_ms
  ours=$(build/bench/bin/images_bench "$pdf" "${files[@]}")
  t0=$(now_ms)
  img2pdf "${files[@]}" -o "$OUT/img2pdf-$label.pdf" 2>/dev/null
  t1=$(now_ms)
  peer_ms=$(awk -v t="$((t1 - t0))" -v n="${#files[@]}" 'BEGIN { printf "%.3f", t / n }')
  local median mean growth
  median=$(field "$ours" median_ms); mean=$(field "$ours" mean_ms); growth=$(field "$ours" max_size_growth)
  awk -v l="$label" -v n="${#files[@]}" -v m="$median" -v a="$mean" -v p="$peer_ms" -v g="$growth" 'BEGIN {
    printf "%-5s %3d files  ours: median %8.2f ms, mean %8.2f ms per image  img2pdf: %8.2f ms per image  ratio (median/img2pdf) %.3f  largest PDF-minus-input %d bytes\n",
      l, n, m, a, p, m / p, g }'
}

echo "images bench: $(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ)"
run_set jpeg "$OUT/jpeg" "$OUT/pdf-jpeg"
run_set png "$OUT/png" "$OUT/pdf-png"
