#!/usr/bin/env python3
"""Refuses new cases of three shapes the globals and hooks rules retire.

  leaked-static   a static pointer made with new and never freed
                  (static T* p = new T / ENGINE_NEW): a global outside the
                  engine's initialise and cleanup sequence
  mutable-hooks   a global table of hooks handed out for writing
                  (FooHooks& GetFooHooks()) or copied in on install
                  (SetFooHooks(const FooHooks&)); hooks are one
                  ServiceSlot<const Table> installed whole
  bare-hide-flags a hide-flag value written as a number (SetHideFlags(1),
                  GetHideFlags() & 4) instead of the HideFlags names

It also runs check_hooks.py (hook entries and slots nothing installs).

Today's cases are listed in .ci/globals_baseline.txt ("kind path: code", the
code with its spaces squeezed). A case missing from the list fails; so does a
listed case that is gone, so the list only ever shrinks: delete its line with
the fix.

Usage: check_globals.py [--root DIR] [--baseline FILE] [--write-baseline]
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_hooks  # noqa: E402

SCANNED = ("Runtime", "PlatformDependent", "Platform", "Player", "SampleGame")
SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
NUMBER = r"(?:0[xX][0-9A-Fa-f]+|\d+)"
TABLE = r"\w*(?:Hooks|Targets|Sources|Functions|Services)"
PATTERNS = [
    ("leaked-static", re.compile(r"\bstatic\s+(?:const\s+)?[\w:<>, ]+?\*\s*(?:const\s+)?\w+\s*(?:=|\{)\s*(?:new\b|ENGINE_NEW\b)")),
    ("mutable-hooks", re.compile(r"^\s*(?:struct\s+)?(" + TABLE + r")\s*&\s*\w+\s*\(\s*\)\s*[;{]?\s*$")),
    ("mutable-hooks", re.compile(r"\bvoid\s+\w+\s*\(\s*const\s+(" + TABLE + r")\s*&")),
    ("mutable-hooks", re.compile(r"\bvoid\s+Set\w*Hooks\s*\((?!\s*const\s+\w+\s*\*)(?!\s*\))")),
    ("bare-hide-flags", re.compile(r"HideFlags\s*\(\s*" + NUMBER + r"\s*\)")),
    ("bare-hide-flags", re.compile(r"HideFlags\s*\(\s*\)\s*[&|^]=?\s*~?\s*" + NUMBER + r"\b")),
    ("bare-hide-flags", re.compile(r"\bm_HideFlags\s*[&|^]?=\s*~?\s*" + NUMBER + r"\b")),
]


def squeeze(text):
    return " ".join(text.split())


def strip_comment(line):
    at = line.find("//")
    return line if at < 0 else line[:at]


def cases(root):
    found = []
    for top in SCANNED:
        for directory, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith("build") and d != ".git")
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        code = strip_comment(line)
                        for kind, pattern in PATTERNS:
                            if pattern.search(code):
                                found.append((kind, rel, squeeze(code), number))
                                break
    return found


def read_baseline(path):
    listed = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as text:
            for line in text:
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                kind, rest = line.split(" ", 1)
                rel, code = rest.split(": ", 1)
                listed.append((kind, rel, code))
    return listed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--baseline", default=None)
    parser.add_argument("--write-baseline", action="store_true", help="list today's cases (only when retiring the rules' start)")
    args = parser.parse_args()
    baseline = args.baseline or os.path.join(args.root, ".ci", "globals_baseline.txt")
    found = cases(args.root)
    if args.write_baseline:
        with open(baseline, "w", encoding="utf-8") as out:
            out.write("# Cases that predate the rule (see .ci/check_globals.py); fix one and delete its line.\n")
            for kind, rel, code, _ in sorted(found):
                out.write(f"{kind} {rel}: {code}\n")
        return 0
    remaining = list(read_baseline(baseline))
    faults = []
    for kind, rel, code, number in found:
        key = (kind, rel, code)
        if key in remaining:
            remaining.remove(key)
        else:
            faults.append(f"{rel}:{number}: new {kind}: {code}")
    for kind, rel, code in remaining:
        faults.append(f"{os.path.relpath(baseline, args.root)}: listed {kind} in {rel} is gone; delete the line: {code}")
    for fault in faults:
        print(fault)
    # The hooks' other rule: every slot, entry and step has an installer outside tests.
    uninstalled = check_hooks.check(args.root)
    for fault in uninstalled:
        print(fault)
    if faults or uninstalled:
        print(f"{len(faults) + len(uninstalled)} fault(s) against the globals and hooks rules")
        return 1
    print(f"globals and hooks: no new case ({len(found)} listed ones remain); every hook is installed outside tests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
