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

    def at(self, stem):
        return os.path.join(self.folder, stem + self.name)

    def win32(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def arg(self, path):
        """A path as the tool's own options take it, with backslashes under Windows."""
        return self.win32(path) if self.ctx.emulator else os.path.abspath(path)


def tree_runs(ctx, n, baseline):
    """The sources, --machine, -o, --log and capture under Japanese names give the same tree
    as the sample under its own names."""
    samples = ctx.samples
    smbios = copy(os.path.join(samples, "smbios.bin"), n.at("s"))
    wmi = copy(os.path.join(samples, "wmi.json"), n.at("w"))
    bios = copy(os.path.join(samples, "bios-ext.json"), n.at("b"))
    files = ["--smbios", n.arg(smbios), "--wmi", n.arg(wmi), "--bios-ext", n.arg(bios)]
    plain = ["--smbios", ctx.path(os.path.join(samples, "smbios.bin")),
             "--wmi", ctx.path(os.path.join(samples, "wmi.json")),
             "--bios-ext", ctx.path(os.path.join(samples, "bios-ext.json"))]
    if ctx.platform == "posix":
        reg = copy(os.path.join(samples, "registry.reg"), n.at("r"))
        files += ["--registry", n.arg(reg)]
        plain += ["--registry", ctx.path(os.path.join(samples, "registry.reg"))]
    want, _ = ctx.run_ok(*plain)
    got, _ = ctx.run_ok(*files)
    check(got == want, "%s: the sources under Japanese names give another tree" % n.name)

    machine = n.at("m")
    shutil.copytree(samples, machine)
    got, _ = ctx.run_ok("--machine", n.arg(machine))
    check(got == baseline, "%s: --machine gives another tree" % n.name)

    output = n.at("o")
    rc, stdout, err = ctx.run("--machine", n.arg(machine), "-o", n.arg(output))
    check(rc == 0 and stdout == b"", "%s: -o: exit %d, %s" % (n.name, rc, err))
    with open(output, "rb") as f:
        check(f.read() == baseline, "%s: -o holds another text" % n.name)

    log = n.at("l")
    ctx.run_ok("--machine", n.arg(machine), "--log", n.arg(log))
    with open(log, "rb") as f:
        lines = f.read().decode("cp932").splitlines()
    check(lines[:1] == ["TAVILON.DLL Start DLL"] and lines[-1:] == ["GELMOSK.DLL Clear All Memory"],
          "%s: --log holds %r" % (n.name, lines[:3]))

    captured = n.at("c")
    ctx.run_ok("capture", n.arg(captured), *files)
    check("smbios.bin" in os.listdir(captured), "%s: capture wrote %s" % (n.name,
                                                                        os.listdir(captured)))
    got, _ = ctx.run_ok("--machine", n.arg(captured))
    check(got == want, "%s: the capture replays another tree" % n.name)
    made = [smbios, wmi, bios, machine, output, log, captured] + files[7:8]
    stray = sorted(set(os.listdir(n.folder)) - {os.path.basename(p) for p in made})
    check(stray == [], "%s: files left beside the outputs: %s" % (n.name, stray))
    return smbios


def file_runs(ctx, n, smbios):
    """file, drivers, drive and hexdump on Win32 paths whose last byte may be 5C."""
    inside = n.at("f")
    os.makedirs(inside)
    write(os.path.join(inside, n.name), b"in the folder\n")
    write(inside + "a.txt", b"beside the folder\n")  # the name of the folder and more
    out, _ = ctx.run_ok("file", "--format", "json", n.win32(inside), *n.drive)
    paths = [e["path"] for e in json.loads(out.decode("utf-8"))]
    check(paths == [n.win32(os.path.join(inside, n.name))],
          "%s: file lists %s" % (n.name, paths))

    out, _ = ctx.run_ok("drivers", "--format", "json", n.win32(smbios), *n.drive)
    tree = json.loads(out.decode("utf-8"))
    rows = [(c["name"], c["value"]) for c in tree["children"]]
    check(rows == [(n.win32(smbios), "")], "%s: drivers finds %s" % (n.name, rows))

    out, _ = ctx.run_ok("drive", "--format", "json", n.win32(n.folder) + "\\", *n.drive)
    roots = [r["root"] for r in json.loads(out.decode("utf-8"))]
    check(len(roots) == 1, "%s: drive answers %s" % (n.name, roots))

    out, _ = ctx.run_ok("hexdump", n.arg(smbios), "--count", "64")
    want, _ = ctx.run_ok("hexdump", ctx.path(os.path.join(ctx.samples, "smbios.bin")),
                         "--count", "64")
    check(out == want, "%s: hexdump shows other bytes" % n.name)

    dump = copy(os.path.join(ctx.source, "tests", "data", "cpuid", CPUID_DUMP), n.at("u"))
    out, _ = ctx.run_ok("cpu", "--format", "json", "--cpuid", n.arg(dump))
    want, _ = ctx.run_ok("cpu", "--format", "json", "--cpuid",
                         ctx.path(os.path.join(ctx.source, "tests", "data", "cpuid",
                                               CPUID_DUMP)))
    check(out == want, "%s: cpu --cpuid reads another dump" % n.name)


def expand_runs(ctx, n, registry):
    """$(ENV_...), $(INIEX_...) and $(REG_...) with Japanese values, files, sections, keys
    and value names; a section or key whose bytes differ only in the case of a second byte
    is another name."""
    value = "C:\\" + n.name + "\\" + n.name
    env = dict(os.environ, TAVILON_JP_VALUE=value)
    ini = n.at("i")
    decoy = swapped(n.name)
    text = b""
    if decoy != n.name.encode("cp932"):
        text += b"[" + decoy + b"]\r\n" + decoy + b"=wrong section\r\n"
    text += ("[%s]\r\n" % n.name).encode("cp932")
    if decoy != n.name.encode("cp932"):
        text += decoy + b"=wrong key\r\n"
    text += ("%s=%s\r\n" % (n.name, value)).encode("cp932")
    write(ini, text)
    texts = ["$(ENV_TAVILON_JP_VALUE)", "$(ENV_TAVILON_JP_VALUE)\\x",
             "$(INIEX_#_%s#%s#%s)" % (n.win32(ini), n.name, n.name),
             "$(REG_HKLM_%s\\%s_%s)" % (REG_KEY, n.name, n.name)]
    command = ctx.emulator + [ctx.tool, "expand", "--format", "json", *texts, *n.drive,
                              *registry]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env,
                          timeout=120)
    check(done.returncode == 0, "%s: expand: exit %d, %s"
          % (n.name, done.returncode, done.stderr.decode("utf-8", "replace")))
    got = [e["expanded"] for e in json.loads(done.stdout.decode("utf-8"))]
    check(got == [value, value + "\\x", value, value], "%s: expand answers %s" % (n.name, got))


def registry_source(ctx, tmp):
    """The registry values that $(REG_...) reads: a .reg file on Linux, the system registry
    of the Wine prefix on Windows. Answers the tool's arguments and a clean-up."""
    lines = ["REGEDIT4", ""]
    lines.append("[HKEY_LOCAL_MACHINE\\%s]" % REG_KEY)
    lines.append("")
    for name in NAMES:
        lines += ["[HKEY_LOCAL_MACHINE\\%s\\%s]" % (REG_KEY, name),
                  "\"%s\"=\"%s\"" % (name, ("C:\\" + name + "\\" + name).replace("\\", "\\\\")),
                  ""]
    text = "\r\n".join(lines).encode("cp932")
    if ctx.platform == "posix":
        return ["--registry", write(os.path.join(tmp, "names.reg"), text)], lambda: None
    path = write(os.path.join(tmp, "names.reg"), text)
    wine = ctx.emulator[:1]
    subprocess.run(wine + ["regedit", "/S", "Z:" + path.replace("/", "\\")],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=True)

    def remove():
        subprocess.run(wine + ["reg", "delete", "HKLM\\" + REG_KEY, "/f"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    return [], remove


def os_runs(ctx, n):
    """os: the temporary folder from TMP; on Linux also the Windows folder from the
    registry store (a SystemRoot whose last byte is 5C)."""
    tmp = "C:\\" + n.name + "\\" + n.name
    command = ctx.emulator + [ctx.tool, "os", "--format", "json"]
    extra = []
    if ctx.platform == "posix":
        reg = write(n.at("os") + ".reg",
                    ("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\"
                     "CurrentVersion]\r\n\"SystemRoot\"=\"C:\\\\%s\\\\\"\r\n" % n.name)
                    .encode("cp932"))
        extra = ["--registry", reg]
    env = dict(os.environ, TMP=tmp, TEMP=tmp)
    done = subprocess.run(command + extra, stdin=subprocess.DEVNULL, capture_output=True,
                          env=env, timeout=120)
    check(done.returncode == 0, "%s: os: %s" % (n.name, done.stderr.decode("utf-8", "replace")))
    doc = json.loads(done.stdout.decode("utf-8"))
    check(doc["temp_directory"] == tmp + "\\", "%s: the temporary folder %r"
          % (n.name, doc["temp_directory"]))
    if ctx.platform == "posix":
        check(doc["windows_directory"] == "C:\\" + n.name and
              doc["system_directory"] == "C:\\" + n.name + "\\system32",
              "%s: the folders %r, %r" % (n.name, doc["windows_directory"],
                                          doc["system_directory"]))


def model_runs(ctx, n):
    """model (Linux): --machine DIR under a Japanese name is drive C:."""
    machine = n.at("q")
    os.makedirs(os.path.join(machine, "qjuty"))
    write(os.path.join(machine, "qjuty", "model.rdx"), b"KV7A24\r\n")
    out, _ = ctx.run_ok("model", "--format", "json", "--machine", n.arg(machine))
    answer = json.loads(out.decode("utf-8"))
    check(answer["found"] is True and answer["key"] == "KV7A24", "%s: model %r"
          % (n.name, answer))


def case_japanese_names(ctx):
    baseline, _ = ctx.run_ok(*sample_args(ctx))
    registry, remove = registry_source(ctx, ctx.tmp)
    failures = []
    try:
        for index, name in enumerate(NAMES):
            n = Names(ctx, index, name)
            steps = [lambda: file_runs(ctx, n, tree_runs(ctx, n, baseline)),
                     lambda: expand_runs(ctx, n, registry), lambda: os_runs(ctx, n)]
            if ctx.platform == "posix":
                steps.append(lambda: model_runs(ctx, n))
            for step in steps:  # every step of every name, each failure told
                try:
                    step()
                except Failure as e:
                    failures.append(str(e))
    finally:
        remove()
    check(not failures, "\n".join(failures))


CASES = {
    "japanese-names": case_japanese_names,
}
