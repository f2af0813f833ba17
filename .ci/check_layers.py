#!/usr/bin/env python3
"""Checks every #include of the C++ sources against the layer map.

The map is the table under "## Layer map" in docs/ARCHITECTURE.md: one row per
folder with its layer number, the folders of the same or a higher layer it may
include as well, and the library headers it may include. A folder may include
its own files, every folder of a lower layer, the folders its row names, the
C++ standard headers, and the libraries its row names ("OS": any system or
back-end header; "any": everything). A source outside every row is an error too,
so a new area is one new row.

Folders whose includes form a cycle (a strongly connected set, of two folders or
more) are refused, however their rows allow the edges, unless a line of the map's
section declares them one group: "- Group `name`: `Folder/A`, `Folder/B`". The
folders of a group include each other freely and are built as one; a group counts
as one folder in the cycle search. A row's "also includes" may name only folders of
its own layer, and the rows are listed in ascending layer order, so the table reads
in the real include order.

A line "- Library `name` over `other`: `Folder/A`, `Folder/B`" declares a static
library of its own built from those rows ("over" names the libraries it links, if
any): a source of such a row may include only rows of its library or of the
libraries under it, so the library links without the rest of the engine.

Usage: check_layers.py [--root DIR] [--map FILE]
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
SKIPPED_DIRS = {".git", "node_modules"}

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution filesystem format forward_list fstream functional future initializer_list iomanip ios
iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|\s*(\d+)\s*\|([^|]*)\|([^|]*)\|([^|]*)\|")
GROUP = re.compile(r"^-\s*Group\s*`([^`]+)`\s*:(.*)$")
LIBRARY = re.compile(r"^-\s*Library\s*`([^`]+)`((?:\s*over\s*[^:]*)?):(.*)$")


# A row's subsystem cell is its number and a noun phrase; the detail lives in the
# folder's README.
SUBSYSTEM_CELL_LIMIT = 200


class Row:
    def __init__(self, folder, layer, also, libraries, subsystem=""):
        self.folder = folder.rstrip("/")
        self.layer = layer
        self.also = also
        self.libraries = libraries
        self.subsystem = subsystem.strip()

    def allows_library(self, header):
        if "any" in self.libraries or "OS" in self.libraries:
            return True
        return any(header == lib or header.startswith(lib.rstrip("/") + "/") for lib in self.libraries)


def names(cell):
    return [n for n in re.findall(r"`([^`]+)`", cell)] or [
        n.strip() for n in cell.split(",") if n.strip() and n.strip() not in ("-", "—")]


class Library:
    def __init__(self, name, over, folders):
        self.name = name
        self.over = over
        self.folders = folders


def read_map(path, library_lines=None):
    """The rows and the groups (group name -> its folders) of the map; the library
    lines go into the list `library_lines` when one is given."""
    rows = []
    groups = {}
    in_map = False
    with open(path, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                in_map = line.strip() == "## Layer map"
                continue
            if not in_map:
                continue
            match = ROW.match(line)
            if match:
                folder, layer, subsystem, also, libraries = match.groups()
                rows.append(Row(folder, int(layer), names(also), names(libraries), subsystem))
                continue
            match = GROUP.match(line)
            if match:
                groups[match.group(1)] = [n.rstrip("/") for n in re.findall(r"`([^`]+)`", match.group(2))]
                continue
            match = LIBRARY.match(line)
            if match and library_lines is not None:
                library_lines.append(Library(match.group(1), re.findall(r"`([^`]+)`", match.group(2)),
                                         [n.rstrip("/") for n in re.findall(r"`([^`]+)`", match.group(3))]))
    return rows, groups


def row_of(path, rows):
    best = None
    for row in rows:
        if path == row.folder or path.startswith(row.folder + "/"):
            if best is None or len(row.folder) > len(best.folder):
                best = row
    return best


def sources(root):
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def resolve(root, source, header):
    """The repository path of a quoted include, or None for a library header."""
    for base in ("", os.path.dirname(source)):
        candidate = os.path.normpath(os.path.join(base, header)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def strongly_connected(graph):
    """The strongly connected sets of a graph {node: {successor: ...}}, iteratively."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                found.append(sorted(members))
    return found


def one_cycle(graph, members):
    """A shortest cycle through the first member, inside the set: [(node, where), ...]."""
    inside = set(members)
    first = members[0]
    previous = {first: None}
    queue = [first]
    while queue:
        node = queue.pop(0)
        for successor in sorted(graph.get(node, {})):
            if successor not in inside:
                continue
            if successor == first:
                path = [(first, graph[node][first])]
                while node != first:
                    before = previous[node]
                    path.append((node, graph[before][node]))
                    node = before
                return list(reversed(path))
            if successor not in previous:
                previous[successor] = node
                queue.append(successor)
    return []


def library_reach(libraries, faults):
    """Folder -> (its library's name, the folders its sources may include)."""
    by_name = {library.name: library for library in libraries}
    library_of = {}
    for library in libraries:
        for folder in library.folders:
            if folder in library_of:
                faults.append(f"layer map: {folder} is in libraries {library_of[folder]} and {library.name}")
            else:
                library_of[folder] = library.name
        for name in library.over:
            if name not in by_name:
                faults.append(f"layer map: library {library.name} is over {name}, which is no library of the map")
    reach = {}
    for library in libraries:
        folders, seen, pending = set(), set(), [library.name]
        while pending:
            name = pending.pop()
            if name in seen or name not in by_name:
                continue
            seen.add(name)
            folders.update(by_name[name].folders)
            pending.extend(by_name[name].over)
        for folder in library.folders:
            reach[folder] = (library.name, folders)
    return reach


def check(root, rows, groups=None, libraries=None):
    faults = []
    groups = groups or {}
    libraries = libraries or []
    by_folder = {row.folder: row for row in rows}
    for library in libraries:
        for folder in library.folders:
            if folder not in by_folder:
                faults.append(f"layer map: library {library.name} names {folder}, which has no row")
    reach = library_reach(libraries, faults)
    # The build makes each library of its rows' folders (a plain check of the names).
    build = os.path.join(root, "CMakeLists.txt")
    if libraries and os.path.isfile(build):
        with open(build, encoding="utf-8") as text:
            cmake = text.read()
        for library in libraries:
            if f"add_library({library.name} " not in cmake:
                faults.append(f"layer map: library {library.name} is not made by CMakeLists.txt (no add_library)")
            for folder in library.folders:
                if not re.search(r"(?<!\w)" + re.escape(folder) + r"(?=[/\s)])", cmake):
                    faults.append(f"layer map: CMakeLists.txt never names {folder}, a folder of library {library.name}")
    group_of = {}
    for name, members in groups.items():
        for member in members:
            if member not in by_folder:
                faults.append(f"layer map: group {name} names {member}, which has no row")
            elif member in group_of:
                faults.append(f"layer map: {member} is in groups {group_of[member]} and {name}")
            else:
                group_of[member] = name
    # One include per folder pair, to name each step of a cycle by an example.
    edges = {}
    for source in sources(root):
        row = row_of(source, rows)
        if row is None:
            faults.append(f"{source}: no row of the layer map covers this folder; add one")
            continue
        if "any" in row.libraries:
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, header = match.groups()
                target = resolve(root, source, header) if kind == '"' else None
                if target is None:
                    if header in STANDARD_HEADERS or row.allows_library(header):
                        continue
                    faults.append(f"{source}:{number}: {row.folder} may not include the library header <{header}>")
                    continue
                other = row_of(target, rows)
                if other is None:
                    faults.append(f"{source}:{number}: {header} lies outside every row of the layer map")
                    continue
                if other is not row:
                    edges.setdefault((row.folder, other.folder), f"{source}:{number}")
                if row.folder in reach and other.folder not in reach[row.folder][1]:
                    name = reach[row.folder][0]
                    faults.append(f"{source}:{number}: {row.folder} is built into the library {name}, which may not "
                                  f"include {header} ({other.folder}, outside {name} and the libraries under it)")
                    continue
                same_group = row.folder in group_of and group_of.get(other.folder) == group_of[row.folder]
                if other is row or same_group or other.layer < row.layer or (other.folder in row.also and other.layer == row.layer):
                    continue
                else:
                    faults.append(f"{source}:{number}: {row.folder} (layer {row.layer}) may not include {header} "
                                  f"({other.folder}, layer {other.layer}); reach it through a hook, or name "
                                  f"the folder in the row's \"also includes\" if the edge is intended")
    # A group is one node of the folder graph.
    def node(folder):
        return "group " + group_of[folder] if folder in group_of else folder
    graph = {}
    for (first, second), where in sorted(edges.items()):
        if node(first) != node(second):
            graph.setdefault(node(first), {}).setdefault(node(second), f"{first} -> {second}, {where}")
    for members in strongly_connected(graph):
        if len(members) < 2:
            continue
        steps = " -> ".join(f"[{where}]" for _, where in one_cycle(graph, members))
        faults.append(f"{', '.join(members)} include each other in a cycle ({steps}); break it with a hook "
                      f"or a move, or declare them one group in the layer map")
    previous = None
    for row in rows:
        for name in row.also:
            if name not in by_folder:
                faults.append(f"layer map: the row of {row.folder} names {name}, which has no row")
            elif by_folder[name].layer != row.layer:
                faults.append(f"layer map: the row of {row.folder} (layer {row.layer}) names {name} (layer "
                              f"{by_folder[name].layer}) under \"also includes\"; only a folder of the same layer "
                              f"may be named there (a lower one needs no name; raise the row above a higher one)")
        if len(row.subsystem) > SUBSYSTEM_CELL_LIMIT:
            faults.append(f"layer map: the row of {row.folder} has a subsystem cell of {len(row.subsystem)} characters; "
                          f"keep it to its number and a phrase of at most {SUBSYSTEM_CELL_LIMIT} (the detail goes into its README)")
        if previous is not None and row.layer < previous.layer:
            faults.append(f"layer map: the row of {row.folder} (layer {row.layer}) comes after {previous.folder} "
                          f"(layer {previous.layer}); list the rows in ascending layer order")
        previous = row
    return sorted(set(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--map", default=None)
    args = parser.parse_args()
    map_path = args.map or os.path.join(args.root, "docs", "ARCHITECTURE.md")
    libraries = []
    rows, groups = read_map(map_path, libraries)
    if not rows:
        print(f"{map_path}: no layer map table found", file=sys.stderr)
        return 2
    faults = check(args.root, rows, groups, libraries)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layer map in {os.path.relpath(map_path, args.root)}")
        return 1
    print(f"layer map: every include of {sum(1 for _ in sources(args.root))} sources is allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
