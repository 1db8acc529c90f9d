#!/usr/bin/env python3
"""The plug-in as a host built for the Microsoft C++ ABI uses it.

For each machine (the sample capture's SMBIOS table and every recorded table of the
corpus), runs tavilon-info with the machine's table and the sample's WMI and
BIOS-extension answers and takes its stored form of the tree; then runs item_host.exe,
which serves the same data from answer trees of its own class, walks the plug-in's
result in place and writes the stored form of what it read. Both must be the same bytes,
and item_host must report no fault (its exit status). With --table-module, item_host
first has that module of the item library build a code/name table and reads it in place.

  check_item_abi.py --emulator wine --info tavilon-info.exe --host item_host.exe
                    --plugin TAVILON.DLL --sample DIR [--corpus DIR] --work DIR
                    [--table-module TAVCODES.DLL]
"""
import argparse
import json
import os
import shlex
import struct
import subprocess
import sys


def ansi(text):
    return text.encode("cp932")


def scalar(v):
    """A JSON value as the answer tree shows it (the rules of tavilon-info's reader)."""
    if isinstance(v, bool):
        return b"True" if v else b"False"
    if isinstance(v, str):
        return ansi(v)
    if isinstance(v, int):
        return str(v).encode()
    raise ValueError("only texts, integers and booleans are written here: %r" % (v,))


def key(namespace, cls):
    ns = namespace.replace("/", "\\")
    if ns.startswith("\\\\.\\"):
        ns = ns[4:]
    if not ns:
        ns = "root\\cimv2"
    return (ns.lower() + "\n" + cls.lower()).encode("ascii")


def text(b):
    return struct.pack("<I", len(b)) + b


def answers_file(wmi_path, bios_path):
    """The answers in item_host's form (see item_host.cpp)."""
    out = bytearray(b"TAVH")
    queries = []
    with open(wmi_path, encoding="utf-8") as f:
        wmi = json.load(f, object_pairs_hook=lambda pairs: pairs)
    for namespace, classes in wmi[0][1]:
        for cls, instances in classes:
            rows = []
            for instance in instances:
                props = []
                for name, value in instance:
                    if value is None:
                        props.append((0x0800, ansi(name), b"<null>"))
                    elif isinstance(value, list):
                        joined = b",".join(b'"' + scalar(e) + b'"' for e in value)
                        props.append((0x1000, ansi(name), joined))
                    else:
                        props.append((0x0800, ansi(name), scalar(value)))
                rows.append(props)
            queries.append((key(namespace, cls), ansi(cls), rows))
    out += struct.pack("<I", len(queries))
    for k, root, rows in queries:
        out += text(k) + text(root) + struct.pack("<I", len(rows))
        for props in rows:
            out += struct.pack("<I", len(props))
            for kind, name, value in props:
                out += struct.pack("<I", kind) + text(name) + text(value)
    with open(bios_path, encoding="utf-8") as f:
        requests = json.load(f)["requests"]

    def number(v):
        return int(v, 16) if isinstance(v, str) else int(v)

    out += struct.pack("<I", len(requests))
    for r in requests:
        has_status = "status" in r
        has_text = "text" in r
        out += struct.pack("<6I", number(r["code"]), number(r["index"]), 1 if r.get("ok", True) else 0,
                           1 if has_status else 0, number(r["status"]) if has_status else 0,
                           1 if has_text else 0)
        out += text(ansi(r["text"]) if has_text else b"")
    return bytes(out)


def read_count(data, at):
    n = data[at]
    if n < 0xFF:
        return n, at + 1
    (n,) = struct.unpack_from("<H", data, at + 1)
    if n < 0xFFFF:
        return n, at + 3
    (n,) = struct.unpack_from("<I", data, at + 3)
    return n, at + 7


def describe(data):
    """The stored form as lines, for a readable difference."""
    lines, at, pending = [], 0, [1]
    while at < len(data) and pending:
        while pending and pending[-1] == 0:
            pending.pop()
        if not pending:
            break
        pending[-1] -= 1
        depth = len(pending) - 1
        n, at = read_count(data, at)
        name = data[at:at + n]
        at += n
        n, at = read_count(data, at)
        value = data[at:at + n]
        at += n
        attributes, children = struct.unpack_from("<Ii", data, at)
        at += 8
        lines.append("%s%r = %r [0x%08x]" % ("  " * depth, name.decode("cp932", "backslashreplace"),
                                              value.decode("cp932", "backslashreplace"), attributes))
        pending.append(children)
    return lines


def win_path(p):
    return "Z:" + os.path.abspath(p)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--emulator", default="")
    ap.add_argument("--info", required=True)
    ap.add_argument("--host", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--sample", required=True)
    ap.add_argument("--corpus", default="")
    ap.add_argument("--work", required=True)
    ap.add_argument("--table-module", default="")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)

    wmi = os.path.join(args.sample, "wmi.json")
    bios = os.path.join(args.sample, "bios-ext.json")
    answers = os.path.join(args.work, "answers.bin")
    with open(answers, "wb") as f:
        f.write(answers_file(wmi, bios))

    machines = [("sample", os.path.join(args.sample, "smbios.bin"))]
    smbios_dir = os.path.join(args.corpus, "smbios") if args.corpus else ""
    if smbios_dir and os.path.isdir(smbios_dir):
        for name in sorted(os.listdir(smbios_dir)):
            if name.endswith(".dmi"):
                machines.append((name[:-4], os.path.join(smbios_dir, name)))
    elif (os.environ.get("TAVILON_REQUIRE_CORPUS", "") != "0" if
          os.environ.get("TAVILON_REQUIRE_CORPUS") else os.environ.get("CI") == "true"):
        print("check_item_abi: the corpus is not there (%s) and this run requires it" % smbios_dir)
        return 1
    else:
        print("check_item_abi: the corpus is not there (%s); the sample machine only" % smbios_dir)

    emulator = shlex.split(args.emulator)
    failures = 0
    if args.table_module:
        host = subprocess.run(emulator + [args.host, "table", win_path(args.table_module)],
                              stdin=subprocess.DEVNULL, capture_output=True)
        report = (host.stdout + host.stderr).decode(errors="replace").strip()
        print("code/name table: %s%s" % ("" if host.returncode == 0 else "item_host failed (%d):\n" % host.returncode,
                                         report))
        failures += host.returncode != 0
    for name, table in machines:
        expected_path = os.path.join(args.work, name + ".expected.bin")
        actual_path = os.path.join(args.work, name + ".host.bin")
        for p in (expected_path, actual_path):
            if os.path.exists(p):
                os.remove(p)
        info = subprocess.run(emulator + [args.info, "--smbios", win_path(table), "--wmi", win_path(wmi),
                                          "--bios-ext", win_path(bios), "--format", "stored",
                                          "--output", win_path(expected_path)],
                              stdin=subprocess.DEVNULL, capture_output=True)
        if info.returncode != 0:
            print("%s: tavilon-info failed (%d): %s" % (name, info.returncode, info.stderr.decode(errors="replace")))
            failures += 1
            continue
        host = subprocess.run(emulator + [args.host, win_path(args.plugin), win_path(table), win_path(answers),
                                          win_path(actual_path)],
                              stdin=subprocess.DEVNULL, capture_output=True)
        report = (host.stdout + host.stderr).decode(errors="replace").strip()
        if host.returncode != 0:
            print("%s: item_host failed (%d):\n%s" % (name, host.returncode, report))
            failures += 1
            continue
        with open(expected_path, "rb") as f:
            expected = f.read()
        with open(actual_path, "rb") as f:
            actual = f.read()
        if expected != actual:
            import difflib
            print("%s: the tree read in place differs from tavilon-info's:" % name)
            for line in difflib.unified_diff(describe(expected), describe(actual), "tavilon-info",
                                             "item_host", lineterm="", n=2):
                print("  " + line)
            failures += 1
            continue
        print("%s: %d bytes stored, the same; %s" % (name, len(expected), report))
    print("check_item_abi: %d machines%s, %d failed"
          % (len(machines), " and the code/name table" if args.table_module else "", failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
