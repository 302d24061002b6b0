// ParseInlineContent: content of inline elements, paragraphs, headings,
// address, dt and caption. Repairs misnested inline markup, repeated start
// tags meant as end tags, stray end tags of p and br, and blocks that turn up
// inside headings; keeps the inline stack in step with the open elements.
#include "config/config.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "base/alloc.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

bool IsOptional(const Node* element) { return HasContentModel(element, CM_OPT); }

// Inline elements that may well be nested in themselves on purpose.
bool MayNestInItself(const Node* node) {
    switch (node->tag->id) {
    case TagA:
    case TagFont:
    case TagBig:
    case TagSmall:
    case TagSub:
    case TagSup:
    case TagQ:
    case TagSpan:
        return true;
    default:
        return false;
    }
}

// The elements a browser re-opens after a block or a misnested end tag; the
// other inline elements (span, label, button, ...) end with the element
// around them and are not re-opened.
bool IsFormattingElement(const Node* node) { return node->tag && IsFormattingTagId(node->tag->id); }

// The end tag, met in an inline element that is not re-opened, ends an
// element around it within the same run of inline elements.
bool EndsPlainInline(Document* doc, const Node* element, const Node* token) {
    if (!token->tag || token->tag == element->tag || IsFormattingElement(element) || !BrowserTree(doc))
        return false;
    for (const Node* p = element->parent; p && IsInlineElement(p); p = p->parent)
        if (p->tag == token->tag) return true;
    return false;
}

// The last child is text that does not end in a space or a line feed.
bool EndsInWordText(const Lexer* lexer, const Node* element) {
    const Node* last = element->lastChild;
    if (!last || last->type != TextNode || last->textEnd <= last->textStart) return false;
    char c = lexer->text[last->textEnd - 1];
    return c != ' ' && c != '\n';
}

// Number of ancestors of the node, counted up to `limit`.
uint32_t TreeDepth(const Node* node, uint32_t limit) {
    uint32_t depth = 0;
    for (const Node* p = node->parent; p && depth < limit; p = p->parent) ++depth;
    return depth;
}

void RenameToBr(Document* doc, Node* node) {
    node->tag = FindTagById(TagBr);
    BorrowElementName(doc, node, node->tag->name);
}

// The a takes the font's place and the font, inside the a, takes the a's
// children: <font><a>x</a></font> becomes <a><font>x</font></a>.
void ExchangeFontAndAnchor(Node* font) {
    Node* anchor = font->firstChild;
    UnlinkNode(anchor);
    InsertBefore(font, anchor);
    UnlinkNode(font);
    while (Node* child = anchor->firstChild) {
        UnlinkNode(child);
        InsertLastChild(font, child);
    }
    InsertLastChild(anchor, font);
}

// The piece of a heading or dt that goes on after a block split it. Every
// further block makes another piece, so the piece copies the attributes only
// within the bound the inline stack keeps for re-opened elements; a longer
// list stays with the first piece alone.
Node* CloneForSplit(Document* doc, Node* element) {
    if (AttributeTextBytes(element->attributes, InlineAttrBytesLimit) <= InlineAttrBytesLimit)
        return CloneElement(doc, element);
    AttrValue* attributes = element->attributes;
    element->attributes = nullptr;
    Node* piece = CloneElement(doc, element);
    element->attributes = attributes;
    return piece;
}

// Moves `from` and the siblings after it out of their parent, to follow it.
void MoveOutAfterParent(Node* from) {
    Node* at = from->parent;
    for (Node* cur = from; cur;) {
        Node* next = cur->next;
        UnlinkNode(cur);
        InsertAfter(at, cur);
        at = cur;
        cur = next;
    }
}

// The element's children take its place; answers the first of them, or the
// node after the element when it had none.
Node* UnwrapInPlace(Document* doc, Node* element) {
    Node* first = element->firstChild;
    while (Node* child = element->firstChild) {
        UnlinkNode(child);
        InsertBefore(element, child);
    }
    Node* after = DiscardNode(doc, element);
    return first ? first : after;
}

// Where the child's start tag, read inside its parent, ends the parent:
// answers whether the child itself stays (an a with attributes, any a when
// the tree is a browser's, one in an a read as flow) or stands for the
// parent's end tag and goes.
bool EndsParent(Document* doc, const Node* child, bool* keeps) {
    const Node* parent = child->parent;
    // Implied or not, both are written with their tags.
    if (!IsElement(child) || !child->tag || !parent || !parent->tag) return false;
    if (NodeHasTag(child, TagA) && NodeHasTag(parent, TagA)) {
        *keeps = child->attributes || BrowserTree(doc) || Html5ParserFor(doc, parent) == ParseBlockContent;
        return true;
    }
    // <b>bold<b> after a word: the second start tag is the end of the first.
    const Node* prev = child->prev;
    if (child->tag == parent->tag && IsInlineElement(child) && !MayNestInItself(child) && !child->attributes &&
        prev && prev->type == TextNode && prev->textEnd > prev->textStart && doc->lexer) {
        const char c = doc->lexer->text[prev->textEnd - 1];
        *keeps = false;
        return c != ' ' && c != '\n';
    }
    return false;
}

}  // namespace

void SettleInlineNesting(Document* doc, Node* node) {
    if (!node || !SettlesInOneRun(doc)) return;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        bool keeps = false;
        if (cur->parent != top && EndsParent(doc, cur, &keeps)) {
            // The parent ends where the child starts: the child (or its
            // content) and what follows it go after the parent, and the
            // walk looks at them again there.
            Node* parent = cur->parent;
            Node* from = keeps ? cur : UnwrapInPlace(doc, cur);
            if (!from) {
                cur = NextOutside(parent, top);
                continue;
            }
            MoveOutAfterParent(from);
            SettleEndSpaces(doc, parent);
            // Left empty, the parent goes as the next run would drop it.
            if (!parent->firstChild) TrimEmptyElement(doc, parent);
            cur = from;
            continue;
        }
        if (NodeHasTag(cur, TagFont) && cur->firstChild && cur->firstChild == cur->lastChild &&
            NodeHasTag(cur->firstChild, TagA)) {
            Node* anchor = cur->firstChild;
            ExchangeFontAndAnchor(cur);
            cur = anchor;
        }
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

void ParseInlineContent(Document* doc, Node* element, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(element)) return;

    if (!HasContentModel(element, CM_MIXED)) {
        if (IsBlockElement(element) || NodeHasTag(element, TagDt))
            ScheduleReopen(doc, nullptr);
        else if (IsInlineElement(element))
            PushOpenInline(doc, element);
    }
    if (NodeHasTag(element, TagNobr))
        doc->layoutFlags |= 4;
    else if (NodeHasTag(element, TagFont))
        doc->layoutFlags |= 8;

    mode = mode == LexModePre ? LexModePre : LexModeMixed;
    auto trim = [&](Node* which) {
        if (mode != LexModePre) TrimBoundarySpaces(doc, which);
    };

    for (;;) {
        Node* token = NextParserToken(doc, mode);
        if (!token) {
            if (!IsOptional(element)) ReportStructureWarning(doc, element, nullptr, 6);
            // Closed by the end of the page, the element is closed by its
            // end tag in the output: its spaces move out now, as they would
            // when that output is read.
            if (SettlesInOneRun(doc)) trim(element);
            return;
        }

        if (IsEndTagOf(token, element)) {
            // An element refused an entry ends without popping one.
            if (IsInlineElement(element) && !element->unstacked) PopOpenInline(doc, token);
            ReleaseToken(doc, token);
            trim(element);
            if (NodeHasTag(element, TagFont) && element->firstChild &&
                element->firstChild == element->lastChild && NodeHasTag(element->firstChild, TagA))
                ExchangeFontAndAnchor(element);
            element->closed = true;
            trim(element);
            return;
        }

        if (token->type == StartTag && token->tag && token->tag == element->tag &&
            IsOpenInline(doc, token) && !token->implied && !element->implied &&
            IsInlineElement(token) && !MayNestInItself(token)) {
            // A browser nests the second one ("<code>a|<code>b</code></code>"),
            // but for a nobr, which a second one ends.
            const bool nests = BrowserTree(doc) && !NodeHasTag(token, TagNobr);
            if (element->firstChild && !token->attributes && EndsInWordText(lexer, element) && !nests) {
                // <b>bold<b> after text: meant as the end tag.
                ReportStructureNote(doc, element, token, 85);
                token->type = EndTag;
                PushBackToken(doc);
                continue;
            }
            if (!(element->attributes && token->attributes)) ReportStructureNote(doc, element, token, 9);
        } else if (token->type == StartTag && NodeHasTag(token, TagQ) && IsOpenInline(doc, token)) {
            ReportStructureNote(doc, element, token, 40);
        }

        if (token->type == TextNode) {
            if (token->textEnd > token->textStart)
                InsertLastChild(element, token);
            else
                ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, element, token)) continue;

        if (NodeHasTag(token, TagHtml)) {
            if (IsElement(token)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (token->type == EndTag) {
                PushBackToken(doc);
                trim(element);
                return;
            }
        }

        if (token->type == StartTag && NodeHasTag(token, TagP)) {
            // A browser builds a paragraph in a term as anywhere else.
            const bool inTerm = NodeHasTag(element, TagDt) || HasAncestorTag(element, TagDt);
            if (inTerm && NodeHasTag(element, TagDt) && mode != LexModePre && BrowserTree(doc)) {
                InsertLastChild(element, token);
                RunElementParser(doc, token, mode);
                continue;
            }
            if (mode == LexModePre || inTerm) {
                RenameToBr(doc, token);
                trim(element);
                InsertLastChild(element, token);
                continue;
            }
            if (NodeHasTag(element, TagAddress)) {
                ConstrainVersions(doc, ~static_cast<Versions>(VersStrict));
                InsertLastChild(element, token);
                RunElementParser(doc, token, mode);
                continue;
            }
        }

        // A browser builds a stray param, source or track where it stands.
        if (token->tag && Html5Profile(doc) && TakeMediaSource(doc, element, token)) continue;
        if (!token->tag || (NodeHasTag(token, TagParam) && !(Html5Profile(doc) && IsElement(token)))) {
            ReportStructureWarning(doc, element, token, 8);
            ReleaseToken(doc, token);
            continue;
        }

        // ---- Other tokens, in order.
        if (token->type == EndTag && token->tag->id == TagBr) token->type = StartTag;

        if (token->type == EndTag && token->tag->id == TagP && !HasAncestorTag(element, TagP)) {
            // A stray </p> becomes two line breaks.
            CoerceElement(doc, token, TagBr, false, false);
            trim(element);
            InsertLastChild(element, token);
            InsertLastChild(element, CreateImpliedElement(doc, TagBr));
            continue;
        }

        if (token->type == EndTag && IsInlineElement(element) && EndsPlainInline(doc, element, token)) {
            // </label> in <label><span>: a browser ends the span there and
            // the label with it, where no exchange re-opens the span.
            ReportStructureWarning(doc, element, token, 7);
            PopOpenInline(doc, element);
            PushBackToken(doc);
            trim(element);
            return;
        }

        if (token->type == EndTag && (token->tag->model & CM_INLINE) && token->tag->id != TagA &&
            !(token->tag->model & CM_OBJECT) && IsInlineElement(element)) {
            // An element refused an entry has none to exchange (another
            // font's would be found in its place).
            if (!NodeHasTag(element, TagA) && !element->unstacked && token->tag != element->tag &&
                IsOpenInline(doc, element) && IsOpenInline(doc, token) &&
                SwapOpenInlines(doc, element, token)) {
                // <b>x<i>y</b>z</i>: close the i here, re-open it after the b.
                ReportStructureWarning(doc, element, token, 10);
                PushBackToken(doc);
                ScheduleReopenFrom(doc, nullptr, element);
                trim(element);
                return;
            }
            PopOpenInline(doc, element);
            if (NodeHasTag(element, TagA)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (NodeHasTag(token, TagA)) {
                ReportStructureWarning(doc, element, token, 7);
                PushBackToken(doc);
            } else {
                ReportStructureWarning(doc, element, token, 10);
                ReleaseToken(doc, token);
            }
            trim(element);
            return;
        }

        if (token->type == EndTag && lexer->exiled &&
            ((token->tag->model & CM_TABLE) || token->tag->id == TagTable)) {
            PushBackToken(doc);
            trim(element);
            return;
        }

        if (IsHeading(token) && IsHeading(element)) {
            // Either way the heading ends here: a second start tag of the
            // same heading stands for its end tag, another heading follows it.
            if (token->tag == element->tag) {
                ReportStructureWarning(doc, element, token, 10);
                ReleaseToken(doc, token);
            } else {
                ReportStructureWarning(doc, element, token, 7);
                PushBackToken(doc);
            }
            trim(element);
            return;
        }

        if (token->tag->id == TagA && !token->implied &&
            (NodeHasTag(element, TagA) || HasAncestorTag(element, TagA))) {
            // A browser takes a bare <a> for a new anchor all the same.
            if (token->type == EndTag || token->attributes || BrowserTree(doc)) {
                ReportStructureWarning(doc, element, token, 7);
                trim(element);
                // <a><em>x<a>: the first anchor ends, and the em open in it
                // opens again after it, around the new anchor, as a browser
                // builds them.
                Node* again = token->type != EndTag && NodeHasTag(element, TagA) && element->parent && BrowserTree(doc)
                                  ? ReopenAfterAnchor(doc)
                                  : nullptr;
                PushBackToken(doc);
                if (again) {
                    InsertAfter(element, again);
                    ReportStructureWarning(doc, element->parent, again, 15);
                    ParseChildElement(doc, again, mode);
                }
                return;
            }
            // A bare <a> inside an a is taken as the a's end tag.
            token->type = EndTag;
            ReportStructureWarning(doc, element, token, 24);
            PushBackToken(doc);
            continue;
        }

        if (IsHeading(element) && (token->tag->id == TagCenter || token->tag->id == TagDiv)) {
            if (!IsElement(token)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            ReportStructureWarning(doc, element, token, 11);
            if (!element->firstChild) {
                // Wrapping puts the heading one level deeper with no parse
                // opened for it; at the nesting cap the block goes before it.
                if (TreeDepth(element, MaxParseDepth) >= MaxParseDepth)
                    InsertBefore(element, token);
                else
                    WrapInElement(element, token);
            } else {
                InsertAfter(element, token);
                trim(element);
                Node* clone = CloneForSplit(doc, element);
                // The clone would sit one level deeper than the heading; at
                // the nesting cap it follows the block instead.
                if (TreeDepth(token, MaxParseDepth) >= MaxParseDepth)
                    InsertAfter(token, clone);
                else
                    InsertLastChild(token, clone);
                element = clone;
            }
            continue;
        }

        if (IsHeading(element) && token->tag->id == TagHr) {
            if (!IsElement(token)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            ReportStructureWarning(doc, element, token, 11);
            if (!element->firstChild) {
                InsertBefore(element, token);
            } else {
                InsertAfter(element, token);
                trim(element);
                Node* clone = CloneForSplit(doc, element);
                InsertAfter(token, clone);
                element = clone;
            }
            continue;
        }

        if (NodeHasTag(element, TagDt) && token->tag->id == TagHr) {
            if (!IsElement(token)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            ReportStructureWarning(doc, element, token, 11);
            Node* dd = CreateImpliedElement(doc, TagDd);
            InsertLastChild(dd, token);
            if (!element->firstChild) {
                InsertBefore(element, dd);
            } else {
                InsertAfter(element, dd);
                trim(element);
                Node* clone = CloneForSplit(doc, element);
                InsertAfter(dd, clone);
                element = clone;
            }
            continue;
        }

        if (token->type == EndTag && HasAncestorTagDef(element, token->tag)) {
            if (!IsOptional(element) && !element->implied) ReportStructureWarning(doc, element, token, 7);
            if (IsTopOpenInline(doc, element, token)) PopOpenInline(doc, element);
            PushBackToken(doc);
            trim(element);
            return;
        }

        if (!(token->tag->model & CM_INLINE) && !HasContentModel(element, CM_MIXED)) {
            if (!IsElement(token)) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (!IsOptional(element)) ReportStructureWarning(doc, element, token, 7);
            if ((token->tag->model & CM_HEAD) && !(token->tag->model & CM_BLOCK)) {
                // Moved to head, never also pushed back: the element goes on.
                MoveToHeadElement(doc, element, token);
                continue;
            }
            if (NodeHasTag(element, TagA)) {
                // Before a heading the anchor's stack entry stays, so that it
                // is re-opened inside the heading; an empty anchor goes.
                if (IsHeading(token)) {
                    if (!element->firstChild) {
                        DiscardNode(doc, element);
                        PushBackToken(doc);
                        return;
                    }
                } else {
                    PopOpenInline(doc, element);
                }
            }
            PushBackToken(doc);
            trim(element);
            return;
        }

        if (!IsElement(token)) {
            ReportStructureWarning(doc, element, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->implied) ReportStructureWarning(doc, element, token, 15);
        if (token->tag->id == TagBr) trim(element);
        InsertLastChild(element, token);
        ParseChildElement(doc, token, mode);
    }
}

}  // namespace plume
