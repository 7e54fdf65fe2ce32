#!/usr/bin/env bash
# One unattended run of the real program, headless, in a fresh folder (data dir, log, final dump).
#   tests/soak/run.sh BUILD_DIR soak NAME SECONDS      autoplay the mode NAME of modes.txt
#   tests/soak/run.sh BUILD_DIR monkey SEED SECONDS    the seeded monkey over every screen
# Fails when the program exits non-zero (crash, sanitizer finding, leak, script error, or the watchdog's
# exit 3 on a hang) or leaves no final dump. The folder is kept: BUILD_DIR/soak-runs/KIND-NAME/.
set -eu
build=$(cd "$1" && pwd)
kind=$2
name=$3
seconds=$4
here=$(cd "$(dirname "$0")" && pwd)
dir=$build/soak-runs/$kind-$name${SOAK_TAG:-}
rm -rf "$dir"
mkdir -p "$dir"
case $kind in
  soak) python3 "$here/gen_script.py" soak "$here/modes.txt" "$name" "$seconds" >"$dir/run.script"; seed=1 ;;
  monkey) python3 "$here/gen_script.py" monkey "$name" "$seconds" >"$dir/run.script"; seed=$name ;;
  *) echo "run.sh: unknown kind '$kind' (soak or monkey)" >&2; exit 2 ;;
esac
start=$(date +%s)
set +e
# A small frame by default: the same game and layout, a quarter of the pixels to draw.
(cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bin/marovel" --headless --size "${SOAK_SIZE:-270x480}" --script run.script \
  --seed "$seed" --data-dir data --watchdog "${SOAK_WATCHDOG:-60}" --log game.log >out.txt 2>&1)
rc=$?
set -e
took=$(($(date +%s) - start))
if [ $rc -ne 0 ] || [ ! -s "$dir/final.json" ]; then
  echo "$kind $name: FAILED (exit $rc after ${took}s; see $dir/out.txt)"
  grep -m5 -E 'ERROR|SUMMARY|runtime error|watchdog' "$dir/out.txt" | sed 's/^/  /' || true
  exit 1
fi
echo "$kind $name: ${seconds}s of game time in ${took}s, no finding"
