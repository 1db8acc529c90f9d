#!/usr/bin/env python3
"""The layout check on small trees of its own: the loops it must find and what it lets by.

    check_layout_test.py CHECK_LAYOUT_PY
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# Each case: files (path -> the headers it includes), the exit status, and texts that the
# output must hold.
CASES = [
    ("three top-level folders in a loop, through subfolders",
     {"a/x/one.h": ["b/two.h"], "b/two.h": ["c/deep/three.h"], "c/deep/three.h": ["a/x/one.h"]},
     1, ["top-level folders: a -> b -> c -> a", "c/deep/three.h includes a/x/one.h"]),
    ("two top-level folders that include each other",
     {"a/one.cpp": ["b/two.h"], "b/two.h": [], "b/two.cpp": ["a/one.h"], "a/one.h": []},
     1, ["top-level folders: a -> b -> a"]),
    ("a loop between subfolders of one top-level folder",
     {"h/lib/l.h": ["h/info/i.h"], "h/info/i.h": ["h/lib/l.h"]},
     1, ["between folders: h/info -> h/lib -> h/info"]),
    ("a loop through a header found in an include folder",
     {"p/include/t/w.h": ["q/q.h"], "q/q.h": ["t/w.h"]},
     1, ["top-level folders: p -> q -> p"]),
    ("a loop through a generated header of a folder",
     {"f/f.cpp": ["g/g.h"], "g/g.h": ["f/made_by_build.h"]},
     1, ["top-level folders: f -> g -> f"]),
    ("includes in one direction only, a header beside its file, library headers",
     {"a/x/one.h": ["b/two.h", "beside.h", "gtest/gtest.h"], "a/x/beside.h": [],
      "b/two.h": ["c/three.h"], "c/three.h": []},
     0, ["2 top-level and 2 folder dependencies, no loop"]),
    ("the exports call the pipeline, which includes the frame",
     {"frame/exports.cpp": ["collectors/pipeline.h"], "frame/host_entries.h": [],
      "collectors/pipeline.h": ["frame/host_entries.h"]},
     0, ["no loop"]),
    ("a folder and a file named like options, as a script's --help taken for a path leaves",
     {"a/a.h": [], "--help/t.dmi": [], "samples/-o": []},
     1, ["named like an option: --help", "named like an option: samples/-o"]),
    ("a build folder is not looked at",
     {"a/a.h": ["b/b.h"], "b/b.h": [], "build/x/b/b.cpp": ["a/a.h"]},
     0, ["no loop"]),
]


def make_tree(root, files):
    for path, headers in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join('#include "%s"\n' % h for h in headers))


class CheckLayout(unittest.TestCase):
    def test_cases(self):
        for name, files, status, texts in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                for t in texts:
                    self.assertIn(t, run.stdout)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
