#!/usr/bin/env python3
"""Does a page mean the same after plume? A browser's reading of plume's
output is compared with the tree the page should give.

Two modes:

  treematch.py --suite DIR --plume PLUME [--bar PERCENT] [-- PLUME-ARGS...]
      DIR holds tree-construction test files (*.dat, read from DIR and
      DIR/tree-construction). Every test without parse errors, fragment
      context or scripting variant is a conforming document; plume repairs
      its input and the output, read back by a WHATWG parser, must build the
      test's #document tree. Prints the share that match; exits 1 below the
      bar. It also prints the share among the documents whose tree the
      reader builds at all, from the input or from the tree written out with
      every tag explicit: no output of plume can do better for the rest.

  treematch.py --pages DIR --plume PLUME [--bar PERCENT] [-- PLUME-ARGS...]
      Every *.html / *.htm page under DIR is read by the same parser before
      and after plume; the two trees are compared. Prints the share of pages
      whose tree is unchanged and, with --classes, what changed in the rest.

The comparison looks at element names with their namespace, attributes, and
text other than white space, with white-space runs collapsed (plume may
re-indent and re-wrap). Left out are comments, the document type, and what
plume adds or trims on purpose: its generator meta, the charset meta it
writes where a page with characters beyond ASCII declared no encoding, the
type it gives a style sheet or script without one (the language a browser
assumes anyway), and the empty elements it trims by design: an element of
the kinds in TRIMMED (span, b, i, font, code, p, div, ...) with no
attribute and nothing but white space in it draws nothing unless a style
sheet reaches it through its parent, and is left out of both trees, whether
plume trimmed it or kept it as all a styled parent holds (its white space
stays where it stood). An empty element that carries an attribute, and the
kinds a browser draws empty (li, td, option, ...), still count. The reader
is html5lib; use the interpreter that sees the system's packages
(/usr/bin/python3 on Debian).
"""
import argparse
import collections
import os
import re
import subprocess
import sys

try:
    import html5lib
except ImportError:  # pragma: no cover - told, not hidden
    sys.stderr.write("treematch: the html5lib module is missing (Debian: python3-html5lib)\n")
    sys.exit(77)

NS_NAMES = {
    "http://www.w3.org/1999/xhtml": "",
    "http://www.w3.org/2000/svg": "svg",
    "http://www.w3.org/1998/Math/MathML": "math",
}
ATTR_PREFIXES = {
    "http://www.w3.org/1999/xlink": "xlink",
    "http://www.w3.org/XML/1998/namespace": "xml",
    "http://www.w3.org/2000/xmlns/": "xmlns",
}
SPACE = re.compile(r"[ \t\n\f\r]+")


class Elem:
    __slots__ = ("name", "attrs", "children")

    def __init__(self, name, attrs):
        self.name = name          # "div", "svg path", "math mi"
        self.attrs = attrs        # sorted tuple of (name, value)
        self.children = []        # Elem or str


def add_text(parent, text):
    if parent.children and isinstance(parent.children[-1], str):
        parent.children[-1] += text
    else:
        parent.children.append(text)


def encoding_free(elem):
    """The attributes of a meta element without the character encoding it
    names: plume writes the page in another encoding and says so."""
    if elem.name != "meta":
        return elem.attrs
    attrs = dict(elem.attrs)
    if attrs.get("http-equiv", "").lower() == "content-type":
        attrs.pop("content", None)
    attrs.pop("charset", None)
    return tuple(sorted(attrs.items()))


def normal(node):
    """A comparable form: texts collapsed, white-only texts dropped."""
    out = []
    for child in node.children:
        if isinstance(child, str):
            t = SPACE.sub(" ", child).strip()
            if t:
                out.append(t)
        else:
            out.append(normal(child))
    # Texts that met once a white run between them went.
    merged = []
    for item in out:
        if isinstance(item, str) and merged and isinstance(merged[-1], str):
            merged[-1] += " " + item
        else:
            merged.append(item)
    return (node.name, encoding_free(node), tuple(merged))


# The HTML elements plume trims when they are empty and carry no attribute:
# a browser draws nothing for them, so the tree loses nothing that shows.
TRIMMED = frozenset("""
    a abbr acronym b bdo big cite code del dfn div em font i ins kbd p q
    s samp small span strike strong sub sup tt u var
""".split())


def is_trimmed_empty(node):
    return (not isinstance(node, str) and node.name in TRIMMED and not node.attrs and
            all(isinstance(c, str) and not c.strip() for c in node.children))


def drop_trimmed_empty(root):
    """Leaves out of the tree the empty elements of TRIMMED, children first,
    so that an element emptied by that counts as empty too. Their white space
    joins the texts beside them as it stood."""
    order = []
    stack = [root]
    while stack:
        node = stack.pop()
        order.append(node)
        stack += [c for c in node.children if not isinstance(c, str)]
    for node in reversed(order):
        if not any(is_trimmed_empty(c) for c in node.children):
            continue
        kept = []
        for child in node.children:
            parts = child.children if is_trimmed_empty(child) else [child]
            for part in parts:
                if isinstance(part, str) and kept and isinstance(kept[-1], str):
                    kept[-1] += part
                else:
                    kept.append(part)
        node.children = kept


def is_generator_meta(elem):
    """plume's own generator meta (a page's own is content like any other)."""
    attrs = dict(elem.attrs)
    return (elem.name == "meta" and attrs.get("name") == "generator" and
            attrs.get("content", "").startswith("HTML Plume"))


def has_text(elem):
    return any((isinstance(c, str) and c.strip()) or (not isinstance(c, str) and has_text(c))
               for c in elem.children)


def find_head(doc):
    for html in doc.children:
        if not isinstance(html, str) and html.name == "html":
            for head in html.children:
                if not isinstance(head, str) and head.name == "head":
                    return head
    return None


# Namespace declarations that XHTML output writes for XML readers, by the
# element that carries them.
DECLARED = {
    "html": {("xmlns", "http://www.w3.org/1999/xhtml")},
    "svg svg": {("xmlns", "http://www.w3.org/2000/svg"), ("xmlns xmlns", "http://www.w3.org/2000/svg"),
                ("xmlns xlink", "http://www.w3.org/1999/xlink")},
    "math math": {("xmlns", "http://www.w3.org/1998/Math/MathML"),
                  ("xmlns xmlns", "http://www.w3.org/1998/Math/MathML")},
}


# The type an HTML 4 page must give its style sheets and scripts, which
# plume adds where it is missing: it names the language a browser assumes
# without it, so the addition changes nothing.
ASSUMED_TYPES = {
    "style": ("type", "text/css"),
    "link": ("type", "text/css"),
    "script": ("type", "text/javascript"),
}


def element_pairs(actual, expected):
    """The elements of the two trees that stand in the same place."""
    pairs = [(actual, expected)]
    stack = [(actual, expected)]
    while stack:
        a, e = stack.pop()
        if e is None:
            continue
        ea = [c for c in a.children if not isinstance(c, str)]
        ee = [c for c in e.children if not isinstance(c, str)]
        for x, y in zip(ea, ee):
            if x.name == y.name:
                pairs.append((x, y))
                stack.append((x, y))
    return pairs


def prune_additions(actual, expected):
    """Leaves out what plume adds on purpose: its generator meta, the empty
    title it gives a head that had none, the type of a style sheet or script
    that names the language a browser assumes anyway, and the namespace
    declarations of XHTML output that the page did not have."""
    stack = [actual]
    while stack:
        node = stack.pop()
        node.children = [c for c in node.children if isinstance(c, str) or not is_generator_meta(c)]
        stack += [c for c in node.children if not isinstance(c, str)]
    for a, e in element_pairs(actual, expected):
        added = DECLARED.get(a.name)
        if added:
            a.attrs = tuple(x for x in a.attrs if x not in added or x in e.attrs)
        assumed = ASSUMED_TYPES.get(a.name)
        if assumed and not any(k == "type" for k, _ in e.attrs):
            a.attrs = tuple(x for x in a.attrs if x != assumed)
    head, wanted = find_head(actual), find_head(expected)
    # The charset meta written first in a head whose page declared no
    # encoding, so that a browser reads the characters as written.
    if head is not None and not (wanted and any(not isinstance(c, str) and c.name == "meta" and
                                                "charset" in dict(c.attrs) for c in wanted.children)):
        head.children = [c for c in head.children
                         if isinstance(c, str) or c.name != "meta" or [k for k, _ in c.attrs] != ["charset"]]
    if head is not None and not (wanted and any(not isinstance(c, str) and c.name == "title"
                                                for c in wanted.children)):
        head.children = [c for c in head.children
                         if isinstance(c, str) or c.name != "title" or has_text(c)]


# ---- The reader's tree -------------------------------------------------------

def split_name(tag):
    if tag.startswith("{"):
        ns, _, local = tag[1:].partition("}")
        return ns, local
    return "", tag


def read_tree(data):
    doc = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=True)
    # html5lib's etree builder hands back the html element; its parent
    # level (doctype, comments) is not part of the comparison.
    return from_etree_ordered(doc)


def from_etree_ordered(root):
    """Like from_etree, keeping text tails in document order."""
    top = Elem("#document", ())
    # (source element or None for "add tail", parent Elem)
    stack = [("elem", root, top)]
    while stack:
        kind, source, parent = stack.pop()
        if kind == "tail":
            add_text(parent, source)
            continue
        if not isinstance(source.tag, str) or source.tag == "<!DOCTYPE>":
            continue
        ns, local = split_name(source.tag)
        prefix = NS_NAMES.get(ns, ns)
        attrs = []
        for key, value in source.attrib.items():
            ans, alocal = split_name(key)
            name = (ATTR_PREFIXES.get(ans, ans) + " " + alocal) if ans else alocal
            attrs.append((name, value))
        elem = Elem((prefix + " " + local) if prefix else local, tuple(sorted(attrs)))
        parent.children.append(elem)
        if source.text:
            add_text(elem, source.text)
        for child in reversed(list(source)):
            if child.tail:
                stack.append(("tail", child.tail, elem))
            stack.append(("elem", child, elem))
    return top


# ---- The test's tree -----------------------------------------------------------

def from_dump(lines):
    """The #document section of a test as an Elem."""
    # Entries: each begins with "| "; a text or value running over several
    # lines goes on in lines without the mark.
    entries = []
    for line in lines:
        if line.startswith("| "):
            entries.append(line[2:])
        elif entries:
            entries[-1] += "\n" + line
    top = Elem("#document", ())
    stack = [(-1, top)]          # (depth, element)
    pending_attrs = {}
    skip_below = None            # depth of a comment/doctype (no children)
    for entry in entries:
        stripped = entry.lstrip(" ")
        depth = (len(entry) - len(stripped)) // 2
        while stack[-1][0] >= depth:
            stack.pop()
        parent = stack[-1][1]
        if stripped == "content":
            # A template's content: one level the reader does not build.
            stack.append((depth, parent))
            continue
        if stripped.startswith('"'):
            add_text(parent, stripped[1:-1] if stripped.endswith('"') else stripped[1:])
        elif stripped.startswith("<!--") or stripped.startswith("<!DOCTYPE"):
            continue
        elif stripped.startswith("<") and stripped.endswith(">") and "=" not in stripped.split(">")[0]:
            name = stripped[1:-1]
            elem = Elem(name, ())
            parent.children.append(elem)
            stack.append((depth, elem))
        else:
            key, _, value = stripped.partition("=")
            if value.startswith('"') and value.endswith('"'):
                value = value[1:-1]
            parent.attrs = tuple(sorted(parent.attrs + ((key, value),)))
    return top


def read_tests(path):
    """(data, document lines) of every conforming document test in the file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    tests = []
    for block in re.split(r"\n\n(?=#data\n)", "\n" + text):
        block = block.lstrip("\n")
        if not block.startswith("#data\n"):
            continue
        sections = collections.OrderedDict()
        current = None
        for line in block.split("\n"):
            if line.startswith("#") and line[1:].replace("-", "").isalpha():
                current = line[1:]
                sections[current] = []
            elif current is not None:
                sections[current].append(line)
        if any(s in sections for s in ("document-fragment", "script-on", "script-off")):
            continue
        errors = [e for e in sections.get("errors", []) if e.strip()]
        if errors or any(e.strip() for e in sections.get("new-errors", [])):
            continue
        if "document" not in sections:
            continue
        data = "\n".join(sections["data"])
        doc = sections["document"]
        while doc and doc[-1] == "":
            doc.pop()
        tests.append((data, doc))
    return tests


# ---- The tree written out --------------------------------------------------------

VOID = frozenset("area base basefont bgsound br col embed frame hr img input keygen link meta param "
                 "source track wbr".split())
RAW_TEXT = frozenset("script style xmp iframe noembed noframes plaintext".split())


def write_out(top):
    """The tree as HTML with every tag explicit and its text escaped: the
    most unambiguous writing plume could give it."""
    out = ["<!DOCTYPE html>"]
    stack = [(top, 0)]
    while stack:
        node, i = stack.pop()
        if i == len(node.children):
            if node is not top:
                local = node.name.split(" ")[-1]
                if not (local in VOID and not node.children):
                    out.append("</%s>" % local)
            continue
        stack.append((node, i + 1))
        child = node.children[i]
        if isinstance(child, str):
            raw = node.name in RAW_TEXT
            out.append(child if raw else child.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"))
            continue
        attrs = "".join(' %s="%s"' % (k.replace(" ", ":"), v.replace("&", "&amp;").replace('"', "&quot;"))
                        for k, v in child.attrs)
        out.append("<%s%s>" % (child.name.split(" ")[-1], attrs))
        stack.append((child, 0))
    return "".join(out).encode("utf-8")


# ---- Running plume ---------------------------------------------------------------

def run_plume(plume, args, data):
    proc = subprocess.run([plume, "--force-output", "yes", "--quiet", "yes",
                           "--show-warnings", "no"] + args,
                          input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60, check=False)
    if proc.returncode > 2:
        return None
    return proc.stdout


def compare(expected, actual):
    drop_trimmed_empty(expected)
    drop_trimmed_empty(actual)
    prune_additions(actual, expected)
    return normal(expected) == normal(actual)


def first_difference(a, b, path="#document"):
    """Where two normal forms first part, as a short text."""
    if a[0] != b[0]:
        return "%s: element %s became %s" % (path, a[0], b[0])
    if a[1] != b[1]:
        x, y = dict(a[1]), dict(b[1])
        added = sorted(set(y) - set(x))
        gone = sorted(set(x) - set(y))
        changed = sorted(k for k in set(x) & set(y) if x[k] != y[k])
        what = ", ".join(["+" + n for n in added] + ["-" + n for n in gone] + ["~" + n for n in changed])
        return "%s: attributes of %s: %s" % (path, a[0], what)
    for i, (x, y) in enumerate(zip(a[2], b[2])):
        if isinstance(x, str) or isinstance(y, str):
            if x != y:
                return "%s/%s: text" % (path, a[0])
            continue
        d = first_difference(x, y, path + "/" + a[0])
        if d:
            return d
    if len(a[2]) != len(b[2]):
        extra = b[2][len(a[2]):] or a[2][len(b[2]):]
        return "%s/%s: %d children became %d (%s)" % (path, a[0], len(a[2]), len(b[2]),
                                                     "text" if isinstance(extra[0], str) else extra[0][0])
    return None


def suite_files(directory):
    found = []
    for sub in (directory, os.path.join(directory, "tree-construction")):
        if os.path.isdir(sub):
            found += [os.path.join(sub, n) for n in sorted(os.listdir(sub)) if n.endswith(".dat")]
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--suite", help="folder of tree-construction tests")
    ap.add_argument("--pages", help="folder of pages: input tree against output tree")
    ap.add_argument("--plume", required=True, help="the plume program")
    ap.add_argument("--bar", type=float, default=0.0, help="least share in percent that must match")
    ap.add_argument("--show", type=int, default=0, help="list up to N documents that differ")
    ap.add_argument("--classes", action="store_true", help="count where the rest first differ")
    ap.add_argument("plume_args", nargs="*")
    opts = ap.parse_args()
    if bool(opts.suite) == bool(opts.pages):
        ap.error("give one of --suite and --pages")

    cases = []  # (label, input bytes, expected Elem or None)
    if opts.suite:
        for path in suite_files(opts.suite):
            for n, (data, doc) in enumerate(read_tests(path)):
                cases.append(("%s#%d" % (os.path.basename(path), n), data.encode("utf-8"),
                              from_dump(doc)))
    else:
        for base, _, names in sorted(os.walk(opts.pages)):
            for name in sorted(names):
                if name.endswith((".html", ".htm")):
                    p = os.path.join(base, name)
                    with open(p, "rb") as f:
                        cases.append((os.path.relpath(p, opts.pages), f.read(), None))
    if not cases:
        # No test data beside the source tree: nothing to judge (a skip).
        print("treematch: no documents found")
        return 77

    matched = 0
    readable = 0  # suite documents whose own input the reader reads as the test says
    # Suite documents whose tree the reader builds at all: from that tree
    # written out with explicit tags. No output can do better for the rest.
    buildable = 0
    buildable_matched = 0
    shown = 0
    classes = collections.Counter()
    for label, data, expected in cases:
        if expected is None:
            expected = read_tree(data)
        else:
            can_build = normal(read_tree(data)) == normal(expected)
            readable += can_build
            can_build = can_build or normal(read_tree(write_out(expected))) == normal(expected)
            buildable += can_build
        out = run_plume(opts.plume, opts.plume_args, data)
        ok = False
        why = "plume failed"
        if out is not None:
            actual = read_tree(out)
            ok = compare(expected, actual)
            if not ok:
                why = first_difference(normal(expected), normal(actual)) or "differs"
        if ok:
            matched += 1
            buildable_matched += opts.suite is not None and can_build
            continue
        if opts.classes:
            classes[re.sub(r"^[^:]*/([^/:]*): ", r"\1: ", why)[:70]] += 1
        if shown < opts.show:
            shown += 1
            print("differs: %s (%s)" % (label, why))
    share = 100.0 * matched / len(cases)
    print("treematch: %d of %d documents keep their tree (%.1f%%), bar %.1f%%"
          % (matched, len(cases), share, opts.bar))
    if opts.suite:
        print("treematch: the reader itself builds the expected tree from %d of the inputs" % readable)
        print("treematch: it builds the expected tree at all (from the input, or from the tree written out "
              "with explicit tags) for %d; of these %d keep their tree (%.1f%%)"
              % (buildable, buildable_matched, 100.0 * buildable_matched / buildable if buildable else 0.0))
    for what, count in classes.most_common(25):
        print("  %5d  %s" % (count, what))
    return 0 if share >= opts.bar else 1


if __name__ == "__main__":
    sys.exit(main())
