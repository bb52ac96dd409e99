# Shared by bench/merge.sh, bench/batch.sh and bench/window.sh (sourced, not run).
# measure OUTFILE CMD...: runs CMD $REPS times (OUTFILE removed before each run),
# prints "median_seconds peak_kb output_bytes" (peak memory: the largest of the runs).
measure() {
  local result="$1"; shift
  local times=() mems=() log="${BENCH_TMP:-/tmp}/measure.$$"
  for _ in $(seq "$REPS"); do
    rm -rf "$result"
    /usr/bin/time -f "%e %M" -o "$log.time" "$@" </dev/null >/dev/null 2>"$log.err" || {
      echo "bench: failed: $*" | cut -c1-200 >&2; tail -5 "$log.err" >&2; return 1; }
    read -r t m < "$log.time"
    times+=("$t"); mems+=("$m")
  done
  local mt mm size=0
  mt=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  mm=$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)
  mt=$(echo "if ($mt < 0.01) 0.01 else $mt" | bc -l)  # /usr/bin/time counts in hundredths
  [ -f "$result" ] && size=$(stat -c %s "$result")
  [ -d "$result" ] && size=$(du -sb "$result" | cut -f1)
  rm -f "$log.time" "$log.err"
  echo "$mt $mm $size"
}

# ratio A B: A / B with two decimals, "-" when B is zero.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# require_tools SCRIPT TOOL...: ends the script when a tool is missing.
require_tools() {
  local script="$1" tool; shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  done
}

# build_release DIR TARGET...: the targets in a Release build without tests.
build_release() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF >/dev/null
  cmake --build "$dir" -j 3 --target "$@" >/dev/null
}

# make_images DIR NAME EXT COUNT CONVERT_ARG...: COUNT images DIR/NAME0001.EXT …,
# copies in turn of ten made by ImageMagick (`convert -seed K CONVERT_ARG...`);
# kept for later runs.
make_images() {
  local dir="$1" name="$2" ext="$3" count="$4" i; shift 4
  [ -f "$dir/done" ] && return
  rm -rf "$dir"; mkdir -p "$dir"
  for i in $(seq -w 1 10); do convert -seed "$i" "$@" "$dir/seed$i.$ext"; done
  for i in $(seq -w 1 "$count"); do
    cp "$dir/seed$(printf '%02d' $(( (10#$i - 1) % 10 + 1 ))).$ext" "$dir/$name$i.$ext"
  done
  rm -f "$dir"/seed*."$ext"; touch "$dir/done"
}
