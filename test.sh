#!/usr/bin/env bash
# Sets up, builds both platforms and runs every test: natively under the
# sanitizers, then the cross-compiled tests under Wine. Exits non-zero when
# anything fails.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
JOBS="${TOLVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}"  # TOLVEX_JOBS caps the build jobs

scripts/setup.sh || { echo "test.sh: setup failed" >&2; exit 1; }

build() {  # build DIR [cmake args...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DTOLVEX_WERROR=ON "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
}

build build/linux-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON || { echo "test.sh: Linux build failed" >&2; exit 1; }
build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release || { echo "test.sh: Windows build failed" >&2; exit 1; }

source scripts/wine-env.sh
total_pass=0; total_fail=0; failed_runs=()
SUMMARY=()

# run_gtest LABEL COMMAND...: runs one GoogleTest binary and records its counts.
run_gtest() {
  local label="$1"; shift
  local log="build/test-logs/$label.log"
  mkdir -p build/test-logs
  echo "== $label"
  "$@" 2>&1 | tee "$log" | grep -E '^\[  (FAILED|PASSED|SKIPPED) |^\[==========\]|Failure|ERROR' || true
  local rc=${PIPESTATUS[0]}
  local pass fail
  pass=$(grep -Eo '^\[  PASSED  \] [0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  fail=$(grep -Eo '^\[  FAILED  \] [0-9]+ tests?, listed below' "$log" | grep -Eo '[0-9]+' | head -1)
  pass=${pass:-0}; fail=${fail:-0}
  if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi  # crashed or never reported
  total_pass=$((total_pass + pass)); total_fail=$((total_fail + fail))
  [ "$rc" -ne 0 ] && failed_runs+=("$label")
  SUMMARY+=("$label: $pass passed, $fail failed")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

for t in build/linux-asan/bin/*_tests; do
  [ -x "$t" ] || continue
  run_gtest "linux-$(basename "$t")" "$t"
done

wine_init
for t in build/windows/bin/*_tests.exe; do
  [ -f "$t" ] || continue
  run_gtest "wine-$(basename "$t" .exe)" xvfb-run -a wine "$t"
done
wine_stop

# Extra suites (end-to-end scripts, fuzz corpus replay) register here.
for s in tests/suites/*.sh; do
  [ -f "$s" ] || continue
  label="suite-$(basename "$s" .sh)"
  echo "== $label"
  out=$(bash "$s" 2>&1); rc=$?
  echo "$out" | tail -n 20
  line=$(echo "$out" | grep -E '^[0-9]+ passed, [0-9]+ failed' | tail -1)
  p=$(echo "$line" | grep -Eo '^[0-9]+'); f=$(echo "$line" | grep -Eo '[0-9]+ failed' | grep -Eo '[0-9]+')
  p=${p:-0}; f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
  [ "$rc" -ne 0 ] && failed_runs+=("$label")
  SUMMARY+=("$label: $p passed, $f failed")
done

echo
printf '%s\n' "${SUMMARY[@]}"
if [ ${#failed_runs[@]} -ne 0 ]; then
  echo "failing: ${failed_runs[*]}"
fi
echo "$total_pass passed, $total_fail failed"
[ ${#failed_runs[@]} -eq 0 ] && [ "$total_fail" -eq 0 ]
