#!/usr/bin/env python3
"""Checks that every path and option the READMEs name exists.

In README.md and SampleGame/README.md, each `backticked` name and each indented command
line is read:
  - a path (it has a '/' or a file extension) must exist in the repository, relative to
    the root or to the README's folder; paths the build makes (under build/, the
    sample's data folder) are left out;
  - an option of the run script ("--window") must be one SampleGame/run.sh handles; a
    player option ("-logfile") must be one the player's sources ask for;
  - an environment variable (CAPITALS) must be one the run scripts or the build read.

Usage: check_readme.py [--root DIR]
"""
import argparse
import os
import re
import sys

READMES = ("README.md", "SampleGame/README.md")
EXTENSION = re.compile(r"\.(md|sh|py|cpp|h|cs|png|txt|scene|shader|dll)$")
GENERATED = ("build/", "SampleGame_Data", "Courtyard.png", "SampleScripts.dll", "output_log.txt")


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def player_sources(root):
    text = []
    for folder in ("Player", "PlatformDependent", "Runtime"):
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        text.append(f.read())
    return "\n".join(text)


def names_in(text):
    """(name, line) pairs: backticked names and the words of indented command lines."""
    out = []
    for number, line in enumerate(text.splitlines(), 1):
        for quoted in re.findall(r"`([^`]+)`", line):
            out.append((quoted.strip(), number))
        if line.startswith("    ") and line.strip().startswith("bash "):
            command = line.split("#")[0].split()
            out.extend((word, number) for word in command[1:])
    return out


def check(root):
    run_script = read(root, "SampleGame/run.sh")
    scripts = run_script + read(root, ".ci/run") + read(root, "CMakeLists.txt")
    sources = None
    problems = []
    for readme in READMES:
        folder = os.path.dirname(readme)
        for name, line in names_in(read(root, readme)):
            word = name.split()[0]
            where = "%s:%d: `%s`" % (readme, line, name)
            if word.startswith("$") or word.startswith("<"):
                continue
            if word.startswith("--"):
                if not re.search(r"^\s*%s\)" % re.escape(word), run_script, re.M):
                    problems.append(where + ": SampleGame/run.sh takes no such option")
                continue
            if word.startswith("-"):
                if re.fullmatch(r"-j\d*N?", word):
                    if "-j[0-9]*)" not in run_script:
                        problems.append(where + ": SampleGame/run.sh takes no -j")
                    continue
                if sources is None:
                    sources = player_sources(root)
                if ('"%s"' % word[1:]) not in sources and ('"%s"' % word) not in sources:
                    problems.append(where + ": the player asks for no such option")
                continue
            if re.fullmatch(r"[A-Z][A-Z0-9_]+(=\S*)?", word):
                if word.split("=")[0] not in scripts:
                    problems.append(where + ": no run script or build file reads it")
                continue
            if "/" in word or EXTENSION.search(word):
                path = word.rstrip(".,;:")
                if any(part in path for part in GENERATED) or "*" in path:
                    continue
                if not (os.path.exists(os.path.join(root, path)) or os.path.exists(os.path.join(root, folder, path))):
                    problems.append(where + ": no such path")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    problems = check(os.path.abspath(args.root))
    for problem in problems:
        print(problem)
    if problems:
        print("README check: %d name(s) the READMEs give do not exist" % len(problems))
        return 1
    print("README check: every path and option the READMEs name exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
