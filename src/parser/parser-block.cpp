// ParseBlockContent: content of block elements, cells, list items and
// objects. Decides what the element holds, infers ul, dl and table for
// misplaced list items and table parts, and re-opens inline elements left
// open before the block.
#include <cassert>

#include "config/config.h"
#include "base/alloc.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

namespace {

// The remembered inline base of an object element, and the two ways of
// giving it back: popping the entries opened inside (the usual way out) or
// only restoring the value.
struct ObjectBase {
    bool active = false;
    uint32_t saved = 0;

    void RestoreWithPop(Document* doc) {
        if (!active) return;
        Lexer* lexer = doc->lexer;
        while (lexer->inlineCount > lexer->inlineBase) PopOpenInline(doc, nullptr);
        lexer->inlineBase = saved;
    }
    void RestoreValue(Document* doc) {
        if (active) doc->lexer->inlineBase = saved;
    }
};

bool IsOptional(const Node* element) { return HasContentModel(element, CM_OPT); }

// Whether the item token ends the element or an item it stands in: a list
// item ends the open item of its kind (an li an li, a dt or dd either) up
// to the nearest list, table cell or body; an option ends an open option,
// an optgroup an open option or optgroup.
bool EndsOpenItem(const Node* element, const Node* token) {
    if (NodeHasTag(token, TagOption) || NodeHasTag(token, TagOptgroup))
        return NodeHasTag(element, TagOption) || (NodeHasTag(token, TagOptgroup) && NodeHasTag(element, TagOptgroup));
    const bool li = NodeHasTag(token, TagLi);
    for (const Node* p = element; p && p->tag; p = p->parent) {
        if (li ? NodeHasTag(p, TagLi) : (NodeHasTag(p, TagDd) || NodeHasTag(p, TagDt))) return true;
        const ParserFn parser = p->tag->parser;
        if (parser == ParseListItems || parser == ParseDefinitionList || parser == ParseBodyContent ||
            NodeHasTag(p, TagTd) || NodeHasTag(p, TagTh))
            return false;
    }
    return false;
}

}  // namespace

void ParseBlockContent(Document* doc, Node* element, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(element)) return;

    if (NodeHasTag(element, TagForm) && HasAncestorTag(element, TagForm))
        ReportStructureWarning(doc, element, nullptr, 25);

    // An inline element whose content is read as blocks (button, iframe,
    // map) stands inside the inline elements open around it, as an object
    // does: re-opening them inside it would nest each one in itself.
    ObjectBase base;
    if (HasContentModel(element, CM_OBJECT) || (IsInlineElement(element) && !IsBlockElement(element))) {
        base.active = true;
        base.saved = lexer->inlineBase;
        lexer->inlineBase = lexer->inlineCount;
    }
    const bool mixed = HasContentModel(element, CM_MIXED);
    if (!mixed) ScheduleReopen(doc, nullptr);

    // A block in preformatted text (HTML5 nests one in a pre) keeps every
    // space of its text, as the pre does. An inline element read as blocks
    // (an a holding blocks, a custom element, a button) starts in running
    // text: with keep-inline-spaces the white space it begins with is its
    // text's, as it is after the word before it.
    const bool pre = mode == LexModePre && Html5Profile(doc);
    mode = pre ? LexModePre
               : cfgBool(doc, OptKeepInlineSpaces) && IsInlineElement(element) && !IsBlockElement(element)
                     ? LexModeMixed
                     : LexModeSkipSpace;
    bool checkStack = true;
    Node* token;
    while ((token = NextParserToken(doc, mode)) != nullptr) {
        // Own end tag.
        if (IsEndTagOf(token, element)) {
            ReleaseToken(doc, token);
            base.RestoreWithPop(doc);
            element->closed = true;
            TrimBoundarySpaces(doc, element);
            return;
        }
        // A body met while inside head ends the head's content.
        if (NodeHasTag(token, TagBody) && HasAncestorTag(element, TagHead)) {
            PushBackToken(doc);
            break;
        }
        if (NodeHasTag(token, TagHtml) || NodeHasTag(token, TagHead) || NodeHasTag(token, TagBody)) {
            if (IsElement(token)) ReportStructureWarning(doc, element, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type == EndTag) {
            if (!token->tag) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (token->tag->id == TagBr) {
                token->type = StartTag;
            } else if (token->tag->id == TagP) {
                TakeStrayParagraphEnd(doc, element, token);
            } else if (HasAncestorTagDef(element, token->tag)) {
                PushBackToken(doc);
                break;
            } else if (lexer->exiled && ((token->tag->model & CM_TABLE) || token->tag->id == TagTable)) {
                PushBackToken(doc);
                TrimBoundarySpaces(doc, element);
                return;
            }
        }
        if (token->type == TextNode) {
            if (checkStack) {
                checkStack = false;
                if (!mixed && ScheduleReopen(doc, token) > 0) continue;
            }
            InsertLastChild(element, token);
            if (!pre) mode = LexModeMixed;
            if (NodeHasTag(element, TagBody) || NodeHasTag(element, TagMap) ||
                NodeHasTag(element, TagBlockquote) || NodeHasTag(element, TagForm) ||
                NodeHasTag(element, TagNoscript))
                ConstrainVersions(doc, ~static_cast<Versions>(VersStrict));
            continue;
        }
        if (AcceptMiscNode(doc, element, token)) continue;

        if (NodeHasTag(token, TagParam)) {
            // A browser builds a stray param where it stands.
            if ((HasContentModel(element, CM_PARAM) || Html5Profile(doc)) && IsElement(token)) {
                InsertLastChild(element, token);
            } else {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
            }
            continue;
        }
        if (TakeMediaSource(doc, element, token)) continue;
        // An a that holds blocks ends where the next one starts: links do
        // not nest.
        if (NodeHasTag(element, TagA) && IsElement(token) && NodeHasTag(token, TagA)) {
            ReportStructureWarning(doc, element, token, 7);
            PushBackToken(doc);
            // <a><code>x<a>: the code open in the first anchor opens again
            // after it, around the new anchor, as a browser builds them.
            Node* again = nullptr;
            if (base.active && lexer->inlineCount == lexer->inlineBase + 1 && element->parent && BrowserTree(doc)) {
                base.RestoreValue(doc);
                again = ReopenTopEntry(doc);
                if (!again) PopOpenInline(doc, nullptr);
            } else {
                base.RestoreWithPop(doc);
            }
            TrimBoundarySpaces(doc, element);
            if (again) {
                InsertAfter(element, again);
                ReportStructureWarning(doc, element->parent, again, 15);
                ParseChildElement(doc, again, LexModeMixed);
            }
            return;
        }
        if (NodeHasTag(token, TagArea)) {
            if (NodeHasTag(element, TagMap) && IsElement(token)) {
                InsertLastChild(element, token);
            } else {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
            }
            continue;
        }
        if (!token->tag) {
            ReportStructureWarning(doc, element, token, 8);
            ReleaseToken(doc, token);
            continue;
        }

        if (!(token->tag->model & CM_INLINE)) {
            if (!IsElement(token)) {
                if (NodeHasTag(token, TagForm)) NoteBadForm(doc);
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (NodeHasTag(element, TagLi) &&
                (NodeHasTag(token, TagFrame) || NodeHasTag(token, TagFrameset) ||
                 NodeHasTag(token, TagOptgroup) || NodeHasTag(token, TagOption))) {
                ReportStructureWarning(doc, element, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (NodeHasTag(element, TagTd) || NodeHasTag(element, TagTh)) {
                if (HasContentModel(token, CM_HEAD)) {
                    // Moved, never also pushed back: the cell goes on.
                    MoveToHeadElement(doc, element, token);
                    continue;
                }
                if (HasContentModel(token, CM_LIST)) {
                    PushBackToken(doc);
                    token = CreateImpliedElement(doc, TagUl);
                    StyleInferredList(doc, token);
                    lexer->excludeBlocks = true;
                } else if (HasContentModel(token, CM_DEFLIST)) {
                    PushBackToken(doc);
                    token = CreateImpliedElement(doc, TagDl);
                    lexer->excludeBlocks = true;
                }
                if (!IsBlockElement(token)) {
                    PushBackToken(doc);
                    TrimBoundarySpaces(doc, element);
                    return;
                }
            } else if (IsBlockElement(token)) {
                if (lexer->excludeBlocks) {
                    if (!IsOptional(element)) ReportStructureWarning(doc, element, token, 7);
                    PushBackToken(doc);
                    base.RestoreValue(doc);
                    TrimBoundarySpaces(doc, element);
                    return;
                }
            } else {
                // Neither inline nor block: list items, table parts, head
                // elements and the like.
                if (NodeHasTag(element, TagCaption) && HasContentModel(token, CM_TABLE | CM_ROWGP | CM_ROW)) {
                    // The table goes on after its caption (read as flow).
                    PushBackToken(doc);
                    TrimBoundarySpaces(doc, element);
                    return;
                }
                if (HasContentModel(token, CM_HEAD)) {
                    MoveToHeadElement(doc, element, token);
                    continue;
                }
                if (NodeHasTag(element, TagForm) && element->parent && element->parent->implied &&
                    NodeHasTag(element->parent, TagTd)) {
                    if (NodeHasTag(token, TagTd)) {
                        ReportStructureWarning(doc, element, token, 8);
                        ReleaseToken(doc, token);
                        continue;
                    }
                    if (NodeHasTag(token, TagTh)) {
                        ReportStructureWarning(doc, element, token, 8);
                        ReleaseToken(doc, token);
                        Node* cell = element->parent;
                        cell->tag = FindTagById(TagTh);
                        BorrowElementName(doc, cell, cell->tag->name);
                        continue;
                    }
                }
                const bool field = NodeHasTag(token, TagOption) || NodeHasTag(token, TagOptgroup);
                if (IsElement(token) && (HasContentModel(token, CM_LIST | CM_DEFLIST) || field) && Html5Profile(doc)) {
                    // A browser builds a list item, and outside a select an
                    // option or optgroup, where it stands, with no list
                    // around it; it ends an open item of its kind.
                    if (EndsOpenItem(element, token)) {
                        PushBackToken(doc);
                        TrimBoundarySpaces(doc, element);
                        return;
                    }
                    InsertLastChild(element, token);
                    ParseChildElement(doc, token, LexModeSkipSpace);
                    if (!pre) mode = LexModeSkipSpace;
                    checkStack = true;
                    continue;
                }
                if (!IsOptional(element) && !element->implied)
                    ReportStructureWarning(doc, element, token, 7);
                PushBackToken(doc);
                if (HasContentModel(token, CM_LIST)) {
                    if (element->parent && element->parent->tag &&
                        element->parent->tag->parser == ParseListItems) {
                        TrimBoundarySpaces(doc, element);
                        return;
                    }
                    token = CreateImpliedElement(doc, TagUl);
                    StyleInferredList(doc, token);
                } else if (HasContentModel(token, CM_DEFLIST)) {
                    if (NodeHasTag(element->parent, TagDl)) {
                        TrimBoundarySpaces(doc, element);
                        return;
                    }
                    token = CreateImpliedElement(doc, TagDl);
                } else if (HasContentModel(token, CM_TABLE | CM_ROW)) {
                    if (lexer->exiled) return;
                    token = CreateImpliedElement(doc, TagTable);
                } else {
                    base.RestoreWithPop(doc);
                    TrimBoundarySpaces(doc, element);
                    return;
                }
            }
        }

        if (IsElement(token)) {
            // Placing an element.
            if (IsInlineElement(token)) {
                if (checkStack && !token->implied) {
                    checkStack = false;
                    if (!mixed && ScheduleReopen(doc, token) > 0) continue;
                }
                if (!pre) mode = LexModeMixed;
            } else {
                checkStack = true;
                if (!pre) mode = LexModeSkipSpace;
            }
            if (NodeHasTag(token, TagBr)) TrimBoundarySpaces(doc, element);
            if (token->implied && !lexer->pushed) {
                // One written start tag of the same element right after an
                // inferred one takes its place.
                Node* next = NextParserToken(doc, mode);
                if (next) {
                    if (IsElement(next) && next->tag == token->tag) {
                        ReleaseToken(doc, token);
                        token = next;
                    } else {
                        PushBackToken(doc);
                    }
                }
            }
            InsertLastChild(element, token);
            if (token->implied) ReportStructureWarning(doc, element, token, 15);
            // In preformatted text a child keeps its spaces as the text
            // around it does, written or re-opened alike.
            ParseChildElement(doc, token, pre ? LexModePre : LexModeSkipSpace);
            continue;
        }

        // An inline end tag that matched nothing.
        PopOpenInline(doc, token);
        ReportStructureWarning(doc, element, token, 8);
        ReleaseToken(doc, token);
    }

    if (!IsOptional(element)) ReportStructureWarning(doc, element, nullptr, 6);
    base.RestoreWithPop(doc);
    TrimBoundarySpaces(doc, element);
}

}  // namespace plume
