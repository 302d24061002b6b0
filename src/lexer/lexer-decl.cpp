// The document type declaration as the tokeniser reads it: root element
// name, PUBLIC and SYSTEM identifiers as attributes, the internal subset as
// a text child; and the version its public identifier names.
#include <cassert>
#include <cstring>
#include "base/alloc.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// A DOCTYPE is read one character at a time by a state machine whose states are these parts. Each
// character goes into the lexer's text before the current part judges it, so a name, keyword,
// string or subset is a stretch between two offsets in that text. The results gather in one node,
// and the functions after the parser learn about the declaration only from that node's name and
// attributes.
enum DoctypePart { DoctypeName, DoctypeBetween, DoctypeKeyword, DoctypeString, DoctypeSubset };

// The half-built node is released with the warning, and the null result lets the parser end in one
// statement.
Node* DiscardDoctype(Document* doc, Node* node) {
    ReportStructureWarning(doc, nullptr, nullptr, 35);
    ReleaseNodeChain(doc, node);
    return nullptr;
}

}  // namespace

Node* ParseDoctypeDeclaration(Document* doc) {
    Lexer* lexer = doc->lexer;
    Node* node = CreateMarkupToken(doc, DocTypeTag);
    lexer->lastWasWhite = false;

    // Reading must start at the root name: a white character in first place would end this part
    // with no name, and the declaration would be dropped at its '>'.
    DoctypePart part = DoctypeName;
    bool publicKeyword = false;   // a keyword other than SYSTEM came first
    uint32_t strings = 0;
    Char delimiter = 0;
    uint32_t itemStart = lexer->textSize;
    // The identifiers are appended at the list's end without walking it: a
    // declaration may hold any number of quoted strings.
    AttrValue* lastString = nullptr;

    for (;;) {
        Char c = LexReadChar(doc);
        if (c == EndOfStream) return DiscardDoctype(doc, node);

        // White is folded inside quoted strings too, so an identifier broken over two lines comes
        // out with one space and can match the table. The subset keeps its white as written.
        if (part != DoctypeSubset) {
            if (c == '\n') c = ' ';
            if (IsWhiteChar(c)) {
                if (lexer->lastWasWhite) continue;
                lexer->lastWasWhite = true;
            } else {
                lexer->lastWasWhite = false;
            }
        }
        // Taken before the append, so an item can end here without the character that closed it.
        const uint32_t charStart = lexer->textSize;
        AppendTextChar(lexer, c);

        switch (part) {
            case DoctypeName:
                if (IsWhiteChar(c) || c == '>' || c == '[') {
                    if (charStart > itemStart) {
                        AdoptElementName(doc, node, DupTextN(doc, lexer->text + itemStart, charStart - itemStart));
                    }
                    // The closing character leaves the text and goes back to the stream, because
                    // DoctypeBetween has to read it again to act on it.
                    if (c == '>' || c == '[') {
                        TruncateText(lexer, charStart);
                        LexUngetChar(doc, c);
                    }
                    part = DoctypeBetween;
                }
                break;

            case DoctypeBetween:
                if (ToUpperChar(c) == 'P' || ToUpperChar(c) == 'S') {
                    part = DoctypeKeyword;
                    itemStart = charStart;
                } else if (c == '"' || c == '\'') {
                    part = DoctypeString;
                    delimiter = c;
                    itemStart = lexer->textSize;
                } else if (c == '[') {
                    part = DoctypeSubset;
                    itemStart = lexer->textSize;
                } else if (c == '>') {
                    node->textEnd = charStart;
                    if (AttrValue* system = NodeAttrByName(node, "SYSTEM")) {
                        CheckUrlValue(doc, node, system);
                    }
                    // Judged only at the '>', so a rejected declaration has been read to its end
                    // and none of it remains to be taken as page text.
                    if (node->elementName == nullptr || !IsValidXmlId(node->elementName)) {
                        return DiscardDoctype(doc, node);
                    }
                    return node;
                }
                break;

            case DoctypeKeyword:
                if (IsWhiteChar(c) || c == '>') {
                    bool system = charStart - itemStart == 6 &&
                                  CompareTextNoCaseN(lexer->text + itemStart, "SYSTEM", 6) == 0;
                    if (!system) publicKeyword = true;
                    if (c == '>') {
                        TruncateText(lexer, charStart);
                        LexUngetChar(doc, c);
                    }
                    part = DoctypeBetween;
                }
                break;

            case DoctypeString:
                if (c == delimiter) {
                    // For PUBLIC "-//W3C//DTD HTML 4.01//EN" "strict.dtd" the count is 0 at the
                    // first string, which becomes PUBLIC, and 1 at the second, which becomes
                    // SYSTEM. Without a keyword the first string is SYSTEM as well.
                    const char* name = publicKeyword && strings == 0 ? "PUBLIC" : "SYSTEM";
                    ++strings;
                    char* value = DupTextN(doc, lexer->text + itemStart, charStart - itemStart);
                    AttrValue* attr = CreateAttribute(doc);
                    attr->name = DupText(doc, name);
                    attr->value = value;
                    attr->quote = delimiter;
                    attr->def = FindAttrDef(doc, attr);
                    lastString = AppendAttributeToList(&node->attributes, attr, lastString);
                    part = DoctypeBetween;
                }
                break;

            case DoctypeSubset:
                if (c == ']') {
                    Node* subset = CreateNode(doc, lexer);
                    subset->type = TextNode;
                    subset->textStart = itemStart;
                    subset->textEnd = charStart;
                    subset->parent = node;
                    if (node->lastChild) {
                        node->lastChild->next = subset;
                        subset->prev = node->lastChild;
                    } else {
                        node->firstChild = subset;
                    }
                    node->lastChild = subset;
                    // The flag was not kept up inside the subset; clearing it keeps the first
                    // white after ']'.
                    lexer->lastWasWhite = false;
                    part = DoctypeBetween;
                }
                break;
        }
    }
}

bool IsHtml5Doctype(const Node* doctype) {
    if (!doctype->elementName || CompareTextNoCase(doctype->elementName, "html") != 0) return false;
    if (NodeAttrByName(doctype, "PUBLIC")) return false;
    const AttrValue* systemId = NodeAttrByName(doctype, "SYSTEM");
    return !systemId || (systemId->value && CompareTextNoCase(systemId->value, "about:legacy-compat") == 0);
}

// Answers 0 both for a missing public identifier and for one the table does not list. An XHTML
// identifier also switches the output options, so the call changes more than the node.
Versions RecordDoctypeVersion(Document* doc, Node* doctype) {
    AttrValue* publicId = NodeAttrByName(doctype, "PUBLIC");
    if (publicId == nullptr || publicId->value == nullptr) return 0;
    Versions version = VersionFromPublicId(publicId->value);
    if (version & VersXHTML) {
        SetBoolValue(doc, OptOutputXml, true);
        SetBoolValue(doc, OptOutputXhtml, true);
        doc->lexer->isXhtml = true;
    }
    // A listed identifier takes the table's spelling; one the table does not
    // know is kept as written, so that the declaration can still be printed.
    const char* spelling = version ? PublicIdForVersion(version) : nullptr;
    if (spelling) {
        // Rows that share a version share the first one's spelling: "-//W3C//DTD HTML 3.2
        // Final//EN" becomes "-//W3C//DTD HTML 3.2//EN".
        char* value = DupText(doc, spelling);
        DocFree(doc, publicId->value);
        publicId->value = value;
    }
    return version;
}

}  // namespace plume
