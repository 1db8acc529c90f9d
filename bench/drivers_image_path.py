"""Whole-process timing of `tavilon-info drivers --image-path` over growing lists and
folders: N entries (half of them naming files of the folder in other letters, half naming
nothing) against a DRIVERS folder of M files, each series a median of a few runs.

    python3 bench/drivers_image_path.py TOOL [N:M ...] [--runs R]

The fixture is drive C: (--drive C=...) holding Windows\\System32\\DRIVERS; it is left
unchanged for a few seconds before the runs, as a machine's drivers folder is.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_timing import run  # noqa: E402


def fixture(root, files):
    drivers = os.path.join(root, "Windows", "System32", "DRIVERS")
    os.makedirs(drivers)
    for i in range(files):
        with open(os.path.join(drivers, "drv%05d.sys" % i), "wb") as f:
            f.write(b"x")
    return drivers


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        at = args.index("--runs")
        runs = int(args[at + 1])
        del args[at:at + 2]
    tool = args[0]
    series = [tuple(int(x) for x in s.split(":")) for s in args[1:]] or \
        [(1000, 1000), (1000, 8000), (8000, 1000), (8000, 8000)]
    print("%8s %8s %10s %12s" % ("entries", "files", "wall s", "ms/entry"))
    for entries, files in series:
        root = tempfile.mkdtemp(prefix="tav-drivers-bench-")
        try:
            fixture(root, files)
            listed = ["DRV%05d" % (i % files) if i % 2 == 0 else "missing%05d" % i
                      for i in range(entries)]
            argv = [tool, "drivers", "--image-path", "--format", "json", "--drive",
                    "C=" + root, ", ".join(listed)]
            time.sleep(2.5)
            walls = [run(argv, "drivers")[0] for _ in range(runs)]
            wall = statistics.median(walls)
            print("%8d %8d %10.3f %12.4f" % (entries, files, wall, wall * 1000 / entries))
            sys.stdout.flush()
        finally:
            shutil.rmtree(root)


main()
