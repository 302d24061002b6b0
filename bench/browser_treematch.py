#!/usr/bin/env python3
"""The tree-construction check with a browser as the reader.

  browser_treematch.py --suite DIR --plume PLUME [--jobs N] [--show N] [-- PLUME-ARGS...]

tools/treematch.py reads plume's output with html5lib, which follows the
parsing rules of its release: a document whose expected tree needs a newer
rule (the content a select may hold, the SVG attribute names no longer
given upper-case letters, isindex as an ordinary element) fails there
whatever plume writes. This script asks headless Chromium instead: each
conforming document of DIR is repaired by plume, Chromium builds its tree
from the output and writes it back out (--dump-dom, which needs the
page's scripting on; the conforming documents' scripts write nothing), and that
tree is compared with the test's #document tree by the rules of
treematch.py (names with their namespace, attributes, text other than
white space, plume's own additions left out). A second figure says how
many inputs Chromium itself reads as the test expects.

Needs Debian's chromium and python3-html5lib (for treematch.py's helpers);
not run by CI: it starts Chromium twice per document.
"""
import argparse
import concurrent.futures
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import treematch  # noqa: E402

VOID = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
        "input", "keygen", "link", "meta", "param", "source", "track", "wbr"}
RAW = {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"}
HTML_POINTS_SVG = {"foreignobject", "desc", "title"}
HTML_POINTS_MATH = {"mi", "mo", "mn", "ms", "mtext"}
ATTR_PREFIX = {"xlink:": "xlink ", "xml:": "xml ", "xmlns:": "xmlns "}
TOKEN = re.compile(r"<!--.*?-->|<!DOCTYPE[^>]*>|</([^\s>]+)\s*>|<([^\s/>]+)((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>|[^<]+|<",
                   re.S | re.I)
ATTR = re.compile(r"""([^\s=/>]+)(?:="([^"]*)")?""")


def raw_end(text, pos, name):
    """Where raw text that began at pos ends, and where its end tag does."""
    end = re.compile(r"</%s[\t\n\f\r />]" % re.escape(name), re.I).search(text, pos)
    if not end:
        return len(text), len(text)
    close = text.find(">", end.start())
    return end.start(), (close + 1 if close >= 0 else len(text))


def script_end(text, pos, name):
    """raw_end for script text, whose end tag does not end it inside an
    escaped "<!--" run that opened a "<script" of its own."""
    tag = re.compile(r"<!--|-->|</?script(?=[\t\n\f\r />])", re.I)
    escaped = double = False
    while True:
        m = tag.search(text, pos)
        if not m:
            return len(text), len(text)
        tok = m.group(0).lower()
        pos = m.end()
        if tok == "<!--":
            escaped = escaped or not double
        elif tok == "-->":
            escaped = double = False
        elif tok == "<script":
            double = double or escaped
        elif double:  # "</script" inside the doubly escaped run
            double = False
        else:
            close = text.find(">", m.start())
            return m.start(), (close + 1 if close >= 0 else len(text))


def read_serialized(text):
    """The tree a browser's serialisation stands for. Every element it
    writes has its end tag (void ones none), so a stack is all the reading
    needs; raw text runs to its end tag."""
    top = treematch.Elem("#document", ())
    stack = [(top, "")]  # (element, namespace prefix of its children)
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        pos = m.end()
        tok = m.group(0)
        parent, ns = stack[-1]
        if tok.startswith("<!"):
            continue
        if m.group(1) is not None:  # an end tag
            name = m.group(1).lower()
            for depth in range(len(stack) - 1, 0, -1):
                if stack[depth][0].name.split(" ")[-1].lower() == name:
                    del stack[depth:]
                    break
            continue
        if m.group(2) is not None:  # a start tag
            raw_name = m.group(2)
            low = raw_name.lower()
            if ns != "svg" and low == "svg":
                ns = "svg"
            elif not ns and low == "math":
                ns = "math"
            attrs = []
            body = m.group(3)
            selfclosed = body.rstrip().endswith("/")
            for a in ATTR.finditer(body.rstrip("/")):
                key, value = a.group(1), html.unescape(a.group(2) or "")
                for prefix, spaced in ATTR_PREFIX.items():
                    if ns and key.startswith(prefix):
                        key = spaced + key[len(prefix):]
                attrs.append((key, value))
            elem = treematch.Elem((ns + " " + raw_name) if ns else low, tuple(sorted(attrs)))
            parent.children.append(elem)
            if ns == "svg" and low in HTML_POINTS_SVG:
                child_ns = ""
            elif ns == "math" and low in HTML_POINTS_MATH:
                child_ns = ""
            elif ns == "math" and low == "annotation-xml" and \
                    dict(attrs).get("encoding", "").lower() in ("text/html", "application/xhtml+xml"):
                child_ns = ""
            else:
                child_ns = ns
            if ns:
                if not selfclosed:
                    stack.append((elem, child_ns))
                continue
            if low in VOID:
                continue
            if low in RAW:
                stop, after = (script_end if low == "script" else raw_end)(text, pos, low)
                if text[pos:stop]:
                    treematch.add_text(elem, text[pos:stop])
                pos = after
                continue
            stack.append((elem, ""))
            continue
        treematch.add_text(parent, html.unescape(tok))
    return top


def dump_dom(chromium, data, scratch):
    """Chromium's serialisation of the tree it builds from data."""
    work = tempfile.mkdtemp(dir=scratch)
    page = os.path.join(work, "page.html")
    with open(page, "wb") as f:
        f.write(data)
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + os.path.join(work, "profile"), "--dump-dom"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    out = None
    for _ in range(2):  # a start on a busy machine now and then gives nothing
        try:
            proc = subprocess.run([chromium, *flags, "file://" + page], capture_output=True, timeout=60)
            if proc.stdout.strip():
                out = proc.stdout.decode("utf-8", "replace")
                break
        except subprocess.TimeoutExpired:
            pass
    shutil.rmtree(work, ignore_errors=True)
    return out


def judge(case, chromium, plume, args, scratch):
    label, data, expected_lines = case
    own = dump_dom(chromium, data, scratch)
    own_ok = own is not None and treematch.normal(read_serialized(own)) == \
        treematch.normal(treematch.from_dump(expected_lines))
    out = treematch.run_plume(plume, args, data)
    if out is None:
        return label, False, own_ok, "plume failed"
    dom = dump_dom(chromium, out, scratch)
    if dom is None:
        return label, False, own_ok, "no tree from the browser"
    actual, expected = read_serialized(dom), treematch.from_dump(expected_lines)
    if treematch.compare(expected, actual):
        return label, True, own_ok, ""
    return label, False, own_ok, treematch.first_difference(treematch.normal(expected),
                                                            treematch.normal(actual)) or "differs"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--suite", required=True)
    ap.add_argument("--plume", required=True)
    ap.add_argument("--chromium", default=shutil.which("chromium") or shutil.which("chromium-browser"))
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--show", type=int, default=0)
    ap.add_argument("--show-data", action="store_true", help="print the input of each document shown")
    ap.add_argument("plume_args", nargs="*")
    opts = ap.parse_args()
    if not opts.chromium:
        sys.exit("no chromium on PATH (apt-get install chromium)")
    cases = []
    for path in treematch.suite_files(opts.suite):
        for n, (data, doc) in enumerate(treematch.read_tests(path)):
            cases.append(("%s#%d" % (os.path.basename(path), n), data.encode("utf-8"), doc))
    scratch = tempfile.mkdtemp(prefix="browser-treematch-")
    try:
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            results = list(pool.map(lambda c: judge(c, opts.chromium, opts.plume, opts.plume_args, scratch),
                                    cases))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    matched = sum(1 for r in results if r[1])
    own = sum(1 for r in results if r[2])
    shown = 0
    for label, ok, _, why in results:
        if not ok and shown < opts.show:
            shown += 1
            print("differs: %s (%s)" % (label, why))
            if opts.show_data:
                print("    " + repr(next(c[1] for c in cases if c[0] == label))[:300])
    print("browser_treematch: %d of %d documents keep their tree (%.1f%%) read by Chromium"
          % (matched, len(results), 100.0 * matched / len(results)))
    print("browser_treematch: Chromium builds the expected tree from %d of the inputs" % own)
    return 0


if __name__ == "__main__":
    sys.exit(main())
