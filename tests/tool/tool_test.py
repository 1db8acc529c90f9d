#!/usr/bin/env python3
"""End-to-end tests of tavilon-info, run by CTest on both builds.

    tool_test.py --tool PATH [--emulator CMD] --platform posix|windows --source DIR
                 [--corpus DIR] [--update] CASE

The Windows build runs the tool under the emulator (Wine); its paths are then handed over
as Z: paths. Expected outputs live in tests/tool/expected/ and are the same for both
builds, except for the sample capture, whose registry.reg only the POSIX build uses.
--update rewrites the expected files from the tool's output instead of comparing (check
the result against dmidecode and by reading before committing it).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings

SKIP = 77

# Corpus tables whose JSON and stored form are pinned in expected/corpus/.
PINNED_TABLES = [
    "Lenovo-ThinkPad-T480s.dump",
    "Dell-PowerEdge-R630.dmi",
    "Microsoft-HyperV-Gen1-VM.dmi",
    "Dell-PowerEdge-8450.dump",
    "Dell-Latitude-D610.dump",
    "HP-ProLiant-DL385-G2.dump",
    "Beelink-EQ12.dmi",
    "VMware-Virtual-Platform-2017.dmi",
    "Microsoft-Surface-Laptop-3.dmi",
    "Toshiba-Satellite-Pro-L70-A.dump",
]

ROOT_NAME = "機種情報"


class Failure(Exception):
    pass


def corpus_required():
    """Where the corpus is expected (TAVILON_REQUIRE_CORPUS set to anything but "0", as
    scripts/test.sh does when the shared data folder is there; without that setting,
    CI=true), a missing corpus is a failure, not a skip."""
    required = os.environ.get("TAVILON_REQUIRE_CORPUS", "")
    return required != "0" if required else os.environ.get("CI") == "true"


def check(condition, message):
    if not condition:
        raise Failure(message)


class Context:
    def __init__(self, args):
        self.tool = args.tool
        self.emulator = args.emulator.split() if args.emulator else []
        self.platform = args.platform
        self.source = args.source
        self.corpus = args.corpus if args.corpus and os.path.isdir(args.corpus) else ""
        self.update = args.update
        self.expected = os.path.join(self.source, "tests", "tool", "expected")
        self.samples = os.path.join(self.source, "samples", "machine")
        self.tmp = tempfile.mkdtemp(prefix="tavilon-tool-")

    def path(self, p):
        """A path as the tool takes it."""
        p = os.path.abspath(p)
        return "Z:" + p if self.emulator else p

    def run(self, *args, timeout=120):
        # Output goes to files, not pipes: a Wine service that the program starts (the WMI
        # service on its first query) inherits the program's handles and outlives it, and
        # a pipe would then never reach its end.
        command = self.emulator + [self.tool] + list(args)
        with tempfile.TemporaryFile(dir=self.tmp) as out, \
                tempfile.TemporaryFile(dir=self.tmp) as err:
            done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=timeout)
            out.seek(0)
            err.seek(0)
            return done.returncode, out.read(), err.read().decode("utf-8", "replace")

    def run_ok(self, *args):
        rc, out, err = self.run(*args)
        check(rc == 0, "tavilon-info %s: exit %d, stderr:\n%s" % (" ".join(args), rc, err))
        return out, err

    def temp(self, name):
        return os.path.join(self.tmp, name)

    def need_corpus(self, optional=False):
        """True with the corpus. Without it: a failure where it is required; otherwise
        False for a case that uses it only in part (optional), else the case is skipped."""
        if self.corpus:
            return True
        check(not corpus_required(), "the corpus folder is missing and this run requires it")
        if optional:
            return False
        print("corpus folder not found: the corpus cases are skipped")
        sys.exit(SKIP)

    def compare_expected(self, name, data):
        """data (bytes) against expected/NAME; --update writes it instead."""
        path = os.path.join(self.expected, name)
        if self.update:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("updated", path)
            return
        check(os.path.exists(path), "no expected file %s (run with --update)" % path)
        with open(path, "rb") as f:
            want = f.read()
        if want != data:
            got = os.path.join(os.getcwd(), os.path.basename(name) + ".got")
            with open(got, "wb") as f:
                f.write(data)
            raise Failure("output differs from %s (written to %s)" % (path, got))


# ---- the stored form ----------------------------------------------------------------------

def decode_stored(data):
    """The stored form as a tree of dicts with byte texts; walks without recursion."""
    pos = 0

    def take(n):
        nonlocal pos
        check(pos + n <= len(data), "stored form ends early at byte %d" % pos)
        piece = data[pos:pos + n]
        pos += n
        return piece

    def text():
        n = take(1)[0]
        if n == 0xFF:
            n = struct.unpack("<H", take(2))[0]
            if n == 0xFFFF:
                n = struct.unpack("<I", take(4))[0]
            else:
                check(n >= 255, "a 16-bit length %d below 255" % n)
        return take(n)

    def record():
        name = text()
        value = text()
        attributes, count = struct.unpack("<Ii", take(8))
        check(count >= 0, "negative child count")
        return {"name": name, "value": value, "attributes": attributes, "children": []}, count

    root, count = record()
    stack = [(root, count)]
    while stack:
        item, left = stack.pop()
        if left == 0:
            continue
        stack.append((item, left - 1))
        child, n = record()
        item["children"].append(child)
        stack.append((child, n))
    check(pos == len(data), "%d bytes after the stored tree" % (len(data) - pos))
    return root


# The library's texts for data it could not obtain or that is not set: JSON names them in
# "missing" and gives a null value.
MISSING_TEXTS = {"unavailable": "取得できませんでした", "not_set": "設定されていません"}


def compare_stored_with_json(stored, tree):
    """Same shape, attributes and texts: every stored text is code page 932 and reads as
    the JSON text; one that does not decode is a fault."""
    pending = [(stored, tree, "root")]
    while pending:
        s, j, where = pending.pop()
        check(s["attributes"] == j["attributes"], "%s: attributes differ" % where)
        for key in ("name", "value"):
            try:
                text = s[key].decode("cp932")
            except UnicodeDecodeError as e:
                raise Failure("%s: %s %r in the stored form is not code page 932 (%s)"
                              % (where, key, s[key], e.reason))
            want = j[key]
            if key == "value" and want is None:
                want = MISSING_TEXTS[j["missing"]]
            check(text == want, "%s: %s %r in the stored form, %r in JSON"
                  % (where, key, text, want))
        check(len(s["children"]) == len(j["children"]), "%s: child counts differ" % where)
        for i, (a, b) in enumerate(zip(s["children"], j["children"])):
            pending.append((a, b, "%s/%d:%s" % (where, i, b["name"])))


SCHEMA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "json")
SCHEMA_BASE = "https://tavilon.invalid/json/"
_validators = {}


def validate(document, doc):
    """doc against docs/json/DOCUMENT.schema.json (JSON Schema 2020-12), with Debian's
    python3-jsonschema."""
    if document not in _validators:
        try:
            import jsonschema
        except ImportError:
            raise Failure("python3-jsonschema is not installed: run scripts/setup.sh")
        store = {}
        for name in os.listdir(SCHEMA_DIR):
            with open(os.path.join(SCHEMA_DIR, name), encoding="utf-8") as f:
                schema = json.load(f)
            check(schema.get("$id") == SCHEMA_BASE + name, "%s: $id %r" % (name, schema.get("$id")))
            jsonschema.Draft202012Validator.check_schema(schema)
            store[schema["$id"]] = schema
        schema = store[SCHEMA_BASE + document + ".schema.json"]
        try:
            from referencing import Registry, Resource
            registry = Registry().with_resources(
                (uri, Resource.from_contents(s)) for uri, s in store.items())
            _validators[document] = jsonschema.Draft202012Validator(schema, registry=registry)
        except ImportError:  # jsonschema before 4.18 resolves through RefResolver
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", DeprecationWarning)
                resolver = jsonschema.RefResolver.from_schema(schema, store=store)
            _validators[document] = jsonschema.Draft202012Validator(schema, resolver=resolver)
    errors = list(_validators[document].iter_errors(doc))
    check(not errors, "%s JSON against docs/json/%s.schema.json: %s at %s" % (
        document, document, errors[0].message[:300] if errors else "",
        "/".join(str(p) for p in errors[0].absolute_path) if errors else ""))
    return doc


ITEM_MEMBERS = {"name", "label", "key", "value", "attributes", "children"}
KEY_FORM = re.compile(r"[a-z][a-z0-9]*(_[a-z0-9]+)*")


def check_json_items(tree, schema, keyed=True):
    """The items of a tree document (version 1): every member of its type, a key of the
    key form on every item when keyed (the tree; the driver report's file entries have
    none), value null exactly when missing names it, siblings of two kinds never sharing
    a key."""
    check(tree.get("schema") == schema, "schema %r, want %r" % (tree.get("schema"), schema))
    check(isinstance(tree.get("tool"), str) and
          re.fullmatch(r"\d+\.\d+\.\d+\.\d+", tree["tool"]), "tool %r" % tree.get("tool"))
    pending = [(tree, True)]
    while pending:
        item, root = pending.pop()
        members = set(item) - ({"schema", "tool"} if root else set())
        check(ITEM_MEMBERS <= members <= ITEM_MEMBERS | {"missing", "normalized"},
              "an item with the members %s" % sorted(members))
        where = "item %r" % item["name"]
        check(isinstance(item["name"], str), "%s: name is a text" % where)
        check(item["label"] is None or isinstance(item["label"], int), "%s: label" % where)
        if keyed or item["key"] is not None:
            check(isinstance(item["key"], str) and KEY_FORM.fullmatch(item["key"]),
                  "%s has no key (add it to resources/item_keys.txt): %r" % (where, item["key"]))
        if item["value"] is None:
            check(item.get("missing") in MISSING_TEXTS, "%s: null value, missing %r"
                  % (where, item.get("missing")))
        else:
            check(isinstance(item["value"], str) and "missing" not in item,
                  "%s: a text value and no missing" % where)
        check(isinstance(item["attributes"], int), "%s: attributes is a number" % where)
        names_of = {}
        for c in item["children"]:
            if c["key"] is not None:
                names_of.setdefault(c["key"], set()).add(c["name"])
        for key, names in names_of.items():
            check(len(names) == 1, "%s: children %s share the key %s"
                  % (where, sorted(names), key))
        pending.extend((c, False) for c in item["children"])


def check_json_tree(out):
    tree = validate("tree", json.loads(out.decode("utf-8")))
    check_json_items(tree, "tavilon-info/tree/1")
    check(tree["name"] == ROOT_NAME, "root named %r" % tree["name"])
    return tree


def find_key(tree, key):
    """The first item of the key in tree order, or None."""
    pending = [tree]
    while pending:
        item = pending.pop(0)
        if item["key"] == key:
            return item
        pending[0:0] = item["children"]
    return None


def child(tree, name):
    for c in tree["children"]:
        if c["name"] == name:
            return c
    return None


def json_and_stored(ctx, sources, stem):
    """Runs both formats on the sources; checks they agree; answers (json bytes, stored,
    tree, what the JSON run wrote to stderr)."""
    out, err = ctx.run_ok(*sources, "--format", "json")
    tree = check_json_tree(out)
    stored_path = ctx.temp(stem + ".stored")
    ctx.run_ok(*sources, "--format", "stored", "--output", ctx.path(stored_path))
    with open(stored_path, "rb") as f:
        stored = f.read()
    compare_stored_with_json(decode_stored(stored), tree)
    return out, stored, tree, err


def sha_line(data):
    return (hashlib.sha256(data).hexdigest() + "\n").encode()


# ---- cases ----------------------------------------------------------------------------------

def case_help(ctx):
    for flag in ("--help", "-h"):
        rc, out, err = ctx.run(flag)
        check(rc == 0, "%s: exit %d" % (flag, rc))
        text = out.decode()
        check(text.startswith("Usage: tavilon-info"), "%s: usage text" % flag)
        for word in ("--smbios", "--wmi", "--bios-ext", "--registry", "--machine",
                     "--format", "--width", "--output", "--log"):
            check(word in text, "--help names %s" % word)
        # Every subcommand has its line, in the order of the tool's list.
        listed = re.findall(r"^  ([a-z]+) {2,}\S", text.split("Subcommands:", 1)[-1], re.M)
        check(listed == ["capture", "file", "drivers", "os", "expand", "drive", "model", "cpu",
                         "hexdump", "inventory"], "%s lists the subcommands: %r" % (flag, listed))
        check(err == "", "--help writes nothing to stderr")
        check(re.search(r"\nExit status:\n  0  done\n  1  .+\n  2  .+\n$", text, re.S),
              "--help ends with the exit statuses")
    # Each subcommand's help is its own: usage under the tool's name, each positional
    # named once (bare when needed), its own exit statuses at the end.
    needed = {"capture": "DIR", "file": "PATH...", "drivers": "LIST", "expand": "TEXT...",
              "hexdump": "FILE", "drive": "[ROOT...]"}
    for name in listed:
        rc, out, err = ctx.run(name, "--help")
        text = out.decode()
        check(rc == 0 and err == "", "%s --help: exit %d, %r" % (name, rc, err))
        usage = re.search(r"^Usage: (.*)$", text, re.M)
        check(usage and usage[1].startswith("tavilon-info %s [OPTIONS]" % name),
              "%s --help: usage %r" % (name, usage and usage[1]))
        if name in needed:
            check(usage[1].endswith(" " + needed[name]), "%s usage %r" % (name, usage[1]))
        check("Without a subcommand" not in text, "%s --help shows the tree's text" % name)
        check(not re.search(r"^  ([A-Z]+) \1 ", text, re.M), "%s names a positional twice"
              % name)
        status = re.search(r"\nExit status:\n  0  done\n  1  (.+)\n  2  (.+)\n$", text, re.S)
        check(status, "%s --help ends with its exit statuses" % name)
        check(status[1] != "an input could not be read or an output not written",
              "%s says what its exit 1 means" % name)


USAGE_CASES = [
    (["--frobnicate"], r"unknown option --frobnicate"),
    (["--smbios"], r"--smbios needs FILE"),
    (["--machine"], r"--machine needs DIR"),
    (["--format", "xml"], r'--format must be text, json, stored or html, not "xml"'),
    (["--format=yaml"], r'--format must be text, json, stored or html, not "yaml"'),
    (["--width", "abc"], r"--width must be a whole number from 32 to 10000"),
    (["--width", "31"], r"--width must be a whole number"),
    (["--width", "10001"], r"--width must be a whole number"),
    (["--width", "-5"], r"--width must be a whole number"),
    (["--format", "json", "--width", "60"], r"--width applies to --format text only"),
    (["--format", "stored"], r"--format stored writes binary data: give --output FILE"),
    (["--compact"], r"--compact applies to --format json only"),
    (["--smbios", "a", "--smbios", "b"], r"--smbios given twice"),
    (["--smbios="], r"--smbios needs a non-empty value"),
    (["show"], r'unexpected argument "show"'),
    (["capture"], r"capture needs DIR"),
    (["capture", "d", "e"], r'unexpected argument "e"'),
    (["capture", "d", "--format", "json"], r"--format does not apply to capture"),
    (["capture", "d", "--log", "x"], r"--log does not apply to capture"),
]


def case_usage(ctx):
    cases = list(USAGE_CASES)
    if ctx.platform == "windows":
        cases.append((["--registry", ctx.path(os.path.join(ctx.samples, "registry.reg"))],
                      r"--registry is not available on Windows"))
    expect_errors(ctx, [(args, 2, pattern) for args, pattern in cases])


def sample_args(ctx):
    return ["--machine", ctx.path(ctx.samples)]


def case_sample_text(ctx):
    out, err = ctx.run_ok(*sample_args(ctx))
    if ctx.platform == "posix":
        check(err == "", "no notes for the sample capture: %r" % err)
    else:
        check(re.fullmatch(r"tavilon-info: \S*registry\.reg not used: on Windows the plug-in "
                           r"reads the system registry\n", err), "the one note: %r" % err)
    ctx.compare_expected("sample-%s.txt" % ctx.platform, out)
    text = out.decode("utf-8")
    lines = text.splitlines()
    check(lines[0] == "      ■ " + ROOT_NAME, "first line %r" % lines[0])
    # --width reaches the layout: every line fits, counted in code page 932 bytes.
    narrow, _ = ctx.run_ok(*sample_args(ctx), "--width", "40")
    for line in narrow.decode("utf-8").splitlines():
        check(len(line.encode("cp932")) <= 39, "line longer than the width: %r" % line)
    check(narrow != out, "--width 40 changes the layout")
    # --output writes the same bytes to a file.
    path = ctx.temp("sample.txt")
    rc, stdout, _ = ctx.run(*sample_args(ctx), "--output", ctx.path(path))
    check(rc == 0 and stdout == b"", "--output: exit %d, stdout %r" % (rc, stdout[:80]))
    with open(path, "rb") as f:
        check(f.read() == out, "--output FILE holds what stdout shows")


def case_sample_json(ctx):
    out, stored, tree, _ = json_and_stored(ctx, sample_args(ctx), "sample")
    ctx.compare_expected("sample-%s.json" % ctx.platform, out)
    ctx.compare_expected("sample-%s.stored.sha256" % ctx.platform, sha_line(stored))
    # What the capture holds reaches the tree through each of the entries.
    marker = tree["children"][0]["name"]
    want_marker = "REGISTRY" if ctx.platform == "posix" else "WMI"
    check(marker == want_marker, "machine-name source %r, want %r" % (marker, want_marker))
    users = [c for c in tree["children"] if c["name"] == "ユーザ情報"]
    check(len(users) == 2, "two user groups from the two QK_AssetInfo instances")
    check(child(users[0], "使用者")["value"] == "山田 花子", "user name from wmi.json")
    check(child(tree, "シリアル番号")["value"] == "VLT7A24004417", "serial from smbios.bin")
    zbe = child(tree, "ZBE情報")
    check(zbe is not None and child(zbe, "BIOS Version")["value"] == "0x0108",
          "BIOS-extension group from bios-ext.json")
    # Keys, missing data and standard forms, as scripts read them.
    check(find_key(tree, "serial_number")["value"] == "VLT7A24004417", "the first serial")
    board = find_key(tree, "motherboard_information")
    check(find_key(board, "serial_number")["value"] == "MB24A0093651", "the board's serial")
    check(find_key(tree, "model_name")["label"] == 2116, "model name from label 2116")
    title = find_key(users[1], "job_title")
    check(title["value"] is None and title["missing"] == "not_set", "not set: %r" % title)
    bios = find_key(tree, "bios_information")
    check(find_key(bios, "date")["normalized"] == "2024-04-18", "ISO date")
    check(find_key(bios, "size")["normalized"] == 4096 * 1024, "ROM size in bytes")
    check(find_key(tree, "uuid")["normalized"] == "3754564c-0424-1744-8a3e-5d0c91f2b7e6",
          "the UUID as dmidecode prints it")
    # --compact: the same document on one line.
    compact, _ = ctx.run_ok(*sample_args(ctx), "--format", "json", "--compact")
    check(compact.count(b"\n") == 1 and json.loads(compact) == tree, "--compact")


def case_select(ctx):
    """--section and --value choose by key, --version names both versions, -o - is
    standard output."""
    sample = sample_args(ctx)
    full = json.loads(ctx.run_ok(*sample, "--format", "json")[0])
    out, _ = ctx.run_ok(*sample, "--format", "json", "--section", "motherboard_information",
                        "--section", "uuid", "--section", "size")
    part = json.loads(out)
    check([c["key"] for c in part["children"]] == ["uuid", "size", "motherboard_information"],
          "the chosen items in tree order: %r" % [c["key"] for c in part["children"]])
    check(part["children"][2] == find_key(full, "motherboard_information"),
          "a section comes whole")
    whole, _ = ctx.run_ok(*sample, "--section", "machine_information")
    check(whole == ctx.run_ok(*sample)[0], "the root's key chooses the whole tree")
    text, _ = ctx.run_ok(*sample, "--section", "zbe_information")
    check(text.decode().splitlines()[1].strip() == "□ ZBE情報" and b"BIOS Name" in text and
          b"KV7A0" not in text.split(b"BIOS Name")[0], "the text form of a section")
    values = [
        (["serial_number"], b"VLT7A24004417\n"),
        (["motherboard_information.serial_number"], b"MB24A0093651\n"),
        (["user_information.user_name"], "山田 花子\n".encode()),
        (["bios_information.date"], b"04/18/2024\n"),
        (["--section", "motherboard_information", "--value", "version"], b"2.03\n"),
    ]
    for args, want in values:
        args = args if args[0].startswith("-") else ["--value"] + args
        got, _ = ctx.run_ok(*sample, *args)
        check(got == want, "%s: %r, want %r" % (args, got, want))
    for args, code, pattern in [
            (["--value", "motherboard_information.uuid"], 1, r".*: no such item"),
            (["--value", "zbe_information"], 1, r".*could not be obtained"),
            (["--value", "serial_number", "--format", "json"], 2, r".*--format does not apply"),
            (["--value", "serial_numbr"], 2, r'--value must name keys of the tree, not '
                                            r'"serial_numbr"; the keys: machine_information, '),
            (["--section", "bios"], 2, r"--section must name keys of the tree.* uuid, ")]:
        expect_error(ctx, sample + args, code, pattern)

    rc, out, err = ctx.run("--version")
    lines = out.decode().splitlines()
    check(rc == 0 and err == "" and len(lines) == 2, "--version: exit %d, %r" % (rc, out))
    check(lines[0] == "tavilon-info " + full["tool"], "--version: %r" % lines[0])
    check(re.fullmatch(r"\d+\.\d+\.\d+\.\d+", lines[1]), "the plug-in's answer %r" % lines[1])
    dash, _ = ctx.run_ok(*sample, "-o", "-")
    check(dash == ctx.run_ok(*sample)[0], "-o - writes to standard output")


PRIVATE_KEYS = {"serial_number", "uuid", "asset_number", "asset_tag", "user_name",
                "phone_number", "location"}


def items_of(tree):
    """Every item of a JSON tree, parents first."""
    pending, items = [tree], []
    while pending:
        item = pending.pop(0)
        items.append(item)
        pending[0:0] = item["children"]
    return items


def case_sanitize_lang(ctx):
    """--sanitize hides who and which machine in every form; --lang en names the labels in
    English in the text report and changes nothing else."""
    sample = sample_args(ctx)
    plain = items_of(json.loads(ctx.run_ok(*sample, "--format", "json")[0]))
    clean = items_of(check_json_tree(ctx.run_ok(*sample, "--format", "json", "--sanitize")[0]))
    check(len(plain) == len(clean), "the same items")
    hidden = 0
    for a, b in zip(plain, clean):
        if a["key"] in PRIVATE_KEYS and a["value"] is not None:
            check(b["value"] == "[REMOVED]" and "normalized" not in b, "%s kept" % a["name"])
            hidden += 1
        else:
            check(a == b or a["children"], "%s changed by --sanitize" % a["name"])
    check(hidden == 12, "%d values hidden" % hidden)
    text = ctx.run_ok(*sample, "--sanitize")[0].decode()
    for secret in ("VLT7A24004417", "山田", "03-5555-0142", "本社", "4C 56 54", "MB24A0093651"):
        check(secret not in text, "--sanitize leaves %r in the text report" % secret)

    japanese = ctx.run_ok(*sample)[0].decode().splitlines()
    english = ctx.run_ok(*sample, "--lang", "en")[0].decode().splitlines()
    check(len(japanese) == len(english), "the same lines")
    names = dict(zip(japanese, english))
    for ja, en in [("■ 機種情報", "■ Machine information"), ("○ 機種名", "○ Model name"),
                   ("□ ユーザ情報", "□ User information"), (": 設定されていません", ": Not set"),
                   ("○ Wake-up Type", "○ Wake-up Type"), (": 山田 花子", ": 山田 花子")]:
        line = next(l for l in japanese if l.strip() == ja)
        check(names[line].strip() == en, "%r in English: %r" % (ja, names[line]))
    marked = [l.strip()[2:] for l in english if l.lstrip().startswith(("■", "□", "○", "・"))]
    check(len(marked) > 60 and all(n.isascii() for n in marked), "every name in English")
    expect_error(ctx, sample + ["--lang", "en", "--format", "json"], 2, r"--lang applies to")
    expect_error(ctx, sample + ["--lang", "fr"], 2, r'--lang must be ja or en, not "fr"')


def all_characteristics_table():
    """A raw table whose BIOS structure sets every characteristic bit and both extension
    bytes, a two-digit-year date and the end-of-table structure."""
    bios = bytes([0, 0x14, 0, 0, 1, 2, 0x00, 0xE0, 3, 0x3F]) + b"\xff" * 8 + b"\xff\xff"
    bios += b"Veltran\0R1\0" + b"01/02/99\0\0"
    return bios + bytes([127, 4, 0xFF, 0xFF, 0, 0])


def case_keys(ctx):
    """Every name the BIOS characteristics can give has its key, each bit one item."""
    table = write(ctx.temp("all-bits.bin"), all_characteristics_table())
    out, _ = ctx.run_ok("--smbios", ctx.path(table), "--format", "json")
    tree = check_json_tree(out)
    bios = find_key(tree, "bios_information")
    bits = find_key(bios, "characteristics")["children"]
    check(len(bits) == 64 + 8 + 8, "%d characteristics, want one per bit" % len(bits))
    # Bits 0 and 1 are both "Reserved"; every other bit has a name (and key) of its own.
    check(len({b["key"] for b in bits}) == len(bits) - 1, "one key per characteristic")
    check(find_key(bios, "date")["normalized"] == "1999-01-02", "a two-digit year is 19xx")


def case_pinned(ctx):
    ctx.need_corpus()
    for name in PINNED_TABLES:
        table = os.path.join(ctx.corpus, "smbios", name)
        out, stored, _, _ = json_and_stored(ctx, ["--smbios", ctx.path(table)], name)
        ctx.compare_expected("corpus/%s.json" % name, out)
        ctx.compare_expected("corpus/%s.stored.sha256" % name, sha_line(stored))


def case_sweep(ctx):
    """Every corpus table, raw and dump form: both formats agree, and the two forms of one
    table give the same tree."""
    ctx.need_corpus()
    folder = os.path.join(ctx.corpus, "smbios")
    names = sorted(n for n in os.listdir(folder) if n.endswith((".dmi", ".dump")))
    check(names, "no tables in the corpus")

    def one(name):
        out, _, _, _ = json_and_stored(ctx, ["--smbios", ctx.path(os.path.join(folder, name))],
                                    name)
        return name, out

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        outputs = dict(pool.map(one, names))
    for name in names:
        if name.endswith(".dmi"):
            dump = name[:-4] + ".dump"
            if dump in outputs:
                check(outputs[name] == outputs[dump], "%s and %s give different trees"
                      % (name, dump))
    print("%d tables" % len(names))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def expect_errors(ctx, cases, before=()):
    """Each case (args, exit code, pattern): the tool run with the arguments before and
    args exits with the code, writes nothing on stdout and one line on stderr that is
    "tavilon-info: " and a text the pattern matches from its start. Besides that line
    stderr may hold only the usage hint (exit 2) and the note that Windows does not use a
    capture's registry.reg."""
    for args, rc_want, pattern in cases:
        args = list(before) + list(args)
        rc, out, err = ctx.run(*args)
        check(rc == rc_want, "%s: exit %d, want %d (stderr %r)" % (args, rc, rc_want, err))
        lines = [l for l in err.splitlines()
                 if not (rc == 2 and l == "Try 'tavilon-info --help'.") and
                 not l.endswith("registry.reg not used: on Windows the plug-in reads the system "
                                "registry")]
        check(len(lines) == 1, "%s: one line on stderr, got %r" % (args, err))
        check(re.match(r"tavilon-info: " + pattern, lines[0]),
              "%s: stderr %r does not match %r" % (args, lines[0], pattern))
        check(out == b"", "%s: nothing on stdout" % args)


def expect_error(ctx, args, rc_want, pattern):
    expect_errors(ctx, [(args, rc_want, pattern)])


def case_errors(ctx):
    missing = os.path.join(ctx.tmp, "absent", "nothing-here.bin")
    for option in ("--smbios", "--wmi", "--bios-ext") + (
            ("--registry",) if ctx.platform == "posix" else ()):
        expect_error(ctx, [option, ctx.path(missing)], 1, r".*nothing-here\.bin: no such file")
    expect_error(ctx, ["--machine", ctx.path(missing)], 1, r".*nothing-here\.bin: no such folder")
    expect_error(ctx, ["--machine", ctx.path(os.path.join(ctx.samples, "wmi.json"))], 1,
                 r".*wmi\.json: not a folder")
    empty = ctx.temp("empty-capture")
    os.makedirs(empty)
    expect_error(ctx, ["--machine", ctx.path(empty)], 1,
                 r".*empty-capture: holds none of smbios\.bin")
    expect_error(ctx, ["--smbios", ctx.path(ctx.tmp)], 1, r".*is a folder, not a file")

    # Corrupt tables: a structure whose length byte is below its own header; a dump whose
    # entry point puts the table past the end of the file.
    short = write(ctx.temp("short-header.bin"), bytes([1, 2, 0, 0]) + b"\0" * 12)
    expect_error(ctx, ["--smbios", ctx.path(short)], 1, r".*short-header\.bin")
    ep = bytearray(b"_SM3_" + bytes(19))
    ep[6] = 0x18
    ep[7:10] = bytes([3, 2, 0])
    ep[0x0C:0x10] = struct.pack("<I", 0x1000)
    ep[0x10:0x18] = struct.pack("<Q", 0x20)
    ep[5] = (-sum(ep)) & 0xFF
    truncated = write(ctx.temp("truncated.dump"), bytes(ep) + bytes(8) + bytes([0, 0x18, 0]))
    expect_error(ctx, ["--smbios", ctx.path(truncated)], 1, r".*truncated\.dump")

    # Malformed answer files.
    bad_wmi = write(ctx.temp("bad-wmi.json"), b'{ "namespaces": { "root\\\\cimv2": [ 1, ')
    expect_error(ctx, ["--wmi", ctx.path(bad_wmi)], 1, r".*bad-wmi\.json")
    bad_ext = write(ctx.temp("bad-ext.json"), b'{ "requests": [ { "code": 0x80000000 } ] }')
    expect_error(ctx, ["--bios-ext", ctx.path(bad_ext)], 1, r".*bad-ext\.json")
    bad_reg = write(ctx.temp("bad.reg"),
                    b"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\r\n"
                    b'"ModelName"="x"\r\n')
    if ctx.platform == "posix":
        expect_error(ctx, ["--registry", ctx.path(bad_reg)], 1, r".*bad\.reg:3: ")
    else:
        expect_error(ctx, ["--registry", ctx.path(bad_reg)], 2,
                     r"--registry is not available on Windows")
    # A good file does not rescue a bad one, and nothing is written.
    out_path = ctx.temp("never.json")
    expect_error(ctx, ["--machine", ctx.path(ctx.samples), "--wmi", ctx.path(bad_wmi),
                       "--format", "json", "--output", ctx.path(out_path)], 1, r".*bad-wmi\.json")
    check(not os.path.exists(out_path), "no output file after a failed input")
    # Outputs that cannot be written.
    expect_error(ctx, sample_args(ctx) + ["--output", ctx.path(os.path.join(missing, "o.txt"))],
                 1, r".*o\.txt: cannot write the output file")
    expect_error(ctx, sample_args(ctx) + ["--log", ctx.path(os.path.join(missing, "l.txt"))],
                 1, r".*l\.txt: cannot write the log file")
    if os.path.exists("/dev/full") and ctx.platform == "posix":
        # A device that refuses every byte: the stored form's writer swallows file errors,
        # the program does not, and the device stays.
        for fmt in ("stored", "json", "text"):
            expect_error(ctx, sample_args(ctx) + ["--format", fmt, "--output", "/dev/full"], 1,
                         r"/dev/full: cannot write the output file")
        check(os.path.exists("/dev/full"), "/dev/full is still there")


def case_log(ctx):
    log = ctx.temp("debug.log")
    with open(log, "wb") as f:
        f.write(b"left from an earlier run\n")
    ctx.run_ok(*sample_args(ctx), "--format", "json", "--log", ctx.path(log))
    with open(log, "rb") as f:
        lines = f.read().decode("cp932").split("\n")
    check(lines[-1] == "", "the log ends with a line feed")
    source = "...REGISTRY" if ctx.platform == "posix" else "...WMI"
    want = [
        "TAVILON.DLL Start DLL",
        "GetMachineName", source, "        Fin",
        "      WMI Call:QK_WMI", "      Get BROSTAL Information...", "      WMI Exit:QK_WMI",
        "SMBIOSGetMachineSerial", "SMBIOSGetMachineSerial:Exit",
        "SMBIOSGetMachineInfo", "SMBIOSGetMachineInfo:Exit",
        "SMBIOSGetWakeupType", "SMBIOSGetWakeupType:Exit",
        "SMBIOSGetCaseType", "SMBIOSGetCaseType:Exit",
        "SMBIOSGetAssetTag", "SMBIOSGetAssetTag:Exit",
        "SMBIOSGetBIOSInformation", "        SMBIOS - BIOS情報", "SMBIOSGetBIOSInformation:Exit",
        "        SMBIOS - MB Information", "        SMBIOS - MB Information:Exit",
        "        ZBE Information", "        ZBE Information - FIN",
        "TAVILON.DLL Stop DLL", "GELMOSK.DLL Clear All Memory",
    ]
    check(lines[:-1] == want, "log lines:\n%s" % "\n".join(lines))


def case_capture(ctx):
    # A capture of the sample replays as the sample.
    folder = ctx.temp("capture")
    out, _ = ctx.run_ok("capture", ctx.path(folder), *sample_args(ctx))
    written = sorted(os.listdir(folder))
    want = ["bios-ext.json", "os.reg", "smbios.bin", "wmi.json"]
    if ctx.platform == "posix":
        want.append("registry.reg")
    check(written == sorted(want), "capture wrote %s" % written)
    check(out.decode().count("wrote ") == len(want), "one line per file written")
    with open(os.path.join(folder, "smbios.bin"), "rb") as a, \
            open(os.path.join(ctx.samples, "smbios.bin"), "rb") as b:
        check(a.read() == b.read(), "smbios.bin is the sample's table")
    direct, _ = ctx.run_ok(*sample_args(ctx), "--format", "json")
    replay, _ = ctx.run_ok("--machine", ctx.path(folder), "--format", "json")
    check(direct == replay, "the capture replays as the sample")
    # A capture again into the same folder replaces it, when told to.
    ctx.run_ok("capture", ctx.path(folder), "--force", "--machine", ctx.path(folder))
    again, _ = ctx.run_ok("--machine", ctx.path(folder), "--format", "json")
    check(again == direct, "a capture of a capture replays the same")

    if ctx.need_corpus(optional=True):
        # A dump file is captured as its raw table (the corpus dumps hold it at 0x20).
        base = os.path.join(ctx.corpus, "smbios", "Lenovo-ThinkPad-T480s")
        folder = ctx.temp("capture-dump")
        ctx.run_ok("capture", ctx.path(folder), "--smbios", ctx.path(base + ".dump"))
        check(sorted(os.listdir(folder)) == ["os.reg", "smbios.bin"],
              "only smbios.bin and the OS identity from a table alone")
        with open(os.path.join(folder, "smbios.bin"), "rb") as a, open(base + ".dmi", "rb") as b:
            check(a.read() == b.read(), "the dump's table is captured raw")

    # Without the registry's model name the plug-in asks Win32_ComputerSystem: the captured
    # wmi.json holds its answer as the source gave it, list properties with every element.
    asked = {"root\\cimv2": {"Win32_ComputerSystem": [{
        "Manufacturer": "Veltran", "Model": "KV-7",
        "Roles": ["LM_Workstation", "Browser Master", "計算機", ""], "None": []}]}}
    source = write(ctx.temp("asked.json"),
                   json.dumps({"namespaces": asked}, ensure_ascii=False).encode("utf-8"))
    folder = ctx.temp("capture-wmi")
    ctx.run_ok("capture", ctx.path(folder), "--wmi", ctx.path(source))
    with open(os.path.join(folder, "wmi.json"), "rb") as f:
        captured = json.loads(f.read().decode("utf-8"))
    check(captured == {"namespaces": asked}, "captured wmi.json: %r" % captured)

    # The capture folder cannot be a file.
    expect_error(ctx, ["capture", ctx.path(os.path.join(ctx.samples, "wmi.json")),
                       *sample_args(ctx)], 1, r".*wmi\.json: exists and is not a folder")


def smbios_readable():
    try:
        with open("/sys/firmware/dmi/tables/DMI", "rb") as f:
            return len(f.read(4)) > 0
    except OSError:
        return False


def case_live(ctx):
    """The live machine: the tree always comes; a missing SMBIOS table is said once."""
    rc, out, err = ctx.run("--format", "json")
    check(rc == 0, "live run: exit %d, stderr %r" % (rc, err))
    tree = check_json_tree(out)
    lines = err.splitlines()
    said = len(lines) == 1 and "SMBIOS" in lines[0] and "going on without" in lines[0]
    check(err == "" or said, "stderr: nothing, or one line about the SMBIOS table: %r" % err)
    if said:
        check(child(tree, "BIOS情報") is None, "no BIOS group without a table")
    elif ctx.platform == "posix":
        # Wine builds a table of its own for the Windows build; Linux has only the firmware's.
        check(smbios_readable(), "no note although the system's table cannot be read")
    # Capture of the live machine: what it has, or a clear line when it has nothing.
    folder = ctx.temp("live")
    rc, out, err = ctx.run("capture", ctx.path(folder))
    if rc == 0:
        check(os.listdir(folder), "capture wrote files")
        replay, _ = ctx.run_ok("--machine", ctx.path(folder), "--format", "json")
        check_json_tree(replay)
    else:
        check(rc == 1 and "nothing to capture" in err, "capture: exit %d, %r" % (rc, err))
        check(not os.path.exists(folder), "no folder when there is nothing to capture")


def case_dmidecode(ctx):
    """Every corpus dump, the project's own tables and the sample against dmidecode, an
    independent decoder: every field both print, with only the differences that the
    comparison script lists as accepted."""
    dmidecode = shutil.which("dmidecode")
    if not dmidecode:
        print("dmidecode not found: skipped")
        sys.exit(SKIP)
    sys.path.insert(0, os.path.join(ctx.source, "tests", "corpus", "smbios"))
    import check_dmidecode
    sample_dump = ctx.temp("sample.dump")
    subprocess.run([sys.executable, os.path.join(ctx.source, "samples", "make_sample_smbios.py"),
                    "--dump", sample_dump], check=True)
    dumps = [sample_dump]
    own = os.path.join(ctx.source, "tests", "data", "smbios")
    dumps += sorted(os.path.join(own, n) for n in os.listdir(own) if n.endswith(".dump"))
    if ctx.need_corpus(optional=True):
        folder = os.path.join(ctx.corpus, "smbios")
        dumps += sorted(os.path.join(folder, n) for n in os.listdir(folder)
                        if n.endswith(".dump"))

    def peer(dump, keyword):
        done = subprocess.run([dmidecode, "--from-dump", dump, "-s", keyword],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = done.stdout.decode("ascii", "replace").splitlines()
        return lines[0] if lines else None

    def one(dump):
        out, _ = ctx.run_ok("--smbios", ctx.path(dump), "--format", "json")
        tree = check_json_tree(out)
        problems = check_dmidecode.compare(check_dmidecode.items_from_tree(tree), dump)
        # The standard forms: the UUID of an SMBIOS 2.6 or later table (dmidecode shows an
        # older one's in the order it was stored), the BIOS date in ISO 8601.
        head = subprocess.run([dmidecode, "--from-dump", dump, "-t", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        version = re.search(rb"SMBIOS (\d+)\.(\d+)", head.stdout)
        uuid, item = peer(dump, "system-uuid"), find_key(tree, "uuid")
        if version and (int(version[1]), int(version[2])) >= (2, 6) and uuid and \
                re.fullmatch(r"[0-9a-fA-F-]{36}", uuid) and item:
            if item.get("normalized") != uuid.lower():
                problems.append("uuid: %r, dmidecode says %r" % (item.get("normalized"), uuid))
        date, bios = peer(dump, "bios-release-date"), find_key(tree, "bios_information")
        item = find_key(bios, "date") if bios else None
        if date and item:
            m = re.fullmatch(r"(\d\d)/(\d\d)/(\d{4})", date.strip())
            want = "%s-%s-%s" % (m[3], m[1], m[2]) if m and "01" <= m[1] <= "12" and \
                "01" <= m[2] <= "31" else None
            if m and item.get("normalized") != want:
                problems.append("date: %r from %r" % (item.get("normalized"), date))
        return dump, problems

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(one, dumps))
    bad = 0
    for dump, (problems, notes) in results:
        for line in problems + ["(not checked) " + n for n in notes]:
            print("%s: %s" % (os.path.basename(dump), line))
        bad += bool(problems)
    check(not bad, "%d of %d tables differ from dmidecode" % (bad, len(dumps)))
    print("%d tables agree with dmidecode" % len(dumps))


def case_wine_clean(ctx):
    """Windows: the maker's key in the prefix's registry, which the unit and integration
    suites seed and a run of theirs that stopped half-way leaves, goes before the cases that
    read the registry run."""
    if ctx.platform != "windows":
        print("no Wine prefix on this build: nothing to remove")
        sys.exit(SKIP)
    key = "HKLM\\SOFTWARE\\Veltran"

    def reg(*args):
        return subprocess.run(ctx.emulator + ["reg"] + list(args), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    reg("delete", key, "/f")
    check(reg("query", key) != 0, "%s is still in the prefix's registry" % key)


def case_sample_source(ctx):
    """The committed sample table is what its script builds."""
    built = ctx.temp("smbios.bin")
    subprocess.run([sys.executable, os.path.join(ctx.source, "samples", "make_sample_smbios.py"),
                    built], check=True)
    with open(built, "rb") as a, open(os.path.join(ctx.samples, "smbios.bin"), "rb") as b:
        check(a.read() == b.read(), "samples/machine/smbios.bin is out of date: run "
              "samples/make_sample_smbios.py samples/machine/smbios.bin")


CASES = {
    "help": case_help,
    "usage": case_usage,
    "sample-text": case_sample_text,
    "sample-json": case_sample_json,
    "keys": case_keys,
    "select": case_select,
    "sanitize-lang": case_sanitize_lang,
    "pinned": case_pinned,
    "sweep": case_sweep,
    "errors": case_errors,
    "log": case_log,
    "capture": case_capture,
    "live": case_live,
    "dmidecode": case_dmidecode,
    "sample-source": case_sample_source,
    "wine-clean": case_wine_clean,
}


def load_case_modules():
    """Subcommand suites live beside this file as cases_NAME.py, each with a CASES table of
    its own (case name -> function taking the context); their names join the table here."""
    import importlib
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    for entry in sorted(os.listdir(here)):
        if entry.startswith("cases_") and entry.endswith(".py"):
            module = importlib.import_module(entry[:-3])
            for name, function in module.CASES.items():
                check(name not in CASES, "case %s defined twice" % name)
                CASES[name] = function


def main():
    # The case modules import this file as tool_test: let them share this run's module, so
    # that their Failure is the one caught below.
    sys.modules.setdefault("tool_test", sys.modules[__name__])
    load_case_modules()
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--platform", choices=["posix", "windows"], required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--corpus", default="")
    parser.add_argument("--update", action="store_true")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    ctx = Context(args)
    try:
        CASES[args.case](ctx)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(ctx.tmp, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
