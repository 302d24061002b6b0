// The XML printer: element content is indented unless the element holds
// text or preserves white space; empty elements end in " />". Text, tags,
// attributes, special nodes and escaping are the HTML printer's.
//
// Inside mixed content (an element that holds text, and everything below
// it) white space is part of the document: nothing is added there, neither a
// line break before a child element or comment nor a break point after a
// start tag; only the text's own spaces may become line breaks.
//
// Like the HTML printer it walks the tree with a work stack, never by
// recursion.
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "print/pprint.h"

namespace plume {

namespace {

struct XmlFrame {
    Node* node;
    Node* next;            // next child to print
    uint32_t mode;         // the element's own (its end tag's)
    uint32_t childMode;
    uint32_t indent;       // the element's own indentation
    uint32_t childIndent;
    bool elementOnly;      // content on lines of its own
    bool inMixed;          // the children sit in mixed content
    // ShouldIndentContent of the element, worked out once for the
    // attributes of its children under "indent-attributes" (known).
    bool indentKnown;
    bool indentContent;
};

using XmlStack = PrintStack<XmlFrame>;

bool HasTextChild(const Node* node) {
    for (const Node* c = node->firstChild; c != nullptr; c = c->next)
        if (c->type == TextNode) return true;
    return false;
}

void EnterXmlNode(Document* doc, XmlStack& stack, uint32_t mode, uint32_t indent, Node* node, bool inMixed) {
    if (inMixed && (node->type == CommentTag || node->type == ProcInsTag || node->type == CDATATag)) {
        PrintMarkupInText(doc, indent, node);
        return;
    }
    switch (node->type) {
    case TextNode: PrintText(doc, mode, indent, node); return;
    case CommentTag:
        CondFlushLine(doc, indent);
        PrintComment(doc, indent, node);
        return;
    case RootNode: stack.Push({node, node->firstChild, mode, mode, indent, indent, false, false, false, false}); return;
    case DocTypeTag: PrintDoctype(doc, indent, node); return;
    case ProcInsTag: PrintProcInstr(doc, indent, node); return;
    case XmlDecl: PrintXmlDecl(doc, indent, node); return;
    case CDATATag: PrintCDataSection(doc, indent, node); return;
    case SectionTag: PrintMarkedSection(doc, indent, node); return;
    case AspTag: PrintAspBlock(doc, indent, node); return;
    case JsteTag: PrintJsteBlock(doc, indent, node); return;
    case PhpTag: PrintPhpBlock(doc, indent, node); return;
    default: break;
    }

    // In mixed content a start tag is printed as in preformatted text, which
    // notes no break point after it.
    const uint32_t tagMode = inMixed ? mode | PrintMode::PrintPreformatted : mode;
    if (HasContentModel(node, CM_EMPTY) || (node->type == StartEndTag && !cfgBool(doc, OptOutputXhtml))) {
        if (!inMixed) CondFlushLine(doc, indent);
        PrintStartTag(doc, tagMode, indent, node);
        return;
    }
    // Only the attributes of the children ask it.
    const bool indentKnown = cfgBool(doc, OptIndentAttributes) && node->firstChild != nullptr;
    const bool indentContent = indentKnown && ShouldIndentContent(doc, node);
    // The content of an element that preserves white space is printed as it
    // stands: no line is wrapped, indented or broken before a child there.
    const bool preserves = (mode & PrintMode::PrintPreformatted) == 0 && PreservesWhiteSpace(doc, node);
    const uint32_t contentMode = preserves ? mode | PrintMode::PrintPreformatted | PrintMode::PrintNoWrap : mode;
    if (inMixed) {
        PrintStartTag(doc, tagMode, indent, node);
        stack.Push({node, node->firstChild, mode, contentMode, indent, indent, false, true, indentKnown, indentContent});
        return;
    }

    bool mixed = HasTextChild(node);
    CondFlushLine(doc, indent);
    uint32_t childIndent;
    if (preserves) {
        // Such an element and its content start at the left margin (the line
        // is empty after the flush above), on lines of their own.
        indent = 0;
        childIndent = 0;
        mixed = false;
        doc->printBuffer.indents[0].spaces = 0;
    } else {
        childIndent = mixed ? indent : indent + cfg(doc, OptIndentSpaces);
    }
    // A mixed element's content follows its start tag as it stands: no break
    // point after the tag.
    PrintStartTag(doc, mixed ? mode | PrintMode::PrintPreformatted : mode, indent, node);
    bool elementOnly = !mixed && node->firstChild != nullptr;
    if (elementOnly) {
        if (preserves)
            EndLineBeforeVerbatim(doc);
        else
            FlushLine(doc, childIndent);
    }
    stack.Push({node, node->firstChild, mode, contentMode, indent, childIndent, elementOnly, mixed || preserves,
                indentKnown, indentContent});
}

void LeaveXmlNode(Document* doc, const XmlFrame& f) {
    if (f.node->type == RootNode) return;
    if (f.elementOnly) {
        CondFlushLine(doc, f.indent);
        // The last child may have filled its line and flushed it at its own
        // indentation: the end tag still starts at the element's.
        if (doc->printBuffer.lineLength == 0) doc->printBuffer.indents[0].spaces = static_cast<int32_t>(f.indent);
    }
    WriteEndTag(doc, f.mode, f.indent, f.node);
}

}  // namespace

void PrintXmlTree(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    if (node == nullptr) return;
    PrintBatch batch(doc);
    PrintScope scope(&doc->printBuffer);
    XmlStack stack(doc);
    EnterXmlNode(doc, stack, mode, indent, node, false);
    while (!stack.Empty()) {
        XmlFrame& top = stack.Top();
        Node* child = top.next;
        if (child == nullptr) {
            XmlFrame done = top;
            stack.Pop();
            LeaveXmlNode(doc, done);
            continue;
        }
        top.next = child->next;
        uint32_t childIndent = top.childIndent;
        uint32_t childMode = top.childMode;
        bool inMixed = top.inMixed;
        doc->printBuffer.contentOf = top.indentKnown ? top.node : nullptr;
        doc->printBuffer.contentIndented = top.indentContent;
        EnterXmlNode(doc, stack, childMode, childIndent, child, inMixed);  // top may be stale after this
    }
}

}  // namespace plume
