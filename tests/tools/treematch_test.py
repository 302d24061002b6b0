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
]


def main():
    failures = 0
    for read, written, same in CASES:
        got = treematch.compare(treematch.read_tree(read.encode()), treematch.read_tree(written.encode()))
        if got != same:
            failures += 1
            print("FAIL: %r against %r: %s, expected %s" % (read, written, got, same))
    print("treematch_test: %d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
