"""Japanese names in every path and name the tool takes, on both builds: one table of names
run through every command and option that takes a path or a name. Each answer is compared
with the same run on plain ASCII names, or with the name itself."""
import json
import os
import shutil
import subprocess

from tool_test import Failure, check, sample_args

# In code page 932 the second byte of each of these characters is a backslash (ソ 83 5C,
# 表 95 5C, 能 94 5C, 十 8F 5C, 予 97 5C), '|' (ポ 83 7C) or a letter (ヂ 83 61, ツ 83 63).
# Each name holds its character and ends in it.
NAMES = ["ソフトソ", "表示表", "能力能", "十字十", "予定予", "ポートポ", "ヂーヂ", "ツリーツ"]
REG_KEY = "SOFTWARE\\TavilonJapaneseTest"
CPUID_DUMP = "intel-core-2.txt"


def copy(source, target):
    shutil.copyfile(source, target)
    return target


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def swapped(name):
    """The name with the letters among its bytes in the other case: what a byte-wise
    case-blind comparison takes for the same name (ヂ 83 61 becomes ア 83 41)."""
    return name.encode("cp932").swapcase()


class Names:
    """The fixture of one name N in a folder B/N: the sample's sources under names ending in
    N, and how the tool's Win32 paths name them (Z:\\... with backslashes, on Linux through
    --drive Z=/)."""

    def __init__(self, ctx, index, name):
        self.ctx = ctx
        self.name = name
        self.folder = os.path.join(ctx.temp("jp-%d" % index), name)
        os.makedirs(self.folder)
        self.drive = [] if ctx.emulator else ["--drive", "Z=/"]
        samples = ctx.samples
        self.smbios = copy(os.path.join(samples, "smbios.bin"), self.at("s"))
        self.machine = self.at("m")
        shutil.copytree(samples, self.machine)
        self.sources = ["--smbios", self.arg(self.smbios),
                        "--wmi", self.arg(copy(os.path.join(samples, "wmi.json"), self.at("w"))),
                        "--bios-ext",
                        self.arg(copy(os.path.join(samples, "bios-ext.json"), self.at("b")))]
        self.plain = ["--smbios", ctx.path(os.path.join(samples, "smbios.bin")),
                      "--wmi", ctx.path(os.path.join(samples, "wmi.json")),
                      "--bios-ext", ctx.path(os.path.join(samples, "bios-ext.json"))]
        if ctx.platform == "posix":
            reg = copy(os.path.join(samples, "registry.reg"), self.at("r"))
            self.sources += ["--registry", self.arg(reg)]
            self.plain += ["--registry", ctx.path(os.path.join(samples, "registry.reg"))]
        self.made = set(os.listdir(self.folder))

    def at(self, stem):
        return os.path.join(self.folder, stem + self.name)

    def win32(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def arg(self, path):
        """A path as the tool's own options take it, with backslashes under Windows."""
        return self.win32(path) if self.ctx.emulator else os.path.abspath(path)

    def output(self, stem):
        """A path for the tool to write, which may be there afterwards."""
        self.made.add(stem + self.name)
        return self.at(stem)


def run_with(ctx, variables, *args):
    """The tool with variables set in its environment. Wine sets TMP and TEMP from its
    prefix whatever the caller's environment says, so under Wine a shell sets them."""
    if ctx.emulator:
        sets = "&& ".join("set %s=%s" % item for item in variables.items())
        tool = "Z:" + os.path.abspath(ctx.tool).replace("/", "\\")
        command = ctx.emulator + ["cmd", "/c", sets + "&& " + tool + " " + " ".join(args)]
        env = os.environ
    else:
        command = [ctx.tool] + list(args)
        env = dict(os.environ, **variables)
    with open(ctx.temp("run-out"), "w+b") as out, open(ctx.temp("run-err"), "w+b") as err:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              env=env, timeout=120)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read().decode("utf-8", "replace")
    check(done.returncode == 0, "tavilon-info %s: exit %d, %s"
          % (" ".join(args), done.returncode, stderr))
    return stdout


def sources(ctx, n, baseline):
    want, _ = ctx.run_ok(*n.plain)
    got, _ = ctx.run_ok(*n.sources)
    check(got == want, "the sources under Japanese names give another tree")


def machine(ctx, n, baseline):
    got, _ = ctx.run_ok("--machine", n.arg(n.machine))
    check(got == baseline, "--machine gives another tree")


def output(ctx, n, baseline):
    path = n.output("o")
    rc, stdout, err = ctx.run("--machine", n.arg(n.machine), "-o", n.arg(path))
    check(rc == 0 and stdout == b"", "-o: exit %d, %s" % (rc, err))
    with open(path, "rb") as f:
        check(f.read() == baseline, "-o holds another text")


def log(ctx, n, baseline):
    path = n.output("l")
    ctx.run_ok("--machine", n.arg(n.machine), "--log", n.arg(path))
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").splitlines()
    check(lines[:1] == ["TAVILON.DLL Start DLL"] and lines[-1:] == ["GELMOSK.DLL Clear All Memory"],
          "--log holds %r" % lines[:3])


def capture(ctx, n, baseline):
    folder = n.output("c")
    ctx.run_ok("capture", n.arg(folder), *n.sources)
    check("smbios.bin" in os.listdir(folder), "capture wrote %s" % os.listdir(folder))
    want, _ = ctx.run_ok(*n.plain)
    got, _ = ctx.run_ok("--machine", n.arg(folder))
    check(got == want, "the capture replays another tree")


def nothing_stray(ctx, n, baseline):
    stray = sorted(set(os.listdir(n.folder)) - n.made)
    check(stray == [], "files left beside the outputs: %s" % stray)


def file_listing(ctx, n, baseline):
    """file on a folder whose last byte is 5C lists what is in it, not what begins with
    its name beside it."""
    inside = n.output("f")
    os.makedirs(inside)
    write(os.path.join(inside, n.name), b"in the folder\n")
    write(inside + "a.txt", b"beside the folder\n")
    n.made.add(os.path.basename(inside) + "a.txt")
    out, _ = ctx.run_ok("file", "--format", "json", n.win32(inside), *n.drive)
    paths = [e["path"] for e in json.loads(out.decode("utf-8"))]
    check(paths == [n.win32(os.path.join(inside, n.name))], "file lists %s" % paths)


def drive_map(ctx, n, registry):
    """--drive (Linux): a drive letter for a folder under a Japanese name."""
    name = "Q:\\" + os.path.basename(n.smbios)
    out, _ = ctx.run_ok("file", "--format", "json", name, "--drive", "Q=" + n.folder)
    found = [(e["path"], e["exists"], e["size"]) for e in json.loads(out.decode("utf-8"))]
    check(found == [(name, True, os.path.getsize(n.smbios))], "--drive: file finds %s" % found)


def drivers(ctx, n, baseline):
    out, _ = ctx.run_ok("drivers", "--format", "json", n.win32(n.smbios), *n.drive)
    tree = json.loads(out.decode("utf-8"))
    rows = [(c["name"], c["value"]) for c in tree["children"]]
    check(rows == [(n.win32(n.smbios), "")], "drivers finds %s" % rows)


def drive(ctx, n, baseline):
    root = n.win32(n.folder) + "\\"
    out, _ = ctx.run_ok("drive", "--format", "json", root, *n.drive)
    answers = [(r["root"], r["total_mb"] > 0) for r in json.loads(out.decode("utf-8"))]
    check(answers == [(root, True)], "drive answers %s" % answers)


def hexdump(ctx, n, baseline):
    out, _ = ctx.run_ok("hexdump", n.arg(n.smbios), "--count", "64")
    want, _ = ctx.run_ok("hexdump", ctx.path(os.path.join(ctx.samples, "smbios.bin")),
                         "--count", "64")
    check(out == want, "hexdump shows other bytes")


def cpuid(ctx, n, baseline):
    recorded = os.path.join(ctx.source, "tests", "data", "cpuid", CPUID_DUMP)
    dump = copy(recorded, n.output("u"))
    out, _ = ctx.run_ok("cpu", "--format", "json", "--cpuid", n.arg(dump))
    want, _ = ctx.run_ok("cpu", "--format", "json", "--cpuid", ctx.path(recorded))
    check(out == want, "cpu --cpuid reads another dump")


def expand(ctx, n, registry):
    """$(ENV_...), $(INIEX_...) and $(REG_...) with Japanese values, files, sections, keys
    and value names; a section or key whose bytes differ only in the case of a second byte
    is another name."""
    value = "C:\\" + n.name + "\\" + n.name
    ini = n.output("i")
    decoy = swapped(n.name)
    plain = n.name.encode("cp932")
    text = b"[" + decoy + b"]\r\n" + decoy + b"=wrong section\r\n" if decoy != plain else b""
    text += b"[" + plain + b"]\r\n"
    if decoy != plain:
        text += decoy + b"=wrong key\r\n"
    text += plain + b"=" + value.encode("cp932") + b"\r\n"
    write(ini, text)
    texts = ["$(ENV_TAVILON_JP_VALUE)", "$(ENV_TAVILON_JP_VALUE)\\x",
             "$(INIEX_#_%s#%s#%s)" % (n.win32(ini), n.name, n.name),
             "$(REG_HKLM_%s\\%s_%s)" % (REG_KEY, n.name, n.name)]
    out = run_with(ctx, {"TAVILON_JP_VALUE": value}, "expand", "--format", "json", *texts,
                   *n.drive, *registry)
    got = [e["expanded"] for e in json.loads(out.decode("utf-8"))]
    check(got == [value, value + "\\x", value, value], "expand answers %s" % got)


def os_folders(ctx, n, registry):
    """os: the temporary folder from TMP; on Linux also the Windows folder from the
    registry store (a SystemRoot whose last byte is 5C)."""
    tmp = "C:\\" + n.name + "\\" + n.name
    extra = []
    if ctx.platform == "posix":
        reg = write(n.output("os"),
                    ("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\"
                     "CurrentVersion]\r\n\"SystemRoot\"=\"C:\\\\%s\\\\\"\r\n" % n.name)
                    .encode("cp932"))
        extra = ["--registry", reg]
    out = run_with(ctx, {"TMP": tmp, "TEMP": tmp}, "os", "--format", "json", *extra)
    doc = json.loads(out.decode("utf-8"))
    check(doc["temp_directory"] == tmp + "\\", "the temporary folder %r" % doc["temp_directory"])
    if ctx.platform == "posix":
        check(doc["windows_directory"] == "C:\\" + n.name and
              doc["system_directory"] == "C:\\" + n.name + "\\system32",
              "the folders %r, %r" % (doc["windows_directory"], doc["system_directory"]))


def model(ctx, n, registry):
    """model (Linux): --machine DIR under a Japanese name is drive C:."""
    folder = n.output("q")
    os.makedirs(os.path.join(folder, "qjuty"))
    write(os.path.join(folder, "qjuty", "model.rdx"), b"KV7A24\r\n")
    out, _ = ctx.run_ok("model", "--format", "json", "--machine", n.arg(folder))
    answer = json.loads(out.decode("utf-8"))
    check(answer["found"] is True and answer["key"] == "KV7A24", "model %r" % answer)


def registry_source(ctx):
    """The registry values that $(REG_...) reads: a .reg file on Linux, the system registry
    of the Wine prefix on Windows. Answers the tool's arguments and a clean-up."""
    lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\%s]" % REG_KEY, ""]
    for name in NAMES:
        # A key and a value whose bytes differ only in the case of a second byte come
        # first: another name, never the one asked for.
        decoy = swapped(name).decode("cp932")
        if decoy != name:
            lines += ["[HKEY_LOCAL_MACHINE\\%s\\%s]" % (REG_KEY, decoy),
                      "\"%s\"=\"wrong key\"" % name, ""]
        lines.append("[HKEY_LOCAL_MACHINE\\%s\\%s]" % (REG_KEY, name))
        if decoy != name:
            lines.append("\"%s\"=\"wrong value\"" % decoy)
        value = ("C:\\" + name + "\\" + name).replace("\\", "\\\\")
        lines += ["\"%s\"=\"%s\"" % (name, value), ""]
    path = write(ctx.temp("names.reg"), "\r\n".join(lines).encode("cp932"))
    if ctx.platform == "posix":
        return ["--registry", path], lambda: None
    wine = ctx.emulator[:1]
    subprocess.run(wine + ["regedit", "/S", "Z:" + path.replace("/", "\\")],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=True)

    def remove():
        subprocess.run(wine + ["reg", "delete", "HKLM\\" + REG_KEY, "/f"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    return [], remove


# Every command and option that takes a path or a name, one step each.
TREE_STEPS = [sources, machine, output, log, capture, file_listing, drivers, drive, hexdump,
              cpuid]
NAME_STEPS = [expand, os_folders]
# Linux only: Windows has its own drives, and model then reads the system's c:\qjuty.
POSIX_STEPS = [drive_map, model]


def case_japanese_names(ctx):
    baseline, _ = ctx.run_ok(*sample_args(ctx))
    registry, remove = registry_source(ctx)
    failures = []
    try:
        for index, name in enumerate(NAMES):
            n = Names(ctx, index, name)
            steps = [(step, baseline) for step in TREE_STEPS]
            steps += [(step, registry) for step in
                      NAME_STEPS + (POSIX_STEPS if ctx.platform == "posix" else [])]
            steps.append((nothing_stray, baseline))
            for step, extra in steps:  # every step of every name, each failure told
                try:
                    step(ctx, n, extra)
                except Failure as e:
                    failures.append("%s %s: %s" % (name, step.__name__, e))
    finally:
        remove()
    check(not failures, "\n".join(failures))


CASES = {
    "japanese-names": case_japanese_names,
}
