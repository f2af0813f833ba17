#!/usr/bin/env python3
"""The globals checker refuses new cases, accepts listed ones and makes the list shrink."""
import os
import unittest

from checker_test_support import run_checker

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_globals.py")


def run(files, baseline):
    return run_checker(CHECKER, {**files, ".ci/globals_baseline.txt": baseline})


class GlobalsCheckTest(unittest.TestCase):
    def test_each_kind_is_refused_when_new(self):
        cases = [
            ("Runtime/A/Cache.cpp", "Cache& Get()\n{\n  static Cache* cache = new Cache();\n  return *cache;\n}\n",
             "Runtime/A/Cache.cpp:3: new leaked-static"),
            ("Runtime/A/Hooks.h", "#pragma once\nFrameHooks& GetFrameHooks();\n", "Runtime/A/Hooks.h:2: new mutable-hooks"),
            ("Runtime/A/Copy.h", "void InstallAudioHooks(const AudioHooks& hooks);\n", "new mutable-hooks"),
            ("Runtime/A/Flags.cpp", "void F(Object* o) { o->SetHideFlags(4); }\n", "new bare-hide-flags"),
            ("Player/Flags.cpp", "bool F(Object* o) { return (o->GetHideFlags() & 0x4) != 0; }\n", "new bare-hide-flags"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                code, out = run({path: text}, "")
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_the_allowed_shapes_pass(self):
        code, out = run({"Runtime/A/Good.cpp": "constinit ServiceSlot<const FrameHooks> g_Hooks;\n"
                                               "void SetFrameHooks(const FrameHooks* hooks) { g_Hooks.Install(hooks); }\n"
                                               "void F(Object* o) { o->SetHideFlags(kDontUnload); }\n"
                                               "// static T* p = new T in a comment\n",
                         # The slot's owner installs it (.ci/check_hooks.py).
                         "Runtime/B/Owner.cpp": "void Start() { SetFrameHooks(&kHooks); }\n"}, "")
        self.assertEqual(code, 0, out)

    def test_listed_cases_pass_and_a_fixed_one_must_leave_the_list(self):
        files = {"Runtime/A/Hooks.h": "#pragma once\nFrameHooks& GetFrameHooks();\n"}
        listed = "# old\nmutable-hooks Runtime/A/Hooks.h: FrameHooks& GetFrameHooks();\n"
        code, out = run(files, listed)
        self.assertEqual(code, 0, out)
        code, out = run({"Runtime/A/Hooks.h": "#pragma once\n"}, listed)
        self.assertEqual(code, 1, out)
        self.assertIn("is gone; delete the line", out)


if __name__ == "__main__":
    unittest.main()
