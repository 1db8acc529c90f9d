#!/usr/bin/env python3
"""Builds the SMBIOS table of the sample machine, a fictional Veltran desktop.

    make_sample_smbios.py OUT           the raw table (as /sys/firmware/dmi/tables/DMI)
    make_sample_smbios.py --dump OUT    the same table behind an SMBIOS 2.7 entry point at
                                        offset 0 and the table at 0x20 (the dump form)

The structures: BIOS (type 0), system (1), base board (2), chassis (3), end of table (127).
"""
import argparse
import struct
import sys


def structure(stype, handle, formatted, strings):
    """One structure: 4-byte header, the formatted fields, then the string set."""
    body = struct.pack("<BBH", stype, 4 + len(formatted), handle) + formatted
    if strings:
        body += b"".join(s.encode("ascii") + b"\0" for s in strings) + b"\0"
    else:
        body += b"\0\0"
    return body


def bios():
    characteristics = 0
    for bit in (7, 9, 11, 12, 15, 16, 17, 19, 26, 27, 28, 29, 30):
        characteristics |= 1 << bit
    ext1 = 0x03  # ACPI, USB legacy
    ext2 = 0x07  # bits 0-2: standard boot-device order, network boot, targeted content
    formatted = struct.pack(
        "<BBHBBQBBBBBB",
        1,  # vendor
        2,  # version
        0xF000,  # starting address segment
        3,  # release date
        0x3F,  # ROM size: (0x3F + 1) * 64 KB
        characteristics,
        ext1,
        ext2,
        1, 8,  # BIOS release 1.8
        1, 2,  # embedded controller firmware 1.2
    )
    return structure(0, 0x0000, formatted,
                     ["Veltran Firmware", "KV7A0 Ver.1.08", "04/18/2024"])


def system():
    uuid = bytes.fromhex("4c565437240444178a3e5d0c91f2b7e6")
    formatted = struct.pack("<BBBB", 1, 2, 3, 4) + uuid + struct.pack(
        "<BBB",
        6,  # wake-up type: power switch
        5,  # SKU number
        6,  # family
    )
    return structure(1, 0x0001, formatted,
                     ["Veltran Corporation", "Kestrel KV-7", "Rev. C", "VLT7A24004417",
                      "KV7-2410JP", "Kestrel"])


def board():
    formatted = struct.pack(
        "<BBBBBBBHBB",
        1,  # manufacturer
        2,  # product
        3,  # version
        4,  # serial number
        0,  # asset tag: none
        0x09,  # feature flags: hosting board, replaceable
        5,  # location in chassis
        0x0003,  # chassis handle
        0x0A,  # board type: motherboard
        0,  # contained object handles
    )
    return structure(2, 0x0002, formatted,
                     ["Veltran Corporation", "KV7-MB", "2.03", "MB24A0093651", "Main Board"])


def chassis():
    formatted = struct.pack(
        "<BBBBBBBBBIBBBBB",
        1,  # manufacturer
        0x03,  # type: desktop (no lock)
        2,  # version
        3,  # serial number
        4,  # asset tag
        0x03, 0x03, 0x03,  # boot-up, power supply and thermal state: safe
        0x03,  # security status: none
        0,  # OEM-defined
        0,  # height: unspecified
        1,  # power cords
        0, 3,  # contained elements: none, record length 3
        5,  # SKU number
    )
    return structure(3, 0x0003, formatted,
                     ["Veltran Corporation", "KV-7", "CH24A0017732", "VLT-A-004417",
                      "KV7-CASE-S"])


def end_of_table():
    return structure(127, 0xFEFF, b"", [])


def table():
    parts = [bios(), system(), board(), chassis(), end_of_table()]
    return b"".join(parts), len(parts), max(len(p) for p in parts)


def checksum(data):
    return (-sum(data)) & 0xFF


def dump(raw, count, largest, version=(2, 7)):
    """An SMBIOS 2.x entry point ("_SM_" with its "_DMI_" part) at 0, the table at 0x20."""
    major, minor = version
    dmi = bytearray(b"_DMI_" + b"\0" + struct.pack("<HIHB", len(raw), 0x20, count,
                                                  major << 4 | minor))
    dmi[5] = checksum(dmi)
    ep = bytearray(b"_SM_" + b"\0" + struct.pack("<BBBHB", 0x1F, major, minor, largest, 0) +
                   b"\0" * 5 + bytes(dmi))
    ep[4] = checksum(ep)
    assert len(ep) == 0x1F and sum(ep) & 0xFF == 0
    return bytes(ep) + b"\0" * (0x20 - len(ep)) + raw


def main(argv):
    parser = argparse.ArgumentParser(
        prog="make_sample_smbios.py",
        description="Builds the SMBIOS table of the sample machine, a fictional Veltran "
                    "desktop: BIOS (type 0), system (1), base board (2), chassis (3), end of "
                    "table (127).")
    parser.add_argument("--dump", action="store_true",
                        help="write the dump form: the table behind an SMBIOS 2.7 entry point "
                             "at offset 0, the table at 0x20 (default: the raw table, as "
                             "/sys/firmware/dmi/tables/DMI)")
    parser.add_argument("out", metavar="OUT", help="the file to write")
    args = parser.parse_args(argv[1:])
    raw, count, largest = table()
    with open(args.out, "wb") as out:
        out.write(dump(raw, count, largest) if args.dump else raw)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
