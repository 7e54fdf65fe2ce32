#!/usr/bin/env bash
# Replay determinism. Every mode of modes.txt is autoplayed for REPLAY_SECONDS (default 20) twice with the
# same script and seed, and so is the monkey (seed 1); each pair must leave the same final scene dump and
# the same stored scores and settings. The hash of each mode's dump + store must match its line in
# replay_hashes.txt, so that any change in the game's behaviour shows up here.
#   tests/soak/replay.sh BUILD_DIR            check
#   tests/soak/replay.sh BUILD_DIR --record   rewrite replay_hashes.txt (after an intended change; commit it)
set -eu
build=$(cd "$1" && pwd)
record=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${REPLAY_SECONDS:-20}
hashes=$here/replay_hashes.txt
modes=$(grep -v '^#' "$here/modes.txt" | awk 'NF {print $1}')

# The evidence of one run: its final dump and its store file (absent when nothing was saved).
digest() {
  local dir=$1
  { cat "$dir/final.json"; echo; cat "$dir/data/UserDefault.xml" 2>/dev/null || echo "no store"; } | sha256sum | cut -d' ' -f1
}

new=$(mktemp)
lines=$(mktemp -d)
trap 'rm -rf "$new" "$lines"' EXIT
pids=()
for mode in $modes; do
  for take in a b; do
    SOAK_TAG=-replay-$take "$here/run.sh" "$build" soak "$mode" "$seconds" >"$lines/$mode-$take" & pids+=($!)
  done
done
for take in a b; do SOAK_TAG=-replay-$take "$here/run.sh" "$build" monkey 1 "$seconds" >"$lines/monkey-$take" & pids+=($!); done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
# These are the only runs of each mode in the plain build: a failed one is named, with its reason.
[ $status -eq 0 ] || { grep -h -A5 --no-group-separator FAILED "$lines"/* || true; echo "replay: a run failed (see $build/soak-runs/)"; exit 1; }

failed=0
echo "# sha256 of the final dump and the store after REPLAY_SECONDS=$seconds s of autoplay (tests/soak/replay.sh --record)" >"$new"
for run in $(for m in $modes; do echo "soak-$m"; done) monkey-1; do
  a=$(digest "$build/soak-runs/$run-replay-a")
  b=$(digest "$build/soak-runs/$run-replay-b")
  if [ "$a" != "$b" ]; then
    echo "replay $run: two runs of the same script and seed differ"
    diff <(python3 -m json.tool "$build/soak-runs/$run-replay-a/final.json") \
         <(python3 -m json.tool "$build/soak-runs/$run-replay-b/final.json") | head -20
    failed=1
    continue
  fi
  [ "${run#soak-}" != "$run" ] || { echo "replay $run: two runs agree"; continue; }
  mode=${run#soak-}
  echo "$mode $a" >>"$new"
  expected=$(awk -v m="$mode" '$1 == m {print $2}' "$hashes" 2>/dev/null || true)
  if [ "$record" = --record ]; then
    echo "replay $mode: recorded $a"
  elif [ -z "$expected" ]; then
    echo "replay $mode: no recorded hash in $hashes (run tests/soak/replay.sh $1 --record)"
    failed=1
  elif [ "$expected" != "$a" ]; then
    echo "replay $mode: behaviour changed (hash $a, recorded $expected)"
    failed=1
  else
    echo "replay $mode: two runs agree and match the recorded hash"
  fi
done
[ "$record" = --record ] && cp "$new" "$hashes"
exit $failed
