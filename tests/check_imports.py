#!/usr/bin/env python3
"""Checks which Windows releases the shipped modules load on, from their import tables.

The Windows loader refuses a module when one function it imports is not exported: every
import of each module (read with objdump -p) is looked up in the project's table of the
functions that are not on every release (win32_first_release.txt). The check fails when a
module imports a function that is newer than the release given for it, or a DLL that not
every release has, and says per module what Windows 98 SE would lack (the module does not
load there) and what it has only as stubs (the call fails there).

Usage: check_imports.py --objdump OBJDUMP --table TABLE MODULE=RELEASE...
  RELEASE: the newest NT release the module may need (nt4, 2000, xp, ...).
"""
import argparse
import os
import re
import subprocess
import sys

NT_ORDER = ["nt3.1", "nt3.5", "nt3.51", "nt4", "2000", "xp", "2003", "vista", "7", "8", "10"]
NINE_X_ORDER = ["95", "95osr2", "98", "98se", "me"]
NT_NAMES = {"nt3.1": "NT 3.1", "nt3.5": "NT 3.5", "nt3.51": "NT 3.51", "nt4": "NT 4.0",
            "2000": "2000", "xp": "XP", "2003": "Server 2003", "vista": "Vista", "7": "7",
            "8": "8", "10": "10"}
# The system DLLs every release has (on 95 the COM ones with DCOM95, which 98 includes).
EVERYWHERE = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll",
              "ole32.dll", "oleaut32.dll", "version.dll", "shell32.dll"}
# The DLLs whose W-suffix functions 95/98/Me export as stubs.
NINE_X_STUB_W = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll"}


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) != 4 or line[2] not in NT_ORDER or \
                    (line[3] not in NINE_X_ORDER and line[3] not in ("stub", "-")):
                raise SystemExit(f"{path}:{number}: not DLL FUNCTION NT 9X")
            key = (line[0].lower(), line[1])
            if key in table:
                raise SystemExit(f"{path}:{number}: {line[1]} listed twice")
            table[key] = (line[2], line[3])
    return table


def read_imports(objdump, module):
    """(DLL, function) pairs of the import table, in its order, each once."""
    text = subprocess.run([objdump, "-p", module], check=True, capture_output=True,
                          text=True).stdout
    imports = []
    dll = None
    for line in text.splitlines():
        m = re.match(r"^\tDLL Name: (\S+)", line)
        if m:
            dll = m.group(1)
            continue
        m = re.match(r"^\t[0-9a-f]+\t\s*\d+\s+(\S+)", line)
        if m and dll and (dll, m.group(1)) not in imports:
            imports.append((dll, m.group(1)))
    return imports


def check(module, limit, imports, table):
    name = os.path.basename(module)
    newer, strange_dlls, lacking, stubs = [], set(), [], []
    for dll, function in imports:
        if dll.lower() not in EVERYWHERE:
            strange_dlls.add(dll)
            continue
        nt, nine_x = table.get((dll.lower(), function), ("nt3.1", "95"))
        if NT_ORDER.index(nt) > NT_ORDER.index(limit):
            newer.append(f"{dll} {function} ({NT_NAMES[nt]})")
        if nine_x == "-" or (nine_x in NINE_X_ORDER and
                             NINE_X_ORDER.index(nine_x) > NINE_X_ORDER.index("98se")):
            lacking.append(f"{dll} {function}")
        elif nine_x == "stub" or ((dll.lower(), function) not in table and
                                  dll.lower() in NINE_X_STUB_W and function.endswith("W")):
            stubs.append(f"{dll} {function}")
    oldest = max((NT_ORDER.index(table.get((d.lower(), f), ("nt3.1",))[0])
                  for d, f in imports), default=0)
    # The table's floor is NT 4.0: nothing older is claimed.
    needs = NT_NAMES[NT_ORDER[max(oldest, NT_ORDER.index("nt4"))]]
    print(f"{name}: {len(imports)} imports; needs Windows {needs} or later "
          f"(allowed: {NT_NAMES[limit]} or older)")
    print(f"  98 SE lacks ({len(lacking)}): {', '.join(lacking) or 'nothing'}")
    print(f"  98 SE has only stubs of ({len(stubs)}): {', '.join(stubs) or 'nothing'}")
    ok = True
    if newer:
        print(f"  FAILED: imports newer than Windows {NT_NAMES[limit]}: {', '.join(newer)}")
        ok = False
    if strange_dlls:
        print(f"  FAILED: imports from DLLs not on every release: {', '.join(sorted(strange_dlls))}")
        ok = False
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("modules", nargs="+", metavar="MODULE=RELEASE")
    args = parser.parse_args()
    table = read_table(args.table)
    ok = True
    for entry in args.modules:
        module, _, limit = entry.rpartition("=")
        if limit not in NT_ORDER:
            raise SystemExit(f"{entry}: the release must be one of {', '.join(NT_ORDER)}")
        imports = read_imports(args.objdump, module)
        if not imports:
            print(f"{module}: no import table read")
            ok = False
            continue
        ok = check(module, limit, imports, table) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
