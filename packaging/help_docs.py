#!/usr/bin/env python3
"""Manual pages and shell completion made from the programs' own help text at build time, so they
say what the programs say and never drift from them.

Usage:
  help_docs.py man PROGRAM OUT.1 --summary TEXT [--see-also NAME]...
      OUT.1 from PROGRAM --help and --version; for linkmoor-cli also every COMMAND --help.
  help_docs.py completion LINKMOOR-CLI BASH-OUT ZSH-OUT
      bash and zsh completion of linkmoor-cli's commands, options, report and export kinds and
      setting names (the settings read from a scratch project that `set` lists)."""
import os
import re
import subprocess
import sys
import tempfile


def output(*command, check=True):
    """What a program prints, run where it cannot touch the user's files or keyring."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
                   XDG_DATA_HOME=home + "/data", LC_ALL="C")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # In a sanitizer build the tests judge the programs; a report here, of a leak at exit or
        # of what Qt does inside, would only fail a run that reads their help.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        env["TSAN_OPTIONS"] = (env.get("TSAN_OPTIONS", "") + " report_bugs=0 exitcode=0").strip()
        done = subprocess.run(command, env=env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=60)
    if check and done.returncode != 0:
        sys.exit("help_docs: %s failed: %s" % (" ".join(command), done.stderr))
    return done.stdout + done.stderr if not check else done.stdout


# ---- Reading help text ----

OPTION = re.compile(r"^  (-[^ ]+(?: [^ ]+)?)\s{2,}(.*)$")


def blocks(text):
    """The help's paragraphs: lists of lines between blank lines."""
    found, current = [], []
    for line in text.rstrip("\n").split("\n"):
        if line.strip():
            current.append(line)
        elif current:
            found.append(current)
            current = []
    if current:
        found.append(current)
    return found


def options_of(block):
    """[(head, help)] of an "Options:" block; continuation lines join their option's help."""
    options = []
    for line in block:
        match = OPTION.match(line)
        if match:
            options.append([match.group(1), match.group(2).strip()])
        elif options and line.startswith("    "):
            options[-1][1] += " " + line.strip()
    return options


def usage_lines(block):
    """The synopses of a "Usage:" block, continuation lines joined to theirs."""
    lines = [block[0][len("Usage:"):].strip()] if block[0].strip() != "Usage:" else []
    for line in block[1:]:
        if line.startswith("      ") and lines:
            lines[-1] += " " + line.strip()
        else:
            lines.append(line.strip())
    return [line for line in lines if line]


def cli_commands(cli):
    """[(name, summary)] of linkmoor-cli's commands, from its overview."""
    overview = blocks(output(cli, "--help"))
    names = [line.split()[1] for line in usage_lines(overview[0])]
    summaries = {}
    for block in overview[1:]:
        for line in block:
            words = line.split(None, 1)
            if len(words) == 2 and words[0] in names:
                summaries[words[0]] = words[1]
    return [(name, summaries.get(name, "")) for name in names]


# ---- Manual pages ----

def roff(text):
    """Text as roff prints it: backslashes and leading control characters escaped."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def man_paragraphs(block_list, out):
    for block in block_list:
        if block[0].rstrip() == "Options:":
            for head, help_text in options_of(block[1:]):
                out.append(".TP")
                out.append("\\fB%s\\fR" % roff(head))
                out.append(roff(help_text))
        else:
            # A line that ends a sentence ends its line in the page too, as in the help.
            out.append(".PP")
            for line in block:
                out.append(roff(line.strip()))
                if line.rstrip().endswith((".", ":")) and line is not block[-1]:
                    out.append(".br")


def synopses(lines, out):
    """Each synopsis on a line of its own, the program's name in bold, wrapped where long."""
    for index, line in enumerate(lines):
        if index:
            out.append(".br")
        program, _, rest = line.partition(" ")
        out.append(".B %s" % roff(program))
        out.append(roff(rest))


def manual(program, summary, see_also):
    name = os.path.basename(program)
    version = output(program, "--version").strip().split()[-1]
    help_blocks = blocks(output(program, "--help"))
    out = ['.TH %s 1 "" "Linkmoor Spider %s" "User Commands"' % (name.upper(), version),
           # Setting names and paths read badly hyphenated or stretched.
           ".nh", ".ad l",
           ".SH NAME", "%s \\- %s" % (roff(name), roff(summary)), ".SH SYNOPSIS"]
    synopses(usage_lines(help_blocks[0]), out)
    out.append(".SH DESCRIPTION")
    if name == "linkmoor-cli":
        commands = cli_commands(program)
        rest = [b for b in help_blocks[1:] if not all(l.split()[0] in dict(commands) for l in b)]
        man_paragraphs(rest, out)
        out.append(".SH COMMANDS")
        for command, command_summary in commands:
            command_blocks = blocks(output(program, command, "--help"))
            out.append(".SS %s" % roff(command))
            synopses(usage_lines(command_blocks[0]), out)
            man_paragraphs(command_blocks[1:], out)
    else:
        man_paragraphs(help_blocks[1:], out)
    if see_also:
        out.append(".SH SEE ALSO")
        out.append(", ".join("\\fB%s\\fR(1)" % roff(other) for other in see_also))
    return "\n".join(out) + "\n"


# ---- Completion ----

def setting_names(cli):
    """The web site and project setting names, as `set` lists them for a scratch project."""
    with tempfile.TemporaryDirectory() as scratch:
        output(cli, "new", "Names", "--project-dir", scratch)
        project = os.path.join(scratch, "Names", "Names.lmp")
        output(cli, "add", project, "http://names.invalid/")

        def names(*extra):
            return [line.split("=", 1)[0] for line in output(cli, "set", project, *extra).split("\n")
                    if "=" in line and not line.startswith("#")]

        return names(), names("--project")


def completion_facts(cli):
    commands = cli_commands(cli)
    options = {}
    for command, _ in commands:
        command_blocks = blocks(output(cli, command, "--help"))
        listed = []
        for block in command_blocks:
            if block[0].rstrip() == "Options:":
                listed = [(head.split()[0], len(head.split()) > 1, help_text)
                          for head, help_text in options_of(block[1:])]
        options[command] = listed
    reports = output(cli, "report", check=False)
    report_kinds = re.search(r"^Reports: (.*)$", reports, re.M).group(1).split()
    exports = output(cli, "export", check=False)
    export_kinds = re.search(r"one of: (.*)$", exports, re.M).group(1).replace(",", " ").split()
    site, project = setting_names(cli)
    # The values --format takes, as its help begins: "text (the default), jsonl or markdown".
    formats = {}
    for command, listed in options.items():
        for name, takes, help_text in listed:
            if name == "--format":
                words = re.sub(r"\([^)]*\)", "", help_text.split(":")[0])
                formats[command] = [w.strip() for w in re.split(r",|\bor\b", words) if w.strip()]
    return commands, options, report_kinds, export_kinds, site, project, formats


def bash_completion(facts):
    commands, options, report_kinds, export_kinds, site, project, formats = facts
    out = ["# bash completion for linkmoor-cli, made from its help text when it was built.",
           "# Setting names, each followed by the \"=\" of its value.",
           "_linkmoor_cli_settings() {",
           '    COMPREPLY=($(compgen -S = -W "$1" -- "$2"))',
           "    compopt -o nospace 2>/dev/null",
           "}",
           "_linkmoor_cli() {",
           '    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}',
           '    local command=${COMP_WORDS[1]} word',
           '    local site_settings="%s"' % " ".join(site),
           '    local project_settings="%s"' % " ".join(project),
           "    COMPREPLY=()",
           "    if [[ $COMP_CWORD -eq 1 ]]; then",
           '        COMPREPLY=($(compgen -W "%s --help --version" -- "$cur"))'
           % " ".join(c for c, _ in commands),
           "        return",
           "    fi",
           "    local options= valued="]
    out.append("    case $command in")
    for command, listed in options.items():
        out.append("    %s)" % command)
        out.append('        options="%s --help"' % " ".join(o for o, _, _ in listed))
        out.append('        valued="%s"' % " ".join(o for o, takes, _ in listed if takes))
        out.append("        ;;")
    out.append("    *) return ;;")
    out.append("    esac")
    out.extend([
        "    case $prev in",
        "    --project-dir) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;",
        "    --out) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;",
        '    --set) _linkmoor_cli_settings "$site_settings" "$cur"; return ;;',
        "    --format)",
        "        case $command in",
    ] + ['        %s) COMPREPLY=($(compgen -W "%s" -- "$cur")); return ;;' % (c, " ".join(f))
         for c, f in formats.items()] + [
        "        esac",
        "        ;;",
        "    esac",
        '    for word in $valued; do [[ $prev == "$word" ]] && return; done',
        "    if [[ $cur == -* ]]; then",
        '        COMPREPLY=($(compgen -W "$options" -- "$cur"))',
        "        return",
        "    fi",
        "    local words=",
        "    case $command in",
        "    set)",
        '        words=$site_settings',
        '        for word in "${COMP_WORDS[@]}"; do',
        '            [[ $word == --project ]] && words=$project_settings',
        "        done",
        "        if [[ $COMP_CWORD -gt 2 ]]; then",
        '            _linkmoor_cli_settings "$words" "$cur"',
        "            return",
        "        fi",
        "        ;;",
        '    report) [[ $COMP_CWORD -gt 2 ]] && words="%s" ;;' % " ".join(report_kinds),
        '    export) [[ $COMP_CWORD -eq 3 ]] && words="%s" ;;' % " ".join(export_kinds),
        "    esac",
        '    COMPREPLY=($(compgen -W "$words" -- "$cur") $(compgen -f -X "!*.lmp" -- "$cur")'
        ' $(compgen -d -- "$cur"))',
        "}",
        "complete -F _linkmoor_cli -o filenames linkmoor-cli",
    ])
    return "\n".join(out) + "\n"


def zsh_quote(text):
    return text.replace("\\", "\\\\").replace("'", "'\\''").replace("[", "\\[") \
        .replace("]", "\\]").replace(":", "\\:")


def zsh_completion(facts):
    commands, options, report_kinds, export_kinds, site, project, formats = facts
    out = ["#compdef linkmoor-cli",
           "# zsh completion for linkmoor-cli, made from its help text when it was built.",
           "local -a commands site_settings project_settings",
           "commands=("]
    out.extend("  '%s:%s'" % (c, zsh_quote(s)) for c, s in commands)
    out.append(")")
    out.append("site_settings=(%s)" % " ".join(site))
    out.append("project_settings=(%s)" % " ".join(project))
    out.extend([
        "if (( CURRENT == 2 )); then",
        "  _describe -t commands 'linkmoor-cli command' commands",
        "  compadd -- --help --version",
        "  return",
        "fi",
        "local -a specs",
        "case $words[2] in",
    ])
    for command, listed in options.items():
        specs = ["'(- *)--help[describe the command and its options]'"]
        for name, takes, help_text in listed:
            repeat = "*" if "repeatable" in help_text else ""
            action = ""
            if takes:
                action = {"--project-dir": ":folder:_files -/", "--out": ":file:_files",
                          "--set": ":setting:->site_setting",
                          "--format": ":format:(%s)" % " ".join(formats.get(command, []))
                          }.get(name, ":value: ")
            specs.append("'%s%s[%s]%s'" % (repeat, name, zsh_quote(help_text), action))
        rest = {"report": "'*:report kind:(%s)'" % " ".join(report_kinds),
                "export": "'2:export kind:(%s)'" % " ".join(export_kinds),
                "set": "'*:setting:->setting'",
                "diff": "'2:newer project file:_files -g \"*.lmp\"'"}.get(command, "")
        out.append("  (%s)" % command)
        out.append("    specs=(%s)" % " ".join(specs))
        out.append("    _arguments -s $specs '1:project file:_files -g \"*.lmp\"' %s && return"
                   % rest if command not in ("new", "quick") else
                   "    _arguments -s $specs '1:name: ' '2:url: ' && return")
        out.append("    ;;")
    out.extend([
        "esac",
        "case $state in",
        "  (site_setting) compadd -S = -- $site_settings ;;",
        "  (setting)",
        "    if (( $words[(I)--project] )); then",
        "      compadd -S = -- $project_settings",
        "    else",
        "      compadd -S = -- $site_settings",
        "    fi",
        "    ;;",
        "esac",
    ])
    return "\n".join(out) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def main(argv):
    if len(argv) >= 3 and argv[0] == "man":
        program, target = argv[1], argv[2]
        summary, see_also, rest = "", [], argv[3:]
        while rest:
            flag, value, rest = rest[0], rest[1], rest[2:]
            if flag == "--summary":
                summary = value
            elif flag == "--see-also":
                see_also.append(value)
        write(target, manual(program, summary, see_also))
    elif len(argv) == 4 and argv[0] == "completion":
        facts = completion_facts(argv[1])
        write(argv[2], bash_completion(facts))
        write(argv[3], zsh_completion(facts))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
