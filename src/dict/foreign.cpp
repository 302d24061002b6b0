// Foreign content: the shared TagDefs of SVG and MathML elements, the case
// of their names, and the attribute treatment they get instead of the HTML
// attribute checks.
#include "dict/foreign.h"

#include <cstring>

#include "base/document.h"
#include "dict/attrs.h"
#include "dict/node.h"
#include "dict/tree-walk.h"
// The one include of a part above: the foreign elements' rows name their
// element parser, as the table's rows do (tags-table.cpp).
#include "parser/parser.h"
#include "base/strings.h"

namespace plume {

// {id, name, versions, attrVersions, model, parser, attrCheck, next}. The
// name is null: each element carries its own. A foreign element is a block
// to the passes that ask; the printer and the passes that would repair it
// ask IsForeignNode first.
const TagDef ForeignSvgTag = {0, nullptr, VersHTML5, nullptr, CM_BLOCK, nullptr, CheckForeignAttributes, nullptr};
const TagDef ForeignMathTag = {0, nullptr, VersHTML5, nullptr, CM_BLOCK, nullptr, CheckForeignAttributes, nullptr};
const TagDef ForeignSvgHtmlTag = {0, nullptr, VersHTML5, nullptr, CM_BLOCK, ParseBlockContent, CheckForeignAttributes, nullptr};
const TagDef ForeignMathHtmlTag = {0, nullptr, VersHTML5, nullptr, CM_BLOCK, ParseBlockContent, CheckForeignAttributes, nullptr};

bool IsForeignNode(const Node* node) { return node != nullptr && IsForeignTag(node->tag); }

bool IsForeignRoot(const Node* node) {
    return node != nullptr && node->tag != nullptr && node->tag->parser == ParseForeignContent;
}

bool IsSvgRoot(const Node* node) {
    return IsForeignRoot(node) && node->tag->name != nullptr && std::strcmp(node->tag->name, "svg") == 0;
}

bool InForeignNamespace(const Node* node) {
    return node != nullptr && (IsForeignTag(node->tag) || IsForeignRoot(node));
}

namespace {

const char* FindFix(const ForeignNameFix* rows, size_t count, const char* lower) {
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = std::strcmp(rows[mid].lower, lower);
        if (order == 0) return rows[mid].name;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

}  // namespace

const char* SvgElementName(const char* lower) {
    return lower ? FindFix(SvgElementNameFixes, SvgElementNameFixesRows, lower) : nullptr;
}

const char* ForeignAttributeName(bool svg, const char* lower) {
    if (!lower) return nullptr;
    return svg ? FindFix(SvgAttributeNameFixes, SvgAttributeNameFixesRows, lower)
               : FindFix(MathAttributeNameFixes, MathAttributeNameFixesRows, lower);
}

bool IsForeignBreakoutName(const char* lower) {
    if (!lower) return false;
    size_t low = 0;
    size_t high = ForeignBreakoutTagsRows;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = std::strcmp(ForeignBreakoutTags[mid], lower);
        if (order == 0) return true;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

void AdjustForeignAttributes(Document* doc, Node* element, bool svg) {
    // svg and math themselves stand among HTML elements and keep the
    // entries of the attributes HTML shares with them (id, class, style).
    const bool inside = IsForeignNode(element);
    for (AttrValue* attr = element->attributes; attr; attr = attr->next) {
        if (inside) attr->def = nullptr;
        const char* name = ForeignAttributeName(svg, attr->name);
        if (!name) continue;
        // The same length: the owned copy takes its case in place.
        std::memcpy(attr->name, name, std::strlen(name));
    }
    (void)doc;
}

void CheckForeignAttributes(Document* doc, Node* element) {
    const TagDef* tag = element->tag;
    AdjustForeignAttributes(doc, element, tag == &ForeignSvgTag || tag == &ForeignSvgHtmlTag || IsSvgRoot(element));
}

namespace {

constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char* MathNamespace = "http://www.w3.org/1998/Math/MathML";
constexpr const char* XlinkNamespace = "http://www.w3.org/1999/xlink";

bool UsesXlink(Node* root) {
    bool found = false;
    WalkChain(root->firstChild.get(), [&found](Node* node) {
        for (const AttrValue* attr = node->attributes; attr && !found; attr = attr->next)
            found = attr->name && std::strncmp(attr->name, "xlink:", 6) == 0;
    });
    return found;
}

}  // namespace

void SetForeignNamespacesForOutput(Document* doc) {
    WalkChain(doc->root, [doc](Node* node) {
        if (!IsForeignRoot(node)) return;
        const bool svg = IsSvgRoot(node);
        if (!NodeAttrByName(node, "xmlns")) SetAttribute(doc, node, "xmlns", svg ? SvgNamespace : MathNamespace);
        if (svg && !NodeAttrByName(node, "xmlns:xlink") && (UsesXlink(node) || NodeAttrByName(node, "xlink:href")))
            SetAttribute(doc, node, "xmlns:xlink", XlinkNamespace);
    });
}

}  // namespace plume
