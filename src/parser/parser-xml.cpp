// The XML document parser: the tree is built exactly as the input nests it,
// with no content models; end tags must name the element they close, and
// white space is kept as written only where an element asks for it (else it
// is collapsed, and dropped where it only separates elements). Elements open
// deeper than the parsers' nesting cap are kept empty and their content
// joins the element at the cap, as in the HTML parsers.
#include <cstring>

#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

namespace {

bool SameName(const Node* a, const Node* b) {
    return a->elementName && b->elementName && std::strcmp(a->elementName, b->elementName) == 0;
}

// Outside preserved white space an element's content does not begin or end
// with the single space the tokeniser leaves for white space.
void TrimXmlContent(Document* doc, Node* element) {
    Lexer* lexer = doc->lexer;
    Node* first = element->firstChild;
    if (first && first->type == TextNode && first->textEnd > first->textStart &&
        lexer->text[first->textStart] == ' ') {
        ++first->textStart;
        if (first->textEnd <= first->textStart) DiscardNode(doc, first);
    }
    Node* last = element->lastChild;
    if (last && last->type == TextNode && last->textEnd > last->textStart &&
        lexer->text[last->textEnd - 1] == ' ') {
        --last->textEnd;
        if (last->textEnd <= last->textStart) DiscardNode(doc, last);
    }
}

bool IsBlankXmlText(const Lexer* lexer, const Node* node) {
    if (node->type != TextNode) return false;
    for (uint32_t i = node->textStart; i < node->textEnd; ++i)
        if (lexer->text[i] != ' ') return false;
    return true;
}

struct OpenXmlElement {
    Node* element;
    LexMode mode;
    bool hasText;   // a child is text other than white space: mixed content
    bool hasBlank;  // a child is white space only, read after another child
};

// Text right after a child is read without dropping its leading white space,
// so that in mixed content "text <i>x</i> more" keeps the space before
// "more". White space alone between children is kept only when the element
// turns out to hold text; an element of elements only loses it, as the
// skip-space reading would have dropped it.
void DropBlankXmlText(Document* doc, const OpenXmlElement& level) {
    if (level.hasText || !level.hasBlank) return;
    for (Node* child = level.element->firstChild; child;)
        child = IsBlankXmlText(doc->lexer, child) ? DiscardNode(doc, child) : child->next;
}

}  // namespace

bool PreservesWhiteSpace(Document* doc, Node* element) {
    for (const AttrValue* attr = element->attributes; attr; attr = attr->next) {
        if (attr->name && CompareText(attr->name, "xml:space") == 0)
            return attr->value && CompareTextNoCase(attr->value, "preserve") == 0;
    }
    if (!element->elementName) return false;
    // Every element of XML input shares one TagDef; the HTML element of the
    // same name tells whether its content is preformatted or raw text.
    const TagDef* named = LookupTag(doc, element->elementName);
    if (named && (named->id == TagPre || named->id == TagScript || named->id == TagStyle)) return true;
    if (FindParserForNode(doc, element) == ParsePreformatted) return true;
    return CompareTextNoCase(element->elementName, "xsl:text") == 0;
}

void ParseXmlElement(Document* doc, Node* element, LexMode mode) {
    // The open elements, innermost last; bounded by the nesting cap.
    OpenXmlElement open[MaxParseDepth];
    uint32_t depth = 0;
    // Elements opened beyond the cap: kept empty, their end tags consumed.
    uint32_t flattened = 0;
    open[depth++] = {element, PreservesWhiteSpace(doc, element) ? LexModePre : mode, false, false};

    auto finish = [doc](const OpenXmlElement& level) {
        if (level.mode == LexModePre) return;
        DropBlankXmlText(doc, level);
        TrimXmlContent(doc, level.element);
    };

    auto readMode = [](const OpenXmlElement& level) {
        const Node* last = level.element->lastChild;
        if (level.mode == LexModeSkipSpace && last && last->type != TextNode) return LexModeMixed;
        return level.mode;
    };

    Node* token;
    while (depth > 0 && (token = NextParserToken(doc, readMode(open[depth - 1]))) != nullptr) {
        OpenXmlElement& top = open[depth - 1];
        if (token->type == EndTag) {
            if (flattened > 0) {
                --flattened;
                ReleaseToken(doc, token);
                continue;
            }
            if (SameName(token, top.element)) {
                ReleaseToken(doc, token);
                top.element->closed = true;
                finish(top);
                --depth;
                continue;
            }
            ReportStructureError(doc, top.element, token, 47);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type == TextNode) {
            if (IsBlankXmlText(doc->lexer, token))
                top.hasBlank = true;
            else
                top.hasText = true;
        } else if (token->type == CDATATag && token->textEnd > token->textStart) {
            top.hasText = true;  // character data, as text is
        }
        InsertLastChild(top.element, token);
        if (token->type != StartTag) continue;
        if (depth + doc->openDepth >= MaxParseDepth) {
            if (!doc->depthCapReported) {
                doc->depthCapReported = true;
                ReportStructureWarning(doc, top.element, token, MessageTooDeeplyNested);
            }
            ++flattened;
            continue;
        }
        const LexMode childMode =
            (top.mode == LexModePre || PreservesWhiteSpace(doc, token)) ? LexModePre : top.mode;
        open[depth++] = {token, childMode, false, false};
    }
    // The end of input closes whatever is still open.
    while (depth > 0) finish(open[--depth]);
}

void ParseXmlDocument(Document* doc) {
    SetBoolValue(doc, OptInputXml, true);
    Node* root = doc->root;
    doc->openDepth = 0;
    doc->depthCapReported = false;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (token->type == EndTag) {
            ReportStructureWarning(doc, nullptr, token, 13);
            ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, root, token)) continue;
        if (AcceptTopDoctype(doc, root, token)) continue;
        if (token->type == StartEndTag) {
            InsertLastChild(root, token);
            continue;
        }
        if (token->type == StartTag) {
            InsertLastChild(root, token);
            ParseXmlElement(doc, token, LexModeSkipSpace);
            continue;
        }
        ReportStructureWarning(doc, nullptr, token, 8);
        ReleaseToken(doc, token);
    }
    if (cfgBool(doc, OptAddXmlDecl)) FixXmlDeclaration(doc);
}

}  // namespace plume
