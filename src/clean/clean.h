// The clean-up: presentational markup turned into style rules and classes,
// the smaller structural repairs made before and at saving, and the clean-up
// of pages saved by Word 2000 and 2003.
//
// Every pass takes the first node of a sibling chain (the pipeline passes the
// root) and walks the chain with all its descendants through the tree links
// or a work stack of its own, so the depth of the tree costs no call stack.
// None of the style passes reports.
#pragma once
#include <plume/tags.h>

#include "parser/parser-head.h"
#include "dict/styles.h"
#include "base/forward.h"
#include "dict/node.h"

namespace plume {

// The node tests every clean-up walk makes at each node, in a form the
// compiler can inline (IsElement and NodeHasTag of the node model and parser).
inline bool IsCleanElement(const Node* node) {
    return node != nullptr && (node->type == StartTag || node->type == StartEndTag);
}
inline bool HasCleanTag(const Node* node, uint32_t tagId) {
    return node != nullptr && node->tag != nullptr && node->tag->id == tagId;
}

// ---- Tree operations shared by the clean-up passes (clean.cpp) ----------------
// Gives the node the TagDef of the tag id and an owned copy of its name.
void RenameElement(Document* doc, Node* node, uint32_t tagId);
// The node's only child is replaced by that child's children; the child is
// released without them.
void AbsorbOnlyChild(Document* doc, Node* node);
// The node's children take its place among its siblings and the node is
// released without them. *next (when given) receives the first moved child,
// or the node's former next sibling when it had no children.
void UnwrapElement(Document* doc, Node* node, Node** next);
// Makes the neighbours and the parent of the node point at it, and every
// child name it as parent.
void RelinkNode(Node* node);

// ---- Passes that run for every HTML document (clean.cpp) ----------------------
// A b or i directly inside an element of the same kind is unwrapped.
void DropRepeatedEmphasis(Document* doc, Node* node);
// A list whose only child is implied becomes an implied blockquote.
void ListToBlockquote(Document* doc, Node* node);
// Implied blockquotes (nested ones folded) become divs with a left margin.
void BlockquoteToDiv(Document* doc, Node* node);
// DropRepeatedEmphasis, ListToBlockquote and BlockquoteToDiv in that order,
// skipped together when none has work.
void TidyEmphasisAndLists(Document* doc, Node* node);

// ---- Presentation conversion ("clean", "drop-font-tags"; clean.cpp) ----------------
void ConvertPresentation(Document* doc);

// ---- Structural repairs (clean-repair.cpp) ------------------------------------------
// i becomes em, b becomes strong.
void EmphasisToLogical(Document* doc, Node* node);
// The charset of every Content-Type meta of the head (null: looked up) names
// the output encoding; no meta element is added.
void FixCharsetMeta(Document* doc, Node* head);
// Under the HTML5 profile, a page written in an encoding a browser would
// not guess (UTF-8 and the like) with characters beyond ASCII gets a
// charset meta first in its head when it declares none.
void DeclareOutputCharset(Document* doc);
// lang and xml:lang carried over to each other where wanted and allowed;
// the unwanted one removed.
void PairLanguageAttributes(Document* doc, Node* node, bool wantXmlLang, bool wantLang);
// name and id of anchor elements made to agree (messages 60 and 74).
void PairAnchorNames(Document* doc, Node* node, bool wantName, bool wantId);
// PairAnchorNames and then PairLanguageAttributes, with the same effect, in
// one walk.
void PairAnchorsAndLanguages(Document* doc, Node* node, bool wantName, bool wantId, bool wantXmlLang,
                             bool wantLang);
// Save-time repairs.
void TurnCdataIntoText(Document* doc, Node* node);
void RemoveComments(Document* doc, Node* node);
void UnwrapFontElements(Document* doc, Node* node);
void ReplaceWbrBySpace(Document* doc, Node* node);
// Dashes and typographic quotation marks become their ASCII forms.
void PlainPunctuation(Document* doc, Node* node);
// ReplaceNbspBySpace inside the elements read by the preformatted parser.
void PlainSpacesInPre(Document* doc, Node* node);

// ---- Word 2000 and 2003 (clean-word.cpp) ----------------------------------------------
bool LooksLikeWord2000(Document* doc);
// Removes Word's conditional sections (blocks up to their "endif").
void DropWordSections(Document* doc, Node* node);
// Removes Word-only elements and attributes; list and code paragraphs
// become lists and preformatted blocks.
void StripWordMarkup(Document* doc, Node* node);
// The tree dump after the Word clean-up, on standard output, only while the
// TraceWordTree trace is on.
void _test_show(Document* doc, Node* node);
// Every no-break space in the text of the chain and its descendants becomes a
// space (in place).
void ReplaceNbspBySpace(Lexer* lexer, Node* node);
// Word 2003 paragraphs: blank ones go, a paragraph following one with
// content is joined to it. 0 when "bare" is off or no memory; 1 after a run.
int CleanWord2003(Document* doc, Node* node);

}  // namespace plume
