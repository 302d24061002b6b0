#!/usr/bin/env python3
"""Pages in the encodings of the web, through plume with its defaults.

Each page is made here with Python's codecs: its text with a declaration,
encoded. plume must write it out exactly as it writes the same text made
UTF-8 by Python (its declaration naming utf-8): the same bytes, the same
Info line saying how it was read. The labels come from the checked-in label
table, so that every label the table holds is tried.

Usage: encoding_pages_test.py PLUME LABEL_TABLE
"""
import re
import subprocess
import sys

PLUME, TABLE = sys.argv[1], sys.argv[2]

# Each encoding of the web that a page can declare: Python's codec and a
# sample of its characters (all of them in the codec and in the web's
# encoding alike).
ENCODINGS = {
    "UTF-8": ("utf-8", "café 中文 😀"),
    "IBM866": ("cp866", "Привет, мир"),
    "ISO-8859-2": ("iso8859_2", "Zażółć gęślą jaźń"),
    "ISO-8859-3": ("iso8859_3", "Ħal Ġħargħur"),
    "ISO-8859-4": ("iso8859_4", "Ķīļņ ŗū"),
    "ISO-8859-5": ("iso8859_5", "Привет, мир"),
    "ISO-8859-6": ("iso8859_6", "مرحبا"),
    "ISO-8859-7": ("iso8859_7", "Καλημέρα"),
    "ISO-8859-8": ("iso8859_8", "שלום"),
    "ISO-8859-8-I": ("iso8859_8", "שלום"),
    "ISO-8859-10": ("iso8859_10", "Þórður ŋ"),
    "ISO-8859-13": ("iso8859_13", "Ąžuolas ė"),
    "ISO-8859-14": ("iso8859_14", "Ŵŷ ḃ"),
    "ISO-8859-15": ("iso8859_15", "€ Œuvre Šž"),
    "ISO-8859-16": ("iso8859_16", "Știință ț"),
    "KOI8-R": ("koi8_r", "Привет, мир"),
    "KOI8-U": ("koi8_u", "Ґанок Її"),
    "macintosh": ("mac_roman", "café ß ∑"),
    "windows-874": ("cp874", "สวัสดี"),
    "windows-1250": ("cp1250", "Příliš žluťoučký"),
    "windows-1251": ("cp1251", "Привет, мир"),
    "windows-1252": ("cp1252", "café “quoted” €"),
    "windows-1253": ("cp1253", "Καλημέρα"),
    "windows-1254": ("cp1254", "Günaydın ş"),
    "windows-1255": ("cp1255", "שלום ₪"),
    "windows-1256": ("cp1256", "مرحبا"),
    "windows-1257": ("cp1257", "Ąžuolas ė"),
    "windows-1258": ("cp1258", "Đơn ư â ê"),
    "x-mac-cyrillic": ("mac_cyrillic", "Привет, мир"),
    "GBK": ("gbk", "中文网页"),
    "gb18030": ("gb18030", "中文网页 𠀀"),
    "Big5": ("big5", "繁體中文"),
    "EUC-JP": ("euc_jp", "日本語のページ"),
    "ISO-2022-JP": ("iso2022_jp", "日本語のページ"),
    "Shift_JIS": ("shift_jis", "日本語のページ ｶﾅ"),
    "EUC-KR": ("euc_kr", "한국어 페이지"),
}

PAGE = ("<!DOCTYPE html>\n<html><head>{decl}<title>T</title></head>\n"
        "<body><p>{text}</p></body></html>\n")

failures = []
checks = 0


def plume(data):
    done = subprocess.run([PLUME, "--force-output", "yes"], input=data, capture_output=True)
    # A crash or a sanitizer's finding is a status of its own.
    plume.status = done.returncode
    return done.stdout, done.stderr.decode("utf-8", "replace")


reference_cache = {}


def reference(text):
    if text not in reference_cache:
        reference_cache[text] = plume(text.encode("utf-8"))
    return reference_cache[text]


def check(name, data, text, info):
    """The page's bytes come out as `text` (UTF-8 from Python) does."""
    global checks
    checks += 1
    got, report = plume(data)
    want, _ = reference(text)
    if plume.status not in (0, 1, 2):
        failures.append("%s: plume ended with status %d\n%s" % (name, plume.status, report))
    elif got != want:
        failures.append("%s: output differs\n--- got\n%s\n--- want\n%s" % (
            name, got.decode("utf-8", "replace"), want.decode("utf-8", "replace")))
    elif info and ("Info: reading as " + info) not in report:
        failures.append("%s: no \"%s\" in\n%s" % (name, info, report))


def meta(label):
    return '<meta charset="%s">' % label


# Every label of the table, in a meta element, on a page in its encoding.
labels = re.findall(r'^    \{"([^"]+)", \d+\},  // (.+)$', open(TABLE, encoding="utf-8").read(), re.M)
assert len(labels) == 227, len(labels)
for label, encoding in labels:
    if encoding in ("UTF-16LE", "UTF-16BE"):
        # A page prescanned as bytes is no UTF-16 page: read as UTF-8.
        codec, sample, read_as = "utf-8", "café", "UTF-8, from its meta element"
    elif encoding == "x-user-defined":
        codec, sample, read_as = "cp1252", "café", "windows-1252, from its meta element"
    elif encoding == "replacement":
        # No reader for it: the declaration is ignored and the bytes decide.
        codec, sample, read_as = "cp1252", "café", "windows-1252: no encoding declared"
    else:
        codec, sample = ENCODINGS[encoding]
        read_as = "%s, from its meta element" % encoding
    # The meta then names what is written, UTF-8, unless it names it already.
    written = meta(label) if encoding == "UTF-8" else meta("utf-8")
    check("label " + label, PAGE.format(decl=meta(label), text=sample).encode(codec),
          PAGE.format(decl=written, text=sample), read_as)

# Each declaration form.
ru = "Привет, мир"
http_equiv = '<meta http-equiv="Content-Type" content="text/html; charset=%s">'
xml = '<?xml version="1.0" encoding="%s"?>\n'
forms = [
    ("utf-8 mark", b"\xef\xbb\xbf" + PAGE.format(decl="", text=ru).encode("utf-8"),
     "\ufeff" + PAGE.format(decl="", text=ru), "UTF-8, from its byte-order mark"),
    ("utf-16le mark", PAGE.format(decl="", text=ru).encode("utf-16"),  # little-endian here, with its mark
     "\ufeff" + PAGE.format(decl="", text=ru), "UTF-16LE, from its byte-order mark"),
    ("utf-16be mark", b"\xfe\xff" + PAGE.format(decl="", text=ru).encode("utf-16-be"),
     "\ufeff" + PAGE.format(decl="", text=ru), "UTF-16BE, from its byte-order mark"),
    ("http-equiv", PAGE.format(decl=http_equiv % "koi8-r", text=ru).encode("koi8_r"),
     PAGE.format(decl=http_equiv % "utf-8", text=ru), "KOI8-R, from its meta element"),
    ("xml declaration", (xml % "windows-1251" + PAGE.format(decl="", text=ru)).encode("cp1251"),
     xml % "utf-8" + PAGE.format(decl="", text=ru), "windows-1251, from its XML declaration"),
    ("none, valid utf-8", PAGE.format(decl="", text=ru).encode("utf-8"),
     PAGE.format(decl="", text=ru), "UTF-8: no encoding declared, and the bytes are valid UTF-8"),
    ("none, latin bytes", PAGE.format(decl="", text="café “x”").encode("cp1252"),
     PAGE.format(decl="", text="café “x”"), "windows-1252: no encoding declared"),
    ("none, iso-2022-jp escapes", PAGE.format(decl="", text="日本語").encode("iso2022_jp"),
     PAGE.format(decl="", text="日本語"), "ISO-2022-JP: no encoding declared"),
]
for name, data, text, info in forms:
    check(name, data, text, info)

# Conflicting declarations: the mark, then the meta, then the XML declaration.
check("mark over meta", b"\xef\xbb\xbf" + PAGE.format(decl=meta("koi8-r"), text=ru).encode("utf-8"),
      "\ufeff" + PAGE.format(decl=meta("utf-8"), text=ru), "UTF-8, from its byte-order mark")
check("meta over xml declaration",
      (xml % "euc-jp" + PAGE.format(decl=meta("koi8-r"), text=ru)).encode("koi8_r"),
      xml % "utf-8" + PAGE.format(decl=meta("utf-8"), text=ru), "KOI8-R, from its meta element")
check("first meta", PAGE.format(decl=meta("koi8-r") + meta("windows-1251"), text=ru).encode("koi8_r"),
      PAGE.format(decl=meta("utf-8") + meta("utf-8"), text=ru), "KOI8-R, from its meta element")

# A declaration past the first 1024 bytes is not looked at: the bytes decide
# (KOI8-R bytes are no UTF-8, so windows-1252), as in a browser.
filler = "<!-- %s -->" % ("x" * 1100)
late = PAGE.replace("<title>", filler + "{late}<title>")
data = late.format(decl="", late=meta("koi8-r"), text=ru).encode("koi8_r")
check("meta past 1024 bytes", data, data.decode("cp1252").replace(meta("koi8-r"), meta("utf-8")),
      "windows-1252: no encoding declared")

# Pages mixing encodings read as their declaration (or their bytes) says.
mixed = PAGE.format(decl=meta("windows-1251"), text="Привет").encode("cp1251").replace(
    b"</p>", "ü€".encode("utf-8") + b"</p>")
check("utf-8 inside windows-1251", mixed,
      mixed.decode("cp1251").replace("windows-1251", "utf-8"), "windows-1251, from its meta element")
mixed = PAGE.format(decl="", text="café").encode("utf-8").replace(b"</p>", "ü".encode("latin-1") + b"</p>")
check("latin-1 inside utf-8, undeclared", mixed, mixed.decode("cp1252"), "windows-1252: no encoding declared")

for f in failures:
    print("FAIL", f)
print("%d passed, %d failed" % (checks - len(failures), len(failures)))
sys.exit(1 if failures else 0)
