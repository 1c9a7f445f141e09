#!/usr/bin/env python3
"""Fails when a source file reaches, by its includes, what the layout keeps from its folder.

check_includes.py ROOT     checks the tree at ROOT against RULES
check_includes.py --self-test
                           checks that a forbidden include, direct or through another header,
                           is caught and that a clean tree passes

An include is followed through every header of the tree it names, so a view that includes the
frame through some other header breaks the rule as well as one that names it.
"""

import pathlib
import re
import sys
import tempfile

# Each rule: the folder whose files are checked, what they may not reach (a file, or every file
# of a folder), and why.
RULES = [
    ("app/shell/views", "app/shell/MainFrame.h",
     "a view asks its window through views/ViewHost.h"),
    ("app/shell/views", "app/shell/SpiderApp.h",
     "a view reads the program's state through AppState.h"),
    ("app/shell/views", "app/shell/commands",
     "the command files are the frame's; views sit below them"),
    ("app/shell/dialogs", "app/shell/MainFrame.h",
     "a dialog gets what it needs passed in (DialogContext)"),
    ("app/shell/dialogs", "app/shell/SpiderApp.h",
     "a dialog gets what it needs passed in (DialogContext)"),
    ("app/shell/dialogs", "app/shell/commands",
     "the command files are the frame's; dialogs sit below them"),
    ("app/shell/status", "app/shell/MainFrame.h",
     "the status bar and tabs are told what to show"),
    ("app/shell/status", "app/shell/SpiderApp.h",
     "the status bar and tabs are told what to show"),
]

# Where a quoted include is looked for after the including file's own folder: the include
# folders the build gives the desktop program.
INCLUDE_DIRS = ["app/shell", "."]

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def includes_of(root, path):
    """The files of the tree that path includes, each resolved as the compiler would."""
    found = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        for base in [path.parent] + [root / folder for folder in INCLUDE_DIRS]:
            candidate = (base / name).resolve()
            if candidate.is_file() and root in candidate.parents:
                found.append(candidate)
                break
    return found


def chain_to(root, start, forbidden, graph):
    """The include chain from start to a file forbidden() accepts; None when there is none."""
    seen = {start}
    paths = [[start]]
    while paths:
        path = paths.pop()
        if path[-1] not in graph:
            graph[path[-1]] = includes_of(root, path[-1])
        for target in graph[path[-1]]:
            if forbidden(target):
                return path + [target]
            if target not in seen:
                seen.add(target)
                paths.append(path + [target])
    return None


def violations(root):
    root = root.resolve()
    graph = {}
    found = []
    for folder, target, reason in RULES:
        checked = root / folder
        barred = (root / target).resolve()
        if not checked.is_dir():
            continue

        def forbidden(path, barred=barred):
            return path == barred or barred in path.parents

        for source in sorted(checked.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or forbidden(source.resolve()):
                continue
            chain = chain_to(root, source.resolve(), forbidden, graph)
            if chain:
                shown = " -> ".join(str(step.relative_to(root)) for step in chain)
                found.append(f"{shown}: {folder} may not reach {target}: {reason}")
    return found


def self_test():
    cases = [
        # name, files of the tree, whether the checker must complain
        ("clean", {"app/shell/views/View.h": '#include "ViewHost.h"\n',
                   "app/shell/views/ViewHost.h": "", "app/shell/MainFrame.h": ""}, False),
        ("direct", {"app/shell/views/View.cpp": '#include "MainFrame.h"\n',
                    "app/shell/MainFrame.h": ""}, True),
        ("by path", {"app/shell/dialogs/Dlg.cpp": '#include "../MainFrame.h"\n',
                     "app/shell/MainFrame.h": ""}, True),
        ("through a header", {"app/shell/views/View.h": '#include "Helper.h"\n',
                              "app/shell/views/Helper.h": '#include "app/shell/Frame.h"\n',
                              "app/shell/Frame.h": '#include "MainFrame.h"\n',
                              "app/shell/MainFrame.h": ""}, True),
        ("a folder", {"app/shell/views/View.cpp": '#include "commands/ViewCommands.h"\n',
                      "app/shell/commands/ViewCommands.h": ""}, True),
    ]
    failed = 0
    for name, files, complains in cases:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for relative, text in files.items():
                (root / relative).parent.mkdir(parents=True, exist_ok=True)
                (root / relative).write_text(text, encoding="utf-8")
            if bool(violations(root)) != complains:
                print(f"self-test {name}: expected {'a' if complains else 'no'} violation")
                failed += 1
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = violations(pathlib.Path(argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
