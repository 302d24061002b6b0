// ParsePreformatted (pre, listing, plaintext, xmp and declared pre tags) and
// ParseEmptyContent (every empty element).
#include "base/document.h"
#include "config/config.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"

namespace plume {

namespace {

// Text, p, and inline or declared elements other than param.
bool AllowedInPre(const Node* node) {
    if (node->type == TextNode || NodeHasTag(node, TagP)) return true;
    return HasContentModel(node, CM_INLINE | CM_NEW) && !NodeHasTag(node, TagParam);
}

}  // namespace

void ParsePreformatted(Document* doc, Node* pre, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(pre)) return;
    ScheduleReopen(doc, nullptr);

    for (;;) {
        Node* token = NextParserToken(doc, LexModePre);
        if (!token) {
            ReportStructureWarning(doc, pre, nullptr, 6);
            return;
        }
        if (token->type == EndTag && token->tag) {
            if (NodeHasTag(token, TagBody) || NodeHasTag(token, TagHtml)) {
                ReportStructureWarning(doc, pre, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            bool own = IsEndTagOf(token, pre);
            if (own || HasAncestorTagDef(pre, token->tag)) {
                if (own) {
                    ReleaseToken(doc, token);
                } else {
                    ReportStructureWarning(doc, pre, token, 7);
                    PushBackToken(doc);
                }
                pre->closed = true;
                TrimBoundarySpaces(doc, pre);
                return;
            }
        }
        if (token->type == TextNode) {
            InsertLastChild(pre, token);
            continue;
        }
        if (AcceptMiscNode(doc, pre, token)) continue;
        if (!token->tag) {
            ReportStructureWarning(doc, pre, token, 8);
            ReleaseToken(doc, token);
            continue;
        }

        if (IsElement(token) && Html5Profile(doc) && HasContentModel(token, CM_BLOCK) &&
            !NodeHasTag(token, TagTable) && !HasContentModel(token, CM_HTML | CM_TABLE | CM_ROW)) {
            // A browser nests a paragraph or another block in the pre, its
            // white space kept as the pre keeps it.
            InsertLastChild(pre, token);
            ParseChildElement(doc, token, LexModePre);
            continue;
        }
        if (AllowedInPre(token)) {
            if (IsElement(token) && NodeHasTag(token, TagP)) {
                // A paragraph break inside pre becomes a line break.
                ReportStructureWarning(doc, pre, token, 14);
                TrimBoundarySpaces(doc, pre);
                CoerceElement(doc, token, TagBr, false, false);
                ReleaseAttributes(doc, token);
                token->attributes = nullptr;
                InsertLastChild(pre, token);
            } else if (IsElement(token)) {
                if (NodeHasTag(token, TagBr)) TrimBoundarySpaces(doc, pre);
                InsertLastChild(pre, token);
                ParseChildElement(doc, token, LexModePre);
            } else {
                ReportStructureWarning(doc, pre, token, 8);
                ReleaseToken(doc, token);
            }
            continue;
        }

        if (IsElement(token)) {
            if (HasContentModel(token, CM_TABLE | CM_ROW) || NodeHasTag(token, TagTable)) {
                if (!lexer->exiled) ReportStructureWarning(doc, pre, token, 7);
                PushBackToken(doc);
                return;
            }
            // The document's own elements never stand in its content, and
            // head elements belong in the head: placed after the pre they
            // would make a body inside the body, or a title in it.
            if (NodeHasTag(token, TagHtml) || NodeHasTag(token, TagHead) || NodeHasTag(token, TagBody)) {
                ReportStructureWarning(doc, pre, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (HasContentModel(token, CM_HEAD) && !IsBlockElement(token) && FindHeadElement(doc) != nullptr) {
                MoveToHeadElement(doc, pre, token);
                continue;
            }
            // A block splits the pre around it: pre, block, implied pre.
            InsertAfter(pre, token);
            ReportStructureWarning(doc, pre, token, 7);
            ParseChildElement(doc, token, LexModeSkipSpace);
            Node* rest = CreateImpliedElement(doc, TagPre);
            ReportStructureWarning(doc, pre, rest, 15);
            InsertAfter(token, rest);
            pre = rest;
            continue;
        }
        if (lexer->exiled && (HasContentModel(token, CM_TABLE) || NodeHasTag(token, TagTable))) {
            PushBackToken(doc);
            TrimBoundarySpaces(doc, pre);
            return;
        }
        ReportStructureWarning(doc, pre, token, 8);
        ReleaseToken(doc, token);
    }
}

void ParseEmptyContent(Document* doc, Node* element, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (!lexer->isXhtml) return;
    Node* token = NextParserToken(doc, mode);
    if (token && token->type == EndTag && token->tag == element->tag) {
        ReleaseToken(doc, token);
        return;
    }
    ReportStructureWarning(doc, element, nullptr, 41);
    if (token) PushBackToken(doc);
}

}  // namespace plume
