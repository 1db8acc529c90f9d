"""tavilon-info drivers: the driver report over a fixture folder named by Z: paths (the
Linux build maps Z: to / with --drive), in the text, JSON and stored forms. Entries are
absolute here: the searches under the Windows folder are covered by the unit suite, whose
fixture tree works on both builds."""
import json
import os
import shutil

import tool_test
from tool_test import check

REAL_DRIVER = "/usr/lib/i386-linux-gnu/wine/i386-windows/advapi32.dll"
FILE_CHILDREN = ["更新日時", "サイズ", "Link Date", "ファイルバージョン", "言語", "バージョン",
                 "会社名", "Copyright", "製品名", "説明"]


def z(path):
    return "Z:" + os.path.abspath(path)


def run(ctx, *args):
    os.environ["TZ"] = "UTC"  # the last-write times and their offsets
    extra = [] if ctx.emulator else ["--drive=Z=/"]
    return ctx.run("drivers", *args, *extra)


def run_ok(ctx, *args):
    rc, out, err = run(ctx, *args)
    check(rc == 0, "drivers %s: exit %d, stderr:\n%s" % (" ".join(args), rc, err))
    return out


def fixture(ctx):
    folder = ctx.temp("drivers")
    os.makedirs(folder)
    if os.path.exists(REAL_DRIVER):
        shutil.copyfile(REAL_DRIVER, os.path.join(folder, "real.sys"))
    else:
        with open(os.path.join(folder, "real.sys"), "wb") as f:
            f.write(b"MZ" + b"\0" * 200)
    with open(os.path.join(folder, "plain.dll"), "wb") as f:
        f.write(b"not an executable\n")
    return folder


def case_drivers_folder(ctx):
    folder = fixture(ctx)
    real, plain, missing = (z(os.path.join(folder, n)) for n in ("real.sys", "plain.dll",
                                                                  "missing.sys"))
    listing = "%s, *star,%s ,, %s," % (real, missing, plain)
    tree = json.loads(run_ok(ctx, "--format", "json", listing).decode("utf-8"))
    check(tree["name"] == "Drivers" and tree["value"] == listing, "root %r" % tree["name"])
    # The file entries are named by the list; every name of the report has its key.
    tool_test.validate("drivers", tree)
    tool_test.check_json_items(tree, "tavilon-info/drivers/1", keyed=False)
    check([c["key"] for c in tree["children"]] == [None] * 4, "file entries have no key")
    check(all(c["key"] for f in tree["children"] for c in f["children"]), "file facts keyed")
    rows = [(c["name"], c["value"], c["attributes"]) for c in tree["children"]]
    check(rows == [(real, "", 0), ("*star", "", 0), (missing, "見つかりません", 32),
                   (plain, "", 0)], "items %s" % rows)
    first = tree["children"][0]
    names = [c["name"] for c in first["children"]]
    if os.path.exists(REAL_DRIVER):
        check(names == FILE_CHILDREN, "children of a versioned file: %s" % names)
        values = {c["name"]: c["value"] for c in first["children"]}
        check(values["言語"] == "English(1033-1200)", "language %r" % values["言語"])
        check(values["サイズ"] == "%d Byte(s)" % os.path.getsize(REAL_DRIVER),
              "size %r" % values["サイズ"])
        sizes = [c["normalized"] for c in first["children"] if c["key"] == "size"]
        check(sizes == [os.path.getsize(REAL_DRIVER)], "size in bytes %r" % sizes)
        written = [c for c in first["children"] if c["key"] == "last_write"][0]
        check(written["normalized"] == written["value"].replace("/", "-").replace(" ", "T") +
              "+00:00", "last write in ISO 8601: %r" % written)
        check(values["会社名"] == "Microsoft Corporation", "company %r" % values["会社名"])
    plain_children = [c["name"] for c in tree["children"][3]["children"]]
    check(plain_children == ["更新日時", "サイズ"], "a file without a header: %s"
          % plain_children)

    # The stored form holds the same tree; the text form shows every item.
    stored_path = ctx.temp("drivers.bin")
    run_ok(ctx, "--format", "stored", "--output", ctx.path(stored_path), listing)
    with open(stored_path, "rb") as f:
        stored = tool_test.decode_stored(f.read())
    tool_test.compare_stored_with_json(stored, tree)
    text = run_ok(ctx, listing).decode("utf-8")
    for needle in ("■ Drivers", "*star", "見つかりません", "Link Date"):
        check(needle in text, "%r not in the text form:\n%s" % (needle, text))
    rc, _, err = run(ctx, "--format", "stored", listing)
    check(rc == 2 and "--output" in err, "stored without --output: exit %d" % rc)


def case_drivers_image_path(ctx):
    folder = fixture(ctx)
    base = z(os.path.join(folder, "real"))
    listing = "%s.sys, %s.SYS, %s" % (base, base, z(os.path.join(folder, "plain")))
    tree = json.loads(run_ok(ctx, "--format", "json", "--image-path", listing).decode("utf-8"))
    names = [c["name"] for c in tree["children"]]
    check(names == [base + ".sys", z(os.path.join(folder, "plain")) + ".dll"],
          "found once each, missing ones left out: %s" % names)
    tree = json.loads(run_ok(ctx, "--format", "json", "--image-path",
                             z(os.path.join(folder, "none"))).decode("utf-8"))
    check(tree["children"] == [], "nothing for a missing file: %s" % tree["children"])


def case_drivers_empty(ctx):
    for mode in ([], ["--image-path"]):
        tree = json.loads(run_ok(ctx, "--format", "json", *mode, "").decode("utf-8"))
        check([(c["name"], c["value"]) for c in tree["children"]] ==
              [("ドライバ一覧がありません", "")], "empty list: %s" % tree["children"])
    rc, _, err = run(ctx)
    check(rc == 2 and "LIST" in err, "no LIST: exit %d, %s" % (rc, err))


CASES = {
    "drivers-folder": case_drivers_folder,
    "drivers-image-path": case_drivers_image_path,
    "drivers-empty": case_drivers_empty,
}
