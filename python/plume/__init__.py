"""Repair HTML, XHTML and XML pages.

    import plume
    result = plume.repair("<title>Hi</title><p>Hello <b>world", indent="auto")
    print(result.output, result.findings)

Each call parses, cleans and repairs, diagnoses and writes out one page, and
answers a Result: the repaired page (``output``), every finding raised on the
way (``findings``: line, column, level, code, message) and the status (0
nothing found, 1 warnings or accessibility findings, 2 errors; with errors the
output is empty unless ``force_output=True``).

Options are the library's, named as in configuration files, with hyphens or
underscores (``indent="auto"``, ``output_xhtml=True``, ``wrap=100``,
``**{"indent-spaces": 4}``). Values are Python values: True and False for
yes and no, ints for numbers, strs for everything else, a list of strs for
the tag lists. An unknown option or a value the option refuses raises
ValueError naming it.

Like the plume command, and unlike the library's own defaults, a page is
written as UTF-8 with LF line ends, read in the encoding it declares (a bytes
page; ``input_encoding="auto"``), and taken as HTML5 unless it is XML or
declares an older HTML or XHTML version (``html5="auto"``), with what a
browser draws from it kept (``doctype="keep"``, ``browser_raw_text=True``,
``keep_tabs=True``, ``keep_drawn_empty=True``, ``keep_inline_spaces=True``) and
its tree repaired as browsers build it whatever its version
(``browser_tree=True``, and of two attributes of one name the first kept,
``repeated_attributes="keep-first"``); options change each of these
(``char_encoding="latin1"``, ``newline="CRLF"``, ``html5=False``; the
encodings for bytes pages only, since a str page is UTF-8 by nature).

The page is repaired with the interpreter's lock released: threads repair
pages side by side. ``python3 -m plume.batch`` repairs a whole tree of pages
on a Dask cluster.
"""

import errno
import functools
import os
import stat
from typing import NamedTuple

from . import _plume

__all__ = ["Finding", "Result", "repair", "repair_file"]


class Finding(NamedTuple):
    """One finding: where (0, 0 when it has no position), how grave, which
    message (its number; 0 for the texts that have none) and its text.

    The level is the word the text reports print: "Info", "Warning",
    "Config", "Access", "Error" or "Document".
    """

    line: int
    column: int
    level: str
    code: int
    message: str


class Result(NamedTuple):
    """The outcome of one repair: the repaired page (str when a str came in,
    bytes otherwise), its findings in the order they were raised, and the
    status (0 nothing found, 1 warnings or accessibility findings, 2
    errors)."""

    output: "str | bytes"
    findings: "list[Finding]"
    status: int

    def __repr__(self):
        return "Result(status=%d, findings=%d, output=<%d %s>)" % (
            self.status,
            len(self.findings),
            len(self.output),
            "characters" if isinstance(self.output, str) else "bytes",
        )


# The command's defaults where they differ from the library's; the caller's
# options come after them and win.
_DEFAULTS = (("char-encoding", "utf8"), ("input-encoding", "auto"), ("newline", "LF"), ("html5", "auto"),
             ("doctype", "keep"), ("browser-raw-text", "yes"), ("keep-tabs", "yes"), ("keep-drawn-empty", "yes"),
             ("browser-tree", "yes"), ("repeated-attributes", "keep-first"), ("keep-inline-spaces", "yes"))

_ENCODING_KEYS = ("char-encoding", "input-encoding", "output-encoding")


def _value_text(name, value):
    """The option value as the library's value parsers read it."""
    if isinstance(value, bool):
        return "yes" if value else "no"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return value
    if isinstance(value, (list, tuple)) and all(isinstance(v, str) for v in value):
        return ", ".join(value)
    raise ValueError(
        "option %r: a value of type %s cannot be given (str, int, bool or a list of str)"
        % (name, type(value).__name__)
    )


def _check_text_encodings(options):
    """A str page goes in and comes out as UTF-8; another encoding would
    misread it or give bytes that are no text."""
    for name, value in options.items():
        key = name.replace("_", "-")
        if key not in _ENCODING_KEYS or not isinstance(value, str):
            continue
        word = value.lower().replace("-", "")
        if word == "utf8" or (key == "output-encoding" and word == "ascii"):
            continue
        raise ValueError(
            "option %r: a str page is read and written as UTF-8; give the page as bytes to use %r"
            % (name, value)
        )


def _build_settings(items):
    settings = _plume.Settings()
    for key, value in _DEFAULTS:
        settings.set(key, value)
    for name, _kind, value in items:
        key = name.replace("_", "-")
        text = _value_text(name, value)
        if not settings.set(key, text):
            if not _plume.is_option(key):
                raise ValueError("unknown option %r" % name)
            raise ValueError("bad value for option %r: %r" % (name, text))
    return settings


# Most programs repair page after page with the same options: the checked
# settings are kept for them. The value's type is part of the key, since
# True and 1 are equal in Python but mean "yes" and "1" here.
_cached_settings = functools.lru_cache(maxsize=64)(_build_settings)


def _settings(options):
    items = tuple((name, type(value), value) for name, value in options.items())
    try:
        return _cached_settings(items)
    except TypeError:  # an unhashable value, such as a list of tag names
        return _build_settings(items)


def _result(raw, as_text):
    output, findings, status = raw
    if status < 0:
        if status == -12:
            raise MemoryError("plume: out of memory or room for the page")
        raise RuntimeError("plume: the page could not be repaired (status %d)" % status)
    if as_text:
        output = output.decode("utf-8", "surrogateescape")
    return Result(output, [Finding._make(f) for f in findings], status)


def repair(page, **options):
    """Repair PAGE (str or bytes) with the given options; answers a Result
    whose output has the type of PAGE.

    A str page is read and written as UTF-8 (lone surrogates that stand for
    undecodable bytes are given back as those bytes); a bytes page is read
    in the encoding it declares, as the plume command reads it, unless the
    options name an input encoding.
    Raises ValueError for an unknown option or a value the option refuses.
    """
    if isinstance(page, str):
        _check_text_encodings(options)
        # Its bytes are UTF-8 whatever its meta element says.
        options = {"input_encoding": "utf8", **options}
        data = page.encode("utf-8", "surrogateescape")
        as_text = True
    elif isinstance(page, (bytes, bytearray, memoryview)):
        data = bytes(page)
        as_text = False
    else:
        raise TypeError("plume.repair: the page must be str or bytes, not %s" % type(page).__name__)
    return _result(_plume.repair(data, _settings(options)), as_text)


def repair_file(path, **options):
    """Repair the file at PATH (str, bytes or os.PathLike) with the given
    options; answers a Result whose output is bytes, in the output encoding
    the options name (UTF-8 unless they name another). A pipe or a device
    (/dev/stdin, a named pipe) is read as it comes.

    Raises OSError when the file cannot be read (IsADirectoryError for a
    folder), ValueError for a bad option.
    """
    fs_path = os.fsencode(path)
    settings = _settings(options)
    mode = os.stat(fs_path).st_mode
    if stat.S_ISDIR(mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(fs_path))
    if not stat.S_ISREG(mode):
        # The library maps the files it opens, which only a regular file allows.
        with open(fs_path, "rb") as f:
            return _result(_plume.repair(f.read(), settings), False)
    raw = _plume.repair_file(fs_path, settings)
    if raw[2] == -2:
        # Opened here only to tell why the library could not open it.
        with open(fs_path, "rb"):
            pass
        raise OSError("plume: cannot open %s" % os.fsdecode(fs_path))
    return _result(raw, False)
