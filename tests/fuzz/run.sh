#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR/bin (or those named) for SECONDS each, in parallel up to the number of cores, starting
# from the seeds in tests/fuzz/corpus/ and BUILD_DIR/fuzz-seeds/ plus what earlier runs found (kept in BUILD/fuzz-work/, never in
# the source tree). A finding (crash, leak, timeout) fails the run and leaves the input in BUILD/fuzz-work/.
# Usage: tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
set -eu
build=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/bin/fuzz_*; do [ -x "$program" ] && targets+=("${program##*/fuzz_}"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no fuzz targets in $build/bin (configure with -DMAROVEL_FUZZ=ON)" >&2; exit 1; }
work=$build/fuzz-work
mkdir -p "$work"

run_one() {
  local name=$1 seeds=() max_len=65536
  # Seeds: the committed ones, and those the build makes (binary archives, a deeply nested JSON text).
  for dir in "$source_dir/corpus/$name" "$build/fuzz-seeds/$name"; do [ -d "$dir" ] && seeds+=("$dir"); done
  # JSON inputs must reach nesting depths that overflow a recursive parser.
  [ "$name" = json ] && max_len=1048576
  mkdir -p "$work/$name"
  # One process, bounded in time; artifacts (the failing inputs) go beside the working corpus.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" "${seeds[@]}" >"$work/$name.log" 2>&1
}

failed=0
pids=()
for name in "${targets[@]}"; do
  [ -x "$build/bin/fuzz_$name" ] || { echo "fuzz: no target fuzz_$name in $build/bin" >&2; exit 1; }
  run_one "$name" &
  pids+=($!)
  # Keep to the cores we have: wait for the oldest when all are busy.
  if [ ${#pids[@]} -ge "$(nproc)" ]; then wait "${pids[0]}" || true; pids=("${pids[@]:1}"); fi
done
wait || true
for name in "${targets[@]}"; do
  log=$work/$name.log
  runs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log")
  if grep -q -E '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' "$log"; then
    echo "fuzz_$name: FINDING (see $log and $work/$name-*)"
    grep -m3 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/  /'
    failed=1
  elif [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
    echo "fuzz_$name: ran no input (see $log)"
    failed=1
  else
    echo "fuzz_$name: $runs inputs in ${seconds}s, no finding"
  fi
done
exit $failed
