#!/usr/bin/env bash
# The long unattended runs, in parallel: every mode of modes.txt autoplayed for MINUTES of game time and
# four seeded monkeys for twice that (their background spells draw nothing, so they run faster), under the
# sanitizers of BUILD_DIR (default build-asan, which ./test makes). With the default each run takes
# well over ten minutes of wall time on the sanitizer build.
# Usage: tests/soak/long.sh [BUILD_DIR] [MINUTES (default 20)]
set -eu
build=${1:-build-asan}
minutes=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
seconds=$((minutes * 60))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SOAK_TAG=-long # apart from the short runs of ctest
pids=()
for mode in $(grep -v '^#' "$here/modes.txt" | awk 'NF {print $1}'); do
  "$here/run.sh" "$build" soak "$mode" "$seconds" & pids+=($!)
done
for seed in 1 2 3 4; do "$here/run.sh" "$build" monkey "$seed" $((seconds * 2)) & pids+=($!); done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] && echo "long soak: no finding" || echo "long soak: FAILED"
exit $status
