#!/usr/bin/env python3
"""Writes src/dict/foreign-table.cpp, the names of SVG and MathML content
that carry upper-case letters.

Tag and attribute names reach the parser lower-cased; inside svg and math
they are given back their own case from these rows, as a browser's parser
gives it: only the names of the standard's case fix-ups (ADJUSTED below), of
which each must be found, in that case, in the npm data packages
svg-tag-names (element names) and svg-element-attributes (attribute names of
every SVG element). The packages' other mixed-case names (SVG Tiny's
textArea, SVG 1.1's filterRes and contentScriptType) a browser reads in
lower case, and so they stay. mathml-tag-names gives the MathML element
names: none has an upper-case letter, which the script checks; MathML's one
mixed-case attribute, definitionURL, is added here. Install them into a
scratch folder outside the repository (npm install --prefix /tmp/npm-data
svg-tag-names@3.0.1 svg-element-attributes@2.2.0 mathml-tag-names@4.0.0)
and name that folder (or its node_modules).

Usage: tools/gen/foreign.py [--check] NPM_FOLDER [OUTPUT]
  --check  compare with the checked-in table instead of writing it
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "..", "src", "dict", "foreign-table.cpp")
QUOTED = re.compile(r"'([^']*)'|\"([^\"]*)\"")


def package(modules, name):
    root = os.path.join(modules, name)
    with open(os.path.join(root, "package.json"), encoding="utf-8") as f:
        version = json.load(f)["version"]
    with open(os.path.join(root, "index.js"), encoding="utf-8") as f:
        text = f.read()
    # Only the data: the strings after the first export.
    text = text[text.index("export"):]
    names = {a or b for a, b in QUOTED.findall(text)}
    return version, names


def mixed(names):
    return sorted({n for n in names if n != n.lower() and ":" not in n}, key=str.lower)


def rows(out, table, names):
    out.append("const ForeignNameFix %s[] = {" % table)
    for n in names:
        out.append('    {"%s", "%s"},' % (n.lower(), n))
    out.append("};")
    out.append("const size_t %sRows = sizeof %s / sizeof %s[0];" % (table, table, table))
    out.append("")


# The names a browser's parser gives upper-case letters inside svg: the
# standard's lists, kept here to pick them from the packages.
ADJUSTED_ELEMENTS = """
    altGlyph altGlyphDef altGlyphItem animateColor animateMotion animateTransform clipPath feBlend
    feColorMatrix feComponentTransfer feComposite feConvolveMatrix feDiffuseLighting feDisplacementMap
    feDistantLight feDropShadow feFlood feFuncA feFuncB feFuncG feFuncR feGaussianBlur feImage feMerge
    feMergeNode feMorphology feOffset fePointLight feSpecularLighting feSpotLight feTile feTurbulence
    foreignObject glyphRef linearGradient radialGradient textPath
""".split()
ADJUSTED_ATTRIBUTES = """
    attributeName attributeType baseFrequency baseProfile calcMode clipPathUnits diffuseConstant edgeMode
    filterUnits glyphRef gradientTransform gradientUnits kernelMatrix kernelUnitLength keyPoints keySplines
    keyTimes lengthAdjust limitingConeAngle markerHeight markerUnits markerWidth maskContentUnits maskUnits
    numOctaves pathLength patternContentUnits patternTransform patternUnits pointsAtX pointsAtY pointsAtZ
    preserveAlpha preserveAspectRatio primitiveUnits refX refY repeatCount repeatDur requiredExtensions
    requiredFeatures specularConstant specularExponent spreadMethod startOffset stdDeviation stitchTiles
    surfaceScale systemLanguage tableValues targetX targetY textLength viewBox viewTarget xChannelSelector
    yChannelSelector zoomAndPan
""".split()


def adjusted(names, wanted, what):
    missing = sorted(set(wanted) - set(names))
    if missing:
        sys.exit("%s the packages lack: %s" % (what, " ".join(missing)))
    return [n for n in names if n in set(wanted)]


# The HTML start tags that end foreign content where they stand (font only
# with a color, face or size attribute; the parser asks that itself): the
# standard's list, kept here beside the other names of foreign content.
BREAKOUT = ["b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt",
            "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li",
            "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span",
            "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"]


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if not args:
        sys.exit(__doc__)
    modules = args[0]
    if os.path.isdir(os.path.join(modules, "node_modules")):
        modules = os.path.join(modules, "node_modules")
    out_path = args[1] if len(args) > 1 else DEFAULT_OUT
    tag_version, tags = package(modules, "svg-tag-names")
    attr_version, attrs = package(modules, "svg-element-attributes")
    math_version, math = package(modules, "mathml-tag-names")
    if mixed(math):
        sys.exit("MathML element names with upper case: %s" % mixed(math))
    svg_tags = adjusted(mixed(tags), ADJUSTED_ELEMENTS, "element names")
    svg_attrs = adjusted(mixed(attrs), ADJUSTED_ATTRIBUTES, "attribute names")
    for names in (svg_tags, svg_attrs):
        lowered = [n.lower() for n in names]
        if len(set(lowered)) != len(lowered):
            sys.exit("two names fold to one")

    out = [
        "// Generated by tools/gen/foreign.py from the npm packages svg-tag-names %s," % tag_version,
        "// svg-element-attributes %s and mathml-tag-names %s; do not edit." % (attr_version, math_version),
        "// Names of SVG and MathML content with upper-case letters, by their",
        "// lower-case form, in the byte order of that form (for a binary search).",
        '#include "dict/foreign.h"',
        "",
        "namespace plume {",
        "",
    ]
    rows(out, "SvgElementNameFixes", svg_tags)
    rows(out, "SvgAttributeNameFixes", svg_attrs)
    rows(out, "MathAttributeNameFixes", ["definitionURL"])
    out.append("// HTML start tags that close the open foreign elements, in byte order.")
    out.append("const char* const ForeignBreakoutTags[] = {")
    for n in sorted(BREAKOUT):
        out.append('    "%s",' % n)
    out.append("};")
    out.append("const size_t ForeignBreakoutTagsRows = sizeof ForeignBreakoutTags / sizeof ForeignBreakoutTags[0];")
    out.append("")
    out.append("}  // namespace plume")
    text = "\n".join(out) + "\n"
    if check:
        with open(out_path, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s differs from what the packages give" % out_path)
        return
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
