#!/usr/bin/env bash
# Merge benchmark against peer tools, in one run on the same inputs:
#   (a) 200 files of 5 text pages (LibreOffice, streams left uncompressed by qpdf)
#   (b) 5 files of 900 image pages (img2pdf over JPEG photos of ~60 KB)
# Prints the median wall time and peak memory of each tool and our ratio to each,
# against the peers and against a read-and-write floor of the same bytes
# (copy_floor_bench), then scaling tables: 1, 10, 100, 1 000 copies of a small
# PDF and 1, 2, 4, 8 x corpus (b), and corpus (b) merged with 1, 2, 4, 8 workers.
# Then identical objects across sources, one run each: (r) 20 copies of one
# 10-page report with images and embedded fonts, (l) 50 one-page letters of one
# template with a logo and the same embedded font, and corpora (a) and (b);
# ours (and ours with sharing off) against mutool merge + mutool clean -gggg,
# qpdf --empty --pages and Ghostscript's pdfwrite: size and time, our CPU time
# with and without sharing, and qpdf --check and pdftoppm page renders of our
# output against the sources'. SHARED_ONLY=1 runs only that part.
# Inputs and outputs live in bench/out/ (ignored by git). REPS=n sets the runs per
# tool (5), SCALE_REPS those of the scaling tables (3), LARGE_SCALES the multiples
# of corpus (b) ("1 2 4 8"), SLOW_UPTO the largest multiple still given to
# mutool and pdfunite (2: at 8 x mutool alone takes minutes).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
OUT="$ROOT/bench/out/merge"
REPS="${REPS:-5}"
SCALE_REPS="${SCALE_REPS:-3}"
LARGE_SCALES="${LARGE_SCALES:-1 2 4 8}"
SLOW_UPTO="${SLOW_UPTO:-2}"
BENCH_TMP="$OUT"
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"
mkdir -p "$OUT"

require_tools bench/merge.sh soffice qpdf mutool pdfunite img2pdf convert gs pdftoppm /usr/bin/time

# --- corpora -----------------------------------------------------------------
make_text_corpus() {
  local dir="$OUT/text"
  [ -f "$dir/done" ] && return
  rm -rf "$dir"; mkdir -p "$dir/txt" "$dir/lo"
  python3 - "$dir/txt" <<'PY'
import random, sys
words = "alpha beta gamma delta epsilon zeta theta kappa lambda sigma omega merge document page text".split()
for i in range(200):
    random.seed(i)
    lines = [" ".join(random.choice(words) for _ in range(14)) for _ in range(150)]
    open(f"{sys.argv[1]}/doc{i:03d}.txt", "w").write("\n".join(lines) + "\n")
PY
  (cd "$dir/txt" && soffice -env:UserInstallation=file://"$dir/profile" --headless --convert-to pdf \
     --outdir "$dir/lo" ./*.txt >/dev/null 2>&1)
  for f in "$dir"/lo/*.pdf; do
    qpdf --stream-data=uncompress --compress-streams=n "$f" "$dir/$(basename "$f")"
  done
  rm -rf "$dir/txt" "$dir/lo" "$dir/profile"
  touch "$dir/done"
}

make_image_corpus() {
  local dir="$OUT/images"
  [ -f "$dir/done" ] && return
  rm -rf "$dir"; mkdir -p "$dir/jpg"
  for i in $(seq -w 1 30); do
    convert -seed "$i" -size 800x600 plasma:fractal -quality 80 "$dir/jpg/p$i.jpg"
  done
  local jpgs=("$dir"/jpg/*.jpg)
  for f in 1 2 3 4 5; do
    local list=()
    for p in $(seq 0 899); do list+=("${jpgs[$(( (p * 7 + f) % ${#jpgs[@]} ))]}"); done
    img2pdf -o "$dir/book$f.pdf" "${list[@]}"
  done
  rm -rf "$dir/jpg"
  touch "$dir/done"
}

# Office documents from HTML by LibreOffice: DIR/*.html (with their images) to DIR/*.pdf.
office_to_pdf() {
  local dir="$1"
  (cd "$dir" && soffice -env:UserInstallation=file://"$dir/profile" --headless --convert-to pdf:writer_pdf_Export \
     --outdir "$dir" ./*.html >/dev/null 2>&1)
  rm -rf "$dir/profile"
}

# (r): one report of 10 pages (text in two embedded fonts, four photos), 20 copies.
make_report_corpus() {
  local dir="$OUT/report"
  [ -f "$dir/done" ] && return
  rm -rf "$dir"; mkdir -p "$dir/src"
  for i in 1 2 3 4; do convert -seed "$i" -size 900x600 plasma:fractal -quality 85 "$dir/src/img$i.jpg"; done
  python3 - "$dir/src/report.html" <<'PY'
import random, sys
random.seed(7)
words = "report quarter revenue growth market figure table summary analysis result region forecast".split()
out = ['<html><head><meta charset="utf-8"></head><body>']
for p in range(10):
    brk = ' style="page-break-before: always"' if p else ''
    out.append(f'<h1{brk}><font face="DejaVu Sans">Section {p + 1}</font></h1>')
    for _ in range(4):
        out.append('<p><font face="DejaVu Serif">' + ' '.join(random.choice(words) for _ in range(70)) + '</font></p>')
    out.append(f'<p><img src="img{p % 4 + 1}.jpg" width="450" height="300"></p>')
out.append('</body></html>')
open(sys.argv[1], "w").write("\n".join(out))
PY
  office_to_pdf "$dir/src"
  for i in $(seq -w 1 20); do cp "$dir/src/report.pdf" "$dir/report$i.pdf"; done
  rm -rf "$dir/src"
  touch "$dir/done"
}

# (l): 50 letters of one template: a logo, then text in one font. The
# template's letterhead line sets the characters the font is embedded with
# (in its order), so every letter carries the same font program.
make_letter_corpus() {
  local dir="$OUT/letters"
  [ -f "$dir/done" ] && return
  rm -rf "$dir"; mkdir -p "$dir/src"
  convert -size 400x160 xc:white -fill navy -draw "rectangle 20,20 380,140" -fill orange \
    -draw "circle 200,80 240,120" "$dir/src/logo.png"
  python3 - "$dir/src" <<'PY'
import random, sys
names = "Anna Bruno Clara David Emil Fiona Georg Hanna Ivan Julia".split()
for i in range(50):
    random.seed(i)
    f = lambda text: f'<p><font face="DejaVu Sans">{text}</font></p>'
    # (LibreOffice's HTML import drops the first paragraph: the title line goes.)
    body = [f("Tolvex Sample Letters"), f("ABCDEFGHIJKLM NOPQRSTUVWXYZ"), f("abcdefghijklm nopqrstuvwxyz"),
            f("0123456789 .,;:!?()-"),
            '<p><img src="logo.png" width="200" height="80"></p>',
            f(f"Dear {random.choice(names)} {random.choice(names)},"),
            f(f"thank you for your order {1000 + i * 37}. Your goods ship in week {random.randint(1, 52)}."),
            f("Kind regards")]
    open(f"{sys.argv[1]}/letter{i:02d}.html", "w").write("<html><head><meta charset=\"utf-8\"></head><body>"
                                                       + "\n".join(body) + "</body></html>")
PY
  office_to_pdf "$dir/src"
  mv "$dir"/src/letter*.pdf "$dir/"
  rm -rf "$dir/src"
  touch "$dir/done"
}

echo "== generating corpora in $OUT (kept for later runs)"
make_text_corpus
make_image_corpus
make_report_corpus
make_letter_corpus

echo "== building Release in build/bench"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/bench -j 3 --target merge_bench copy_floor_bench >/dev/null
BENCH="$ROOT/build/bench/bin/merge_bench"
FLOOR="$ROOT/build/bench/bin/copy_floor_bench"
R="$OUT/result.pdf"

# tool_cmd TOOL LIST_FILE INPUT...: the command line of TOOL merging the inputs into $R.
run_tool() {
  local tool="$1" list="$2"; shift 2
  case "$tool" in
    ours) measure "$R" "$BENCH" "$R" "@$list" ;;
    ours-1|ours-2|ours-4|ours-8) measure "$R" "$BENCH" "--workers=${tool#ours-}" "$R" "@$list" ;;
    unshared) measure "$R" "$BENCH" --unshared "$R" "@$list" ;;
    mutool) measure "$R" mutool merge -o "$R" "$@" ;;
    mutool+clean) measure "$R" bash -c 'out="$1"; shift; mutool merge -o "$out.m.pdf" "$@" &&
                    mutool clean -gggg "$out.m.pdf" "$out"; status=$?; rm -f "$out.m.pdf"; exit $status' _ "$R" "$@" ;;
    gs) measure "$R" gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$R" "$@" ;;
    qpdf) measure "$R" qpdf --empty --pages "$@" -- "$R" ;;
    pdfunite) measure "$R" pdfunite "$@" "$R" ;;
    floor) measure "$R" "$FLOOR" "$R" "@$list" ;;
  esac
}

run_corpus() {
  local label="$1"; shift
  local inputs=("$@")
  local insize
  insize=$(cat "${inputs[@]}" | wc -c)
  printf '%s\n' "${inputs[@]}" > "$OUT/list.txt"
  cat "${inputs[@]}" > /dev/null  # warm the page cache for everyone alike
  echo
  echo "== corpus $label: ${#inputs[@]} files, $((insize / 1048576)) MB in, median of $REPS runs"
  declare -A T M S
  for tool in ours mutool qpdf pdfunite floor; do
    read -r T[$tool] M[$tool] S[$tool] < <(run_tool "$tool" "$OUT/list.txt" "${inputs[@]}")
  done
  printf '%-10s %10s %12s %12s %14s %14s\n' tool "wall s" "peak MB" "out MB" "ours/tool time" "ours/tool mem"
  for tool in ours mutool qpdf pdfunite floor; do
    printf '%-10s %10.2f %12.1f %12.1f %14s %14s\n' "$tool" "${T[$tool]}" "$(echo "${M[$tool]} / 1024" | bc -l)" \
      "$(echo "${S[$tool]} / 1048576" | bc -l)" "$(ratio "${T[ours]}" "${T[$tool]}")" "$(ratio "${M[ours]}" "${M[$tool]}")"
  done
  printf 'ours: peak memory / output size = %.2f\n' "$(echo "${M[ours]} * 1024 / ${S[ours]}" | bc -l)"
}

# scale_table TITLE TOOLS SLOW_LIMIT: rows "N LIST_FILE" on standard input; each
# row is merged by every tool (mutool and pdfunite only while N <= SLOW_LIMIT).
scale_table() {
  local title="$1" tools="$2" slow="$3" n list
  echo
  echo "== scaling: $title, median of $SCALE_REPS runs, seconds (peak MB)"
  printf '%8s' n; for tool in $tools; do printf ' %16s' "$tool"; done; printf ' %10s %10s\n' ours/mutool ours/floor
  local saved="$REPS"; REPS="$SCALE_REPS"
  while read -r n list; do
    mapfile -t files < "$list"
    cat "${files[@]}" > /dev/null
    declare -A T=() M=()
    printf '%8s' "$n"
    for tool in $tools; do
      if { [ "$tool" = mutool ] || [ "$tool" = pdfunite ]; } && [ "$n" -gt "$slow" ]; then
        printf ' %16s' "-"; T[$tool]=0; continue
      fi
      read -r T[$tool] M[$tool] _ < <(run_tool "$tool" "$list" "${files[@]}")
      printf ' %16s' "$(printf '%.2f (%d)' "${T[$tool]}" "$((M[$tool] / 1024))")"
    done
    printf ' %10s %10s\n' "$(ratio "${T[ours]}" "${T[mutool]:-0}")" "$(ratio "${T[ours]}" "${T[floor]}")"
  done
  REPS="$saved"
}

# check_output INPUT...: qpdf --check of $R, and each input's pages rendered
# (pdftoppm, 20 dpi) against the pages they became in $R. Prints "ok" or what differs.
check_output() {
  local dir="$OUT/render" first=1 input pages bad=0 a b
  qpdf --check "$R" >/dev/null 2>&1 || { echo "qpdf --check failed"; return; }
  rm -rf "$dir"; mkdir -p "$dir"
  for input in "$@"; do
    pages=$(pdfinfo "$input" | awk '/^Pages:/ {print $2}')
    pdftoppm -r 20 "$input" "$dir/s"
    pdftoppm -r 20 -f "$first" -l $((first + pages - 1)) "$R" "$dir/m"
    a=$(cat "$dir"/s-*.ppm | md5sum); b=$(cat "$dir"/m-*.ppm | md5sum)
    [ "$a" = "$b" ] || { bad=$((bad + 1)); echo "pages of $input render differently"; }
    rm -f "$dir"/*.ppm
    first=$((first + pages))
  done
  rm -rf "$dir"
  [ "$bad" = 0 ] && echo "ok"
}

# cpu_seconds CMD...: user + system seconds of one run.
cpu_seconds() {
  rm -f "$R"
  /usr/bin/time -f "%U %S" -o "$OUT/cpu.time" "$@" </dev/null >/dev/null 2>&1
  awk '{printf "%.2f", $1 + $2}' "$OUT/cpu.time"
  rm -f "$OUT/cpu.time"
}

# shared_table LABEL INPUT...: one run of each tool on the inputs.
shared_table() {
  local label="$1"; shift
  local inputs=("$@") insize saved="$REPS" tool
  insize=$(cat "${inputs[@]}" | wc -c)
  printf '%s\n' "${inputs[@]}" > "$OUT/list.txt"
  cat "${inputs[@]}" > /dev/null
  echo
  echo "== shared objects, corpus $label: ${#inputs[@]} files, $(echo "$insize / 1048576" | bc -l | xargs printf '%.2f') MB in, one run"
  REPS=1
  declare -A T M S
  for tool in ours unshared mutool+clean qpdf gs; do
    read -r T[$tool] M[$tool] S[$tool] < <(run_tool "$tool" "$OUT/list.txt" "${inputs[@]}")
  done
  REPS="$saved"
  printf '%-13s %10s %12s %12s %15s %15s\n' tool "wall s" "peak MB" "out MB" "ours/tool time" "ours/tool size"
  for tool in ours unshared mutool+clean qpdf gs; do
    printf '%-13s %10.2f %12.1f %12.3f %15s %15s\n' "$tool" "${T[$tool]}" "$(echo "${M[$tool]} / 1024" | bc -l)" \
      "$(echo "${S[$tool]} / 1048576" | bc -l)" "$(ratio "${T[ours]}" "${T[$tool]}")" "$(ratio "${S[ours]}" "${S[$tool]}")"
  done
  printf 'ours CPU s: %s shared, %s unshared\n' "$(cpu_seconds "$BENCH" "$R" "@$OUT/list.txt")" \
    "$(cpu_seconds "$BENCH" --unshared "$R" "@$OUT/list.txt")"
  "$BENCH" "$R" "@$OUT/list.txt" 2>/dev/null
  printf 'ours checked: %s\n' "$(check_output "${inputs[@]}")"
}

if [ "${SHARED_ONLY:-0}" = 1 ]; then
  shared_table "r (20 x one 10-page report)" "$OUT"/report/*.pdf
  shared_table "l (50 letters of one template)" "$OUT"/letters/*.pdf
  shared_table "a (200 x 5 text pages)" "$OUT"/text/*.pdf
  shared_table "b (5 x 900 image pages)" "$OUT"/images/*.pdf
  rm -f "$R" "$OUT"/list.txt
  exit 0
fi

run_corpus "a (200 x 5 text pages)" "$OUT"/text/*.pdf
run_corpus "b (5 x 900 image pages)" "$OUT"/images/*.pdf

for n in 1 10 100 1000; do
  for _ in $(seq "$n"); do echo "$ROOT/samples/07-two-pages.pdf"; done > "$OUT/small-$n.txt"
  echo "$n $OUT/small-$n.txt"
done | scale_table "copies of samples/07-two-pages.pdf" "ours mutool qpdf pdfunite floor" 1000000

for k in $LARGE_SCALES; do
  for _ in $(seq "$k"); do printf '%s\n' "$OUT"/images/*.pdf; done > "$OUT/large-$k.txt"
  echo "$k $OUT/large-$k.txt"
done | scale_table "multiples of corpus (b)" "ours mutool qpdf pdfunite floor" "$SLOW_UPTO"

# Sources collected at once: the same merge of corpus (b) and of 4 x corpus (b)
# with 1, 2, 4 and 8 workers ("ours" takes the hardware's count).
for k in 1 4; do
  for _ in $(seq "$k"); do printf '%s\n' "$OUT"/images/*.pdf; done > "$OUT/workers-$k.txt"
  echo "$((k * 5)) $OUT/workers-$k.txt"
done | scale_table "sources (n) of corpus (b) by worker count" "ours-1 ours-2 ours-4 ours-8 ours floor" 0

shared_table "r (20 x one 10-page report)" "$OUT"/report/*.pdf
shared_table "l (50 letters of one template)" "$OUT"/letters/*.pdf
shared_table "a (200 x 5 text pages)" "$OUT"/text/*.pdf
shared_table "b (5 x 900 image pages)" "$OUT"/images/*.pdf

rm -f "$R" "$OUT"/list.txt "$OUT"/workers-*.txt "$OUT"/small-*.txt "$OUT"/large-*.txt
