#!/usr/bin/env bash
# Invoices two to an A4 sheet: 200 one-page invoices of 210 x 140 mm, each
# sealed by a stamp annotation, merged with tolvex-pdf --sheet 2, with
# pdfjam --nup 1x2 and with a small pypdf script (bench/sheets_pypdf.py).
# Prints per tool the median time, the output size and the seals seen
# (cells whose render shows seal pixels / invoices, and the fewest seal
# pixels in a cell at 24 dpi), then our time and size against the faster peer.
#   bench/sheets.sh            (REPS=3 runs each by default)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/bench/lib.sh"
REPS="${REPS:-3}"
COUNT="${COUNT:-200}"
PY=/usr/bin/python3  # Debian's, with python3-pypdf
require_tools bench/sheets.sh pdfjam pdftoppm "$PY"
OUT="$ROOT/bench/out/sheets"
BENCH_TMP="$OUT"
mkdir -p "$OUT"
build_release "$ROOT/build/bench" tolvex-pdf
TOOL="$ROOT/build/bench/bin/tolvex-pdf"
rm -rf "$OUT/in"
"$PY" "$ROOT/bench/sheets_gen.py" "$OUT/in" "$COUNT"
mapfile -t inputs < <(ls "$OUT/in"/*.pdf | sort)

printf '%-10s %9s %11s %8s %s\n' tool seconds bytes seals "fewest seal pixels"
row() {
  local name="$1" result="$2"; shift 2
  read -r t _ size < <(measure "$result" "$@")
  read -r sealed expected fewest < <("$PY" "$ROOT/bench/sheets_seals.py" "$result" "$COUNT")
  printf '%-10s %9s %11s %8s %s\n' "$name" "$t" "$size" "$sealed/$expected" "$fewest"
  eval "${name//-/_}_t=$t ${name//-/_}_size=$size"
}
row tolvex "$OUT/tolvex.pdf" "$TOOL" --sheet 2 -o "$OUT/tolvex.pdf" "${inputs[@]}"
row pdfjam "$OUT/pdfjam.pdf" pdfjam --nup 1x2 --paper a4paper --outfile "$OUT/pdfjam.pdf" "${inputs[@]}"
row pypdf "$OUT/pypdf.pdf" "$PY" "$ROOT/bench/sheets_pypdf.py" "$OUT/pypdf.pdf" "${inputs[@]}"
faster_t=$pdfjam_t; faster_size=$pdfjam_size; faster=pdfjam
if awk -v a="$pypdf_t" -v b="$pdfjam_t" 'BEGIN { exit !(a < b) }'; then faster_t=$pypdf_t; faster_size=$pypdf_size; faster=pypdf; fi
echo "time vs $faster: $(ratio "$tolvex_t" "$faster_t") (target <= 0.2); size vs $faster: $(ratio "$tolvex_size" "$faster_size") (target <= 1)"
