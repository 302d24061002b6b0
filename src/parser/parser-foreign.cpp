// ParseForeignContent: the content of svg and math. It is built exactly as
// the input nests it, as browsers build it: no content model, no implied
// element and no attribute check apply; names get their own case back; an
// end tag closes the innermost open element of its name and the ones inside
// it. foreignObject, desc and title in SVG, annotation-xml with an HTML
// encoding and the text elements of MathML hold HTML again, which the HTML
// parsers read. An HTML start tag that cannot stand in foreign content (a
// div, a p, a table...) or an end tag of an HTML element open around it
// closes every open foreign element and goes back to the HTML parsers.
// The open elements live in a list of the Document's, not on the call
// stack, and count towards the parsers' nesting cap.
#include <cstring>

#include "base/alloc.h"
#include "base/strings.h"
#include "base/document.h"
#include "dict/foreign.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "lexer/lexer.h"
#include "lexer/istack.h"
#include "parser/parser.h"
#include "report/localize.h"

namespace plume {

namespace {

bool IsSvgTag(const TagDef* tag) { return tag == &ForeignSvgTag || tag == &ForeignSvgHtmlTag; }

bool HasNonBlankText(const Lexer* lexer, const Node* node) {
    if (node->type == CDATATag) return node->textEnd > node->textStart;
    if (node->type != TextNode) return false;
    for (uint32_t i = node->textStart; i < node->textEnd; ++i)
        if (!IsWhiteChar(static_cast<uint8_t>(lexer->text[i]))) return true;
    return false;
}

// White space that only separates elements goes, as where elements alone
// make up the content; an element that holds text keeps all of it.
void FinishForeignElement(Document* doc, Node* element) {
    bool text = false;
    for (const Node* child = element->firstChild; child && !text; child = child->next)
        text = HasNonBlankText(doc->lexer, child);
    if (text) return;
    for (Node* child = element->firstChild; child;)
        child = child->type == TextNode ? DiscardNode(doc, child) : child->next.get();
}

const AttrValue* FindAttribute(const Node* element, const char* name) {
    for (const AttrValue* attr = element->attributes; attr; attr = attr->next)
        if (attr->name && CompareTextNoCase(attr->name, name) == 0) return attr;
    return nullptr;
}

// A start tag that ends foreign content: the standard's list, and font
// with an attribute that only HTML's font has.
bool BreaksOut(const Node* token) {
    const char* name = token->elementName;
    if (IsForeignBreakoutName(name)) return true;
    return name && std::strcmp(name, "font") == 0 &&
           (FindAttribute(token, "color") || FindAttribute(token, "face") || FindAttribute(token, "size"));
}

// The TagDef of a new element below `parent` (an svg or math root or a
// foreign element), which also gives its namespace.
const TagDef* ForeignTagFor(const Node* parent, const Node* token) {
    const char* name = token->elementName;
    bool svg = IsSvgTag(parent->tag) || IsSvgRoot(parent);
    // An svg inside MathML's annotation-xml starts SVG.
    if (!svg && name && std::strcmp(name, "svg") == 0 && parent->elementName &&
        std::strcmp(parent->elementName, "annotation-xml") == 0)
        svg = true;
    if (!name) return svg ? &ForeignSvgTag : &ForeignMathTag;
    if (svg) {
        if (std::strcmp(name, "foreignobject") == 0 || std::strcmp(name, "desc") == 0 ||
            std::strcmp(name, "title") == 0)
            return &ForeignSvgHtmlTag;
        return &ForeignSvgTag;
    }
    static const char* const textElements[] = {"mi", "mn", "mo", "ms", "mtext"};
    for (const char* text : textElements)
        if (std::strcmp(name, text) == 0) return &ForeignMathHtmlTag;
    if (std::strcmp(name, "annotation-xml") == 0) {
        const AttrValue* encoding = FindAttribute(token, "encoding");
        if (encoding && encoding->value &&
            (CompareTextNoCase(encoding->value, "text/html") == 0 ||
             CompareTextNoCase(encoding->value, "application/xhtml+xml") == 0))
            return &ForeignMathHtmlTag;
    }
    return &ForeignMathTag;
}

// Style sheets and scripts keep their line ends and spaces as written: a
// line comment of a script ends at its line end. Other text is read as
// the text of inline content.
LexMode ReadMode(const Node* top) {
    const char* name = top->elementName;
    if (IsForeignTag(top->tag) && name && (std::strcmp(name, "style") == 0 || std::strcmp(name, "script") == 0))
        return LexModePre;
    return LexModeMixed;
}

// The open elements of one svg or math element, outermost (the root) first.
struct OpenForeign {
    Document* doc;
    Node** open = nullptr;
    uint32_t depth = 0;
    uint32_t capacity = 0;
    ForeignScope scope{nullptr, nullptr, nullptr};

    bool Push(Node* element) {
        if (depth == capacity) {
            const uint32_t grown = capacity == 0 ? 16 : capacity * 2;
            // The nesting cap bounds the list: at most MaxParseDepth entries.
            open = static_cast<Node**>(DocRealloc(doc, open, sizeof(Node*) * grown));
            if (!open) return false;
            capacity = grown;
            scope.open = open;
        }
        open[depth++] = element;
        return true;
    }
    Node* Top() const { return open[depth - 1]; }
    void Close(uint32_t count) {
        while (count-- > 0 && depth > 0) FinishForeignElement(doc, open[--depth]);
    }
};

// Reads the HTML content of an element that holds it again, with the
// lexer out of foreign mode. Inline elements open around the svg or math
// stay outside: they are not re-opened inside.
void ParseHtmlInsideForeign(Document* doc, Node* element, uint32_t foreignDepth) {
    Lexer* lexer = doc->lexer;
    const uint32_t savedBase = lexer->inlineBase;
    const bool savedExclude = lexer->excludeBlocks;
    lexer->inlineBase = lexer->inlineCount;
    // Blocks are welcome here whatever holds the svg or math.
    lexer->excludeBlocks = false;
    lexer->foreign = false;
    doc->openDepth += foreignDepth;
    RunElementParser(doc, element, LexModeSkipSpace);
    doc->openDepth -= foreignDepth;
    lexer->foreign = true;
    while (lexer->inlineCount > lexer->inlineBase) PopOpenInline(doc, nullptr);
    lexer->inlineBase = savedBase;
    lexer->excludeBlocks = savedExclude;
}

}  // namespace

void ParseForeignContent(Document* doc, Node* root, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    const bool savedForeign = lexer->foreign;
    const ForeignScope* savedScope = lexer->foreignScope;
    OpenForeign open{doc};
    open.scope.depth = &open.depth;
    open.scope.outer = savedScope;
    AdjustForeignAttributes(doc, root, IsSvgRoot(root));
    if (!open.Push(root)) return;
    lexer->foreign = true;
    lexer->foreignScope = &open.scope;
    // Elements opened beyond the nesting cap: kept empty, their end tags
    // consumed.
    uint32_t flattened = 0;

    Node* token;
    while (open.depth > 0 && (token = NextParserToken(doc, ReadMode(open.Top()))) != nullptr) {
        Node* top = open.Top();
        if (token->type == StartTag || token->type == StartEndTag) {
            if (BreaksOut(token)) {
                // An HTML element: the foreign content ends before it.
                FindTagForNode(doc, token);
                // Read as HTML, "<p/>" opens its paragraph as anywhere else.
                if (token->type == StartEndTag && BrowserTree(doc) && token->tag && !(token->tag->model & CM_EMPTY))
                    token->type = StartTag;
                open.Close(open.depth);
                PushBackToken(doc);
                break;
            }
            const TagDef* tag = ForeignTagFor(top, token);
            const bool svg = IsSvgTag(tag);
            token->tag = tag;
            if (svg) {
                // The fixed name has the length of the lower-case one: the
                // element's own copy takes it in place.
                if (const char* name = SvgElementName(token->elementName))
                    std::memcpy(token->elementName.get(), name, std::strlen(name));
            }
            AdjustForeignAttributes(doc, token, svg);
            InsertLastChild(top, token);
            if (token->type == StartEndTag) {
                token->closed = true;
                continue;
            }
            if (open.depth + doc->openDepth >= MaxParseDepth) {
                if (!doc->depthCapReported) {
                    doc->depthCapReported = true;
                    ReportStructureWarning(doc, top, token, MessageTooDeeplyNested);
                }
                ++flattened;
                continue;
            }
            if (!open.Push(token)) break;
            if (tag == &ForeignSvgHtmlTag || tag == &ForeignMathHtmlTag) {
                ParseHtmlInsideForeign(doc, token, open.depth - 1);
                // Closed by its own end tag, or left open by a token that
                // belongs further out (pushed back): either way it is done.
                open.Close(1);
            }
            continue;
        }
        if (token->type == EndTag) {
            if (flattened > 0 && token->tag == nullptr) {
                --flattened;
                ReleaseToken(doc, token);
                continue;
            }
            // The innermost open element of that name, in any case.
            uint32_t match = open.depth;
            const char* name = token->elementName;
            for (uint32_t i = open.depth; name && i-- > 0;) {
                if (open.open[i]->elementName && CompareTextNoCase(open.open[i]->elementName, name) == 0) {
                    match = i;
                    break;
                }
            }
            if (match < open.depth) {
                open.open[match]->closed = true;
                open.Close(open.depth - match);
                ReleaseToken(doc, token);
                continue;
            }
            // Not a foreign element's: an end tag of an HTML element open
            // around the svg or math closes all of it; any other is dropped.
            if (token->tag == nullptr) FindTagForNode(doc, token);
            if (token->tag && HasAncestorTagDef(root, token->tag)) {
                open.Close(open.depth);
                PushBackToken(doc);
                break;
            }
            ReportStructureWarning(doc, top, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type == TextNode || AcceptMiscNode(doc, top, token)) {
            if (token->type == TextNode) InsertLastChild(top, token);
            continue;
        }
        ReportStructureWarning(doc, top, token, 8);
        ReleaseToken(doc, token);
    }
    // The end of input closes whatever is still open.
    open.Close(open.depth);
    lexer->foreign = savedForeign;
    lexer->foreignScope = savedScope;
    DocFree(doc, open.open);
}

}  // namespace plume
