#!/usr/bin/env python3
"""Checks that every path and option the READMEs name exists.

In README.md, SampleGame/README.md and the pages of docs/, each `backticked` name and
each indented command line is read:
  - a path (it has a '/' or a file extension) must exist in the repository, relative to
    the root or to the README's folder; paths the build makes (under build/, the
    sample's data folder) and places on the machine (an absolute path) are left out;
  - an option of the run script ("--window") must be one SampleGame/run.sh handles; a
    player option ("-logfile") must be one the player's sources ask for;
  - an environment variable (CAPITALS) must be one the run scripts or the build read.

The pages of docs/ name files as the reader finds them: a path may leave out its
".h"/".cpp" or start below a top folder ("Builder/GameDescription.h"); it must still name
a file or folder that exists. A page's `<placeholder>` paths are left out; its options and
CAPITAL names must be read somewhere in the project's sources or scripts.

Usage: check_readme.py [--root DIR]
"""
import argparse
import os
import re
import sys

READMES = ("README.md", "SampleGame/README.md")


def readmes(root):
    # The layer map's page names system headers; check_layers.py reads it against the code.
    docs = sorted("docs/" + name for name in os.listdir(os.path.join(root, "docs"))
                  if name.endswith(".md") and name != "ARCHITECTURE.md")
    return list(READMES) + docs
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


def project_files(root):
    """Every file and folder below the root, as paths relative to it."""
    found = set()
    for base, subdirs, files in os.walk(root):
        subdirs[:] = [d for d in subdirs if not d.startswith(("build", ".git"))]
        rel = os.path.relpath(base, root).replace(os.sep, "/")
        prefix = "" if rel == "." else rel + "/"
        for name in subdirs + files:
            found.add(prefix + name)
    return found


def names_a_project_file(path, files):
    """A docs page's path: whole, without its extension, or from below a top folder."""
    path = path.rstrip("/")
    for candidate in (path, path + ".h", path + ".cpp", path + ".cs"):
        if candidate in files or any(f.endswith("/" + candidate) for f in files):
            return True
    return False


def project_text(root):
    text = [player_sources(root)]
    for folder in ("Platform", "Tools", "tests", "bench", "fuzz", "cmake", ".ci", "SampleGame", "Managed"):
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith((".cpp", ".h", ".py", ".sh", ".cmake", ".txt", ".cs")) or name == "run":
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        text.append(f.read())
    return "\n".join(text)


def check_page(root, page, files, text):
    problems = []
    for name, line in names_in(read(root, page)):
        word = name.split()[0]
        where = "%s:%d: `%s`" % (page, line, name)
        if word.startswith(("$", "<", ".")) or "<" in word or "*" in word or " = " in name:
            continue   # placeholders, extensions, globs, scene-file lines
        if word.startswith("-") or re.fullmatch(r"[A-Z][A-Z0-9_]+(=\S*)?", word):
            key = word.split("=")[0].lstrip("-")
            if key and key not in text:
                problems.append(where + ": nothing in the project reads it")
            continue
        if "/" in word or EXTENSION.search(word):
            path = word.rstrip(".,;:")
            if any(part in path for part in GENERATED) or path.startswith("/"):
                continue   # made by a build or a run, or a place on the machine
            if not names_a_project_file(path, files):
                problems.append(where + ": no such path")
    return problems


def check(root):
    run_script = read(root, "SampleGame/run.sh")
    scripts = run_script + read(root, ".ci/run") + read(root, "CMakeLists.txt")
    sources = None
    problems = []
    pages = [p for p in readmes(root) if p not in READMES]
    if pages:
        files, text = project_files(root), project_text(root)
        for page in pages:
            problems += check_page(root, page, files, text)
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
                if any(part in path for part in GENERATED) or "*" in path or path.startswith("/"):
                    continue   # made by a build or a run, a glob, or a place on the machine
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
