#!/usr/bin/env bash
# Builds Release in build/bench and runs the reader's loading benchmark.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/bench -j 6 --target reader_load_bench >/dev/null
build/bench/bin/reader_load_bench
