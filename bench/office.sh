#!/usr/bin/env bash
# Word and PowerPoint documents to PDF, a whole batch of 20 .docx and 5 .pptx
# files through `tolvex-pdf` (one LibreOffice kept for the batch), against
#   - one `soffice --headless --convert-to pdf` call for all 25 files, and
#   - the per-file road: the same tolvex-pdf without its office bridge
#     beside it, which starts one LibreOffice per file;
# then a batch of 10 .xlsx workbooks (three sheets each) against one soffice
# call for the 10. Prints each run's times, and the median ratios.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD=build/linux-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${TOLVEX_JOBS:-3}" --target tolvex-pdf >/dev/null
[ -f "$BUILD/bin/office_bridge.py" ] || { echo "office.sh: no office_bridge.py beside tolvex-pdf" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/rtf" "$WORK/set" "$WORK/peer" "$WORK/home" "$WORK/perfile-bin"

# 20 documents of a few pages each, made as RTF and turned into .docx by one
# soffice run with a throwaway profile; 5 presentations copied from the test
# fixture under their own names.
for i in $(seq -w 1 20); do
  {
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 '
    for p in $(seq 1 60); do
      printf 'Document %s paragraph %s: the quick brown fox jumps over the lazy dog, again and again.\\par\n' "$i" "$p"
    done
    printf '}\n'
  } >"$WORK/rtf/doc$i.rtf"
done
soffice "-env:UserInstallation=file://$WORK/make-profile" --headless --norestore \
  --convert-to docx --outdir "$WORK/set" "$WORK"/rtf/*.rtf >/dev/null 2>&1
for i in 1 2 3 4 5; do cp tests/data/office/slides.pptx "$WORK/set/slides$i.pptx"; done
count=$(ls "$WORK/set"/*.docx "$WORK/set"/*.pptx | wc -l)
[ "$count" -eq 25 ] || { echo "office.sh: made $count documents, not 25" >&2; exit 1; }
cp -r "$WORK/set" "$WORK/perfile"
cp "$BUILD/bin/tolvex-pdf" "$WORK/perfile-bin/"  # without the bridge beside it

now_ms() { date +%s%3N; }
pdfs() { ls "$1"/*.pdf 2>/dev/null | wc -l; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Both warmed once, as on a machine where each has run before: the peer's
# default profile in a HOME of its own, our seed profile in a cache folder of
# its own.
HOME="$WORK/home" soffice --headless --convert-to pdf --outdir "$WORK/peer" "$WORK/set/doc01.docx" >/dev/null 2>&1
rm -f "$WORK/peer"/*.pdf
mkdir -p "$WORK/warm"
cp "$WORK/set/doc01.docx" "$WORK/warm/"
XDG_CACHE_HOME="$WORK/cache" "$BUILD/bin/tolvex-pdf" "$WORK/warm" >/dev/null 2>&1 || true

# Ours and the peer take turns, RUNS times (default 3: the machine is shared,
# so one run says little); the per-file road runs once (it is ten times slower).
runs="${RUNS:-3}"
# race LABEL SET: tolvex-pdf on a copy of the folder SET against one soffice
# call for all its files, RUNS times; the times go to LABEL-ours-ms and
# LABEL-peer-ms, their ratios to LABEL-ratios.
race() {
  local label="$1" set="$2" run t0 t1 t2 ours peer
  : >"$WORK/$label-ratios"; : >"$WORK/$label-ours-ms"; : >"$WORK/$label-peer-ms"
  for run in $(seq 1 "$runs"); do
    rm -rf "$WORK/$label-ours" "$WORK/$label-peer"; cp -r "$set" "$WORK/$label-ours"; mkdir -p "$WORK/$label-peer"
    t0=$(now_ms)
    XDG_CACHE_HOME="$WORK/cache" "$BUILD/bin/tolvex-pdf" "$WORK/$label-ours" >/dev/null 2>&1 || true
    t1=$(now_ms)
    HOME="$WORK/home" soffice --headless --convert-to pdf --outdir "$WORK/$label-peer" "$set"/* >/dev/null 2>&1
    t2=$(now_ms)
    ours=$((t1 - t0)); peer=$((t2 - t1))
    echo "$label run $run: tolvex-pdf, one LibreOffice for the batch: $ours ms for $(pdfs "$WORK/$label-ours") PDFs;" \
         "soffice --convert-to pdf, one call: $peer ms for $(pdfs "$WORK/$label-peer") PDFs"
    echo "$ours" >>"$WORK/$label-ours-ms"; echo "$peer" >>"$WORK/$label-peer-ms"
    awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.3f\n", a / b }' >>"$WORK/$label-ratios"
  done
}
race documents "$WORK/set"
t2=$(now_ms)
XDG_CACHE_HOME="$WORK/cache" "$WORK/perfile-bin/tolvex-pdf" "$WORK/perfile" >/dev/null 2>&1 || true
t3=$(now_ms)
perfile=$((t3 - t2))
ours=$(median <"$WORK/documents-ours-ms")
echo "tolvex-pdf, one LibreOffice per file:      $perfile ms for $(pdfs "$WORK/perfile") PDFs"
echo "median of $runs: ours $ours ms, one soffice call $(median <"$WORK/documents-peer-ms") ms"
echo "ratio ours / one soffice call: $(median <"$WORK/documents-ratios") (median of $runs; target <= 1.20)"
awk -v a="$ours" -v b="$perfile" 'BEGIN { printf "ratio ours / per-file road:    %.3f (median ours; target <= 0.25)\n", a / b }'

# Workbooks: three sheets of a few hundred rows each, made as flat
# spreadsheets and turned into .xlsx by one soffice run.
mkdir -p "$WORK/fods" "$WORK/books"
for i in $(seq -w 1 10); do
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    printf 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    printf 'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>\n'
    for sheet in 1 2 3; do
      printf '<table:table table:name="Sheet%s">\n' "$sheet"
      awk -v b="$i" -v s="$sheet" 'BEGIN { for (r = 1; r <= 300; r++) {
        printf "<table:table-row><table:table-cell><text:p>Book %s sheet %s row %d</text:p></table:table-cell>", b, s, r
        for (c = 1; c <= 6; c++) printf "<table:table-cell office:value-type=\"float\" office:value=\"%d\"><text:p>%d</text:p></table:table-cell>", r * c, r * c
        printf "</table:table-row>\n" } }'
      printf '</table:table>\n'
    done
    printf '</office:spreadsheet></office:body></office:document>\n'
  } >"$WORK/fods/book$i.fods"
done
soffice "-env:UserInstallation=file://$WORK/make-profile" --headless --norestore \
  --convert-to xlsx --outdir "$WORK/books" "$WORK"/fods/*.fods >/dev/null 2>&1
count=$(ls "$WORK/books"/*.xlsx | wc -l)
[ "$count" -eq 10 ] || { echo "office.sh: made $count workbooks, not 10" >&2; exit 1; }
race xlsx "$WORK/books"
echo "xlsx median of $runs: ours $(median <"$WORK/xlsx-ours-ms") ms, one soffice call $(median <"$WORK/xlsx-peer-ms") ms"
echo "xlsx ratio ours / one soffice call: $(median <"$WORK/xlsx-ratios") (median of $runs)"
