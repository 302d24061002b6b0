"""plume --report-format json: every line of standard error is one JSON
object, read back here by a JSON parser; the findings are the text report's
lines field by field, each file ends with its counts, and the strings
survive whatever the page and its name hold: quotes, backslashes, control
characters, non-ASCII and bytes that are no UTF-8.

    report_json_test.py PLUME
"""
import json
import os
import subprocess
import sys
import tempfile

PLUME = sys.argv[1]
LEVELS = ("Info", "Warning", "Config", "Access", "Error", "Document")

# Names and pages chosen for what their findings and file names carry.
PAGES = [
    ("plain.html", b"<title>t</title><p>unclosed <b>bold\n"),
    # Quotes and backslashes in attribute values the findings quote.
    ('quote"d\\name.html', b"<title>t</title><p align='a\"b\\\\c' bgcolor=\"x\\\"\">q</p>\n"),
    # Non-ASCII in the page (two, three and four byte sequences) and in the name.
    ("caf\u00e9-\u4e2d.html".encode(), "<title>t</title><p align=\"\u00e9\u4e2d\U0001f600\">x</p><zo\u00e9>\n".encode()),
    # Control characters in the name; a control character in the page.
    (b"ctl\x01\x1f\t\x7f.html", b"<title>t</title><p>a\x01b\x0cc</p></span>\n"),
    # A name that is no UTF-8.
    (b"bad\xff\xfe.html", b"<title>t</title><p>x &bogus; &#1;</p>\n"),
    # Errors and accessibility findings.
    ("errors.html", b"<title>t</title><p><blargh>unknown</blargh><img src=x>\n"),
]


def run(args):
    proc = subprocess.run([PLUME] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return proc.returncode, proc.stderr


def text_line(obj):
    prefix = ""
    if obj["line"] > 0 and obj["column"] > 0:
        prefix = "line %d column %d - " % (obj["line"], obj["column"])
    return prefix + obj["level"] + ": " + obj["message"]


def report_lines(stderr):
    """The text report's lines that carry a level word, decoded as the JSON
    escaper does (a byte that is no UTF-8 becomes U+FFFD)."""
    lines = []
    for line in stderr.decode("utf-8", "replace").split("\n"):
        body = line.split(" - ", 1)[1] if line.startswith("line ") else line
        if body.startswith(tuple(level + ": " for level in LEVELS)):
            lines.append(line)
    return lines


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for name, page in PAGES:
            path = os.path.join(tmp.encode(), name if isinstance(name, bytes) else name.encode())
            with open(path, "wb") as f:
                f.write(page)
            paths.append(path)
        missing = os.path.join(tmp.encode(), b'missing "\\\x02\xc3.html')
        for path in paths + [missing]:
            for options in ([], ["--accessibility-check", "3"], ["--char-encoding", "raw"]):
                status, err = run(options + ["--report-format", "json", os.fsdecode(path)])
                name = repr(path) + " " + " ".join(options)
                objects = []
                for n, line in enumerate(err.split(b"\n")[:-1]):
                    try:
                        objects.append(json.loads(line.decode("utf-8")))
                    except (UnicodeDecodeError, ValueError) as e:
                        check(False, "%s: line %d is no JSON (%s): %r" % (name, n + 1, e, line))
                check(err.endswith(b"\n"), name + ": the last line is not ended")
                if not objects:
                    check(False, name + ": no objects")
                    continue
                expected_file = path.decode("utf-8", "replace")
                for obj in objects:
                    check(obj.get("file") == expected_file, "%s: file %r" % (name, obj.get("file")))
                *findings, summary = objects
                check(set(summary) == {"file", "summary", "status"}, name + ": last object is no summary")
                check(summary.get("status") == status, name + ": summary status %r, exit %d" % (summary.get("status"), status))
                for obj in findings:
                    check(set(obj) == {"file", "line", "column", "level", "code", "message"}, "%s: keys %s" % (name, sorted(obj)))
                    check(obj.get("level") in LEVELS, "%s: level %r" % (name, obj.get("level")))
                    check(isinstance(obj.get("code"), int) and isinstance(obj.get("line"), int), name + ": numbers")
                if path == missing:
                    check(findings[0]["message"] == 'Can\'t open "%s"\n' % expected_file,
                          "%s: %r" % (name, findings[0]["message"]))
                    continue
                text_status, text_err = run(options + [os.fsdecode(path)])
                check(text_status == status, name + ": another status as text")
                got = [text_line(obj) for obj in findings]
                want = report_lines(text_err)
                check(got == want, "%s: findings differ from the text report:\n  %s\n  %s" % (name, got, want))
                if options == []:
                    counts = summary["summary"]
                    check(counts["warnings"] == sum(o["level"] == "Warning" for o in findings), name + ": warnings")
                    check(counts["errors"] == sum(o["level"] == "Error" for o in findings), name + ": errors")

        # The quoted page: the value's quote and backslash come back as they were.
        _, err = run(["--report-format", "json", os.fsdecode(paths[1])])
        messages = [json.loads(l)["message"] for l in err.decode().split("\n")[:-2]]
        check(any('"a"b\\\\c"' in m for m in messages), "quote and backslash lost: %s" % messages)
        _, err = run(["--report-format", "json", os.fsdecode(paths[2])])
        messages = [json.loads(l)["message"] for l in err.decode().split("\n")[:-2]]
        check(any("\u00e9\u4e2d\U0001f600" in m for m in messages), "non-ASCII lost: %s" % messages)

        # Several files: each one's objects, its summary last.
        status, err = run(["--report-format", "json"] + [os.fsdecode(p) for p in paths[:2]])
        objects = [json.loads(l) for l in err.decode("utf-8").split("\n")[:-1]]
        summaries = [i for i, o in enumerate(objects) if "summary" in o]
        check(len(summaries) == 2 and summaries[-1] == len(objects) - 1, "two files: summaries at %s" % summaries)
        check(all(o["file"] == objects[summaries[0]]["file"] for o in objects[: summaries[0] + 1]), "two files: mixed")

        status, err = run(["--report-format", "xml", os.fsdecode(paths[0])])
        check(status == 2 and b"report format" in err, "an unknown format is refused")

    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("report JSON: all checks hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
