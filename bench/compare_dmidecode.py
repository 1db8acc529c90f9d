#!/usr/bin/env python3
"""Whole-process comparison of tavilon-info with dmidecode on the same SMBIOS dump.

    compare_dmidecode.py TOOL TABLE [PAIRS [FLOOR LOADS]]

Runs `TOOL --smbios TABLE --format json` and `dmidecode --from-dump TABLE -t 0 -t 1 -t 2 -t 3`
side by side, PAIRS times each in alternation (so both see the same machine load), with
their output sent to /dev/null, and prints per program the median wall time, the median
CPU time (user + system) and the median count of page faults (minor + major), then the ratio
of the wall-time medians. `TOOL --help` is timed as well: the program's start-up alone.
FLOOR (bench/floor/startup_floor) is the tool's command-line parse and module loads without
any of its work: its ratio to dmidecode is the least the tool's can be. LOADS
(bench/floor/module_loads) is the module loads alone, without the parser.
"""
import os
import shutil
import sys

from process_timing import medians


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    tool, table = os.path.abspath(sys.argv[1]), sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    floor = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    loads = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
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
    if floor:
        programs["parse and module loads alone"] = [floor, "--smbios", table, "--format", "json"]
    if loads:
        programs["module loads alone"] = [loads]
    results = medians(programs, pairs, "compare_dmidecode")
    print("table %s, %d runs each (medians)" % (os.path.basename(table), pairs))
    for name, (wall, cpu, faults) in results.items():
        print("  %-32s %7.3f ms wall  %7.3f ms CPU  %6d page faults" %
              (name, wall * 1e3, cpu * 1e3, faults))
    dmidecode_wall = results["dmidecode -t 0 -t 1 -t 2 -t 3"][0]
    ratio = results["tavilon-info --format json"][0] / dmidecode_wall
    print("  ratio tavilon-info / dmidecode  %7.2f" % ratio)
    if floor:
        print("  ratio parse and loads / dmidecode %5.2f" %
              (results["parse and module loads alone"][0] / dmidecode_wall))
    if loads:
        print("  ratio loads alone / dmidecode   %7.2f" %
              (results["module loads alone"][0] / dmidecode_wall))


if __name__ == "__main__":
    main()
