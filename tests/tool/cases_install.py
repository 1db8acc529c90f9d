"""cmake --install into a temporary prefix, the manual page (read by man) and the bash
completion (its function called in bash): every command and option of the tool's help is
in both."""
import os
import re
import shutil
import subprocess

from tool_test import SKIP, check


def build_dir(ctx):
    return os.path.dirname(os.path.dirname(os.path.abspath(ctx.tool)))


def help_of(ctx, *command):
    out, _ = ctx.run_ok(*command, "--help")
    text = out.decode("utf-8")
    subcommands = re.findall(r"^  ([a-z]+) {2,}\S", text.split("Subcommands:", 1)[-1], re.M) \
        if not command else []
    options = re.findall(r"^  (?:-\w,)?(--[a-z][-a-z0-9]*)", text, re.M)
    return subcommands, options


def install(ctx):
    cmake = shutil.which("cmake")
    check(cmake, "cmake not found")
    prefix = ctx.temp("prefix")
    done = subprocess.run([cmake, "--install", build_dir(ctx), "--prefix", prefix],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(done.returncode == 0, "cmake --install: %s" % done.stdout.decode(errors="replace"))
    return prefix


def case_install(ctx):
    prefix = install(ctx)
    if ctx.platform == "windows":
        for name in ("tavilon-info.exe", "TAVILON.DLL", "PLOVCORE.DLL"):
            check(os.path.isfile(os.path.join(prefix, "bin", name)), "bin/%s installed" % name)
        tool = os.path.join(prefix, "bin", "tavilon-info.exe")
    else:
        for path in ("lib/tavilon/tavilon-info", "lib/tavilon/libtavilon.so",
                     "lib/tavilon/PLOVCORE.DLL", "share/man/man1/tavilon-info.1",
                     "share/bash-completion/completions/tavilon-info"):
            check(os.path.isfile(os.path.join(prefix, path)), "%s installed" % path)
        tool = os.path.join(prefix, "bin", "tavilon-info")
        check(os.path.islink(tool) and os.readlink(tool) == "../lib/tavilon/tavilon-info",
              "bin/tavilon-info links to the tool")
    # The installed tool finds the plug-in and the log module beside itself.
    done = subprocess.run(ctx.emulator + [tool, "--version"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    check(done.returncode == 0 and len(done.stdout.splitlines()) == 2,
          "installed --version: exit %d, %r %r" % (done.returncode, done.stdout, done.stderr))


def case_manual(ctx):
    man = shutil.which("man")
    if not man:
        print("man not found: skipped")
        raise SystemExit(SKIP)
    page = os.path.join(build_dir(ctx), "share", "man", "man1", "tavilon-info.1")
    env = dict(os.environ, MANPAGER="cat", MANWIDTH="100", LC_ALL="C.UTF-8")
    done = subprocess.run([man, "-l", page], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env)
    check(done.returncode == 0, "man -l: %s" % done.stderr.decode(errors="replace"))
    text = re.sub(r".\x08", "", done.stdout.decode("utf-8", "replace"))
    text = re.sub(r"\u2010\n\s*", "", text)  # words hyphenated at a line's end
    check(not done.stderr, "man -l warns: %s" % done.stderr.decode(errors="replace"))
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "EXIT STATUS"):
        check(re.search(r"^%s$" % heading, text, re.M), "no %s section" % heading)
    subcommands, options = help_of(ctx)
    for option in options:
        check(re.search(r"^\s+(-\w, )?%s\b" % re.escape(option), text, re.M),
              "the manual lacks %s" % option)
    commands = text.split("\nCOMMANDS\n", 1)[1].split("\nEXIT STATUS\n", 1)[0]
    for name in subcommands:
        part = re.search(r"^   %s\n(.*?)(?=^   [a-z]+\n|\Z)" % name, commands, re.M | re.S)
        check(part, "the manual lacks the command %s" % name)
        check(re.search(r"Usage: tavilon-info %s " % name, part[1]), "%s: usage" % name)
        for option in help_of(ctx, name)[1]:
            check(re.search(r"^\s+(-\w, )?%s\b" % re.escape(option), part[1], re.M),
                  "the manual's %s lacks %s" % (name, option))
        check(re.search(r"Exit status:\s+0\s+done\s+1\s+\S.*\s+2\s+\S", part[1], re.S),
              "the manual's %s lacks its exit statuses" % name)


def complete(script, *words):
    """What the completion offers for the command line words (the last one is completed)."""
    line = " ".join("'%s'" % w for w in words)
    program = ('source "$1"; COMP_WORDS=(%s); COMP_CWORD=%d; _tavilon_info; '
               'printf "%%s\\n" "${COMPREPLY[@]}"' % (line, len(words) - 1))
    done = subprocess.run(["bash", "-c", program, "bash", script], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=os.path.dirname(os.path.dirname(script)))
    check(done.returncode == 0 and not done.stderr, "bash: %s" % done.stderr.decode())
    return [w for w in done.stdout.decode().splitlines() if w]


def case_completion(ctx):
    script = os.path.join(build_dir(ctx), "share", "bash-completion", "completions",
                          "tavilon-info")
    subcommands, options = help_of(ctx)
    check(complete(script, "tavilon-info", "") == subcommands, "the subcommands")
    check(complete(script, "tavilon-info", "ca") == ["capture"], "a subcommand's start")
    check(sorted(complete(script, "tavilon-info", "--")) == sorted(options),
          "the tree's options")
    for name in subcommands:
        want = help_of(ctx, name)[1]
        got = complete(script, "tavilon-info", "--machine", "x", name, "--")
        check(sorted(got) == sorted(want), "%s's options: %r, want %r" % (name, got, want))
    for words, want in [(["--format", ""], ["text", "json", "stored", "html"]),
                        (["cpu", "--format", "j"], ["json"]),
                        (["--lang", ""], ["ja", "en"]),
                        (["--section", "motherboard_"], ["motherboard_information"]),
                        (["--value", "serial_"], ["serial_number"]),
                        (["--sort", "name-desc"], ["name-desc", "name-desc-nocase"]),
                        (["--machine", "completion"], ["completions"])]:
        got = complete(script, "tavilon-info", *words)
        check(got == want, "%s: %r, want %r" % (" ".join(words), got, want))


CASES = {
    "install": case_install,
    "manual": case_manual,
    "completion": case_completion,
}
