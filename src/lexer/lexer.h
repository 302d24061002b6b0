// The lexer: character classes, the Lexer record with its growing text
// buffer, the tokeniser state machine, attribute lists and entity references.
//
// Token text lives in one UTF-8 buffer owned by the Lexer (`text`); nodes
// refer to it by offsets, so the buffer is never compacted while the tree
// built from it lives. (Text buffer and life: lexer.cpp; tokeniser:
// lexer-tokens.cpp, lexer-markup.cpp, lexer-rawtext.cpp; attributes:
// lexer-attrs.cpp; entity references: lexer-entities.cpp; XML name
// characters: dict/xmlchars.h; LexMode: forward.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/chars.h"
#include "base/forward.h"
#include "base/state.h"
#include "base/document.h"
#include "io/streamio.h"
#include "dict/tags.h"
#include "dict/xmlchars.h"

namespace plume {

// The character classes (IsDigitChar, IsWhiteChar, ...): base/chars.h.
// The XML name characters: dict/xmlchars.h.

// The largest text buffer the lexer will grow to; offsets are 32-bit.
inline constexpr uint32_t MaxLexerText = 0xFFFFFFF0u;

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
// Sets the Lexer's line and column (nothing without a Lexer): where the
// character stream stands when it reports a character (the Document's
// streamPlace hook).
void PlaceLexerAt(Document* doc, uint32_t line, uint32_t column);
// ConstrainVersions(doc, bits): dict/tags.h.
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
// Text nodes of new text: they append to the text buffer (lexer.cpp).
// Appends a newline to the lexer text; a TextNode spanning exactly it.
Node* CreateNewlineTextNode(Document* doc);
// Appends the bytes of `text` (each byte one character, encoded as UTF-8).
Node* CreateLiteralTextNode(Document* doc, const char* text);
// Replaces the character references in a text node's text by the
// characters they name (the HTML5 profile's names; a name without ';' only
// where HTML5 allows it): the decoded text is appended to the buffer and
// the node spans it. A text without '&' is left as it is.
void ReadTextReferences(Document* doc, Node* text);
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
// <!DOCTYPE html> in any case, with no public identifier and no system
// identifier or the legacy-compatible one.
bool IsHtml5Doctype(const Node* doctype);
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
// ParseAttributeValue for a value inside a processing instruction (the XML
// declaration): a bare value ends before "?>".
char* ParseInstructionValue(Document* doc, const char* name, bool foldCase, bool* isEmpty,
                            Char* quote);
Char ParseServerValue(Document* doc);
// kind: '%' (AspTag) or '?' (PhpTag).
Node* ParseAttributeServerBlock(Document* doc, Char kind);
// The '&' is the last byte of the text; leaves the replacement there.
// inAttributeValue: the reference stands in an attribute value.
void ReadEntityReference(Document* doc, LexMode mode, bool inAttributeValue = false);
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
