"""--format html in a real browser: the pages of the sample capture and of a capture whose
WMI answers hold markup, loaded by headless chromium through the DevTools protocol
(browser.py). The rendered page is checked against the tree's JSON: the rows the #q=
filter leaves, every text shown as text, no console error, nothing fetched. A screenshot
of each page stays in html-pages/ of the test's folder."""
import json
import os
import shutil
import subprocess
import sys

from tool_test import SKIP, check, sample_args

HOSTILE = {
    "UserName": "<script>document.title='pwned'</script>",
    "Place": "\"><img src=x onerror=\"document.title='pwned'\">",
    "Department": "R&D & <b>Sales</b> &amp;",
    "Position": "'single' \"double\" </summary></details>",
}

# What each page's script leaves visible: the rows of the items outside every hidden
# element, with the parts the filter matches.
PROBE = r"""JSON.stringify({
  rows: Array.from(document.querySelectorAll(".item")).filter(e => !e.closest("[hidden]"))
    .map(e => Array.from((e.tagName === "DETAILS" ? e.firstElementChild : e).children)
                   .map(part => part.className + "=" + part.textContent)),
  open: Array.from(document.querySelectorAll("details")).every(d => d.open),
  q: document.getElementById("q").value,
  scripts: document.scripts.length,
  markup: document.querySelectorAll("main img, main b, main script, main iframe").length,
  title: document.title,
  print: Array.from(document.styleSheets).some(s => Array.from(s.cssRules)
    .some(r => r.media && r.media.mediaText === "print"))
})"""


def browser_tools():
    """chromium and a Python that has python3-websocket, or a skip."""
    chromium = shutil.which("chromium")
    if not chromium:
        print("chromium is not installed (scripts/setup.sh installs it): the browser case is skipped")
        sys.exit(SKIP)
    for python in ("/usr/bin/python3", sys.executable):
        if os.path.exists(python) and subprocess.run(
                [python, "-c", "import websocket"], capture_output=True).returncode == 0:
            return chromium, python
    print("python3-websocket is not installed (scripts/setup.sh installs it): the browser "
          "case is skipped")
    sys.exit(SKIP)


def load(ctx, tools, page, fragment, shot, probe=PROBE):
    chromium, python = tools
    driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser.py")
    done = subprocess.run(
        [python, driver, "--chromium", chromium, "--url", "file://" + page + fragment,
         "--screenshot", shot, "--probe", probe], capture_output=True, text=True, timeout=180)
    check(done.returncode == 0, "browser.py failed:\n" + done.stderr)
    report = json.loads(done.stdout)
    check(report["errors"] == [], "%s: the browser reported errors: %r" % (page, report["errors"]))
    check(report["requests"] == [], "%s: the page fetched %r" % (page, report["requests"]))
    check(os.path.getsize(shot) > 1000, "no screenshot in " + shot)
    return json.loads(report["probe"])


def parts(item):
    """An item's row as the page shows it (class=text per part)."""
    out = ["name=" + item["name"]]
    if item["key"] is not None:
        out.append("key=" + item["key"])
    if item.get("missing"):
        out.append("value missing=" + ("not set" if item["missing"] == "not_set" else "unavailable"))
    else:
        out.append("value=" + item["value"])
        if "normalized" in item:
            out.append("norm=" + str(item["normalized"]))
    return out


def expected_rows(tree, q):
    """The rows left by the filter q: the items one of whose parts holds it, and their
    parents, in document order."""
    order = []  # (row, parent index)
    pending = [(tree, -1)]
    while pending:
        item, parent = pending.pop()
        order.append((item, parent))
        index = len(order) - 1
        pending.extend((c, index) for c in reversed(item["children"]))
    keep = [q == ""] * len(order)
    for i in range(len(order) - 1, -1, -1):
        item, parent = order[i]
        row = parts(item)
        if q and any(q in p.split("=", 1)[1].lower() for p in row):
            keep[i] = True
        if keep[i] and parent >= 0:
            keep[parent] = True
    return [parts(item) for (item, _), k in zip(order, keep) if k]


def hostile_capture(ctx):
    folder = ctx.temp("hostile")
    shutil.copytree(ctx.samples, folder)
    path = os.path.join(folder, "wmi.json")
    with open(path, encoding="utf-8") as f:
        wmi = json.load(f)
    wmi["namespaces"]["\\\\.\\root\\QK_WMI"]["QK_AssetInfo"][0].update(HOSTILE)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(wmi, f, ensure_ascii=False)
    return folder


def case_html_browser(ctx):
    tools = browser_tools()
    shots = os.path.join(os.getcwd(), "html-pages")
    os.makedirs(shots, exist_ok=True)
    hostile = ["--machine", ctx.path(hostile_capture(ctx))]
    pages = [
        ("sample", sample_args(ctx), "#q=serial", "serial"),
        ("sample-all", sample_args(ctx), "", ""),
        ("hostile", hostile, "#q=r%26d", "r&d"),
        ("hostile-all", hostile, "", ""),
    ]
    for name, sources, fragment, q in pages:
        page = ctx.temp(name + ".html")
        ctx.run_ok(*sources, "--format", "html", "-o", ctx.path(page))
        tree_out, _ = ctx.run_ok(*sources, "--format", "json")
        tree = json.loads(tree_out)
        with open(page, "rb") as f:
            html = f.read().decode("utf-8")
        check("http:" not in html and "https:" not in html and "<link" not in html,
              name + ": the page names an address outside itself")
        seen = load(ctx, tools, page, fragment, os.path.join(shots, name + ".png"))
        check(seen["q"] == q, "%s: the search field holds %r, not %r" % (name, seen["q"], q))
        want = expected_rows(tree, q)
        check(seen["rows"] == want, "%s: rows shown:\n%s\nexpected:\n%s" % (
            name, json.dumps(seen["rows"], ensure_ascii=False, indent=1),
            json.dumps(want, ensure_ascii=False, indent=1)))
        check(seen["open"], name + ": a section is closed")
        check(seen["print"], name + ": no print layout")
        check(seen["scripts"] == 1 and seen["markup"] == 0 and "pwned" not in seen["title"],
              "%s: the page holds elements of its texts: %r" % (name, seen))
    # Every hostile text is a value of the page as it was written.
    values = [p[len("value="):] for row in seen["rows"] for p in row if p.startswith("value=")]
    for text in HOSTILE.values():
        check(text in values, "the hostile text %r is not shown as text" % text)


# The fleet page: the rows the #q= filter leaves, then all of them, sorted by a column both
# ways, and the first row opened on its machine's tree.
FLEET_PROBE = r"""(async () => {
  const input = document.getElementById("q");
  const shown = () => Array.from(document.querySelectorAll("tbody.machine")).filter(b => !b.hidden)
    .map(b => b.rows[0].cells[0].textContent);
  const seen = { q: input.value, filtered: shown() };
  input.value = "";
  input.dispatchEvent(new Event("input"));
  seen.all = shown();
  const heads = Array.from(document.querySelectorAll("#fleet thead th"));
  seen.columns = heads.map(h => h.textContent);
  const assets = heads.find(h => h.textContent === "asset_number");
  assets.click();
  seen.up = shown();
  assets.click();
  seen.down = shown();
  assets.click();
  const first = document.querySelector("tbody.machine tr.summary");
  seen.cells = Array.from(first.cells).map(c => c.textContent);
  first.click();
  const report = first.nextElementSibling;
  seen.opened = !report.hidden;
  seen.values = Array.from(report.querySelectorAll(".value")).map(v => v.textContent);
  seen.keys = Array.from(report.querySelectorAll(".key")).map(k => k.textContent);
  seen.markup = document.querySelectorAll("main img, main b, main script").length;
  seen.scripts = document.scripts.length;
  window.scrollTo(0, 0);
  return JSON.stringify(seen);
})()"""


def case_inventory_browser(ctx):
    import cases_inventory
    tools = browser_tools()
    shots = os.path.join(os.getcwd(), "html-pages")
    os.makedirs(shots, exist_ok=True)
    root, good, _ = cases_inventory.make_fleet(ctx)
    page = ctx.temp("fleet.html")
    rc, _, err = ctx.run("inventory", "--format", "html", "-o", ctx.path(page), ctx.path(root))
    check(rc == 1 and os.path.exists(page), "inventory --format html: exit %d, %s" % (rc, err))
    trees = [cases_inventory.replay(ctx, g) for g in good]
    sources = [ctx.path(g) for g in good]
    seen = load(ctx, tools, page, "#q=vlt-a-1001", os.path.join(shots, "fleet.png"), FLEET_PROBE)
    check(seen["q"] == "vlt-a-1001" and seen["filtered"] == [sources[0]],
          "#q= left %r" % seen["filtered"])
    check(seen["all"] == sources, "rows %r" % seen["all"])
    check(seen["columns"] == cases_inventory.DEFAULT_COLUMNS, "columns %r" % seen["columns"])
    # pc-2's asset number begins "A-1,": it sorts first.
    check(seen["up"] == [sources[1], sources[0]] and seen["down"] == [sources[0], sources[1]],
          "sorted %r, then %r" % (seen["up"], seen["down"]))
    first = trees[1]
    check(seen["cells"] == cases_inventory.expected_row(ctx, good[1], first,
                                                        cases_inventory.DEFAULT_COLUMNS),
          "first row %r" % seen["cells"])
    want_keys = [p[len("key="):] for row in expected_rows(first, "") for p in row
                 if p.startswith("key=")]
    check(seen["opened"] and seen["keys"] == want_keys, "the opened report shows %r" % seen["keys"])
    for text in cases_inventory.AWKWARD.values():
        check(text in seen["values"], "the report does not show %r as text" % text)
    check(seen["markup"] == 0 and seen["scripts"] == 1, "markup in the page: %r" % seen)


CASES = {"html-browser": case_html_browser, "inventory-browser": case_inventory_browser}
