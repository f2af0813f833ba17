#!/usr/bin/env python3
"""The layer checker accepts the allowed edges and reports each kind of broken one."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

MAP = """# Architecture

## Layer map

| Folder | Layer | Subsystem | Also includes | Libraries | Reached from below through |
|---|---|---|---|---|---|
| `Platform/OS` | 0 | stand-in | — | OS | — |
| `Runtime/Core` | 10 | core | `Runtime/Peer` | — | — |
| `Runtime/Peer` | 10 | peer | — | `zlib.h`, `sparsehash/` | — |
| `Runtime/Upper` | 20 | upper | — | — | hook |
| `Runtime/Left` | 30 | left | `Runtime/Right` | — | — |
| `Runtime/Right` | 30 | right | `Runtime/Left` | — | — |
| `Runtime/Objects` | 40 | objects | — | — | — |
| `Runtime/Archive` | 40 | archives | — | — | — |
| `tests` | 1000 | tests | — | any | — |

- Group `objects`: `Runtime/Objects`, `Runtime/Archive`

## Other section

| `Runtime/Ignored` | 0 | not part of the map | — | any | — |
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as out:
            out.write(MAP)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


BASE = {
    "Runtime/Core/Log.h": "#pragma once\n#include <vector>\n",
    "Runtime/Peer/Memory.h": "#pragma once\n#include \"Memory.inl\"\n",
    "Runtime/Peer/Memory.inl": "\n",
    "Runtime/Upper/Game.cpp": "#include \"Runtime/Core/Log.h\"\n#include \"Game.h\"\n",
    "Runtime/Upper/Game.h": "#pragma once\n",
    "Platform/OS/File.cpp": "#include <unistd.h>\n#include <sys/stat.h>\n",
    "tests/Anything.cpp": "#include \"Runtime/Upper/Game.h\"\n#include <gtest/gtest.h>\n",
}


class LayerCheckTest(unittest.TestCase):
    def test_allowed_edges_pass(self):
        code, out = run(dict(BASE, **{
            "Runtime/Core/Uses.cpp": "#include \"Runtime/Peer/Memory.h\"\n#include <string.h>\n",
            "Runtime/Peer/Zip.cpp": "#include <zlib.h>\n#include <sparsehash/dense_hash_map>\n"}))
        self.assertEqual(code, 0, out)

    def test_each_broken_edge_is_reported(self):
        cases = [
            ("Runtime/Core/Up.cpp", "#include \"Runtime/Upper/Game.h\"\n",
             "Runtime/Core/Up.cpp:1: Runtime/Core (layer 10) may not include Runtime/Upper/Game.h"),
            ("Runtime/Peer/Back.cpp", "#include \"Runtime/Core/Log.h\"\n",
             "Runtime/Peer (layer 10) may not include Runtime/Core/Log.h"),
            ("Runtime/Upper/Os.cpp", "\n#include <pthread.h>\n",
             "Runtime/Upper/Os.cpp:2: Runtime/Upper may not include the library header <pthread.h>"),
            ("Runtime/Upper/Lib.cpp", "#  include \"mono/jit/jit.h\"\n",
             "Runtime/Upper may not include the library header <mono/jit/jit.h>"),
            ("Runtime/Audio/Mixer.cpp", "#include <vector>\n",
             "Runtime/Audio/Mixer.cpp: no row of the layer map covers this folder"),
            ("Runtime/Ignored/X.cpp", "\n", "Runtime/Ignored/X.cpp: no row of the layer map"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                code, out = run(dict(BASE, **{path: text}))
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_folders_including_each_other_are_refused_unless_one_group(self):
        left_right = {"Runtime/Left/A.cpp": "#include \"Runtime/Right/B.h\"\n",
                      "Runtime/Right/B.h": "#pragma once\n#include \"Runtime/Left/A.h\"\n",
                      "Runtime/Left/A.h": "#pragma once\n"}
        code, out = run(dict(BASE, **left_right))
        self.assertEqual(code, 1, out)
        self.assertIn("Runtime/Left and Runtime/Right include each other (Runtime/Left/A.cpp:1; Runtime/Right/B.h:2)", out)
        one_way = dict(left_right)
        one_way["Runtime/Right/B.h"] = "#pragma once\n"
        code, out = run(dict(BASE, **one_way))
        self.assertEqual(code, 0, out)
        group = {"Runtime/Objects/Object.h": "#pragma once\n#include \"Runtime/Archive/Kinds.h\"\n",
                 "Runtime/Archive/Kinds.h": "#pragma once\n",
                 "Runtime/Archive/Read.cpp": "#include \"Runtime/Objects/Object.h\"\n"}
        code, out = run(dict(BASE, **group))
        self.assertEqual(code, 0, out)

    def test_a_group_naming_a_missing_folder_is_reported(self):
        broken = MAP.replace("`Runtime/Objects`, `Runtime/Archive`", "`Runtime/Objects`, `Runtime/Gone`")
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as out:
                out.write(broken)
            done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("group objects names Runtime/Gone, which has no row", done.stdout)

    def test_a_row_naming_a_missing_folder_is_reported(self):
        broken = MAP.replace("| `Runtime/Upper` | 20 | upper | — |", "| `Runtime/Upper` | 20 | upper | `Runtime/Gone` |")
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as out:
                out.write(broken)
            done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("the row of Runtime/Upper names Runtime/Gone, which has no row", done.stdout)


if __name__ == "__main__":
    unittest.main()
