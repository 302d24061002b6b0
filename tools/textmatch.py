#!/usr/bin/env python3
"""Does plume keep the text a browser renders? The input and plume's output
are read by a WHATWG parser and their rendered text is compared element by
element.

  textmatch.py --pages DIR --plume PLUME [--jobs N] [--classes] [-- PLUME-ARGS...]
  textmatch.py --suite DIR --plume PLUME [...]   the conforming tree-construction inputs

Each element gives a record of the text a browser draws for it:
  - a block (any HTML element that is not phrasing content): its text runs,
    white-space runs collapsed to one space and stripped where a line ends
    anyway (at the block's edges, around a nested block or a br);
  - a phrasing element (a, b, span, ...): its text with white-space runs
    collapsed to one space, NOT stripped at its edges: a space moved out of
    a link or into a span changes what is underlined, what a selector or a
    script reads;
  - pre, textarea, listing, xmp, plaintext, script, style: the text exactly;
  - an SVG or MathML element: its text collapsed, white-only texts between
    its children left out (the printer indents elements that hold only
    elements).
An embedded object (img, input, iframe, svg, ...) stands in the text as one
character of its own, so that a space added or removed beside it counts.

The records of the two trees are aligned by element name; a page keeps its
text when every aligned pair has the same text. Elements only one side has
are the tree comparison's business (tools/treematch.py) unless they hold
text. Use the interpreter that sees the system's html5lib (/usr/bin/python3
on Debian).
"""
import argparse
import collections
import difflib
import multiprocessing
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import treematch  # noqa: E402  (the reader and the plume runner)

SPACE = re.compile(r"[ \t\n\f\r]+")
BREAK = "\u2029"   # a line ends here whatever white space stands beside it
OBJECT = "\ufffc"  # an embedded object: a box of its own in the line

PHRASING = frozenset("""
a abbr acronym b bdi bdo big blink cite code data del dfn em font i ins kbd
label mark nobr q rb rp rt rtc ruby s samp small span strike strong sub sup
time tt u var wbr
""".split())
EMBEDDED = frozenset("""
img input button select textarea iframe object embed applet video audio
canvas meter progress keygen svg math image
""".split())
VERBATIM = frozenset("pre textarea listing xmp plaintext script style".split())
SKIPPED = frozenset("noscript noframes template".split())


def is_foreign(name):
    return " " in name


def local(name):
    return name.rsplit(" ", 1)[-1]


def flat_text(elem, keep_white):
    """The element's text content in document order; with keep_white false
    white-only texts between element children are dropped."""
    out = []
    stack = [elem]
    while stack:
        node = stack.pop()
        if isinstance(node, str):
            out.append(node)
            continue
        kids = node.children
        if not keep_white and any(not isinstance(k, str) for k in kids):
            kids = [k for k in kids if not isinstance(k, str) or k.strip(" \t\n\f\r")]
        stack.extend(reversed(kids))
    return "".join(out)


def inline_text(elem, strip_edges):
    """Rendered text of flowing content: a nested block or a br ends a line
    (the nested block's text is its own record), an embedded object is one
    character, script and style draw nothing."""
    pieces = []
    stack = list(reversed(elem.children))
    while stack:
        node = stack.pop()
        if isinstance(node, str):
            pieces.append(node)
            continue
        name = node.name
        if is_foreign(name) or local(name) in EMBEDDED:
            pieces.append(OBJECT)
        elif name in SKIPPED or name in ("script", "style"):
            pass
        elif name == "br" or name not in PHRASING:
            pieces.append(BREAK)
        else:
            stack.extend(reversed(node.children))
    text = SPACE.sub(" ", "".join(pieces))
    text = re.sub(" ?%s ?" % BREAK, BREAK, text)
    text = re.sub("%s+" % BREAK, "|", text)
    if strip_edges:
        text = text.strip(" |")
    return text


def records(tree):
    """(element name, kind, text) for every element in document order."""
    out = []
    stack = [tree]
    while stack:
        node = stack.pop()
        if isinstance(node, str):
            continue
        name = node.name
        if name in SKIPPED:
            continue
        if name == "#document" or name == "html":
            kind, text = None, None
        elif is_foreign(name):
            kind, text = "foreign", SPACE.sub(" ", flat_text(node, False))
        elif name in VERBATIM:
            kind, text = "verbatim", flat_text(node, True)
            # A reader drops the line end right after <pre>, <listing> and
            # <textarea>; html5lib forgets to inside a table cell.
            if name in ("pre", "listing", "textarea") and text.startswith("\n"):
                text = text[1:]
        elif name in PHRASING:
            kind, text = "inline", inline_text(node, False)
        else:
            kind, text = "block", inline_text(node, True)
        if kind:
            out.append((name, kind, text))
        if kind != "verbatim":
            stack.extend(reversed([c for c in node.children if not isinstance(c, str)]))
    return out


def space_class(a, b):
    """What happened to the spaces between a and b, when only spaces differ."""
    if a.replace(" ", "") != b.replace(" ", ""):
        return None
    if a.strip(" ") == b.strip(" "):
        lead = len(a) - len(a.lstrip(" ")), len(b) - len(b.lstrip(" "))
        trail = len(a) - len(a.rstrip(" ")), len(b) - len(b.rstrip(" "))
        parts = []
        if lead[0] != lead[1]:
            parts.append("leading space " + ("removed" if lead[0] > lead[1] else "added"))
        if trail[0] != trail[1]:
            parts.append("trailing space " + ("removed" if trail[0] > trail[1] else "added"))
        return ", ".join(parts)
    return "inner space " + ("removed" if len(a) > len(b) else "added")


def classify(name, kind, a, b):
    if a.strip(" |\n\t\f\r") and not b.strip(" |\n\t\f\r"):
        return "%s <%s>: text moved out" % (kind, name)
    if b.strip(" |\n\t\f\r") and not a.strip(" |\n\t\f\r"):
        return "%s <%s>: text moved in" % (kind, name)
    spaces = space_class(a, b) if kind != "verbatim" else None
    if spaces:
        return "%s <%s>: %s" % (kind, name, spaces)
    if kind == "verbatim" and SPACE.sub(" ", a).strip() == SPACE.sub(" ", b).strip():
        return "verbatim <%s>: white space changed" % name
    return "%s <%s>: text changed" % (kind, name)


def compare(before, after):
    """(records compared, [(class, before, after)], texts only one side has).
    Records are aligned whole first, so that an element the repair added or
    took away shifts nothing; what is left is aligned by element name."""
    ra, rb = records(before), records(after)
    compared = 0
    diffs = []
    unmatched = 0
    if [r[0] for r in ra] == [r[0] for r in rb]:
        # The same elements in the same order, as on most pages: pair by pair.
        for x, y in zip(ra, rb):
            if x[2] != y[2]:
                diffs.append((classify(x[0], x[1], x[2], y[2]), x[2], y[2]))
        return len(ra), diffs, 0
    # Whole records align best where the repair moved elements, but the
    # matcher's time grows with the square of a long page's differences:
    # there the names alone are aligned.
    if len(ra) + len(rb) > 8000:
        ra, rb = [(r[0], r) for r in ra], [(r[0], r) for r in rb]
        inner = difflib.SequenceMatcher(None, [r[0] for r in ra], [r[0] for r in rb], autojunk=False)
        for op, i1, i2, j1, j2 in inner.get_opcodes():
            if op == "equal":
                for (_, x), (_, y) in zip(ra[i1:i2], rb[j1:j2]):
                    compared += 1
                    if x[2] != y[2]:
                        diffs.append((classify(x[0], x[1], x[2], y[2]), x[2], y[2]))
            else:
                unmatched += sum(1 for _, r in ra[i1:i2] + rb[j1:j2] if r[2].strip(" |"))
        return compared, diffs, unmatched
    outer = difflib.SequenceMatcher(None, ra, rb, autojunk=False)
    for op, i1, i2, j1, j2 in outer.get_opcodes():
        if op == "equal":
            compared += i2 - i1
            continue
        xa, xb = ra[i1:i2], rb[j1:j2]
        inner = difflib.SequenceMatcher(None, [r[0] for r in xa], [r[0] for r in xb], autojunk=False)
        for iop, k1, k2, l1, l2 in inner.get_opcodes():
            if iop == "equal":
                for x, y in zip(xa[k1:k2], xb[l1:l2]):
                    compared += 1
                    if x[2] != y[2]:
                        diffs.append((classify(x[0], x[1], x[2], y[2]), x[2], y[2]))
            else:
                unmatched += sum(1 for r in xa[k1:k2] + xb[l1:l2] if r[2].strip(" |"))
    return compared, diffs, unmatched


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def read_tree(data, **encoding):
    """The reader's tree. The input is sniffed as a browser does, with UTF-8
    the guess for bytes that are valid UTF-8 (as plume guesses); the output
    is read as the UTF-8 that plume writes (its --char-encoding default)."""
    doc = treematch.html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=True,
                                   **{k: v for k, v in encoding.items() if v})
    return treematch.from_etree_ordered(doc)


def judge(case):
    label, data, plume, args = case
    out = treematch.run_plume(plume, args, data)
    if out is None:
        return label, None, [], 0
    before = read_tree(data, likely_encoding="utf-8" if is_utf8(data) else None)
    after = read_tree(out, override_encoding="utf-8")
    compared, diffs, unmatched = compare(before, after)
    return label, compared, diffs, unmatched


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--suite", help="folder of tree-construction tests (conforming documents)")
    ap.add_argument("--pages", help="folder of pages")
    ap.add_argument("--plume", required=True, help="the plume program")
    ap.add_argument("--jobs", type=int, default=4, help="pages judged at once")
    ap.add_argument("--classes", action="store_true", help="count the classes of the differences")
    ap.add_argument("--show", type=int, default=0, help="list up to N differences")
    ap.add_argument("--bar", type=float, default=0.0, help="least share of pages in percent")
    ap.add_argument("plume_args", nargs="*")
    opts = ap.parse_args()
    if bool(opts.suite) == bool(opts.pages):
        ap.error("give one of --suite and --pages")

    cases = []
    if opts.suite:
        for path in treematch.suite_files(opts.suite):
            for n, (data, _) in enumerate(treematch.read_tests(path)):
                cases.append(("%s#%d" % (os.path.basename(path), n), data.encode("utf-8"),
                              opts.plume, opts.plume_args))
    else:
        for base, _, names in sorted(os.walk(opts.pages, followlinks=True)):
            for name in sorted(names):
                if name.endswith((".html", ".htm")):
                    p = os.path.join(base, name)
                    with open(p, "rb") as f:
                        cases.append((os.path.relpath(p, opts.pages), f.read(), opts.plume,
                                      opts.plume_args))
    if not cases:
        print("textmatch: no documents found")
        return 77

    pages_kept = failed = 0
    total = differing = 0
    classes = collections.Counter()
    page_classes = collections.Counter()
    shown = 0
    with multiprocessing.Pool(max(1, opts.jobs)) as pool:
        for label, compared, diffs, _ in pool.imap(judge, cases, chunksize=4):
            if compared is None:
                failed += 1
                continue
            total += compared
            differing += len(diffs)
            if not diffs:
                pages_kept += 1
                continue
            seen = set()
            for what, a, b in diffs:
                classes[what] += 1
                if what not in seen:
                    seen.add(what)
                    page_classes[what] += 1
                if shown < opts.show:
                    shown += 1
                    print("differs: %s %s\n    before %r\n    after  %r" % (label, what, a[:160], b[:160]))
    written = len(cases) - failed
    share = 100.0 * pages_kept / written if written else 0.0
    print("textmatch: %d of %d pages written keep their rendered text (%.1f%%); %d not written"
          % (pages_kept, written, share, failed))
    print("textmatch: %d of %d element texts differ (%.2f%%)"
          % (differing, total, 100.0 * differing / total if total else 0.0))
    if opts.classes:
        print("  pages elements  class")
        for what, count in page_classes.most_common(30):
            print("  %5d %8d  %s" % (count, classes[what], what))
    return 0 if share >= opts.bar else 1


if __name__ == "__main__":
    sys.exit(main())
