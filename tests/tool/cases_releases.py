"""The Windows build of the whole job under the releases the hosts run on (Wine's version
setting of the program: NT 4.0, 2000, XP and 98), and the Windows tool's own file calls on
Japanese names, whose code page 932 texts hold the byte of '\\' inside a character."""
import os
import shutil

from tool_test import check, check_json_tree
from cases_os import WINE_APP_KEY, os_json, wine_reg

# Each Wine version and the predicate that only that release answers 1.
RELEASES = [("nt40", "IsWinNT4"), ("win2k", "IsWin2000"), ("winxp", "IsWinXP"),
            ("win98", "IsWin98")]


def sample(ctx):
    return ["--machine", ctx.path(ctx.samples)]


def expected(ctx, name):
    with open(os.path.join(ctx.expected, name), "rb") as f:
        return f.read()


def case_job_wine_releases(ctx):
    """The plug-in loads, answers the whole tree and logs through the log module under each
    release, and the version queries take that release's branch."""
    check(ctx.emulator, "the releases run under Wine")
    want = expected(ctx, "sample-windows.json")
    try:
        for version, predicate in RELEASES:
            check(wine_reg(ctx, "add", WINE_APP_KEY, "/v", "Version", "/d", version, "/f") == 0,
                  "wine reg add %s" % version)
            log = ctx.temp("job-%s.log" % version)
            out, err = ctx.run_ok(*sample(ctx), "--format", "json", "--log", ctx.path(log))
            check_json_tree(out)
            check(out == want, "%s: the tree differs from expected/sample-windows.json:\n%s"
                  % (version, out.decode("utf-8", "replace")[:2000]))
            with open(log, "rb") as f:
                lines = f.read().decode("cp932").split("\n")
            check(lines[0] == "TAVILON.DLL Start DLL" and "TAVILON.DLL Stop DLL" in lines,
                  "%s: log lines %r" % (version, lines[:4]))
            doc = os_json(ctx)
            answers = {name for name, value in doc["predicates"].items() if value}
            others = {p for _, p in RELEASES if p != predicate}
            check(predicate in answers and not (answers & others),
                  "%s: predicates %s" % (version, sorted(answers)))
            check(doc["version"]["platform"] == (1 if version == "win98" else 2),
                  "%s: platform %r" % (version, doc["version"]))
    finally:
        wine_reg(ctx, "delete", WINE_APP_KEY, "/f")


# Names ending in and holding characters whose second byte in code page 932 is '\\'
# (ソ 83 5C, 表 95 5C, 能 94 5C, 十 8F 5C, 予 97 5C), '|' (ポ 83 7C) or a letter (ヂ 83 61,
# ツ 83 63).
FOLDER = "日本ソ"
FILE = "ソフト表.txt"
OUTPUT = "出力能.txt"
LOG = "ログ十.txt"
CAPTURE = "キャプチャ予"
PROGRAM_FOLDER = "ポヂツ能"
PROGRAM = "表示.exe"


def case_japanese_paths_windows(ctx):
    """--machine, hexdump, -o, --log and capture on Japanese names, and the program copied
    under a Japanese name into a Japanese folder, which finds its own modules."""
    want = expected(ctx, "sample-windows.json")
    root = ctx.temp("jp")
    machine = os.path.join(root, FOLDER)
    shutil.copytree(ctx.samples, machine)

    out, _ = ctx.run_ok("--machine", ctx.path(machine), "--format", "json")
    check(out == want, "--machine %s: the tree differs" % FOLDER)

    data = bytes(range(256)) * 3
    with open(os.path.join(root, FILE), "wb") as f:
        f.write(data)
    with open(os.path.join(root, "plain.bin"), "wb") as f:
        f.write(data)
    dump, _ = ctx.run_ok("hexdump", ctx.path(os.path.join(root, FILE)), "--offset", "0x10")
    plain, _ = ctx.run_ok("hexdump", ctx.path(os.path.join(root, "plain.bin")), "--offset",
                          "0x10")
    check(dump == plain and len(dump) > 0, "hexdump %s: %r" % (FILE, dump[:200]))

    output = os.path.join(root, OUTPUT)
    log = os.path.join(root, LOG)
    ctx.run_ok(*sample(ctx), "--format", "json", "-o", ctx.path(output), "--log", ctx.path(log))
    with open(output, "rb") as f:
        check(f.read() == want, "-o %s: the file differs from the tree" % OUTPUT)
    with open(log, "rb") as f:
        check(f.read().decode("cp932").startswith("TAVILON.DLL Start DLL\n"),
              "--log %s holds the log lines" % LOG)

    capture = os.path.join(root, CAPTURE)
    ctx.run_ok("capture", ctx.path(capture), *sample(ctx))
    check(sorted(os.listdir(capture)) ==
          sorted(["smbios.bin", "wmi.json", "bios-ext.json", "os.reg"]),
          "capture %s holds %r" % (CAPTURE, sorted(os.listdir(capture))))
    # Nothing beside what was asked for: no temporary file left, no folder under a cut name.
    check(sorted(os.listdir(root)) ==
          sorted([FOLDER, FILE, "plain.bin", OUTPUT, LOG, CAPTURE]),
          "the folder holds %r" % sorted(os.listdir(root)))

    folder = os.path.join(root, PROGRAM_FOLDER)
    os.makedirs(folder)
    here = os.path.dirname(ctx.tool)
    for name in os.listdir(here):
        if name.lower().endswith(".dll"):
            shutil.copy(os.path.join(here, name), folder)
    shutil.copy(ctx.tool, os.path.join(folder, PROGRAM))
    saved = ctx.tool
    ctx.tool = os.path.join(folder, PROGRAM)
    try:
        out, _ = ctx.run_ok(*sample(ctx), "--format", "json")
    finally:
        ctx.tool = saved
    check(out == want, "%s in %s: the tree differs" % (PROGRAM, PROGRAM_FOLDER))


CASES = {
    "job-wine-releases": case_job_wine_releases,
    "japanese-paths-windows": case_japanese_paths_windows,
}
