#!/usr/bin/env bash
# A batch through the Qt window against the same batch through the command
# line, on the same inputs, in one run:
#   1. 1 000 small PNG images, one PDF each (a status report per file);
#   2. 100 JPEG photos merged into one PDF.
# The window's time runs from the click on the convert button to the job-done
# text (window_batch_bench, the program's own window); the command line's is
# its whole process (start-up included, a few ms). Every run gets a fresh copy
# of the inputs, made outside the timing. Prints medians of REPS runs (5), the
# ratio window / command line and how many reports reached the window.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
REPS="${REPS:-5}"
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"
require_tools bench/window.sh convert /usr/bin/time
build_release build/linux tolvex-pdf window_batch_bench
TOLVEX="$ROOT/build/linux/bin/tolvex-pdf"
WINDOW="$ROOT/build/linux/bin/window_batch_bench"
WORK="$ROOT/build/bench-window"
mkdir -p "$WORK"
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"
export QT_QPA_PLATFORM=offscreen

SMALL="$WORK/small"
make_images "$SMALL" img png 1000 -size 64x48 plasma:fractal
PHOTOS="$WORK/photos"
make_images "$PHOTOS" photo jpg 100 -size 1600x1200 plasma:fractal -quality 85

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# compare TITLE SOURCE_DIR EXT [--merge NAME]: REPS runs of each, alternating.
compare() {
  local title="$1" source="$2" ext="$3"; shift 3
  local run="$WORK/run" cli=() win=() reports="" n
  local cli_args=() win_args=()
  if [ "${1:-}" = --merge ]; then cli_args=(-m -n "$2"); win_args=(--merge "$2"); fi
  for _ in $(seq "$REPS"); do
    rm -rf "$run"; mkdir -p "$run"; cp "$source"/*."$ext" "$run/"
    /usr/bin/time -f "%e" -o "$WORK/time" "$TOLVEX" "${cli_args[@]}" -- "$run"/*."$ext" >/dev/null 2>&1 || true
    cli+=("$(cat "$WORK/time")")
    n=$(find "$run" -name '*.pdf' | wc -l)
    rm -rf "$run"; mkdir -p "$run"; cp "$source"/*."$ext" "$run/"
    read -r t _ reports < <("$WINDOW" "${win_args[@]}" "$run"/*."$ext" 2>/dev/null | head -1)
    win+=("$t")
    [ "$(find "$run" -name '*.pdf' | wc -l)" = "$n" ] || { echo "bench/window.sh: the window wrote other files than the command line" >&2; exit 1; }
  done
  local c w
  c=$(printf '%s\n' "${cli[@]}" | median)
  w=$(printf '%s\n' "${win[@]}" | median)
  echo
  echo "== $title, median of $REPS runs ($n PDFs written)"
  printf '%-34s %10s\n' "" "wall s"
  printf '%-34s %10.3f\n' "command line (whole process)" "$c"
  printf '%-34s %10.3f\n' "window (click to job-done text)" "$w"
  printf 'window / command line: %s; reports that reached the window: %s\n' \
    "$(ratio "$w" "$c")" "$reports"
}

compare "1 000 small PNG images, one PDF each" "$SMALL" png
compare "100 JPEG photos merged" "$PHOTOS" jpg --merge 照片合集
rm -rf "$WORK/run" "$WORK/time"
