// Foreign content: the elements inside svg and math, which are kept as
// written instead of being repaired against the HTML element set. Their
// names reach the parser lower-cased and get their own case back from the
// generated rows (foreign-table.cpp, tools/gen/foreign.py); every foreign
// element shares the TagDef of its namespace, whose name is null: the
// element's name is its own.
#pragma once
#include <cstddef>
#include <plume/tags.h>
#include "base/forward.h"

namespace plume {

struct ForeignNameFix {
    const char* lower;  // the name as the tokeniser leaves it
    const char* name;   // the name as the namespace writes it
};
extern const ForeignNameFix SvgElementNameFixes[];
extern const size_t SvgElementNameFixesRows;
extern const ForeignNameFix SvgAttributeNameFixes[];
extern const size_t SvgAttributeNameFixesRows;
extern const ForeignNameFix MathAttributeNameFixes[];
extern const size_t MathAttributeNameFixesRows;
extern const char* const ForeignBreakoutTags[];
extern const size_t ForeignBreakoutTagsRows;

// The TagDefs of SVG and MathML elements (not table rows; id 0), and of an
// element of either that holds HTML again (foreignObject, desc and title in
// SVG, annotation-xml with an HTML encoding and the token elements of
// MathML), whose content the HTML parsers read.
extern const TagDef ForeignSvgTag;
extern const TagDef ForeignMathTag;
extern const TagDef ForeignSvgHtmlTag;
extern const TagDef ForeignMathHtmlTag;

inline bool IsForeignTag(const TagDef* tag) {
    return tag == &ForeignSvgTag || tag == &ForeignMathTag || tag == &ForeignSvgHtmlTag ||
           tag == &ForeignMathHtmlTag;
}
// An element of foreign content, the svg and math roots not included.
bool IsForeignNode(const Node* node);
// svg or math itself: an element whose content ParseForeignContent reads.
bool IsForeignRoot(const Node* node);
// svg itself.
bool IsSvgRoot(const Node* node);
// An element of SVG or MathML, roots included.
bool InForeignNamespace(const Node* node);

// The name with its own case, or null when the lower-case form is right.
const char* SvgElementName(const char* lower);
const char* ForeignAttributeName(bool svg, const char* lower);

// A lower-case start tag name that ends foreign content (font aside).
bool IsForeignBreakoutName(const char* lower);

// Gives the attributes of an svg or math element their own case and, inside
// svg and math, drops their HTML dictionary entries: no HTML attribute check
// applies to them.
void AdjustForeignAttributes(Document* doc, Node* element, bool svg);

// The attribute checker of foreign elements and their roots: the case fix
// of AdjustForeignAttributes, and no check.
void CheckForeignAttributes(Document* doc, Node* element);

// XHTML output: every svg and math root declares its namespace, and an svg
// whose content uses the xlink prefix declares that too, so that a reader
// of XML finds them.
void SetForeignNamespacesForOutput(Document* doc);

}  // namespace plume
