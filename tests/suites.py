#!/usr/bin/env python3
"""After a CTest run: prints how many CTest cases each suite has, and fails when a suite that should run
has none (a test program that lists nothing, a folder whose CMakeLists.txt was dropped, a mode list that
came out empty). Usage: tests/suites.py BUILD_DIR [--cross] (a cross build runs only the suites of CROSS)"""
import collections
import json
import os
import subprocess
import sys

# Suite: how its cases are recognised (the program or script a case runs).
SUITES = {
    "unit": "unit_tests",
    "e2e": "e2e_tests",
    "crash": "crash_tests",
    "soak and monkey": "run.sh",
    "network": "net_tests",
    "benchmarks": ("render_bench", "perf_bench", "net_bench"),
    "include graph": "check_includes.py",
}
# Present only in some builds: the JVM tests need a JDK and no sanitizer, the replay hashes are recorded
# from the plain build.
OPTIONAL = {"jvm": ("jni_jvm_tests", "java"), "replay": "replay.sh"}
# What a cross build (tools/cross/) runs under the emulator.
CROSS = ("unit", "crash")


def program(command):
    """The program a case runs: the first word of its command, or in a cross build the first after the
    emulator and its options (qemu-aarch64-static -L / PROGRAM ...)."""
    words = [os.path.basename(w) for w in command]
    if words[0].startswith("qemu-"):
        words = words[3:] if len(words) > 2 and words[1] == "-L" else words[1:]
    return words[0] if words else ""


def main():
    build = sys.argv[1]
    required = {s: SUITES[s] for s in CROSS} if "--cross" in sys.argv[2:] else SUITES
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    programs = collections.Counter(program(t["command"]) for t in json.loads(listing)["tests"]
                                   if t.get("command"))
    failed = False
    report = []
    for suite, names in list(SUITES.items()) + list(OPTIONAL.items()):
        names = names if isinstance(names, tuple) else (names,)
        count = sum(programs[n] for n in names)
        if count == 0 and suite in required:
            print(f"suites: {build}: suite '{suite}' has no tests")
            failed = True
        if count:
            report.append(f"{suite} {count}")
    print(f"suites: {build}: " + ", ".join(report) + f" (CTest cases, {sum(programs.values())} in all)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
