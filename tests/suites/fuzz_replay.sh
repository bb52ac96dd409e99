#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and replays each seed corpus once
# (no fuzzing): every input must load and be handled without a crash or leak.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$ROOT"
shopt -s nullglob
fuzzers=(fuzz/*_fuzzer.cpp)
if [ ${#fuzzers[@]} -eq 0 ]; then echo "0 passed, 0 failed"; exit 0; fi
# The sanitizers in the fuzz flags cover our code; the fuzzer build must not add its own.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTOLVEX_FUZZ=ON -DTOLVEX_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "0 passed, 1 failed"; exit 1; }
cmake --build build/fuzz -j "${TOLVEX_JOBS:-$(nproc)}" --target $(for f in "${fuzzers[@]}"; do basename "$f" .cpp; done) >/dev/null || { echo "fuzz build failed"; echo "0 passed, 1 failed"; exit 1; }
pass=0; fail=0
for src in "${fuzzers[@]}"; do
  name=$(basename "$src" .cpp)
  corpus="fuzz/corpus/${name%_fuzzer}"
  if [ ! -d "$corpus" ]; then echo "$name: no corpus at $corpus"; fail=$((fail + 1)); continue; fi
  files=("$corpus"/*)
  if "build/fuzz/bin/$name" -runs=0 -timeout=10 "${files[@]}" >"build/fuzz/$name.log" 2>&1; then
    echo "$name: replayed ${#files[@]} inputs"
    pass=$((pass + 1))
  else
    echo "$name: FAILED (build/fuzz/$name.log)"; tail -n 30 "build/fuzz/$name.log"
    fail=$((fail + 1))
  fi
done
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
