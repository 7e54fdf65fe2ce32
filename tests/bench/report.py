#!/usr/bin/env python3
"""Runs the benchmarks of a build and prints one Markdown table (the one in docs/performance.md).

  tests/bench/report.py [BUILD_DIR (default build)]

Measures, on the software renderer the headless runner uses:
- engine frame cost of tile boards beside the best plain SDL drawing of the same board, alternating in one
  run at 540x960 and 1080x1920 (render_bench)
- per mode of tests/soak/modes.txt in steady autoplay: logic-only frame cost (Director::stepLogic), whole
  frame cost (mean, and the p95 and longest of the frame's thread CPU time), every main-thread allocation
  per frame (ours, and SDL's renderer's apart) at 540x960 and 1080x1920, frames from a touch to its sound
  starting (perf_bench)
- the mix buffer the audio device granted and the delay from a play call to the mix that first mixes the
  sound (audio_bench, on the dummy driver, which paces its mixes like a device)
- time from process start to the first rendered frame, and peak memory of a minute of autoplay per mode
  (the real program, build/bin/marovel --headless)"""
import json
import os
import platform
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOAK = os.path.join(HERE, "..", "soak")
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def render(build):
    out = subprocess.run([os.path.join(build, "bin", "render_bench"), "--benchmark_format=json",
                          "--benchmark_min_time=1", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"],
                         env=ENV, check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows[b["run_name"]] = b
    return rows


def stalled_frames(build):
    out = subprocess.run([os.path.join(build, "bin", "net_bench"), "--benchmark_format=json"],
                         env=ENV, check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]


def steady(build, size="540x960"):
    out = subprocess.run([os.path.join(build, "bin", "perf_bench"), "--size", size], env=ENV, check=True,
                         capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def run_program(build, args, cwd):
    """Runs the program; answers (wall seconds, peak resident KiB) of that one child."""
    start = time.monotonic()
    proc = subprocess.Popen([os.path.join(build, "bin", "marovel"), "--headless"] + args, cwd=cwd, env=ENV,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    took = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"report.py: marovel {' '.join(args)} failed ({status})")
    return took, usage.ru_maxrss


def startup(build):
    """A run of one frame (start, first frame, exit: an upper bound of start to first frame) and a run that
    quits before any frame (the difference is the first frame itself); best of five each."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "none.script"), "w") as f:
            f.write("quit\n")
        with open(os.path.join(tmp, "one.script"), "w") as f:
            f.write(f"wait {1 / 60:.6f}\nquit\n")
        one = min(run_program(build, ["--script", "one.script", "--data-dir", "d"], tmp)[0] for _ in range(5))
        none = min(run_program(build, ["--script", "none.script", "--data-dir", "d"], tmp)[0] for _ in range(5))
    return one, none


def peak_memory(build, mode):
    with tempfile.TemporaryDirectory() as tmp:
        script = subprocess.run([sys.executable, os.path.join(SOAK, "gen_script.py"), "soak",
                                 os.path.join(SOAK, "modes.txt"), mode, "60"],
                                check=True, capture_output=True, text=True).stdout
        with open(os.path.join(tmp, "run.script"), "w") as f:
            f.write(script)
        return run_program(build, ["--script", "run.script", "--data-dir", "d", "--seed", "1"], tmp)[1]


def audio(build):
    out = subprocess.run([os.path.join(build, "bin", "audio_bench")], env=ENV, check=True, capture_output=True,
                         text=True).stdout
    return json.loads(next(line for line in out.splitlines() if line.startswith("{")))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    r = render(build)
    modes = steady(build)
    large = {m["mode"]: m for m in steady(build, "1080x1920")}
    a = audio(build)
    one, none = startup(build)
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; build {build}")
    print()
    print("| measure | value | goal |")
    print("|---|---|---|")
    for size in ("540x960", "1080x1920"):
        for board in ("4x4", "10x10"):
            b = r[f"BM_Board/{size}/{board}"]
            print(f"| {size}, {board} board: engine / best plain SDL (CPU µs/frame) | {b['engine_us']:.0f} / "
                  f"{b['plain_us']:.0f} = {b['ratio']:.2f} | ≤ 1.25 |")
            print(f"| {size}, {board} board: allocations per frame, ours / SDL's (engine) / SDL's (plain) | "
                  f"{b['new_per_frame']:.2f} / {b['sdl_alloc_engine']:.2f} / {b['sdl_alloc_plain']:.2f} | 0 |")
            print(f"| {size}, {board} board: pixels differing between the two pictures | "
                  f"{b['pixels_differing']:.0f} | 0 |")
    for m in modes:
        name = m["mode"]
        print(f"| {name}: logic only (Director::stepLogic) | {m['logic_us']:.2f} µs/frame | |")
        print(f"| {name}: whole frame, 540x960 | {m['frame_us']:.0f} µs/frame | |")
        big = large[name]
        print(f"| {name}: whole frame p95 / longest, thread CPU, 540x960 and 1080x1920 | "
              f"{m['frame_p95_us'] / 1000:.2f} / {m['frame_max_us'] / 1000:.2f} ms, "
              f"{big['frame_p95_us'] / 1000:.2f} / {big['frame_max_us'] / 1000:.2f} ms | p95 ≤ 4 ms, ≤ 8 ms |")
        print(f"| {name}: allocations per frame, ours / SDL renderer's, 540x960 and 1080x1920 | "
              f"{m['our_allocs_per_frame']:.2f} / {m['sdl_render_allocs_per_frame']:.2f}, "
              f"{big['our_allocs_per_frame']:.2f} / {big['sdl_render_allocs_per_frame']:.2f} | 0 |")
        print(f"| {name}: frames from touch to sound started (max / mean over {m['touches_with_sound']} sounding "
              f"touches; {m['touches_silent']} silent of {m['touches']}) | {m['touch_to_sound_max']} / "
              f"{m['touch_to_sound_mean']:.2f} | 0 |")
        print(f"| {name}: peak memory, 60 s of autoplay | {peak_memory(build, name) / 1024:.0f} MiB | |")
    net = stalled_frames(build)
    print(f"| frames while 8 transfers stall: longest of 600 / mean | {net['longest_frame_us']:.0f} µs / "
          f"{net['real_time']:.1f} µs | < {net['frame_budget_us']:.0f} µs |")
    print(f"| audio: frames per mix asked / granted ({a['driver']} driver, {a['rate']} Hz) | 256 / "
          f"{a['frames_per_mix']} ({a['frames_per_mix'] * 1000 / a['rate']:.1f} ms) | 256 |")
    print(f"| audio: play call to the end of the first mix with the sound (median / p95 / max of "
          f"{a['trials']}) | {a['play_to_mix_median_ms']:.1f} / {a['play_to_mix_p95_ms']:.1f} / "
          f"{a['play_to_mix_max_ms']:.1f} ms | |")
    print(f"| process start to first rendered frame (upper bound: start, one frame, exit) | {one * 1000:.0f} ms | |")
    print(f"| of which the first frame (one-frame run less a run that quits before any frame) | "
          f"{(one - none) * 1000:.0f} ms | |")


if __name__ == "__main__":
    main()
