#!/usr/bin/env bash
# Instructions per frame for the engine and for raw SDL drawing the same board, counted by callgrind over
# exactly the frame functions. Usage: tests/bench/callgrind.sh [BUILD_DIR] [FRAMES (default 10)] [BOARD
# (default 1080x1920/10x10)]
set -eu
build=${1:-build}
frames=${2:-10}
board=${3:-1080x1920/10x10}
command -v valgrind >/dev/null || { echo "callgrind.sh: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for mode in engine raw; do
  SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$out/$mode.out" \
    --toggle-collect="marovel_bench_${mode}_frame" "$build/bin/render_bench" --frames "$frames" --mode "$mode" --board "$board" \
    >/dev/null 2>&1
  total=$(awk '/^summary:/ {print $2}' "$out/$mode.out")
  echo "$mode: $((total / frames)) instructions per frame ($frames frames, $board)"
done
