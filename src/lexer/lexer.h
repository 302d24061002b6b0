// The lexer: character classes, the Lexer record with its growing text
// buffer, the tokeniser state machine, attribute lists and entity references.
//
// Token text lives in one UTF-8 buffer owned by the Lexer (`text`); nodes
// refer to it by offsets, so the buffer is never compacted while the tree
// built from it lives. (Text buffer and life: lexer.cpp; tokeniser:
// lexer-tokens.cpp, lexer-markup.cpp, lexer-rawtext.cpp; attributes:
// lexer-attrs.cpp; entity references: lexer-entities.cpp; XML name
// characters: lexer-xmlchars.cpp, generated; LexMode: forward.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/forward.h"
#include "api/document.h"
#include "io/streamio.h"
#include "dict/tags.h"

namespace plume {

struct StyleRule;  // generated class rules of the style cleaner

// ---- Character classes --------------------------------------------------------
// One byte of class bits for each character 0 to 127, shared by the whole
// process and (re)written with the same bits at every Document creation.
// Characters above 127 have no bits.
enum : uint8_t {
    ClassDigit = 1,
    ClassLetter = 2,
    ClassNameChar = 4,
    ClassWhite = 8,
    ClassNewline = 16,
    ClassLower = 32,
    ClassUpper = 64,
    ClassHexDigit = 128,
};
extern uint8_t charClassMap[128];
// InitCharClasses(): see forward.h.

inline bool HasCharClass(Char c, uint8_t bits) { return c < 128 && (charClassMap[c] & bits) != 0; }
inline bool IsDigitChar(Char c) { return HasCharClass(c, ClassDigit); }
inline bool IsLetterChar(Char c) { return HasCharClass(c, ClassLetter); }
inline bool IsNameCharacter(Char c) { return HasCharClass(c, ClassNameChar); }
inline bool IsWhiteChar(Char c) { return HasCharClass(c, ClassWhite); }
inline bool IsNewlineChar(Char c) { return HasCharClass(c, ClassNewline); }
inline bool IsUpperChar(Char c) { return HasCharClass(c, ClassUpper); }
inline bool IsLowerChar(Char c) { return HasCharClass(c, ClassLower); }
inline bool IsHexDigit(Char c) { return HasCharClass(c, ClassHexDigit); }
// Case folding of the 7-bit letters; every other value is answered
// unchanged. (Also declared in strings.h; defined in lexer.cpp.)
Char ToLowerChar(Char c);
Char ToUpperChar(Char c);

// The Letter (BaseChar or Ideographic) and NameChar productions of XML 1.0.
bool IsXmlLetterChar(Char c);
bool IsXmlNameCharacter(Char c);
// Their sorted, merged code point ranges (lexer-xmlchars-table.cpp, generated
// by tools/gen/xmlchars.py).
struct XmlCharRange {
    Char first;
    Char last;
};
extern const XmlCharRange XmlLetterRanges[];
extern const size_t XmlLetterRangesRows;
extern const XmlCharRange XmlNameCharRanges[];
extern const size_t XmlNameCharRangesRows;

// ---- Tokeniser state ----------------------------------------------------------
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

// The largest text buffer the lexer will grow to; offsets are 32-bit.
inline constexpr uint32_t MaxLexerText = 0xFFFFFFF0u;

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
};

// Whether a node's text begins or ends with white space.
inline bool StartsWithWhite(const Lexer* lexer, const Node* text) {
    return text->textEnd > text->textStart && IsWhiteChar(static_cast<uint8_t>(lexer->text[text->textStart]));
}
inline bool EndsWithWhite(const Lexer* lexer, const Node* text) {
    return text->textEnd > text->textStart && IsWhiteChar(static_cast<uint8_t>(lexer->text[text->textEnd - 1]));
}

// ---- Lexer life and text buffer ---------------------------------------------------
Lexer* CreateLexer(Document* doc);
// ReleaseLexer(doc): see forward.h.
void SyncLexerPosition(Document* doc, Lexer* lexer);
void ConstrainVersions(Document* doc, Versions bits);
// The growing path of AppendTextByte (lexer.cpp).
void AppendTextByteGrowing(Lexer* lexer, uint8_t byte);
// Inline: it runs for every byte of text the lexer keeps; only a full
// buffer takes the call.
inline void AppendTextByte(Lexer* lexer, uint8_t byte) {
    if (static_cast<size_t>(lexer->textSize) + 2 < lexer->textCapacity) {
        lexer->text[lexer->textSize++] = static_cast<char>(byte);
        lexer->text[lexer->textSize] = 0;
        return;
    }
    AppendTextByteGrowing(lexer, byte);
}
// AppendTextChar for characters from 0x80 up (lexer.cpp).
void AppendTextWideChar(Lexer* lexer, Char c);
// Inline for the same reason: most text is ASCII, one byte each.
inline void AppendTextChar(Lexer* lexer, Char c) {
    if (c < 0x80) {
        AppendTextByte(lexer, static_cast<uint8_t>(c));
        return;
    }
    AppendTextWideChar(lexer, c);
}
void AppendTextString(Lexer* lexer, const char* text);
void ReplaceLastTextByte(Lexer* lexer, uint8_t byte);

// ---- Tokeniser --------------------------------------------------------------------
// The next token, or null at the end of input; sets the Lexer's `token`.
Node* NextToken(Document* doc, LexMode mode);
// The next NextToken returns the same token again.
void PushBackToken(Document* doc);
Node* ReadTokenFromStream(Document* doc, LexMode mode);
// The whole content of a raw-text element (script, style, ...) as one text
// token; null when there is none.
Node* ReadRawText(Document* doc, Node* container);
// Reads the rest of an element name (the first letter is the last byte of
// the text); returns the character that ended it.
Char ReadTagName(Document* doc);
// A DocTypeTag node, or null when malformed (warning 35 reported).
Node* ParseDoctypeDeclaration(Document* doc);
Versions RecordDoctypeVersion(Document* doc, Node* doctype);
// The raw text read so far ends inside a script string literal or comment.
bool InsideScriptLiteral(Document* doc);
// No attributes at all, or a "language" or "type" attribute whose value
// contains "javascript" in any case.
bool IsJavaScriptContainer(const Node* element);

// ---- Attributes and entity references ------------------------------------------------
AttrValue* ParseAttributes(Document* doc, bool* isEmpty);
char* ParseAttributeName(Document* doc, bool* isEmpty, Node** asp, Node** php);
char* ParseAttributeValue(Document* doc, const char* name, bool foldCase, bool* isEmpty,
                          Char* quote);
Char ParseServerValue(Document* doc);
// kind: '%' (AspTag) or '?' (PhpTag).
Node* ParseAttributeServerBlock(Document* doc, Char kind);
// The '&' is the last byte of the text; leaves the replacement there.
void ReadEntityReference(Document* doc, LexMode mode);
bool IsValidAttributeName(const char* name);
bool AtEndOfInput(Document* doc);

// ---- Shared by the tokeniser files ------------------------------------------------------
// A character from the input stream; EndOfStream once the text buffer is full.
// Inline: the lexer reads every character of the input through it.
inline Char LexReadChar(Document* doc) {
    if (doc->lexer && doc->lexer->textOverflow) return EndOfStream;
    return ReadStreamChar(doc->docIn);
}
inline void LexUngetChar(Document* doc, Char c) {
    if (c == EndOfStream) return;
    UngetStreamChar(c, doc->docIn);
}
// Moves the stream's column back or forward, never below 1.
void LexMoveStreamColumn(Document* doc, int32_t delta);
// Shrinks the text to `size` bytes (keeps the terminating 0).
void TruncateText(Lexer* lexer, uint32_t size);
// Inserts one byte at `offset` (at most textSize), moving the rest up.
void InsertTextByte(Lexer* lexer, uint32_t offset, uint8_t byte);
// A report that points elsewhere than the token being read: sets the
// Lexer's line and column for the reports made while it lives and gives the
// token its own position back afterwards.
struct LexerPositionScope {
    Lexer* lexer;
    uint32_t line;
    uint32_t column;
    LexerPositionScope(Lexer* lx, uint32_t atLine, uint32_t atColumn);
    ~LexerPositionScope();
    LexerPositionScope(const LexerPositionScope&) = delete;
    LexerPositionScope& operator=(const LexerPositionScope&) = delete;
};
// The stream's current line and column, never below 1.
uint32_t StreamLine(Document* doc);
uint32_t StreamColumn(Document* doc);

}  // namespace plume
