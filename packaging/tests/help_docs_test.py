#!/usr/bin/env python3
"""The manual pages and shell completion made at build time hold what the programs' help says:
bash completes every command, every option of each, report and export kinds and setting names;
the zsh file parses and names the same; each manual page renders without a warning and names
every command and option.

Usage: help_docs_test.py LINKMOOR-CLI DOCS-FOLDER"""
import gzip
import os
import re
import subprocess
import sys

cli, docs = sys.argv[1:3]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(*command, stdin=None):
    return subprocess.run(command, capture_output=True, text=True, input=stdin, timeout=60)


def options_of(command):
    return re.findall(r"^  (--[a-z-]+)", run(cli, command, "--help").stdout, re.M)


commands = re.findall(r"^  linkmoor-cli ([a-z]+) ", run(cli, "--help").stdout, re.M)
check(len(commands) >= 11 and "diff" in commands, "the help lists the commands: %s" % commands)


def complete(*words):
    """What bash offers for the last word of the line linkmoor-cli WORDS..."""
    line = ["linkmoor-cli", *words]
    script = ("source %s\nCOMP_WORDS=(%s)\nCOMP_CWORD=%d\n_linkmoor_cli\n"
              "printf '%%s\\n' \"${COMPREPLY[@]}\"\n"
              % (os.path.join(docs, "linkmoor-cli.bash"),
                 " ".join("'%s'" % w for w in line), len(line) - 1))
    done = run("bash", "--norc", "--noprofile", stdin=script)
    check(done.returncode == 0 and not done.stderr, "bash completes %s: %s" % (words, done.stderr))
    return set(done.stdout.split())


check(set(commands) | {"--help", "--version"} <= complete(""), "bash completes every command")
for command in commands:
    offered = complete(command, "--")
    wanted = set(options_of(command)) | {"--help"}
    check(wanted <= offered, "bash completes %s's options: missing %s"
          % (command, sorted(wanted - offered)))
cases = [
    (("set", "p.lmp", "maxf"), {"maxfiles="}),
    (("set", "p.lmp", "hostr"), {"hostrate="}),
    (("set", "p.lmp", "--project", "autos"), {"autostart=", "autosavepaused=", "autosavedone=",
                                              "autosaveminutes="}),
    (("quick", "N", "http://x/", "--set", "parsec"), {"parsecss="}),
    (("add", "p.lmp", "http://x/", "--set", "usech"), {"usecharset="}),
    (("report", "p.lmp", "broken"), {"broken-links"}),
    (("export", "p.lmp", "page"), {"pages", "page-list", "page-errors"}),
    (("export", "p.lmp", "d"), {"database", "discarded-links"}),
    (("export", "p.lmp", "s"), {"sitemap"}),
    (("export", "p.lmp", "pages", "--format", ""), {"text", "jsonl"}),
    (("diff", "a.lmp", "b.lmp", "--format", "m"), {"markdown"}),
]
for words, wanted in cases:
    offered = complete(*words)
    check(wanted <= offered, "bash completes %s with %s, got %s" % (words, wanted, offered))
check(not complete("set", "p.lmp", "--project", "maxf"), "project settings are not site settings")

zsh_file = os.path.join(docs, "_linkmoor-cli")
parsed = run("zsh", "-n", zsh_file)
check(parsed.returncode == 0 and not parsed.stderr, "the zsh completion parses: " + parsed.stderr)
zsh_text = open(zsh_file, encoding="utf-8").read()
check(zsh_text.startswith("#compdef linkmoor-cli\n"), "the zsh completion is for linkmoor-cli")
for word in commands + ["maxfiles", "autosavedone", "broken-links", "page-list", "database",
                        "sitemap", "markdown"]:
    check(re.search(r"\b%s\b" % re.escape(word), zsh_text), "zsh completes " + word)
for command in commands:
    for option in options_of(command):
        check(option + "[" in zsh_text or "*" + option + "[" in zsh_text,
              "zsh completes %s %s" % (command, option))

pages = sorted(name for name in os.listdir(docs) if name.endswith(".1.gz"))
check("linkmoor-cli.1.gz" in pages, "a manual page of linkmoor-cli is made: %s" % pages)
for page in pages:
    source = gzip.open(os.path.join(docs, page), "rt", encoding="utf-8").read()
    rendered = run("groff", "-man", "-Tutf8", "-ww", stdin=source)
    check(rendered.returncode == 0 and not rendered.stderr,
          "%s renders without a warning: %s" % (page, rendered.stderr))
    text = re.sub(r".\x08", "", rendered.stdout)
    check("--help" in text and "--version" in text or page != "linkmoor.1.gz",
          "%s names its options" % page)
    if page == "linkmoor-cli.1.gz":
        for command in commands:
            check(re.search(r"^   %s$" % command, text, re.M), "the page has a section on " + command)
            for option in options_of(command):
                check(option in text, "the page describes %s %s" % (command, option))

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
