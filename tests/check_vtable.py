#!/usr/bin/env python3
"""Checks the tables of virtual operations in the built Windows DLL.

A host built on the hosts' class library calls the item's slots by position: slot 0 the
run-time class query, slot 1 the deleting destructor with its flag, slot 2 Store, each in
the `thiscall` convention. In the DLL each table must therefore hold exactly these three
functions in this order (behind GCC's two header words, offset and type record), with no
further slot, and the functions that take an argument must pop it themselves (ret 4),
the one without none (ret).

  check_vtable.py --nm i686-w64-mingw32-nm --objdump i686-w64-mingw32-objdump
                  --classes CInfoItem,CPointerList TAVILON.DLL
"""
import argparse
import re
import subprocess
import sys

TABLES = {
    "CInfoItem": ["CObject::GetRuntimeClass() const", "CInfoItem::Destroy(unsigned int)",
                  "CInfoItem::Store(CArchive&)"],
    "CPointerList": ["CObject::GetRuntimeClass() const", "CPointerList::Destroy(unsigned int)",
                     "CObject::Store(CArchive&)"],
    "CPointerArray": ["CObject::GetRuntimeClass() const", "CPointerArray::Destroy(unsigned int)",
                      "CObject::Store(CArchive&)"],
    "CCodeNameTable": ["CObject::GetRuntimeClass() const", "CCodeNameTable::Destroy(unsigned int)",
                       "CObject::Store(CArchive&)"],
    "CCodeNameEntry": ["CObject::GetRuntimeClass() const", "CCodeNameEntry::Destroy(unsigned int)",
                       "CObject::Store(CArchive&)"],
}
# Bytes of argument each slot's function pops on return.
POPS = [0, 4, 4]


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True,
                          env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"}).stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", required=True)
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--classes", required=True, help="the classes whose tables the module holds")
    ap.add_argument("module")
    args = ap.parse_args()
    classes = args.classes.split(",")
    unknown = [c for c in classes if c not in TABLES]
    if unknown:
        ap.error("no expected table for %s" % ", ".join(unknown))

    symbols = {}  # name -> address
    names = {}    # address -> names
    for line in run(args.nm, "-C", args.module).splitlines():
        m = re.match(r"^([0-9a-f]+) (\w) (.+)$", line)
        if not m:
            continue
        address, name = int(m.group(1), 16), m.group(3)
        symbols.setdefault(name, address)
        names.setdefault(address, []).append(name)
    addresses = sorted(names)

    def next_symbol(address):
        for a in addresses:
            if a > address:
                return a
        return None

    faults = []
    for cls in classes:
        expected = TABLES[cls]
        faults_before = len(faults)
        table = symbols.get("vtable for " + cls)
        if table is None:
            faults.append("%s: no table of virtual operations in the module" % cls)
            continue
        size = next_symbol(table) - table
        if size != 4 * (2 + len(expected)):
            faults.append("%s: the table is %d bytes, not two header words and %d slots"
                          % (cls, size, len(expected)))
        dump = run(args.objdump, "-s", "-j", ".rdata", "--start-address=0x%x" % table,
                   "--stop-address=0x%x" % (table + 4 * (2 + len(expected))), args.module)
        words = []
        for line in dump.splitlines():
            m = re.match(r"^ ([0-9a-f]+) ((?:[0-9a-f]{8} ?){1,4})", line)
            if m:
                for w in m.group(2).split():
                    words.append(int.from_bytes(bytes.fromhex(w), "little"))
        slots = words[2:2 + len(expected)]
        for i, (address, want) in enumerate(zip(slots, expected)):
            got = names.get(address, ["0x%x (no symbol)" % address])
            if want not in got:
                faults.append("%s: slot %d holds %s, not %s" % (cls, i, " / ".join(got), want))
                continue
            code = run(args.objdump, "-d", "--start-address=0x%x" % address,
                       "--stop-address=0x%x" % next_symbol(address), args.module)
            rets = re.findall(r"\tret\s*(?:\$(0x[0-9a-f]+))?", code)
            pops = {int(r, 16) if r else 0 for r in rets}
            if not rets:
                faults.append("%s: slot %d (%s) has no return to check" % (cls, i, want))
            elif pops != {POPS[i]}:
                faults.append("%s: slot %d (%s) pops %s bytes, not %d"
                              % (cls, i, want, sorted(pops), POPS[i]))
        if len(faults) == faults_before:
            print("%s: %s" % (cls, ", ".join("slot %d %s" % (i, s) for i, s in enumerate(expected))))
    for f in faults:
        print("check_vtable: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
