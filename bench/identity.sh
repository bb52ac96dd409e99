#!/usr/bin/env bash
# Byte identity of two builds, for a change that must not alter any output:
#   bench/identity.sh BASE_BUILD NEW_BUILD
# Each BUILD is a Release build folder with bin/merge_bench and bin/tolvex-pdf
# (bench/merge.sh makes build/bench; a worktree of the older commit gives the
# other). Merges with both, and compares output bytes and status lines:
#   the text and image corpora of bench/merge.sh (bench/out/merge, made there),
#   4 x the image corpus, the PDFs under tests/data, fuzz/corpus and samples
#   together and each alone; and converts every file of samples/ one by one
#   and merged with tolvex-pdf, comparing each PDF and what it printed.
# Prints one line per check and "N passed, N failed".
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BASE="$(cd "${1:?usage: bench/identity.sh BASE_BUILD NEW_BUILD}" && pwd)"
NEW="$(cd "${2:?usage: bench/identity.sh BASE_BUILD NEW_BUILD}" && pwd)"
CORPORA="${CORPORA:-$ROOT/bench/out/merge}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
pass=0; fail=0

# same LABEL INPUT...: one merge with each build; output and status compared.
same() {
  local label="$1"; shift
  local a="$WORK/a.pdf" b="$WORK/b.pdf" sa sb
  rm -f "$a" "$b"
  sa=$("$BASE/bin/merge_bench" "$a" "$@" 2>&1 >/dev/null)
  sb=$("$NEW/bin/merge_bench" "$b" "$@" 2>&1 >/dev/null)
  if [ "$sa" != "$sb" ]; then
    echo "DIFFERENT status: $label: $sa | $sb"; fail=$((fail + 1)); return
  fi
  if [ -f "$a" ] || [ -f "$b" ]; then
    if ! cmp -s "$a" "$b"; then echo "DIFFERENT bytes: $label"; fail=$((fail + 1)); return; fi
  fi
  pass=$((pass + 1))
  [ -n "${QUIET:-}" ] || echo "same: $label ($( [ -f "$a" ] && stat -c %s "$a" || echo no) bytes; $sa)"
}

shopt -s nullglob
text=("$CORPORA"/text/*.pdf)
images=("$CORPORA"/images/*.pdf)
[ ${#text[@]} -gt 0 ] && same "text corpus (${#text[@]} files)" "${text[@]}"
if [ ${#images[@]} -gt 0 ]; then
  same "image corpus (${#images[@]} files)" "${images[@]}"
  same "4 x image corpus" "${images[@]}" "${images[@]}" "${images[@]}" "${images[@]}"
fi
mapfile -t repo < <(find "$ROOT/tests/data" "$ROOT/fuzz/corpus" "$ROOT/samples" -type f -name '*.pdf' | sort)
mapfile -t corpus < <(find "$ROOT/fuzz/corpus" -type f ! -name '*.pdf' | sort)
all=("${repo[@]}" "${corpus[@]}")
same "repository PDFs and fuzz corpus together (${#all[@]} files)" "${all[@]}"
alone_before=$fail
for f in "${all[@]}"; do QUIET=1 same "alone: ${f#"$ROOT"/}" "$f"; done
echo "each alone: $(( ${#all[@]} - (fail - alone_before) )) of ${#all[@]} the same"

# tolvex-pdf over samples/: each file converted alone, then all merged. Text
# and Office files are the office suite's to convert (its PDFs carry the time).
for f in "$ROOT"/samples/*; do
  [ -f "$f" ] || continue
  case "$f" in *.txt|*.doc|*.docx|*.ppt|*.pptx) continue ;; esac
  name=$(basename "$f")
  for side in base new; do
    mkdir -p "$WORK/$side"; rm -rf "$WORK/$side"/*
    cp "$f" "$WORK/$side/"
    bin="$BASE"; [ "$side" = new ] && bin="$NEW"
    (cd "$WORK/$side" && "$bin/bin/tolvex-pdf" "$name" >"$WORK/$side.out" 2>"$WORK/$side.err"; echo "rc=$?" >>"$WORK/$side.out")
    sed -i "s#$WORK/$side#DIR#g" "$WORK/$side.out" "$WORK/$side.err"
  done
  if cmp -s "$WORK/base.out" "$WORK/new.out" && cmp -s "$WORK/base.err" "$WORK/new.err" &&
     diff -r "$WORK/base" "$WORK/new" >/dev/null; then
    pass=$((pass + 1))
  else
    echo "DIFFERENT: tolvex-pdf $name"; fail=$((fail + 1))
  fi
done
for side in base new; do
  rm -rf "$WORK/$side"; mkdir -p "$WORK/$side"; cp "$ROOT"/samples/* "$WORK/$side/"; rm -f "$WORK/$side"/*.txt
  bin="$BASE"; [ "$side" = new ] && bin="$NEW"
  (cd "$WORK/$side" && "$bin/bin/tolvex-pdf" -m -o merged.pdf . >"$WORK/$side.out" 2>"$WORK/$side.err"; echo "rc=$?" >>"$WORK/$side.out")
  sed -i "s#$WORK/$side#DIR#g" "$WORK/$side.out" "$WORK/$side.err"
done
if cmp -s "$WORK/base/merged.pdf" "$WORK/new/merged.pdf" && cmp -s "$WORK/base.out" "$WORK/new.out"; then
  pass=$((pass + 1)); echo "same: tolvex-pdf -m over samples/ ($(stat -c %s "$WORK/new/merged.pdf") bytes)"
else
  echo "DIFFERENT: tolvex-pdf -m over samples/"; fail=$((fail + 1))
fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
