"""plume.repair and plume.repair_file: text and bytes, the same findings as
the C++ facade and the same output as the plume command, options checked,
threads repairing side by side."""

import os
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import plume

EXAMPLES = os.environ.get("PLUME_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))

# Small pages, each showing something the binding must carry across whole:
# implied and misnested elements, non-ASCII text and references, a page
# with errors (no output unless forced), bytes that are no UTF-8, and XML.
PAGES = {
    "implied": b"<title>t</title><p>Hello <b>world",
    "nonascii": "<title>caf\u00e9</title><p>na\u00efve &euro; \u00e6\u00f8\u00e5 \U0001f600 &lt;ok&gt;".encode(),
    "errors": b"<title>t</title><p>one <reading>two</reading>",
    "badbytes": b"<title>t</title><p>caf\xe9 \xff\xfe end",
    "xml": b'<?xml version="1.0"?><root><a x="1">text<b/></a></root>',
}
OPTION_SETS = [
    {},
    {"indent": "auto", "wrap": 60, "output_xhtml": True},
    {"force_output": True, "char_encoding": "latin1", "newline": "CRLF"},
    {"input_xml": True, "indent": True},
]


@pytest.fixture(scope="module")
def page_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("pages")
    files = {}
    for name, data in PAGES.items():
        files[name] = folder / (name + ".html")
        files[name].write_bytes(data)
    files["messy"] = os.path.join(EXAMPLES, "messy.html")
    return files


def command_line(options):
    args = []
    for name, value in options.items():
        text = {True: "yes", False: "no"}.get(value, value) if isinstance(value, bool) else str(value)
        args += ["--" + name.replace("_", "-"), text]
    return args


def test_text_in_text_out_and_bytes_in_bytes_out():
    for name, data in PAGES.items():
        if name == "badbytes":
            continue
        # A str page is UTF-8 by nature: as its bytes read as UTF-8 (without
        # the line that says how a bytes page was read).
        as_bytes = plume.repair(data, indent="auto", input_encoding="utf8")
        as_text = plume.repair(data.decode(), indent="auto")
        assert isinstance(as_bytes.output, bytes) and isinstance(as_text.output, str)
        assert as_text.output.encode() == as_bytes.output, name
        assert as_text.findings == as_bytes.findings and as_text.status == as_bytes.status
    text = plume.repair(PAGES["nonascii"].decode()).output
    assert "caf\u00e9" in text and "\U0001f600" in text and "\u20ac" in text
    # Undecodable bytes carried in a str (surrogateescape) reach the library
    # as those bytes, which it replaces with a warning of its own.
    escaped = PAGES["badbytes"].decode("utf-8", "surrogateescape")
    assert plume.repair(escaped).findings == plume.repair(PAGES["badbytes"], input_encoding="utf8").findings
    assert plume.repair(bytearray(PAGES["implied"])).output == plume.repair(PAGES["implied"]).output


def test_findings_and_output_are_the_facades(page_files, tmp_path):
    probe = os.environ.get("PLUME_FACADE_PROBE")
    if not probe:
        pytest.skip("PLUME_FACADE_PROBE names no facade probe (run through CTest)")
    # The package's own defaults, spelled out for the facade.
    defaults = {"char_encoding": "utf8", "input_encoding": "auto", "newline": "LF", "html5": "auto",
                "doctype": "keep", "browser_raw_text": True, "keep_tabs": True, "keep_drawn_empty": True,
                "browser_tree": True, "repeated_attributes": "keep-first", "keep_inline_spaces": True}
    out = tmp_path / "out"
    for name, path in page_files.items():
        for options in OPTION_SETS:
            settings = ["%s=%s" % (k.replace("_", "-"), {True: "yes", False: "no"}.get(v, v) if isinstance(v, bool) else v)
                        for k, v in [*defaults.items(), *options.items()]]
            answer = subprocess.run([probe, str(path), str(out), *settings], check=True,
                                    capture_output=True, text=True).stdout.splitlines()
            expected = []
            for line in answer[1:]:
                ln, col, level, code, message = line.split("\t", 4)
                message = message.replace("\\t", "\t").replace("\\n", "\n").replace("\\\\", "\\")
                expected.append((int(ln), int(col), level, int(code), message))
            result = plume.repair_file(path, **options)
            assert result.status == int(answer[0]), (name, options)
            assert [tuple(f) for f in result.findings] == expected, (name, options)
            assert result.output == out.read_bytes(), (name, options)
            assert plume.repair(open(path, "rb").read(), **options) == result


def test_output_is_the_commands(page_files):
    command = os.environ.get("PLUME_COMMAND")
    if not command:
        pytest.skip("PLUME_COMMAND names no plume command (run through CTest)")
    for name, path in page_files.items():
        for options in OPTION_SETS:
            run = subprocess.run([command, *command_line(options), str(path)], capture_output=True)
            result = plume.repair_file(path, **options)
            assert result.output == run.stdout, (name, options)
            assert result.status == run.returncode, (name, options)


def test_option_names_and_values():
    page = PAGES["implied"]
    same = [
        [{"indent_spaces": 4, "indent": "auto"}, {"indent-spaces": "4", "indent": "auto"}],
        [{"output_xhtml": True}, {"output-xhtml": "yes"}],
        [{"drop_empty_paras": False}, {"drop-empty-paras": "no"}],
        [{"new_inline_tags": ["x-a", "x-b"]}, {"new-inline-tags": "x-a, x-b"}],
    ]
    for left, right in same:
        assert plume.repair(page, **left) == plume.repair(page, **right), left
    assert plume.repair(page, indent=True).output != plume.repair(page, indent=False).output
    # True is "yes" and 1 is "1": equal in Python, not the same setting.
    plume.repair(page, wrap=1)
    with pytest.raises(ValueError, match="wrap"):
        plume.repair(page, wrap=True)


@pytest.mark.parametrize(
    "options, named",
    [
        ({"no_such_option": 1}, "no_such_option"),
        ({"wrap": "wide"}, "wrap"),
        ({"indent": "sometimes"}, "indent"),
        ({"output-xhtml": "maybe"}, "output-xhtml"),
        ({"wrap": 1.5}, "wrap"),
        ({"indent": None}, "indent"),
        ({"new_inline_tags": ["x-a", 3]}, "new_inline_tags"),
    ],
)
def test_bad_option_raises_value_error_naming_it(options, named):
    with pytest.raises(ValueError, match=named):
        plume.repair(b"<p>x", **options)
    with pytest.raises(ValueError, match=named):
        plume.repair_file(os.path.join(EXAMPLES, "messy.html"), **options)


def test_text_pages_refuse_other_encodings():
    # A str is UTF-8 by nature; the bytes form takes any encoding.
    for options in ({"char_encoding": "latin1"}, {"input_encoding": "utf16"}, {"output-encoding": "big5"}):
        with pytest.raises(ValueError, match=list(options)[0]):
            plume.repair("<p>x", **options)
        plume.repair(b"<p>x", **options)
    assert plume.repair("<p>\u00e9", output_encoding="ascii").output.isascii()


def test_wrong_inputs():
    with pytest.raises(TypeError):
        plume.repair(42)
    with pytest.raises(FileNotFoundError):
        plume.repair_file("/nonexistent/page.html")
    with pytest.raises(IsADirectoryError):
        plume.repair_file(EXAMPLES)


def test_a_pipe_is_read_as_it_comes(tmp_path):
    pipe = tmp_path / "pipe.html"
    os.mkfifo(pipe)
    page = PAGES["nonascii"] * 2000  # more than a pipe holds at once
    writer = threading.Thread(target=lambda: pipe.write_bytes(page))
    writer.start()
    try:
        result = plume.repair_file(pipe, indent="auto")
    finally:
        # What was left unread, so that the writer ends. Opened without
        # waiting: the writer may be gone already though its thread has not
        # ended yet, and a reader that waited for it would wait for ever.
        fd = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
        try:
            while writer.is_alive():
                try:
                    if os.read(fd, 1 << 16):
                        continue
                except BlockingIOError:
                    pass
                writer.join(0.01)
        finally:
            os.close(fd)
        writer.join()
    assert result == plume.repair(page, indent="auto")


def test_threads_give_the_sequential_results(page_files):
    jobs = [(open(path, "rb").read(), options) for path in page_files.values() for options in OPTION_SETS] * 8
    expected = [plume.repair(page, **options) for page, options in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        got = list(pool.map(lambda job: plume.repair(job[0], **job[1]), jobs))
    assert got == expected


def test_the_lock_is_released_while_a_page_is_repaired():
    # A page long enough that holding the interpreter's lock through it
    # would stop the other thread for most of the repair.
    page = b"<title>t</title>" + b"<p>item <b>bold</b> <i>text</i> &amp; more</p>\n" * 100000
    old = sys.getswitchinterval()
    sys.setswitchinterval(0.0005)
    try:
        for _attempt in range(3):  # a loaded machine may stall a thread by itself
            done = threading.Event()
            failure = []

            def repair():
                try:
                    plume.repair(page)
                except BaseException as e:  # told on the main thread, which would spin on
                    failure.append(e)
                finally:
                    done.set()

            worker = threading.Thread(target=repair)
            # The longest gap between two looks at the clock, kept as it
            # comes: a list of every look would grow by millions a second,
            # gigabytes when a loaded machine makes the repair slow.
            start = last = time.perf_counter()
            longest_stall = 0.0
            worker.start()
            while not done.is_set():
                now = time.perf_counter()
                longest_stall = max(longest_stall, now - last)
                last = now
            worker.join()
            if failure:
                raise failure[0]
            elapsed = last - start
            if longest_stall < elapsed / 3:
                return
        pytest.fail("the other thread stood still %.3f s of a %.3f s repair" % (longest_stall, elapsed))
    finally:
        sys.setswitchinterval(old)
