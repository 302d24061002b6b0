// Element attribute checkers: the attrCheck slots of the tag table. Each
// checks every attribute of the element first and then applies the rules of
// its element: required attributes, inserted defaults, version narrowing by
// value, and the accessibility flags of the closing summary.
//
// Where a rule asks whether an attribute is present at all, it looks before
// the attributes are checked: an attribute dropped as proprietary (datafld
// on img with "drop-proprietary-attributes") still counts as given.
#include "base/alloc.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// accessFlags bits for the closing summary.
constexpr uint32_t AccessImgAlt = 0x1;
constexpr uint32_t AccessAreaAlt = 0x2;
constexpr uint32_t AccessTableSummary = 0x4;
constexpr uint32_t AccessServerImageMap = 0x8;

bool Has(const Node* node, AttrIdType id) { return NodeAttrById(node, id) != nullptr; }

bool AccessibilityOff(Document* doc) { return cfg(doc, OptAccessibilityCheck) == 0; }

}  // namespace

void CheckImageAttributes(Document* doc, Node* node) {
    const bool hasAlt = Has(node, AttrAlt);
    const bool hasSrc = Has(node, AttrSrc);
    const bool hasDatafld = Has(node, AttrDatafld);
    const bool hasIsmap = Has(node, AttrIsmap);
    const bool hasUsemap = Has(node, AttrUsemap);
    CheckEachAttribute(doc, node);
    if (!hasAlt) {
        if (AccessibilityOff(doc)) {
            doc->accessFlags |= AccessImgAlt;
            ReportMissingAttribute(doc, node, "alt");
        }
        if (const char* altText = cfgStr(doc, OptAltText)) AppendNewAttribute(doc, node, "alt", altText);
    }
    if (!hasSrc && !hasDatafld) ReportMissingAttribute(doc, node, "src");
    if (AccessibilityOff(doc) && hasIsmap && !hasUsemap) {
        doc->accessFlags |= AccessServerImageMap;
        ReportAttributeProblem(doc, node, NodeAttrById(node, AttrIsmap), 56);
    }
}

void CheckCaptionAttributes(Document* doc, Node* node) {
    CheckEachAttribute(doc, node);
    AttrValue* align = NodeAttrById(node, AttrAlign);
    if (!align || !align->value) return;
    const char* value = align->value;
    if (CompareTextNoCase(value, "left") == 0 || CompareTextNoCase(value, "right") == 0)
        ConstrainVersions(doc, VersLoose);
    else if (CompareTextNoCase(value, "top") == 0 || CompareTextNoCase(value, "bottom") == 0)
        ConstrainVersions(doc, ~static_cast<Versions>(VersHTML20 | VersHTML32));
    else
        ReportAttributeProblem(doc, node, align, 51);
}

void CheckHtmlAttributes(Document* doc, Node* node) { CheckEachAttribute(doc, node); }

void CheckAreaAttributes(Document* doc, Node* node) {
    const bool hasAlt = Has(node, AttrAlt);
    const bool hasHref = Has(node, AttrHref);
    const bool hasNohref = Has(node, AttrNohref);
    CheckEachAttribute(doc, node);
    if (!hasAlt && AccessibilityOff(doc)) {
        doc->accessFlags |= AccessAreaAlt;
        ReportMissingAttribute(doc, node, "alt");
    }
    // An HTML5 area without href is a region that links nowhere.
    if (!hasHref && !hasNohref && !Html5Profile(doc)) ReportMissingAttribute(doc, node, "href");
}

void CheckTableAttributes(Document* doc, Node* node) {
    const bool hasSummary = Has(node, AttrSummary);
    CheckEachAttribute(doc, node);
    // HTML5 has no summary: a table describes itself in its caption.
    if (!hasSummary && AccessibilityOff(doc) && !Html5Profile(doc)) {
        doc->accessFlags |= AccessTableSummary;
        ReportMissingAttribute(doc, node, "summary");
    }
    if (cfgBool(doc, OptOutputXml)) {
        // XML has no attribute without a value.
        AttrValue* border = NodeAttrById(node, AttrBorder);
        if (border && !border->value) border->value = DupText(doc, "1");
    }
}

void CheckScriptAttributes(Document* doc, Node* node) {
    CheckEachAttribute(doc, node);
    if (Has(node, AttrType)) return;
    const AttrValue* language = NodeAttrById(node, AttrLanguage);
    // An HTML5 script without a type is JavaScript: only the language of an
    // older page still names one to write.
    if (!language && Html5Profile(doc)) return;
    if (language) {
        // The first ten characters name the language.
        const char* value = language->value;
        if (value && (CompareTextNoCaseN(value, "javascript", 10) == 0 ||
                      CompareTextNoCaseN(value, "jscript", 7) == 0))
            AppendNewAttribute(doc, node, "type", "text/javascript");
        else if (value && CompareTextNoCase(value, "vbscript") == 0)
            AppendNewAttribute(doc, node, "type", "text/vbscript");
    } else {
        AppendNewAttribute(doc, node, "type", "text/javascript");
    }
    if (AttrValue* type = NodeAttrById(node, AttrType)) ReportAttributeProblem(doc, node, type, 49);
    else ReportMissingAttribute(doc, node, "type");
}

void CheckStyleAttributes(Document* doc, Node* node) {
    const AttrValue* before = NodeAttrById(node, AttrType);
    const bool needsType = !before || !before->value || before->value[0] == '\0';
    CheckEachAttribute(doc, node);
    // HTML5 style sheets are CSS unless they say otherwise.
    if (!needsType || Html5Profile(doc)) return;
    AttrValue* type = SetAttribute(doc, node, "type", "text/css");
    ReportAttributeProblem(doc, node, type, 49);
}

void CheckLinkAttributes(Document* doc, Node* node) {
    const AttrValue* rel = NodeAttrById(node, AttrRel);
    const bool isStylesheet = rel && rel->value && CompareTextNoCase(rel->value, "stylesheet") == 0;
    CheckEachAttribute(doc, node);
    if (!isStylesheet || Has(node, AttrType) || Html5Profile(doc)) return;
    AttrValue* type = AppendNewAttribute(doc, node, "type", "text/css");
    ReportAttributeProblem(doc, node, type, 49);
}

void CheckFormAttributes(Document* doc, Node* node) {
    const bool hasAction = Has(node, AttrAction);
    CheckEachAttribute(doc, node);
    // An HTML5 form without action submits to the page itself.
    if (!hasAction && !Html5Profile(doc)) ReportMissingAttribute(doc, node, "action");
}

void CheckMetaAttributes(Document* doc, Node* node) {
    const bool hasContent = Has(node, AttrContent);
    const bool hasCharset = Has(node, AttrCharset);
    CheckEachAttribute(doc, node);
    // An HTML5 meta charset declares the encoding and has no content.
    if (!hasContent && !(hasCharset && Html5Profile(doc))) ReportMissingAttribute(doc, node, "content");
}

}  // namespace plume
