#!/usr/bin/env bash
# OFD e-invoices: 100 generated invoices (scripts/ofd_fixtures.py: a form
# template, filled-in text in named fonts, a PNG seal of a signature)
#   - converted, each to a PDF beside it,
#   - converted and merged into one PDF,
# beside merging the 100 one-page PDFs the first run made. Prints the times
# (median of RUNS, default 3), the time per invoice and the output sizes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD=build/linux-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${TOLVEX_JOBS:-3}" --target tolvex-pdf >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
N="${INVOICES:-100}"
python3 scripts/ofd_fixtures.py --invoices "$N" "$WORK/set" >/dev/null
now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

runs="${RUNS:-3}"
: >"$WORK/convert-ms"; : >"$WORK/merge-ms"; : >"$WORK/pdfmerge-ms"
for run in $(seq 1 "$runs"); do
  rm -rf "$WORK/alone" "$WORK/pdfs"; cp -r "$WORK/set" "$WORK/alone"
  t0=$(now_ms); "$BUILD/bin/tolvex-pdf" "$WORK/alone" >/dev/null 2>&1; t1=$(now_ms)
  echo $((t1 - t0)) >>"$WORK/convert-ms"
  rm -f "$WORK/merged.pdf"
  t0=$(now_ms); "$BUILD/bin/tolvex-pdf" -o "$WORK/merged.pdf" "$WORK/set" >/dev/null 2>&1; t1=$(now_ms)
  echo $((t1 - t0)) >>"$WORK/merge-ms"
  mkdir -p "$WORK/pdfs"; cp "$WORK/alone"/*.pdf "$WORK/pdfs/"
  rm -f "$WORK/pdfmerged.pdf"
  t0=$(now_ms); "$BUILD/bin/tolvex-pdf" -o "$WORK/pdfmerged.pdf" "$WORK/pdfs" >/dev/null 2>&1; t1=$(now_ms)
  echo $((t1 - t0)) >>"$WORK/pdfmerge-ms"
done
pages=$(qpdf --show-npages "$WORK/merged.pdf")
[ "$pages" -eq "$N" ] || { echo "ofd.sh: merged $pages pages, not $N" >&2; exit 1; }
convert_ms=$(median <"$WORK/convert-ms"); merge_ms=$(median <"$WORK/merge-ms"); pdf_ms=$(median <"$WORK/pdfmerge-ms")
ofd_bytes=$(cat "$WORK/set"/*.ofd | wc -c); pdf_bytes=$(cat "$WORK/alone"/*.pdf | wc -c)
echo "ofd.sh: $N invoices, $runs runs (median)"
echo "  convert each:          ${convert_ms} ms  ($(awk "BEGIN { printf \"%.1f\", $convert_ms / $N }") ms per invoice)"
echo "  convert and merge:     ${merge_ms} ms  ($(awk "BEGIN { printf \"%.1f\", $merge_ms / $N }") ms per invoice)"
echo "  merge $N one-page PDFs: ${pdf_ms} ms  (convert and merge / merge only: $(awk "BEGIN { printf \"%.2f\", $merge_ms / $pdf_ms }"))"
echo "  sizes: OFD $((ofd_bytes / N)) B, PDF $((pdf_bytes / N)) B per invoice (the original attached); merged $(wc -c <"$WORK/merged.pdf") B"
