#!/usr/bin/env python3
"""Builds the project's own SMBIOS test tables, fictional Veltran machines.

    make_smbios_tables.py DIR     writes NAME.dmi (the raw table) and NAME.dump (the same
                                  table behind its entry point at 0, the table at 0x20)
                                  for every table below into DIR

The tables (tests/data/smbios/ holds them, with the collectors' items in NAME.expected):

    veltran-sm3      SMBIOS 3.2 behind a 64-bit "_SM3_" entry point: a notebook, with an
                     OEM-strings structure and a vendor structure between the four the
                     collectors read
    veltran-legacy   SMBIOS 2.0: short structures (BIOS without the extension bytes, system
                     without UUID and wake-up byte, chassis of nine bytes with the lock bit)
    veltran-cut      SMBIOS 2.7 whose walk stops early: after BIOS and system a structure
                     with length byte 2; the chassis and board behind it are not reached
"""
import argparse
import os
import struct
import sys

from make_sample_smbios import checksum, dump, end_of_table, structure


def bits(*numbers):
    value = 0
    for n in numbers:
        value |= 1 << n
    return value


# ---- veltran-sm3 ----------------------------------------------------------------------------

def sm3_structures():
    bios = structure(0, 0x0000, struct.pack(
        "<BBHBBQBBBBBBH",
        1, 2,  # vendor, version
        0xE000,  # starting address segment
        3,  # release date
        0x7F,  # ROM size: (0x7F + 1) * 64 KB
        bits(7, 11, 12, 15, 16, 19, 27, 30),
        0x03,  # ACPI, USB legacy
        0x0D,  # boot specification, targeted content, UEFI
        2, 14,  # BIOS release 2.14
        0xFF, 0xFF,  # no embedded controller firmware
        0x0000,  # extended ROM size: unused
    ), ["Veltran Firmware", "KN3B2 Ver.2.14", "11/05/2025"])
    uuid = bytes.fromhex("3e9b1c5a7d2f4e6b9c1d0a8f4b6e2d71")
    system = structure(1, 0x0001, struct.pack("<BBBB", 1, 2, 3, 4) + uuid + struct.pack(
        "<BBB",
        5,  # wake-up type: LAN remote
        5, 6,  # SKU number, family
    ), ["Veltran Corporation", "Merlin KN-3", "Rev. B", "VLT3N25117830", "KN3-2511JP",
        "Merlin"])
    oem = structure(11, 0x0004, struct.pack("<B", 2),
                    ["Veltran KN-3 build 2511", "Veltran service tag VST-30077"])
    vendor = structure(0x88, 0x0005, bytes([0x5A, 0xA5, 0x01, 0x00]), [])
    chassis = structure(3, 0x0003, struct.pack(
        "<BBBBBBBBBIBBBBB",
        1,  # manufacturer
        0x0A,  # type: notebook
        2, 3, 4,  # version, serial number, asset tag
        0x03, 0x03, 0x03, 0x03,  # states safe, security none
        0,  # OEM-defined
        0, 1,  # height unspecified, one power cord
        0, 3,  # contained elements: none
        5,  # SKU number
    ), ["Veltran Corporation", "KN-3", "CH25B0040218", "VLT-N-030077", "KN3-CASE"])
    board = structure(2, 0x0002, struct.pack(
        "<BBBBBBBHBB",
        1, 2, 3, 4,  # manufacturer, product, version, serial number
        5,  # asset tag
        0x09,  # hosting board, replaceable
        6,  # location in chassis
        0x0003,  # chassis handle
        0x0A,  # motherboard
        0,  # contained object handles
    ), ["Veltran Corporation", "KN3-MB", "1.10", "MB25B0120466", "VLT-N-030077-MB",
        "Main Board"])
    return [bios, system, oem, vendor, chassis, board, end_of_table()]


def dump3(raw, version):
    """An SMBIOS 3.x entry point ("_SM3_", 64-bit table address) at 0, the table at 0x20."""
    major, minor, docrev = version
    ep = bytearray(b"_SM3_" + b"\0" + struct.pack("<BBBBBBIQ", 0x18, major, minor, docrev,
                                                  1, 0, len(raw), 0x20))
    ep[5] = checksum(ep)
    assert len(ep) == 0x18 and sum(ep) & 0xFF == 0
    return bytes(ep) + b"\0" * (0x20 - len(ep)) + raw


# ---- veltran-legacy -------------------------------------------------------------------------

def legacy_structures():
    bios = structure(0, 0x0000, struct.pack(
        "<BBHBBQ",
        1, 2,  # vendor, version
        0xF000,  # starting address segment
        3,  # release date
        0x07,  # ROM size: (7 + 1) * 64 KB
        bits(4, 7, 9, 10, 11, 15, 26, 27, 29),
    ), ["Veltran Firmware", "KT1A0 V0.92", "07/22/1997"])
    system = structure(1, 0x0001, struct.pack("<BBBB", 1, 2, 3, 4),
                       ["Veltran Corporation", "Tarn KT-1", "A1", "VLT1T97000381"])
    board = structure(2, 0x0002, struct.pack("<BBBB", 1, 2, 3, 4),
                      ["Veltran Corporation", "KT1-MB", "0.9", "MB97G0000512"])
    chassis = structure(3, 0x0003, struct.pack(
        "<BBBBB",
        1,  # manufacturer
        0x87,  # type: tower, with a lock
        0, 2,  # no version, serial number
        3,  # asset tag
    ), ["Veltran Corporation", "CH97G0000127", "VLT-T-000381"])
    return [bios, system, board, chassis, end_of_table()]


# ---- veltran-cut ----------------------------------------------------------------------------

def cut_structures():
    bios = structure(0, 0x0000, struct.pack(
        "<BBHBBQBB",
        1, 2, 0xF000, 3,
        0x1F,  # ROM size: 2048 KB
        bits(7, 9, 11, 12, 16, 19),
        0x01,  # ACPI
        0x01,  # boot specification
    ), ["Veltran Firmware", "KR5C0 Ver.1.02", "03/14/2019"])
    uuid = bytes.fromhex("00112233445566778899aabbccddeeff")
    system = structure(1, 0x0001, struct.pack("<BBBB", 1, 2, 3, 4) + uuid +
                       struct.pack("<BBB", 6, 0, 0),
                       ["Veltran Corporation", "Rook KR-5", "1", "VLT5R19002264"])
    # The broken structure: its length byte (2) is below the header's own four bytes.
    broken = struct.pack("<BBH", 0x8A, 2, 0x0006) + b"\0\0"
    chassis = structure(3, 0x0003, struct.pack("<BBBBB", 1, 0x03, 0, 2, 3),
                        ["Veltran Corporation", "CH19C0007730", "VLT-R-002264"])
    board = structure(2, 0x0002, struct.pack("<BBBB", 1, 2, 3, 4),
                      ["Veltran Corporation", "KR5-MB", "1.0", "MB19C0004410"])
    return [bios, system, broken, chassis, board, end_of_table()]


# name -> (structures, entry point form, version)
TABLES = {
    "veltran-sm3": (sm3_structures, "_SM3_", (3, 2, 0)),
    "veltran-legacy": (legacy_structures, "_SM_", (2, 0)),
    "veltran-cut": (cut_structures, "_SM_", (2, 7)),
}


def build(name):
    """(raw table, dump) of one table."""
    make, anchor, version = TABLES[name]
    parts = make()
    raw = b"".join(parts)
    if anchor == "_SM3_":
        return raw, dump3(raw, version)
    return raw, dump(raw, len(parts), max(len(p) for p in parts), version)


def main(argv):
    parser = argparse.ArgumentParser(
        prog="make_smbios_tables.py",
        description="Builds the project's own SMBIOS test tables, fictional Veltran machines "
                    "(%s): NAME.dmi, the raw table, and NAME.dump, the same table behind its "
                    "entry point at 0 with the table at 0x20." % ", ".join(TABLES))
    parser.add_argument("folder", metavar="DIR",
                        help="the folder to write them into (made when missing), "
                             "tests/data/smbios for the committed ones")
    args = parser.parse_args(argv[1:])
    os.makedirs(args.folder, exist_ok=True)
    for name in TABLES:
        raw, dumped = build(name)
        for suffix, data in ((".dmi", raw), (".dump", dumped)):
            with open(os.path.join(args.folder, name + suffix), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
