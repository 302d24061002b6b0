/*
 * Makes nodes and links them by hand, so a test can give a single pass exactly the tree it needs.
 * Text nodes and plain elements go through doc->lexer, while known elements are made without it.
 * PrepareForCheckers supplies a lexer to a Document that has none.
 */
#include "tree_build.h"

#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "report_capture.h"
#include "dict/tags.h"

namespace plume::testing {

// The child's own `next` is not touched, so it must already be null for the child to end the list.
void AppendChild(Node* parent, Node* child) {
    child->parent = parent;
    child->prev = parent->lastChild;
    if (parent->lastChild != nullptr) parent->lastChild->next = child;
    else parent->firstChild = child;
    parent->lastChild = child;
}

Node* NewElementNode(Document* doc, const char* name, NodeType type) {
    Node* n = CreateNode(doc, doc->lexer);
    n->type = type;
    SetElementName(doc, n, name);
    return n;
}

Node* AddTextNode(Document* doc, Node* parent, const std::string& text, NodeType type) {
    Node* n = CreateNode(doc, doc->lexer);
    n->type = type;
    // A text node holds only a range of the lexer's text, so doc->lexer must exist here: with
    // textSize at 10, "abc" gives the range 10 to 13, end excluded.
    n->textStart = doc->lexer->textSize;
    for (char b : text) AppendTextByte(doc->lexer, static_cast<uint8_t>(b));
    n->textEnd = doc->lexer->textSize;
    AppendChild(parent, n);
    return n;
}

Node* AddKnownElement(Document* doc, Node* parent, const char* name, const AttrList& attrs) {
    Node* node = CreateNode(doc, nullptr);
    node->type = StartTag;
    node->tag = LookupTag(doc, name);
    SetElementName(doc, node, name);
    for (const auto& [n, v] : attrs) AppendNewAttribute(doc, node, n, v);
    AppendChild(parent, node);
    return node;
}

std::string AttrsText(const Node* node) {
    std::string out;
    for (const AttrValue* a = node->attributes; a; a = a->next) {
        if (!out.empty()) out += ' ';
        out += a->name ? a->name : "<script>";
        if (a->value) out += std::string("=") + a->value;
    }
    return out;
}

Document* PrepareForCheckers(Document* doc) {
    doc->reportFilter = CollectReportMessage;
    doc->lexer = CreateLexer(doc);
    return doc;
}

void SetOptionValue(Document* doc, uint32_t id, uint32_t value) {
    // The id indexes option_defs directly and must be a valid one. For a boolean option, a value
    // of 5 sets true.
    if (option_defs[id].type == PlumeBoolean) SetBoolValue(doc, id, value != 0);
    else SetIntValue(doc, id, value);
}

}  // namespace plume::testing
