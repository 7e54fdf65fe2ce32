#!/usr/bin/env python3
"""Peak memory of the real window's own process.

  tests/bench/window_memory.py [BUILD_DIR (default build)] [WxH (default 540x960)] [VAR=VALUE ...]

Runs build/bin/marovel in a window (under xvfb-run when there is no $DISPLAY) for 16 s with --autoplay:
the splash, the home screen, then Classic's first course, started with xdotool clicks, played by the bot.
Reads the process's VmHWM (peak resident set) from /proc while it runs: unlike the rusage of a waited-for
child, it leaves out the processes the program starts itself. VAR=VALUE pairs go into its environment
(SDL_RENDER_DRIVER=software, ...). Prints one JSON line: size, environment, peak_mib, renderer log lines."""
import json
import os
import subprocess
import sys
import tempfile
import time

# Design points (768 units wide, origin bottom-left) of START, the Classic cell and its first course.
CLICKS = [(4.5, (384, 608)), (5.5, (96, 1269)), (6.5, (396, 1269))]


def measure(build, size, extra):
    width, height = map(int, size.split("x"))
    scale = width / 768
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", **extra)
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "log")
        game = subprocess.Popen([os.path.join(build, "bin", "marovel"), "--size", size, "--seconds", "16",
                                 "--autoplay", "--data-dir", os.path.join(tmp, "data"), "--log", log],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^marovel$"],
                             capture_output=True, text=True, check=True).stdout.split()[0]
        start, pending, peak = time.monotonic(), list(CLICKS), 0
        while game.poll() is None:
            if pending and time.monotonic() - start > pending[0][0]:
                x, y = pending.pop(0)[1]
                subprocess.run(["xdotool", "mousemove", "--window", wid, str(int(x * scale)),
                                str(int(height - y * scale)), "click", "1"], check=True)
            try:
                with open(f"/proc/{game.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmHWM"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.05)
        with open(log) as f:
            renderer = [line.strip() for line in f if "renderer" in line or "GL draws" in line]
    return {"size": size, "environment": extra, "peak_mib": round(peak / 1024, 1), "log": renderer}


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0] if args else "build")
    size = args[1] if len(args) > 1 else "540x960"
    extra = dict(kv.split("=", 1) for kv in args[2:])
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x2048x24", sys.executable,
                               os.path.abspath(__file__), build, size, *args[2:]])
    print(json.dumps(measure(build, size, extra)))


if __name__ == "__main__":
    main()
