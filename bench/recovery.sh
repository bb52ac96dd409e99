#!/usr/bin/env bash
# Recovery benchmark: how much of a damaged PDF each merger keeps, and whether
# what it keeps looks like the original.
#
# Intact PDFs are made by real tools (LibreOffice, qpdf with and without
# object streams, img2pdf, pdftocairo, Ghostscript); bench/make_damaged.py
# damages them class by class. Every damaged file is then merged alone by
#   ours    build/linux/bin/tolvex-pdf -o OUT FILE   (Release build)
#   qpdf    qpdf --empty --pages FILE -- OUT
#   mutool  mutool merge -o OUT FILE
# and each page of each output is rendered with pdftoppm (gray, low
# resolution) and compared with the same page of the intact original.
#
# Printed per class and in total, for each tool: files with at least one
# page, pages, and pages that render exactly like the original. Then every
# page that a peer renders like the original while ours does not.
# Work files live in bench/out/recovery/ (ignored by git). KEEP=1 keeps the
# generated corpus between runs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
OUT="${RECOVERY_OUT:-$ROOT/bench/out/recovery}"
# OURS=PROGRAM compares another build of ours (one made elsewhere, say)
# and skips the build below.
OURS="${OURS:-}"
RES=20
TIMEOUT=60

for tool in soffice qpdf mutool img2pdf pdftocairo pdftoppm pdfinfo gs convert python3 timeout; do
  command -v "$tool" >/dev/null || { echo "recovery.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ -z "$OURS" ]; then
  echo "== building Release in build/linux"
  cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/linux -j 3 --target tolvex-pdf >/dev/null
  OURS="$ROOT/build/linux/bin/tolvex-pdf"
fi

# --- corpus --------------------------------------------------------------------
make_intact() {
  local dir="$OUT/intact-src" work="$OUT/work"
  rm -rf "$dir" "$work"; mkdir -p "$dir" "$work"
  python3 - "$work/report.txt" <<'PY'
import sys
paras = ["Paragraph %d of the recovery benchmark. " % i + "The quick brown fox jumps over the lazy dog. " * 6
         for i in range(40)]
open(sys.argv[1], "w").write("\n\n".join(paras) + "\n")
PY
  (cd "$work" && timeout 300 soffice -env:UserInstallation=file://"$work/profile" --headless \
     --convert-to pdf report.txt >/dev/null 2>&1)
  cp "$work/report.pdf" "$dir/lo.pdf"
  qpdf --deterministic-id --object-streams=disable "$work/report.pdf" "$dir/qpdf-plain.pdf"
  qpdf --deterministic-id --object-streams=generate "$work/report.pdf" "$dir/qpdf-objstm.pdf"
  pdftocairo -pdf "$work/report.pdf" "$dir/cairo.pdf"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$dir/gs.pdf" "$work/report.pdf"
  qpdf --deterministic-id --object-streams=generate "$dir/cairo.pdf" "$dir/qpdf-objstm-cairo.pdf"
  qpdf --deterministic-id --object-streams=generate "$dir/gs.pdf" "$dir/qpdf-objstm-gs.pdf"
  for i in 1 2 3; do
    convert -seed "$i" -size 240x160 plasma:fractal "$work/photo$i.png"
  done
  img2pdf -o "$dir/img.pdf" "$work"/photo1.png "$work"/photo2.png "$work"/photo3.png
  rm -rf "$work"
}

if [ "${KEEP:-0}" != 1 ] || [ ! -f "$OUT/corpus/manifest.tsv" ]; then
  echo "== making intact files and the damaged corpus in $OUT"
  make_intact
  python3 bench/make_damaged.py "$OUT/intact-src" "$OUT/corpus"
fi
CORPUS="$OUT/corpus"
[ "${CORPUS_ONLY:-0}" = 1 ] && exit 0

# --- rendering -------------------------------------------------------------------
# render PDF DIR: one gray PGM per page in DIR (empty when nothing renders).
render() {
  rm -rf "$2"; mkdir -p "$2"
  timeout "$TIMEOUT" pdftoppm -r "$RES" -gray "$1" "$2/p" >/dev/null 2>&1 || true
}

# page_blanks DIR: per page in page order, 1 when its render is all white.
page_blanks() {
  python3 - "$1" <<'PY'
import os, re, sys
d = sys.argv[1]
names = sorted(os.listdir(d), key=lambda n: int(re.findall(r"\d+", n)[-1]))
out = []
for n in names:
    data = open(os.path.join(d, n), "rb").read()
    # binary PGM: "P5 w h max" and the pixels
    m = re.match(rb"P5\s+\d+\s+\d+\s+\d+\s", data)
    pixels = data[m.end():] if m else b""
    out.append("1" if pixels and min(pixels) >= 250 else "0")
print(" ".join(out))
PY
}

# page_sums DIR: the checksum of each page's render, in page order.
page_sums() {
  local f
  for f in $(ls "$1" 2>/dev/null | sort -t- -k2 -n); do md5sum < "$1/$f" | cut -d' ' -f1; done
}

declare -A ORIG_SUMS
for orig in $(cut -f3 "$CORPUS/manifest.tsv" | sort -u); do
  render "$CORPUS/$orig" "$OUT/render/orig"
  ORIG_SUMS[$orig]="$(page_sums "$OUT/render/orig" | tr '\n' ' ')"
done

# run TOOL FILE OUTPUT: merges FILE alone into OUTPUT; prints "crash" when the
# tool died of a signal or ran out of time.
run_tool() {
  local tool="$1" file="$2" out="$3" rc=0
  rm -f "$out"
  case "$tool" in
    ours)   timeout "$TIMEOUT" "$OURS" -o "$out" "$file" >/dev/null 2>&1 || rc=$? ;;
    qpdf)   timeout "$TIMEOUT" qpdf --empty --pages "$file" -- "$out" >/dev/null 2>&1 || rc=$? ;;
    mutool) timeout "$TIMEOUT" mutool merge -o "$out" "$file" >/dev/null 2>&1 || rc=$? ;;
  esac
  if [ "$rc" -ge 124 ]; then echo crash; fi
}

TOOLS=(ours qpdf mutool)
declare -A FILES PAGES SAME CRASH COUNT BADCHECK BLANK
CLASSES=()
FLAGS=()
while IFS=$'\t' read -r cls file orig; do
  [[ " ${CLASSES[*]} " == *" $cls "* ]] || CLASSES+=("$cls")
  read -r -a want <<< "${ORIG_SUMS[$orig]}"
  declare -A GOOD=() BLANKS=()
  for tool in "${TOOLS[@]}"; do
    out="$OUT/out-$tool.pdf"
    if [ -n "$(run_tool "$tool" "$CORPUS/$file" "$out")" ]; then
      CRASH[$cls,$tool]=$(( ${CRASH[$cls,$tool]:-0} + 1 ))
    fi
    n=0; same=0; good=""
    BLANKS[$tool]=""
    if [ -s "$out" ]; then
      render "$out" "$OUT/render/$tool"
      BLANKS[$tool]="$(page_blanks "$OUT/render/$tool")"
      # An output an independent reader calls broken (exit 2; 3 is warnings only).
      if [ "$tool" = ours ]; then
        qrc=0; qpdf --check "$out" >/dev/null 2>&1 || qrc=$?
        [ "$qrc" = 2 ] && BADCHECK[$cls]=$(( ${BADCHECK[$cls]:-0} + 1 )) && FLAGS+=("$file: our output fails qpdf --check")
      fi
      i=0
      for s in $(page_sums "$OUT/render/$tool"); do
        n=$((n + 1))
        if [ "$i" -lt "${#want[@]}" ] && [ "$s" = "${want[$i]}" ]; then
          same=$((same + 1)); good+=" $((i + 1))"
        fi
        i=$((i + 1))
      done
    fi
    GOOD[$tool]="$good "
    [ "$n" -gt 0 ] && FILES[$cls,$tool]=$(( ${FILES[$cls,$tool]:-0} + 1 ))
    PAGES[$cls,$tool]=$(( ${PAGES[$cls,$tool]:-0} + n ))
    SAME[$cls,$tool]=$(( ${SAME[$cls,$tool]:-0} + same ))
  done
  # Pages ours renders blank where a peer renders something.
  read -r -a ob <<< "${BLANKS[ours]}"
  for peer in qpdf mutool; do
    read -r -a pb <<< "${BLANKS[$peer]}"
    for ((k = 0; k < ${#ob[@]} && k < ${#pb[@]}; k++)); do
      if [ "${ob[$k]}" = 1 ] && [ "${pb[$k]}" = 0 ]; then
        BLANK[$cls]=$(( ${BLANK[$cls]:-0} + 1 )); FLAGS+=("$file: page $((k + 1)) blank in ours, not in $peer"); break 2
      fi
    done
  done
  lost=""
  for p in $(echo ${GOOD[qpdf]} ${GOOD[mutool]} | tr ' ' '\n' | sort -un); do
    if [[ "${GOOD[ours]}" != *" $p "* ]]; then lost+=" $p"; fi
  done
  [ -n "$lost" ] && FLAGS+=("$file: page$lost")
  unset GOOD BLANKS
  COUNT[$cls]=$(( ${COUNT[$cls]:-0} + 1 ))
done < "$CORPUS/manifest.tsv"
rm -rf "$OUT/render" "$OUT"/out-*.pdf

# --- table -----------------------------------------------------------------------
echo
echo "== recovery: files with >=1 page / pages / pages rendering like the original (pdftoppm -r $RES -gray)"
printf '%-24s %5s | %-17s | %-17s | %-17s | %s\n' class files "ours" "qpdf" "mutool" "ours: qpdf-check-fail, blank-where-peer-not (files)"
total_files=0
declare -A TF TP TS TC
for cls in "${CLASSES[@]}"; do
  line=$(printf '%-24s %5d' "$cls" "${COUNT[$cls]}")
  total_files=$((total_files + ${COUNT[$cls]}))
  for tool in "${TOOLS[@]}"; do
    f=${FILES[$cls,$tool]:-0}; p=${PAGES[$cls,$tool]:-0}; s=${SAME[$cls,$tool]:-0}
    TF[$tool]=$(( ${TF[$tool]:-0} + f )); TP[$tool]=$(( ${TP[$tool]:-0} + p ))
    TS[$tool]=$(( ${TS[$tool]:-0} + s )); TC[$tool]=$(( ${TC[$tool]:-0} + ${CRASH[$cls,$tool]:-0} ))
    line+=$(printf ' | %4d %5d %6d' "$f" "$p" "$s")
  done
  line+=$(printf ' | %4d %4d' "${BADCHECK[$cls]:-0}" "${BLANK[$cls]:-0}")
  echo "$line"
done
line=$(printf '%-24s %5d' total "$total_files")
for tool in "${TOOLS[@]}"; do line+=$(printf ' | %4d %5d %6d' "${TF[$tool]}" "${TP[$tool]}" "${TS[$tool]}"); done
echo "$line"
echo "crashes or time-outs (> ${TIMEOUT}s): ours ${TC[ours]}, qpdf ${TC[qpdf]}, mutool ${TC[mutool]}"
echo
if [ ${#FLAGS[@]} -eq 0 ]; then
  echo "== no page that a peer renders like the original renders otherwise in ours"
else
  echo "== ${#FLAGS[@]} files with pages that a peer renders like the original and ours does not:"
  printf '  %s\n' "${FLAGS[@]}"
fi
