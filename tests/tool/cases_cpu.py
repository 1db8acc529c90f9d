"""tavilon-info cpu end to end: recorded dumps (the project's own and the corpus), the
override key through --registry, the errors, and the live processor with its clock rate
against the kernel's time-stamp-counter calibration and libcpuid's measurement."""
import ctypes
import ctypes.util
import json
import os
import re
import subprocess
import sys

from tool_test import SKIP, Failure, check, expect_errors, validate

JSON_KEYS = ["vendor_id", "type", "family", "model", "stepping", "features", "vendor", "name",
             "remark", "l2_cache", "brand_string_head", "clock_mhz", "clock_raw_mhz"]

# Corpus dumps whose tool output is checked against the corpus suite's expected files.
CORPUS_DUMPS = [
    "AuthenticAMD0000500_K5", "AuthenticAMD0000F4A_K8_Clawhammer", "CentaurHauls0000541_WinChipC6",
    "CyrixInstead0000530_6x86", "GenuineIntel0000480_486", "GenuineIntel0000673_P3_Katmai", "GenuineIntel0000686_P3_Coppermine",
    "GenuineIntel00006F6_Conroe", "GenuineIntel0000F24_P4_Northwood",
    "GenuineTMx860000543_Crusoe", "RiseRiseRise0000580_mP6II",
]


def hand_made(ctx):
    folder = os.path.join(ctx.source, "tests", "data", "cpuid")
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".txt"))


def cpu_json(ctx, *args):
    out, err = ctx.run_ok("cpu", "--format", "json", *args)
    data = validate("cpu", json.loads(out.decode("utf-8")))
    check(list(data) == JSON_KEYS, "keys %s" % list(data))
    return data, err


def case_cpu_dumps(ctx):
    """The hand-made dumps: JSON and text against the expected files of both builds."""
    for path in hand_made(ctx):
        stem = os.path.basename(path)[:-4]
        out, err = ctx.run_ok("cpu", "--cpuid", ctx.path(path), "--format", "json")
        check(err == "", "%s: nothing on stderr: %r" % (stem, err))
        ctx.compare_expected("cpu/%s.json" % stem, out)
        data = validate("cpu", json.loads(out.decode("utf-8")))
        check(data["clock_mhz"] is None and data["clock_raw_mhz"] is None,
              "%s: no clock from a dump" % stem)
        text, _ = ctx.run_ok("cpu", "--cpuid", ctx.path(path))
        ctx.compare_expected("cpu/%s.txt" % stem, text)
    # --output writes the same bytes to a file.
    path = hand_made(ctx)[0]
    target = ctx.temp("cpu.json")
    rc, stdout, _ = ctx.run("cpu", "--cpuid", ctx.path(path), "--format", "json", "-o",
                            ctx.path(target))
    check(rc == 0 and stdout == b"", "--output: exit %d" % rc)
    want, _ = ctx.run_ok("cpu", "--cpuid", ctx.path(path), "--format", "json")
    with open(target, "rb") as f:
        check(f.read() == want, "--output FILE holds what stdout shows")


def unquote(text):
    body = text[1:-1]
    return re.sub(r"\\x([0-9A-F]{2})|\\(.)",
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), body)


def case_cpu_corpus(ctx):
    """Corpus dumps: the tool says what the corpus suite's expected files say."""
    ctx.need_corpus()
    expected_dir = os.path.join(ctx.source, "tests", "corpus", "cpuid")
    for stem in CORPUS_DUMPS:
        dump = os.path.join(ctx.corpus, "cpuid", stem + ".txt")
        data, _ = cpu_json(ctx, "--cpuid", ctx.path(dump))
        fields = {}
        with open(os.path.join(expected_dir, stem + ".expected"), encoding="ascii") as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition(": ")
                fields[key] = value
        m = re.fullmatch(r"1 type (\d+) family (\d+) model (\d+) stepping (\d+)",
                         fields["signature"])
        check(m, "%s: signature %r" % (stem, fields["signature"]))
        for key, value in zip(["type", "family", "model", "stepping"], m.groups()):
            check(data[key] == int(value), "%s: %s %r" % (stem, key, data[key]))
        check(data["features"] == int(fields["features"], 16), "%s: features" % stem)
        for key in ["vendor", "name", "remark", "l2_cache"]:
            check(data[key] == unquote(fields[key]), "%s: %s %r, want %s" %
                  (stem, key, data[key], fields[key]))
        check(data["vendor_id"] == unquote(fields["vendor_id"]).rstrip("\0"),
              "%s: vendor_id" % stem)
        present, _, head = fields["brand_string_head"].partition(" ")
        check(data["brand_string_head"] == unquote(head), "%s: brand head" % stem)


REGISTRY = """REGEDIT4

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\NOLDATA]
"GenuineIntel"="Intel Corporation"
"GenuineIntel 6 F N"="Core 2 by model"
"GenuineIntel 6 F 49 A"="remark by descriptor"
"""


def case_cpu_registry(ctx):
    """The override key through --registry (the POSIX build); refused on Windows."""
    dump = ctx.path(os.path.join(ctx.source, "tests", "data", "cpuid", "intel-core-2.txt"))
    reg = ctx.temp("noldata.reg")
    with open(reg, "w", encoding="ascii", newline="\r\n") as f:
        f.write(REGISTRY)
    if ctx.platform == "windows":
        rc, out, err = ctx.run("cpu", "--cpuid", dump, "--registry", ctx.path(reg))
        check(rc == 2 and out == b"", "--registry on Windows: exit %d" % rc)
        check(err.startswith("tavilon-info: --registry is not available on Windows"), err)
        return
    data, _ = cpu_json(ctx, "--cpuid", dump, "--registry", ctx.path(reg))
    check(data["vendor"] == "Intel Corporation", "vendor %r" % data["vendor"])
    check(data["name"] == "Core 2 by model", "name %r" % data["name"])
    check(data["remark"] == "remark by descriptor", "remark %r" % data["remark"])
    plain, _ = cpu_json(ctx, "--cpuid", dump)
    check(plain["vendor"] == "Intel(R)", "without the file: %r" % plain["vendor"])


def case_cpu_errors(ctx):
    bad = ctx.temp("bad.txt")
    with open(bad, "w") as f:
        f.write("# a dump\n00000000 00000001 756e6547\n")
    missing = ctx.temp("missing.txt")
    huge = ctx.temp("huge.txt")
    with open(huge, "wb") as f:
        f.truncate(5 << 30)  # 5 GiB, nothing written
    # Devices and pipes, which read through would never end.
    fifo = ctx.temp("pipe")
    os.mkfifo(fifo)
    why = r"not a regular file \(a device, a pipe or a socket\)$"
    unread = [(["--cpuid", ctx.path("/dev/zero")], 1, r".*zero: " + why),
              (["--cpuid", ctx.path(fifo)], 1, r".*pipe: " + why)]
    expect_errors(ctx, unread + [
        (["--cpuid", ctx.path(missing)], 1, re.escape(ctx.path(missing)) + ": no such file$"),
        (["--cpuid", ctx.path(ctx.tmp)], 1, r".*: is a folder, not a file$"),
        (["--cpuid", ctx.path(huge)], 1, r".*huge\.txt: larger than the input limit of 67108864 bytes$"),
        (["--cpuid", ctx.path(bad)], 1, re.escape(ctx.path(bad)) + ": line 2: fewer than five fields"),
        (["--format", "stored"], 2, r"--format must be text or json"),
        (["--cpuid"], 2, r"--cpuid needs FILE"),
        (["--bogus"], 2, r"unknown option --bogus"),
        (["--no-clock", "extra"], 2, r'unexpected argument "extra"'),
    ], before=["cpu"])


def kernel_tsc_mhz():
    """The kernel's own calibration of the time-stamp counter, when it tells it."""
    try:
        log = subprocess.run(["dmesg"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             timeout=20).stdout.decode("utf-8", "replace")
    except (OSError, subprocess.SubprocessError):
        return None
    for pattern in [r"tsc: Refined TSC clocksource calibration: ([0-9.]+) MHz",
                    r"tsc: Detected ([0-9.]+) MHz processor"]:
        found = re.findall(pattern, log)
        if found:
            return float(found[-1])
    return None


def libcpuid_mhz():
    name = ctypes.util.find_library("cpuid")
    if not name:
        return None
    try:
        lib = ctypes.CDLL(name)
    except OSError:
        return None
    # A measurement of half a second, checked four times over.
    mhz = lib.cpu_clock_measure(500, 1)
    return float(mhz) if mhz > 0 else None


# How far the measured rate may be from a reference: 0.1 %, at least 1 MHz. The result
# is truncated twice (each measurement, then their average), so it reads up to a little
# over 1 MHz low; a busy machine adds some jitter either way.
CLOCK_BOUND = 0.001


def clock_agrees(measured, reference):
    return abs(measured - reference) <= max(CLOCK_BOUND * reference, 1.0)


def case_cpu_live(ctx):
    """The live processor: the signature as the system reports it, the clock within 0.1 %
    of the kernel's calibration and of libcpuid's measurement: up to three measurements,
    one of which must agree with every reference."""
    data, err = cpu_json(ctx)
    check(err == "", "no progress note when standard error is no terminal: %r" % err)
    info = {}
    if os.path.exists("/proc/cpuinfo"):
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as f:
            for line in f:
                key, _, value = line.partition(":")
                info.setdefault(key.strip(), value.strip())
    if "vendor_id" in info:
        check(data["vendor_id"] == info["vendor_id"], "vendor_id %r" % data["vendor_id"])
        check(data["family"] == min(int(info["cpu family"]), 15), "family %d" % data["family"])
        check(data["stepping"] == int(info["stepping"]), "stepping %d" % data["stepping"])
    references = [("the kernel's calibration", kernel_tsc_mhz()),
                  ("libcpuid's measurement", libcpuid_mhz())]
    references = [(what, mhz) for what, mhz in references if mhz]
    measured = []
    for attempt in range(3):
        if attempt:
            data, _ = cpu_json(ctx)
        raw, snapped = data["clock_raw_mhz"], data["clock_mhz"]
        check(isinstance(raw, int) and raw > 0, "raw clock %r" % raw)
        check(isinstance(snapped, int) and snapped > 0, "clock %r" % snapped)
        measured.append(raw)
        if all(clock_agrees(raw, mhz) for _, mhz in references):
            break
    print("clock %s MHz raw (%d MHz snapped)" % (", ".join(map(str, measured)), snapped))
    for what, mhz in references:
        print("%s: %.3f MHz" % (what, mhz))
        check(clock_agrees(measured[-1], mhz),
              "raw clock %s MHz, %s %.3f MHz: more than 0.1 %% apart" % (measured, what, mhz))
    text, _ = ctx.run_ok("cpu")
    check(re.search(rb"^Clock: +\d+ MHz \(raw \d+ MHz\)$", text, re.M), "text: %r" % text)
    none, _ = cpu_json(ctx, "--no-clock")
    check(none["clock_mhz"] is None and none["clock_raw_mhz"] is None, "--no-clock")
    check(none["name"] == data["name"], "the same processor")
    plain, _ = ctx.run_ok("cpu", "--no-clock")
    check(b"\nClock:              not measured\n" in plain, "text without the clock")
    if not references:
        print("no reference clock here (no kernel calibration, no libcpuid): not compared")
        sys.exit(SKIP)


CASES = {
    "cpu-dumps": case_cpu_dumps,
    "cpu-corpus": case_cpu_corpus,
    "cpu-registry": case_cpu_registry,
    "cpu-errors": case_cpu_errors,
    "cpu-live": case_cpu_live,
}
