"""The tree's --sort and --reverse: every item's children against an order computed here."""
import json

from tool_test import check, expect_error, sample_args


def is_lead(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def characters(text, fold):
    """The characters of a code page 932 text as numbers, upper-cased when fold is set."""
    data = text.encode("cp932")
    out = []
    i = 0
    while i < len(data):
        b = data[i]
        if is_lead(b):
            if i + 1 >= len(data):
                break  # a lead byte at the end ends the text
            pair = data[i:i + 2]
            if fold:
                upper = pair.decode("cp932").upper().encode("cp932")
                pair = upper if len(upper) == 2 else pair
            out.append(pair[0] * 256 + pair[1])
            i += 2
        else:
            out.append(b - 32 if fold and 0x61 <= b <= 0x7A else b)
            i += 1
    return out


def expected_order(children, sort, reverse):
    order = list(children)
    if sort in ("name", "name-nocase"):
        order.sort(key=lambda c: characters(c["name"], sort.endswith("nocase")))
    elif sort in ("name-desc", "name-desc-nocase"):
        # Descending and stable: equal names keep their order.
        keyed = [(characters(c["name"], sort.endswith("nocase")), i, c) for i, c in enumerate(order)]
        keyed.sort(key=lambda t: (tuple(-v for v in t[0]) + (1,), t[1]))
        order = [c for _, _, c in keyed]
    elif sort == "key":
        order.sort(key=lambda c: c["attributes"] >> 24)
    if reverse:
        order.reverse()
    return order


def same_item(a, b):
    return a["name"] == b["name"] and a["value"] == b["value"] and a["attributes"] == b["attributes"]


def compare_trees(plain, ordered, sort, reverse):
    pending = [(plain, ordered)]
    while pending:
        p, o = pending.pop()
        check(same_item(p, o), "item %r where %r was expected" % (o["name"], p["name"]))
        want = expected_order(p["children"], sort, reverse)
        got = o["children"]
        check([(c["name"], c["value"]) for c in got] == [(c["name"], c["value"]) for c in want],
              "--sort %s%s under %r: %r, want %r" % (
                  sort, " --reverse" if reverse else "", p["name"],
                  [c["name"] for c in got], [c["name"] for c in want]))
        # The children of the expected order and of the output pair up one to one; equal
        # names are told apart by their place, which a stable order keeps.
        pending.extend(zip(want, got))


def case_tree_sort(ctx):
    plain_out, _ = ctx.run_ok(*sample_args(ctx), "--format", "json")
    plain = json.loads(plain_out.decode("utf-8"))
    for sort in ("name", "name-desc", "name-nocase", "name-desc-nocase", "key", None):
        for reverse in (False, True):
            if sort is None and not reverse:
                continue
            args = list(sample_args(ctx)) + ["--format", "json"]
            if sort:
                args += ["--sort", sort]
            if reverse:
                args += ["--reverse"]
            out, _ = ctx.run_ok(*args)
            compare_trees(plain, json.loads(out.decode("utf-8")), sort, reverse)
    # The text report shows the same order; a reordered tree is not the plain one.
    text, _ = ctx.run_ok(*sample_args(ctx), "--sort", "name")
    plain_text, _ = ctx.run_ok(*sample_args(ctx))
    check(text != plain_text and sorted(text.splitlines()) == sorted(plain_text.splitlines()),
          "--sort name shows the same lines in another order")
    expect_error(ctx, sample_args(ctx) + ["--sort", "size"], 2, r"--sort must be one of name,")


CASES = {
    "tree-sort": case_tree_sort,
}
