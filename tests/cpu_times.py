#!/usr/bin/env python3
"""Runs the CTest cases of a build folder the way CTest would (same command, environment, working folder,
set-up fixtures first) and prints what each costs in CPU time (user + sys of the case and every process it
waited for), as Markdown: the costliest cases, then the totals per test program. The figures behind
docs/testing.md; pass/fail is CTest's business, a failing case is only marked.

  tests/cpu_times.py BUILD_DIR [-j JOBS (default 8)] [--top N (default 25)]

Sanitizer options come from the caller's environment, as with ctest (see ./test)."""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import sys
import time


def load_cases(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    cases = []
    for test in json.loads(listing)["tests"]:
        if not test.get("command"):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        for assignment in props.get("ENVIRONMENT", []):
            key, _, value = assignment.partition("=")
            env[key] = value
        cases.append({"name": test["name"], "command": test["command"], "env": env,
                      "cwd": props.get("WORKING_DIRECTORY", build), "setup": bool(props.get("FIXTURES_SETUP"))})
    return cases


def run_case(case):
    """Answers (name, program, cpu seconds, wall seconds, exit code) of one case."""
    start = time.monotonic()
    proc = subprocess.Popen(case["command"], cwd=case["cwd"], env=case["env"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    program = os.path.basename(case["command"][0])
    return (case["name"], program, usage.ru_utime + usage.ru_stime, time.monotonic() - start,
            os.waitstatus_to_exitcode(status))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("-j", type=int, default=8)
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()
    cases = load_cases(args.build)
    # Set-up fixtures (a work folder) before everything else, as CTest orders them.
    results = [run_case(c) for c in cases if c["setup"]]
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        results += pool.map(run_case, [c for c in cases if not c["setup"]])

    results.sort(key=lambda r: -r[2])
    total = sum(r[2] for r in results)
    print(f"{args.build}: {len(results)} cases, {total / 60:.1f} CPU-min\n")
    print("| case | CPU s | wall s |\n|---|---:|---:|")
    for name, _, cpu, wall, rc in results[:args.top]:
        name = name.split("  # GetParam()")[0]  # the parameter's bytes say nothing to a reader
        print(f"| {name}{' (FAILED)' if rc else ''} | {cpu:.1f} | {wall:.1f} |")
    per_program = collections.defaultdict(lambda: [0, 0.0])
    for _, program, cpu, _, _ in results:
        per_program[program][0] += 1
        per_program[program][1] += cpu
    print("\n| program | cases | CPU s | share |\n|---|---:|---:|---:|")
    for program, (count, cpu) in sorted(per_program.items(), key=lambda kv: -kv[1][1]):
        print(f"| {program} | {count} | {cpu:.0f} | {100 * cpu / total:.0f}% |")
    failed = [r[0] for r in results if r[4]]
    for name in failed:
        print(f"cpu_times: {name} FAILED (exit code not 0)", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
