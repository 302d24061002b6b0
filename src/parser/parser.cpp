// Parser framework: the dispatch to the element parsers with the nesting cap,
// placement of misc nodes, moves and coercion, tree editing, the predicates
// the parsers share, and the clean-ups applied when an element ends (space
// trimming, pruning of empty elements).
#include "parser/parser.h"

#include <cassert>
#include <cstring>

#include "base/alloc.h"
#include "dict/styles.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer-dbg.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

// ---- Small helpers ------------------------------------------------------------------

void ReleaseToken(Document* doc, Node* node) {
    if (!node) return;
    // A token is never linked; release it alone, not a chain of siblings.
    assert(node->next == nullptr);
    ReleaseNodeChain(doc, node);
}

void NoteBadForm(Document* doc) { doc->formFlags = 1; }

// ---- Token reading and dispatch ---------------------------------------------------------

Node* NextParserToken(Document* doc, LexMode mode) {
    if (doc->tokenReadLimit != 0 && doc->tokenReads >= doc->tokenReadLimit) return nullptr;
    ++doc->tokenReads;
    return NextTokenTraced(doc, mode);
}

bool TokenLeftUnread(Document* doc, const Node* token, uint64_t readsBefore) {
    const Lexer* lexer = doc->lexer;
    return lexer && lexer->pushed && lexer->token == token && doc->tokenReads == readsBefore + 1;
}

// Parsers that read their content without opening further elements; they
// may run even at the nesting cap.
static bool IsLeafParser(ParserFn parser) {
    return parser == ParseEmptyContent || parser == ParseScriptContent ||
           parser == ParseTitleContent || parser == ParsePlainTextContent ||
           parser == ParseKeptContent || parser == ParseRcdataContent;
}

// At the nesting cap the element keeps no content of its own. When its
// caller pushed a token back for it (an inferred element such as an implied
// tr or li), that token is taken here, so the caller cannot infer the same
// element again for the same token for ever.
static void TakePushedTokenAtCap(Document* doc, Node* element, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !lexer->pushed) return;
    Node* token = NextParserToken(doc, mode);
    if (!token) return;
    if (token->type == TextNode || IsElement(token)) {
        InsertLastChild(element, token);
    } else if (!AcceptMiscNode(doc, element, token)) {
        ReportStructureWarning(doc, element, token, 8);
        ReleaseToken(doc, token);
    }
}

void RunElementParser(Document* doc, Node* element, LexMode mode) {
    ParserFn parser = element->tag ? Html5ParserFor(doc, element) : nullptr;
    if (!parser) return;
    // An element of the root (html) starts a document's parse: nothing is
    // open above it, and the cap may be reported again for this document.
    if (element->parent == doc->root) {
        doc->openDepth = 0;
        doc->depthCapReported = false;
    }
    if (doc->openDepth >= MaxParseDepth && !IsLeafParser(parser)) {
        if (!doc->depthCapReported) {
            doc->depthCapReported = true;
            ReportStructureWarning(doc, element, element, MessageTooDeeplyNested);
        }
        TakePushedTokenAtCap(doc, element, mode);
        return;
    }
    ++doc->openDepth;
    parser(doc, element, mode);
    --doc->openDepth;
}

void ParseChildElement(Document* doc, Node* element, LexMode mode) {
    Lexer* lexer = doc->lexer;
    const TagDef* tag = element->tag;
    if (tag && (tag->model & CM_EMPTY)) {
        lexer->lastWasWhite = false;
        if (!tag->parser) return;
    } else if (!(tag && (tag->model & CM_INLINE))) {
        lexer->pendingSpace = false;
    }
    if (tag && tag->parser && element->type != StartEndTag) RunElementParser(doc, element, mode);
}

bool AcceptTopDoctype(Document* doc, Node* root, Node* node) {
    if (node->type != DocTypeTag) return false;
    if (FindDoctypeNode(doc)) {
        ReportStructureWarning(doc, nullptr, node, 8);
        ReleaseToken(doc, node);
    } else {
        InsertLastChild(root, node);
    }
    return true;
}

bool AcceptMiscNode(Document* doc, Node* element, Node* node) {
    switch (node->type) {
    case CommentTag:
    case ProcInsTag:
    case CDATATag:
    case SectionTag:
    case AspTag:
    case JsteTag:
    case PhpTag:
        InsertLastChild(element, node);
        return true;
    case XmlDecl: {
        Node* root = doc->root;
        if (!(root->firstChild && root->firstChild->type == XmlDecl)) {
            InsertFirstChild(root, node);
            return true;
        }
        break;
    }
    default:
        break;
    }
    if ((node->type == StartTag || node->type == StartEndTag) && node->tag && node->tag->id == 0 &&
        (node->tag->model & CM_EMPTY) && (node->tag->versions & VersProprietary)) {
        InsertLastChild(element, node);
        return true;
    }
    return false;
}

// Once the body is open a browser leaves a head element where it stands:
// a style or script in a table part stays there, anything else the table
// cannot hold goes before the table.
static bool KeepInBody(Document* doc, Node* element, Node* node) {
    if (!BrowserTree(doc) || !IsElement(node) || !element || !element->tag) return false;
    if (!NodeHasTag(element, TagBody) && !HasAncestorTag(element, TagBody)) return false;
    const bool tablePart = NodeHasTag(element, TagTable) || HasContentModel(element, CM_ROWGP) ||
                           NodeHasTag(element, TagTr);
    if (tablePart && !NodeHasTag(node, TagScript) && !NodeHasTag(node, TagStyle)) {
        Node* table = element;
        while (table->parent && !NodeHasTag(table, TagTable)) table = table->parent;
        InsertBefore(table, node);
    } else {
        InsertLastChild(element, node);
    }
    if (node->tag && node->tag->parser) ParseChildElement(doc, node, LexModeSkipSpace);
    return true;
}

void MoveToHeadElement(Document* doc, Node* element, Node* node) {
    UnlinkNode(node);
    if (KeepInBody(doc, element, node)) return;
    if (IsElement(node)) {
        ReportStructureWarning(doc, element, node, 11);
        Node* head = FindHeadElement(doc);
        assert(head != NULL);
        InsertLastChild(head, node);
        if (node->tag && node->tag->parser) ParseChildElement(doc, node, LexModeSkipSpace);
    } else {
        ReportStructureWarning(doc, element, node, 8);
        ReleaseToken(doc, node);
    }
}

void MoveToBody(Document* doc, Node* node) {
    Node* body = FindBodyElement(doc);
    if (!body) return;
    UnlinkNode(node);
    InsertLastChild(body, node);
}

void CoerceElement(Document* doc, Node* element, uint32_t tagId, bool obsolete, bool unexpected) {
    const TagDef* tag = FindTagById(tagId);
    assert(tag != nullptr);
    // The reports name the new element through a node of its own.
    Node* named = CreateImpliedElement(doc, tagId);
    if (obsolete)
        ReportStructureNote(doc, element, named, 20);
    else if (unexpected)
        ReportStructureWarning(doc, element, named, 84);
    else
        ReportReplacement(doc, element, named, 83);
    ReleaseNodeChain(doc, named);

    element->priorTagId = element->tag != nullptr ? static_cast<uint16_t>(element->tag->id) : 0;
    element->tag = tag;
    element->type = StartTag;
    element->implied = true;
    BorrowElementName(doc, element, tag->name);
}

void StyleInferredList(Document* doc, Node* ul) {
    if (!cfgBool(doc, OptDecorateInferredUl)) return;
    static const char* const indent = "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";
    if (cfgBool(doc, OptClean))
        AddClassForStyle(doc, ul, indent);
    else
        AddInlineStyle(doc, ul, indent);
}

// ---- Predicates -------------------------------------------------------------------------------

bool IsInsidePreformatted(const Node* node) {
    if (!node) return false;
    for (const Node* p = node->parent; p; p = p->parent)
        if (p->tag && p->tag->parser == ParsePreformatted) return true;
    return false;
}

void TakeStrayParagraphEnd(Document* doc, Node* parent, Node* token) {
    token->type = StartEndTag;
    if (BrowserTree(doc)) {
        ReportStructureWarning(doc, parent, token, 15);
        token->implied = false;
    } else {
        token->implied = true;
    }
}

bool IsBlankText(const Lexer* lexer, const Node* node) {
    if (!node || node->type != TextNode) return false;
    if (node->textEnd <= node->textStart) return true;
    return node->textEnd - node->textStart == 1 && lexer && lexer->text[node->textStart] == ' ';
}

static bool HasAttributeNamed(const Node* node, const char* name) {
    for (const AttrValue* a = node->attributes; a; a = a->next)
        if (a->name && std::strcmp(a->name, name) == 0) return true;
    return false;
}

// Elements a browser draws even without content: a bullet, a cell, a
// control, a frame or a media box keeps its place on the page.
static bool DrawnWhenEmpty(uint32_t id) {
    switch (id) {
    case TagLi: case TagDt: case TagDd: case TagTd: case TagTh: case TagCaption:
    case TagOption: case TagSelect: case TagButton: case TagTextarea: case TagFieldset:
    case TagIframe: case TagObject: case TagApplet: case TagEmbed:
    case TagCanvas: case TagVideo: case TagAudio: case TagProgress: case TagMeter:
        return true;
    default:
        return false;
    }
}

// The empty elements the HTML5 profile still trims: phrasing and plain
// blocks that draw nothing without content. Any other element a page wrote
// empty (a table, a form, a pre, a script, an optgroup) stays, as a
// browser builds it.
static bool DrawsNothingWhenEmpty(uint32_t id) {
    switch (id) {
    case TagA: case TagAbbr: case TagAcronym: case TagB: case TagBdo: case TagBig: case TagCite:
    case TagCode: case TagDel: case TagDfn: case TagDiv: case TagEm: case TagFont: case TagI: case TagIns:
    case TagKbd: case TagP: case TagQ: case TagS: case TagSamp: case TagSmall: case TagSpan: case TagStrike:
    case TagStrong: case TagSub: case TagSup: case TagTt: case TagU: case TagVar:
        return true;
    default:
        return false;
    }
}

// Attributes by which a style sheet or a script finds an element: an empty
// element that carries one is there to be drawn or filled (an icon's
// <i class>, a placeholder's id, a bar drawn by its style).
static bool CarriesHandle(const Node* node) {
    for (const AttrValue* a = node->attributes; a; a = a->next) {
        const char* n = a->name;
        if (!n) continue;
        if (CompareTextNoCase(n, "class") == 0 || CompareTextNoCase(n, "id") == 0 ||
            CompareTextNoCase(n, "style") == 0 || CompareTextNoCase(n, "role") == 0 ||
            CompareTextNoCaseN(n, "aria-", 5) == 0 || CompareTextNoCaseN(n, "data-", 5) == 0)
            return true;
    }
    return false;
}

// Whether the element is all its parent holds, white space aside: the rules
// of a style sheet that name the parent then draw it (a label's bars, a
// button's icon). Only the neighbours are looked at, so that a parent of
// many empty children costs no more than one.
// Preformatted text keeps its line ends as text: one written after the
// element is white space too.
static bool IsWhiteText(const Lexer* lexer, const Node* node) {
    if (!node || node->type != TextNode) return false;
    if (node->textEnd <= node->textStart) return true;
    if (!lexer || !lexer->text) return false;
    for (uint32_t i = node->textStart; i < node->textEnd; ++i)
        if (!IsWhiteChar(static_cast<uint8_t>(lexer->text[i]))) return false;
    return true;
}

static bool SoleContent(const Lexer* lexer, const Node* node) {
    const Node* prev = node->prev;
    if (prev && IsWhiteText(lexer, prev)) prev = prev->prev;
    const Node* next = node->next;
    if (next && IsWhiteText(lexer, next)) next = next->next;
    return prev == nullptr && next == nullptr;
}

bool IsPrunable(Document* doc, Node* element) {
    if (element->type == TextNode) return true;
    if (element->firstChild || !element->tag) return false;
    const TagDef* tag = element->tag;
    // A page of frames keeps its frameset though it holds none: without it
    // the next read would give the page an empty body instead. One left
    // inside a body is no page of frames and goes, as the next read drops it.
    if (tag->id == TagFrameset && SettlesInOneRun(doc)) return !(element->parent && NodeHasTag(element->parent, TagHtml));
    // The clean-up writes a nobr as its content alone: an empty one is
    // nothing in the output, and what holds only it is empty when read again.
    if (tag->id == TagNobr && cfgBool(doc, OptClean) && SettlesInOneRun(doc)) return true;
    // An anchor re-opened after a block that a new anchor ends at once: a
    // browser re-opens none there.
    if (tag->id == TagA && element->implied && BrowserTree(doc)) return true;
    if (element->attributes && ((tag->model & CM_BLOCK) || tag->id == TagA)) return false;
    if (tag->id == TagP && !cfgBool(doc, OptDropEmptyParas)) return false;
    // A browser keeps every paragraph the page opens, even one the next block
    // closes at once ("<p><ol>") or one of white space only: it takes its
    // margin, and later paragraphs keep their place among their siblings.
    if (tag->id == TagP && !element->implied && BrowserTree(doc)) return false;
    if (tag->model & (CM_ROW | CM_EMPTY)) return false;
    if (tag->id == TagTr && BrowserTree(doc)) return false;  // kept empty, as a browser keeps it
    if (tag->parser == ParseForeignContent) return false;  // an empty svg or math still takes its place
    // An HTML5 page uses empty elements on purpose: an icon's <i class>, an
    // <option value> of a datalist, a <canvas> or <video> filled by script.
    // A frameset that found itself in the body is none a browser builds.
    if (Html5Profile(doc) && (element->attributes || tag->versions == VersHTML5 ||
                              (!element->implied && !DrawsNothingWhenEmpty(tag->id) &&
                               !(tag->id == TagFrameset && HasAncestorTag(element, TagBody)))))
        return false;
    if (cfgBool(doc, OptKeepDrawnEmpty) &&
        (DrawnWhenEmpty(tag->id) || CarriesHandle(element) ||
         (element->parent && element->parent->tag && SoleContent(doc->lexer, element) &&
          CarriesHandle(element->parent))))
        return false;
    switch (tag->id) {
    case TagApplet:
    case TagObject:
    case TagTitle:
    case TagIframe:
    case TagTextarea:
        return false;
    case TagScript:
        if (HasAttributeNamed(element, "src")) return false;
        break;
    default:
        break;
    }
    if (HasAttributeNamed(element, "id") || HasAttributeNamed(element, "name") ||
        HasAttributeNamed(element, "datafld"))
        return false;
    if (tag->id == 0 || tag->id == TagBody || tag->id == TagHead || tag->id == TagColgroup) return false;
    return true;
}

// ---- Space trimming -------------------------------------------------------------------------------

static bool TextEndsWithSpace(const Lexer* lexer, const Node* text) {
    return text->textEnd > text->textStart && lexer->text[text->textEnd - 1] == ' ';
}

// Gives the text node one more trailing space. Its bytes are copied to the
// end of the buffer first unless they already end the buffer, since the byte
// after its range belongs to other text.
static void AppendSpaceToText(Lexer* lexer, Node* text) {
    if (text->textEnd != lexer->textSize) {
        uint32_t start = lexer->textSize;
        for (uint32_t i = text->textStart; i < text->textEnd; ++i)
            AppendTextByte(lexer, static_cast<uint8_t>(lexer->text[i]));
        text->textStart = start;
        text->textEnd = lexer->textSize;
    }
    AppendTextByte(lexer, ' ');
    text->textEnd = lexer->textSize;
}

// With keep-inline-spaces a space at the edge of an inline element is part
// of the element's text (what a link underlines, what a script or a
// selector reads), so it stays where it was read. A field's text is the
// control's own and is trimmed either way.
static bool KeepsEdgeSpaces(Document* doc, const Node* element) {
    return cfgBool(doc, OptKeepInlineSpaces) && IsInlineElement(element) && !HasContentModel(element, CM_FIELD);
}

void TrimLeadingSpace(Document* doc, Node* element, Node* text) {
    Lexer* lexer = doc->lexer;
    if (!lexer || text->textEnd <= text->textStart || lexer->text[text->textStart] != ' ') return;
    if (KeepsEdgeSpaces(doc, element)) return;
    if (IsInlineElement(element) && !HasContentModel(element, CM_FIELD) && element->parent) {
        Node* prev = element->prev;
        if (prev && prev->type == TextNode) {
            if (!TextEndsWithSpace(lexer, prev)) AppendSpaceToText(lexer, prev);
        } else {
            Node* space = CreateLiteralTextNode(doc, " ");
            InsertBefore(element, space);
        }
    }
    ++text->textStart;
}

void TrimTrailingSpace(Document* doc, Node* element, Node* text) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !TextEndsWithSpace(lexer, text) || KeepsEdgeSpaces(doc, element)) return;
    --text->textEnd;
    // The space of a line end written after a closing br is no word gap:
    // moved out, it would grow a space between the element and the next.
    if (SettlesInOneRun(doc) && text->textEnd == text->textStart && text->prev && NodeHasTag(text->prev, TagBr))
        return;
    if (IsInlineElement(element) && !HasContentModel(element, CM_FIELD)) lexer->pendingSpace = true;
}

void TrimBoundarySpaces(Document* doc, Node* element) {
    // Nearly always neither end is a text with a space to trim; that is
    // asked first, since whether the element lies in preformatted text costs
    // a walk over all its ancestors. Trimming the leading space never gives
    // the last text a trailing one, so the answer holds for both steps.
    const Lexer* lexer = doc->lexer;
    if (!lexer || KeepsEdgeSpaces(doc, element)) return;
    Node* first = element->firstChild;
    Node* last = element->lastChild;
    const bool leading = first && first->type == TextNode && first->textEnd > first->textStart &&
                         lexer->text[first->textStart] == ' ';
    const bool trailing = last && last->type == TextNode && TextEndsWithSpace(lexer, last);
    if (!leading && !trailing) return;
    if (NodeHasTag(element, TagPre) || IsInsidePreformatted(element)) return;
    if (first && first->type == TextNode) TrimLeadingSpace(doc, element, first);
    last = element->lastChild;
    if (last && last->type == TextNode) TrimTrailingSpace(doc, element, last);
}

// ---- Pruning ------------------------------------------------------------------------------------------

// An empty block between two words is all that keeps them apart: "x<p></p>y"
// must not read "xy" once the p is gone, so a space takes its place.
static void KeepWordsApart(Document* doc, Node* element) {
    const Lexer* lexer = doc->lexer;
    const Node* prev = element->prev;
    const Node* next = element->next;
    if (!lexer || !prev || !next || prev->type != TextNode || next->type != TextNode) return;
    if (prev->textEnd <= prev->textStart || next->textEnd <= next->textStart) return;
    if (EndsWithWhite(lexer, prev) || StartsWithWhite(lexer, next)) return;
    InsertBefore(element, CreateLiteralTextNode(doc, " "));
}

Node* TrimEmptyElement(Document* doc, Node* element) {
    if (IsPrunable(doc, element)) {
        if (element->type != TextNode) {
            ReportReplacement(doc, element, nullptr, 23);
            if (!IsInlineElement(element)) KeepWordsApart(doc, element);
        }
        return DiscardNode(doc, element);
    }
    return element->next;
}

// An empty inline element gone from the start or the end of an inline
// parent leaves the parent's text starting or ending with a space, which the
// parser moves out of an inline element when it reads one; moved out now, the
// output reads back as it is.
void SettleEndSpaces(Document* doc, Node* parent) {
    const Lexer* lexer = doc->lexer;
    if (!lexer || !SettlesInOneRun(doc) || !IsInlineElement(parent) || HasContentModel(parent, CM_FIELD) ||
        !parent->parent || KeepsEdgeSpaces(doc, parent))
        return;
    Node* first = parent->firstChild;
    Node* last = parent->lastChild;
    const bool leading = first && first->type == TextNode && first->textEnd > first->textStart &&
                         lexer->text[first->textStart] == ' ';
    const bool trailing = last && last->type == TextNode && TextEndsWithSpace(lexer, last);
    if (!leading && !trailing) return;
    if (IsInsidePreformatted(parent)) return;
    if (leading) TrimLeadingSpace(doc, parent, first);
    last = parent->lastChild;
    if (last && last->type == TextNode && TextEndsWithSpace(lexer, last)) {
        --last->textEnd;
        const Node* next = parent->next;
        if (!(next && next->type == TextNode && StartsWithWhite(lexer, next)))
            InsertAfter(parent, CreateLiteralTextNode(doc, " "));
    }
}

// Children first, then the node itself, for the node and its following
// siblings; walked through the links rather than by recursion.
void PruneEmptyElements(Document* doc, Node* node) {
    if (!node) return;
    Node* top = node->parent;
    Node* cur = node;
    for (;;) {
        while (cur->firstChild) cur = cur->firstChild;
        for (;;) {
            Node* parent = cur->parent;
            Node* next = cur->next;
            // An element that still holds something is never pruned: it is
            // passed without the questions.
            if ((IsElement(cur) && !cur->firstChild) || (cur->type == TextNode && cur->textEnd <= cur->textStart)) {
                const bool goes = IsElement(cur) && IsInlineElement(cur) && IsPrunable(doc, cur);
                next = TrimEmptyElement(doc, cur);
                if (goes && parent != top) SettleEndSpaces(doc, parent);
            }
            if (next) {
                cur = next;
                break;
            }
            if (parent == top) return;
            cur = parent;
        }
    }
}

}  // namespace plume
