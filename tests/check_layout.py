#!/usr/bin/env python3
"""Checks the folder layout of the sources: no include loop between folders.

    check_layout.py SOURCE_DIR

Two graphs are checked, and neither may hold a loop of any length:
- top-level folders (frame/, items/, display/, tests/, ...): a folder includes another when
  any file below it, in any subfolder, includes a header of the other;
- folders: a folder includes another when one of its own files (not those of its
  subfolders) includes a header of the other.

An include is looked up as the compiler looks it up: beside the including file, then from
the source root, then in the platform layer's include folders (`*/include`). An include
that names a folder of the tree from the root but no file in it (a generated header such
as frame/version.h) counts for that folder. Includes that find nothing (system and
library headers) do not count. The includes of frame/exports.cpp do not count either: the
exports run the pipeline in collectors/, which includes frame/.

Nor may any file or folder of the tree be named like an option ("--help", "-o"): such a
name is what a script that took its option for an output path leaves behind.

Exits 1 naming each loop, folder by folder, with one include for each step, and each name
like an option.
"""
import os
import re
import sys
from collections import deque

ALLOWED_FILES = {"frame/exports.cpp"}
SKIP = {"build"}
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def source_files(root):
    """Relative paths of the sources, and the include folders (`.../include`)."""
    files, include_dirs = [], []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if not (rel == "." and d in SKIP) and not d.startswith("."))
        if rel == ".":
            continue
        if os.path.basename(dirpath) == "include":
            include_dirs.append(rel)
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                files.append(os.path.join(rel, name))
    return files, include_dirs


def resolve(root, including, header, include_dirs):
    """The folder (relative to root) that an include reaches, or None."""
    candidates = [os.path.join(os.path.dirname(including), header), header]
    candidates += [os.path.join(d, header) for d in include_dirs]
    for c in candidates:
        c = os.path.normpath(c)
        if not c.startswith("..") and os.path.isfile(os.path.join(root, c)):
            return os.path.dirname(c)
    folder = os.path.normpath(os.path.dirname(header))
    if folder not in ("", ".") and not folder.startswith("..") and os.path.isdir(os.path.join(root, folder)):
        return folder
    return None


def top(folder):
    return folder.split(os.sep, 1)[0]


def collect_edges(root):
    """{(from, to): example} for folders and for top-level folders."""
    files, include_dirs = source_files(root)
    folders, tops = {}, {}
    for relfile in files:
        if relfile.replace(os.sep, "/") in ALLOWED_FILES:
            continue
        with open(os.path.join(root, relfile), encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = os.path.dirname(relfile)
        for header in INCLUDE.findall(text):
            there = resolve(root, relfile, header, include_dirs)
            if there is None:
                continue
            example = "%s includes %s" % (relfile, header)
            if there != here:
                folders.setdefault((here, there), example)
            if top(there) != top(here):
                tops.setdefault((top(here), top(there)), example)
    return folders, tops


def strongly_connected(edges):
    """The groups of nodes that reach each other (Tarjan, without recursion)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
        graph.setdefault(b, [])
    for targets in graph.values():
        targets.sort()
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            node, i = work.pop()
            if i == 0:
                index[node] = low[node] = counter
                counter += 1
                stack.append(node)
                on_stack.add(node)
            if i < len(graph[node]):
                work.append((node, i + 1))
                nxt = graph[node][i]
                if nxt not in index:
                    work.append((nxt, 0))
                elif nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
                continue
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    n = stack.pop()
                    on_stack.discard(n)
                    group.append(n)
                    if n == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups)


def shortest_loop(group, edges):
    """A shortest loop through the group's first node: its folders, the first again last."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = deque([start])
    while queue:
        node = queue.popleft()
        for a, b in sorted(edges):
            if a != node or b not in members:
                continue
            if b == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return path[::-1] + [start]
            if b not in previous:
                previous[b] = node
                queue.append(b)
    raise AssertionError("a group of folders that reach each other has a loop")


def loops(edges):
    """One line per loop: the folders in order and the include behind each step."""
    lines = []
    for group in strongly_connected(edges):
        loop = shortest_loop(group, edges)
        steps = "; ".join(edges[(a, b)] for a, b in zip(loop, loop[1:]))
        more = "" if len(group) == len(loop) - 1 else " (and in the same tangle: %s)" % ", ".join(
            g for g in group if g not in loop)
        lines.append("%s%s: %s" % (" -> ".join(loop), more, steps))
    return lines


def option_like_names(root):
    """Paths (relative to root) whose own name starts with '-', outside build/ and the
    hidden folders."""
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if not (rel == "." and d in SKIP) and not d.startswith("."))
        for name in dirnames + sorted(filenames):
            if name.startswith("-"):
                found.append(os.path.normpath(os.path.join(rel, name)))
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check_layout.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    folders, tops = collect_edges(root)
    bad = ["include loop between top-level folders: " + l for l in loops(tops)]
    bad += ["include loop between folders: " + l for l in loops(folders)]
    bad += ["named like an option: " + p for p in option_like_names(root)]
    for line in bad:
        print(line)
    if bad:
        return 1
    print("layout: %d top-level and %d folder dependencies, no loop" % (len(tops), len(folders)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
