#!/usr/bin/env python3
"""Compiles every header of our own on its own, twice in one unit.

A header must bring what it uses (and its include guard must hold). Each header
is compiled with the flags of a source of its own folder (or the nearest folder
above that has one, else of another folder under the same top) from the build's compile_commands.json, syntax only, as a
unit that includes it twice.

Usage: check_headers.py [--root DIR] [--build DIR] [--jobs N] [HEADER...]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

SCANNED = ("Runtime", "PlatformDependent", "Platform", "Player", "SampleGame", "Tools")


def own_headers(root):
    """Headers with an include guard (a list made to be included under a macro, as
    the runtime's function list, has none)."""
    for top in SCANNED:
        for directory, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith("build"))
            for name in sorted(files):
                if name.endswith((".h", ".hpp")):
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8", errors="replace") as text:
                        if "#pragma once" not in text.read():
                            continue
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def commands_by_folder(root, build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as text:
        entries = json.load(text)
    folders = {}
    for entry in entries:
        source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root).replace(os.sep, "/")
        if source.startswith(".."):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        folders.setdefault(os.path.dirname(source), (entry["directory"], arguments))
    return folders


def without_precompiled_headers(arguments):
    """The build's precompiled headers would bring the standard headers a header
    must include itself: gcc's -include <pch> and clang's -Xclang pairs go."""
    kept, index = [], 0
    while index < len(arguments):
        argument = arguments[index]
        following = arguments[index + 1] if index + 1 < len(arguments) else ""
        if argument == "-Winvalid-pch":
            index += 1
        elif argument == "-include" and os.path.basename(following).startswith("cmake_pch"):
            index += 2
        elif argument == "-Xclang" and following in ("-include-pch", "-include"):
            index += 4
        else:
            kept.append(argument)
            index += 1
    return kept


def syntax_only(arguments):
    """The compiler and its flags, without the launcher, the source, the outputs and
    the precompiled headers."""
    kept, skip = [], False
    for argument in without_precompiled_headers(arguments):
        if skip:
            skip = False
            continue
        if argument in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = argument != "-c"
            continue
        if argument in ("-MD", "-MMD") or argument.endswith((".cpp", ".cc", ".c")):
            continue
        kept.append(argument)
    if kept and os.path.basename(kept[0]) == "ccache":
        kept = kept[1:]
    return kept + ["-fsyntax-only", "-x", "c++", "-"]


def check_one(root, header, folders):
    folder = os.path.dirname(header)
    while folder and folder not in folders:
        folder = os.path.dirname(folder)
    if folder not in folders:
        # A folder of headers only: the flags of the engine's first source.
        folder = next((f for f in sorted(folders) if f.startswith(header.split("/")[0] + "/")), None)
        if folder is None:
            return header, "no source of its top folder is built"
    directory, arguments = folders[folder]
    unit = f'#include "{os.path.join(root, header)}"\n#include "{os.path.join(root, header)}"\n'
    done = subprocess.run(syntax_only(arguments), input=unit, cwd=directory, capture_output=True, text=True)
    if done.returncode != 0:
        return header, "\n".join(done.stderr.splitlines()[:12])
    return header, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--build", default=None)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("headers", nargs="*")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build"))
    folders = commands_by_folder(root, build)
    headers = args.headers or list(own_headers(root))
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for header, fault in pool.map(lambda h: check_one(root, h, folders), headers):
            if fault is not None:
                faults.append((header, fault))
    for header, fault in faults:
        print(f"{header}: does not compile on its own:\n{fault}\n")
    if faults:
        print(f"{len(faults)} of {len(headers)} headers do not compile on their own")
        return 1
    print(f"headers: each of {len(headers)} compiles on its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
