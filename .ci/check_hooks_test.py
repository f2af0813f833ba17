#!/usr/bin/env python3
"""The hooks checker refuses slots, table entries and frame steps nothing outside tests installs."""
import os
import unittest

from checker_test_support import run_checker

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_hooks.py")

SLOT_HEADER = """#pragma once
struct Lookup;
// Where names are looked up.
const Lookup* SetLookup(const Lookup* lookup);
"""
SLOT_SOURCE = """#include "Runtime/A/Lookup.h"
constinit ServiceSlot<const Lookup> g_Lookup;
const Lookup* SetLookup(const Lookup* lookup) { return g_Lookup.Install(lookup); }
"""
TABLE_HEADER = """#pragma once
struct FrameHooks
{
  // Drawn each frame.
  void (*draw)() = nullptr;
  void (*clear)() = nullptr;
  // The read-back (tests).
  bool (*read)(int x) = nullptr;
  int (*count)() = &DefaultCount;
};
FrameHooks& GetFrameHooks();
"""
STEPS = """#pragma once
#define ENGINE_PLAYER_LOOP_STEPS(STEP) \\
  STEP(kStepFirst, "Runtime/B", "nothing") \\
  STEP(kStepMouse, "(not built)", "no messages") \\
  STEP(kStepLast, "Runtime/C", "nothing")
"""


def run(files):
    return run_checker(CHECKER, files)


class HooksCheckTest(unittest.TestCase):
    def test_a_slot_only_tests_install_is_refused_unless_marked(self):
        base = {"Runtime/A/Lookup.h": SLOT_HEADER, "Runtime/A/Lookup.cpp": SLOT_SOURCE,
                "tests/A/LookupTests.cpp": "TEST(A, B) { SetLookup(&kFake); }\n"}
        cases = [
            ({}, 1),
            ({"Runtime/B/Owner.cpp": "void Start() { SetLookup(&kOwn); }\n"}, 0),
            ({"Runtime/B/Owner.cpp": "void Stop() { SetLookup(nullptr); }\n"}, 1),
            ({"Runtime/A/Lookup.h": SLOT_HEADER.replace("looked up.", "looked up (tests).")}, 0),
            ({"Runtime/A/Lookup.h": SLOT_HEADER.replace("looked up.", "looked up (not built).")}, 0),
        ]
        for extra, expected in cases:
            with self.subTest(extra=extra):
                code, out = run({**base, **extra})
                self.assertEqual(code, expected, out)
                if expected:
                    self.assertIn("slot SetLookup is installed by nothing outside tests", out)

    def test_each_table_entry_needs_an_installer_a_default_or_a_mark(self):
        files = {"Runtime/A/FrameHooks.h": TABLE_HEADER,
                 "Runtime/B/Draw.cpp": "void Init() { GetFrameHooks().draw = &Draw; }\n"
                                       "void Done() { if (GetFrameHooks().clear == &Clear) GetFrameHooks().clear = nullptr; }\n",
                 "tests/A/FrameTests.cpp": "void T() { GetFrameHooks().clear = &Fake; }\n"}
        code, out = run(files)
        self.assertEqual(code, 1, out)
        self.assertIn("FrameHooks.clear is installed by nothing outside tests", out)
        for name in ("draw", "read", "count"):
            self.assertNotIn("FrameHooks." + name + " ", out)

    def test_a_table_installed_whole_counts_its_entries_in_order(self):
        files = {"Runtime/A/FrameHooks.h": TABLE_HEADER,
                 "Runtime/B/Frame.cpp": "constexpr FrameHooks kHooks = {&Draw, &Clear};\n"}
        code, out = run(files)
        self.assertEqual(code, 0, out)

    def test_frame_steps_need_an_installer_unless_not_built(self):
        files = {"Runtime/Application/PlayerLoopSteps.h": STEPS,
                 "Runtime/B/First.cpp": "void Init() { SetPlayerLoopStep(kStepFirst, &First); }\n",
                 "Runtime/C/Last.cpp": "const Entry kSteps[] = {{kStepLast, nullptr}};\n"}
        code, out = run(files)
        self.assertEqual(code, 1, out)
        self.assertIn("frame step kStepLast is installed by nothing", out)
        self.assertNotIn("kStepFirst", out)
        self.assertNotIn("kStepMouse", out)


if __name__ == "__main__":
    unittest.main()
