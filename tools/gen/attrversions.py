#!/usr/bin/env python3
"""Writes src/dict/attrs-versions.cpp: for each standard element (tag table rows
1 to 101) the attributes it has and the document versions in which it has
them, read from the published DTDs of the thirteen standard versions as
Debian's w3c-sgml-lib package installs them.

Usage: tools/gen/attrversions.py [--dtd-dir DIR] [--check] [--report]
  --check   compare with the checked-in file instead of writing it
  --report  print, per version, the attributes of the DTDs that the
            attribute table does not know and the corrections applied

The DTD reader understands what these DTDs use: SGML and XML comments,
parameter entities (internal, and external ones resolved through the
package's catalog or relative to the including file), marked sections
(INCLUDE / IGNORE, nested), and ATTLIST declarations on one element or a
name group. The first declaration of an entity wins, as in SGML and XML.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_DTD_DIR = "/usr/share/xml/w3c-sgml-lib/schema/dtd"
OUTPUT = os.path.join(ROOT, "src", "dict", "attrs-versions.cpp")
ATTR_TABLE = os.path.join(ROOT, "src", "dict", "attrs-table.cpp")

# The thirteen standard versions: bit, label, DTD file.
VERSIONS = [
    (0x0001, "HTML 2.0", "IETF/html.dtd"),
    (0x0002, "HTML 3.2", "REC-html32-19970114/HTML32.dtd"),
    (0x0004, "HTML 4.0 Strict", "REC-html40-19980424/strict.dtd"),
    (0x0008, "HTML 4.0 Transitional", "REC-html40-19980424/loose.dtd"),
    (0x0010, "HTML 4.0 Frameset", "REC-html40-19980424/frameset.dtd"),
    (0x0020, "HTML 4.01 Strict", "REC-html401-19991224/strict.dtd"),
    (0x0040, "HTML 4.01 Transitional", "REC-html401-19991224/loose.dtd"),
    (0x0080, "HTML 4.01 Frameset", "REC-html401-19991224/frameset.dtd"),
    (0x0100, "XHTML 1.0 Strict", "REC-xhtml1-20020801/xhtml1-strict.dtd"),
    (0x0200, "XHTML 1.0 Transitional", "REC-xhtml1-20020801/xhtml1-transitional.dtd"),
    (0x0400, "XHTML 1.0 Frameset", "REC-xhtml1-20020801/xhtml1-frameset.dtd"),
    (0x0800, "XHTML 1.1", "REC-xhtml11-20101123/xhtml11.dtd"),
    (0x1000, "XHTML Basic 1.0", "REC-xhtml-basic-20001219/xhtml-basic10.dtd"),
]

# Tag table rows 1 to 101: (name, tag id, element versions). A pair never
# claims a version the element itself lacks.
TAGS = [
    ("a", 1, 0x1FFF), ("abbr", 2, 0x1FFC), ("acronym", 3, 0x1FFC),
    ("address", 4, 0x1FFF), ("applet", 6, 0x06DA), ("area", 7, 0x0FFE),
    ("b", 8, 0x0FFF), ("base", 9, 0x1FFF), ("basefont", 10, 0x06DA),
    ("bdo", 11, 0x0FFC), ("big", 13, 0x0FFE), ("blockquote", 15, 0x1FFF),
    ("body", 16, 0x1FFF), ("br", 17, 0x1FFF), ("button", 18, 0x0FFC),
    ("caption", 19, 0x1FFE), ("center", 20, 0x06DA), ("cite", 21, 0x1FFF),
    ("code", 22, 0x1FFF), ("col", 23, 0x0FFC), ("colgroup", 24, 0x0FFC),
    ("dd", 26, 0x1FFF), ("del", 27, 0x0FFC), ("dfn", 28, 0x1FFE),
    ("dir", 29, 0x06DB), ("div", 30, 0x1FFE), ("dl", 31, 0x1FFF),
    ("dt", 32, 0x1FFF), ("em", 33, 0x1FFF), ("fieldset", 35, 0x0FFC),
    ("font", 36, 0x06DA), ("form", 37, 0x1FFF), ("frame", 38, 0x0490),
    ("frameset", 39, 0x0490), ("h1", 40, 0x1FFF), ("h2", 41, 0x1FFF),
    ("h3", 42, 0x1FFF), ("h4", 43, 0x1FFF), ("h5", 44, 0x1FFF),
    ("h6", 45, 0x1FFF), ("head", 46, 0x1FFF), ("hr", 47, 0x0FFF),
    ("html", 48, 0x1FFF), ("i", 49, 0x0FFF), ("iframe", 50, 0x06D8),
    ("img", 52, 0x1FFF), ("input", 53, 0x1FFF), ("ins", 54, 0x0FFC),
    ("isindex", 55, 0x06DB), ("kbd", 56, 0x1FFF), ("label", 58, 0x1FFC),
    ("legend", 60, 0x0FFC), ("li", 61, 0x1FFF), ("link", 62, 0x1FFF),
    ("listing", 63, 0x0003), ("map", 64, 0x0FFE), ("menu", 66, 0x06DB),
    ("meta", 67, 0x1FFF), ("noframes", 71, 0x06D8), ("noscript", 74, 0x0FFC),
    ("object", 75, 0x1FFC), ("ol", 76, 0x1FFF), ("optgroup", 77, 0x0FFC),
    ("option", 78, 0x1FFF), ("p", 79, 0x1FFF), ("param", 80, 0x1FFE),
    ("plaintext", 81, 0x0003), ("pre", 82, 0x1FFF), ("q", 83, 0x1FFC),
    ("rb", 84, 0x0800), ("rbc", 85, 0x0800), ("rp", 86, 0x0800),
    ("rt", 87, 0x0800), ("rtc", 88, 0x0800), ("ruby", 89, 0x0800),
    ("s", 90, 0x06D8), ("samp", 91, 0x1FFF), ("script", 92, 0x0FFE),
    ("select", 93, 0x1FFF), ("small", 96, 0x0FFE), ("span", 98, 0x1FFC),
    ("strike", 99, 0x06DA), ("strong", 100, 0x1FFF), ("style", 101, 0x0FFE),
    ("sub", 102, 0x0FFE), ("sup", 103, 0x0FFE), ("table", 104, 0x1FFE),
    ("tbody", 105, 0x0FFC), ("td", 106, 0x1FFE), ("textarea", 107, 0x1FFF),
    ("tfoot", 108, 0x0FFC), ("th", 109, 0x1FFE), ("thead", 110, 0x0FFC),
    ("title", 111, 0x1FFF), ("tr", 112, 0x1FFE), ("tt", 113, 0x0FFF),
    ("u", 114, 0x06DA), ("ul", 115, 0x1FFF), ("var", 116, 0x1FFF),
    ("xmp", 118, 0x0003), ("nextid", 119, 0x0001),
]

# The package ships XHTML 1.1 in its second edition (2010), and both XHTML 1.1
# and XHTML Basic 1.0 read their modules from the 2010 edition of XHTML
# Modularization. The tables describe XHTML 1.1 and XHTML Basic 1.0 as first
# published (2001 and 2000), whose modules lack what the later editions
# added. Each correction: the versions it takes away, the element ("*": every
# element), the attribute, elements exempt from it, and why.
XHTML11 = 0x0800
XHTML_BASIC = 0x1000
FIRST_EDITION_CORRECTIONS = [
    # Modularization 1.1 put xml:space into the Core collection, so every
    # element got it; before, only pre, script and style had it (73 pairs).
    (XHTML11 | XHTML_BASIC, "*", "xml:space", ("pre", "script", "style"),
     "xml:space joined the Core collection in Modularization 1.1"),
    # The second edition of XHTML 1.1 put lang back beside xml:lang.
    (XHTML11, "*", "lang", (), "lang was restored to XHTML 1.1 in its second edition"),
    (XHTML11 | XHTML_BASIC, "html", "id", (), "html gained id in Modularization 1.1"),
    (XHTML11 | XHTML_BASIC, "img", "name", (), "img gained name in Modularization 1.1"),
    # Like img, form has in the first editions what XHTML 1.0 Strict gives
    # it: no name (the scripting name of HTML 4.01 that XHTML 1.0 dropped).
    (XHTML11 | XHTML_BASIC, "form", "name", (), "form gained name in Modularization 1.1"),
]
# Without the corrections the packaged DTDs give 1952 pairs: the 73 xml:space
# pairs and the 6 lang pairs of the XHTML 1.1-only ruby elements more.


class Catalog:
    def __init__(self, base):
        self.base = base
        self.public = {}
        self.system = {}
        path = os.path.join(base, "catalog.xml")
        text = open(path, encoding="utf-8").read()
        for kind, ident, uri in re.findall(
                r'<(public|system)\s+(?:publicId|systemId)="([^"]*)"\s+uri="([^"]*)"', text):
            table = self.public if kind == "public" else self.system
            table.setdefault(ident, os.path.join(base, uri))
        # The SGML catalog names the HTML 4 DTDs that the XML one lacks (the
        # Frameset DTDs read the Transitional ones through their public ids).
        soc = os.path.join(base, "sgml.soc")
        if os.path.exists(soc):
            text = re.sub(r"--.*?--", " ", open(soc, encoding="latin-1").read(), flags=re.S)
            for kind, ident, uri in re.findall(r'\b(PUBLIC|SYSTEM)\s+"([^"]*)"\s+"([^"]*)"', text):
                table = self.public if kind == "PUBLIC" else self.system
                table.setdefault(ident, os.path.join(base, uri))

    def resolve(self, public, system, current_dir):
        if public and public in self.public:
            return self.public[public]
        if system:
            if system in self.system:
                return self.system[system]
            local = os.path.join(current_dir, system)
            if os.path.exists(local):
                return local
            local = os.path.join(current_dir, os.path.basename(system))
            if os.path.exists(local):
                return local
        return None


NAME_START = re.compile(r"[A-Za-z_]")
NAME = re.compile(r"[A-Za-z0-9._:\-]*")


class Dtd:
    """Reads one DTD with everything it includes; collects ATTLISTs."""

    def __init__(self, catalog, path):
        self.catalog = catalog
        self.entities = {}   # parameter entities: name -> ("text", str) | ("file", path)
        self.attlists = {}   # element (lower case) -> set of attribute names (lower case)
        self.stack = []      # (text, pos, dir)
        self.read_file(path)

    # -- input stack -------------------------------------------------------------
    def read_file(self, path):
        text = open(path, encoding="latin-1").read()
        self.stack.append([text, 0, os.path.dirname(path)])
        self.run()

    def run(self):
        base = len(self.stack)
        while len(self.stack) >= base:
            frame = self.stack[-1]
            text, pos = frame[0], frame[1]
            if pos >= len(text):
                self.stack.pop()
                continue
            c = text[pos]
            if c.isspace():
                frame[1] = pos + 1
            elif text.startswith("<!--", pos):
                frame[1] = self.skip_comment_decl(text, pos)
            elif text.startswith("<![", pos):
                frame[1] = self.marked_section(text, pos)
            elif text.startswith("]]>", pos):
                frame[1] = pos + 3
            elif text.startswith("<?", pos):
                end = text.find(">", pos)
                frame[1] = len(text) if end < 0 else end + 1
            elif text.startswith("<!", pos):
                end = self.declaration_end(text, pos + 2)
                frame[1] = end + 1
                self.declaration(text[pos + 2:end], frame[2])
            elif c == "%" and pos + 1 < len(text) and NAME_START.match(text[pos + 1]):
                m = NAME.match(text, pos + 1)
                name = m.group(0)
                end = m.end()
                if end < len(text) and text[end] == ";":
                    end += 1
                frame[1] = end
                self.expand_at_top(name, frame[2])
            else:
                # stray character (for example a closing parenthesis of a
                # broken construct): step over it
                frame[1] = pos + 1

    def expand_at_top(self, name, current_dir):
        ent = self.entities.get(name)
        if ent is None:
            return
        kind, value = ent
        if kind == "text":
            self.stack.append([value, 0, current_dir])
        elif value is not None and not value.endswith(".ent"):
            text = open(value, encoding="latin-1").read()
            self.stack.append([text, 0, os.path.dirname(value)])

    # -- lexical pieces --------------------------------------------------------------
    @staticmethod
    def skip_comment_decl(text, pos):
        # <! followed by one or more -- comments -- and then >
        i = pos + 2
        while True:
            while i < len(text) and text[i].isspace():
                i += 1
            if text.startswith("--", i):
                end = text.find("--", i + 2)
                if end < 0:
                    return len(text)
                i = end + 2
            elif i < len(text) and text[i] == ">":
                return i + 1
            else:
                end = text.find(">", i)
                return len(text) if end < 0 else end + 1

    @staticmethod
    def declaration_end(text, i):
        """Index of the '>' that closes a declaration, past literals and comments."""
        while i < len(text):
            c = text[i]
            if c in "\"'":
                end = text.find(c, i + 1)
                i = len(text) if end < 0 else end + 1
            elif text.startswith("--", i):
                end = text.find("--", i + 2)
                i = len(text) if end < 0 else end + 2
            elif c == ">":
                return i
            else:
                i += 1
        return len(text)

    def expand_refs(self, text, in_literal=False):
        """Replaces parameter entity references, repeatedly, outside literals
        (or everywhere in an entity literal)."""
        for _ in range(50):
            out = []
            i = 0
            changed = False
            while i < len(text):
                c = text[i]
                if not in_literal and c in "\"'":
                    end = text.find(c, i + 1)
                    end = len(text) if end < 0 else end + 1
                    out.append(text[i:end])
                    i = end
                elif not in_literal and text.startswith("--", i):
                    end = text.find("--", i + 2)
                    end = len(text) if end < 0 else end + 2
                    out.append(" ")
                    i = end
                elif c == "%" and i + 1 < len(text) and NAME_START.match(text[i + 1]):
                    m = NAME.match(text, i + 1)
                    name = m.group(0)
                    end = m.end()
                    if end < len(text) and text[end] == ";":
                        end += 1
                    ent = self.entities.get(name)
                    if ent is not None and ent[0] == "text":
                        out.append(" " + ent[1] + " " if not in_literal else ent[1])
                        changed = True
                    else:
                        out.append(" ")
                    i = end
                else:
                    out.append(c)
                    i += 1
            text = "".join(out)
            if not changed:
                return text
        raise RuntimeError("entity expansion does not end")

    def marked_section(self, text, pos):
        # <![ keywords [ content ]]>
        open_br = text.find("[", pos + 3)
        keywords = self.expand_refs(text[pos + 3:open_br]).split()
        keywords = [k.upper() for k in keywords]
        if "IGNORE" in keywords or "CDATA" in keywords or "RCDATA" in keywords:
            # skip to the matching ]]> (marked sections nest)
            depth = 1
            i = open_br + 1
            while depth and i < len(text):
                if text.startswith("<![", i):
                    depth += 1
                    i += 3
                elif text.startswith("]]>", i):
                    depth -= 1
                    i += 3
                else:
                    i += 1
            return i
        # INCLUDE (or TEMP, or no keyword): the content is read in place; the
        # closing ]]> is stepped over where it is met
        return open_br + 1

    # -- declarations ----------------------------------------------------------------
    def declaration(self, body, current_dir):
        m = re.match(r"\s*([A-Za-z]+)", body)
        if not m:
            return
        keyword = m.group(1).upper()
        rest = body[m.end():]
        if keyword == "ENTITY":
            self.entity_decl(rest, current_dir)
        elif keyword == "ATTLIST":
            self.attlist_decl(rest)

    def entity_decl(self, rest, current_dir):
        m = re.match(r"\s*%\s+([A-Za-z_][A-Za-z0-9._:\-]*)\s*", rest)
        if not m:
            return  # general entity: characters, not attributes
        name = m.group(1)
        rest = rest[m.end():]
        if name in self.entities:
            return
        lit = re.match(r"\s*(\"([^\"]*)\"|'([^']*)')", rest)
        if lit:
            value = lit.group(2) if lit.group(2) is not None else lit.group(3)
            self.entities[name] = ("text", self.expand_refs(value, in_literal=True))
            return
        ext = re.match(r"\s*(PUBLIC|SYSTEM)\s*", rest, re.I)
        if not ext:
            return
        literals = re.findall(r"\"([^\"]*)\"|'([^']*)'", rest[ext.end():])
        literals = [a if a else b for a, b in literals]
        if ext.group(1).upper() == "PUBLIC":
            public = literals[0] if literals else None
            system = literals[1] if len(literals) > 1 else None
        else:
            public, system = None, (literals[0] if literals else None)
        self.entities[name] = ("file", self.catalog.resolve(public, system, current_dir))

    def attlist_decl(self, rest):
        text = self.expand_refs(rest)
        tokens = re.findall(r"\"[^\"]*\"|'[^']*'|[()|,&]|[^\s()|,&\"']+", text)
        if not tokens:
            return
        i = 0
        elements = []
        if tokens[0] == "(":
            i = 1
            while i < len(tokens) and tokens[i] != ")":
                if tokens[i] not in "|,&":
                    elements.append(tokens[i])
                i += 1
            i += 1
        else:
            elements.append(tokens[0])
            i = 1
        names = []
        while i < len(tokens):
            name = tokens[i]
            i += 1
            # declared value: a keyword, or a group
            if i < len(tokens) and tokens[i] == "(":
                while i < len(tokens) and tokens[i] != ")":
                    i += 1
                i += 1
            elif i < len(tokens) and tokens[i].upper() == "NOTATION":
                i += 1
                if i < len(tokens) and tokens[i] == "(":
                    while i < len(tokens) and tokens[i] != ")":
                        i += 1
                    i += 1
            else:
                i += 1
            # default value
            if i < len(tokens) and tokens[i].upper() == "#FIXED":
                i += 2
            else:
                i += 1
            names.append(name)
        for element in elements:
            attrs = self.attlists.setdefault(element.lower(), set())
            for name in names:
                attrs.add(name.lower())


def read_attr_table():
    """AttrTable rows of src/dict/attrs-table.cpp: attribute name -> enumerator."""
    names = {}
    pattern = re.compile(r'^\s*\{(Attr\w+),\s*"([^"]+)",')
    for line in open(ATTR_TABLE, encoding="utf-8"):
        m = pattern.match(line)
        if m and m.group(1) != "AttrUnknown":
            names[m.group(2)] = m.group(1)
    return names


def collect(dtd_dir, report):
    catalog = Catalog(dtd_dir)
    attr_names = read_attr_table()
    tag_names = {name for name, _, _ in TAGS}
    pairs = {}      # (tag, attr) -> versions
    unknown = {}    # attribute names of the DTDs that the table lacks
    for bit, label, rel in VERSIONS:
        dtd = Dtd(catalog, os.path.join(dtd_dir, rel))
        for element, attrs in dtd.attlists.items():
            if element not in tag_names:
                continue
            for attr in attrs:
                if attr not in attr_names:
                    unknown.setdefault(label, set()).add(attr)
                    continue
                pairs[(element, attr)] = pairs.get((element, attr), 0) | bit
    corrections = []
    for mask, element, attr, exempt, why in FIRST_EDITION_CORRECTIONS:
        for (e, a), v in sorted(pairs.items()):
            if a == attr and (element == "*" or e == element) and e not in exempt and v & mask:
                pairs[(e, a)] = v & ~mask
                corrections.append((e, a, v & mask, why))
    tag_versions = {name: v for name, _, v in TAGS}
    for key in list(pairs):
        pairs[key] &= tag_versions[key[0]]
        if pairs[key] == 0:
            del pairs[key]
    if report:
        for label, names in unknown.items():
            print(f"{label}: not in the attribute table: {' '.join(sorted(names))}")
        for e, a, bits, why in corrections:
            print(f"first edition: {e} {a} loses 0x{bits:04X} ({why})")
        print(f"pairs: {len(pairs)}")
    return pairs, attr_names


def render(pairs, attr_names):
    out = []
    out.append("// GENERATED by tools/gen/attrversions.py from the published DTDs of the")
    out.append("// thirteen standard versions; do not edit. Rerun the generator instead.")
    out.append("//")
    out.append("// For each standard element, the attributes it has (in the alphabetical")
    out.append("// order of their names) and the versions in which it has them. Each row")
    out.append("// ends with a pair whose attribute is AttrUnknown.")
    out.append('#include "attrs.h"')
    out.append("")
    out.append("namespace plume {")
    out.append("")
    out.append("namespace {")
    total = 0
    for name, tag_id, _ in TAGS:
        attrs = sorted((a for (e, a) in pairs if e == name), key=lambda s: s.encode())
        out.append("")
        out.append(f"const AttrVersion {row_name(name)}[] = {{")
        for a in attrs:
            out.append(f"    {{{attr_names[a]}, 0x{pairs[(name, a)]:04X}}},")
            total += 1
        out.append("    {AttrUnknown, 0},")
        out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append(f"// Pairs in all rows, terminators not counted.")
    out.append(f"extern const uint32_t AttrVersionPairCount = {total};")
    out.append("")
    out.append("// The attribute-version row of a tag id; null for ids without one.")
    out.append("const AttrVersion* AttrVersionsForTag(uint32_t tagId) {")
    out.append("    switch (tagId) {")
    for name, tag_id, _ in TAGS:
        out.append(f"    case {tag_id}: return {row_name(name)};")
    out.append("    default: return nullptr;")
    out.append("    }")
    out.append("}")
    out.append("")
    out.append("}  // namespace plume")
    return "\n".join(out) + "\n", total


def row_name(tag):
    return "Attrs" + tag[:1].upper() + tag[1:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dtd-dir", default=DEFAULT_DTD_DIR)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--report", action="store_true")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.dtd_dir, "catalog.xml")):
        sys.exit(f"no DTD catalog in {args.dtd_dir}: install the w3c-sgml-lib package")
    pairs, attr_names = collect(args.dtd_dir, args.report)
    text, total = render(pairs, attr_names)
    if args.check:
        old = open(OUTPUT, encoding="utf-8").read() if os.path.exists(OUTPUT) else ""
        if old != text:
            sys.exit("src/dict/attrs-versions.cpp differs from the generator's output")
        print(f"up to date ({total} pairs)")
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {os.path.relpath(OUTPUT, ROOT)} ({total} pairs)")


if __name__ == "__main__":
    main()
