"""The README's examples, run as written: every ```sh block of README.md, each alone in a
shell of its own from the project's folder with the program under test on the path (the
README's first block puts the release build there), and the sample's output that the
README shows against the program's."""
import os
import re
import subprocess

from tool_test import check

FENCE = re.compile(r"^```([a-z]*)\n(.*?)^```$", re.M | re.S)
PATH_BLOCK = 'export PATH="$PWD/build/native-release/bin:$PATH"'


def readme_blocks(ctx):
    """(language, text, line number) of every fenced block of README.md."""
    with open(os.path.join(ctx.source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    return [(m.group(1), m.group(2), text.count("\n", 0, m.start()) + 1)
            for m in FENCE.finditer(text)]


def case_readme_examples(ctx):
    blocks = readme_blocks(ctx)
    examples = [(body, line) for language, body, line in blocks if language == "sh"]
    check(len(examples) >= 8, "only %d sh blocks in README.md" % len(examples))
    # The first block puts on the path what ./scripts/run.sh builds and runs.
    check(examples[0][0].startswith(PATH_BLOCK + " "),
          "README.md's first sh block does not start with %s" % PATH_BLOCK)
    with open(os.path.join(ctx.source, "scripts", "run.sh"), encoding="utf-8") as f:
        check('"$root/build/native-release/bin/tavilon-info"' in f.read(),
              "scripts/run.sh runs another program than the README puts on the path")
    env = dict(os.environ, TMPDIR=ctx.tmp,
               PATH=os.path.dirname(os.path.abspath(ctx.tool)) + os.pathsep +
               os.environ.get("PATH", ""))
    for body, line in examples:
        # Every command must succeed, also one before a pipe or an &&.
        done = subprocess.run(["bash", "-c", "set -euo pipefail\n" + body], cwd=ctx.source,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=300)
        check(done.returncode == 0,
              "README.md line %d: the block exits %d\n%s\nstdout (end):\n%s\nstderr:\n%s"
              % (line, done.returncode, body, done.stdout.decode("utf-8", "replace")[-1000:],
                 done.stderr.decode("utf-8", "replace")[-2000:]))
        check(done.stdout, "README.md line %d: the block shows nothing" % line)
    print("%d example blocks ran" % len(examples))

    # The sample's tree as the README shows it is what the program shows.
    shown = [body for language, body, _ in blocks if language == "text"]
    check(shown, "no text block in README.md")
    out, _ = ctx.run_ok("--machine", ctx.path(ctx.samples))
    check(shown[0] == out.decode("utf-8"),
          "README.md's sample output differs from tavilon-info --machine samples/machine")


CASES = {
    "readme-examples": case_readme_examples,
}
