#!/usr/bin/env python3
"""Whole-process comparison of `tavilon-info file` with exiftool over one folder.

    compare_exiftool.py TOOL DIR [PAIRS]

Runs `TOOL file --format json DIR` and `exiftool -j -q DIR` in alternation, PAIRS times
each, output to /dev/null, and prints the median wall and CPU times of each and the ratio
of the wall-time medians (exiftool / tavilon-info: the goal is at least 50).
"""
import os
import shutil
import statistics
import sys
import time


def run(argv):
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("compare_exiftool: %s failed" % " ".join(argv))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    tool, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    exiftool = shutil.which("exiftool")
    if not exiftool:
        raise SystemExit("compare_exiftool: exiftool is not installed")
    programs = {
        "tavilon-info file --format json": [tool, "file", "--format", "json", folder],
        "exiftool -j": [exiftool, "-j", "-q", folder],
    }
    samples = {name: [] for name in programs}
    for argv in programs.values():  # warm the caches
        run(argv)
    for _ in range(pairs):
        for name, argv in programs.items():
            samples[name].append(run(argv))
    files = sum(1 for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    print("%s: %d files, %d runs each (medians)" % (folder, files, pairs))
    medians = {}
    for name, runs in samples.items():
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        medians[name] = wall
        print("  %-34s %9.1f ms wall  %9.1f ms CPU" % (name, wall * 1e3, cpu * 1e3))
    ratio = medians["exiftool -j"] / medians["tavilon-info file --format json"]
    print("  exiftool / tavilon-info          %9.1f times" % ratio)


if __name__ == "__main__":
    main()
