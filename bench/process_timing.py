"""Whole-process timing for the comparison scripts: programs run side by side, in turn,
their output sent to /dev/null."""
import os
import statistics
import time


def run(argv, who):
    """Wall time (s), CPU time (s) and page faults of one run of argv."""
    wall, usage = run_usage(argv, who)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def run_usage(argv, who):
    """Wall time (s) and the resource usage (os.wait4's) of one run of argv."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s: %s failed" % (who, " ".join(argv)))
    return wall, usage


def medians(programs, pairs, who):
    """{name: (wall, cpu, faults)} medians over pairs runs of each program (name -> argv),
    after one run of each that warms the caches."""
    samples = {name: [] for name in programs}
    for argv in programs.values():
        run(argv, who)
    for _ in range(pairs):
        for name, argv in programs.items():
            samples[name].append(run(argv, who))
    return {name: tuple(statistics.median(r[i] for r in runs) for i in range(3))
            for name, runs in samples.items()}
