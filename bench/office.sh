#!/usr/bin/env bash
# Word documents to PDF: our converter (over the LibreOffice backend) against
# `soffice --headless --convert-to pdf` run once per file, on the same 20
# .docx files, in one run. Prints both times and the ratio (ours / soffice).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD=build/linux-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target office_bench >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/rtf" "$WORK/docx" "$WORK/ours" "$WORK/peer" "$WORK/home"

# 20 documents of a few pages each, made as RTF and turned into .docx by one
# soffice run with a throwaway profile.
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
  --convert-to docx --outdir "$WORK/docx" "$WORK"/rtf/*.rtf >/dev/null 2>&1
count=$(ls "$WORK/docx"/*.docx | wc -l)
[ "$count" -eq 20 ] || { echo "office.sh: made $count documents, not 20" >&2; exit 1; }

now_ms() { date +%s%3N; }

# The peer with its default profile in a HOME of its own, warmed once (a
# user's profile exists already), then once per file.
export_home() { HOME="$WORK/home" "$@"; }
export_home soffice --headless --convert-to pdf --outdir "$WORK/peer" "$WORK/docx/doc01.docx" >/dev/null 2>&1
rm -f "$WORK/peer"/*.pdf

t0=$(now_ms)
"$BUILD/bin/office_bench" "$WORK/docx" "$WORK/ours"
t1=$(now_ms)
for f in "$WORK"/docx/*.docx; do
  export_home soffice --headless --convert-to pdf --outdir "$WORK/peer" "$f" >/dev/null 2>&1
done
t2=$(now_ms)

ours=$((t1 - t0)); peer=$((t2 - t1))
ours_n=$(ls "$WORK/ours"/*.pdf 2>/dev/null | wc -l); peer_n=$(ls "$WORK/peer"/*.pdf 2>/dev/null | wc -l)
echo "ours:    $ours ms for $ours_n PDFs"
echo "soffice: $peer ms for $peer_n PDFs"
awk -v a="$ours" -v b="$peer" 'BEGIN { printf "ratio ours/soffice: %.3f (target <= 1.10)\n", a / b }'
