#!/usr/bin/env python3
"""Whole-process comparison of tavilon-info with dmidecode on the same SMBIOS dump.

    compare_dmidecode.py TOOL TABLE [PAIRS]

Runs `TOOL --smbios TABLE --format json` and `dmidecode --from-dump TABLE -t 0 -t 1 -t 2 -t 3`
side by side, PAIRS times each in alternation (so both see the same machine load), with
their output sent to /dev/null, and prints per program the median wall time, the median
CPU time (user + system) and the median count of page faults (minor + major), then the ratio
of the wall-time medians. `TOOL --help` is timed as well: the program's start-up alone.
"""
import os
import shutil
import statistics
import sys
import time


def run(argv):
    """Wall time (s), CPU time (s) and page faults of one run; stdout and stderr to null."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("compare_dmidecode: %s failed" % " ".join(argv))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    tool, table = os.path.abspath(sys.argv[1]), sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    dmidecode = shutil.which("dmidecode") or next(
        (p for p in ("/usr/sbin/dmidecode", "/sbin/dmidecode") if os.path.exists(p)), None)
    if not dmidecode:
        raise SystemExit("compare_dmidecode: dmidecode is not installed")
    programs = {
        "tavilon-info --format json": [tool, "--smbios", table, "--format", "json"],
        "dmidecode -t 0 -t 1 -t 2 -t 3": [dmidecode, "--from-dump", table, "-t", "0", "-t", "1",
                                          "-t", "2", "-t", "3"],
        "tavilon-info --help (start-up)": [tool, "--help"],
    }
    samples = {name: [] for name in programs}
    for name, argv in programs.items():  # warm the caches
        run(argv)
    for _ in range(pairs):
        for name, argv in programs.items():
            samples[name].append(run(argv))
    print("table %s, %d runs each (medians)" % (os.path.basename(table), pairs))
    medians = {}
    for name, runs in samples.items():
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        faults = statistics.median(r[2] for r in runs)
        medians[name] = wall
        print("  %-32s %7.3f ms wall  %7.3f ms CPU  %6d page faults" %
              (name, wall * 1e3, cpu * 1e3, faults))
    ratio = medians["tavilon-info --format json"] / medians["dmidecode -t 0 -t 1 -t 2 -t 3"]
    print("  ratio tavilon-info / dmidecode  %7.2f" % ratio)


if __name__ == "__main__":
    main()
