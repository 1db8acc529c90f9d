"""Inputs and outputs handled soundly: what is not a regular file, what is too large or
malformed, capture folders that exist, names with backslashes."""
import json
import os

from tool_test import check, expect_error, sample_args, write


def sparse(path, size):
    with open(path, "wb") as f:
        f.truncate(size)
    return path


def case_inputs_not_files(ctx):
    """Devices, pipes, folders, link loops and huge files are refused with one line."""
    folder = ctx.temp("a-folder")
    os.mkdir(folder)
    expect_error(ctx, ["--wmi", ctx.path(folder)], 1, r".*a-folder: is a folder, not a file")
    huge = sparse(ctx.temp("huge.json"), 3 << 30)  # 3 GB, nothing written
    expect_error(ctx, ["--wmi", ctx.path(huge)], 1,
                 r".*huge\.json: larger than the input limit of 67108864 bytes")
    expect_error(ctx, ["--smbios", ctx.path(huge)], 1, r".*huge\.json: larger than the input limit")
    if ctx.platform == "posix":
        for option in ("--smbios", "--wmi", "--bios-ext", "--registry"):
            expect_error(ctx, [option, "/dev/zero"], 1,
                         r"/dev/zero: not a regular file \(a device, a pipe or a socket\)")
        fifo = ctx.temp("pipe")
        os.mkfifo(fifo)
        for option in ("--smbios", "--wmi", "--bios-ext", "--registry"):
            expect_error(ctx, [option, fifo], 1, r".*pipe: not a regular file")
        loop = ctx.temp("loop")
        os.symlink(loop, loop)
        expect_error(ctx, ["--wmi", loop], 1, r".*loop: cannot be read \(Too many levels")
        expect_error(ctx, ["--machine", loop], 1, r".*loop: the folder cannot be read \(Too many")
        locked = ctx.temp("locked")
        os.mkdir(locked)
        os.chmod(locked, 0)
        if not os.access(locked, os.R_OK):  # root reads anything
            expect_error(ctx, ["--machine", locked], 1, r".*locked: the folder cannot be read")
        os.chmod(locked, 0o700)


def case_inputs_malformed(ctx):
    """Overflowing numbers, NUL texts, duplicate names and tables of no structure."""
    cases = [
        ("--wmi", b'{"namespaces": 1e400}', r".*: not valid JSON: number overflow parsing '1e400'"),
        ("--bios-ext", b'{"requests": [{"code": 1e400, "index": 0}]}',
         r".*: not valid JSON: number overflow"),
        ("--wmi", b'{"namespaces": {"root\\\\QK_WMI": {"QK_AssetInfo": [{"UserName": "\\u0000x"}]}}}',
         r'.*: the text "\\x00x" holds a NUL character'),
        ("--wmi", b'{"namespaces": {"r": {"C": []}, "r": {"C": []}}}',
         r'.*: the name "r" is written twice in one object'),
        ("--smbios", b"\x7f\x04\x00\x00\x00\x00" + b"junk" * 100,
         r".*: not an SMBIOS table"),
    ]
    for n, (option, data, pattern) in enumerate(cases):
        path = write(ctx.temp("bad-%d" % n), data)
        expect_error(ctx, [option, ctx.path(path)], 1, pattern)
    if ctx.platform == "posix":
        # A NUL in a key name: refused with the file and the line, never walked for ever.
        reg = write(ctx.temp("nul.reg"),
                    b"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\\x00x]\r\n")
        expect_error(ctx, ["capture", ctx.temp("nul-capture"), "--registry", reg], 1,
                     r".*nul\.reg:3: a key name cannot hold a NUL character")
        check(not os.path.exists(ctx.temp("nul-capture")), "no folder for a refused capture")


def case_plugin_files_not_files(ctx):
    """The files the plug-in reads (the model key and catalogue, the files of `file`) are
    taken only when they are regular files: a FIFO or a device answers at once, as a file
    that cannot be read."""
    from cases_storage import ModelFolder
    m = ModelFolder(ctx)
    try:
        for make in (os.mkfifo, lambda p: os.symlink("/dev/zero", p)):
            make(os.path.join(m.folder, "model.rdx"))
            rc, answer, err = m.run_json()
            check(rc == 1 and "no model key" in err and answer is None,
                  "model.rdx not a file: exit %d, %r, %r" % (rc, answer, err))
            os.remove(os.path.join(m.folder, "model.rdx"))
        m.write("model.rdx", b"KV7A24\r\n")
        for make in (os.mkfifo, lambda p: os.symlink("/dev/zero", p)):
            make(os.path.join(m.folder, "hdid.dat"))
            rc, answer, _ = m.run_json()
            check(rc == 0 and answer["product_name"] == "ケストレル KV-7",
                  "hdid.dat not a file: the built-in table answers: %r" % answer)
            os.remove(os.path.join(m.folder, "hdid.dat"))
    finally:
        m.remove()

    folder = ctx.temp("with-fifo")
    os.mkdir(folder)
    os.mkfifo(os.path.join(folder, "pipe"))
    os.symlink("/dev/zero", os.path.join(folder, "zero"))
    write(os.path.join(folder, "plain.txt"), b"text")
    out, _ = ctx.run_ok("file", "--format", "json", folder, os.path.join(folder, "pipe"))
    records = {os.path.basename(r["path"].replace("\\", "/")): r
               for r in json.loads(out.decode())}
    check(sorted(records) == ["pipe", "plain.txt", "zero"], "records %r" % sorted(records))
    for name in ("pipe", "zero"):
        check(records[name]["exists"] is False and records[name]["size"] is None,
              "%s: as a file that cannot be read: %r" % (name, records[name]))
    check(records["plain.txt"]["exists"] is True and records["plain.txt"]["size"] == 4,
          "plain.txt: %r" % records["plain.txt"])


def case_capture_folder_rules(ctx):
    """A capture writes a new folder: a non-empty one is refused unless --force, which
    replaces it whole; a failed capture leaves the folder as it was."""
    folder = ctx.temp("machine")
    os.mkdir(folder)
    ctx.run_ok("capture", ctx.path(folder), *sample_args(ctx))  # an empty folder is taken
    first = sorted(os.listdir(folder))
    write(os.path.join(folder, "stale.txt"), b"from another machine")
    expect_error(ctx, ["capture", ctx.path(folder), *sample_args(ctx)], 1,
                 r".*machine: the folder is not empty; --force replaces it whole")
    check(os.path.exists(os.path.join(folder, "stale.txt")), "a refused capture changes nothing")
    outside = write(ctx.temp("outside.txt"), b"keep me")
    if ctx.platform == "posix":
        os.symlink(outside, os.path.join(folder, "link"))
    ctx.run_ok("capture", ctx.path(folder), "--force", *sample_args(ctx))
    check(sorted(os.listdir(folder)) == first, "--force replaces the folder whole: %s"
          % sorted(os.listdir(folder)))
    with open(outside, "rb") as f:
        check(f.read() == b"keep me", "a link inside the old folder is removed, not followed")
    check(sorted(os.listdir(ctx.tmp)).count("machine") == 1 and
          not [e for e in os.listdir(ctx.tmp) if e.startswith("machine.")],
          "nothing left beside the folder: %s" % os.listdir(ctx.tmp))
    if ctx.platform == "posix":
        # A link at the folder's name is replaced, never written through.
        target = ctx.temp("target")
        os.mkdir(target)
        write(os.path.join(target, "keep"), b"x")
        link = ctx.temp("linked")
        os.symlink(target, link)
        expect_error(ctx, ["capture", link, *sample_args(ctx)], 1,
                     r".*linked: is a symbolic link; --force replaces it whole")
        ctx.run_ok("capture", link, "--force", *sample_args(ctx))
        check(not os.path.islink(link) and os.path.isdir(link), "the link became a folder")
        check(os.listdir(target) == ["keep"], "the link's target is untouched")
        # A backslash is an ordinary character of a name here.
        odd = ctx.temp("a\\b")
        out, _ = ctx.run_ok("capture", odd, *sample_args(ctx))
        check(os.path.isdir(odd) and "smbios.bin" in os.listdir(odd),
              "a folder named a\\b holds the files: %s" % os.listdir(ctx.tmp))
        check(("wrote %s/smbios.bin" % odd) in out.decode(), "written: %r" % out)


CASES = {
    "inputs-not-files": case_inputs_not_files,
    "inputs-malformed": case_inputs_malformed,
    "capture-folder-rules": case_capture_folder_rules,
    "plugin-files-not-files": case_plugin_files_not_files,
}
