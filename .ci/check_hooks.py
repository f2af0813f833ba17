#!/usr/bin/env python3
"""Refuses hook entries and slots that nothing but tests installs.

A lower layer reaches a higher one through a slot (a Set... function that
installs into a ServiceSlot), an entry of a hook table (a function-pointer
member of a table a slot holds or of a Get...Hooks() table) or a frame step
(a PlayerLoopStep). Each must be installed by code outside tests/, bench/ and
fuzz/, or start with a value of its own (a default member initialiser); else
the player calls nothing there. An entry, table or slot whose declaration (its
line or the comment right above it) says "(not built)" or "(tests)" is let
through: the first is a known gap, the second a seam only tests use.

Usage: check_hooks.py [--root DIR]
"""
import argparse
import os
import re
import sys

PRODUCT = ("Runtime", "PlatformDependent", "Platform", "Player", "SampleGame", "Tools")
SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
EXEMPT = ("(not built)", "(tests)")

SETTER = re.compile(r"\b((?:Set|Install)\w*)\s*\(([^()]*)\)\s*(?:noexcept\s*)?\{[^{}]*?(?:\.Install\(|\w\.(?:exchange|store)\(\s*\w+\s*\))", re.S)
SLOT_TABLE = re.compile(r"ServiceSlot<\s*(?:const\s+)?(\w+)\s*>")
MUTABLE_TABLE = re.compile(r"^\s*(?:struct\s+)?(\w+Hooks)\s*&\s*Get\w+\s*\(\s*\)\s*;", re.M)
ENTRY = re.compile(r"^\s*[\w:<>,*& ]+?\(\s*\*\s*(\w+)\s*\)\s*\([^;]*\)\s*(?:=\s*([^;]+))?;", re.M)
STEP_ENUM = re.compile(r"\b(kStep\w+)\b")


def read_sources(root, tops):
    sources = {}
    for top in tops:
        for directory, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith("build") and d != ".git")
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    path = os.path.join(directory, name)
                    rel = os.path.relpath(path, root).replace(os.sep, "/")
                    with open(path, encoding="utf-8", errors="replace") as text:
                        sources[rel] = text.read()
    return sources


def strip_comments(text):
    return re.sub(r"//[^\n]*", "", text)


DECLARATION = re.compile(r"\s*(?:(?:const|static|inline|constexpr|extern|virtual)\s+)*[\w:<>]+(?:\s*[*&]+\s*|\s+)")


def is_call(text, match):
    """A call, not the function's declaration or definition."""
    prefix = text[text.rfind("\n", 0, match.start()) + 1:match.start()]
    return not (DECLARATION.fullmatch(prefix) and not prefix.strip().startswith("return"))


def declaration_note(text, at):
    """The declaration's line and the comment (and typedef) lines right above it."""
    lines = text[:at].split("\n")
    line_end = text.find("\n", at)
    note = [text[text.rfind("\n", 0, at) + 1:line_end if line_end >= 0 else len(text)]]
    for line in reversed(lines[:-1]):
        # The comment over a typedef the declaration uses counts too.
        if line.strip().startswith(("//", "typedef ")):
            note.append(line)
        else:
            break
    return "\n".join(note)


def exempt(note):
    return any(word in note for word in EXEMPT)


def find_struct(sources, name):
    pattern = re.compile(r"\bstruct\s+" + name + r"\s*\{")
    for rel, text in sources.items():
        if not rel.endswith((".h", ".hpp")):
            continue
        match = pattern.search(text)
        if match:
            depth, i = 0, match.end() - 1
            while i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                if depth == 0:
                    return rel, text, match.start(), text[match.end():i]
                i += 1
    return None


def braced_items(text, start):
    """The top-level items of the brace list opening at text[start]."""
    depth, item, items = 0, "", []
    for ch in text[start:]:
        if ch in "{([":
            depth += 1
            if depth == 1:
                continue
        elif ch in "})]":
            depth -= 1
            if depth == 0:
                break
        if depth == 1 and ch == ",":
            items.append(item.strip())
            item = ""
        else:
            item += ch
    if item.strip():
        items.append(item.strip())
    return items


def installed_entries(table, entries, product, stripped):
    """Entries of the table that product code installs."""
    names = {name for name, _ in entries}
    found = set()
    instance = re.compile(r"\b" + table + r"\s+(?:const\s+)?\w+\s*=?\s*\{")
    for rel, text in product.items():
        if table not in text:
            continue
        code = stripped[rel]
        for name in names:
            if re.search(r"(?:\.|->)" + name + r"\s*=(?!=)(?!\s*(?:nullptr\b|NULL\b|0\s*;))", code):
                found.add(name)
        for match in instance.finditer(code):
            items = braced_items(code, match.end() - 1)
            for index, item in enumerate(items):
                designated = re.match(r"\.(\w+)\s*=", item)
                if designated:
                    found.add(designated.group(1))
                elif index < len(entries) and item not in ("nullptr", "NULL", "0"):
                    found.add(entries[index][0])
    return found


def check(root):
    product = read_sources(root, PRODUCT)
    code = {rel: strip_comments(text) for rel, text in product.items()}
    faults = []

    # Slots: a setter that installs into a ServiceSlot needs a product caller with a value.
    for rel, text in product.items():
        if not rel.endswith((".cpp", ".cc")):
            continue
        for match in SETTER.finditer(text):
            name = match.group(1)
            if not match.group(2).strip():
                continue
            declared = [(r, t) for r, t in product.items() if r.endswith(".h") and name in t and re.search(r"\b" + name + r"\s*\(", t)]
            notes = [declaration_note(t, re.search(r"\b" + name + r"\s*\(", t).start()) for r, t in declared]
            notes.append(declaration_note(text, match.start()))
            if any(exempt(note) for note in notes):
                continue
            call = re.compile(r"\b" + name + r"\s*\((?!\s*(?:nullptr\b|NULL\b|\)|saved\w*\b|previous\w*\b))[^;]")
            if not any(is_call(code[r], m) for r, t in product.items() if name in t for m in call.finditer(code[r])):
                faults.append(f"{rel}: slot {name} is installed by nothing outside tests")

    # Hook tables: every function entry has a default or a product installer.
    tables = set()
    for text in product.values():
        tables.update(SLOT_TABLE.findall(text))
        tables.update(MUTABLE_TABLE.findall(text))
    for table in sorted(tables):
        found = find_struct(product, table)
        if found is None:
            continue
        rel, text, start, body = found
        if exempt(declaration_note(text, start)):
            continue
        body_at = text.find(body, start)
        entries = [(m.group(1), m.group(2)) for m in ENTRY.finditer(body)]
        if not entries:
            continue
        installed = installed_entries(table, entries, product, code)
        for match in ENTRY.finditer(body):
            name, default = match.group(1), match.group(2)
            if default is not None and default.strip() not in ("nullptr", "NULL", "0"):
                continue
            if name in installed or exempt(declaration_note(text, body_at + match.start(1))):
                continue
            faults.append(f"{rel}: {table}.{name} is installed by nothing outside tests")

    # Frame steps: each has an installer unless its note says otherwise.
    steps = product.get("Runtime/Application/PlayerLoopSteps.h", "")
    for match in re.finditer(r"^\s*STEP\(\s*(kStep\w+)\b", steps, re.M):
        step = match.group(1)
        if step == "kStepCount" or exempt(declaration_note(steps, match.start(1))):
            continue
        install = re.compile(r"SetPlayerLoopStep\(\s*" + step + r"\b|\{\s*" + step + r"\s*,\s*&?(?!nullptr\b)\w+\s*\}|steps\[\s*" + step + r"\s*\]\s*=(?!=)(?!\s*nullptr)")
        if not any(install.search(code[r]) for r, t in product.items() if step in t):
            faults.append(f"Runtime/Application: frame step {step} is installed by nothing outside tests")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()
    faults = check(args.root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} hook entries or slots nothing installs (mark a known gap \"(not built)\", a test seam \"(tests)\")")
        return 1
    print("hooks: every entry and slot is installed outside tests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
