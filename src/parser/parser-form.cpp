// Form field parsers: select, optgroup, and the plain-text content of option
// and textarea (markup inside them is dropped).
#include "base/document.h"
#include "config/config.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"

namespace plume {

namespace {

bool HoldsElement(const Node* parent) {
    for (const Node* child = parent->firstChild; child; child = child->next)
        if (IsElement(child)) return true;
    return false;
}

}  // namespace

void ParseSelectContent(Document* doc, Node* select, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    lexer->insertCursor = nullptr;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, select)) {
            ReleaseToken(doc, token);
            select->closed = true;
            TrimBoundarySpaces(doc, select);
            return;
        }
        if (AcceptMiscNode(doc, select, token)) continue;
        if (Html5Profile(doc) && IsElement(token) && NodeHasTag(token, TagButton) && NodeHasTag(select, TagSelect) &&
            !HoldsElement(select)) {
            // A select of today may start with a button, which opens the
            // list and shows the chosen option in a selectedcontent. The
            // browser fills that with a copy of the option, whatever it
            // holds: it stays as written (empty, as a page writes it), so
            // that the option's text is not written twice.
            InsertLastChild(select, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        if (token->type == TextNode && Html5Profile(doc)) {
            // A browser keeps text in the select as written.
            InsertLastChild(select, token);
            continue;
        }
        if (Html5Profile(doc) && IsElement(token) && token->tag && token->tag->parser == ParseForeignContent) {
            // A browser of today keeps an svg or math in a select.
            InsertLastChild(select, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        if (IsElement(token) &&
            (NodeHasTag(token, TagOption) || NodeHasTag(token, TagOptgroup) || NodeHasTag(token, TagScript))) {
            InsertLastChild(select, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        ReportStructureWarning(doc, select, token, 8);
        ReleaseToken(doc, token);
    }
    ReportStructureWarning(doc, select, nullptr, 6);
}

void ParseOptionGroup(Document* doc, Node* optgroup, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    lexer->insertCursor = nullptr;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, optgroup)) {
            ReleaseToken(doc, token);
            optgroup->closed = true;
            TrimBoundarySpaces(doc, optgroup);
            return;
        }
        // The select's end tag (or another's open around the group) ends the
        // group too: dropped here, it would leave the group open and the
        // rest of the page dropped with it.
        if (token->type == EndTag && token->tag && HasAncestorTagDef(optgroup, token->tag)) {
            ReportStructureWarning(doc, optgroup, token, 7);
            PushBackToken(doc);
            TrimBoundarySpaces(doc, optgroup);
            return;
        }
        if (AcceptMiscNode(doc, optgroup, token)) continue;
        if (IsElement(token) && (NodeHasTag(token, TagOption) || NodeHasTag(token, TagOptgroup))) {
            if (NodeHasTag(token, TagOptgroup)) ReportStructureWarning(doc, optgroup, token, 19);
            InsertLastChild(optgroup, token);
            ParseChildElement(doc, token, LexModeMixed);
            continue;
        }
        ReportStructureWarning(doc, optgroup, token, 8);
        ReleaseToken(doc, token);
    }
}

void ParsePlainTextContent(Document* doc, Node* field, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    lexer->insertCursor = nullptr;
    const LexMode mode = NodeHasTag(field, TagTextarea) ? LexModePre : LexModeMixed;
    const bool optional = HasContentModel(field, CM_OPT);
    Node* token;
    while ((token = NextParserToken(doc, mode)) != nullptr) {
        if (IsEndTagOf(token, field)) {
            ReleaseToken(doc, token);
            field->closed = true;
            TrimBoundarySpaces(doc, field);
            return;
        }
        if (AcceptMiscNode(doc, field, token)) continue;
        if (token->type == TextNode) {
            if (token->textEnd > token->textStart)
                InsertLastChild(field, token);
            else
                ReleaseToken(doc, token);
            continue;
        }
        if (optional && Html5Profile(doc) && IsElement(token) && token->tag &&
            (token->tag->parser == ParseForeignContent ||
             (HasContentModel(token, CM_INLINE) && !HasContentModel(token, CM_FIELD)))) {
            // A browser of today keeps the phrasing of an option, svg and
            // math among it, as written.
            InsertLastChild(field, token);
            ParseChildElement(doc, token, mode);
            continue;
        }
        if (HasContentModel(token, CM_INLINE) && !HasContentModel(token, CM_FIELD)) {
            ReportStructureWarning(doc, field, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (!optional) ReportStructureWarning(doc, field, token, 7);
        PushBackToken(doc);
        TrimBoundarySpaces(doc, field);
        return;
    }
    if (!optional) ReportStructureWarning(doc, field, nullptr, 6);
}

}  // namespace plume
