#!/usr/bin/env python3
"""Layout rules: which files of the tree may include which headers, so that the folders keep
depending on each other in one direction.

Usage: layout_rules.py ROOT

Every C++ source the rules cover is read and each of its #include lines is resolved as the compiler
finds it (see SEARCH), then followed through every header of the tree it reaches: a file breaks a
rule by an include that leads to a forbidden header, directly or through others. Headers found
nowhere in the tree (the system's, generated ones) are none of these rules' business. Prints every
include that breaks a rule, with the chain that leads there, and fails when there is one.
"""

import os
import re
import sys

# The engine's folders by role, lowest first, each with the folders it may include besides its
# own. Tests lie in their folder's tests/ and are held to its row.
ENGINE = "app/engine/"
ENGINE_FOLDERS = {
    "model": [],
    "parse": ["model"],
    "scripts": ["model"],
    "crawl": ["model", "parse", "scripts"],
    "run": ["model", "parse", "scripts", "crawl"],
    "access": ["model", "parse", "scripts", "crawl", "run"],
}
# Engine folders above the whole table: the fuzz targets build every part of the engine.
ENGINE_ABOVE = ["fuzz"]

# Further rules, one row each: the files it covers, the headers they never include, and why. A
# path ending in "/" stands for everything below that folder, as in
#   (["app/shell/views/", "app/shell/dialogs/"], ["app/shell/MainFrame.h"], "...").
RULES = [
    (["app/engine/"], ["app/persist/", "app/server/", "app/reports/", "app/cli/", "app/shell/"],
     "the engine lies below the libraries and front ends that use it"),
    (["app/shell/views/"], ["app/shell/MainFrame.h"],
     "a view asks its window through views/ViewHost.h"),
    (["app/shell/views/"], ["app/shell/SpiderApp.h"],
     "a view reads the program's state through AppState.h"),
    (["app/shell/views/", "app/shell/dialogs/"], ["app/shell/commands/"],
     "the command files are the frame's; views and dialogs sit below them"),
    (["app/shell/dialogs/"], ["app/shell/MainFrame.h", "app/shell/SpiderApp.h"],
     "a dialog gets what it needs passed in (DialogContext)"),
    (["app/shell/status/"], ["app/shell/MainFrame.h", "app/shell/SpiderApp.h"],
     "the status bar and tabs are told what to show"),
]

# The folders besides the root in which a part of the tree finds headers, as its CMake
# target_include_directories give them: a quoted include is looked for beside the including file,
# then from the root, then in these.
SEARCH = {
    "app/shell/": ["app/shell/"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def engine_rules():
    """The engine table as rows of RULES."""
    rows = []
    for folder, allowed in ENGINE_FOLDERS.items():
        never = [ENGINE + other + "/" for other in ENGINE_FOLDERS
                 if other != folder and other not in allowed]
        if never:
            may = ", ".join(f + "/" for f in [folder] + allowed)
            rows.append(([ENGINE + folder + "/"], never,
                         f"{folder}/ may include only {may} of the engine's folders"))
    return rows


def matches(path, patterns):
    return any(path.startswith(p) if p.endswith("/") else path == p for p in patterns)


def sources_below(root, top):
    """The C++ sources below top (a folder or a file), as paths from root."""
    full = os.path.join(root, top)
    if os.path.isfile(full):
        return [top]
    found = []
    for folder, dirs, files in os.walk(full):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def resolve(root, source, quote, name):
    """The path from root of the header an include names, or None when it is not in the tree."""
    candidates = [name]
    if quote == '"':
        candidates.insert(0, os.path.join(os.path.dirname(source), name))
        for part, folders in SEARCH.items():
            if source.startswith(part):
                candidates += [os.path.join(folder, name) for folder in folders]
    for candidate in candidates:
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def includes(root, source):
    """(line number, header path from root) of every include of source found in the tree."""
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                header = resolve(root, source, m.group(1), m.group(2))
                if header:
                    yield number, header


def violations(root):
    """Every broken rule, as "file:line: message" lines."""
    found = []
    # A source directly in the engine, or in a folder the table does not name, escapes its rows.
    known = list(ENGINE_FOLDERS) + ENGINE_ABOVE
    for source in sources_below(root, ENGINE):
        within = source[len(ENGINE):]
        if "/" not in within or within.split("/")[0] not in known:
            found.append(f"{source}:1: lies in no folder of the engine's table "
                         f"({', '.join(known)})")
    graph = {}
    for files, never, why in engine_rules() + RULES:
        for top in files:
            if not os.path.exists(os.path.join(root, top)):
                continue
            for source in sources_below(root, top):
                if matches(source, never):
                    continue
                for number, header in includes(root, source):
                    chain = chain_to(root, header, never, graph)
                    if chain:
                        through = f" (through {' -> '.join(chain[:-1])})" if len(chain) > 1 else ""
                        found.append(f"{source}:{number}: includes {chain[-1]}: {why}{through}")
    return found


def chain_to(root, header, never, graph):
    """The chain of headers from header to one that never allows, or None: headers are followed
    through what they include, each once."""
    seen = {header}
    paths = [[header]]
    while paths:
        path = paths.pop(0)
        if matches(path[-1], never):
            return path
        if path[-1] not in graph:
            graph[path[-1]] = [h for _, h in includes(root, path[-1])]
        for target in graph[path[-1]]:
            if target not in seen:
                seen.add(target)
                paths.append(path + [target])
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = violations(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layout rules of tests/layout/layout_rules.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
