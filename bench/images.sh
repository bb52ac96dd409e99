#!/usr/bin/env bash
# Image conversion against img2pdf, in one run, on four sets of images as users
# have them, generated once into bench/out/images/ (or $IMAGES_OUT):
#   phone   100 phone photos, 3000 x 2000 JPEG, EXIF orientation (1, 6, 3, 8 in
#           turn) and 72 dpi in EXIF only, no JFIF segment
#   opaque  100 opaque PNGs: 50 screenshots (1920 x 1080 RGB) and 50 scans
#           (2480 x 3508 grey, 300 dpi)
#   alpha   50 PNGs with an alpha channel (1600 x 1200 RGBA)
#   tiff    20 scanner TIFFs of three A4 pages at 200 dpi (1654 x 2339 RGB, LZW)
#   noisy   10 scanner TIFFs of three colour A4 pages at 200 dpi with sensor
#           noise (thousands of colours, so they take the RGB road, not the
#           palette one)
#   webp    30 photos saved from the web or a chat, 2000 x 1500 WebP (lossy)
#   heic    20 phone photos, 3000 x 2000 HEIC
#   avif    10 photos, 2000 x 1500 AVIF
#   print   100 phone photos of 12 MP (4032 x 3024 JPEG), EXIF 72 dpi only,
#           orientations 1, 6, 3, 8 in turn: for print and mail, all merged
#           into one A4 PDF by tolvex-pdf under 标准 and 小, against
#           `img2pdf --pagesize A4 --auto-orient` (lossless) and that PDF
#           passed through Ghostscript's pdfwrite with -dPDFSETTINGS=/ebook;
#           a sample page of each is rendered at 100 dpi and compared (PSNR)
#           with the same page of img2pdf's lossless PDF, the source drawn
#           at that size
# Our converter (Release build in build/bench) makes one PDF per image, timed
# in process; the peer makes one PDF of the whole set: img2pdf, or for HEIC
# and AVIF, which img2pdf does not read, ImageMagick's `convert … pdf` (where
# its security policy forbids PDF: heif-convert to JPEG, then img2pdf).
# Printed per set: our median and mean time per image, the peer's time per
# image, the time ratio, both output sizes and their ratio, and the pages
# each produced.
#   bench/images.sh [SET...]        (default: all nine sets)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
OUT="${IMAGES_OUT:-$ROOT/bench/out/images}"
JOBS="${JOBS:-3}"
SETS=("$@")
[ ${#SETS[@]} -eq 0 ] && SETS=(phone opaque alpha tiff noisy webp heic avif print)

for tool in convert compare img2pdf pdfinfo pdftoppm gs python3 cwebp heif-enc heif-convert; do
  command -v "$tool" >/dev/null || { echo "bench/images.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/bench -j "$JOBS" --target images_bench tolvex-pdf >/dev/null

# Fixed seeds per file keep the inputs the same run to run.
make_phone() {
  local i="$1" f="$OUT/${PHONE_SET:-phone}/photo_$1.jpg"
  [ -s "$f" ] && return 0
  local orientations=(1 6 3 8) size="${PHONE_SIZE:-3000x2000}"
  local o="${orientations[$((i % 4))]}"
  # Phones store the sensor's landscape pixels and tag the turn.
  convert -seed "$i" -size 600x400 plasma:fractal -blur 0x1 -resize "$size!" -attenuate 0.3 \
    +noise Gaussian -strip -quality 90 -sampling-factor 2x2 "$f.tmp.jpg"
  python3 scripts/image_bytes.py jpeg "$f.tmp.jpg" "$f.tmp2.jpg" --no-jfif --orientation "$o" --exif-dpi 72
  rm -f "$f.tmp.jpg"
  mv "$f.tmp2.jpg" "$f"
}
# A page of text-like marks: rows of word-sized dark boxes on white.
page_marks() {  # page_marks SEED WIDTH HEIGHT
  awk -v seed="$1" -v w="$2" -v h="$3" 'BEGIN {
    srand(seed); line = int(h / 45); margin = int(w / 12)
    for (y = margin; y < h - margin; y += line) {
      if (rand() < 0.12) continue
      for (x = margin; x < w - margin; ) {
        len = int(w / 60 + rand() * w / 12)
        if (x + len > w - margin) break
        printf "rectangle %d,%d %d,%d ", x, y, x + len, y + int(line * 0.45)
        x += len + int(w / 120) + 2
      }
    }
  }'
}
make_opaque() {
  local i="$1" f="$OUT/opaque/image_$1.png"
  [ -s "$f" ] && return 0
  if [ $((i % 2)) -eq 0 ]; then  # screenshot: flat panels, coloured buttons, text
    convert -size 1920x1080 xc:'#f3f3f3' -fill '#2b579a' -draw 'rectangle 0,0 1919,60' \
      -fill white -draw 'rectangle 300,100 1880,1040' -fill '#d0d0d0' -draw 'rectangle 0,61 280,1079' \
      -fill "rgb($((i * 37 % 200)),120,$((255 - i * 53 % 200)))" -draw 'rectangle 1600,980 1860,1025' \
      -fill '#202020' -draw "$(page_marks "$i" 1580 940 | awk '{ for (k = 2; k <= NF; k += 3) { split($k, a, ","); split($(k+1), b, ","); printf "rectangle %d,%d %d,%d ", a[1] + 300, a[2] + 100, b[1] + 300, b[2] + 100 } }')" \
      -depth 8 -define png:exclude-chunks=date,time PNG24:"$f.tmp.png"
  else  # grey scan at 300 dpi: marks softened by the optics, a little sensor noise
    convert -seed "$i" -size 2480x3508 xc:white -fill '#181818' -draw "$(page_marks "$i" 2480 3508)" \
      -blur 0x0.8 -attenuate 0.15 +noise Gaussian -colorspace Gray -units PixelsPerInch -density 300 \
      -define png:color-type=0 -define png:bit-depth=8 -define png:exclude-chunks=date,time \
      PNG:"$f.tmp.png"
  fi
  mv "$f.tmp.png" "$f"
}
make_alpha() {
  local i="$1" f="$OUT/alpha/image_$1.png"
  [ -s "$f" ] && return 0
  # Alpha ramping from opaque (left) to clear (right).
  convert -seed "$i" -size 400x300 plasma:fractal -blur 0x2 -resize 1600x1200! \
    \( -size 1200x1600 gradient:white-black -rotate 90 \) -alpha off -compose CopyOpacity -composite \
    -depth 8 -define png:exclude-chunks=date,time PNG32:"$f.tmp.png"
  mv "$f.tmp.png" "$f"
}
# scan_tiff FILE SEED PAPER INK [OPTION...]: three A4 pages at 200 dpi of
# text-like marks in INK on PAPER, the OPTIONs applied to each page after the
# marks, as one LZW TIFF. Pages use the seeds SEED+1 to SEED+3.
scan_tiff() {
  local f="$1" seed="$2" paper="$3" ink="$4"
  shift 4
  [ -s "$f" ] && return 0
  local p pages=()
  for p in 1 2 3; do
    convert -seed "$((seed + p))" -size 1654x2339 xc:"$paper" -fill "$ink" \
      -draw "$(page_marks "$((seed + p))" 1654 2339)" "$@" -depth 8 -type TrueColor "$f.p$p.tmp.png"
    pages+=("$f.p$p.tmp.png")
  done
  convert "${pages[@]}" -units PixelsPerInch -density 200 -depth 8 -type TrueColor -compress lzw "$f.tmp.tif"
  rm -f "${pages[@]}"
  mv "$f.tmp.tif" "$f"
}
make_tiff() { scan_tiff "$OUT/tiff/scan_$1.tif" "$(($1 * 3))" '#fbfaf5' '#202838' -blur 0x0.7; }
# Tinted paper, dark blue marks, a soft colour photo in a corner, then the
# sensor's noise over all of it.
make_noisy() {
  scan_tiff "$OUT/noisy/scan_$1.tif" "$(($1 * 3))" '#f6f1e4' '#1c2440' \
    \( -size 120x90 plasma:fractal -blur 0x1 -resize 600x450! \) -geometry +900+1700 -composite \
    -blur 0x0.7 -attenuate 0.25 +noise Gaussian
}
# A photo-like picture (the phone set's) at SIZE into the PNG FILE.
photo_png() {  # photo_png SEED SIZE FILE
  convert -seed "$1" -size 600x400 plasma:fractal -blur 0x1 -resize "$2!" -attenuate 0.3 +noise Gaussian \
    -strip "$3"
}
# encode_photo FILE SEED SIZE ENCODER: the photo at SIZE, written by
# ENCODER (a function of the PNG and the output) into FILE.
encode_photo() {
  local f="$1" seed="$2" size="$3" encoder="$4"
  [ -s "$f" ] && return 0
  photo_png "$seed" "$size" "$f.tmp.png"
  "$encoder" "$f.tmp.png" "$f.tmp.${f##*.}"
  rm -f "$f.tmp.png"
  mv "$f.tmp.${f##*.}" "$f"
}
to_webp() { cwebp -quiet -q 80 "$1" -o "$2"; }
to_heic() { heif-enc -q 60 "$1" -o "$2" >/dev/null; }
# ImageMagick's writer: heif-enc -A aborts in Debian 12's libaom.
to_avif() { convert "$1" -quality 60 "$2"; }
make_webp() { encode_photo "$OUT/webp/photo_$1.webp" "$1" 2000x1500 to_webp; }
make_heic() { encode_photo "$OUT/heic/photo_$1.heic" "$1" 3000x2000 to_heic; }
make_avif() { encode_photo "$OUT/avif/photo_$1.avif" "$1" 2000x1500 to_avif; }
make_print() { PHONE_SET=print PHONE_SIZE=4032x3024 make_phone "$1"; }
export -f make_print make_phone make_opaque make_alpha make_tiff make_noisy make_webp make_heic make_avif scan_tiff page_marks \
  photo_png encode_photo to_webp to_heic to_avif
export OUT

declare -A COUNT=([phone]=100 [opaque]=100 [alpha]=50 [tiff]=20 [noisy]=10 [webp]=30 [heic]=20 [avif]=10
                  [print]=100)
for set in "${SETS[@]}"; do
  [ -n "${COUNT[$set]:-}" ] || { echo "bench/images.sh: unknown set $set" >&2; exit 64; }
  mkdir -p "$OUT/$set"
  seq 1 "${COUNT[$set]}" | xargs -P "$JOBS" -I{} bash -c "make_$set {}"
done

now_ms() { date +%s%3N; }
field() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
pages_of() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

run_set() {  # run_set SET
  local set="$1" in="$OUT/$1" pdf="$OUT/pdf-$1"
  rm -rf "$pdf"; mkdir -p "$pdf"
  local files=("$in"/*)
  local ours t0 t1 peer_ms peer_bytes our_pages=0 peer_pages f peer=img2pdf
  ours=$(build/bench/bin/images_bench "$pdf" "${files[@]}" || true)
  t0=$(now_ms)
  case "$set" in
    heic|avif)
      if [ "$MAGICK_PDF" = yes ]; then
        peer=convert
        convert "${files[@]}" "$OUT/img2pdf-$set.pdf" 2>/dev/null
      else
        # ImageMagick may not write PDF here (Debian's security policy): the
        # photos go through libheif's own tool to JPEG, then img2pdf.
        peer=heif+img2pdf
        rm -rf "$OUT/jpeg-$set"; mkdir -p "$OUT/jpeg-$set"
        for f in "${files[@]}"; do heif-convert --quiet -q 92 "$f" "$OUT/jpeg-$set/$(basename "$f").jpg"; done
        img2pdf "$OUT/jpeg-$set"/*.jpg -o "$OUT/img2pdf-$set.pdf" 2>/dev/null
      fi ;;
    *) img2pdf "${files[@]}" -o "$OUT/img2pdf-$set.pdf" 2>/dev/null ;;
  esac
  t1=$(now_ms)
  peer_ms=$(awk -v t="$((t1 - t0))" -v n="${#files[@]}" 'BEGIN { printf "%.3f", t / n }')
  peer_bytes=$(stat -c %s "$OUT/img2pdf-$set.pdf")
  for f in "$pdf"/*.pdf; do our_pages=$((our_pages + $(pages_of "$f"))); done
  peer_pages=$(pages_of "$OUT/img2pdf-$set.pdf")
  awk -v l="$set" -v n="${#files[@]}" -v m="$(field "$ours" median_ms)" -v a="$(field "$ours" mean_ms)" \
      -v p="$peer_ms" -v ob="$(field "$ours" pdf_bytes)" -v pb="$peer_bytes" -v op="$our_pages" \
      -v pp="$peer_pages" -v fail="$(field "$ours" failures)" -v peer="$peer" 'BEGIN {
    printf "%-6s %3d files | ours %8.2f ms median %8.2f ms mean | %s %8.2f ms | time %.3f x | size ours %7.1f MB %s %7.1f MB = %.3f x | pages %d/%d | failures %s\n",
      l, n, m, a, peer, p, m / p, ob / 1e6, peer, pb / 1e6, ob / pb, op, pp, fail }'
}

# psnr A.pdf B.pdf: page 2 (a photo shown turned) of each at 100 dpi, compared.
psnr() {
  local a="$OUT/psnr-a" b="$OUT/psnr-b"
  pdftoppm -r 100 -f 2 -l 2 -singlefile "$1" "$a"
  pdftoppm -r 100 -f 2 -l 2 -singlefile "$2" "$b"
  compare -metric PSNR "$a.ppm" "$b.ppm" null: 2>&1 | awk '{ print $1 }'
  rm -f "$a.ppm" "$b.ppm"
}

run_print() {
  local in="$OUT/print" files lossless="$OUT/print-img2pdf.pdf" ebook="$OUT/print-ebook.pdf"
  files=("$in"/*.jpg)
  local t0 t1 gs_ms img_ms size row
  t0=$(now_ms)
  img2pdf --pagesize A4 --auto-orient "${files[@]}" -o "$lossless" 2>/dev/null
  t1=$(now_ms); img_ms=$((t1 - t0))
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook -sOutputFile="$ebook" "$lossless"
  gs_ms=$(( $(now_ms) - t1 + img_ms ))
  local ebook_bytes; ebook_bytes=$(stat -c %s "$ebook")
  printf "print  %3d files | img2pdf A4 lossless %8.0f ms %7.1f MB | img2pdf+gs /ebook %8.0f ms %7.1f MB, PSNR %s dB\n" \
    "${#files[@]}" "$img_ms" "$(awk -v b="$(stat -c %s "$lossless")" 'BEGIN { print b / 1e6 }')" "$gs_ms" \
    "$(awk -v b="$ebook_bytes" 'BEGIN { print b / 1e6 }')" "$(psnr "$ebook" "$lossless")"
  for size in standard small; do
    local ours="$OUT/print-$size.pdf"
    rm -f "$ours"
    t0=$(now_ms)
    build/bench/bin/tolvex-pdf --page-size a4 --size "$size" -o "$ours" "${files[@]}" >/dev/null 2>&1 || true
    t1=$(now_ms)
    awk -v s="$size" -v t="$((t1 - t0))" -v g="$gs_ms" -v b="$(stat -c %s "$ours")" -v e="$ebook_bytes" \
        -v p="$(pages_of "$ours")" -v q="$(psnr "$ours" "$lossless")" 'BEGIN {
      printf "print  ours A4 %-8s %8.0f ms %7.1f MB | vs img2pdf+gs: time %.3f x, size %.3f x | PSNR %s dB | pages %d\n",
        s, t, b / 1e6, t / g, b / e, q, p }'
  done
}

# Whether ImageMagick may write PDF at all (a security policy can forbid it).
MAGICK_PDF=no
convert -size 8x8 xc:white "pdf:$OUT/magick-probe.pdf" 2>/dev/null && MAGICK_PDF=yes
rm -f "$OUT/magick-probe.pdf"

echo "images bench: $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), $(date -u +%Y-%m-%dT%H:%MZ)"
echo "targets: phone time <= 0.5 x; opaque time <= 0.2 x, size <= 1.05 x; alpha and tiff time <= 0.5 x, size <= 1.1 x; noisy time <= 0.5 x, size <= 1.05 x"
echo "         print (ours against img2pdf+gs /ebook): time <= 0.5 x, size <= 1 x at an equal or better PSNR"
for set in "${SETS[@]}"; do
  if [ "$set" = print ]; then run_print; else run_set "$set"; fi
done
