"""tavilon-info file: the file services over Wine's own executables (about 1,450 real PE
and NE files) and over small fixtures.

The answers of the Windows build under Wine (the system's own version library) are
recorded in expected/file/*.json.gz; both builds must give them byte for byte. The files
are named as Z: paths on both builds (the Linux build maps Z: to / with --drive), times
are taken in UTC. The recording holds only what the packages' own contents decide, and
belongs to their versions: on other versions the real-file cases say so and are skipped
(record again with --update on the Windows build). What the machine made when it
installed them is compared against the machine instead: every last-write time against
the file's own time, and the size of every file no package owns (Wine's zlib1.dll, which
its package's install script writes from libz-mingw-w64's, the Wine prefix's files)
against the file's own size.
"""
import datetime
import gzip
import json
import os
import shutil
import subprocess
import sys

from tool_test import Failure, SKIP, check, validate

# Each folder with the packages whose contents its files come from: Wine's, and the MinGW
# zlib that Wine's install script copies in as zlib1.dll.
WINE_FOLDERS = {
    "i386": ("/usr/lib/i386-linux-gnu/wine/i386-windows", ["libwine:i386", "libz-mingw-w64"]),
    "x86_64": ("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows",
               ["libwine:amd64", "libz-mingw-w64"]),
}
EXPECTED = "file"
KEYS = ["path", "exists", "kind", "size", "last_write", "link_time_stamp", "checksum",
        "file_version", "product_version", "language", "code_page", "file_version_numbers",
        "texts", "flags"]
TEXT_KEYS = ["Comments", "CompanyName", "ProductName", "LegalCopyright", "FileDescription",
             "InternalName", "LegalTrademarks", "PrivateBuild", "SpecialBuild", "FileVersion",
             "ProductVersion"]


def z_path(folder):
    return "Z:" + folder


def run_file(ctx, *args):
    os.environ["TZ"] = "UTC"
    extra = [] if ctx.emulator else ["--drive=Z=/"]
    rc, out, err = ctx.run("file", *args, *extra)
    check(rc == 0, "file %s: exit %d, stderr:\n%s" % (" ".join(args), rc, err))
    return out


def package_versions(packages):
    """"NAME VERSION, ..." of the packages, or "" when one of them is not installed."""
    versions = []
    for package in packages:
        try:
            version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                     capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return ""
        if not version:
            return ""
        versions.append("%s %s" % (package, version))
    return ", ".join(versions)


def owned_by_packages(paths):
    """The paths among these that an installed package holds (dpkg -S)."""
    done = subprocess.run(["dpkg-query", "-S"] + list(paths), capture_output=True, text=True)
    owned = set()
    for line in done.stdout.splitlines():
        _, _, listed = line.partition(": ")
        owned.update(p.strip() for p in listed.split(","))
    return owned


def dos_time_text(seconds):
    """A file time as the tool shows it under TZ=UTC: ISO 8601 with the offset, the MS-DOS
    date's even second; None where that date cannot hold it."""
    t = datetime.datetime.fromtimestamp(int(seconds) & ~1, datetime.timezone.utc)
    if not 1980 <= t.year <= 2107:
        return None
    return t.strftime("%Y-%m-%dT%H:%M:%S+00:00")


def against_machine(objects, files, owned):
    """Checks what the machine made at install (every last-write time; the size of a file
    no package owns) against the files themselves, then leaves it out of the objects, so
    that what remains is what the packages' contents decide."""
    for o, path in zip(objects, files):
        st = os.stat(path)
        check(o["last_write"] == dos_time_text(st.st_mtime),
              "%s: last write %s, the file's own time %s"
              % (path, o["last_write"], dos_time_text(st.st_mtime)))
        check(o["size"] == st.st_size, "%s: size %s, the file's own size %d"
              % (path, o["size"], st.st_size))
        o["last_write"] = None
        if path not in owned:
            o["size"] = None


def recorded_form(objects):
    return ("\n".join(json.dumps(o, ensure_ascii=False) for o in objects) + "\n").encode("utf-8")


def check_shape(objects):
    validate("file", objects)
    for o in objects:
        check(list(o) == KEYS, "keys %s" % list(o))
        check(list(o["texts"]) == TEXT_KEYS, "text keys %s" % list(o["texts"]))


def compare_recorded(ctx, name, data, version):
    """The objects (one JSON line each) against expected/file/NAME.json.gz, recorded with
    the versions of the packages they come from."""
    path = os.path.join(ctx.expected, EXPECTED, name + ".json.gz")
    stamp = os.path.join(ctx.expected, EXPECTED, name + ".version")
    if ctx.update:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with gzip.GzipFile(path, "wb", mtime=0) as f:
            f.write(data)
        with open(stamp, "w") as f:
            f.write(version + "\n")
        print("updated", path)
        return
    check(os.path.exists(path), "no recording %s (run the Windows build with --update)" % path)
    with open(stamp) as f:
        recorded = f.read().strip()
    if recorded != version:
        print("recorded for Wine packages %s, this machine has %s: skipped" % (recorded, version))
        sys.exit(SKIP)
    with gzip.open(path, "rb") as f:
        want = f.read()
    if want != data:
        got = os.path.join(os.getcwd(), name + ".json.got")
        with open(got, "wb") as f:
            f.write(data)
        a = [json.loads(line) for line in want.decode("utf-8").splitlines()]
        b = [json.loads(line) for line in data.decode("utf-8").splitlines()]
        for x, y in zip(a, b):
            if x != y:
                raise Failure("first difference:\n  recorded %s\n  answered %s\n(all in %s)"
                              % (json.dumps(x, ensure_ascii=False),
                                 json.dumps(y, ensure_ascii=False), got))
        raise Failure("%d objects recorded, %d answered (written to %s)" % (len(a), len(b), got))


def wine_folder_case(key):
    def case(ctx):
        folder, packages = WINE_FOLDERS[key]
        version = package_versions(packages)
        if not os.path.isdir(folder) or not version:
            print("%s (%s) is not installed: skipped" % (folder, ", ".join(packages)))
            sys.exit(SKIP)
        out = run_file(ctx, "--format", "json", z_path(folder))
        objects = json.loads(out.decode("utf-8"))
        names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
        check([os.path.basename(o["path"].replace("\\", "/")) for o in objects] == names,
              "one object per file, in name order")
        check_shape(objects)
        with_version = [o for o in objects if o["flags"] & 0x2]
        check(len(with_version) > 200, "only %d files with version data" % len(with_version))
        files = [os.path.join(folder, n) for n in names]
        owned = owned_by_packages(files)
        check(len(owned) > len(files) - 10, "only %d of %d files owned by a package"
              % (len(owned), len(files)))
        against_machine(objects, files, owned)
        print("times of %d files and sizes of %d files no package owns agree with the "
              "files" % (len(files), len(files) - len(owned)))
        compare_recorded(ctx, "wine-" + key, recorded_form(objects), version)
    return case


# The Windows suites' Wine environment, with which the Linux build's prefix case makes
# a prefix of its own.
WINE_ENV = os.path.join("scripts", "wine-env.sh")


def make_wine_prefix(ctx, prefix):
    """A fresh Wine prefix as the Windows suites make theirs; false when Wine cannot."""
    script = 'source "$1"; wine_start; rc=$?; wine_stop; exit $rc'
    env = dict(os.environ, TAVILON_WINEPREFIX=prefix)
    env.pop("WINEPREFIX", None)
    done = subprocess.run(["bash", "-c", script, "bash", os.path.join(ctx.source, WINE_ENV)],
                          env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, timeout=240)
    if done.returncode != 0:
        print(done.stderr, end="")
    return done.returncode == 0


def case_file_wine_prefix(ctx):
    """The 16-bit NE files (and the rest) of a Wine prefix's system folders, every one made
    when the prefix was: their times and sizes against the files. The Windows build reads
    the prefix it runs in; the Linux build makes one of its own (and needs Wine for it)."""
    if ctx.emulator:
        prefix = os.environ.get("WINEPREFIX") or os.path.join(ctx.source, "build", "wineprefix")
    else:
        if not shutil.which("wineboot") or not shutil.which("wineserver"):
            print("Wine is not installed, so no prefix can be made to read: skipped")
            sys.exit(SKIP)
        prefix = ctx.temp("wineprefix")
        check(make_wine_prefix(ctx, prefix), "no Wine prefix could be made at %s" % prefix)
    windows = os.path.abspath(os.path.join(prefix, "drive_c", "windows"))
    check(os.path.isdir(os.path.join(windows, "syswow64")), "no syswow64 in %s" % prefix)
    version = package_versions(["libwine:i386"])
    objects = []
    for sub in ("system", "syswow64"):
        folder = os.path.join(windows, sub)
        out = run_file(ctx, "--format", "json", z_path(folder))
        found = json.loads(out.decode("utf-8"))
        names = [os.path.basename(o["path"].replace("\\", "/")) for o in found]
        against_machine(found, [os.path.join(folder, n) for n in names], set())
        for o, name in zip(found, names):
            o["path"] = sub + "/" + name
            objects.append(o)
    ne = [o for o in objects if o["kind"] == 1]
    check(len(ne) >= 40, "only %d NE files" % len(ne))
    check(any(o["flags"] & 0x2 for o in ne), "no NE file with version data")
    compare_recorded(ctx, "wine-prefix", recorded_form(objects), version)


def case_file_damaged(ctx):
    """Damaged PE and NE files (tests/tool/make_damaged_executables.py writes them): the
    answers of the Windows build under Wine, recorded in expected/file/damaged.json.gz,
    from both builds. Where the system's version library would read or write outside what
    it was given (a resource past the file's end or outside its section, a root node longer
    than the resource), the file has no version information on both."""
    folder = ctx.temp("damaged")
    subprocess.run([sys.executable, os.path.join(ctx.source, "tests", "tool",
                                                 "make_damaged_executables.py"), folder],
                   check=True, stdout=subprocess.DEVNULL)
    objects = json.loads(run_file(ctx, "--format", "json", z_path(folder)).decode("utf-8"))
    check_shape(objects)
    names = sorted(os.listdir(folder))
    for o in objects:
        o["path"] = os.path.basename(o["path"].replace("\\", "/"))
    check([o["path"] for o in objects] == names, "one object per file, in name order")
    sound = {o["path"]: o for o in objects}
    for name in ("pe-sound.dll", "ne-sound.exe"):
        check(sound[name]["file_version"] == "1.2.3.4" and
              sound[name]["texts"]["FileVersion"] == "1.2.3.4", "%s: %r" % (name, sound[name]))
    # Sizes that cannot be allocated (an NE alignment shift of 31, a PE resource of 1 GiB
    # and more) mean no version information; the run ends well and its output file is
    # put in place, with nothing left beside it.
    for name in ("ne-shift-31.exe", "pe-data-size-40000000.dll", "pe-data-size-7fffffff.dll"):
        check(sound[name]["exists"] and sound[name]["file_version"] is None,
              "%s: %r" % (name, sound[name]))
    out = ctx.temp("damaged.json")
    for name in ("ne-shift-31.exe", "pe-data-size-40000000.dll"):
        run_file(ctx, "--format", "json", "-o", ctx.path(out), z_path(os.path.join(folder, name)))
        check(json.load(open(out))[0]["file_version"] is None, "%s written to -o" % name)
    left = [n for n in os.listdir(ctx.tmp) if n.startswith("damaged.json.")]
    check(not left, "nothing beside the output: %s" % left)
    data = ("\n".join(json.dumps(o, ensure_ascii=False) for o in objects) + "\n").encode("utf-8")
    compare_recorded(ctx, "damaged", data, package_versions(["libwine:i386"]))


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def case_file_exiftool(ctx):
    """A third opinion: exiftool's version numbers, texts and link time stamps of the i386
    files. exiftool takes the first language of a resource where the system takes the
    user's (Japanese here): only files whose translation is the first one are compared."""
    folder, _ = WINE_FOLDERS["i386"]
    if not os.path.isdir(folder):
        sys.exit(SKIP)
    try:
        # -ext '*': every file, not only those whose extension exiftool knows (648 of 754).
        peer = subprocess.run(["exiftool", "-j", "-n", "-q", "-fast2", "-ext", "*", folder],
                              capture_output=True, check=True, timeout=300).stdout
    except (OSError, subprocess.CalledProcessError):
        print("exiftool is not installed: skipped")
        sys.exit(SKIP)
    theirs = {os.path.basename(e["SourceFile"]): e for e in json.loads(peer.decode("utf-8"))}
    ours = json.loads(run_file(ctx, "--format", "json", z_path(folder)).decode("utf-8"))
    check(len(theirs) == len(ours), "exiftool read %d files, tavilon-info %d"
          % (len(theirs), len(ours)))
    compared = texts = 0
    for o in ours:
        name = os.path.basename(o["path"].replace("\\", "/"))
        e = theirs.get(name)
        if e is None or o["kind"] != 3:
            continue
        stamp = e.get("TimeStamp")
        if o["link_time_stamp"] is not None and stamp:
            t = datetime.datetime.fromtimestamp(o["link_time_stamp"], datetime.timezone.utc)
            check(t.strftime("%Y:%m:%d %H:%M:%S+00:00") == stamp,
                  "%s: link time stamp %s, exiftool %s" % (name, t, stamp))
        if "FileVersionNumber" not in e:
            check(o["file_version"] is None, "%s: a version exiftool does not see" % name)
            continue
        check(o["file_version"] == e["FileVersionNumber"],
              "%s: file version %s, exiftool %s" % (name, o["file_version"],
                                                    e["FileVersionNumber"]))
        check(o["product_version"] == e["ProductVersionNumber"],
              "%s: product version %s, exiftool %s" % (name, o["product_version"],
                                                       e["ProductVersionNumber"]))
        compared += 1
        language = "%04X" % o["language"] if o["language"] is not None else None
        if language != str(e.get("LanguageCode", "")).upper():
            continue
        for key in TEXT_KEYS:
            if o["texts"][key] and key in e:
                # exiftool's JSON gives a text that looks like a number as that number.
                same = (o["texts"][key] == e[key] if isinstance(e[key], str)
                        else as_number(o["texts"][key]) == e[key])
                check(same,
                      "%s: %s %r, exiftool %r" % (name, key, o["texts"][key], e[key]))
                texts += 1
    check(compared > 200 and texts > 1000,
          "compared only %d versions and %d texts" % (compared, texts))
    print("versions of %d files and %d texts agree with exiftool" % (compared, texts))


def case_file_fixtures(ctx):
    """The text form, missing files, folders and the usage errors, on built files."""
    folder = ctx.temp("fixtures")
    os.makedirs(os.path.join(folder, "sub"))
    with open(os.path.join(folder, "b.txt"), "wb") as f:
        f.write(b"plain text\n")
    with open(os.path.join(folder, "a.exe"), "wb") as f:
        f.write(b"MZ" + b"\0" * 0x3A + b"\x40\0\0\0" + b"\x90" * 64)
    os.utime(os.path.join(folder, "a.exe"), (1262347205, 1262347205))  # 2010-01-01 12:00:05
    os.utime(os.path.join(folder, "b.txt"), (3600, 3600))  # 1970: no MS-DOS date
    out = run_file(ctx, ctx.path(folder), ctx.path(os.path.join(folder, "missing.dll")))
    text = out.decode("utf-8")
    base = ctx.path(folder)
    # Names join the folder with the separator its path shows.
    want = [base + "/a.exe", "    exists: yes", "    kind: 0", "    size: 128",
            "    last write: 2010/01/01 12:00:04", "    flags: 0x41",
            base + "/b.txt", "    exists: yes", "    kind: -1", "    size: 11",
            "    flags: 0x40",
            ctx.path(os.path.join(folder, "missing.dll")), "    exists: no", "    kind: -1",
            "    flags: 0x0"]
    check(text.splitlines() == want, "text form:\n%s" % text)
    objects = json.loads(run_file(ctx, "--format", "json", ctx.path(folder)).decode("utf-8"))
    check_shape(objects)
    check([o["kind"] for o in objects] == [0, -1], "kinds %s" % [o["kind"] for o in objects])
    check(objects[1]["last_write"] is None and objects[1]["size"] == 11, "b.txt %s" % objects[1])
    check(run_file(ctx, "--format", "json", ctx.path(os.path.join(folder, "sub"))) == b"[]\n",
          "an empty folder gives an empty array")
    rc, _, err = ctx.run("file")
    check(rc == 2 and "PATH" in err, "no PATH: exit %d, %s" % (rc, err))
    rc, _, err = ctx.run("file", "--format", "stored", "x")
    check(rc == 2, "--format stored is not a form of file: exit %d" % rc)


CASES = {
    "file-wine-i386": wine_folder_case("i386"),
    "file-wine-x86_64": wine_folder_case("x86_64"),
    "file-wine-prefix": case_file_wine_prefix,
    "file-exiftool": case_file_exiftool,
    "file-fixtures": case_file_fixtures,
    "file-damaged": case_file_damaged,
}
