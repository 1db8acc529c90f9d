#!/usr/bin/env python3
"""Checks the signature part of the CPUID corpus suite's expected files against libcpuid.

Builds libcpuid_decode.c (beside this script) against libcpuid (libcpuid-dev), runs it over
CORPUS/cpuid/NAME.txt for every NAME.expected here (or the NAMEs given) and compares:
- the vendor identification with libcpuid's vendor_str;
- family, model and stepping with libcpuid's base fields (family, model, stepping), a base
  family of 0 being reported as 3;
- the feature flags, bit by bit, with the leaf-1 EDX flags libcpuid takes over for every
  vendor (bits 0-17, 19, 21, 23-26; it reads PN, ACPI, SS, HT, TM, IA64 and PBE only for some
  vendors and adjusts HT by the core count, so bits 18, 22 and 27-31 are not compared);
- the brand-string head: present exactly when libcpuid has a brand string, and then the
  start of libcpuid's brand string (which drops leading blanks) after its own leading
  blanks.
Dumps of vendors libcpuid does not know (it answers an error) are listed as not checked.
The processor type is not decoded by libcpuid and is not checked here.
Prints every difference and a summary; exits 1 when any file differs.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", "shared", "corpus"))


def unquote(text):
    """A quoted value of an expected file as bytes."""
    assert text.startswith('"') and text.endswith('"'), text
    body = text[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and body[i + 1] == "x":
            out.append(int(body[i + 2:i + 4], 16))
            i += 4
        elif c == "\\":
            out += body[i + 1].encode()
            i += 2
        else:
            out += c.encode()
            i += 1
    return bytes(out)


def read_expected(path):
    fields = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(": ")
            fields[key] = value
    m = re.fullmatch(r"(\d) type (\d+) family (\d+) model (\d+) stepping (\d+)",
                     fields["signature"])
    head_present, _, head = fields["brand_string_head"].partition(" ")
    return {
        "present": int(m.group(1)),
        "family": int(m.group(3)),
        "model": int(m.group(4)),
        "stepping": int(m.group(5)),
        "vendor_id": unquote(fields["vendor_id"]).rstrip(b"\0"),
        "features": int(fields["features"], 16),
        "head_present": int(head_present),
        "head": unquote(head),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    names = args.names or sorted(n[:-len(".expected")] for n in os.listdir(HERE)
                                 if n.endswith(".expected"))
    with tempfile.TemporaryDirectory() as tmp:
        decoder = os.path.join(tmp, "decode")
        subprocess.run(["cc", "-O1", "-o", decoder, os.path.join(HERE, "libcpuid_decode.c"),
                        "-lcpuid"], check=True)
        dumps = [os.path.join(args.corpus, "cpuid", n + ".txt") for n in names]
        out = subprocess.run([decoder] + dumps, check=True, stdout=subprocess.PIPE).stdout
    decoded = {}
    for line in out.split(b"\n"):
        if not line:
            continue
        cols = line.split(b"\t")
        decoded[os.path.basename(cols[0].decode())[:-len(".txt")]] = cols
    bad = 0
    unchecked = []
    for name in names:
        e = read_expected(os.path.join(HERE, name + ".expected"))
        cols = decoded.get(name)
        problems = []
        if cols is None or len(cols) < 9:
            problems.append("libcpuid could not read the dump")
        else:
            rc, vendor, family, model, stepping = (int(cols[1]), cols[2], int(cols[3]),
                                                   int(cols[4]), int(cols[5]))
            edx, mask, brand = int(cols[6], 16), int(cols[7], 16), cols[8]
            if e["present"] != 1:
                problems.append("CPUID reported absent")
            if vendor != e["vendor_id"]:
                problems.append("vendor %r, libcpuid %r" % (e["vendor_id"], vendor))
            if e["family"] != (family if family != 0 else 3):
                problems.append("family %d, libcpuid %d" % (e["family"], family))
            if e["model"] != model:
                problems.append("model %d, libcpuid %d" % (e["model"], model))
            if e["stepping"] != stepping:
                problems.append("stepping %d, libcpuid %d" % (e["stepping"], stepping))
            mask &= ~0xF8440000
            edx &= mask
            if rc != 0:
                unchecked.append(name)
                continue
            if (e["features"] & mask) != edx:
                problems.append("features %08X, libcpuid %08X (bits %08X)" %
                                (e["features"] & mask, edx, (e["features"] & mask) ^ edx))
            has_brand = len(brand) > 0
            head = e["head"].lstrip(b" ")
            if e["head_present"] and not brand.startswith(head):
                problems.append("brand head %r, libcpuid %r" % (e["head"], brand))
            if not e["head_present"] and has_brand:
                problems.append("no brand head, libcpuid %r" % brand)
        if problems:
            bad += 1
            print("%s: %s" % (name, "; ".join(problems)))
    if unchecked:
        print("not checked (a vendor libcpuid does not know): " + ", ".join(unchecked))
    print("%d of %d files agree with libcpuid, %d not checked, %d differ" %
          (len(names) - bad - len(unchecked), len(names), len(unchecked), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
