// The per-Document state blocks of the parts, as records only: the Document
// (base/document.h) holds them by value and the Lexer by pointer, and parts
// below their owner read a few of their fields (a report reads the Lexer's
// position, an attribute check narrows its versions). Each block's
// operations stay with its part (named at each section).
#pragma once
#include <cstddef>
#include <cstdint>
#include <plume/tags.h>
#include "base/forward.h"
#include "base/records.h"

namespace plume {

struct StyleRule;  // generated class rules of the style cleaner

// ---- Tag dictionary (dict/tags.h) --------------------------------------------------
// Buckets of the per-Document name hash.
inline constexpr uint32_t TAG_HASH_SIZE = 178;

// One cached name: the TagDef found (a table row or a declared tag; not owned).
struct TagHashEntry {
    const TagDef* tag;
    TagHashEntry* next;
};

struct TagDictionary {
    TagDef* xmlTags;       // owned; the TagDef of every element of XML input
    TagDef* declaredTags;  // owned list through `next`, most recent first
    // owned list through `next`: one row per custom element name the page
    // used under the HTML5 profile, made at its first lookup
    TagDef* customTags;
    TagHashEntry* tagHash[TAG_HASH_SIZE];
    // One flag per table row: set once the row has its entry in tagHash, so
    // that a lookup answered from the table's own index enters each row in
    // the hash only the first time.
    bool hashedRows[N_TAGS + 1];
};

// ---- Attribute dictionary (dict/attrs.h) ---------------------------------------------
inline constexpr uint32_t N_ATTRIBS = 162;  // rows of AttrTable before its terminator

// A name or id defined by an element, for the "already defined" checks.
struct Anchor {
    Anchor* next;
    Node* node;             // the defining element; not owned
    char* name;             // owned, lower-cased
    Anchor* prev;           // the preceding anchor
    Anchor* hashNext;       // chain of the name index (newest first)
    Anchor* nodeNext;       // chain of the node index (newest first)
    uint32_t nameHash;      // HashFolded of name, kept for re-indexing and removal
};

struct AttrHashEntry {
    const AttrDef* def;     // a row of AttrTable; not owned
    AttrHashEntry* next;
};

inline constexpr uint32_t ATTR_HASH_SIZE = 178;

// Per-Document block: the anchors defined so far, in definition order, and a
// cache of the names already looked up.
struct AttrDictionary {
    Anchor* anchors;
    AttrHashEntry* attrHash[ATTR_HASH_SIZE];
    // Beside the list: its last anchor, and indexes of the anchors by name
    // and by node (a power-of-two number of chains each, grown with the
    // count), so that the "already defined" test and the removal of a node's
    // anchor stay cheap however many anchors a page has.
    Anchor* anchorTail;
    Anchor** anchorBuckets;
    Anchor** anchorNodeBuckets;
    uint32_t anchorBucketCount;
    uint32_t anchorCount;
    // Anchor records: a page defines many, each one allocator request cost
    // more than the rest of its definition.
    RecordPool anchorPool;
    // One flag per table row: set once the row has its entry in attrHash, so
    // that a lookup answered from the table's own index enters each row in
    // the hash only the first time.
    bool hashedRows[N_ATTRIBS];
};

// ---- Accessibility checks (access/access.h) --------------------------------------------
// Work areas for a node text or a caption: at most 127 bytes and a 0.
inline constexpr size_t AccessTextSize = 128;
// A file extension is kept to at most 19 bytes and a 0.
inline constexpr size_t AccessExtensionSize = 20;

// Per-run state, zero-filled at the start of every run. Counters and flags
// run over the whole document: tables and frames later in the page see what
// earlier ones left.
struct AccessState {
    uint32_t level;                      // "accessibility-check"
    uint32_t captionLength;              // bytes collected into captionText
    char captionText[AccessTextSize];    // text of a table caption
    char nodeText[AccessTextSize];       // result of AccessNodeText
    int32_t frameCount;                  // frames since the last 1021
    int32_t longdescFrameCount;          // frames with a usable longdesc
    int32_t headerScanCount;             // row and column header scans so far
    uint32_t sawHeaderCell;              // a header scan met a th
    uint32_t labelHasFor;                // a label with a non-blank for was seen
    uint32_t inputHasId;                 // an input with a non-blank id was seen
    uint32_t rowHeadersFound;            // every row starts with a th with text
    uint32_t columnHeadersFound;         // the first row is all th, some with text
    uint32_t rowHeadersPartial;          // only some rows start with a th with text
    uint32_t columnHeadersPartial;       // first row mixes th and td
    int32_t labelInputCount;             // alternates over label and input checks
    // The visible hrefs of the page's anchors, sorted (owned; built by the
    // first client-side map check of a run and freed at its end), so that
    // many image maps on a large page are not each matched by a tree walk.
    const char** anchorHrefs;
    uint32_t anchorHrefCount;
    bool anchorHrefsBuilt;
};

// ---- Print buffer (print/pprint.h) ---------------------------------------------------
// Indentation state of one line; every field is -1 while not set.
struct IndentState {
    int32_t spaces;          // indentation of the line, in spaces
    int32_t attrValueStart;  // where the attribute value being printed began
    int32_t stringStart;     // where a string literal inside a script value began
};

struct PrintBuffer {
    Allocator* allocator;    // the Document's, for lineChars
    Char* lineChars;         // characters of the current output line
    uint32_t lineCap;        // entries allocated in lineChars
    uint32_t lineLength;     // characters in the current line
    uint32_t wrapAt;         // where the line may be broken; 0 means nowhere
    uint32_t indentSlot;     // 0 or 1: which IndentState receives updates
    // The line may hold a character at or above 0x80 or a line end: one that
    // is not its own byte in every output encoding. While it is false the
    // line is written by narrowing it straight into the output batch. Set by
    // whatever appends such a character; cleared only when the line empties.
    bool lineMixed;
    IndentState indents[2];  // the current line (0), the line after the wrap point (1)
    // Answers kept while a tree is printed (inPrint), when no element gains
    // or loses children and the DOCTYPE stays as it is. Each is asked over
    // and over, and finding it out anew each time made printing quadratic:
    // - whether the element whose children the walk is entering indents its
    //   content (ShouldIndentContent, which may read all its children): with
    //   "indent-attributes" every attribute of every child asks it, so a cell
    //   of many links was read whole once per link. The walk sets it from
    //   the element's frame before each child; contentOf is null while the
    //   walk does not know it;
    // - whether the output resolves entity names (asked for every character
    //   written as a reference, it looks for the DOCTYPE among the top-level
    //   nodes); -1 while not asked;
    // - whether the last comment or instruction asked about stands after
    //   white space (MarkupFollowsSpace, which looks back past the markup
    //   before it): a run of comments asks it once per comment; null while
    //   not asked.
    bool inPrint;
    bool contentIndented;
    const Node* contentOf;
    int8_t namesResolve;
    bool markupFollowsSpace;
    const Node* markupAsked;
};

// ---- Lexer (lexer/lexer.h) ------------------------------------------------------------
enum LexState : uint32_t {
    StateText = 0,
    StateMarkupOpen,
    StateEndTag,
    StateStartTag,
    StateComment,
    StateDoctype,
    StateProcInstr,
    StateCdata,
    StateSection,
    StateAspBlock,
    StateJsteBlock,
    StatePhpBlock,
    StateXmlDecl,
};

// Where the script literal scan of raw text stands (see InsideScriptLiteral):
// the scan is carried forward as raw text grows instead of starting over at
// every '<'.
enum ScriptScanState : uint32_t {
    ScriptScanCode = 0,       // outside strings and comments
    ScriptScanString,         // inside a string opened by `quote`
    ScriptScanBlockComment,   // inside /* ... */
    ScriptScanLineComment,    // inside // ... line feed
};
struct ScriptLiteralScan {
    uint32_t start;           // textStart the scan belongs to
    uint32_t pos;             // offset scanned up to (exclusive)
    ScriptScanState state;
    uint8_t quote;            // the open string's quote
    uint8_t prev;             // the byte before `pos`, 0 when it opened or
                              // closed something (it pairs with nothing)
};

// The foreign elements open in one svg or math element, outermost first,
// with the scope of an svg or math element around it. Inside the HTML
// content of one of them an end tag that names an open foreign element
// takes that element's TagDef, so that the HTML parsers hand it back out to
// the foreign content it closes.
struct ForeignScope {
    Node* const* open;
    const uint32_t* depth;
    const ForeignScope* outer;
};

struct Lexer {
    uint32_t line;            // line of the token being read (from 1)
    uint32_t column;          // column of the token being read (from 1)
    bool lastWasWhite;        // the current text run ends in white space
    bool pushed;              // the current token is handed out again
    bool pendingSpace;        // add one space before the next text character
    bool excludeBlocks;       // a block start tag ends the element being parsed
    bool exiled;              // table content is parsed where it was moved to
    bool isXhtml;             // the input is taken as XHTML
    Versions versions;        // versions compatible with everything read so far
    Versions doctypeVersion;  // version named by the DOCTYPE read, 0 if none
    bool html5Doctype;        // the DOCTYPE read is <!DOCTYPE html>
    bool html5Elements;       // an element only HTML5 has was read ("html5" auto)
    Versions outputVersion;   // version chosen for the output DOCTYPE
    uint32_t textStart;       // current token text: [textStart, textEnd)
    uint32_t textEnd;
    LexState state;
    Node* token;              // the last token read
    Node* itoken;             // the last inline element re-opened by insertion
    Node* root;               // the Document's root node
    Node* parent;             // element whose raw text is read (LexModeRawText)
    bool seenBodyEnd;
    bool seenHtmlEnd;
    char* text;               // UTF-8, always followed by a 0 byte
    uint32_t textCapacity;
    uint32_t textSize;
    Node* insertNode;         // token held back while inline elements re-open
    IStack* insertCursor;     // next inline stack entry to re-open, or null
    IStack* inlineStack;      // open inline elements
    uint32_t inlineCapacity;
    uint32_t inlineCount;
    uint32_t inlineBase;      // entries below this index are not re-opened
    StyleRule* styles;        // class rules generated by the clean-up
    Allocator* allocator;     // the Document's allocator
    // The text buffer reached its limit: further text is not kept and the
    // tokeniser takes the input as ended; the pipeline refuses the document
    // (-12).
    bool textOverflow;
    // Upper bound on textSize; 0 means MaxLexerText.
    uint32_t textLimit;
    ScriptLiteralScan scriptScan;
    // Inside svg or math: tag names are not the HTML element set's, so
    // they are not looked up, nor reported as unknown, and attribute
    // values are kept as written.
    bool foreign;
    const ForeignScope* foreignScope;  // innermost open, or null
};

}  // namespace plume
