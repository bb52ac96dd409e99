#!/usr/bin/env bash
# Merge benchmark against peer tools, in one run on the same inputs:
#   (a) 200 files of 5 text pages (LibreOffice, streams left uncompressed by qpdf)
#   (b) 5 files of 900 image pages (img2pdf over JPEG photos of ~60 KB)
# Prints the median wall time and peak memory of each tool and our ratio to each.
# Inputs and outputs live in bench/out/ (ignored by git). REPS=n sets the runs per tool.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
OUT="$ROOT/bench/out/merge"
REPS="${REPS:-3}"
mkdir -p "$OUT"

for tool in soffice qpdf mutool pdfunite img2pdf convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "merge.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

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

echo "== generating corpora in $OUT (kept for later runs)"
make_text_corpus
make_image_corpus

echo "== building Release in build/bench"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/bench -j 6 --target merge_bench >/dev/null
BENCH="$ROOT/build/bench/bin/merge_bench"

# --- measuring -----------------------------------------------------------------
# measure NAME CMD...: runs REPS times, prints "median_seconds peak_kb"
measure() {
  local name="$1"; shift
  local times=() mems=()
  for _ in $(seq "$REPS"); do
    rm -f "$OUT/result.pdf"
    /usr/bin/time -f "%e %M" -o "$OUT/time.txt" "$@" >/dev/null 2>"$OUT/$name.err" || {
      echo "merge.sh: $name failed:" >&2; tail -5 "$OUT/$name.err" >&2; exit 1; }
    read -r t m < "$OUT/time.txt"
    times+=("$t"); mems+=("$m")
  done
  local mt mm
  mt=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  mm=$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)
  mt=$(echo "if ($mt < 0.01) 0.01 else $mt" | bc -l)  # /usr/bin/time counts in hundredths
  echo "$mt $mm $(stat -c %s "$OUT/result.pdf")"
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
  read -r T[ours] M[ours] S[ours] < <(measure ours "$BENCH" "$OUT/result.pdf" "@$OUT/list.txt")
  read -r T[mutool] M[mutool] S[mutool] < <(measure mutool mutool merge -o "$OUT/result.pdf" "${inputs[@]}")
  read -r T[qpdf] M[qpdf] S[qpdf] < <(measure qpdf qpdf --empty --pages "${inputs[@]}" -- "$OUT/result.pdf")
  read -r T[pdfunite] M[pdfunite] S[pdfunite] < <(measure pdfunite pdfunite "${inputs[@]}" "$OUT/result.pdf")
  read -r T[cat] M[cat] S[cat] < <(measure cat sh -c 'cat "$@" > "'"$OUT"'/result.pdf"' sh "${inputs[@]}")
  printf '%-10s %10s %12s %12s %14s %14s\n' tool "wall s" "peak MB" "out MB" "ours/tool time" "ours/tool mem"
  for tool in ours mutool qpdf pdfunite cat; do
    printf '%-10s %10.2f %12.1f %12.1f %14.2f %14.2f\n' "$tool" "${T[$tool]}" "$(echo "${M[$tool]} / 1024" | bc -l)" \
      "$(echo "${S[$tool]} / 1048576" | bc -l)" "$(echo "${T[ours]} / ${T[$tool]}" | bc -l)" \
      "$(echo "${M[ours]} / ${M[$tool]}" | bc -l)"
  done
  printf 'ours: peak memory / output size = %.2f\n' "$(echo "${M[ours]} * 1024 / ${S[ours]}" | bc -l)"
}

run_corpus "a (200 x 5 text pages)" "$OUT"/text/*.pdf
run_corpus "b (5 x 900 image pages)" "$OUT"/images/*.pdf
rm -f "$OUT/result.pdf" "$OUT/time.txt" "$OUT/list.txt"
