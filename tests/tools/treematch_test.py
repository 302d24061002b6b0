"""The tree comparison leaves out exactly what plume trims or adds by design
(empty elements that draw nothing, the type a browser assumes): each pair of
pages below is read by the comparison's reader and compared as a page and
its repair are.

    treematch_test.py TOOLS-DIR
"""
import os
import sys

sys.path.insert(0, sys.argv[1])
try:
    import treematch
except SystemExit as stop:  # html5lib missing: told by the module, a skip
    sys.exit(stop.code)

# (page read, page written, the comparison calls them the same)
CASES = [
    # Empty and attribute-less, of a kind that draws nothing: left out,
    # nested ones too, and the texts beside them meet as they stood.
    ("<p>a<span></span>b</p>", "<p>ab</p>", True),
    ("<p>x<b><i></i></b>y</p>", "<p>xy</p>", True),
    ("<p></p><ol><li>x</li></ol>", "<ol><li>x</li></ol>", True),
    ("<table><tr><td><code></code></td></tr></table>", "<table><tr><td></td></tr></table>", True),
    # Its white space stays: a word break it held must survive the repair.
    ("<p>a<span> </span>b</p>", "<p>a b</p>", True),
    ("<p>a<span> </span>b</p>", "<p>ab</p>", False),
    # An attribute is a style sheet's or a script's handle: it counts.
    ('<p>a<span class="icon"></span>b</p>', "<p>ab</p>", False),
    # Kinds a browser draws empty count; so does an element with content.
    ("<ul><li></li><li>x</li></ul>", "<ul><li>x</li></ul>", False),
    ("<p>a<b>c</b></p>", "<p>a</p>", False),
    # The type a browser assumes, added, changes nothing; another type does.
    ("<style>p{}</style>", '<style type="text/css">p{}</style>', True),
    ("<script>x()</script>", '<script type="text/vbscript">x()</script>', False),
    # The charset meta written where the page declared none changes nothing;
    # any other meta added does.
    ("<p>caf&eacute;</p>", '<head><meta charset="utf-8"></head><p>caf&eacute;</p>', True),
    ("<p>x</p>", '<head><meta name="x"></head><p>x</p>', False),
]

# Trees written out with every tag explicit, and whether the reader builds
# them back: it does for foreign names and attributes, raw text and escaped
# text; it cannot keep an svg in a select, whatever is written.
WRITTEN = [
    ('<svg viewBox="0 0 1 1"><a xlink:href="#x"><text>a &lt; b</text></a></svg><script>if (a < b) f()</script>',
     True),
    ("<select><svg></svg></select>", False),
]


def main():
    failures = 0
    for read, written, same in CASES:
        got = treematch.compare(treematch.read_tree(read.encode()), treematch.read_tree(written.encode()))
        if got != same:
            failures += 1
            print("FAIL: %r against %r: %s, expected %s" % (read, written, got, same))
    for page, builds in WRITTEN:
        tree = treematch.read_tree(page.encode())
        if builds:
            again = treematch.read_tree(treematch.write_out(tree))
        else:
            # The tree the newer rules build: the svg stays in the select.
            select = treematch.Elem("select", ())
            select.children.append(treematch.Elem("svg svg", ()))
            body = treematch.Elem("body", ())
            body.children.append(select)
            html = treematch.Elem("html", ())
            html.children += [treematch.Elem("head", ()), body]
            tree = treematch.Elem("#document", ())
            tree.children.append(html)
            again = treematch.read_tree(treematch.write_out(tree))
        got = treematch.normal(again) == treematch.normal(tree)
        if got != builds:
            failures += 1
            print("FAIL: %r written out and read back: %s, expected %s" % (page, got, builds))
    print("treematch_test: %d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
