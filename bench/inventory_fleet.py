#!/usr/bin/env python3
"""Times tavilon-info inventory on a made fleet: COUNT capture folders (default 10,000)
built from the corpus's SMBIOS tables, each with a serial number of its own (the system
serial of the table, same length, ending in the machine's number), its own users, asset
numbers and lease dates (wmi.json) and model registry values (registry.reg), imported

  1. into CSV (--format csv -o FILE),
  2. into a new SQLite file (--db FILE),
  3. into the same SQLite file again (nothing changed: every machine's hash matches),

on every core and, with taskset, on two cores (0 and 1 unless --cores says others). Prints the wall time of each run and
the tool's own --timing split (the replays against the parent's reading, columns and
database writes). The fleet is made once in FOLDER (default build/bench-fleet) and kept.

    bench/inventory_fleet.py [--count N] [--folder DIR] [--tool PATH]
"""
import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAMILY = ["佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤"]
GIVEN = ["花子", "健", "大輔", "美咲", "翔太", "陽菜", "蓮", "結衣", "悠真", "葵"]
PLACES = ["本社 7階 東棟", "大阪支店 3階", "名古屋営業所", "福岡支店 2階", "札幌倉庫"]
DEPARTMENTS = ["情報システム部", "営業部", "経理部", "総務部", "開発部"]


def serial_of(tool, table):
    out = subprocess.run([tool, "--smbios", table, "--value", "machine_information.serial_number"],
                         capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else ""


def make_fleet(tool, corpus, folder, count):
    marker = os.path.join(folder, ".complete-%d" % count)
    if os.path.exists(marker):
        return
    shutil.rmtree(folder, ignore_errors=True)
    tables = []
    for name in sorted(os.listdir(os.path.join(corpus, "smbios"))):
        if not name.endswith((".dmi", ".dump")):
            continue
        path = os.path.join(corpus, "smbios", name)
        serial = serial_of(tool, path)
        data = open(path, "rb").read()
        # A serial the table holds once, long enough to carry a machine number.
        if len(serial) >= 6 and serial.isascii() and data.count(serial.encode() + b"\0") == 1:
            tables.append((data, serial.encode()))
    if not tables:
        raise SystemExit("no corpus table with a usable serial number under " + corpus)
    sample = os.path.join(ROOT, "samples", "machine")
    bios_ext = open(os.path.join(sample, "bios-ext.json"), "rb").read()
    wmi = json.load(open(os.path.join(sample, "wmi.json"), encoding="utf-8"))
    rng = random.Random(25)
    for i in range(count):
        data, serial = tables[i % len(tables)]
        digits = ("%d" % i).encode()
        own = serial[:len(serial) - len(digits)] + digits if len(digits) < len(serial) else serial
        machine = os.path.join(folder, "site-%02d" % (i % 40), "floor-%d" % (i % 7),
                               "pc-%05d" % i)
        os.makedirs(machine)
        with open(os.path.join(machine, "smbios.bin"), "wb") as f:
            f.write(data.replace(serial + b"\0", own + b"\0", 1))
        users = []
        for u in range(rng.choice([1, 1, 2])):
            users.append({
                "UserName": rng.choice(FAMILY) + " " + rng.choice(GIVEN),
                "Phone": "0%d-5555-%04d" % (rng.randint(3, 9), rng.randint(0, 9999)),
                "Place": rng.choice(PLACES),
                "Department": rng.choice(DEPARTMENTS),
                "AssetNo": "VLT-A-%06d" % (i * 2 + u),
                "Lease": "%04d%02d%02d000000.000000+540" % (rng.randint(2025, 2031),
                                                            rng.randint(1, 12), rng.randint(1, 28)),
            })
        answers = json.loads(json.dumps(wmi))
        answers["namespaces"]["\\\\.\\root\\QK_WMI"]["QK_AssetInfo"] = users
        with open(os.path.join(machine, "wmi.json"), "w", encoding="utf-8") as f:
            json.dump(answers, f, ensure_ascii=False)
        with open(os.path.join(machine, "bios-ext.json"), "wb") as f:
            f.write(bios_ext)
        with open(os.path.join(machine, "registry.reg"), "w", newline="") as f:
            f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\Kelvoran]\r\n"
                    "\"ModelName\"=\"KV-%d\"\r\n\"ModelType\"=\"KV%d-%04dJP\"\r\n"
                    "\"ModelRev\"=\"C%02d\"\r\n" % (i % 9, i % 9, i % 3000, i % 17))
    open(marker, "w").close()


def timed(command, label):
    start = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - start
    split = [l for l in done.stderr.splitlines() if " captures in " in l]
    other = [l for l in done.stderr.splitlines() if " captures in " not in l]
    if done.returncode != 0:
        print("%s: exit %d\n%s" % (label, done.returncode, "\n".join(other[:5])))
    print("%-34s %7.2f s   %s" % (label, wall, split[0].split(": ", 1)[1] if split else ""))
    return wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--cores", default="0,1",
                        help="the two cores of the pinned runs (on a shared machine: idle ones)")
    parser.add_argument("--folder", default=os.path.join(ROOT, "build", "bench-fleet"))
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "native-release", "bin",
                                                       "tavilon-info"))
    parser.add_argument("--corpus", default=os.environ.get(
        "TAVILON_CORPUS_DIR", os.path.join(ROOT, "..", "..", "shared", "corpus")))
    args = parser.parse_args()
    if not os.path.isdir(args.corpus):
        args.corpus = "/work/shared/corpus"
    start = time.monotonic()
    make_fleet(args.tool, args.corpus, args.folder, args.count)
    print("fleet of %d captures in %s (made in %.1f s)" % (args.count, args.folder,
                                                           time.monotonic() - start))
    out = os.path.join(os.path.dirname(args.folder), "bench-fleet-out")
    os.makedirs(out, exist_ok=True)
    cores = os.cpu_count()
    for pin, label in [([], "%d cores" % cores), (["taskset", "-c", args.cores], "2 cores (%s)" % args.cores)]:
        if pin and not shutil.which("taskset"):
            print("taskset is not installed: the 2-core runs are left out")
            continue
        jobs = []
        db = os.path.join(out, "fleet.sqlite")
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(db + suffix):
                os.remove(db + suffix)
        timed(pin + [args.tool, "inventory", "--timing", *jobs, "-o",
                     os.path.join(out, "fleet.csv"), args.folder], "CSV, " + label)
        timed(pin + [args.tool, "inventory", "--timing", *jobs, "--db", db, args.folder],
              "SQLite (new file), " + label)
        timed(pin + [args.tool, "inventory", "--timing", *jobs, "--db", db, args.folder],
              "SQLite (unchanged again), " + label)
    return 0


if __name__ == "__main__":
    sys.exit(main())
