#!/usr/bin/env bash
# Sets up, builds both platforms and runs every test: natively under the
# sanitizers, the cross-compiled tests under Wine, then the scripted suites.
# The runs go side by side, as many at once as there are processors, each
# under a time limit of its own, so the whole always ends. Exits non-zero when
# anything fails.
#
#   ./test.sh                  everything
#   ./test.sh PATTERN...       only the runs whose label matches a pattern
#                              (shell patterns: 'wine-*', linux-cli_e2e_tests,
#                              suite-package); setup and builds as always
#
# TOLVEX_JOBS caps the build jobs and the runs at once; TOLVEX_RUN_LIMIT (in
# seconds) replaces every run's own limit.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
JOBS="${TOLVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
PATTERNS=("$@")

scripts/setup.sh || { echo "test.sh: setup failed" >&2; exit 1; }

build() {  # build DIR [cmake args...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DTOLVEX_WERROR=ON "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
}

build_start=$SECONDS
build build/linux-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON || { echo "test.sh: Linux build failed" >&2; exit 1; }
build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release || { echo "test.sh: Windows build failed" >&2; exit 1; }
echo "== builds: $((SECONDS - build_start)) s"

source scripts/wine-env.sh
# The runtime's guess at the layout of glibc's dynamic TLS blocks depends on
# where the heap happens to put them; a wrong guess crashes the leak check at
# exit ("Tracer caught signal 11"). Without the interception the leak check
# still scans every thread's static TLS and stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
export TOLVEX_JOBS="$JOBS"

LOGS=build/test-logs
rm -rf "$LOGS"
mkdir -p "$LOGS"

# The runs, in the order they are reported: LABEL KIND LIMIT ARG. The longest
# start first (the suites that build), so that the rest fill in beside them.
RUNS=()
selected() {
  [ ${#PATTERNS[@]} -eq 0 ] && return 0
  local p
  for p in "${PATTERNS[@]}"; do
    # shellcheck disable=SC2053
    [[ "$1" == $p ]] && return 0
  done
  return 1
}
add_run() {  # add_run LABEL KIND LIMIT ARG
  selected "$1" && RUNS+=("$1|$2|${TOLVEX_RUN_LIMIT:-$3}|$4")
}
for s in tests/suites/*.sh; do
  [ -f "$s" ] || continue
  add_run "suite-$(basename "$s" .sh)" suite 2400 "$s"
done
for t in build/linux-asan/bin/*_tests; do
  [ -x "$t" ] || continue
  add_run "linux-$(basename "$t")" linux 900 "$t"
done
for t in build/windows/bin/*_tests.exe; do
  [ -f "$t" ] || continue
  add_run "wine-$(basename "$t" .exe)" wine 900 "$t"
done
if [ ${#RUNS[@]} -eq 0 ]; then echo "test.sh: no run matches ${PATTERNS[*]}" >&2; exit 64; fi

# One run, its output to its log, its status and seconds to LABEL.rc. Under
# `timeout` the run is its own process group, which the limit ends whole
# (the Wine server is in a session of its own and stays).
run_one() {  # run_one LABEL KIND LIMIT ARG DISPLAY
  local label="$1" kind="$2" limit="$3" arg="$4" display="$5" start=$SECONDS rc
  case "$kind" in
    suite) timeout --kill-after=30 "$limit" bash "$arg" ;;
    linux) timeout --kill-after=30 "$limit" "$arg" ;;
    # From a display number of its own up: two `xvfb-run -a` started at once
    # may pick the same one (a suite runs one of its own).
    wine) timeout --kill-after=30 "$limit" xvfb-run -a -n "$display" wine "$arg" ;;
  esac >"$LOGS/$label.log" 2>&1 </dev/null
  rc=$?
  echo "$rc $((SECONDS - start))" >"$LOGS/$label.rc"
}

wine_needed=0
for r in "${RUNS[@]}"; do [[ "$r" == *"|wine|"* ]] && wine_needed=1; done
[ "$wine_needed" -eq 1 ] && wine_init

# The Wine runs share one prefix, whose registry some of them change (the
# stand-in Office registers itself): they go one after another, in one lane
# beside the rest.
wine_lane() {
  local r label kind limit arg
  for r in "${RUNS[@]}"; do
    IFS='|' read -r label kind limit arg <<<"$r"
    [ "$kind" = wine ] && run_one "$label" "$kind" "$limit" "$arg" 200
  done
}

echo "== ${#RUNS[@]} runs, $JOBS at once"
running=0
start_job() {  # start_job COMMAND...: in the background, once a place is free
  if [ "$running" -ge "$JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
  "$@" &
  running=$((running + 1))
}
[ "$wine_needed" -eq 1 ] && start_job wine_lane
for r in "${RUNS[@]}"; do
  IFS='|' read -r label kind limit arg <<<"$r"
  [ "$kind" = wine ] || start_job run_one "$label" "$kind" "$limit" "$arg" 0
done
wait
[ "$wine_needed" -eq 1 ] && wine_stop

# The report, in the order above: gtest's counts, or a suite's closing
# "N passed, N failed" line; a run that crashed, never reported or hit its
# limit counts as failed, with its last output shown.
total_pass=0; total_fail=0; failed_runs=(); SUMMARY=()
for r in "${RUNS[@]}"; do
  IFS='|' read -r label kind limit arg <<<"$r"
  log="$LOGS/$label.log"
  read -r rc seconds <"$LOGS/$label.rc" || { rc=1; seconds=0; }
  echo "== $label (${seconds} s)"
  if [ "$kind" = suite ]; then
    tail -n 20 "$log"
    line=$(grep -aE '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
    pass=$(echo "$line" | grep -Eo '^[0-9]+')
    fail=$(echo "$line" | grep -Eo '[0-9]+ failed' | grep -Eo '[0-9]+')
  else
    grep -aE '^\[  (FAILED|PASSED|SKIPPED) |^\[==========\]|: Failure$|ERROR' "$log"
    pass=$(grep -aEo '^\[  PASSED  \] [0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
    fail=$(grep -aEo '^\[  FAILED  \] [0-9]+ tests?, listed below' "$log" | grep -Eo '[0-9]+' | head -1)
  fi
  pass=${pass:-0}; fail=${fail:-0}
  note=""
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    note=" — ended at its time limit of $limit s"
    echo "test.sh: $label did not end within $limit s; its last output:"
    tail -n 40 "$log"
  elif [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then
    note=" — exit status $rc"
    [ "$kind" = suite ] || tail -n 40 "$log"
  fi
  if [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi  # crashed, never reported or timed out
  total_pass=$((total_pass + pass)); total_fail=$((total_fail + fail))
  [ "$rc" -ne 0 ] && failed_runs+=("$label")
  SUMMARY+=("$label: $pass passed, $fail failed (${seconds} s)$note")
done

echo
printf '%s\n' "${SUMMARY[@]}"
if [ ${#failed_runs[@]} -ne 0 ]; then
  echo "failing: ${failed_runs[*]}"
fi
echo "$total_pass passed, $total_fail failed"
[ ${#failed_runs[@]} -eq 0 ] && [ "$total_fail" -eq 0 ]
