// ParseListItems (ul, ol, dir, menu) and ParseDefinitionList (dl): content
// that is not a list item is placed in an implied one.
#include "dict/styles.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"

namespace plume {

namespace {

// The end tag's element is an ancestor of the list, searching no further
// than body.
bool EndsAncestorBelowBody(const Node* list, const Node* token) {
    for (const Node* p = list->parent; p; p = p->parent) {
        if (NodeHasTag(p, TagBody)) return false;
        if (p->tag == token->tag) return true;
    }
    return false;
}

}  // namespace

Node* FindLastListItem(Node* list) {
    for (Node* child = list->lastChild; child; child = child->prev)
        if (child->type == StartTag && NodeHasTag(child, TagLi)) return child;
    return nullptr;
}

// Where a list holds content between its items (as a browser keeps it), the
// text after an inline element or text of the list is running text: with
// keep-inline-spaces the white space it starts with keeps the words apart.
static LexMode ListContentMode(Document* doc, const Node* list) {
    const Node* last = list->lastChild;
    return last && (last->type == TextNode || IsInlineElement(last)) && cfgBool(doc, OptKeepInlineSpaces)
               ? LexModeMixed
               : LexModeSkipSpace;
}

void ParseListItems(Document* doc, Node* list, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(list)) return;
    lexer->insertCursor = nullptr;
    // The last li of an ordered list, kept as this loop inserts items:
    // content arriving between items joins it, and looking for it again
    // over everything that followed it (comments, empty-element li) for each
    // piece of content would cost time by the square of their number. While
    // the list is read nothing parsed inside it removes or retags one of its
    // items (empty elements are pruned after the whole parse).
    const bool ordered = NodeHasTag(list, TagOl);
    Node* lastItem = ordered ? FindLastListItem(list) : nullptr;

    for (;;) {
        Node* token = NextParserToken(doc, ListContentMode(doc, list));
        if (!token) {
            ReportStructureWarning(doc, list, nullptr, 6);
            return;
        }
        if (IsEndTagOf(token, list)) {
            ReleaseToken(doc, token);
            list->closed = true;
            return;
        }
        if (AcceptMiscNode(doc, list, token)) continue;
        if (token->type != TextNode && !token->tag) {
            ReportStructureWarning(doc, list, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type == EndTag) {
            if (NodeHasTag(token, TagForm)) {
                NoteBadForm(doc);
                ReportStructureWarning(doc, list, token, 8);
                ReleaseToken(doc, token);
            } else if (IsInlineElement(token)) {
                ReportStructureWarning(doc, list, token, 8);
                PopOpenInline(doc, token);
                ReleaseToken(doc, token);
            } else if (EndsAncestorBelowBody(list, token)) {
                ReportStructureWarning(doc, list, token, 7);
                PushBackToken(doc);
                return;
            } else {
                ReportStructureWarning(doc, list, token, 8);
                ReleaseToken(doc, token);
            }
            continue;
        }
        if (NodeHasTag(token, TagLi)) {
            InsertLastChild(list, token);
            if (ordered && token->type == StartTag) lastItem = token;
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }

        // Text or another element goes into a list item.
        PushBackToken(doc);
        if (IsBlockElement(token) && lexer->excludeBlocks) {
            ReportStructureWarning(doc, list, token, 7);
            return;
        }
        if (lexer->exiled && (HasContentModel(token, CM_TABLE | CM_ROWGP | CM_ROW) || NodeHasTag(token, TagTable)))
            return;
        if (BrowserTree(doc) && (token->type == TextNode || HasContentModel(token, CM_BLOCK | CM_INLINE))) {
            // A browser puts content between the items in the list itself.
            token = NextParserToken(doc, LexModeSkipSpace);
            InsertLastChild(list, token);
            if (token->type != TextNode) ParseChildElement(doc, token, IsBlockElement(token) ? LexModeSkipSpace : LexModeMixed);
            continue;
        }
        Node* last = lastItem;
        if (last) {
            // The content joins the last item; the missing li is reported all
            // the same.
            Node* named = CreateImpliedElement(doc, TagLi);
            ReportStructureWarning(doc, list, named, 12);
            ReleaseToken(doc, named);
            const uint64_t reads = doc->tokenReads;
            ParseChildElement(doc, last, LexModeSkipSpace);
            if (TokenLeftUnread(doc, token, reads)) return;
            continue;
        }
        Node* item = CreateImpliedElement(doc, TagLi);
        InsertLastChild(list, item);
        if (ordered) lastItem = item;
        AddInlineStyle(doc, item, IsBlockElement(token) ? "list-style: none; display: inline" : "list-style: none");
        ReportStructureWarning(doc, list, item, 12);
        const uint64_t reads = doc->tokenReads;
        ParseChildElement(doc, item, LexModeSkipSpace);
        if (TokenLeftUnread(doc, token, reads)) return;
    }
}

void ParseDefinitionList(Document* doc, Node* list, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(list)) return;
    const LexMode given = mode;
    lexer->insertCursor = nullptr;

    for (;;) {
        Node* token = NextParserToken(doc, ListContentMode(doc, list));
        if (!token) {
            ReportStructureWarning(doc, list, nullptr, 6);
            return;
        }
        if (IsEndTagOf(token, list)) {
            ReleaseToken(doc, token);
            list->closed = true;
            return;
        }
        if (AcceptMiscNode(doc, list, token)) continue;
        Node* pending = nullptr;  // a token pushed back for an inferred dt or dd
        if (BrowserTree(doc) && (token->type == TextNode || (IsElement(token) && token->tag &&
                                                             HasContentModel(token, CM_BLOCK | CM_INLINE) &&
                                                             !NodeHasTag(token, TagDiv) && !NodeHasTag(token, TagCenter)))) {
            // A browser puts content between the terms in the list itself.
            InsertLastChild(list, token);
            if (token->type != TextNode) ParseChildElement(doc, token, IsBlockElement(token) ? LexModeSkipSpace : LexModeMixed);
            continue;
        }
        if (token->type == TextNode) {
            pending = token;
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagDt);
            ReportStructureWarning(doc, list, token, 12);
        } else {
            if (!token->tag) {
                ReportStructureWarning(doc, list, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (token->type == EndTag) {
                if (NodeHasTag(token, TagForm)) {
                    NoteBadForm(doc);
                    ReportStructureWarning(doc, list, token, 8);
                    ReleaseToken(doc, token);
                    continue;
                }
                bool handled = false;
                for (Node* p = list->parent; p; p = p->parent) {
                    if (NodeHasTag(p, TagBody)) {
                        ReportStructureWarning(doc, list, token, 8);
                        ReleaseToken(doc, token);
                        handled = true;
                        break;
                    }
                    if (p->tag == token->tag) {
                        ReportStructureWarning(doc, list, token, 7);
                        PushBackToken(doc);
                        return;
                    }
                }
                if (handled) continue;
            }
            if (IsElement(token) && NodeHasTag(token, TagDiv) && BrowserTree(doc) &&
                !NodeHasTag(list, TagDiv)) {
                // HTML5 lets a div group one term's dt and dd elements;
                // the group reads as the list does.
                InsertLastChild(list, token);
                if (token->type == StartEndTag) continue;
                if (doc->openDepth >= MaxParseDepth) {
                    RunElementParser(doc, token, given);
                } else {
                    ++doc->openDepth;
                    ParseDefinitionList(doc, token, given);
                    --doc->openDepth;
                }
                continue;
            }
            if (IsElement(token) && NodeHasTag(token, TagCenter)) {
                // A center breaks the list in two around it.
                if (list->firstChild)
                    InsertAfter(list, token);
                else
                    InsertBefore(list, token);
                lexer->excludeBlocks = false;
                ParseChildElement(doc, token, given);
                lexer->excludeBlocks = true;
                if (token->parent && token->parent->lastChild == token) {
                    Node* rest = CreateImpliedElement(doc, TagDl);
                    InsertAfter(token, rest);
                    list = rest;
                }
                continue;
            }
            if (!NodeHasTag(token, TagDt) && !NodeHasTag(token, TagDd)) {
                PushBackToken(doc);
                if (!HasContentModel(token, CM_BLOCK | CM_INLINE)) {
                    ReportStructureWarning(doc, list, token, 11);
                    return;
                }
                if (!IsInlineElement(token) && lexer->excludeBlocks) return;
                pending = token;
                token = CreateImpliedElement(doc, TagDd);
                ReportStructureWarning(doc, list, token, 12);
            }
            if (token->type == EndTag) {
                ReportStructureWarning(doc, list, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
        }
        InsertLastChild(list, token);
        const uint64_t reads = doc->tokenReads;
        ParseChildElement(doc, token, LexModeSkipSpace);
        if (pending && TokenLeftUnread(doc, pending, reads)) return;
    }
}

}  // namespace plume
