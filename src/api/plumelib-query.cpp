// Tree, attribute, callback and counter accessors of the query interface.
// Each checks its object and answers the neutral value when it is absent; the
// Nodes and AttrValues handed out are the Document's own.
#include <plume/plume.h>

#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "print/pprint.h"
#include "io/streamio.h"
#include "dict/tags.h"
#include "report/localize.h"

namespace plume {

// ---- Options the option table does not answer alone ----------------------------

const char* GetOptionEncodingWord(Document* doc, uint32_t id) {
    // With no Document the answer is the word for value 0, while an out-of-range id below gives
    // nullptr, so the two cases stay distinguishable.
    if (!doc) return EncodingOptionWord(0);
    // Checked before cfg is asked, so only ids below N_PLUME_OPTIONS reach the option lookup.
    if (id >= N_PLUME_OPTIONS) return nullptr;
    const int32_t value = static_cast<int32_t>(cfg(doc, id));
    // The automatic value is named here for the input encoding alone; for other ids the same
    // number goes to EncodingOptionWord like any other value.
    if (id == OptInputEncoding && value == EncodingAuto) return "auto";
    return EncodingOptionWord(value);
}

// The iterator is the address of the list's first TagDef in disguise, so an absent Document and an
// empty list both start at 0.
OptionIterator FirstDeclaredTag(Document* doc) {
    return doc ? reinterpret_cast<OptionIterator>(doc->tagDict.declaredTags) : 0;
}

const char* NextDeclaredTagForOption(Document* doc, uint32_t optId, OptionIterator* iter) {
    if (!doc || !iter) return nullptr;
    uint32_t kind = TagKindOfOption(optId);
    // Kind 0 marks an option that names no tag kind; the caller's iterator is left where it was.
    if (kind == 0) return nullptr;
    const TagDef* at = reinterpret_cast<const TagDef*>(*iter);
    // The callee moves the local cursor, and storing it back lets the next call resume there.
    // Since the iterator is a bare TagDef address, that entry must stay alive between calls.
    const char* name = NextDeclaredTag(kind, &at);
    *iter = reinterpret_cast<OptionIterator>(at);
    return name;
}

// ---- Callbacks and counters ------------------------------------------------------

bool SetOptionHook(Document* doc, OptionHookCallback hook) {
    if (!doc) return false;
    // One slot per Document: a new hook replaces the earlier one, and null clears it.
    doc->optionHook = hook;
    return true;
}

bool SetReportFilter(Document* doc, ReportFilterCallback filter) {
    if (!doc) return false;
    doc->reportFilter = filter;
    return true;
}

uint32_t ReportCode(Document* doc) {
    if (!doc || !doc->reportFormat) return 0;  // no report is being filtered
    // A code already recorded for the report wins; only when it is 0 is the code looked up from
    // the format text. CollectFinding in repair.cpp relies on this while its filter runs.
    return doc->reportCode ? doc->reportCode : FindMessageCode(doc->reportFormat);
}

// In these four counters -1 means no Document, which keeps it apart from a real count of 0.
int32_t ErrorCount(Document* doc) { return doc ? doc->errorCount : -1; }
int32_t WarningCount(Document* doc) { return doc ? doc->warningCount : -1; }
int32_t AccessWarningCount(Document* doc) { return doc ? doc->accessReportCount : -1; }
int32_t ConfigErrorCount(Document* doc) { return doc ? doc->configReportCount : -1; }

// ---- Tree ----------------------------------------------------------------------

Node* GetRoot(Document* doc) { return doc ? doc->root : nullptr; }
Node* GetHtml(Document* doc) { return doc ? FindHtmlElement(doc) : nullptr; }
Node* GetHead(Document* doc) { return doc ? FindHeadElement(doc) : nullptr; }
Node* GetBody(Document* doc) { return doc ? FindBodyElement(doc) : nullptr; }

// The navigation accessors take a present Node, as the interface requires;
// an absent one still answers absent rather than faulting.
Node* GetParent(Node* node) { return node ? node->parent.get() : nullptr; }
Node* GetFirstChild(Node* node) { return node ? node->firstChild.get() : nullptr; }
Node* GetNextSibling(Node* node) { return node ? node->next.get() : nullptr; }
Node* GetPrevSibling(Node* node) { return node ? node->prev.get() : nullptr; }

// An absent Node answers RootNode, the same as a real root, so callers that must tell them apart
// test the pointer first.
NodeType GetNodeType(Node* node) { return node ? node->type : RootNode; }
uint32_t GetNodeLine(Node* node) { return node ? node->line : 0; }
uint32_t GetNodeColumn(Node* node) { return node ? node->column : 0; }
const char* GetNodeName(Node* node) { return node ? node->elementName.get() : nullptr; }

bool NodeHasText(Document* doc, Node* node) {
    if (!doc || !node) return false;
    return HasVisibleText(doc, node);
}

// Prints the subtree by pointing the Document's output at a temporary stream over the buffer,
// using the Document's own encoding and newline options. True means that stream was made and the
// printers ran; their outcome is not checked.
bool NodeGetText(Document* doc, Node* node, Buffer* buffer) {
    if (!doc || !node || !buffer) return false;
    StreamOut* out = NewBufferStreamOut(doc, buffer, static_cast<EncodingId>(cfg(doc, OptOutputEncoding)),
                                        static_cast<NewlineStyle>(cfg(doc, OptNewline)));
    // Leaving here is harmless to the Document, as docOut has not been changed yet.
    if (!out) return false;
    StreamOut* saved = doc->docOut;
    doc->docOut = out;
    // The XML printer is used only for plain XML output; with XHTML also on, PrintTree does the
    // work.
    if (cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml))
        PrintXmlTree(doc, 0, 0, node);
    else
        PrintTree(doc, 0, 0, node);
    // Must come before docOut is restored, or text still pending in the print buffer would miss
    // the caller's buffer.
    FlushLine(doc, 0);
    // Restored before the stream is deleted so that docOut never dangles; ReleaseDocument also
    // asserts that it is null.
    doc->docOut = saved;
    DeleteStreamOut(doc, out);
    return true;
}

bool NodeIsProprietary(Document* doc, Node* node) {
    (void)doc;
    // An absent Node counts as proprietary, unlike the false that NodeHasText gives.
    if (!node) return true;
    switch (node->type) {
        case RootNode:
        case DocTypeTag:
        case CommentTag:
        case ProcInsTag:
        case TextNode:
        case CDATATag:
        case XmlDecl:
            return false;
        case StartTag:
        case EndTag:
        case StartEndTag:
            // An element without a dictionary entry counts as proprietary. Otherwise one bit
            // decides: a versions mask holding VersProprietary together with other bits still
            // answers true.
            return !node->tag || (node->tag->versions & VersProprietary) != 0;
        case SectionTag:
        case AspTag:
        case JsteTag:
        case PhpTag:
            return true;
    }
    return true;
}

// TagUnknown covers both an absent Node and one without a dictionary entry.
uint32_t NodeTagId(Node* node) { return node && node->tag ? node->tag->id : TagUnknown; }

// ---- Attributes -------------------------------------------------------------------

AttrValue* FirstAttribute(Node* node) { return node ? node->attributes.get() : nullptr; }
AttrValue* NextAttribute(AttrValue* attr) { return attr ? attr->next : nullptr; }
const char* AttributeName(AttrValue* attr) { return attr ? attr->name : nullptr; }
// Null can mean an absent attribute or one whose value is itself null.
const char* AttributeValue(AttrValue* attr) { return attr ? attr->value : nullptr; }
uint32_t AttributeId(AttrValue* attr) { return attr && attr->def ? attr->def->id : AttrUnknown; }

bool AttributeIsProprietary(AttrValue* attr) {
    // Same rule as for elements: no definition, or the proprietary bit set among others, answers
    // true.
    return !attr || !attr->def || (attr->def->versions & VersProprietary) != 0;
}

}  // namespace plume
