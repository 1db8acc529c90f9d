"""tavilon-info drive and model, on both builds.

The drive figures are compared with the file system's own (os.statvfs of the same folder);
the Windows 98 identity comes from a registry file on Linux and from Wine's per-program
version setting on Windows. The model files go to the machine's c:\\qjuty: a folder given
with --machine on Linux, the Wine prefix's drive C: on Windows.
"""
import json
import os
import re
import shutil
import subprocess

from tool_test import Failure, check, validate

MB = 1048576.0


def drive_json(ctx, *args):
    out, err = ctx.run_ok("drive", "--format", "json", *args)
    records = validate("drive", json.loads(out.decode("utf-8")))
    for r in records:
        check(sorted(r) == sorted(["root", "total_mb", "free_mb", "cluster_size", "extended",
                                   "drive_type", "file_system"]),
              "a drive record with the keys %s" % sorted(r))
    return records


def check_figures(record, folder, extended):
    """The record against statvfs of the folder: the total exactly, the free space within
    what may change between the calls."""
    st = os.statvfs(folder)
    total = st.f_blocks * st.f_frsize / MB
    free = st.f_bavail * st.f_frsize / MB
    check(record["total_mb"] == total, "%s: total %r MB, the file system says %r"
          % (record["root"], record["total_mb"], total))
    check(abs(record["free_mb"] - free) < 256, "%s: free %r MB, the file system says %r"
          % (record["root"], record["free_mb"], free))
    check(record["extended"] is extended, "%s: extended %r" % (record["root"], record["extended"]))
    check(record["drive_type"] == "fixed", "%s: drive type %r" % (record["root"],
                                                                  record["drive_type"]))


def case_drive_figures(ctx):
    folder = ctx.temp("drive")
    os.makedirs(folder)
    records = drive_json(ctx, ctx.path(folder) + os.sep)
    check(len(records) == 1, "one record for one root")
    check_figures(records[0], folder, False)
    st = os.statvfs(folder)
    check(records[0]["cluster_size"] == st.f_frsize,
          "cluster %d, the file system's %d" % (records[0]["cluster_size"], st.f_frsize))
    check(records[0]["file_system"] == "", "a folder that is no root has no volume data")

    # The drive that holds the file system's root, by its root path.
    root = "Z:\\" if ctx.platform == "windows" else "C:\\"
    records = drive_json(ctx, root)
    check_figures(records[0], "/", False)
    check(records[0]["file_system"] == "NTFS", "file system %r" % records[0]["file_system"])

    # Without a root: every drive, each once, C: among them.
    records = drive_json(ctx)
    roots = [r["root"] for r in records]
    check("C:\\" in roots and len(set(roots)) == len(roots), "drives %r" % roots)

    out, _ = ctx.run_ok("drive", root)
    text = out.decode("utf-8")
    check(text.startswith(root + "  total ") and " MB  free " in text and
          "basic query  fixed  NTFS" in text, "text line %r" % text)


def windows98_tool(ctx):
    """On Windows: a copy of the program under a name of its own that Wine runs in its
    Windows 98 mode; answers the program and a function that removes the setting."""
    folder = ctx.temp("win98")
    os.makedirs(folder)
    here = os.path.dirname(ctx.tool)
    for name in os.listdir(here):
        if name.lower().endswith((".dll", ".exe")):
            shutil.copy(os.path.join(here, name), folder)
    tool = os.path.join(folder, "tavilon-info-98.exe")
    shutil.copy(ctx.tool, tool)
    key = "HKCU\\Software\\Wine\\AppDefaults\\tavilon-info-98.exe"
    subprocess.run(ctx.emulator + ["reg", "add", key, "/v", "Version", "/d", "win98", "/f"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)

    def remove():
        subprocess.run(ctx.emulator + ["reg", "delete", key, "/f"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return tool, remove


WIN98_REG = (
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavilon\\SystemIdentity]\r\n"
    "\"PlatformId\"=dword:00000001\r\n\"MajorVersion\"=dword:00000004\r\n"
    "\"MinorVersion\"=dword:0000000a\r\n\"BuildNumber\"=dword:040a08ae\r\n")


def case_drive_win98(ctx):
    folder = ctx.temp("drive98")
    os.makedirs(folder)
    remove = None
    args = []
    if ctx.platform == "windows":
        tool, remove = windows98_tool(ctx)
        saved = ctx.tool
        ctx.tool = tool
    else:
        reg = ctx.temp("win98.reg")
        with open(reg, "w", newline="") as f:
            f.write(WIN98_REG)
        args = ["--registry", reg]
    try:
        records = drive_json(ctx, *(args + [ctx.path(folder) + os.sep]))
    finally:
        if remove:
            remove()
            ctx.tool = saved
    record = records[0]
    check_figures(record, folder, True)
    # The basic query's cluster of a volume seen as at most 2 GB in 65535 clusters stays
    # (the volume is no FAT32 one).
    st = os.statvfs(folder)
    cluster = st.f_frsize
    clusters = min(st.f_blocks, 0x7FFFFFFF // st.f_frsize)
    while clusters > 0xFFFF:
        cluster *= 2
        clusters //= 2
    check(record["cluster_size"] == cluster, "cluster %d, want %d in the 98 mode"
          % (record["cluster_size"], cluster))


def case_drive_errors(ctx):
    rc, out, err = ctx.run("drive", "Q:")
    check(rc == 1, "an unknown drive: exit %d" % rc)
    check("tavilon-info: Q:\\: no such drive or folder" in err, "stderr %r" % err)
    # A run that fails writes nothing to standard output, not even the drives it measured.
    for args in (["Q:"], ["--format", "json", "Q:"], ["--format", "json", ctx.path(ctx.tmp), "Q:"]):
        rc, out, err = ctx.run("drive", *args)
        check(rc == 1 and out == b"", "drive %s: exit %d, stdout %r" % (args, rc, out))
    rc, out, err = ctx.run("drive", "--format", "stored")
    check(rc == 2, "an unknown format: exit %d" % rc)


def case_drive_map(ctx):
    """--drive X=DIR maps exactly the folder given, ':' and all; a target that is not a
    folder is refused with one line naming the entry."""
    from tool_test import expect_error, write
    folder = ctx.temp("a:b")  # the old ':'-separated map took this for two entries
    os.makedirs(folder)
    write(os.path.join(folder, "marker.txt"), b"x")
    records = drive_json(ctx, "--drive", "T=" + folder, "T:")
    check([r["root"] for r in records] == ["T:\\"], "T: alone: %r" % records)
    check_figures(records[0], folder, False)
    out, _ = ctx.run_ok("file", "--format", "json", "--drive", "T=" + folder, "T:\\MARKER.TXT")
    check(json.loads(out.decode())[0]["size"] == 1, "a file on the mapped drive: %r" % out)
    # Two entries in one value are one folder name, which does not exist.
    expect_error(ctx, ["drive", "--drive", "T=/tmp/nothere:U=/etc"], 1,
                 r"--drive T=/tmp/nothere:U=/etc: no such folder$")
    expect_error(ctx, ["drive", "--drive", "T=/missing"], 1, r"--drive T=/missing: no such folder$")
    plain = write(ctx.temp("plain-file"), b"x")
    fifo = ctx.temp("fifo")
    os.mkfifo(fifo)
    for target in (plain, fifo, "/dev/null"):
        for command in (["drive", "T:"], ["expand", "$(WINDIR)"], ["file", "T:\\x"]):
            expect_error(ctx, command + ["--drive", "T=" + target], 1,
                         r"--drive T=%s: not a folder \(a drive letter maps to a folder\)$"
                         % re.escape(target))
    # A later entry for the same letter wins, as before.
    records = drive_json(ctx, "--drive", "T=/", "--drive", "t=" + folder, "T:")
    check_figures(records[0], folder, False)


MARKER = "tavilon-test-folder"


class ModelFolder:
    """The machine's c:\\qjuty: under --machine DIR on Linux, in Wine's drive C: on Windows."""

    def __init__(self, ctx):
        self.ctx = ctx
        if ctx.platform == "windows":
            prefix = os.environ.get("WINEPREFIX", "")
            check(prefix and os.path.isdir(os.path.join(prefix, "drive_c")),
                  "WINEPREFIX names no Wine prefix")
            self.drive = os.path.join(prefix, "drive_c")
            self.args = []
        else:
            self.drive = ctx.temp("machine-c")
            self.args = ["--machine", self.drive]
        self.folder = os.path.join(self.drive, "qjuty")
        # The folder holds MARKER while it lives (as the unit suite's drive C: folders do):
        # one that holds it is what a run that stopped half-way left.
        marker = os.path.join(self.folder, MARKER)
        if os.path.exists(marker):
            shutil.rmtree(self.folder)
        check(not os.path.exists(self.folder), "%s exists, not made by a test" % self.folder)
        os.makedirs(self.folder)
        self.write(MARKER, b"")

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def run_json(self):
        rc, out, err = self.ctx.run("model", "--format", "json", *self.args)
        return rc, validate("model", json.loads(out.decode("utf-8"))) if out else None, err

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def case_model(ctx):
    m = ModelFolder(ctx)
    try:
        rc, answer, err = m.run_json()
        check(rc == 1 and "no model key" in err, "no key file: exit %d, %r" % (rc, err))
        check(answer is None, "no key file: nothing on standard output, got %r" % answer)

        # The built-in table, with the key as written.
        m.write("model.rdx", b" KV7A24 \r\n")
        rc, answer, _ = m.run_json()
        check(rc == 0 and answer["found"] is True, "built-in row: %r" % answer)
        check(answer["key"] == " KV7A24 " and answer["product_name"] == "ケストレル KV-7" and
              answer["model_number"] == "KV7-2410JP/KV7-2411JP" and answer["remark"] == "",
              "built-in row: %r" % answer)

        # The catalogue: lone CRs end its lines, an empty product name stays in its place.
        m.write("hdid.dat", "KV7A24\tonly two\rKV7A24\t\tKV7-9\t  事務所用 \tB棟\r"
                .encode("cp932"))
        rc, answer, _ = m.run_json()
        check(answer == {"found": True, "key": " KV7A24 ", "product_name": "",
                         "model_number": "KV7-9", "remark": "事務所用 \tB棟"},
              "catalogue line: %r" % answer)
        out, _ = ctx.run_ok("model", *m.args)
        check(out.decode("utf-8").splitlines()[2] == "model number: KV7-9", "text %r" % out)

        # A catalogue without the key: not found, the table is not asked.
        m.write("hdid.dat", b"OTHER\ta\tb\n")
        rc, answer, _ = m.run_json()
        check(rc == 0 and answer["found"] is False and answer["key"] == " KV7A24 ",
              "key not in the catalogue: %r" % answer)
    finally:
        m.remove()


CASES = {
    "drive-figures": case_drive_figures,
    "drive-win98": case_drive_win98,
    "drive-errors": case_drive_errors,
    "drive-map": case_drive_map,
    "model": case_model,
}
