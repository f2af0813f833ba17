#!/usr/bin/env python3
"""The layer checker accepts the allowed edges and reports each kind of broken one."""
import os
import unittest

from checker_test_support import run_checker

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
| `Runtime/Ring1` | 50 | ring | `Runtime/Ring2` | — | — |
| `Runtime/Ring2` | 50 | ring | `Runtime/Ring3` | — | — |
| `Runtime/Ring3` | 50 | ring | `Runtime/Ring1` | — | — |
| `tests` | 1000 | tests | — | any | — |

- Group `objects`: `Runtime/Objects`, `Runtime/Archive`

## Other section

| `Runtime/Ignored` | 0 | not part of the map | — | any | — |
"""


def run(files, layer_map=MAP):
    return run_checker(CHECKER, {**files, "docs/ARCHITECTURE.md": layer_map})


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
        self.assertIn("Runtime/Left, Runtime/Right include each other in a cycle ([Runtime/Left -> Runtime/Right, "
                      "Runtime/Left/A.cpp:1] -> [Runtime/Right -> Runtime/Left, Runtime/Right/B.h:2])", out)
        one_way = dict(left_right)
        one_way["Runtime/Right/B.h"] = "#pragma once\n"
        code, out = run(dict(BASE, **one_way))
        self.assertEqual(code, 0, out)
        group = {"Runtime/Objects/Object.h": "#pragma once\n#include \"Runtime/Archive/Kinds.h\"\n",
                 "Runtime/Archive/Kinds.h": "#pragma once\n",
                 "Runtime/Archive/Read.cpp": "#include \"Runtime/Objects/Object.h\"\n"}
        code, out = run(dict(BASE, **group))
        self.assertEqual(code, 0, out)

    def test_a_cycle_of_three_folders_is_refused_though_no_two_include_each_other(self):
        ring = {"Runtime/Ring1/A.h": "#pragma once\n#include \"Runtime/Ring2/B.h\"\n",
                "Runtime/Ring2/B.h": "#pragma once\n#include \"Runtime/Ring3/C.h\"\n",
                "Runtime/Ring3/C.h": "#pragma once\n#include \"Runtime/Ring1/D.h\"\n",
                "Runtime/Ring1/D.h": "#pragma once\n"}
        code, out = run(dict(BASE, **ring))
        self.assertEqual(code, 1, out)
        self.assertIn("Runtime/Ring1, Runtime/Ring2, Runtime/Ring3 include each other in a cycle "
                      "([Runtime/Ring1 -> Runtime/Ring2, Runtime/Ring1/A.h:2] -> "
                      "[Runtime/Ring2 -> Runtime/Ring3, Runtime/Ring2/B.h:2] -> "
                      "[Runtime/Ring3 -> Runtime/Ring1, Runtime/Ring3/C.h:2])", out)
        self.assertNotIn("may not include", out)
        # The same chain without its closing edge is allowed.
        open_chain = dict(ring)
        open_chain["Runtime/Ring3/C.h"] = "#pragma once\n"
        code, out = run(dict(BASE, **open_chain))
        self.assertEqual(code, 0, out)
        # A cycle through a group counts the group as one folder.
        through_group = {"Runtime/Ring1/A.h": "#pragma once\n#include \"Runtime/Ring2/B.h\"\n",
                         "Runtime/Ring2/B.h": "#pragma once\n#include \"Runtime/Ring1/A.h\"\n"}
        grouped = MAP.replace("- Group `objects`: `Runtime/Objects`, `Runtime/Archive`",
                              "- Group `objects`: `Runtime/Objects`, `Runtime/Archive`\n- Group `ring`: `Runtime/Ring1`, `Runtime/Ring2`")
        code, out = run(dict(BASE, **through_group), grouped)
        self.assertEqual(code, 0, out)

    def test_also_includes_name_only_folders_of_the_same_layer(self):
        for also, expected in [
                ("`Runtime/Left`", "the row of Runtime/Upper (layer 20) names Runtime/Left (layer 30) under \"also includes\""),
                ("`Runtime/Core`", "the row of Runtime/Upper (layer 20) names Runtime/Core (layer 10) under \"also includes\"")]:
            with self.subTest(also=also):
                upward = MAP.replace("| `Runtime/Upper` | 20 | upper | — |", f"| `Runtime/Upper` | 20 | upper | {also} |")
                code, out = run(BASE, upward)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
        # The upward name does not let the include through either.
        upward = MAP.replace("| `Runtime/Upper` | 20 | upper | — |", "| `Runtime/Upper` | 20 | upper | `Runtime/Left` |")
        code, out = run(dict(BASE, **{"Runtime/Upper/Up.cpp": "#include \"Runtime/Left/A.h\"\n",
                                      "Runtime/Left/A.h": "#pragma once\n"}), upward)
        self.assertIn("Runtime/Upper (layer 20) may not include Runtime/Left/A.h", out)

    def test_rows_out_of_layer_order_are_reported(self):
        swapped = MAP.replace("| `Runtime/Upper` | 20 | upper | — | — | hook |\n", "").replace(
            "| `Runtime/Objects` | 40 |", "| `Runtime/Upper` | 20 | upper | — | — | hook |\n| `Runtime/Objects` | 40 |")
        code, out = run(BASE, swapped)
        self.assertEqual(code, 1, out)
        self.assertIn("the row of Runtime/Upper (layer 20) comes after Runtime/Right (layer 30)", out)

    def test_a_group_naming_a_missing_folder_is_reported(self):
        broken = MAP.replace("`Runtime/Objects`, `Runtime/Archive`", "`Runtime/Objects`, `Runtime/Gone`")
        code, out = run_checker(CHECKER, {"docs/ARCHITECTURE.md": broken})
        self.assertEqual(code, 1, out)
        self.assertIn("group objects names Runtime/Gone, which has no row", out)

    def test_a_row_naming_a_missing_folder_is_reported(self):
        broken = MAP.replace("| `Runtime/Upper` | 20 | upper | — |", "| `Runtime/Upper` | 20 | upper | `Runtime/Gone` |")
        code, out = run_checker(CHECKER, {"docs/ARCHITECTURE.md": broken})
        self.assertEqual(code, 1, out)
        self.assertIn("the row of Runtime/Upper names Runtime/Gone, which has no row", out)

    def test_a_library_row_includes_only_its_library_and_those_under_it(self):
        libraries = MAP.replace("- Group `objects`: `Runtime/Objects`, `Runtime/Archive`",
                                "- Group `objects`: `Runtime/Objects`, `Runtime/Archive`\n"
                                "- Library `core`: `Platform/OS`, `Runtime/Core`, `Runtime/Peer`\n"
                                "- Library `upper` over `core`: `Runtime/Upper` (a note)\n"
                                "- Library `objects` over `upper`: `Runtime/Objects`, `Runtime/Archive`")
        allowed = {"Runtime/Objects/Uses.cpp": "#include \"Runtime/Upper/Game.h\"\n#include \"Runtime/Core/Log.h\"\n",
                   "Runtime/Objects/Uses.h": "#pragma once\n",
                   "Runtime/Ring1/Any.cpp": "#include \"Runtime/Objects/Uses.h\"\n"}
        code, out = run(dict(BASE, **allowed), libraries)
        self.assertEqual(code, 0, out)
        # The rows' layers allow it, the library does not: Runtime/Left is in none.
        outside = {"Runtime/Objects/Side.cpp": "#include \"Runtime/Left/A.h\"\n", "Runtime/Left/A.h": "#pragma once\n"}
        code, out = run(dict(BASE, **outside), libraries)
        self.assertEqual(code, 1, out)
        self.assertIn("Runtime/Objects/Side.cpp:1: Runtime/Objects is built into the library objects, which may not include "
                      "Runtime/Left/A.h (Runtime/Left, outside objects and the libraries under it)", out)
        for broken, expected in [
                ("`Runtime/Upper`, `Runtime/Gone`", "library upper names Runtime/Gone, which has no row"),
                ("`Runtime/Upper`, `Runtime/Peer`", "Runtime/Peer is in libraries core and upper")]:
            with self.subTest(broken=broken):
                code, out = run(BASE, libraries.replace("`Runtime/Upper` (a note)", broken))
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
        code, out = run(BASE, libraries.replace("over `core`", "over `kernel`"))
        self.assertEqual(code, 1, out)
        self.assertIn("library upper is over kernel, which is no library of the map", out)
        # The build's CMakeLists.txt makes each library and names each of its folders.
        cmake = ("add_library(core STATIC ${CORE})\nforeach(f Platform/OS Runtime/Core Runtime/Peer)\n"
                 "add_library(upper STATIC Runtime/Upper/Game.cpp)\nadd_library(objects STATIC Runtime/Objects/ Runtime/Archive/)\n")
        code, out = run(dict(BASE, **{"CMakeLists.txt": cmake}), libraries)
        self.assertEqual(code, 0, out)
        code, out = run(dict(BASE, **{"CMakeLists.txt": cmake.replace(" Runtime/Archive/", "").replace("add_library(upper", "add(upper")}),
                        libraries)
        self.assertEqual(code, 1, out)
        self.assertIn("library upper is not made by CMakeLists.txt", out)
        self.assertIn("CMakeLists.txt never names Runtime/Archive, a folder of library objects", out)

    def test_a_subsystem_cell_over_two_hundred_characters_is_reported(self):
        for length, refused in ((200, False), (201, True)):
            with self.subTest(length=length):
                cell = "20: " + "x" * (length - 4)
                code, out = run(BASE, MAP.replace("| 20 | upper |", "| 20 | " + cell + " |"))
                self.assertEqual(code, 1 if refused else 0, out)
                if refused:
                    self.assertIn(f"the row of Runtime/Upper has a subsystem cell of {length} characters", out)


if __name__ == "__main__":
    unittest.main()
