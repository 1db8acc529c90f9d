#!/usr/bin/env python3
"""Checks that the project's own code in a module runs on a Pentium-class processor.

The oldest processors the hosts run on (Pentium, Pentium MMX, K5, K6, WinChip, 6x86) have
neither the conditional moves (CMOVcc, FCMOVcc) nor the compares that set the flags from
the floating-point unit (FCOMI, FCOMIP, FUCOMI, FUCOMIP): they raise an invalid-opcode
fault on them. The module is disassembled, every such instruction is placed in the input
section that the link map says it came from, and the check fails when one lies in the
project's own objects. Those of the toolchain's prebuilt runtime are counted and listed,
object by object: they are known and written up in the README's platform notes.

Usage: check_cpu_level.py --objdump OBJDUMP --map MODULE.map MODULE
"""
import argparse
import bisect
import re
import subprocess
import sys

# Mnemonics as objdump writes them (AT&T form, with or without a size suffix).
LATE_INSTRUCTION = re.compile(r"^(cmov[a-z]+|fcmov[a-z]+|fu?comip?)$")
# A code input section of the link map: " .text  0xADDRESS  0xSIZE  FILE".
MAP_SECTION = re.compile(r"^ \.text\S*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
# A line of the disassembly: "ADDRESS:<tab>MNEMONIC OPERANDS".
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(\S+)")


def code_sections(map_text):
    """The input code sections of the link map: sorted (start, end, file) triples."""
    sections = []
    lines = map_text.splitlines()
    for i, line in enumerate(lines):
        m = MAP_SECTION.match(line)
        if not m and line.strip().startswith(".text") and i + 1 < len(lines):
            # A long section name puts the address on the next line.
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", lines[i + 1])
        if not m:
            continue
        start, size = int(m.group(1), 16), int(m.group(2), 16)
        if size:
            sections.append((start, start + size, m.group(3).strip()))
    sections.sort()
    return sections


def is_runtime(path):
    """Whether an input comes from the toolchain (its libraries live under /usr)."""
    return path.startswith("/usr/")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("module")
    args = parser.parse_args()

    with open(args.map, encoding="utf-8", errors="replace") as f:
        sections = code_sections(f.read())
    if not sections:
        print(f"{args.map}: no code sections in the link map")
        return 1
    starts = [s[0] for s in sections]
    listing = subprocess.run([args.objdump, "-d", "--no-show-raw-insn", args.module],
                             check=True, capture_output=True, text=True).stdout

    per_file = {}
    unplaced = 0
    total = 0
    for line in listing.splitlines():
        m = INSTRUCTION.match(line)
        if not m or not LATE_INSTRUCTION.match(m.group(2)):
            continue
        total += 1
        address = int(m.group(1), 16)
        i = bisect.bisect_right(starts, address) - 1
        if i < 0 or address >= sections[i][1]:
            unplaced += 1
            continue
        counts = per_file.setdefault(sections[i][2], {})
        counts[m.group(2)] = counts.get(m.group(2), 0) + 1

    own = {f: c for f, c in per_file.items() if not is_runtime(f)}
    runtime = {f: c for f, c in per_file.items() if is_runtime(f)}
    print(f"{args.module}: {total} CMOV/FCOMI-family instructions")
    for title, files in (("the toolchain's runtime", runtime), ("the project's code", own)):
        print(f"  in {title}: {sum(sum(c.values()) for c in files.values())}")
        for f in sorted(files):
            kinds = ", ".join(f"{n} {k}" for k, n in sorted(files[f].items()))
            print(f"    {f}: {kinds}")
    if unplaced:
        print(f"  {unplaced} outside every code section of the map")
    if own or unplaced:
        print("FAILED: the project's code must run on processors without CMOV and FCOMI "
              "(build it with -march=i586)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
