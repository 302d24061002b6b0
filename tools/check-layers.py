#!/usr/bin/env python3
"""Checks the layering of the library: a part of src/ may include its own
headers and those of the parts below it, never one above.

    python3 tools/check-layers.py [ROOT]

ROOT is the source tree (the repository by default). Every file under
ROOT/src/<part>/ is read; each `#include "<folder>/<name>"` whose folder is a
part above the file's own is printed, with the count. An internal include
that names no part folder, and a folder of src/ that is no part, count too:
the check would not see them otherwise. Exit status 0 when nothing is found,
1 otherwise. (CTest runs it: see tests/CMakeLists.txt.)
"""
import os
import re
import sys

# The parts, lowest first: a part may include itself and anything before it.
ORDER = [
    "base",    # records, memory, strings, character classes
    "io",      # buffers, file and mapped sources, codecs, character streams
    "report",  # message catalogue, formatting, report operations, closing texts
    "dict",    # tag, attribute, entity and style dictionaries, node module, checks
    "config",  # option table, value parsers, configuration files
    "lexer",   # tokeniser, inline stack, attributes and entities in tags, DOCTYPE
    "parser",  # element and document parsers, whole-document passes, XML parser
    "print",   # print buffer, HTML and XML printers
    "clean",   # clean-up and structural repairs, Word clean-up
    "access",  # accessibility checks
    "api",     # Document life, pipeline, query interface, repair facade
]

# The declared exception: (file, include) pairs allowed to reach upward, and
# why. Only the tag dictionary's parser slots: every row (of the table, of a
# declared tag, of a foreign element) names the parser that reads its
# element, a name the parser part alone can give.
EXCEPTIONS = {
    ("dict/tags-table.cpp", "parser/parser.h"): "the table's rows name their element parser",
    ("dict/tags.cpp", "parser/parser.h"): "the declared tags' rows name their element parser",
    ("dict/foreign.cpp", "parser/parser.h"): "the foreign elements' rows name their element parser",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".cpp")


def scan(root):
    """The findings, one text each, for the tree at root."""
    src = os.path.join(root, "src")
    findings = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            findings.append(f"src/{folder}: a file outside every part")
            continue
        if folder not in ORDER:
            findings.append(f"src/{folder}/: not a part (add it to ORDER)")
            continue
        level = ORDER.index(folder)
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file_path = os.path.join(dirpath, name)
                rel = os.path.relpath(file_path, src).replace(os.sep, "/")
                with open(file_path, encoding="utf-8") as f:
                    text = f.read()
                for inc in INCLUDE.findall(text):
                    target = inc.split("/", 1)[0] if "/" in inc else None
                    if target is None or target not in ORDER:
                        findings.append(f"{rel} includes {inc}: names no part folder")
                        continue
                    if ORDER.index(target) <= level or (rel, inc) in EXCEPTIONS:
                        continue
                    findings.append(f"{rel} includes {inc}: {target} is above {folder}")
    return findings


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    findings = scan(root)
    for line in findings:
        print(line)
    print(f"{len(findings)} layering finding(s); order: {', '.join(ORDER)}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
