"""The rendered-text comparison tells a moved or added space from the white
space a printer may change: each pair below is a page and a repair of it,
compared as textmatch.py compares them.

    textmatch_test.py TOOLS-DIR
"""
import sys

sys.path.insert(0, sys.argv[1])
try:
    import textmatch
except SystemExit as stop:  # html5lib missing: told by the module, a skip
    sys.exit(stop.code)

# (page read, page written, the comparison calls them the same)
CASES = [
    # Re-indenting between blocks, collapsing and breaking lines at white
    # space change nothing a browser shows.
    ("<div><p>a  b</p><p>c</p></div>", "<div>\n  <p>a\n  b</p>\n  <p>c</p>\n</div>", True),
    ("<p>a<br>b</p>", "<p>a<br>\nb</p>", True),
    ("<p> x <b>y</b> </p>", "<p>x <b>y</b></p>", True),
    # A space moved out of an inline element, or into it, counts.
    ('<p>see <a href="x">this </a>now</p>', '<p>see <a href="x">this</a> now</p>', False),
    ("<p>a<b> bold</b>c</p>", "<p>a <b>bold</b>c</p>", False),
    ("<p>a<b>x</b></p>", "<p>a<b>\nx</b></p>", False),
    # So does a space gone between words or beside an image.
    ("<p>a <span></span>b</p>", "<p>ab</p>", False),
    ('<p>a<img src="i">b</p>', '<p>a<img src="i">\nb</p>', False),
    # Preformatted and script text is compared as it is, but for the line
    # end a reader drops after <pre>.
    ("<pre>a\n b</pre>", "<pre>\na\n b</pre>", True),
    ("<pre>a</pre>", "<pre>\na\n</pre>", False),
    ("<script>f()</script>", "<script>\nf()\n</script>", False),
    # Foreign text: white space between elements is the printer's, in text
    # it is not.
    ("<svg><g><rect/></g></svg>", "<svg>\n  <g>\n    <rect/>\n  </g>\n</svg>", True),
    ("<svg><text>a<tspan>b</tspan></text></svg>", "<svg><text>a\n<tspan>b</tspan></text></svg>", False),
]


def main():
    failures = 0
    for read, written, same in CASES:
        _, diffs, unmatched = textmatch.compare(textmatch.read_tree(read.encode()),
                                                textmatch.read_tree(written.encode()))
        got = not diffs and not unmatched
        if got != same:
            failures += 1
            print("FAIL: %r against %r: %s, expected %s (%s)" % (read, written, got, same,
                                                                   [d[0] for d in diffs]))
    print("textmatch_test: %d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
