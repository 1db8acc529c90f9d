#!/usr/bin/env python3
"""Whole-process growth series of tavilon-info on large inputs: wall time, CPU time and
peak memory (maximum resident set) of each run, medians over PAIRS runs.

    input_growth.py TOOL [PAIRS] [hexdump|wmi|macros ...]

hexdump  `TOOL hexdump F` beside `xxd F` on a 50 MB file of random bytes and a 500 MB
         sparse file (the memory should not grow with the size; the time should not be
         above xxd's).
wmi      the tree with a WMI answer file of 10,000 and 100,000 instances of a class the
         plug-in does not ask for (the reading of the file alone grows with it: time and
         memory should grow linearly, memory within a small multiple of the file size).
macros   `TOOL expand` of a text of 100 and 1,000 $(WINDIR) macros.

The files are made in a temporary folder (TMPDIR) and removed at the end.
"""
import json
import os
import shutil
import statistics
import sys
import tempfile

from process_timing import run_usage

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "machine")


def measure(argv, pairs, who="input_growth"):
    """Medians of (wall s, CPU s, peak MiB) over pairs runs, after one warming run. The
    peak is told by /usr/bin/time, whose child starts from a small process: a program
    spawned from this script would count the script's own memory as its floor."""
    timer = shutil.which("time") or "/usr/bin/time"
    with tempfile.NamedTemporaryFile(mode="r") as told:
        timed = [timer, "-f", "%M", "-o", told.name] + argv
        run_usage(timed, who)
        runs = []
        for _ in range(pairs):
            wall, usage = run_usage(timed, who)
            told.seek(0)
            peak_kib = int(told.read().split()[-1])
            runs.append((wall, usage.ru_utime + usage.ru_stime, peak_kib / 1024.0))
    return tuple(statistics.median(r[i] for r in runs) for i in range(3))


def show(name, figures):
    wall, cpu, peak = figures
    print("  %-44s %9.3f s wall %9.3f s CPU %9.1f MiB peak" % (name, wall, cpu, peak))


def hexdump_series(tool, folder, pairs):
    xxd = shutil.which("xxd")
    random_file = os.path.join(folder, "random-50M.bin")
    with open(random_file, "wb") as f:
        # In pieces: a spawned program's peak memory is never below this script's.
        for _ in range(50):
            f.write(os.urandom(1000 * 1000))
    sparse_file = os.path.join(folder, "sparse-500M.bin")
    with open(sparse_file, "wb") as f:
        f.truncate(500 * 1000 * 1000)
    print("hexdump (xxd beside it)")
    for path in (random_file, sparse_file):
        name = os.path.basename(path)
        ours = measure([tool, "hexdump", path], pairs)
        show("tavilon-info hexdump " + name, ours)
        if xxd:
            theirs = measure([xxd, path], pairs)
            show("xxd " + name, theirs)
            print("  %-44s %9.2f times xxd's wall time" % ("", ours[0] / theirs[0]))


def wmi_file(path, instances):
    """A WMI answer file of instances objects of seven properties each."""
    with open(path, "w", encoding="utf-8") as f:
        f.write('{"namespaces": {"root\\\\cimv2": {"Bench_Instance": [\n')
        for i in range(instances):
            f.write(("," if i else "") + json.dumps({
                "Name": "instance %d" % i, "Index": i, "Enabled": i % 2 == 0,
                "Serial": "SN-%08d" % i, "Owner": "山田 花子", "Tags": ["a", "b", i],
                "Note": None}) + "\n")
        f.write("]}}}\n")
    return os.path.getsize(path)


def wmi_series(tool, folder, pairs):
    print("WMI answer file (the tree of the sample capture, its wmi.json replaced)")
    base = [tool, "--smbios", os.path.join(SAMPLES, "smbios.bin"),
            "--bios-ext", os.path.join(SAMPLES, "bios-ext.json"),
            "--registry", os.path.join(SAMPLES, "registry.reg")]
    for instances in (10000, 100000):
        path = os.path.join(folder, "wmi-%d.json" % instances)
        size = wmi_file(path, instances)
        figures = measure(base + ["--wmi", path], pairs)
        show("%d instances (%.1f MB)" % (instances, size / 1e6), figures)
        print("  %-44s %9.1f us/instance %6.1f times the file size" %
              ("", figures[0] / instances * 1e6, figures[2] * 1048576 / size))


def macro_series(tool, pairs):
    print("expand")
    for count in (100, 1000):
        show("%d $(WINDIR)" % count, measure([tool, "expand", "$(WINDIR)" * count], pairs))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    which = sys.argv[3:] or ["hexdump", "wmi", "macros"]
    folder = tempfile.mkdtemp(prefix="tavilon-growth-")
    try:
        if "hexdump" in which:
            hexdump_series(tool, folder, pairs)
        if "wmi" in which:
            wmi_series(tool, folder, pairs)
        if "macros" in which:
            macro_series(tool, pairs)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
