#!/usr/bin/env bash
# Sets up what is missing, builds the Release configuration and runs the
# program: the window when there is a display and the window is built,
# otherwise the command line merging samples/ into a fresh folder.
#   ./run.sh            Linux (build/linux)
#   ./run.sh --windows  Windows build (build/windows), the window under Wine
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
JOBS="$(nproc 2>/dev/null || echo 2)"

scripts/setup.sh

if [ "${1:-}" = "--windows" ]; then
  # The same configuration ./test.sh builds, so neither undoes the other's.
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/windows -j "$JOBS"
  exe=build/windows/bin/TolvexPdfTools.exe
  if [ ! -f "$exe" ]; then
    echo "run.sh: $exe is not built (the Windows window is not part of this build yet)" >&2
    exit 1
  fi
  source scripts/wine-env.sh
  wine_init
  if [ -n "${DISPLAY:-}" ]; then wine "$exe"; else xvfb-run -a wine "$exe"; fi
  exit
fi

cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build/linux -j "$JOBS"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/linux/bin/tolvex-pdf-tools ]; then
  exec build/linux/bin/tolvex-pdf-tools
fi

# No window: merge the samples with the command line, in a folder of their own.
out="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-samples.XXXXXX")"
cp samples/* "$out"/
echo "run.sh: merging the samples in $out" >&2
status=0
build/linux/bin/tolvex-pdf --merge --name 样例 -- "$out" || status=$?
merged="$out/样例_合并.pdf"
if [ -f "$merged" ]; then
  echo "$merged"
  exit 0
fi
echo "run.sh: no merged file was written (tolvex-pdf exited with $status)" >&2
exit 1
