#!/usr/bin/env bash
# Instructions per whole frame (Director::mainLoop at 540x960) of perf_bench's steady autoplay, per mode,
# counted by callgrind over exactly the measured frames: a count that does not move with the machine's load,
# unlike the wall times of perf_bench. Prints "NAME INSTRUCTIONS_PER_FRAME FRAMES" per mode.
# Usage: tests/bench/callgrind_modes.sh [BUILD_DIR (default build)] [FRAMES (default 600)] [NAME...]
# Without names it plays every line of tests/soak/modes.txt. One mode costs a few minutes under valgrind.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
frames=${2:-600}
shift $(($# < 2 ? $# : 2))
command -v valgrind >/dev/null || { echo "callgrind_modes.sh: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
modes_file=${MODES_FILE:-$here/../soak/modes.txt}
[ $# -gt 0 ] || set -- $(awk '!/^#/ && NF {print $1}' "$modes_file")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for name in "$@"; do
  awk -v n="$name" '$1 == n' "$modes_file" >"$out/mode.txt"
  [ -s "$out/mode.txt" ] || { echo "callgrind_modes.sh: no mode $name in $modes_file" >&2; exit 1; }
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --compress-strings=no --instr-atstart=no \
    --callgrind-out-file="$out/cg.out" --toggle-collect=marovel_bench_whole_frame \
    "$build/bin/perf_bench" --frames "$frames" "$out/mode.txt" >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
  # Every call of the marker is one frame (restart frames included, as they are drawn like any other).
  awk -v n="$name" '
    /^totals:/ { total = $2 }
    /^fn=/ { inMarker = index($0, "marovel_bench_whole_frame") > 0 }
    inMarker && /^calls=/ { sub(/^calls=/, ""); calls += $1 }
    END { if (calls == 0) { print n ": no frames counted" > "/dev/stderr"; exit 1 }
          printf "%s %d %d\n", n, total / calls, calls }' "$out/cg.out"
done
