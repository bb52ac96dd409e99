#!/usr/bin/env bash
# Hostile-input benchmark: small files made on the fly (bench/hostile_gen.py)
# that would cost a careless reader or converter far more than their size, run
# through `tolvex-pdf -o` and, for the PDF files, through qpdf and mutool (and
# img2pdf for the image). For each run it prints peak memory (/usr/bin/time -v),
# wall time and the outcome, and for ours checks the limits we hold ourselves
# to:
#   - no crash, no hang: every run ends by itself within 30 s;
#   - peak memory within 4 x the input's size + 256 MiB;
#   - a failure text, or a merged file that qpdf --check accepts;
#   - nothing left in the batch's temporary folder;
#   - the office documents fetch nothing from the network and embed no file
#     they only link to; a failing office document runs LibreOffice once, and
#     one that outlasts --office-timeout says so within the limit;
#   - the cases of size N and 4N (form fields, named destinations, TIFF
#     pages) take at most 6 x the time of N plus 1 s: linear, not quadratic;
#   - eight batches into one folder place every file; an output moved across
#     file systems and interrupted at any moment is whole or absent.
#
#   bench/hostile.sh [--bin PATH/tolvex-pdf] [--cap-mb N] [--only CASE[,CASE...]]
# --cap-mb caps every run's address space (default 4096 MiB) so that a run that
# would take the machine's memory ends with an allocation failure instead.
# Exit status 0 when every check of ours passed, 1 otherwise.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BIN=""
CAP_MB=4096
ONLY=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) BIN="$2"; shift 2;;
    --cap-mb) CAP_MB="$2"; shift 2;;
    --only) ONLY="$2"; shift 2;;
    *) echo "usage: bench/hostile.sh [--bin PATH] [--cap-mb N] [--only CASE]" >&2; exit 64;;
  esac
done
LIMIT_S=30

for tool in python3 qpdf mutool img2pdf pdfimages mkfifo timeout; do
  command -v "$tool" >/dev/null || { echo "bench/hostile.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench/hostile.sh: /usr/bin/time is missing (package time)" >&2; exit 1; }

if [ -z "$BIN" ]; then
  cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
  # The program and its imaging module, which the image and TIFF rows load.
  cmake --build build/linux -j 3 --target tolvex-pdf tolvex_imaging_qt >/dev/null || exit 1
  BIN="$ROOT/build/linux/bin/tolvex-pdf"
fi

WORK="$ROOT/build/hostile"
IN="$WORK/in"
rm -rf "$WORK"
mkdir -p "$IN" "$WORK/out"
echo "generating inputs in $IN ..."
python3 bench/hostile_gen.py "$IN" all || exit 1

FAILED=0
printf '%-20s %9s %-8s %9s %8s  %-44s %s\n' case input tool "peak MB" "time s" outcome check
printf '%.0s-' $(seq 1 120); echo

# run TAG CAP_MB CMD... : runs CMD under the cap, a 30 s limit and time -v;
# sets RSS_MB, SECS, CODE (124/137: killed at the limit) and leaves its
# standard output in $WORK/$TAG.out.
run() {
  local tag="$1" cap="$2"; shift 2
  local tfile="$WORK/$tag.time"
  (
    [ "$cap" -gt 0 ] && ulimit -v $((cap * 1024))
    # --foreground: timeout kills only the command and reaps it, so time -v
    # still sees its peak memory.
    exec /usr/bin/time -v -o "$tfile" timeout --foreground -s KILL "$LIMIT_S" "$@"
  ) >"$WORK/$tag.out" 2>"$WORK/$tag.err"
  CODE=$?
  local kb
  kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tfile" 2>/dev/null)"
  RSS_MB=$(( ${kb:-0} / 1024 ))
  SECS="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tfile" 2>/dev/null |
          awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')"
  [ -z "$SECS" ] && SECS="?"
  # time -v reports the command's own status; a kill by timeout shows as a signal.
  if grep -q 'Command terminated by signal' "$tfile" 2>/dev/null; then
    CODE=$((128 + $(sed -n 's/.*Command terminated by signal \([0-9]*\).*/\1/p' "$tfile")))
  fi
}

describe_exit() {  # a short text for CODE
  case "$1" in
    124|137) echo "killed at ${LIMIT_S}s";;
    134) echo "abort (SIGABRT)";;
    139) echo "crash (SIGSEGV)";;
    *) if [ "$1" -gt 128 ]; then echo "signal $(($1 - 128))"; else echo "exit $1"; fi;;
  esac
}

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

row() {  # row CASE INPUTBYTES TOOL OUTCOME CHECK
  printf '%-20s %9s %-8s %9s %8s  %-44s %s\n' "$1" "$(numfmt --to=iec "$2")" "$3" "$RSS_MB" "$SECS" "$4" "$5"
}

# ours CASE INPUTBYTES CAP ARGS... : runs tolvex-pdf -o with a private TMPDIR
# and checks its limits; the command named by POST, when set, gets the output
# path and prints further problems.
ours() {
  local name="$1" bytes="$2" cap="$3"; shift 3
  local out="$WORK/out/$name.pdf" tmp="$WORK/tmp-$name"
  rm -rf "$tmp" "$out"; mkdir -p "$tmp"
  TMPDIR="$tmp" run "ours-$name" "$cap" "$BIN" -o "$out" "$@"
  local caption outcome problems=""
  caption="$(head -n 1 "$WORK/ours-$name.out" | tr -d '\r')"
  outcome="$(describe_exit "$CODE")"
  [ -n "$caption" ] && outcome="$outcome, $caption"
  if [ -f "$out" ]; then
    local pages
    pages="$(qpdf --show-npages "$out" 2>/dev/null || echo '?')"
    outcome="$outcome, ${pages}p $(numfmt --to=iec "$(size_of "$out")")"
    qpdf --check "$out" >/dev/null 2>&1 || [ $? -eq 3 ] || problems="$problems output-fails-qpdf-check"
  fi
  case "$CODE" in 0|1|2) ;; *) problems="$problems $(describe_exit "$CODE" | tr ' ' '-')";; esac
  [ "$SECS" != "?" ] && awk -v s="$SECS" -v l="$LIMIT_S" 'BEGIN { exit !(s >= l) }' && problems="$problems over-${LIMIT_S}s"
  local bound=$(( (4 * bytes) / 1048576 + 256 ))
  [ "$RSS_MB" -gt "$bound" ] && problems="$problems memory>${bound}MB"
  if [ -n "$(ls -A "$tmp" 2>/dev/null)" ]; then problems="$problems left-in-tmp:$(ls -A "$tmp" | head -3 | tr '\n' ',')"; fi
  [ -n "${POST:-}" ] && problems="$problems$($POST "$out")"
  if [ -z "$problems" ]; then row "$name" "$bytes" ours "$outcome" ok; else row "$name" "$bytes" ours "$outcome" "FAIL:$problems"; FAILED=1; fi
  rm -rf "$tmp" "$out"
}

first_error() {  # the first line of a peer's messages, without the input's path
  head -n 1 "$1" | sed "s|$2||g; s|^WARNING: *||" | cut -c 1-60
}

peers() {  # peers CASE FILE
  local name="$1" file="$2" bytes
  bytes="$(size_of "$file")"
  run "qpdf-$name" "$CAP_MB" qpdf --empty --pages "$file" -- "$WORK/out/$name-qpdf.pdf"
  row "$name" "$bytes" qpdf "$(describe_exit "$CODE") $(first_error "$WORK/qpdf-$name.err" "$file")" ""
  rm -f "$WORK/out/$name-qpdf.pdf"
  run "mutool-$name" "$CAP_MB" mutool merge -o "$WORK/out/$name-mutool.pdf" "$file"
  row "$name" "$bytes" mutool "$(describe_exit "$CODE") $(first_error "$WORK/mutool-$name.err" "$file")" ""
  rm -f "$WORK/out/$name-mutool.pdf"
}

wanted() { [ -z "$ONLY" ] || [[ ",$ONLY," == *",$1,"* ]]; }

for f in dag30 dag30-more padded-classic inherit-1mb prev-chain cache-bomb entries-5e7 entries-2e8 \
         objstm-1mb objstm-4mb-broken objstm-16mb-broken dest-2000; do
  wanted "$f" || continue
  file="$IN/$f.pdf"
  POST="" ours "$f" "$(size_of "$file")" "$CAP_MB" "$file"
  peers "$f" "$file"
done

# Ten copies of the object-stream bomb merged at once (the sources load in
# parallel): the bound is that of their sizes together.
if wanted objstm-x10; then
  files=()
  for k in 0 1 2 3 4 5 6 7 8 9; do cp "$IN/objstm-1mb.pdf" "$IN/objstm-copy$k.pdf"; files+=("$IN/objstm-copy$k.pdf"); done
  total=$(( 10 * $(size_of "$IN/objstm-1mb.pdf") ))
  POST="" ours objstm-x10 "$total" "$CAP_MB" "${files[@]}"
  run qpdf-objstm-x10 "$CAP_MB" qpdf --empty --pages "${files[@]}" -- "$WORK/out/x10-qpdf.pdf"
  row objstm-x10 "$total" qpdf "$(describe_exit "$CODE") $(first_error "$WORK/qpdf-objstm-x10.err" "$IN/")" ""
  run mutool-objstm-x10 "$CAP_MB" mutool merge -o "$WORK/out/x10-mutool.pdf" "${files[@]}"
  row objstm-x10 "$total" mutool "$(describe_exit "$CODE") $(first_error "$WORK/mutool-objstm-x10.err" "$IN/")" ""
  rm -f "$WORK/out/x10-qpdf.pdf" "$WORK/out/x10-mutool.pdf"
fi

# linear CASE : the time of the 4N run against the N run (SECS_N, SECS_4N).
linear() {
  if awk -v a="$SECS_N" -v b="$SECS_4N" 'BEGIN { exit !(b > 6 * a + 1) }'; then
    echo "  $1: N ${SECS_N} s, 4N ${SECS_4N} s: FAIL: not linear" >&2; FAILED=1
  else
    echo "  $1: N ${SECS_N} s, 4N ${SECS_4N} s: ok" >&2
  fi
}

# Form fields of one name, merged with a copy: every field of the copy is
# renamed. N = 5 000 fields, 4N = 20 000.
if wanted fields; then
  for n in 5000 20000; do
    cp "$IN/fields-$n.pdf" "$IN/fields-$n-copy.pdf"
    a="$IN/fields-$n.pdf" b="$IN/fields-$n-copy.pdf"
    POST="" ours "fields-$n" "$(( 2 * $(size_of "$a") ))" "$CAP_MB" "$a" "$b"
    [ "$n" = 5000 ] && SECS_N="$SECS" || SECS_4N="$SECS"
    run "qpdf-fields-$n" "$CAP_MB" qpdf --empty --pages "$a" "$b" -- "$WORK/out/fields-qpdf.pdf"
    row "fields-$n" "$(( 2 * $(size_of "$a") ))" qpdf "$(describe_exit "$CODE")" ""
    rm -f "$WORK/out/fields-qpdf.pdf"
  done
  linear fields
fi

# n_4n CASE N 4N EXT PEER : the CASE-N and CASE-4N inputs through ours and the
# peer ("pdf": qpdf and mutool; "img2pdf"), then their times side by side.
n_4n() {
  local name="$1" ext="$4" peer="$5" n file
  for n in "$2" "$3"; do
    file="$IN/$name-$n.$ext"
    POST="" ours "$name-$n" "$(size_of "$file")" "$CAP_MB" "$file"
    [ "$n" = "$2" ] && SECS_N="$SECS" || SECS_4N="$SECS"
    if [ "$peer" = pdf ]; then
      peers "$name-$n" "$file"
    else
      run "img2pdf-$name-$n" "$CAP_MB" img2pdf "$file" -o "$WORK/out/$name-img2pdf.pdf"
      row "$name-$n" "$(size_of "$file")" img2pdf "$(describe_exit "$CODE")" ""
      rm -f "$WORK/out/$name-img2pdf.pdf"
    fi
  done
  linear "$name"
}

# Links naming destinations of a large /Dests: N = 62 500 names and 7 500
# links, 4N = 250 000 and 30 000.
wanted dests && n_4n dests 62500 250000 pdf pdf

# A multi-page TIFF of one-pixel pages: N = 500 pages, 4N = 2 000.
wanted tiff && n_4n tiff 500 2000 tif img2pdf

# Eight batches converting the same 30 JPEGs into one folder at once: every
# one of the 240 PDFs is placed.
if wanted batches-8; then
  d="$WORK/batches"; rm -rf "$d"; mkdir -p "$d" "$WORK/tmp-batches"
  for k in $(seq -w 1 30); do cp samples/01-照片.jpg "$d/photo$k.jpg"; done
  start=$(date +%s.%N)
  pids=()
  for b in 1 2 3 4 5 6 7 8; do TMPDIR="$WORK/tmp-batches" "$BIN" $(printf '%s\n' "$d"/*.jpg) >/dev/null 2>&1 & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p"; done
  SECS=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'); RSS_MB="-"
  placed=$(ls "$d"/*.pdf 2>/dev/null | wc -l)
  if [ "$placed" -eq 240 ]; then row batches-8 0 ours "8 x 30 JPEGs: $placed PDFs" ok
  else row batches-8 0 ours "8 x 30 JPEGs: $placed PDFs" "FAIL: $((240 - placed)) lost"; FAILED=1; fi
  rm -rf "$d" "$WORK/tmp-batches"
fi

# The merged file moved from a temporary folder on another file system
# (/dev/shm) to the output, with SIGTERM at a range of moments: the output
# name holds the whole file or nothing, and no partial copy stays beside it.
if wanted move-sigterm && [ -d /dev/shm ]; then
  python3 bench/hostile_gen.py "$IN" "big-jpeg:samples/01-照片.jpg" || exit 1
  tmp="$(mktemp -d /dev/shm/tolvex-hostile.XXXXXX)" out="$WORK/out/moved.pdf"
  whole=0 none=0 broken=""
  for delay in 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.6 1.0; do
    rm -f "$out"
    TMPDIR="$tmp" "$BIN" -o "$out" "$IN/big.jpg" >/dev/null 2>&1 & pid=$!
    sleep "$delay"; kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    if [ -e "$out" ]; then
      if [ "$(tail -c 6 "$out" | tr -d '\n')" = "%%EOF" ] && qpdf --check "$out" >/dev/null 2>&1; then whole=$((whole + 1))
      else broken="$broken partial-at-${delay}s"; fi
    else none=$((none + 1)); fi
    left="$(ls -A "$WORK/out" | grep -v '^moved.pdf$' | head -1)"
    [ -n "$left" ] && broken="$broken left:$left" && rm -f "$WORK/out/$left"
  done
  SECS="-"; RSS_MB="-"
  if [ -z "$broken" ]; then row move-sigterm "$(size_of "$IN/big.jpg")" ours "10 kills: $whole whole, $none absent" ok
  else row move-sigterm "$(size_of "$IN/big.jpg")" ours "10 kills: $whole whole, $none absent" "FAIL:$broken"; FAILED=1; fi
  rm -rf "$tmp" "$out" "$IN/big.jpg"
fi

if wanted png-30000; then
  file="$IN/png-30000.png"
  POST="" ours png-30000 "$(size_of "$file")" "$CAP_MB" "$file"
  run img2pdf-png "$CAP_MB" img2pdf "$file" -o "$WORK/out/png-img2pdf.pdf"
  row png-30000 "$(size_of "$file")" img2pdf "$(describe_exit "$CODE") $(grep -o 'error.*' "$WORK/img2pdf-png.err" | cut -c 1-60)" ""
  rm -f "$WORK/out/png-img2pdf.pdf"
fi

# FIFOs in an input folder: opening one for reading would wait for a writer.
if wanted fifo; then
  d="$IN/fifo"; mkdir -p "$d"
  cp samples/07-two-pages.pdf "$d/a.pdf"
  for n in b.pdf b.jpg b.docx; do mkfifo "$d/$n"; done
  POST="" ours fifo "$(size_of "$d/a.pdf")" 0 "$d"
fi

# Office documents, through a stand-in soffice first on PATH that records its
# starts and hands over to the real one. A start that only makes the seed
# profile (--terminate_after_init, once for this stand-in's path) opens no
# document and is not counted.
SOFFICE="$(command -v soffice || true)"
if [ -n "$SOFFICE" ] && { wanted office-fail || wanted html-docx || wanted linked-docx || wanted office-timeout; }; then
  WRAP="$WORK/wrap"; mkdir -p "$WRAP"
  printf '#!/bin/sh\necho "start $*" >>"%s/soffice.starts"\nexec "%s" "$@"\n' "$WORK" "$SOFFICE" >"$WRAP/soffice"
  chmod +x "$WRAP/soffice"
  starts() { grep -vc -- '--terminate_after_init' "$WORK/soffice.starts" 2>/dev/null || true; }

  if wanted office-fail; then
    cp tests/data/office/broken.docx "$IN/broken.docx"
    office_starts() {
      local n; n="$(starts)"; echo "  office-fail: LibreOffice started ${n} time(s) for one failing document" >&2
      [ "$n" -ne 1 ] && echo " soffice-started-${n}x"
    }
    : >"$WORK/soffice.starts"
    PATH="$WRAP:$PATH" POST=office_starts ours office-fail "$(size_of "$IN/broken.docx")" 0 "$IN/broken.docx"
  fi

  if wanted html-docx; then
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    python3 -m http.server --bind 127.0.0.1 "$port" --directory "$IN" >"$WORK/http.log" 2>&1 &
    server=$!
    sleep 0.5
    python3 bench/hostile_gen.py "$IN" "html-docx:http://127.0.0.1:$port"
    fetched() {
      local hits; hits="$(grep -c '" [0-9][0-9][0-9] ' "$WORK/http.log")"
      echo "  html-docx: ${hits} request(s) reached the local server" >&2
      [ "$hits" -ne 0 ] && echo " fetched-${hits}-urls"
    }
    PATH="$WRAP:$PATH" POST=fetched ours html-docx "$(size_of "$IN/page.docx")" 0 "$IN/page.docx"
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
  fi

  # A 257 KB .docx whose 60 000 x 20 table takes LibreOffice minutes: with
  # --office-timeout 5 it ends at the limit and says so.
  if wanted office-timeout; then
    python3 bench/hostile_gen.py "$IN" big-table.docx || exit 1
    timed_out() {
      grep -q 'Word 导出PDF超时（5 秒）' "$WORK/ours-office-timeout.out" || echo " no-timeout-text"
    }
    PATH="$WRAP:$PATH" POST=timed_out ours office-timeout "$(size_of "$IN/big-table.docx")" 0 --office-timeout 5 "$IN/big-table.docx"
  fi

  if wanted linked-docx; then
    python3 bench/hostile_gen.py "$IN" secret.png "linked-docx:file://$IN/secret.png"
    embedded() {
      local images=0
      [ -f "$1" ] && images="$(pdfimages -list "$1" 2>/dev/null | tail -n +3 | wc -l)"
      echo "  linked-docx: ${images} image(s) in the PDF (the only picture is a link to a file)" >&2
      [ "$images" -ne 0 ] && echo " embedded-${images}-linked-images"
    }
    PATH="$WRAP:$PATH" POST=embedded ours linked-docx "$(size_of "$IN/linked.docx")" 0 "$IN/linked.docx"
  fi
fi

echo
echo "address-space cap ${CAP_MB} MiB for the PDF and image runs; limit ${LIMIT_S} s each; bound 4 x input + 256 MiB"
[ "$FAILED" -eq 0 ] && echo "hostile.sh: every check passed" || echo "hostile.sh: some checks FAILED"
exit "$FAILED"
