#!/usr/bin/env python3
"""The layering check finds each kind of finding in a small tree
(tests/data/layers) and nothing else: an include of a part above, an
exception that holds only for the file it names, an include without a part
folder, and a folder that is no part."""
import importlib.util
import os
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
found = importlib.util.spec_from_file_location("check_layers", os.path.join(root, "tools", "check-layers.py"))
check = importlib.util.module_from_spec(found)
found.loader.exec_module(check)

expected = [
    "src/extra/: not a part (add it to ORDER)",
    "base/record.h includes io/stream.h: io is above base",
    "dict/tags-check.cpp includes parser/parser.h: parser is above dict",
    "lexer/scan.h includes scan-helpers.h: names no part folder",
]
found = check.scan(os.path.join(root, "tests", "data", "layers"))
if sorted(found) != sorted(expected):
    print("expected:", *expected, "found:", *found, sep="\n  ")
    sys.exit(1)
# The tree as it stands: the exit status follows the findings.
sys.exit(0 if check.main(["check-layers.py", os.path.join(root, "tests", "data", "layers")]) == 1 else 1)
