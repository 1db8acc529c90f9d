"""tavilon-info inventory: a fleet of capture folders made here (nested, one broken, one
whose texts hold commas, quotes, line breaks and SQL), written as CSV and JSON and checked
against each capture's own --machine replay; on Linux also stored in SQLite and in a
PostgreSQL server this case starts itself."""
import csv
import io
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

from tool_test import SKIP, check, validate

WMI_ASSETS = "\\\\.\\root\\QK_WMI"

# Texts a CSV must quote and a database must store as they are.
AWKWARD = {
    "UserName": "O'Brien, \"Bob\"\nline two",
    "Department": "x'); DROP TABLE items; --",
    "AssetNo": "A-1,\"2\"",
}

OS_REG = ("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavilon\\SystemIdentity]\r\n"
          "\"PlatformId\"=dword:00000002\r\n\"MajorVersion\"=dword:0000000a\r\n"
          "\"MinorVersion\"=dword:00000000\r\n\"BuildNumber\"=dword:00004a65\r\n"
          "\"CSDVersion\"=\"\"\r\n\"ProductType\"=dword:00000001\r\n")

DEFAULT_COLUMNS = [
    "source", "machine_information.model_name", "machine_information.type_name",
    "motherboard_information.manufacturer", "motherboard_information.type_name",
    "machine_information.version", "machine_information.serial_number",
    "machine_information.uuid", "bios_information.manufacturer", "bios_information.version",
    "bios_information.date", "motherboard_information.serial_number", "asset_number",
    "machine_information.asset_tag", "lease_expiry", "user_name", "os",
]


def make_capture(ctx, folder, changes=None, os_reg=False):
    shutil.copytree(ctx.samples, folder)
    if changes:
        path = os.path.join(folder, "wmi.json")
        with open(path, encoding="utf-8") as f:
            wmi = json.load(f)
        wmi["namespaces"][WMI_ASSETS]["QK_AssetInfo"][0].update(changes)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(wmi, f, ensure_ascii=False)
    if os_reg:
        with open(os.path.join(folder, "os.reg"), "w", newline="") as f:
            f.write(OS_REG)


def make_fleet(ctx):
    """root/site-a/floor-1/pc-1, root/site-a/pc-2 (awkward texts, os.reg), root/site-b/bad
    (a broken wmi.json), root/site-b/loop -> root (Linux), root/empty (no capture)."""
    root = ctx.temp("fleet")
    make_capture(ctx, os.path.join(root, "site-a", "floor-1", "pc-1"), {"AssetNo": "VLT-A-1001"})
    make_capture(ctx, os.path.join(root, "site-a", "pc-2"), AWKWARD, os_reg=True)
    os.makedirs(os.path.join(root, "site-b", "bad"))
    with open(os.path.join(root, "site-b", "bad", "wmi.json"), "w") as f:
        f.write("{ not json")
    os.makedirs(os.path.join(root, "empty", "deeper"))
    if ctx.platform == "posix":
        os.symlink(root, os.path.join(root, "site-b", "loop"))
    good = [os.path.join(root, "site-a", "floor-1", "pc-1"), os.path.join(root, "site-a", "pc-2")]
    return root, good, os.path.join(root, "site-b", "bad")


def column_text(tree, path):
    """What a column holds, computed from the tree's JSON: every item whose key is the
    path's last and whose parents, nearest first, have the keys before it."""
    keys = path.split(".")
    out = []
    pending = [(tree, [])]
    while pending:
        item, parents = pending.pop()
        chain = [p["key"] for p in parents] + [item["key"]]
        if chain[-len(keys):] == keys and len(chain) >= len(keys):
            normalized = item.get("normalized")
            out.append(str(normalized) if normalized is not None else (item["value"] or ""))
        pending.extend((c, parents + [item]) for c in reversed(item["children"]))
    return "; ".join(out)


def expected_row(ctx, folder, tree, columns):
    row = []
    for column in columns:
        if column == "source":
            row.append(ctx.path(folder) if ctx.emulator else folder)
        elif column == "os":
            has_os = os.path.exists(os.path.join(folder, "os.reg")) and ctx.platform == "posix"
            row.append("Windows NT 10.0.19045 workstation" if has_os else "")
        else:
            row.append(column_text(tree, column))
    return row


def replay(ctx, folder):
    out, _ = ctx.run_ok("--machine", ctx.path(folder), "--format", "json")
    return json.loads(out)


def read_csv(data, bom=False):
    text = data.decode("utf-8")
    check(text.startswith("\ufeff") == bom, "byte-order mark %s" % ("missing" if bom else "present"))
    check(text.split("\n")[0].endswith("\r") and text.endswith("\r\n"),
          "records are not ended by CR LF")
    return list(csv.reader(io.StringIO(text.lstrip("\ufeff"), newline="")))


def case_inventory_files(ctx):
    root, good, bad = make_fleet(ctx)
    trees = [replay(ctx, g) for g in good]

    # CSV: the default columns, every row against the capture's own replay.
    rc, out, err = ctx.run("inventory", ctx.path(root))
    check(rc == 1, "a broken capture: exit %d, not 1 (stderr %s)" % (rc, err))
    check(ctx.path(bad) in err and "skipped" in err, "the broken capture is not named: " + err)
    check(ctx.path(os.path.join(root, "empty")) not in err, "an empty folder was named: " + err)
    records = read_csv(out)
    check(records[0] == DEFAULT_COLUMNS, "header %r" % records[0])
    want = [expected_row(ctx, g, t, DEFAULT_COLUMNS) for g, t in zip(good, trees)]
    check(records[1:] == want, "CSV rows:\n%r\nexpected:\n%r" % (records[1:], want))
    check(any(AWKWARD["UserName"] in r[DEFAULT_COLUMNS.index("user_name")] for r in records),
          "the quoted user name did not come back")

    # --columns and --excel; a capture folder given itself; nothing skipped: exit 0.
    columns = ["machine_information.serial_number", "asset_number", "source"]
    out, _ = ctx.run_ok("inventory", "--excel", "--columns", ",".join(columns),
                        ctx.path(good[1]), ctx.path(good[0]))
    records = read_csv(out, bom=True)
    check(records == [columns] + [expected_row(ctx, g, t, columns)
                                  for g, t in [(good[1], trees[1]), (good[0], trees[0])]],
          "--columns rows %r" % records)

    # JSON: the document and each tree as --machine answers it.
    rc, out, err = ctx.run("inventory", "--format", "json", ctx.path(root))
    check(rc == 1, "json: exit %d" % rc)
    document = validate("inventory", json.loads(out))
    check(document["schema"] == "tavilon-info/inventory/1", "schema %r" % document.get("schema"))
    check([m["source"] for m in document["machines"]] == [ctx.path(g) for g in good],
          "json sources %r" % [m["source"] for m in document["machines"]])
    check([m["tree"] for m in document["machines"]] == trees, "json trees differ from the replays")
    out, _ = ctx.run_ok("inventory", "--format", "json", "--compact", ctx.path(good[0]))
    check(out.count(b"\n") == 1 and json.loads(out)["machines"][0]["tree"] == trees[0],
          "--compact document")

    # Wrong usage, and sources that hold nothing.
    for args, status, text in [
            (["inventory"], 2, "SOURCE"),
            (["inventory", "--columns", "serial_numbr", ctx.path(root)], 2, "serial_numbr"),
            (["inventory", "--excel", "--format", "json", ctx.path(root)], 2, "--excel"),
            (["inventory", "--jobs", "0", ctx.path(root)], 2, "--jobs"),
            (["inventory", ctx.path(os.path.join(root, "empty"))], 1, "holds no capture folder"),
            (["inventory", ctx.path(ctx.temp("none"))], 1, "no such folder")]:
        rc, out, err = ctx.run(*args)
        check(rc == status and text in err, "%r: exit %d, stderr %r" % (args, rc, err))


# ---- databases ------------------------------------------------------------------------------

def fnv_hash(folder):
    h = 14695981039346656037
    for name in ("smbios.bin", "wmi.json", "bios-ext.json", "registry.reg", "os.reg"):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        data = open(path, "rb").read()
        for b in name.encode() + b"\0" + struct.pack("<Q", len(data)) + data:
            h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def check_database(ctx, target, query):
    """The import into target (a SQLite file or a postgresql:// address); query(sql,
    params) answers rows of texts."""
    root, good, bad = make_fleet(ctx)
    trees = [replay(ctx, g) for g in good]
    rc, out, err = ctx.run("inventory", "--db", target, ctx.path(root))
    check(rc == 1 and bad in err and out == b"", "import: exit %d, stdout %r, stderr %s" % (rc, out, err))
    rows = query("SELECT source, content_hash, os_identity, imported FROM machines ORDER BY source", ())
    check([r[:3] for r in rows] == [(g, fnv_hash(g), "Windows NT 10.0.19045 workstation"
                                     if os.path.exists(os.path.join(g, "os.reg")) else None)
                                    for g in good], "machines %r" % rows)
    # The view equals the CSV.
    rc, csv_out, _ = ctx.run("inventory", ctx.path(root))
    records = read_csv(csv_out)
    names = ", ".join('"%s"' % c.replace(".", "_") for c in DEFAULT_COLUMNS)
    view = query("SELECT %s FROM machine_summary ORDER BY source" % names, ())
    check([list(r) for r in view] == records[1:], "machine_summary:\n%r\nCSV:\n%r" % (view, records[1:]))
    # The serial and asset numbers of one machine found by SQL equal its CSV row.
    mark = "?" if "sqlite" in target else "%s"
    serial = query("SELECT s.value FROM items s JOIN machines m ON m.id = s.machine "
                   "JOIN items p ON p.machine = s.machine AND p.id = s.parent "
                   "WHERE m.source = %s AND s.key = 'serial_number' "
                   "AND p.key = 'machine_information'" % mark, (good[1],))
    assets = query("SELECT a.value FROM items a JOIN machines m ON m.id = a.machine "
                   "WHERE m.source = %s AND a.key = 'asset_number' ORDER BY a.id" % mark,
                   (good[1],))
    row = records[2]
    check(row[0] == good[1] and [r[0] for r in serial] ==
          [row[DEFAULT_COLUMNS.index("machine_information.serial_number")]] and
          "; ".join(r[0] for r in assets) == row[DEFAULT_COLUMNS.index("asset_number")],
          "by SQL: serial %r, assets %r; CSV row %r" % (serial, assets, row))
    # Texts with quotes and SQL are stored as they are.
    stored = query("SELECT value FROM items WHERE key IN ('user_name', 'department', "
                   "'asset_number') AND value IN (%s)" % ", ".join(
                       [mark] * 3), tuple(AWKWARD.values()))
    check(sorted(r[0] for r in stored) == sorted(AWKWARD.values()), "stored texts %r" % stored)
    count = query("SELECT count(*) FROM items", ())[0][0]
    check(int(count) == sum(len(flat(t)) for t in trees), "items %r" % count)
    # Again: nothing changed, nothing replaced; then one capture changes.
    time.sleep(1.1)
    ctx.run("inventory", "--db", target, ctx.path(root))
    again = query("SELECT source, content_hash, os_identity, imported FROM machines ORDER BY source", ())
    check(again == rows, "an unchanged import replaced rows: %r then %r" % (rows, again))
    make_changed = os.path.join(good[0], "wmi.json")
    with open(make_changed, encoding="utf-8") as f:
        wmi = json.load(f)
    wmi["namespaces"][WMI_ASSETS]["QK_AssetInfo"][0]["AssetNo"] = "VLT-A-2002"
    with open(make_changed, "w", encoding="utf-8") as f:
        json.dump(wmi, f, ensure_ascii=False)
    ctx.run("inventory", "--db", target, ctx.path(root))
    after = query("SELECT source, content_hash, imported FROM machines ORDER BY source", ())
    check(after[0][1] == fnv_hash(good[0]) and after[0][2] != rows[0][3] and
          after[1][2] == rows[1][3], "the changed capture: %r" % after)
    assets = query("SELECT i.value FROM items i JOIN machines m ON m.id = i.machine WHERE "
                   "m.source = %s AND i.key = 'asset_number' ORDER BY i.id" % mark, (good[0],))
    check([a[0] for a in assets] == ["VLT-A-2002", "VLT-A-003102"], "assets after %r" % assets)
    check(int(query("SELECT count(*) FROM items", ())[0][0]) == int(count), "items were added twice")


def flat(tree):
    out, pending = [], [tree]
    while pending:
        item = pending.pop()
        out.append(item)
        pending.extend(item["children"])
    return out


def need_linux(ctx):
    if ctx.platform != "posix":
        print("the databases are Linux-only: skipped on this build")
        sys.exit(SKIP)


def case_inventory_sqlite(ctx):
    need_linux(ctx)
    target = ctx.temp("fleet.sqlite")

    def query(sql, params):
        with sqlite3.connect(target) as db:
            return db.execute(sql, params).fetchall()

    check_database(ctx, target, query)
    # A database of a newer schema is refused and left as it was.
    with sqlite3.connect(target) as db:
        db.execute("UPDATE meta SET value = '2' WHERE name = 'schema'")
    state = "SELECT (SELECT group_concat(source || content_hash || imported) FROM machines), " \
            "(SELECT count(*) FROM items)"
    before = query(state, ())
    rc, _, err = ctx.run("inventory", "--db", target, ctx.samples)
    check(rc == 1 and "newer" in err, "newer schema: exit %d, %s" % (rc, err))
    check(query(state, ()) == before, "the refused database was changed")
    check(query("SELECT value FROM meta WHERE name = 'schema'", ()) == [("2",)], "version changed")


def case_inventory_postgres(ctx):
    need_linux(ctx)
    with PostgresServer(ctx) as server:
        def query(sql, params):
            return server.query(sql, params)

        check_database(ctx, server.address, query)
        server.query("UPDATE meta SET value = '2' WHERE name = 'schema'", ())
        rc, _, err = ctx.run("inventory", "--db", server.address, ctx.samples)
        check(rc == 1 and "newer" in err and "password" not in err,
              "newer schema: exit %d, %s" % (rc, err))


class PostgresServer:
    """A PostgreSQL server of its own in a temporary folder, run by an unprivileged user on
    a free port of 127.0.0.1, stopped and removed at the end."""

    def __init__(self, ctx):
        self.ctx = ctx
        bins = sorted(d for d in os.listdir("/usr/lib/postgresql") if d.isdigit()) \
            if os.path.isdir("/usr/lib/postgresql") else []
        if not bins or not shutil.which("psql"):
            print("PostgreSQL is not installed (scripts/setup.sh installs it): skipped")
            sys.exit(SKIP)
        self.bin = os.path.join("/usr/lib/postgresql", bins[-1], "bin")
        self.folder = tempfile.mkdtemp(prefix="tavilon-pg-")
        os.chmod(self.folder, 0o755)
        self.data = os.path.join(self.folder, "data")
        import socket
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.user = None
        if os.geteuid() == 0:
            self.user = "nobody"
        self.address = "postgresql://tavilon@127.0.0.1:%d/fleet" % self.port

    def as_user(self, command):
        if self.user:
            return ["runuser", "-u", self.user, "--"] + command
        return command

    def __enter__(self):
        if self.user:
            shutil.chown(self.folder, self.user)
        done = subprocess.run(self.as_user([os.path.join(self.bin, "initdb"), "-D", self.data,
                                            "-U", "tavilon", "-A", "trust", "-E", "UTF8",
                                            "--no-locale"]),
                              capture_output=True, text=True, timeout=120)
        check(done.returncode == 0, "initdb: " + done.stderr)
        done = subprocess.run(self.as_user([
            os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-l",
            os.path.join(self.folder, "log"), "-w", "-t", "60", "-o",
            "-c listen_addresses=127.0.0.1 -p %d -k %s -c fsync=off" % (self.port, self.folder),
            "start"]), capture_output=True, text=True, timeout=120)
        check(done.returncode == 0, "pg_ctl start: " + done.stderr + done.stdout)
        done = subprocess.run(["psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "tavilon",
                               "-d", "postgres", "-c", "CREATE DATABASE fleet"],
                              capture_output=True, text=True, timeout=60)
        check(done.returncode == 0, "CREATE DATABASE: " + done.stderr)
        return self

    def __exit__(self, *exc):
        subprocess.run(self.as_user([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m",
                                     "fast", "-w", "stop"]), capture_output=True, timeout=120)
        shutil.rmtree(self.folder, ignore_errors=True)

    def query(self, sql, params):
        """Rows of texts (None for null), the parameters passed to psql as variables, never
        put into the statement's text."""
        args = ["psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "tavilon", "-d", "fleet",
                "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-F", "\x1f", "-R", "\x1e",
                "-P", "null=<<null>>"]
        names = []
        for i, p in enumerate(params):
            args += ["-v", "p%d=%s" % (i, p)]
            names.append(":'p%d'" % i)
        statement = sql % tuple(names) if names else sql
        done = subprocess.run(args, input=statement, capture_output=True, text=True, timeout=60)
        check(done.returncode == 0, "psql: %s\n%s" % (statement, done.stderr))
        text = done.stdout
        if text.endswith("\n"):
            text = text[:-1]
        rows = []
        for record in text.split("\x1e") if text else []:
            rows.append(tuple(None if f == "<<null>>" else f for f in record.split("\x1f")))
        return rows


CASES = {
    "inventory-files": case_inventory_files,
    "inventory-sqlite": case_inventory_sqlite,
    "inventory-postgres": case_inventory_postgres,
}
