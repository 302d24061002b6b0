// Table parsers: table, row groups, column groups and rows. Missing rows and
// cells are inferred; content that does not belong in a table is moved out
// in front of it and parsed there with the Lexer's `exiled` set, so that the
// block and inline parsers give control back at the next table token.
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

// A self-closed tag such as `<td/>` arrives as StartEndTag, and the table parsers treat it like a
// plain start tag.
bool IsStartTag(const Node* node) { return node->type == StartTag || node->type == StartEndTag; }

// Text, or a start tag of a block or inline element.
bool IsFlowContent(const Node* node) {
    // Text qualifies whatever its content, while an end tag never does, so the parsers below deal
    // with end tags of blocks and inlines on their own.
    return node->type == TextNode || (IsStartTag(node) && HasContentModel(node, CM_BLOCK | CM_INLINE));
}

// Pops the inline elements opened since the table set `inlineBase`; with a base of 2 and a count
// of 4, the top two entries go and the two opened outside the table stay. The loop relies on
// PopOpenInline lowering `inlineCount`.
void PopToInlineBase(Document* doc) {
    Lexer* lexer = doc->lexer;
    while (lexer->inlineCount > lexer->inlineBase) PopOpenInline(doc, nullptr);
}

// Parses content moved in front of the table with `exiled` set.
void ParseExiled(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    // The old value is put back rather than false, because the moved content may itself lie inside
    // content that is already exiled, whose parsers still need the flag afterwards.
    bool saved = lexer->exiled;
    lexer->exiled = true;
    ParseChildElement(doc, node, LexModeSkipSpace);
    lexer->exiled = saved;
}

}  // namespace

// A browser keeps a script or style where it stands in a table, a row
// group or a row: it takes part in no cell and nothing moves it.
static bool KeepScriptInTablePart(Document* doc, Node* part, Node* token) {
    // False means the token is untouched and still the caller's to place. The callers ask this
    // before IsFlowContent, since a script that counts as inline would otherwise be moved in front
    // of the table.
    if (!BrowserTree(doc) || !IsStartTag(token) || !(NodeHasTag(token, TagScript) || NodeHasTag(token, TagStyle)))
        return false;
    InsertLastChild(part, token);
    ParseChildElement(doc, token, LexModeSkipSpace);
    return true;
}

// Climbs to the nearest table above `row`, which may also be a row group, so content of a nested
// table lands in front of the inner table only. Each node goes directly before the table, so "a"
// and then "b" end up as a, b, table, in source order.
void MoveBeforeTable(Document* /*doc*/, Node* row, Node* node) {
    for (Node* p = row->parent; p; p = p->parent) {
        if (NodeHasTag(p, TagTable)) {
            InsertBefore(p, node);
            return;
        }
    }
    // With no table above, the node goes in front of the parent of `row`; that parent must exist.
    InsertBefore(row->parent, node);
}

// Gives a row without children an implied td, so `<tr></tr>` becomes a row with one empty cell. A
// row that holds anything at all, even a comment, is left as it is.
void FillEmptyRow(Document* doc, Node* row) {
    // A browser keeps an empty row empty and draws no cell for it: a cell
    // added would draw its padding and borders.
    if (row->firstChild || BrowserTree(doc)) return;
    Node* cell = CreateImpliedElement(doc, TagTd);
    InsertLastChild(row, cell);
    ReportStructureWarning(doc, row, cell, 12);
}

// Reads tokens until the table ends, handing row groups, rows and the like to their own parsers. A
// token that belongs to an outer element is pushed back before returning, so the caller reads it
// again. `closed` is set only when the table's own end tag is found.
void ParseTableContent(Document* doc, Node* table, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    CancelReopen(doc);
    const uint32_t savedBase = lexer->inlineBase;
    // Inline elements already open now lie below the base, where PopToInlineBase cannot reach them
    // from a cell. The base is one field shared by nested tables, so every return from here on has
    // to restore `savedBase`.
    lexer->inlineBase = lexer->inlineCount;

    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, table)) {
            ReleaseToken(doc, token);
            table->closed = true;
            lexer->inlineBase = savedBase;
            return;
        }
        if (AcceptMiscNode(doc, table, token)) continue;
        if (!token->tag && token->type != TextNode) {
            ReportStructureWarning(doc, table, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (IsStartTag(token) && (NodeHasTag(token, TagTd) || NodeHasTag(token, TagTh) ||
                                  NodeHasTag(token, TagTable))) {
            // The cell is pushed back and an implied row takes its place as `token`, which then
            // runs on to the insertion at the end of the loop. For `<table><td>x`, ParseTableRow
            // reads the td again and puts it in the new row.
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagTr);
            ReportStructureWarning(doc, table, token, 12);
        } else if (KeepScriptInTablePart(doc, table, token)) {
            continue;
        } else if (IsFlowContent(token)) {
            // Flow content becomes a sibling before the table, not a child of it. Text is complete
            // once inserted; an element still has its content to be parsed, with `exiled` set so
            // that it stops at the next table token.
            InsertBefore(table, token);
            ReportStructureWarning(doc, table, token, 11);
            if (token->type != TextNode) {
                lexer->exiled = true;
                ParseChildElement(doc, token, LexModeSkipSpace);
            }
            lexer->exiled = false;
            continue;
        } else if (IsStartTag(token) && HasContentModel(token, CM_HEAD)) {
            MoveToHeadElement(doc, table, token);
            continue;
        }

        if (token->type == EndTag) {
            if (NodeHasTag(token, TagForm)) {
                NoteBadForm(doc);
                ReportStructureWarning(doc, table, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            // These end tags have nothing to close at this level. A block's end tag is dropped
            // even when that block encloses the table, so a stray `</div>` does not cut the table
            // short; the ancestor test below sees only tags outside these models.
            if (HasContentModel(token, CM_TABLE | CM_ROW | CM_BLOCK | CM_INLINE)) {
                ReportStructureWarning(doc, table, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (HasAncestorTagDef(table, token->tag)) {
                ReportStructureWarning(doc, table, token, 7);
                PushBackToken(doc);
                lexer->inlineBase = savedBase;
                return;
            }
        }
        // Whatever is left that is no table part ends the table without its end tag, and the
        // caller gets the token back.
        if (!HasContentModel(token, CM_TABLE)) {
            PushBackToken(doc);
            ReportStructureWarning(doc, table, token, 11);
            lexer->inlineBase = savedBase;
            return;
        }
        if (IsStartTag(token)) {
            InsertLastChild(table, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        ReportStructureWarning(doc, table, token, 8);
        ReleaseToken(doc, token);
    }
    // The input ran out before the end tag: the table keeps what it has, and `closed` is not set.
    ReportStructureWarning(doc, table, nullptr, 6);
    lexer->inlineBase = savedBase;
}

// Collects the rows of one group. It never looks for a missing end tag at the end of input; it
// returns, and the table parser makes the report.
void ParseRowGroupContent(Document* doc, Node* group, LexMode /*mode*/) {
    if (IsEmptyElement(group)) return;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        // An end tag closes the group, but a second start tag of the same kind only ends it: in
        // `<tbody>...<tbody>` the token goes back and the table parser opens a sibling group.
        if (token->tag && token->tag == group->tag) {
            if (token->type == EndTag) {
                group->closed = true;
                ReleaseToken(doc, token);
            } else {
                PushBackToken(doc);
            }
            return;
        }
        // Asked before the end tag branch below, which drops the end tags of block elements; the
        // table parser must see this one to close itself.
        if (token->type == EndTag && NodeHasTag(token, TagTable)) {
            PushBackToken(doc);
            return;
        }
        if (AcceptMiscNode(doc, group, token)) continue;
        if (!token->tag && token->type != TextNode) {
            ReportStructureWarning(doc, group, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type != EndTag) {
            if (IsStartTag(token) && (NodeHasTag(token, TagTd) || NodeHasTag(token, TagTh))) {
                // One implied row serves a run of loose cells: in `<tbody><td>a<td>b` the row
                // parser reads the first td again and then takes the second itself.
                PushBackToken(doc);
                token = CreateImpliedElement(doc, TagTr);
                ReportStructureWarning(doc, group, token, 12);
                InsertLastChild(group, token);
                ParseChildElement(doc, token, LexModeSkipSpace);
                continue;
            }
            if (KeepScriptInTablePart(doc, group, token)) continue;
            if (IsFlowContent(token)) {
                MoveBeforeTable(doc, group, token);
                ReportStructureWarning(doc, group, token, 11);
                if (token->type != TextNode) ParseExiled(doc, token);
                continue;
            }
            if (HasContentModel(token, CM_HEAD)) {
                ReportStructureWarning(doc, group, token, 11);
                MoveToHeadElement(doc, group, token);
                continue;
            }
        } else {
            if (NodeHasTag(token, TagForm) || HasContentModel(token, CM_BLOCK | CM_INLINE)) {
                if (NodeHasTag(token, TagForm)) NoteBadForm(doc);
                ReportStructureWarning(doc, group, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            // No row is open at this level, so these end tags match nothing and are dropped.
            if (NodeHasTag(token, TagTr) || NodeHasTag(token, TagTd) || NodeHasTag(token, TagTh)) {
                ReportStructureWarning(doc, group, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (HasAncestorTagDef(group, token->tag)) {
                PushBackToken(doc);
                return;
            }
        }
        // A group of another kind, such as a tbody after a thead, cannot nest here; the table
        // parser reads it again and makes it a sibling.
        if (IsStartTag(token) && HasContentModel(token, CM_ROWGP)) {
            PushBackToken(doc);
            return;
        }
        if (token->type == EndTag) {
            ReportStructureWarning(doc, group, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        // Anything but a row is pushed back and given an implied row; ParseTableRow then reads it
        // next and decides whether to keep it.
        if (!NodeHasTag(token, TagTr)) {
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagTr);
            ReportStructureWarning(doc, group, token, 12);
        }
        InsertLastChild(group, token);
        ParseChildElement(doc, token, LexModeSkipSpace);
    }
}

// Takes col elements and ends at the first token that cannot belong to the group. Since a colgroup
// often has no end tag, text, a row or another start tag simply goes back to the caller without a
// report.
void ParseColumnGroup(Document* doc, Node* colgroup, LexMode /*mode*/) {
    if (IsEmptyElement(colgroup)) return;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, colgroup)) {
            ReleaseToken(doc, token);
            colgroup->closed = true;
            return;
        }
        if (token->type == EndTag) {
            if (NodeHasTag(token, TagForm)) {
                NoteBadForm(doc);
                ReportStructureWarning(doc, colgroup, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (HasAncestorTagDef(colgroup, token->tag)) {
                PushBackToken(doc);
                return;
            }
        }
        if (token->type == TextNode) {
            PushBackToken(doc);
            return;
        }
        if (AcceptMiscNode(doc, colgroup, token)) continue;
        if (!token->tag) {
            ReportStructureWarning(doc, colgroup, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (!NodeHasTag(token, TagCol)) {
            PushBackToken(doc);
            return;
        }
        // Only a col gets this far, so this is a `</col>`, which has nothing to close.
        if (token->type == EndTag) {
            ReportStructureWarning(doc, colgroup, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        InsertLastChild(colgroup, token);
        ParseChildElement(doc, token, LexModeSkipSpace);
    }
}

void ParseTableRow(Document* doc, Node* row, LexMode /*mode*/) {
    Lexer* lexer = doc->lexer;
    if (IsEmptyElement(row)) return;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        // Both `</tr>` and a new `<tr>` end the row, and both fill it if it is empty. The new
        // start tag is pushed back so that the parent's parser begins the next row with it.
        if (token->tag && token->tag == row->tag) {
            if (token->type == EndTag) {
                ReleaseToken(doc, token);
                row->closed = true;
            } else {
                PushBackToken(doc);
            }
            FillEmptyRow(doc, row);
            return;
        }
        if (token->type == EndTag && token->tag) {
            // The end tag of an enclosing table or row group ends the row too and is left for that
            // element's parser. This has to come before the block test below, which would swallow
            // it if its element counts as a block.
            if ((HasContentModel(token, CM_HTML | CM_TABLE) || NodeHasTag(token, TagTable)) &&
                HasAncestorTagDef(row, token->tag)) {
                PushBackToken(doc);
                return;
            }
            if (NodeHasTag(token, TagForm) || HasContentModel(token, CM_BLOCK | CM_INLINE)) {
                if (NodeHasTag(token, TagForm)) NoteBadForm(doc);
                ReportStructureWarning(doc, row, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (NodeHasTag(token, TagTd) || NodeHasTag(token, TagTh)) {
                ReportStructureWarning(doc, row, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
        }
        if (AcceptMiscNode(doc, row, token)) continue;
        // A table directly in a row, outside any cell, loses its start tag; the cells after it
        // then join the current row.
        if ((!token->tag && token->type != TextNode) || (IsStartTag(token) && NodeHasTag(token, TagTable))) {
            ReportStructureWarning(doc, row, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        // Start and end tags of row groups both go back to the parent's parser, which knows
        // whether such a group is open.
        if (HasContentModel(token, CM_ROWGP)) {
            PushBackToken(doc);
            return;
        }
        if (token->type == EndTag) {
            ReportStructureWarning(doc, row, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        // A form is not moved out like other flow content but gets an implied cell: `<tr><form>`
        // becomes a row, a td and the form inside it, read again by the cell's parser.
        if (NodeHasTag(token, TagForm)) {
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagTd);
            ReportStructureWarning(doc, row, token, 12);
        } else if (KeepScriptInTablePart(doc, row, token)) {
            continue;
        } else if (IsFlowContent(token)) {
            MoveBeforeTable(doc, row, token);
            ReportStructureWarning(doc, row, token, 11);
            if (token->type != TextNode) {
                bool savedExiled = lexer->exiled, savedExclude = lexer->excludeBlocks;
                lexer->exiled = true;
                // The moved content stands outside the row, so an `excludeBlocks` set further out
                // is lifted for it, and both flags get their old values back afterwards.
                lexer->excludeBlocks = false;
                ParseChildElement(doc, token, LexModeSkipSpace);
                lexer->exiled = savedExiled;
                lexer->excludeBlocks = savedExclude;
            }
            continue;
        } else if (HasContentModel(token, CM_HEAD)) {
            ReportStructureWarning(doc, row, token, 11);
            MoveToHeadElement(doc, row, token);
            continue;
        } else if (!NodeHasTag(token, TagTd) && !NodeHasTag(token, TagTh)) {
            ReportStructureWarning(doc, row, token, 11);
            ReleaseToken(doc, token);
            continue;
        }
        InsertLastChild(row, token);
        // A cell starts its content afresh: `excludeBlocks` is cleared while it is parsed and then
        // restored for whatever surrounds the table.
        bool savedExclude = lexer->excludeBlocks;
        lexer->excludeBlocks = false;
        ParseChildElement(doc, token, LexModeSkipSpace);
        lexer->excludeBlocks = savedExclude;
        // Inline elements a cell left open end with it, so in `<td><b>x<td>y` the b does not carry
        // over into the second cell.
        PopToInlineBase(doc);
    }
}

}  // namespace plume
