// Whole-document passes that complete the repair once the tree is built:
// attribute checks, obsolete elements, white space at block boundaries and,
// on request, loose text wrapped in paragraphs. Every pass walks the tree
// through its links, so the depth of the tree costs no stack.
#include <cassert>

#include "dict/attrs.h"
#include "dict/attrs-obsolete.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "dict/foreign.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

bool IsOnlyInline(const Node* node) {
    return IsElement(node) && HasContentModel(node, CM_INLINE) && !HasContentModel(node, CM_BLOCK);
}

// svg and math count as preformatted here: the spaces of their text are
// the text's own, and no boundary of theirs is an HTML block's. Settled in
// one run, only their own text is theirs: the HTML a foreignObject or desc
// holds drops and keeps white space as HTML elsewhere does, or the line ends
// written around its blocks would come back as spaces.
bool IsPreformattedElement(const Node* node, bool htmlInForeign) {
    return node->tag && (node->tag->parser == ParsePreformatted || (!htmlInForeign && InForeignNamespace(node)));
}

// Text whose white space is content: in a DOCTYPE, in preformatted text and
// in raw text of script-like elements. `inPre` says whether an ancestor is
// preformatted; the walk carries it down, since asking the ancestors of every
// text node costs the depth of the tree each time.
bool KeepsItsWhite(const Node* text, bool inPre) {
    const Node* parent = text->parent;
    if (parent && parent->type == DocTypeTag) return true;
    if (inPre) return true;
    return parent && parent->tag && parent->tag->parser == ParseScriptContent;
}

// A head element a browser leaves in the body (browser-tree) is no block:
// the white space beside it is the space between the words around it.
bool StandsInText(const Node* node) {
    return IsElement(node) && node->tag && (node->tag->model & CM_HEAD) &&
           !(node->tag->model & (CM_BLOCK | CM_INLINE)) && node->parent && !NodeHasTag(node->parent, TagHead);
}

bool MayDropLeadingWhite(const Node* text, bool inPre) {
    if (text->type != TextNode || KeepsItsWhite(text, inPre)) return false;
    const Node* prev = text->prev;
    const Node* parent = text->parent;
    if (prev && NodeHasTag(prev, TagBr)) return true;
    if (!prev && !IsInlineElement(parent)) return true;
    if (prev && IsElement(prev) && !IsInlineElement(prev) && !StandsInText(prev)) return true;
    if (!prev && parent && !parent->prev && !IsInlineElement(parent->parent)) return true;
    return false;
}

bool MayDropTrailingWhite(const Lexer* lexer, const Node* text, bool inPre) {
    if (text->type != TextNode || KeepsItsWhite(text, inPre)) return false;
    const Node* next = text->next;
    const Node* parent = text->parent;
    if (!next) {
        if (!IsInlineElement(parent)) return true;
        return parent && parent->next && !IsInlineElement(parent->next);
    }
    if (NodeHasTag(next, TagBr)) return true;
    if (IsInlineElement(next) || StandsInText(next)) return false;
    if (next->type == StartTag || next->type == StartEndTag) return true;
    return next->type == TextNode && StartsWithWhite(lexer, next);
}

// The last text of an inline element followed directly by text that does
// not begin with white space: its trailing white space is what keeps the
// words apart, so it goes after the element instead of being dropped
// ("Download <i></i></a>now" once the i is pruned), where a second reading
// would also put it. Asked before MayDropTrailingWhite.
bool MovesTrailingWhiteOut(const Lexer* lexer, const Node* text, bool inPre) {
    if (text->type != TextNode || text->next || KeepsItsWhite(text, inPre)) return false;
    const Node* parent = text->parent;
    if (!IsInlineElement(parent)) return false;
    const Node* after = parent->next;
    return after && after->type == TextNode && !StartsWithWhite(lexer, after);
}

// Moves `first` and the siblings after it, up to the first element that is
// not only inline, into a new implied p put in `first`'s place; answers the p.
Node* WrapInlineRun(Document* doc, Node* first) {
    Node* p = CreateImpliedElement(doc, TagP);
    InsertBefore(first, p);
    Node* cur = first;
    while (cur && !(IsElement(cur) && !IsOnlyInline(cur))) {
        Node* next = cur->next;
        UnlinkNode(cur);
        InsertLastChild(p, cur);
        cur = next;
    }
    TrimBoundarySpaces(doc, p);
    return p;
}

bool StartsInlineRun(Document* doc, const Node* node) {
    return (node->type == TextNode && !IsBlankText(doc->lexer, node)) || IsOnlyInline(node);
}

}  // namespace

namespace {

bool IsObsoleteTag(uint32_t tagId) {
    return tagId == TagDir || tagId == TagMenu || tagId == TagXmp || tagId == TagListing ||
           tagId == TagPlaintext;
}

}  // namespace

bool CheckAllAttributesNotingObsolete(Document* doc, Node* node) {
    bool obsolete = false;
    const bool html5 = Html5Profile(doc);
    WalkChain(node, [doc, &obsolete, html5](Node* cur) {
        assert(cur->next != cur && "next != node");
        if (!IsElement(cur)) return;
        if (cur->tag && cur->tag->attrCheck)
            cur->tag->attrCheck(doc, cur);
        else if (cur->attributes)  // with none, the generic check has nothing to look at
            CheckEachAttribute(doc, cur);
        if (html5 && cur->attributes) ReportObsoleteAttributes(doc, cur);
        // Attribute checks never change an element's tag.
        if (cur->tag && IsObsoleteTag(cur->tag->id)) obsolete = true;
    });
    return obsolete;
}

void CheckAllAttributes(Document* doc, Node* node) { CheckAllAttributesNotingObsolete(doc, node); }

void ReplaceObsoleteElements(Document* doc, Node* node) {
    // HTML5 made menu a list of its own again, and a browser builds dir,
    // xmp and listing as the elements they are: renamed, they would read
    // differently (an xmp's markup as markup). A plaintext still becomes a
    // pre, for a browser reads everything after its start tag as its text.
    const bool html5 = Html5Profile(doc);
    WalkChain(node, [doc, html5](Node* cur) {
        if (!IsElement(cur) || !cur->tag) return;
        if (html5 && cur->tag->id != TagPlaintext) return;
        switch (cur->tag->id) {
            case TagMenu:
            case TagDir:
                CoerceElement(doc, cur, TagUl, true, true);
                break;
            case TagXmp:
            case TagListing:
            case TagPlaintext:
                CoerceElement(doc, cur, TagPre, true, true);
                break;
            default:
                break;
        }
    });
}

namespace {

// Like NextOutside, keeping `preOpen`, the count of preformatted elements
// entered by the walk and not yet left, up to date as the walk climbs.
inline Node* NextOutsideCountingPre(Node* node, const Node* top, uint32_t& preOpen, bool htmlInForeign) {
    while (node && !node->next) {
        node = node->parent;
        if (node == top) return nullptr;
        if (IsPreformattedElement(node, htmlInForeign)) --preOpen;
    }
    return node ? node->next.get() : nullptr;
}

}  // namespace

void CleanTextSpaces(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!node || !lexer) return;
    const Node* top = node->parent;
    // Whether the chain as a whole lies in preformatted text is asked once;
    // below it the walk counts the preformatted elements it is inside.
    const bool preAbove = IsInsidePreformatted(node);
    // With keep-inline-spaces the white space at an inline element's own
    // edges is part of its text and stays; white space at a line start or
    // end inside it (after a br, beside a block) still goes.
    const bool keepEdges = cfgBool(doc, OptKeepInlineSpaces);
    const bool htmlInForeign = SettlesInOneRun(doc);
    uint32_t preOpen = 0;
    Node* cur = node;
    while (cur) {
        if (cur->type == TextNode) {
            // The questions about the neighbours are asked only of a text
            // that has white space at that end to drop.
            // Content kept as written keeps its white space as well.
            const bool inPre = preAbove || preOpen != 0 || IsKeptAsWritten(doc, cur->parent) ||
                               (htmlInForeign && InForeignNamespace(cur->parent));
            const bool atInlineEdge = keepEdges && IsInlineElement(cur->parent) &&
                                      !HasContentModel(cur->parent, CM_FIELD);
            if (StartsWithWhite(lexer, cur) && !(atInlineEdge && !cur->prev) && MayDropLeadingWhite(cur, inPre))
                while (StartsWithWhite(lexer, cur)) ++cur->textStart;
            if (EndsWithWhite(lexer, cur) && !(atInlineEdge && !cur->next)) {
                const bool moves = MovesTrailingWhiteOut(lexer, cur, inPre);
                if (moves || MayDropTrailingWhite(lexer, cur, inPre)) {
                    while (EndsWithWhite(lexer, cur)) --cur->textEnd;
                    if (moves) InsertAfter(cur->parent, CreateLiteralTextNode(doc, " "));
                }
            }
            if (cur->textEnd <= cur->textStart) {
                // The step past the node is taken before it goes.
                Node* after = NextOutsideCountingPre(cur, top, preOpen, htmlInForeign);
                DiscardNode(doc, cur);
                cur = after;
                continue;
            }
        }
        if (cur->firstChild) {
            if (IsPreformattedElement(cur, htmlInForeign)) ++preOpen;
            cur = cur->firstChild;
        } else {
            cur = NextOutsideCountingPre(cur, top, preOpen, htmlInForeign);
        }
    }
}

void WrapBodyText(Document* doc) {
    Node* body = FindBodyElement(doc);
    if (!body) return;
    Node* cur = body->firstChild;
    while (cur) {
        if (StartsInlineRun(doc, cur))
            cur = WrapInlineRun(doc, cur)->next;
        else
            cur = cur->next;
    }
}

void WrapBlockText(Document* doc, Node* node) {
    if (!node) return;
    // Post-order: a node is looked at after its children, and wrapping
    // changes only the children of the node looked at.
    const Node* top = node->parent;
    Node* cur = node;
    while (cur->firstChild) cur = cur->firstChild;
    for (;;) {
        if (NodeHasTag(cur, TagForm) || NodeHasTag(cur, TagNoscript) || NodeHasTag(cur, TagBlockquote)) {
            Node* first = cur->firstChild;
            if (first && StartsInlineRun(doc, first)) WrapInlineRun(doc, first);
        }
        if (cur->next) {
            cur = cur->next;
            while (cur->firstChild) cur = cur->firstChild;
            continue;
        }
        cur = cur->parent;
        if (!cur || cur == top) return;
    }
}

}  // namespace plume
