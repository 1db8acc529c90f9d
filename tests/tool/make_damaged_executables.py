#!/usr/bin/env python3
"""Writes a folder of small damaged PE and NE files: one sound file of each kind and
variants of it with one field or length broken (section table, header sizes, raw data
pointers, resource entries, version block lengths). `tavilon-info file` must answer the
same for each on both builds.

    make_damaged_executables.py FOLDER
"""
import os
import struct
import sys

FILE_ALIGN = 0x200
RSRC_RVA = 0x1000


def align(n, a=4):
    return (n + a - 1) & ~(a - 1)


def pad4(b):
    return b + b"\0" * (align(len(b)) - len(b))


# ---- version blocks --------------------------------------------------------------------

def node_u(key, value=b"", text=False, children=(), value_len=None, length=None):
    """A node of a Unicode block; value_len and length replace the computed fields."""
    head = 6 + len(key.encode("utf-16-le")) + 2
    body = pad4(b"\0" * 6 + key.encode("utf-16-le") + b"\0\0")
    body += pad4(value)
    for c in children:
        body += pad4(c)
    vl = (len(value) // 2 if text else len(value)) if value_len is None else value_len
    n = len(body) if length is None else length
    del head
    return struct.pack("<HHH", n & 0xFFFF, vl & 0xFFFF, 1 if text else 0) + body[6:]


def text_u(s):
    return (s + "\0").encode("utf-16-le")


def fixed_info():
    return struct.pack("<13I", 0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00050006,
                       0x00070008, 0x3F, 0, 0x40004, 1, 0, 0, 0)


def unicode_block(root_len=None, table_len=None, string_len=None, sfi_len=None,
                  value_len=None, fixed=True):
    strings = [node_u("CompanyName", text_u("Veltran"), True),
               node_u("FileVersion", text_u("1.2.3.4"), True, value_len=value_len,
                      length=string_len),
               node_u("ProductName", text_u("Kestrel"), True)]
    table = node_u("040904b0", children=strings, length=table_len)
    sfi = node_u("StringFileInfo", children=[table], length=sfi_len)
    var = node_u("Translation", struct.pack("<HH", 0x409, 0x4B0))
    vfi = node_u("VarFileInfo", children=[var])
    return node_u("VS_VERSION_INFO", fixed_info() if fixed else b"", children=[sfi, vfi],
                  length=root_len)


def node_a(key, value=b"", children=(), value_len=None, length=None):
    body = pad4(b"\0" * 4 + key.encode("ascii") + b"\0")
    body += pad4(value)
    for c in children:
        body += pad4(c)
    vl = len(value) if value_len is None else value_len
    n = len(body) if length is None else length
    return struct.pack("<HH", n & 0xFFFF, vl & 0xFFFF) + body[4:]


def ansi_block(root_len=None, table_len=None):
    strings = [node_a("CompanyName", b"Veltran\0"), node_a("FileVersion", b"1.2.3.4\0")]
    table = node_a("040904E4", children=strings, length=table_len)
    sfi = node_a("StringFileInfo", children=[table])
    var = node_a("Translation", struct.pack("<HH", 0x409, 0x4E4))
    vfi = node_a("VarFileInfo", children=[var])
    return node_a("VS_VERSION_INFO", fixed_info(), children=[sfi, vfi], length=root_len)


# ---- PE --------------------------------------------------------------------------------

def resource_section(block, data_rva=None, data_size=None):
    """Root, type 16, name 1, language 0x409 directories, the data entry, the block."""
    def directory(entry_id, target):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", entry_id, target)
    data_entry_at = 3 * 24
    block_at = data_entry_at + 16
    out = directory(16, 0x80000000 | 24) + directory(1, 0x80000000 | 48) + \
        directory(0x409, data_entry_at)
    rva = RSRC_RVA + block_at if data_rva is None else data_rva
    size = len(block) if data_size is None else data_size
    out += struct.pack("<IIII", rva & 0xFFFFFFFF, size & 0xFFFFFFFF, 0, 0)
    return out + block


def pe(block=None, sections=1, size_of_headers=FILE_ALIGN, raw_pointer=FILE_ALIGN,
       raw_size=None, virtual_size=None, data_rva=None, data_size=None, place=None,
       resource_rva=RSRC_RVA, resource_size=None, optional_size=0xE0, cut=None):
    block = unicode_block() if block is None else block
    rsrc = resource_section(block, data_rva, data_size)
    raw = align(len(rsrc), FILE_ALIGN)
    dos = b"MZ" + b"\0" * 0x3A + struct.pack("<I", 0x40)
    file_header = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, sections & 0xFFFF, 0x3B7D8410,
                                          0, 0, optional_size, 0x2102)
    opt = bytearray(0xE0)
    struct.pack_into("<HBB", opt, 0, 0x10B, 6, 0)
    struct.pack_into("<I", opt, 16, 0x1000)        # entry point
    struct.pack_into("<I", opt, 28, 0x400000)      # image base
    struct.pack_into("<II", opt, 32, 0x1000, FILE_ALIGN)
    struct.pack_into("<HH", opt, 40, 4, 0)
    struct.pack_into("<I", opt, 56, RSRC_RVA + align(len(rsrc), 0x1000))  # size of image
    struct.pack_into("<I", opt, 60, size_of_headers & 0xFFFFFFFF)
    struct.pack_into("<I", opt, 64, 0x0001F2A3)
    struct.pack_into("<H", opt, 68, 2)
    struct.pack_into("<I", opt, 92, 16)
    struct.pack_into("<II", opt, 96 + 16, resource_rva & 0xFFFFFFFF,
                     (len(rsrc) if resource_size is None else resource_size) & 0xFFFFFFFF)
    section = b".rsrc\0\0\0" + struct.pack(
        "<IIIIIIHHI", (len(rsrc) if virtual_size is None else virtual_size) & 0xFFFFFFFF,
        RSRC_RVA, (raw if raw_size is None else raw_size) & 0xFFFFFFFF,
        raw_pointer & 0xFFFFFFFF, 0, 0, 0, 0, 0x40000040)
    head = dos + file_header + bytes(opt) + section
    at = raw_pointer if place is None else place
    out = bytearray(head + b"\0" * (max(at, len(head)) - len(head)))
    out[at:at + len(rsrc)] = rsrc
    out += b"\0" * (align(len(out), FILE_ALIGN) - len(out))
    if cut is not None:
        out = out[:cut]
    return bytes(out)


# ---- NE --------------------------------------------------------------------------------

def ne(block=None, shift=4, length=None, offset_units=None, table_end=None):
    block = ansi_block() if block is None else block
    dos = b"MZ" + b"\0" * 0x3A + struct.pack("<I", 0x40)
    header = bytearray(0x40)
    header[0:2] = b"NE"
    restab = 0x40
    names_table_at = restab + 2 + 8 + 12 + 2
    struct.pack_into("<HH", header, 0x24, restab,
                     names_table_at if table_end is None else table_end)
    struct.pack_into("<H", header, 0x36, 2)  # target: Windows
    data_at = align(0x40 + names_table_at + 16, 1 << min(shift, 9) if shift < 16 else 16)
    units = (1 << shift) if shift < 32 else 1
    off = (data_at + units - 1) // units if offset_units is None else offset_units
    n = (len(block) + units - 1) // units if length is None else length
    table = struct.pack("<H", shift) + struct.pack("<HHI", 0x8010, 1, 0) + \
        struct.pack("<HHHHHH", off & 0xFFFF, n & 0xFFFF, 0x30, 0x8001, 0, 0) + b"\0\0"
    out = bytearray(dos + bytes(header) + table + b"\x04TEST\0\0\0")
    start = (off * units) if shift < 16 and off * units < 0x100000 else data_at
    out += b"\0" * (max(start, len(out)) - len(out))
    out[start:start + len(block)] = block
    return bytes(out)


def variants():
    good = unicode_block()
    yield "pe-sound.dll", pe()
    for v in (0, 0x40, 0x200, 0x1000, 0x1001, 0x7FFFFFFF, 0xFFFFFFFF):
        yield "pe-size-of-headers-%08x.dll" % v, pe(size_of_headers=v)
    for v in (0, 2, 3, 96, 0x100, 0xFFFF):
        yield "pe-sections-%04x.dll" % v, pe(sections=v)
    for v in (0x100, 0x1FF, 0x201, 0x280, 0x3FF, 0x400):
        yield "pe-raw-pointer-%04x.dll" % v, pe(raw_pointer=v)
        yield "pe-raw-pointer-%04x-data-at-200.dll" % v, pe(raw_pointer=v, place=0x200)
    for v in (0, 0x10, 0x58, 0x7FFFFFFF, 0xFFFFFFFF):
        yield "pe-raw-size-%08x.dll" % v, pe(raw_size=v)
    for v in (0, 0x10, 0xFFFFFFFF):
        yield "pe-virtual-size-%08x.dll" % v, pe(virtual_size=v)
    for v in (0, 1, 5, 6, 51, 52, len(good) - 1, len(good) + 1, len(good) + 0x200,
              0x10000, 0x40000000, 0x7FFFFFFF, 0xFFFFFFFF):
        yield "pe-data-size-%08x.dll" % v, pe(data_size=v)
    for v in (0x100, 0xFFF, RSRC_RVA + 0x1F0, RSRC_RVA + 0x200, RSRC_RVA + 0x1000,
              0x7FFFFFFF, 0xFFFFFFF0):
        yield "pe-data-rva-%08x.dll" % v, pe(data_rva=v)
    for v in (0, 8, 0xFFFFFFFF):
        yield "pe-resource-size-%08x.dll" % v, pe(resource_size=v)
    for v in (0, 0x200, RSRC_RVA + 0x1000, 0xFFFFFFFF):
        yield "pe-resource-rva-%08x.dll" % v, pe(resource_rva=v)
    for v in (0, 0x60, 0xFFFF):
        yield "pe-optional-size-%04x.dll" % v, pe(optional_size=v)
    for v in (0, 1, 5, 6, 40, 92, len(good) - 1, len(good) + 1, 0x8000, 0xFFFF):
        yield "pe-root-length-%04x.dll" % v, pe(unicode_block(root_len=v))
    for v in (0, 1, 6, 0x20, 0xFFFF):
        yield "pe-table-length-%04x.dll" % v, pe(unicode_block(table_len=v))
        yield "pe-string-info-length-%04x.dll" % v, pe(unicode_block(sfi_len=v))
        yield "pe-string-length-%04x.dll" % v, pe(unicode_block(string_len=v))
    for v in (0, 3, 0x100, 0xFFFF):
        yield "pe-value-length-%04x.dll" % v, pe(unicode_block(value_len=v))
    yield "pe-no-fixed-info.dll", pe(unicode_block(fixed=False))
    whole = pe()
    block_end = 0x200 + 3 * 24 + 16 + len(good)
    for v in (block_end - 1, block_end - 2, block_end - len(good) // 2, 0x200 + 40, 0x200,
              0x150, 0x40):
        yield "pe-cut-at-%04x.dll" % v, whole[:v]
    yield "ne-sound.exe", ne()
    for v in (0, 1, 4, 9, 15, 16, 17, 30, 31):
        yield "ne-shift-%02d.exe" % v, ne(shift=v)
    for v in (0, 1, 3, 0x7FFF, 0xFFFF):
        yield "ne-length-%04x.exe" % v, ne(length=v)
    for v in (0, 0xFFFF):
        yield "ne-offset-%04x.exe" % v, ne(offset_units=v)
    for v in (0, 0x40, 0x41, 0xFFFF):
        yield "ne-table-end-%04x.exe" % v, ne(table_end=v)
    for v in (0, 4, 0x20, 0xFFFF):
        yield "ne-root-length-%04x.exe" % v, ne(ansi_block(root_len=v))
        yield "ne-table-length-%04x.exe" % v, ne(ansi_block(table_len=v))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    names = set()
    for name, data in variants():
        assert name not in names, name
        names.add(name)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        os.utime(os.path.join(folder, name), (1262347204, 1262347204))
    print("%d files in %s" % (len(names), folder))


if __name__ == "__main__":
    main()
