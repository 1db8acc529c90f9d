#!/usr/bin/env python3
"""Writes tavilon-info's manual page and its bash completion from the tool's own help.

    gen_docs.py TOOL VERSION --manual OUT.1 --completion OUT.bash

TOOL is the built program: run for `--help` and `SUBCOMMAND --help`, and with a value
its checks refuse for each option that takes one of a list (--format, --sort, --section,
...), whose message lists the values. VERSION is the tool's version. Both outputs come
from the same reading of the command line's definitions, so every command and option is
in both.
"""
import argparse
import re
import subprocess
import sys

# Value types of the help ("--smbios FILE") and what the completion offers for them.
FILE_TYPES = {"FILE": "file", "PATH": "file", "DIR": "dir"}


class Option:
    def __init__(self, names, value, help_text):
        self.names = names      # ["-o", "--output"]
        self.value = value      # "FILE", or "" for a flag
        self.help = help_text


class Command:
    def __init__(self, name):
        self.name = name        # "" for the tree, the default command
        self.description = ""
        self.usage = ""
        self.positionals = []   # (name, help)
        self.groups = []        # (title, [Option])
        self.subcommands = []   # (name, help)
        self.text = []          # paragraphs between the lists and the exit statuses
        self.exits = []         # (status, text)

    def options(self):
        return [o for _, group in self.groups for o in group]


def run_help(tool, *args):
    done = subprocess.run([tool, *args, "--help"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        sys.exit("%s %s --help: exit %d: %s" % (tool, " ".join(args), done.returncode,
                                                done.stderr.decode(errors="replace")))
    return done.stdout.decode("utf-8")


ROW = re.compile(r"^  (\S(?:.*?\S)?)(?: {2,}(.*))?$")


def parse(name, text):
    command = Command(name)
    lines = text.splitlines()
    at = 0
    if not lines[0].startswith("Usage:"):
        command.description = lines[0]
        at = 1
    command.usage = lines[at][len("Usage: "):]
    at += 1
    section = None
    paragraph = []
    for line in lines[at:]:
        if not line.strip():
            if paragraph:
                command.text.append(" ".join(paragraph))
                paragraph = []
            section = None if section in (None, "text") else section
            continue
        if not line.startswith(" ") and line.endswith(":") and section != "text":
            title = line[:-1]
            if title == "Positionals":
                section = "positionals"
            elif title == "Subcommands":
                section = "subcommands"
            elif title == "Exit status":
                section = "exits"
            else:
                section = "options"
                command.groups.append((title, []))
            continue
        if section == "exits":
            m = re.match(r"^  ([0-9])  (.*)$", line)
            if m:
                command.exits.append([m[1], m[2]])
            else:
                command.exits[-1][1] += " " + line.strip()
            continue
        m = ROW.match(line) if section in ("positionals", "options", "subcommands") else None
        if m:
            first, help_text = m[1], m[2] or ""
            if section == "positionals":
                command.positionals.append((first, help_text))
            elif section == "subcommands":
                command.subcommands.append((first, help_text))
            else:
                parts = first.split(" ")
                names = parts[0].split(",")
                value = parts[1] if len(parts) > 1 and parts[1] != "..." else ""
                command.groups[-1][1].append(Option(names, value, help_text))
            continue
        section = "text"
        paragraph.append(line.strip())
    if paragraph:
        command.text.append(" ".join(paragraph))
    if not command.exits:
        sys.exit("%s --help names no exit statuses" % (name or "the tool"))
    return command


# ---- the manual page --------------------------------------------------------------------

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return ("\\&" + text) if text.startswith((".", "'")) else text


def manual(tool, commands, version):
    out = ['.TH TAVILON\\-INFO 1 "" "tavilon-info %s" "User Commands"' % version,
           ".SH NAME",
           "tavilon-info \\- show the machine-information tree of the TAVILON plug-in",
           ".SH SYNOPSIS"]
    for c in commands:
        out += [".B tavilon-info", roff(c.usage[len("tavilon-info"):].strip()), ".br"]
    out += [".SH DESCRIPTION"]
    for paragraph in tool.text:
        out += [roff(paragraph), ".PP"]
    out += [".SH OPTIONS"]
    out += options_roff(tool)
    out += [".SH COMMANDS"]
    for c in commands[1:]:
        out += [".SS " + c.name, roff(c.description), ".PP", ".B Usage:",
                roff(c.usage), ".PP"]
        for paragraph in c.text:
            out += [roff(paragraph), ".PP"]
        out += options_roff(c)
        out += [".PP", ".B Exit status:"]
        out += exits_roff(c)
    out += [".SH EXIT STATUS", "Without a subcommand:"]
    out += exits_roff(tool)
    out += [".PP", "Each command's exit status 1 is listed with the command above.",
            ".SH SEE ALSO", "dmidecode(8)"]
    return "\n".join(out) + "\n"


def options_roff(command):
    out = []
    for name, help_text in command.positionals:
        out += [".TP", ".I " + roff(name), roff(help_text)]
    for title, group in command.groups:
        if title != "Options":
            out += [".PP", roff(title) + ":"]
        for o in group:
            head = ", ".join("\\fB%s\\fR" % roff(n) for n in o.names)
            if o.value:
                head += " \\fI%s\\fR" % roff(o.value)
            out += [".TP", head, roff(o.help)]
    return out


def exits_roff(command):
    out = []
    for status, text in command.exits:
        out += [".TP", ".B " + status, roff(text)]
    return out


# ---- the completion ---------------------------------------------------------------------

PROBED_TYPES = ("FORMAT", "KEY", "LANG")


def choices_of(program, command, option):
    """The values an option takes, as the tool's own check lists them when refusing one."""
    done = subprocess.run([program] + ([command.name] if command.name else []) +
                          [option.names[-1], "\x01"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=False)
    line = done.stderr.decode("utf-8", "replace").splitlines()[0] if done.stderr else ""
    for pattern, separator in ((r"the keys: (.*)$", r", "),
                               (r'must be one of (.*), not "', r", "),
                               (r'must be (.*), not "', r", | or ")):
        m = re.search(pattern, line)
        if m:
            return re.split(separator, m[1])
    sys.exit("%s %s: no list of values in %r" % (command.name, option.names[-1], line))


def completion(program, tool, commands):
    def words(items):
        return " ".join(items)

    option_lists, value_cases = [], {}
    for c in commands:
        names = [n for o in c.options() for n in o.names if n.startswith("--")]
        names += [n for o in c.options() for n in o.names if not n.startswith("--")]
        option_lists.append('    %s) options="%s" ;;' % (c.name or '""', words(names)))
        for o in c.options():
            if not o.value:
                continue
            probed = o.value in PROBED_TYPES or o.names[-1] == "--value"
            choices = choices_of(program, c, o) if probed else None
            for n in o.names:
                value_cases[(c.name, n)] = (o.value, choices)
    subcommands = [name for name, _ in tool.subcommands]
    cases = []
    for (command, name), (value, choices) in value_cases.items():
        if choices:
            action = 'COMPREPLY=($(compgen -W "%s" -- "$cur"))' % words(choices)
        elif FILE_TYPES.get(value) == "dir":
            action = 'COMPREPLY=($(compgen -d -- "$cur"))'
        elif FILE_TYPES.get(value) == "file":
            action = 'COMPREPLY=($(compgen -f -- "$cur"))'
        else:
            action = "COMPREPLY=()"
        cases.append('    "%s %s") %s; return ;;' % (command, name, action))
    return """# bash completion for tavilon-info, written from its --help by host/info/gen_docs.py.

_tavilon_info() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="" command="" options="" i
  [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD-1]}"
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "${COMP_WORDS[i]}" in
      %(subcommands_case)s) command="${COMP_WORDS[i]}"; break ;;
    esac
  done
  case "$command $prev" in
%(value_cases)s
  esac
  case "$command" in
%(option_lists)s
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ -z "$command" ]; then
    COMPREPLY=($(compgen -W "%(subcommands)s" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -F _tavilon_info tavilon-info
""" % {"subcommands_case": "|".join(subcommands), "value_cases": "\n".join(cases),
       "option_lists": "\n".join(option_lists), "subcommands": words(subcommands)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("version")
    parser.add_argument("--manual", required=True)
    parser.add_argument("--completion", required=True)
    args = parser.parse_args()
    tool = parse("", run_help(args.tool))
    commands = [tool] + [parse(name, run_help(args.tool, name)) for name, _ in tool.subcommands]
    with open(args.manual, "w", encoding="utf-8") as f:
        f.write(manual(tool, commands, args.version))
    with open(args.completion, "w", encoding="utf-8") as f:
        f.write(completion(args.tool, tool, commands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
