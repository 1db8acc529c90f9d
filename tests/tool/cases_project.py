"""tavilon-info on the project's own SMBIOS tables (tests/data/smbios/, built by
samples/make_smbios_tables.py): they need no recorded machine data, so these cases run on
every clone."""
import os
import re
import shutil
import subprocess
import sys

from tool_test import SKIP, check, child, json_and_stored, sha_line

TABLES = ["veltran-sm3", "veltran-legacy", "veltran-cut"]

# The walk's note for a table that stops early; the others give none.
NOTES = {
    "veltran-cut": r"structure at offset 0x8A \(type 138\) has length 2, less than 4; "
                   r"walk stopped",
}

# Keys of the collectors' expected files (see the unit suite) and where the tool puts them:
# group (None: the root) and item name.
EXPECTED_ITEMS = {
    "serial": (None, "シリアル番号"),
    "version": (None, "Version"),
    "uuid": (None, "UUID"),
    "wakeup": (None, "Wake-up Type"),
    "chassis": (None, "ケース"),
    "asset": (None, "アセットタグ"),
    "bios.vendor": ("BIOS情報", "製造者"),
    "bios.version": ("BIOS情報", "バージョン"),
    "bios.date": ("BIOS情報", "日付"),
    "bios.size": ("BIOS情報", "サイズ"),
    "board.manufacturer": ("マザーボード情報", "製造者"),
    "board.product": ("マザーボード情報", "型名"),
    "board.version": ("マザーボード情報", "バージョン"),
    "board.serial": ("マザーボード情報", "シリアル番号"),
}


def data_dir(ctx):
    return os.path.join(ctx.source, "tests", "data", "smbios")


def script(ctx):
    return os.path.join(ctx.source, "samples", "make_smbios_tables.py")


def read_expected(path):
    """KEY: "VALUE" lines of an expected file (the values here are plain ASCII)."""
    items = {}
    with open(path, encoding="ascii") as f:
        for line in f.read().splitlines():
            key, _, value = line.partition(": ")
            if value.startswith('"') and value.endswith('"'):
                items[key] = value[1:-1]
    return items


def case_project_tables(ctx):
    """Each table, raw and dump form, gives the pinned JSON and stored form, with the
    items the collectors' expected file names."""
    for name in TABLES:
        outputs = []
        for suffix in (".dmi", ".dump"):
            table = os.path.join(data_dir(ctx), name + suffix)
            out, stored, tree, err = json_and_stored(ctx, ["--smbios", ctx.path(table)],
                                                     name + suffix)
            outputs.append((out, stored))
            if name in NOTES:
                check(re.fullmatch(r"tavilon-info: \S*%s: %s\n" % (re.escape(name + suffix),
                                                                   NOTES[name]), err),
                      "%s: the walk's one note, got %r" % (name + suffix, err))
            else:
                check(err == "", "%s: nothing on stderr, got %r" % (name + suffix, err))
        check(outputs[0] == outputs[1], "%s: the raw table and the dump give different "
              "trees" % name)
        out, stored = outputs[0]
        ctx.compare_expected("project/%s.json" % name, out)
        ctx.compare_expected("project/%s.stored.sha256" % name, sha_line(stored))

        want = read_expected(os.path.join(data_dir(ctx), name + ".expected"))
        for key, (group, item) in EXPECTED_ITEMS.items():
            node = tree if group is None else child(tree, group)
            found = child(node, item) if node else None
            if key in want:
                check(found is not None and found["value"] == want[key],
                      "%s: %s is %r in the expected file, %r in the tree"
                      % (name, key, want[key], found and found["value"]))
            else:
                check(found is None, "%s: %s/%s in the tree, not in the expected file"
                      % (name, group, item))


def case_project_tables_source(ctx):
    """The committed tables are what their script builds, no table is left over, and the
    scripts' --help writes no file."""
    built = ctx.temp("tables")
    subprocess.run([sys.executable, script(ctx), built], check=True)
    made = sorted(os.listdir(built))
    check(made == sorted(n + s for n in TABLES for s in (".dmi", ".dump")),
          "the script builds %s" % made)
    committed = sorted(n for n in os.listdir(data_dir(ctx)) if n.endswith((".dmi", ".dump")))
    check(committed == made, "tests/data/smbios holds %s, the script builds %s"
          % (committed, made))
    for entry in made:
        with open(os.path.join(built, entry), "rb") as a, \
                open(os.path.join(data_dir(ctx), entry), "rb") as b:
            check(a.read() == b.read(), "tests/data/smbios/%s is out of date: run "
                  "samples/make_smbios_tables.py tests/data/smbios" % entry)
    # Both table scripts answer --help and -h with their usage and write nothing.
    for name in ("make_smbios_tables.py", "make_sample_smbios.py"):
        for flag in ("--help", "-h"):
            folder = ctx.temp("help-%s%s" % (name, flag))
            os.makedirs(folder)
            done = subprocess.run([sys.executable, os.path.join(ctx.source, "samples", name),
                                   flag], cwd=folder, capture_output=True, text=True)
            check(done.returncode == 0 and done.stdout.startswith("usage: " + name),
                  "%s %s: exit %d, %r" % (name, flag, done.returncode, done.stdout[:80]))
            check(os.listdir(folder) == [], "%s %s wrote %s" % (name, flag,
                                                                os.listdir(folder)))


def case_project_dmidecode(ctx):
    """The collectors' expected files of the tables against dmidecode's decoding."""
    if not shutil.which("dmidecode"):
        print("dmidecode not found: skipped")
        sys.exit(SKIP)
    checker = os.path.join(ctx.source, "tests", "corpus", "smbios", "check_dmidecode.py")
    done = subprocess.run([sys.executable, checker, "--tables", data_dir(ctx)] + TABLES,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = done.stdout.decode("utf-8", "replace")
    print(text, end="")
    check(done.returncode == 0, "the tables differ from dmidecode")
    check("%d of %d tables agree" % (len(TABLES), len(TABLES)) in text,
          "every table checked")


CASES = {
    "project-tables": case_project_tables,
    "project-tables-source": case_project_tables_source,
    "project-dmidecode": case_project_dmidecode,
}
