#!/usr/bin/env python3
"""Checks the expected files of the SMBIOS corpus suite against dmidecode's decoding.

For every NAME.expected here (or the NAMEs given), runs
    dmidecode --from-dump CORPUS/smbios/NAME.dump -t 0 -t 1 -t 2 -t 3
and compares, for the first structure of each type, every field that dmidecode prints and
the collectors produce with what the expected file says: the system's version, serial
number, UUID and wake-up type, the chassis type and asset tag, the BIOS vendor, version,
date, ROM size and characteristics, the board's manufacturer, product, version and serial
number. Where the two differ on purpose the difference is one of ACCEPTED below; anything
else is a difference. Prints one line per table and every difference; exits 1 when any
table differs.

With --tables DIR the tables and their expected files are both taken from DIR (the
project's own tables in tests/data/smbios/). tavilon-info's end-to-end suite compares the
tool's trees the same way (items_from_tree, compare), and the machine name with them.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", "shared", "corpus"))

# Every difference between the collectors and dmidecode that the comparison accepts, by
# the key the code names it with (accepted(KEY)); nothing else may differ.
ACCEPTED = {
    "absent-string": "A string that dmidecode shows as \"Not Specified\" (string number 0), "
                     "\"<BAD INDEX>\" (a number past the structure's strings) or blank gives "
                     "no item. dmidecode prints the same words for a table string that says "
                     "them, which cannot be told apart here.",
    "leading-white": "The collectors remove leading white space from texts (not from the "
                     "machine name); dmidecode prints the string whole.",
    "dotted": "dmidecode shows control characters as '.': texts are compared as it shows them.",
    "uuid-order": "The collectors show the UUID as its 16 stored bytes; dmidecode prints it "
                  "in its own form, the first three fields byte-swapped from SMBIOS 2.6 on. "
                  "The stored bytes are worked out from dmidecode's form.",
    "uuid-unset": "All 16 bytes zero: dmidecode says \"Not Settable\", the collectors give no "
                  "item. All 16 bytes 0xFF: dmidecode says \"Not Present\", the collectors "
                  "show sixteen FF groups.",
    "chassis-names": "Chassis types are compared by value: the collectors name values 0 to 24 "
                     "in words of their own and give no item from 25 on, where dmidecode has "
                     "names; dmidecode's out-of-range marker is value 0 or no item.",
    "wakeup-out-of-range": "A wake-up type past the names (dmidecode's out-of-range marker) or a "
                          "structure too short for it gives an empty value.",
    "rom-size-extended": "ROM size byte 0xFF on SMBIOS 3.1 or later: dmidecode shows the "
                         "extended size field, which the collectors do not read (they say "
                         "16384 KB); reported as not checked.",
    "characteristics-shown": "dmidecode prints characteristic bits 3 to 31 (bit 3 alone when "
                             "it is set), all of extension byte 1 and bits 0 to 4 of extension "
                             "byte 2; the other bits are compared nowhere here.",
}


def out_of_range(text):
    """Whether dmidecode printed its marker for a value past the names it knows
    ("<OUT OF ...>")."""
    return text is not None and text.startswith("<OUT OF ") and text.endswith(">")


def accepted(key):
    """Names the ACCEPTED difference that a comparison applies."""
    assert key in ACCEPTED, key
    return True


# The collectors' chassis names, by value.
OUR_CHASSIS = [
    "Not Defined", "Other", "Unknown", "Desktop", "Low Profile Desktop", "Pizza Box",
    "Mini Tower", "Tower", "Portable", "Lap Top", "Notebook", "Hand Held", "Docking Station",
    "All in On", "Sub Notebook", "Space-Saving", "Lunch Box", "Main Server Chassis",
    "Expansion Chassis", "SubChassis", "Bus Expansion Chassis", "Peripheral Chassis",
    "RAID Chassis", "Rack Mount Chassis", "Sealed-case PC",
]
# dmidecode's chassis names, by value (values 1 to 0x24 of the SMBIOS standard).
DM_CHASSIS = {
    "Other": 1, "Unknown": 2, "Desktop": 3, "Low Profile Desktop": 4, "Pizza Box": 5,
    "Mini Tower": 6, "Tower": 7, "Portable": 8, "Laptop": 9, "Notebook": 10,
    "Hand Held": 11, "Docking Station": 12, "All In One": 13, "Sub Notebook": 14,
    "Space-saving": 15, "Lunch Box": 16, "Main Server Chassis": 17, "Expansion Chassis": 18,
    "Sub Chassis": 19, "Bus Expansion Chassis": 20, "Peripheral Chassis": 21,
    "RAID Chassis": 22, "Rack Mount Chassis": 23, "Sealed-case PC": 24, "Multi-system": 25,
    "CompactPCI": 26, "AdvancedTCA": 27, "Blade": 28, "Blade Enclosing": 29, "Tablet": 30,
    "Convertible": 31, "Detachable": 32, "IoT Gateway": 33, "Embedded PC": 34,
    "Mini PC": 35, "Stick PC": 36,
}
# dmidecode's characteristic lines, by bit of the 64-bit field (it prints bits 3 to 31).
DM_BITS = {
    "BIOS characteristics not supported": 3, "ISA is supported": 4, "MCA is supported": 5,
    "EISA is supported": 6, "PCI is supported": 7, "PC Card (PCMCIA) is supported": 8,
    "PNP is supported": 9, "APM is supported": 10, "BIOS is upgradeable": 11,
    "BIOS shadowing is allowed": 12, "VLB is supported": 13, "ESCD support is available": 14,
    "Boot from CD is supported": 15, "Selectable boot is supported": 16,
    "BIOS ROM is socketed": 17, "Boot from PC Card (PCMCIA) is supported": 18,
    "EDD is supported": 19,
    "Japanese floppy for NEC 9800 1.2 MB is supported (int 13h)": 20,
    "Japanese floppy for Toshiba 1.2 MB is supported (int 13h)": 21,
    '5.25"/360 kB floppy services are supported (int 13h)': 22,
    '5.25"/1.2 MB floppy services are supported (int 13h)': 23,
    '3.5"/720 kB floppy services are supported (int 13h)': 24,
    '3.5"/2.88 MB floppy services are supported (int 13h)': 25,
    "Print screen service is supported (int 5h)": 26,
    "8042 keyboard services are supported (int 9h)": 27,
    "Serial services are supported (int 14h)": 28,
    "Printer services are supported (int 17h)": 29,
    "CGA/mono video services are supported (int 10h)": 30, "NEC PC-98": 31,
}
DM_EXT1 = {
    "ACPI is supported": 0, "USB legacy is supported": 1, "AGP is supported": 2,
    "I2O boot is supported": 3, "LS-120 boot is supported": 4,
    "ATAPI Zip drive boot is supported": 5, "IEEE 1394 boot is supported": 6,
    "Smart battery is supported": 7,
}
DM_EXT2 = {
    "BIOS boot specification is supported": 0,
    "Function key-initiated network boot is supported": 1,
    "Targeted content distribution is supported": 2, "UEFI is supported": 3,
    "System is a virtual machine": 4,
}
# Extension byte 2 bits that dmidecode names; the others cannot be checked here.
EXT2_CHECKED = set(DM_EXT2.values())
ABSENT_STRINGS = {"Not Specified", "<BAD INDEX>", ""}
WHITE = " \t\n\v\f\r"


# tavilon-info's characteristic texts by bit: the 64-bit field, then extension bytes 1 and
# 2. Bits 0 and 1 share "Reserved" (read as 0; no recorded table sets either).
TOOL_CHARACTERISTICS = [
    "Reserved", "Reserved", "Unknown", "BIOS Characteristics not supported",
    "ISA is supported", "MCA is supported", "EISA is supported", "PCI is supported",
    "PC Card is supported", "Plag and Play is supported", "APM is supported",
    "BIOS is Upgradeable(Flash)", "BIOS shadowing is allowed", "VL-VESA is supported",
    "ESCD support is available", "Boot form CD is supported", "Selectable Boot is supported",
    "BIOS ROM is socketed", "Boot form PC Card is supported",
    "EDD(Enhanced Disk Drive) Specification is supported",
    "Int13h - Japanese Floppy for NEC 9800 1.2mb is supported",
    "Int13h - Japanese Floppy for TOSHIBA 1.2mb is supported",
    "Int13h - 5.25in/360KB Floppy Services are supported",
    "Int13h - 5.25in/1.2MB Floppy Services are supported",
    "Int13h - 3.5in/720KB Floppy Services are supported",
    "Int13h - 3.5in/2.88MB Floppy Services are supported",
    "Int05h Print Screen Service is supported", "Int09h 8042 Keyboard Services are supported",
    "Int14h Serial Services are supported", "Int17h Printer Services are supported",
    "Int10h CGA/Mono Video Services are supported", "NEC PC-98",
] + ["Reserved for BIOS Vendoer(B%d)" % b for b in range(32, 48)] + [
    "Reserved for System Vendoer(B%d)" % b for b in range(48, 64)]
TOOL_EXT1 = [
    "ACPI is supported", "USB Legacy is supported", "AGP is supported", "I20 boot is supported",
    "LS-120 boot is supported", "ATAPI ZIP Drive boot is supported", "1394 boot is supported",
    "Smart Battery is supported",
]
TOOL_EXT2 = ["BIOS Boot Specification supported",
             "Function key-initiated Network Service boot supported"] + [
    "Reserved(EX2_B%d)" % b for b in range(2, 8)]
# The tool's item names (UTF-8), by the expected files' keys.
TOOL_ROOT = {"serial": "シリアル番号", "version": "Version", "uuid": "UUID",
             "wakeup": "Wake-up Type", "chassis": "ケース", "asset": "アセットタグ"}
TOOL_BIOS = ("BIOS情報", {"bios.vendor": "製造者", "bios.version": "バージョン",
                         "bios.date": "日付", "bios.size": "サイズ"})
TOOL_BOARD = ("マザーボード情報", {"board.manufacturer": "製造者", "board.product": "型名",
                                "board.version": "バージョン", "board.serial": "シリアル番号"})


def unquote(text):
    """A value of the expected file: "..." with \\" \\\\ and \\xNN escapes, as latin-1 text."""
    if not (text.startswith('"') and text.endswith('"')):
        return text
    body, out, i = text[1:-1], [], 0
    while i < len(body):
        if body[i] == "\\" and body[i + 1] == "x":
            out.append(chr(int(body[i + 2:i + 4], 16)))
            i += 4
        elif body[i] == "\\":
            out.append(body[i + 1])
            i += 2
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def read_expected(path):
    items = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\n"):
            if not raw:
                continue
            key, _, value = raw.partition(": ")
            if raw.endswith(":") and not value:
                key, value = raw[:-1], ""
            items[key] = unquote(value)
    return items


def run_dmidecode(dump):
    out = subprocess.run(["dmidecode", "--from-dump", dump, "-t", "0", "-t", "1", "-t", "2",
                          "-t", "3"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    text = out.stdout.decode("latin-1")
    version = None
    m = re.search(r"^SMBIOS (\d+)\.(\d+)(?:\.\d+)? present\.$", text, re.M)
    if m:
        version = (int(m.group(1)), int(m.group(2)))
    first = {}  # type -> {"fields": {...}, "lists": {...}}
    block = None
    current_list = None
    for line in text.split("\n"):
        m = re.match(r"^Handle 0x[0-9A-Fa-f]+, DMI type (\d+), (\d+) bytes$", line)
        if m:
            t = int(m.group(1))
            block = None if t in first else {"fields": {}, "lists": {}, "length": int(m.group(2))}
            if block is not None:
                first[t] = block
            current_list = None
            continue
        if block is None:
            continue
        if line.startswith("\t\t") and current_list is not None:
            block["lists"][current_list].append(line[2:])
        elif line.startswith("\t"):
            key, _, value = line[1:].partition(":")
            value = value[1:] if value.startswith(" ") else value
            block["fields"][key] = value
            current_list = key if value == "" else None
            if current_list is not None:
                block["lists"][current_list] = []
        elif line == "":
            block = None
    return version, first


def dotted(text):
    """The text as dmidecode shows strings: control characters as '.'."""
    return "".join("." if ord(c) < 32 or ord(c) == 127 else c for c in text)


def items_from_tree(tree):
    """The items of tavilon-info's JSON tree (texts as the tool writes them) under the
    expected files' keys, and "model": the machine name when it came from SMBIOS."""
    def child(node, name):
        for c in node["children"] if node else ():
            if c["name"] == name:
                return c
        return None

    def value(node, name):
        c = child(node, name)
        return None if c is None else c["value"]

    items = {key: value(tree, name) for key, name in TOOL_ROOT.items()}
    marker = tree["children"][0]["name"] if tree["children"] else None
    items["model"] = value(tree, "機種名") if marker == "SMBIOS" else None
    for (group, names), key in ((TOOL_BIOS, "bios"), (TOOL_BOARD, "board")):
        node = child(tree, group)
        items[key] = "present" if node else "absent"
        items.update({k: value(node, name) for k, name in names.items()})
    bits = {"": set(), ".ext1": set(), ".ext2": set()}
    for c in (child(child(tree, TOOL_BIOS[0]), "Characteristics") or {"children": []})["children"]:
        for suffix, texts in (("", TOOL_CHARACTERISTICS), (".ext1", TOOL_EXT1),
                              (".ext2", TOOL_EXT2)):
            if c["name"] in texts:
                bits[suffix].add(texts.index(c["name"]))
                break
        else:
            raise ValueError("a characteristic of no known text: %r" % c["name"])
    for suffix, found in bits.items():
        items["bios.characteristics" + suffix] = " ".join(str(b) for b in sorted(found))
    return items


def check_string(problems, what, ours, block, field, trimmed=True):
    """A text item against a dmidecode field; trimmed: the item lost its leading white."""
    dm = None if block is None else block["fields"].get(field)
    if ours is None:
        if dm is not None and dm.lstrip(WHITE) not in ABSENT_STRINGS and accepted("absent-string"):
            problems.append(f"{what}: no item, dmidecode {field!r} = {dm!r}")
        return
    if dm is None:
        problems.append(f"{what}: item {ours!r}, dmidecode prints no {field!r}")
    elif accepted("dotted") and dotted(ours) != (
            dm.lstrip(" ") if trimmed and accepted("leading-white") else dm):
        problems.append(f"{what}: item {ours!r}, dmidecode {field!r} = {dm!r}")


def check_uuid(problems, ours, block, version):
    dm = None if block is None else block["fields"].get("UUID")
    if dm is None or dm == "Not Settable" and accepted("uuid-unset"):  # no field, or zeros
        if ours is not None:
            problems.append(f"uuid: item {ours!r}, dmidecode {dm!r}")
        return
    if dm == "Not Present" and accepted("uuid-unset"):  # sixteen 0xFF bytes
        stored = [0xFF] * 16
    else:
        hexes = dm.replace("-", "")
        stored = [int(hexes[i:i + 2], 16) for i in range(0, 32, 2)]
        if version is not None and version >= (2, 6) and accepted("uuid-order"):
            stored = stored[3::-1] + stored[5:3:-1] + stored[7:5:-1] + stored[8:]
    want = "".join(f"{b:02X} " for b in stored)
    if ours != want:
        problems.append(f"uuid: item {ours!r}, dmidecode {dm!r} gives {want!r}")


def check_chassis(problems, ours, block):
    dm = None if block is None else block["fields"].get("Type")
    our_value = None if ours is None else OUR_CHASSIS.index(ours)
    if dm is None:
        if ours is not None:
            problems.append(f"chassis: item {ours!r}, dmidecode prints no type")
        return
    dm_value = DM_CHASSIS.get(dm)
    if out_of_range(dm) and accepted("chassis-names"):
        ok = our_value in (None, 0)
    elif dm_value is None:
        problems.append(f"chassis: unknown dmidecode name {dm!r}")
        return
    else:
        ok = our_value == dm_value if dm_value < len(OUR_CHASSIS) else (
            our_value is None and accepted("chassis-names"))
    if not ok:
        problems.append(f"chassis: item {ours!r} ({our_value}), dmidecode {dm!r} ({dm_value})")


def check_wakeup(problems, ours, block):
    if block is None:
        if ours is not None:
            problems.append(f"wakeup: item {ours!r} without a system structure")
        return
    dm = block["fields"].get("Wake-up Type")
    want = "" if (dm is None or out_of_range(dm)) and accepted("wakeup-out-of-range") else dm
    if ours != want:
        problems.append(f"wakeup: item {ours!r}, dmidecode {dm!r}")


def size_kb(text):
    m = re.match(r"^(\d+) (kB|MB|GB)$", text or "")
    if not m:
        return None
    return int(m.group(1)) * {"kB": 1, "MB": 1024, "GB": 1024 * 1024}[m.group(2)]


def bits_of(line):
    return {int(b) for b in line.split()} if line else set()


def check_bios(problems, items, block, version, notes):
    present = items.get("bios") == "present"
    if present != (block is not None):
        problems.append(f"bios: {items.get('bios')}, dmidecode has {'a' if block else 'no'} type 0")
        return
    if block is None:
        return
    check_string(problems, "bios.vendor", items.get("bios.vendor"), block, "Vendor")
    check_string(problems, "bios.version", items.get("bios.version"), block, "Version")
    check_string(problems, "bios.date", items.get("bios.date"), block, "Release Date")
    ours = size_kb(items.get("bios.size", "").replace(" KB", " kB"))
    dm = size_kb(block["fields"].get("ROM Size"))
    if ours == 16384 and version is not None and version >= (3, 1) and \
            accepted("rom-size-extended"):
        notes.append(f"bios.size: byte 0xFF, dmidecode shows the extended size {block['fields'].get('ROM Size')!r}")
    elif ours != dm:
        problems.append(f"bios.size: {items.get('bios.size')!r}, dmidecode {block['fields'].get('ROM Size')!r}")

    lines = block["lists"].get("Characteristics", [])
    dm_bits, dm_ext1, dm_ext2 = set(), set(), set()
    for line in lines:
        for table, target in ((DM_BITS, dm_bits), (DM_EXT1, dm_ext1), (DM_EXT2, dm_ext2)):
            if line in table:
                target.add(table[line])
                break
        else:
            problems.append(f"bios.characteristics: unknown dmidecode line {line!r}")
    our_bits = bits_of(items.get("bios.characteristics"))
    accepted("characteristics-shown")
    if 3 in our_bits or 3 in dm_bits:
        # dmidecode then prints that line alone for the 64-bit field.
        if (3 in our_bits) != (3 in dm_bits):
            problems.append(f"bios.characteristics: bit 3 differs ({sorted(our_bits)} / {sorted(dm_bits)})")
    else:
        shown = {b for b in our_bits if 4 <= b <= 31}
        if shown != dm_bits:
            problems.append(f"bios.characteristics: {sorted(shown)}, dmidecode {sorted(dm_bits)}")
    our_ext1 = bits_of(items.get("bios.characteristics.ext1"))
    if our_ext1 != dm_ext1:
        problems.append(f"bios.characteristics.ext1: {sorted(our_ext1)}, dmidecode {sorted(dm_ext1)}")
    our_ext2 = bits_of(items.get("bios.characteristics.ext2")) & EXT2_CHECKED
    if our_ext2 != dm_ext2:
        problems.append(f"bios.characteristics.ext2: {sorted(our_ext2)}, dmidecode {sorted(dm_ext2)}")


def check_board(problems, items, block):
    present = items.get("board") == "present"
    if present != (block is not None):
        problems.append(f"board: {items.get('board')}, dmidecode has {'a' if block else 'no'} type 2")
        return
    if block is None:
        return
    for key, field in (("board.manufacturer", "Manufacturer"), ("board.product", "Product Name"),
                       ("board.version", "Version"), ("board.serial", "Serial Number")):
        check_string(problems, key, items.get(key), block, field)


def compare(items, dump):
    """The items (the expected files' keys; "model" too when the tool's tree gave them)
    against dmidecode's decoding of the dump: (problems, notes of what was not checked)."""
    version, first = run_dmidecode(dump)
    problems, notes = [], []
    system, enclosure = first.get(1), first.get(3)
    if "model" in items:
        check_string(problems, "model", items["model"], system, "Product Name", trimmed=False)
    check_string(problems, "serial", items.get("serial"), system, "Serial Number")
    check_string(problems, "version", items.get("version"), system, "Version")
    check_uuid(problems, items.get("uuid"), system, version)
    check_wakeup(problems, items.get("wakeup"), system)
    check_chassis(problems, items.get("chassis"), enclosure)
    check_string(problems, "asset", items.get("asset"), enclosure, "Asset Tag")
    check_bios(problems, items, first.get(0), version, notes)
    check_board(problems, items, first.get(2))
    return problems, notes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default=DEFAULT_CORPUS, help="the recorded-data folder")
    parser.add_argument("--tables", help="a folder holding both NAME.dump and NAME.expected")
    parser.add_argument("names", nargs="*", help="tables to check (default: every .expected)")
    args = parser.parse_args()
    expected_dir = args.tables or HERE
    dump_dir = args.tables or os.path.join(args.corpus, "smbios")
    names = args.names or sorted(f[:-len(".expected")] for f in os.listdir(expected_dir)
                                 if f.endswith(".expected"))
    if not names:
        print(f"no .expected files in {expected_dir}")
        return 1
    failed = 0
    for name in names:
        problems, notes = compare(read_expected(os.path.join(expected_dir, name + ".expected")),
                                  os.path.join(dump_dir, name + ".dump"))
        print(f"{'OK  ' if not problems else 'DIFF'} {name}")
        for p in problems:
            print(f"     {p}")
        for n in notes:
            print(f"     (not checked) {n}")
        failed += bool(problems)
    print(f"{len(names) - failed} of {len(names)} tables agree with dmidecode")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
