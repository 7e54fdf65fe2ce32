#!/usr/bin/env python3
"""Input to sound in the real window: the time from a mouse click reaching the X server to the end of the
first audio mix that has its sound in it.

  tests/bench/window_latency.py [BUILD_DIR (default build)] [--clicks N (default 120)]

Runs build/bin/marovel in a window (under xvfb-run when there is no $DISPLAY) on the dummy audio driver,
which paces its mixes like a device. On the settings screen each click on "Rate" plays the touch sound when
the button is released; the clicks come through XTest (libXtst, which xdotool uses too) at random moments
of the frame cycle, each time noted on the monotonic clock just before the release is sent. The program's
--audio-times file gives each sound's play call and mix on the same clock. Prints one JSON line: clicks,
sounds matched, and median / p95 / max of release -> play call and release -> mix, in milliseconds."""
import ctypes
import json
import os
import random
import subprocess
import sys
import tempfile
import time

# SDL's performance counter, which the program's clock reads, is CLOCK_MONOTONIC_RAW on Linux.
CLOCK = time.CLOCK_MONOTONIC_RAW
# The 270 x 480 frame: design point (x, y) is pixel (x * 0.3515625, 480 - y * 0.3515625).
SETTINGS = (67, 412)  # the settings button of the home screen, design (192, 194)
RATE = (135, 144)     # "Rate" on the settings screen, design (384, 955)


def percentile(values, p):
    values = sorted(values)
    return values[int(p * (len(values) - 1) + 0.5)]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def measure(build, clicks):
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("window_latency.py: cannot open the X display")
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as tmp:
        times_file = os.path.join(tmp, "times.txt")
        game = subprocess.Popen([os.path.join(build, "bin", "marovel"), "--size", "270x480", "--data-dir",
                                 os.path.join(tmp, "data"), "--audio-times", times_file],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = xdotool("search", "--sync", "--onlyvisible", "--name", "^marovel$").splitlines()[0]
            time.sleep(4.5)  # the splash
            xdotool("mousemove", "--window", wid, str(SETTINGS[0]), str(SETTINGS[1]), "click", "1")
            time.sleep(1)
            xdotool("mousemove", "--window", wid, str(RATE[0]), str(RATE[1]))
            time.sleep(0.2)
            released = []
            rng = random.Random(5)
            for _ in range(clicks):
                xtst.XTestFakeButtonEvent(display, 1, 1, 0)
                x11.XFlush(display)
                time.sleep(0.03)
                released.append(time.clock_gettime(CLOCK))
                xtst.XTestFakeButtonEvent(display, 1, 0, 0)
                x11.XFlush(display)
                time.sleep(rng.uniform(0.08, 0.2))  # lands at every phase of the frame and mix cycles
        finally:
            game.terminate()  # SDL's quit: the program closes the audio device and writes the times
            game.wait(timeout=20)
        sounds = []
        with open(times_file) as f:
            for line in f:
                _, _, played, mixed = line.split()
                sounds.append((float(played), None if mixed == "-" else float(mixed)))
    to_play, to_mix = [], []
    for i, at in enumerate(released):
        until = released[i + 1] if i + 1 < len(released) else float("inf")
        sound = next((s for s in sounds if at <= s[0] < until), None)
        if sound is None or sound[1] is None:
            continue
        to_play.append(1000 * (sound[0] - at))
        to_mix.append(1000 * (sound[1] - at))
    if not to_mix:
        sys.exit("window_latency.py: no click was matched with a sound")
    return {"clicks": clicks, "matched": len(to_mix),
            "release_to_play_median_ms": round(percentile(to_play, 0.5), 2),
            "release_to_play_p95_ms": round(percentile(to_play, 0.95), 2),
            "release_to_play_max_ms": round(max(to_play), 2),
            "release_to_mix_median_ms": round(percentile(to_mix, 0.5), 2),
            "release_to_mix_p95_ms": round(percentile(to_mix, 0.95), 2),
            "release_to_mix_max_ms": round(max(to_mix), 2)}


def main():
    args = sys.argv[1:]
    clicks = 120
    if "--clicks" in args:
        at = args.index("--clicks")
        clicks = int(args[at + 1])
        del args[at:at + 2]
    build = os.path.abspath(args[0] if args else "build")
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
                               os.path.abspath(__file__), build, "--clicks", str(clicks)])
    print(json.dumps(measure(build, clicks)))


if __name__ == "__main__":
    main()
