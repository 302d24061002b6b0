// The parser: element parsers that build the tree from the token stream and
// repair it against the content models of the tag dictionary, and the tree
// editing operations they share. Each element's content is read by the parser
// named in the parser slot of its TagDef; a parser is called after the
// element's start tag was inserted into the tree, reads tokens until its end
// tag, a token it cannot hold (pushed back for the caller) or the end of input.
#pragma once
#include "base/forward.h"
#include "dict/node.h"
#include <plume/tags.h>

namespace plume {

// ---- Element parsers (TagDef parser slots) ---------------------------------
// General content (parser-block.cpp, parser-inline.cpp).
void ParseBlockContent(Document* doc, Node* element, LexMode mode);
void ParseInlineContent(Document* doc, Node* element, LexMode mode);
// Lists (parser-list.cpp).
void ParseListItems(Document* doc, Node* list, LexMode mode);
void ParseDefinitionList(Document* doc, Node* list, LexMode mode);
// Preformatted and empty elements (parser-pre.cpp).
void ParsePreformatted(Document* doc, Node* pre, LexMode mode);
void ParseEmptyContent(Document* doc, Node* element, LexMode mode);
// Tables (parser-table.cpp).
void ParseTableContent(Document* doc, Node* table, LexMode mode);
void ParseRowGroupContent(Document* doc, Node* group, LexMode mode);
void ParseColumnGroup(Document* doc, Node* colgroup, LexMode mode);
void ParseTableRow(Document* doc, Node* row, LexMode mode);
// Form fields (parser-form.cpp).
void ParseSelectContent(Document* doc, Node* select, LexMode mode);
void ParseOptionGroup(Document* doc, Node* optgroup, LexMode mode);
void ParsePlainTextContent(Document* doc, Node* field, LexMode mode);
// Document skeleton (parser-document.cpp).
void ParseHtmlContent(Document* doc, Node* html, LexMode mode);
void ParseHeadContent(Document* doc, Node* head, LexMode mode);
void ParseTitleContent(Document* doc, Node* title, LexMode mode);
void ParseScriptContent(Document* doc, Node* element, LexMode mode);
void ParseBodyContent(Document* doc, Node* body, LexMode mode);
void ParseNoFramesContent(Document* doc, Node* noframes, LexMode mode);
void ParseFramesetContent(Document* doc, Node* frameset, LexMode mode);
// svg and math (parser-foreign.cpp): their content kept as written, with
// the HTML content of foreignObject, desc, title and the MathML text
// elements read by the HTML parsers.
void ParseForeignContent(Document* doc, Node* root, LexMode mode);
// The HTML5 profile (parser-html5.cpp): content kept as written, media with
// sources and tracks, details with its summary first.
void ParseKeptContent(Document* doc, Node* element, LexMode mode);
// title and textarea: text to their own end tag, its references read.
void ParseRcdataContent(Document* doc, Node* element, LexMode mode);
void ParseMediaContent(Document* doc, Node* element, LexMode mode);
void ParseDetailsContent(Document* doc, Node* details, LexMode mode);
// IsKeptAsWritten and Html5ParserFor, which ask the rows which parser reads
// an element: dict/tags.h.
// A source or track token: placed in a media element, discarded elsewhere
// (warning 8); false for any other token.
bool TakeMediaSource(Document* doc, Node* element, Node* token);
bool IsMediaElement(const Node* element);
// Entry point of the pipeline for HTML input (parser-document.cpp).
void ParseHtmlInput(Document* doc);
void InsertLateDoctype(Document* doc, Node* element, Node* doctype);

// ---- Whole-document passes (parser-passes.cpp) --------------------------------
// Each takes the first node of a sibling chain (normally the root) and walks
// the chain with all its descendants.
// The element's attribute checker, or the check of each attribute.
void CheckAllAttributes(Document* doc, Node* node);
// The same, answering whether an element that ReplaceObsoleteElements
// replaces was among those checked.
bool CheckAllAttributesNotingObsolete(Document* doc, Node* node);
// dir and menu become ul, xmp, listing and plaintext become pre (warning 20).
void ReplaceObsoleteElements(Document* doc, Node* node);
// White space at block boundaries leaves text; text left empty goes.
void CleanTextSpaces(Document* doc, Node* node);
// "enclose-text": loose text and inline runs of the body go into paragraphs.
void WrapBodyText(Document* doc);
// "enclose-block-text": the leading inline run of form, noscript and
// blockquote elements goes into a paragraph.
void WrapBlockText(Document* doc, Node* node);

// ---- XML input (parser-xml.cpp) ------------------------------------------------
// Entry point of the pipeline for XML input.
void ParseXmlDocument(Document* doc);
// Reads the element's content exactly as nested (iteratively, under the
// nesting cap); mode LexModePre keeps all white space.
void ParseXmlElement(Document* doc, Node* element, LexMode mode);
// xml:space="preserve", or an element whose HTML namesake keeps its white
// space (pre, script, style, preformatted declared tags), or xsl:text.
bool PreservesWhiteSpace(Document* doc, Node* element);

// ---- Dispatch and placement (parser.cpp) ------------------------------------

// Open elements whose content may be parsed at once. An element that would
// open deeper is left as an (empty) child of the element at the cap, so its
// content joins that element; the first time in a parse MessageTooDeeplyNested is
// reported. Every later pass can rely on a tree of bounded depth.
inline constexpr uint32_t MaxParseDepth = 512;

// Reads the next token for an element parser (NextTokenTraced), counting the
// reads in the Document (tokenReads); with a tokenReadLimit set, answers null
// (end of input) once the limit is reached, so a runaway loop ends.
Node* NextParserToken(Document* doc, LexMode mode);

// Runs the element's parser under the nesting cap (counting openDepth); at
// the cap only parsers that open no further elements run.
void RunElementParser(Document* doc, Node* element, LexMode mode);

// After an element was inferred for a token that was pushed back: whether
// the element's parse left that token unread (it read only the token and
// pushed it back again). A list that inferred the element for the token
// would infer it again and again; it hands the token to its caller instead.
bool TokenLeftUnread(Document* doc, const Node* token, uint64_t readsBefore);

// Clears the Lexer's lastWasWhite for empty elements, pendingSpace for
// non-inline ones, then runs the element's parser (not for StartEndTag).
void ParseChildElement(Document* doc, Node* element, LexMode mode);

// Places comments, processing instructions, sections, server blocks, an XML
// declaration and declared empty elements; answers whether it took the node.
bool AcceptMiscNode(Document* doc, Node* element, Node* node);
// Before the document element: a DOCTYPE goes last under the root, and a
// second one is discarded (warning 8); answers whether it took the node.
bool AcceptTopDoctype(Document* doc, Node* root, Node* node);

// Moves a head-only element to the head (warning 11) and parses it there; an
// end tag is discarded (warning 8).
void MoveToHeadElement(Document* doc, Node* element, Node* node);

// Appends the node (unlinked first) to the document's body.
void MoveToBody(Document* doc, Node* node);

// Replaces the element's TagDef by the one of `tagId` (warning 20 when
// obsolete, 84 when unexpected, else 83); it keeps accepting its old end tag.
void CoerceElement(Document* doc, Node* element, uint32_t tagId, bool obsolete, bool unexpected);

// With "decorate-inferred-ul": indentation style for an inferred ul.
void StyleInferredList(Document* doc, Node* ul);

// Notes a misplaced form in the Document's formFlags.
void NoteBadForm(Document* doc);

// Release of a single token that belongs to no tree.
void ReleaseToken(Document* doc, Node* node);

// A </p> with no paragraph open, met where a paragraph may stand: it becomes
// an empty paragraph. One a browser builds too stays (reported here, and no
// longer inferred); otherwise it is inferred, to be trimmed or replaced.
void TakeStrayParagraphEnd(Document* doc, Node* parent, Node* token);

// ---- Predicates (parser.cpp) ----------------------------------------------------
// The tree questions every part asks (HasAncestorTag, NodeHasTag, ...) are
// the node module's (node.h); these are the parsers' own.
bool IsInsidePreformatted(const Node* node);
bool IsBlankText(const Lexer* lexer, const Node* node);
bool IsPrunable(Document* doc, Node* element);

// ---- Clean-ups when an element ends (parser.cpp) -----------------------------------
void TrimBoundarySpaces(Document* doc, Node* element);
void TrimLeadingSpace(Document* doc, Node* element, Node* text);
void TrimTrailingSpace(Document* doc, Node* element, Node* text);
Node* TrimEmptyElement(Document* doc, Node* element);   // answers the next node
void PruneEmptyElements(Document* doc, Node* node);
// Settled in one run: the spaces at the ends of an inline parent that lost
// its first or last child move out of it, as reading its output would.
void SettleEndSpaces(Document* doc, Node* parent);
// Settled in one run: the nesting the inline parser undoes on reading
// (a link in a link, an element in itself after a word, a font around a
// lone link) is undone in the tree the parse left, as reading its output
// would undo it (parser-inline.cpp).
void SettleInlineNesting(Document* doc, Node* node);

// ---- Table helpers (parser-table.cpp) -----------------------------------------------
void FillEmptyRow(Document* doc, Node* row);
void MoveBeforeTable(Document* doc, Node* row, Node* node);

// ---- List helpers (parser-list.cpp) -------------------------------------------------
Node* FindLastListItem(Node* list);

}  // namespace plume
