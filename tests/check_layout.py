#!/usr/bin/env python3
"""Checks the folder layout of the sources: no two folders include each other.

    check_layout.py SOURCE_DIR

A folder "includes" another when one of its own files (not those of its subfolders)
includes a header of the other by its path from the source root. The includes of
frame/exports.cpp do not count: the exports run the pipeline in collectors/, which includes
frame/. Exits 1 naming each pair of folders that include each other, with one include of
each direction.
"""
import os
import re
import sys

ALLOWED_FILES = {"frame/exports.cpp"}
SKIP = {"build", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    root = os.path.abspath(sys.argv[1])
    edges = {}  # (from, to) -> example
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if d not in SKIP and not d.startswith(".")]
        if rel == ".":
            continue
        for name in filenames:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            relfile = os.path.join(rel, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                target = os.path.dirname(header)
                if not target or target == rel or not os.path.isdir(os.path.join(root, target)):
                    continue
                if relfile in ALLOWED_FILES:
                    continue
                edges.setdefault((rel, target), "%s includes %s" % (relfile, header))
    bad = []
    for (a, b), example in sorted(edges.items()):
        if a < b and (b, a) in edges:
            bad.append("%s and %s include each other: %s; %s" % (a, b, example, edges[(b, a)]))
    for line in bad:
        print(line)
    if bad:
        return 1
    print("layout: %d folder dependencies, none both ways" % len(edges))
    return 0


if __name__ == "__main__":
    sys.exit(main())
