#!/usr/bin/env python3
"""Whole-process comparison of `tavilon-info file` with exiftool over one folder.

    compare_exiftool.py TOOL DIR [PAIRS]

Runs `TOOL file --format json DIR` and `exiftool -j -q -ext '*' DIR` (every file, not only
those whose extension exiftool knows, as tavilon-info reads them) in alternation, PAIRS times
each, output to /dev/null, and prints the median wall and CPU times of each and the ratio
of the wall-time medians (exiftool / tavilon-info: the goal is at least 50).
"""
import os
import shutil
import sys

from process_timing import medians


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
        "exiftool -j -ext '*'": [exiftool, "-j", "-q", "-ext", "*", folder],
    }
    results = medians(programs, pairs, "compare_exiftool")
    files = sum(1 for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    print("%s: %d files, %d runs each (medians)" % (folder, files, pairs))
    for name, (wall, cpu, _) in results.items():
        print("  %-34s %9.1f ms wall  %9.1f ms CPU" % (name, wall * 1e3, cpu * 1e3))
    ratio = results["exiftool -j -ext '*'"][0] / results["tavilon-info file --format json"][0]
    print("  exiftool / tavilon-info          %9.1f times" % ratio)


if __name__ == "__main__":
    main()
