#!/usr/bin/env python3
"""The layout checker against a small tree that breaks each kind of rule once, beside includes that
keep them: every break is reported, at its line, and nothing else is. The tree has a table and rows
of its own, so that the rules of the real tree may change without touching this test."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout_rules  # noqa: E402

TREE = {
    # Down the table, from the root and from beside the file: allowed.
    "app/engine/model/Site.h": '#include "core/List.h"\n#include <vector>\n',
    "app/engine/model/Site.cpp": '#include "Site.h"\n#include "app/engine/model/Site.h"\n',
    "app/engine/crawl/Crawl.cpp": '#include "app/engine/model/Site.h"\n'
                                  '#include "../parse/Scan.h"\n',
    "app/engine/crawl/Links.h": "",
    "app/engine/parse/Scan.h": '#include "app/engine/model/Site.h"\n',
    "app/engine/run/Thread.h": "",
    "app/engine/access/Browse.h": '#include "app/engine/run/Thread.h"\n',
    "app/engine/fuzz/Fuzzer.cpp": '#include "app/engine/access/Browse.h"\n',
    "core/List.h": "",
    "app/cli/Command.h": "",
    # Up the table from the root, from beside the file and from a folder's tests; beside it; out
    # of the engine; and outside any folder of the table.
    "app/engine/model/Up.cpp": '// up\n#include "app/engine/crawl/Links.h"\n',
    "app/engine/parse/Up.cpp": '#include "../run/Thread.h"\n',
    "app/engine/model/tests/UpTests.cpp": '#include "app/engine/access/Browse.h"\n',
    "app/engine/scripts/Aside.cpp": '#include "app/engine/parse/Scan.h"\n',
    "app/engine/crawl/Out.cpp": '#include "app/cli/Command.h"\n',
    "app/engine/Loose.h": "",
    "app/engine/extra/Odd.cpp": "",
    # A row of RULES, its header found in a folder its part of the tree searches.
    "app/shell/MainFrame.h": "",
    "app/shell/Frame.cpp": '#include "MainFrame.h"\n',
    "app/shell/views/View.cpp": '#include <vector>\n#include "MainFrame.h"\n',
    # The same reached through other headers, and by a path of its own.
    "app/shell/views/Helper.h": '#include "app/shell/Frame.h"\n',
    "app/shell/Frame.h": '#include "MainFrame.h"\n',
    "app/shell/views/Other.cpp": '#include "Helper.h"\n',
    "app/shell/dialogs/Dlg.cpp": '#include "../MainFrame.h"\n',
}
FOLDERS = {
    "model": [],
    "parse": ["model"],
    "scripts": ["model"],
    "crawl": ["model", "parse", "scripts"],
    "run": ["model", "parse", "scripts", "crawl"],
    "access": ["model", "parse", "scripts", "crawl", "run"],
}
RULES = [
    (["app/engine/"], ["app/cli/"], "the engine lies below the front ends"),
    (["app/shell/views/", "app/shell/dialogs/"], ["app/shell/MainFrame.h"],
     "a view asks its frame by its interface"),
]

EXPECTED = [
    ("app/engine/Loose.h", 1, None),
    ("app/engine/extra/Odd.cpp", 1, None),
    ("app/engine/model/Up.cpp", 2, "app/engine/crawl/Links.h"),
    ("app/engine/model/tests/UpTests.cpp", 1, "app/engine/access/Browse.h"),
    ("app/engine/parse/Up.cpp", 1, "app/engine/run/Thread.h"),
    ("app/engine/scripts/Aside.cpp", 1, "app/engine/parse/Scan.h"),
    ("app/engine/crawl/Out.cpp", 1, "app/cli/Command.h"),
    ("app/shell/views/View.cpp", 2, "app/shell/MainFrame.h"),
    ("app/shell/views/Helper.h", 1, "app/shell/MainFrame.h"),
    ("app/shell/views/Other.cpp", 1, "app/shell/MainFrame.h"),
    ("app/shell/dialogs/Dlg.cpp", 1, "app/shell/MainFrame.h"),
]


def main():
    with tempfile.TemporaryDirectory() as root:
        for path, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        layout_rules.ENGINE_FOLDERS = FOLDERS
        layout_rules.RULES = RULES
        found = layout_rules.violations(root)
    failed = False
    for source, line, header in EXPECTED:
        prefix = f"{source}:{line}: " + (f"includes {header}:" if header else "lies in no folder")
        hits = [v for v in found if v.startswith(prefix)]
        if len(hits) != 1:
            print(f"expected once: {prefix}")
            failed = True
        found = [v for v in found if v not in hits]
    for v in found:
        print(f"not a break: {v}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
