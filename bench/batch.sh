#!/usr/bin/env bash
# Whole-process benchmark of `tolvex-pdf` (start-up, temporary folder, reading,
# merging, writing, placing) beside peer tools, in one run:
#   1. merging the corpora of bench/merge.sh with -o, against mutool merge,
#      qpdf --empty --pages, pdfunite and a read-and-write floor of the same bytes;
#   2. 100 JPEG photos, merged (-o) and one PDF each, against img2pdf;
#   3. start-up: `--version` and a one-file merge, against mutool, and one small
#      image (the run that loads the imaging module), against img2pdf (hyperfine);
#   4. 1 000 ... 20 000 files named on the command line (PDFs, which a batch
#      without -m leaves as they are: the cost is the input list and the loop).
# Prints medians of REPS runs (5) and peak memory, and ratios tolvex / peer
# (below 1 means tolvex is faster).   bench/batch.sh
# SECTIONS="2" runs only the listed sections; TOLVEX_BEFORE=<an earlier
# tolvex-pdf> adds its rows to section 2, for a before/after in the same run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
REPS="${REPS:-5}"
ARG_COUNTS="${ARG_COUNTS:-1000 2000 4000 8000 16000 20000}"
SECTIONS="${SECTIONS:-1 2 3 4}"
section() { [[ " $SECTIONS " == *" $1 "* ]]; }

WORK="$ROOT/build/bench-batch"
mkdir -p "$WORK"
BENCH_TMP="$WORK"
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"
require_tools bench/batch.sh hyperfine qpdf mutool pdfunite img2pdf convert /usr/bin/time
build_release build/linux tolvex-pdf copy_floor_bench
TOLVEX="$ROOT/build/linux/bin/tolvex-pdf"
FLOOR="$ROOT/build/linux/bin/copy_floor_bench"
# The batch's temporary folder on the same file system as its output, so the
# final move is a rename, as it is for a user's own folder under /tmp.
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"
R="$WORK/result.pdf"

# table TITLE: rows "label seconds peak_kb" on standard input, the first row ours.
table() {
  echo
  echo "== $1, median of $REPS runs"
  printf '%-26s %10s %10s %12s %12s\n' tool "wall s" "peak MB" "ours/tool t" "ours/tool m"
  local first=1 label t m ot om
  while read -r label t m; do
    [ "$first" = 1 ] && { ot="$t"; om="$m"; first=0; }
    printf '%-26s %10.2f %10.1f %12s %12s\n' "${label//_/ }" "$t" "$(echo "$m / 1024" | bc -l)" "$(ratio "$ot" "$t")" "$(ratio "$om" "$m")"
  done
}

# --- 1. the merge corpora --------------------------------------------------------
MERGE_OUT="$ROOT/bench/out/merge"
if section 1; then
if [ ! -f "$MERGE_OUT/text/done" ] || [ ! -f "$MERGE_OUT/images/done" ]; then
  echo "corpora: making them with bench/merge.sh (log in $WORK/merge-sh.log)"
  REPS=1 LARGE_SCALES=1 bash bench/merge.sh >"$WORK/merge-sh.log" 2>&1 || { echo "bench/merge.sh failed; see its log" >&2; exit 1; }
fi
for name in text images; do
  mapfile -t files < <(find "$MERGE_OUT/$name" -maxdepth 1 -name '*.pdf' | LC_ALL=C sort)
  cat "${files[@]}" >/dev/null
  {
    echo "tolvex-pdf_-o $(measure "$R" "$TOLVEX" -o "$R" -- "${files[@]}" | cut -d' ' -f1,2)"
    echo "mutool_merge $(measure "$R" mutool merge -o "$R" "${files[@]}" | cut -d' ' -f1,2)"
    echo "qpdf_--empty_--pages $(measure "$R" qpdf --empty --pages "${files[@]}" -- "$R" | cut -d' ' -f1,2)"
    echo "pdfunite $(measure "$R" pdfunite "${files[@]}" "$R" | cut -d' ' -f1,2)"
    echo "floor_(read+write) $(measure "$R" "$FLOOR" "$R" "${files[@]}" | cut -d' ' -f1,2)"
  } | table "merge corpus $name: ${#files[@]} files, $(($(cat "${files[@]}" | wc -c) / 1048576)) MB"
done
fi

# --- 2. 100 JPEG photos ------------------------------------------------------------
if section 2; then
JPG="$WORK/jpegs"
make_images "$JPG" photo jpg 100 -size 1600x1200 plasma:fractal -quality 85
mapfile -t jpgs < <(find "$JPG" -maxdepth 1 -name '*.jpg' | LC_ALL=C sort)
cat "${jpgs[@]}" >/dev/null
EACH="$WORK/each"
each_ours() { rm -rf "$EACH"; mkdir -p "$EACH"; cp "${jpgs[@]}" "$EACH/"; "$TOLVEX" -- "$EACH"/*.jpg; }
each_before() { rm -rf "$EACH"; mkdir -p "$EACH"; cp "${jpgs[@]}" "$EACH/"; "$TOLVEX_BEFORE" -- "$EACH"/*.jpg; }
each_img2pdf() { rm -rf "$EACH"; mkdir -p "$EACH"; cp "${jpgs[@]}" "$EACH/"; for f in "$EACH"/*.jpg; do img2pdf -o "${f%.jpg}.pdf" "$f"; done; }
each_copy() { rm -rf "$EACH"; mkdir -p "$EACH"; cp "${jpgs[@]}" "$EACH/"; }
export -f each_ours each_before each_img2pdf each_copy
export TOLVEX TOLVEX_BEFORE EACH
JPGLIST="$(printf '%q ' "${jpgs[@]}")"
export JPGLIST
{
  echo "tolvex-pdf_-o $(measure "$R" "$TOLVEX" -o "$R" -- "${jpgs[@]}" | cut -d' ' -f1,2)"
  [ -n "${TOLVEX_BEFORE:-}" ] && echo "before:_tolvex-pdf_-o $(measure "$R" "$TOLVEX_BEFORE" -o "$R" -- "${jpgs[@]}" | cut -d' ' -f1,2)"
  echo "img2pdf_-o $(measure "$R" img2pdf -o "$R" "${jpgs[@]}" | cut -d' ' -f1,2)"
  echo "floor_(read+write) $(measure "$R" "$FLOOR" "$R" "${jpgs[@]}" | cut -d' ' -f1,2)"
} | table "100 JPEG photos ($(($(cat "${jpgs[@]}" | wc -c) / 1048576)) MB) merged into one PDF"
{
  echo "tolvex-pdf $(measure "$EACH" bash -c 'eval "jpgs=($JPGLIST)"; each_ours' | cut -d' ' -f1,2)"
  [ -n "${TOLVEX_BEFORE:-}" ] && echo "before:_tolvex-pdf $(measure "$EACH" bash -c 'eval "jpgs=($JPGLIST)"; each_before' | cut -d' ' -f1,2)"
  echo "img2pdf_(100_runs) $(measure "$EACH" bash -c 'eval "jpgs=($JPGLIST)"; each_img2pdf' | cut -d' ' -f1,2)"
  echo "copy_of_the_inputs_only $(measure "$EACH" bash -c 'eval "jpgs=($JPGLIST)"; each_copy' | cut -d' ' -f1,2)"
} | table "100 JPEG photos, one PDF each (each run copies the photos into a fresh folder first)"
rm -rf "$EACH"
fi

# --- 3. start-up -----------------------------------------------------------------------
SMALL="$ROOT/samples/07-two-pages.pdf"
if section 3; then
echo
echo "== start-up, median of 200 runs (hyperfine -N: no shell in between)"
hyperfine -N --style none --warmup 20 --runs 200 --export-json "$WORK/startup.json" \
  -n "tolvex-pdf --version" "$TOLVEX --version" -n "mutool -v" "mutool -v" >/dev/null 2>&1
hyperfine -N --style none --warmup 10 --runs 200 --export-json "$WORK/onefile.json" \
  --prepare "rm -f $R" -n "tolvex-pdf -o (1 file)" "$TOLVEX -o $R -- $SMALL" \
  -n "mutool merge (1 file)" "mutool merge -o $R $SMALL" >/dev/null 2>&1
# One small image: the run that loads the imaging module (Qt) on its first image.
hyperfine -N --style none --warmup 10 --runs 100 --export-json "$WORK/oneimage.json" \
  --prepare "rm -f $R" -n "tolvex-pdf -o (1 PNG)" "$TOLVEX -o $R -- $ROOT/samples/02-logo.png" \
  -n "img2pdf (1 PNG)" "img2pdf -o $R $ROOT/samples/02-logo.png" >/dev/null 2>&1
python3 - "$WORK/startup.json" "$WORK/onefile.json" "$WORK/oneimage.json" <<'PY2'
import json, sys
for path in sys.argv[1:]:
    ours, peer = json.load(open(path))["results"]
    print(f"{ours['command']:<26} {ours['median'] * 1000:8.2f} ms   {peer['command']:<24} {peer['median'] * 1000:8.2f} ms"
          f"   ratio {ours['median'] / peer['median']:.2f}")
PY2
if command -v ldd >/dev/null; then
  echo "shared libraries loaded at start: tolvex-pdf $(ldd "$TOLVEX" | wc -l) (Qt: $(ldd "$TOLVEX" | grep -ci qt6)), mutool $(ldd "$(command -v mutool)" | wc -l)"
fi
fi

# --- 4. many arguments -------------------------------------------------------------------
ARGS="$WORK/args"
if section 4; then
echo
echo "== files named on the command line (tolvex-pdf without -m; PDFs stay as they are), median of $REPS runs"
printf '%8s %10s %10s %14s\n' files "wall s" "peak MB" "us per file"
for n in $ARG_COUNTS; do
  rm -rf "$ARGS"; mkdir -p "$ARGS"
  python3 -c 'import os, sys; [os.link(sys.argv[1], f"{sys.argv[2]}/{i}.pdf") for i in range(1, int(sys.argv[3]) + 1)]' \
    "$SMALL" "$ARGS" "$n"
  mapfile -t names < <(cd "$ARGS" && printf '%s\n' *.pdf)
  read -r t m _ < <(cd "$ARGS" && measure "$WORK/none" "$TOLVEX" -- "${names[@]}")
  printf '%8d %10.2f %10.1f %14.1f\n' "$n" "$t" "$(echo "$m / 1024" | bc -l)" "$(echo "$t * 1000000 / $n" | bc -l)"
done
rm -rf "$ARGS"
fi
