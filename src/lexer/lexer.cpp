// The Lexer's life and its text buffer, and the small
// stream helpers the tokeniser files share.
#include "lexer/lexer.h"
#include <cassert>
#include <cstring>
#include "base/alloc.h"
#include "dict/styles.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "dict/node.h"
#include "io/streamio.h"
#include "io/utf8.h"

namespace plume {

// ---- Lexer life -------------------------------------------------------------------

Lexer* CreateLexer(Document* doc) {
    assert(doc != nullptr);
    Lexer* lexer = static_cast<Lexer*>(DocAlloc(doc, sizeof(Lexer)));
    std::memset(static_cast<void*>(lexer), 0, sizeof(Lexer));
    lexer->line = 1;
    lexer->column = 1;
    lexer->state = StateText;
    lexer->versions = 0xFFFF;
    lexer->doctypeVersion = 0;
    lexer->html5Doctype = false;
    lexer->html5Elements = false;
    lexer->root = doc->root;
    lexer->allocator = doc->allocator;
    return lexer;
}

void ReleaseLexer(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (lexer == nullptr) return;
    FreeStyleRules(doc, lexer->styles);
    lexer->styles = nullptr;
    // A token pushed back and never read again belongs to no tree.
    if (lexer->pushed && lexer->token) {
        ReleaseNodeChain(doc, lexer->token);
        lexer->token = nullptr;
        lexer->pushed = false;
    }
    while (lexer->inlineCount > 0) PopInlineEntry(doc);
    DocFree(doc, lexer->inlineStack);
    DocFree(doc, lexer->text);
    DocFree(doc, lexer);
    doc->lexer = nullptr;
}

void SyncLexerPosition(Document* doc, Lexer* lexer) {
    if (doc->docIn == nullptr || lexer == nullptr) return;
    int32_t line = doc->docIn->line;
    int32_t column = doc->docIn->column;
    lexer->line = line > 0 ? static_cast<uint32_t>(line) : 0;
    lexer->column = column > 0 ? static_cast<uint32_t>(column) : 0;
}

void PlaceLexerAt(Document* doc, uint32_t line, uint32_t column) {
    if (doc->lexer != nullptr) {
        doc->lexer->line = line;
        doc->lexer->column = column;
    }
}

// ---- Text nodes of new text -------------------------------------------------------

Node* CreateNewlineTextNode(Document* doc) {
    Lexer* lexer = doc->lexer;
    assert(lexer != NULL);
    Node* node = CreateNode(doc, lexer);
    node->textStart = lexer->textSize;
    AppendTextByte(lexer, '\n');
    node->textEnd = lexer->textSize;
    return node;
}

Node* CreateLiteralTextNode(Document* doc, const char* text) {
    Lexer* lexer = doc->lexer;
    assert(lexer != NULL);
    Node* node = CreateNode(doc, lexer);
    node->textStart = lexer->textSize;
    if (text != nullptr) AppendTextString(lexer, text);
    node->textEnd = lexer->textSize;
    return node;
}

// ---- Text buffer ------------------------------------------------------------------

namespace {

// Makes room for one more byte and its terminating 0; false when the buffer
// has reached its limit (the lexer then keeps no further text).
bool GrowText(Lexer* lexer) {
    size_t need = static_cast<size_t>(lexer->textSize) + 2;
    if (need < lexer->textCapacity) return true;
    if (lexer->textOverflow) return false;
    size_t limit = lexer->textLimit ? lexer->textLimit : MaxLexerText;
    if (limit > MaxLexerText) limit = MaxLexerText;
    if (need > limit) {
        lexer->textOverflow = true;
        return false;
    }
    size_t capacity = lexer->textCapacity;
    while (need >= capacity) {
        capacity = capacity == 0 ? 8192 : capacity * 2;
    }
    // Never beyond what a 32-bit offset can address (one more than the limit
    // keeps room for the terminating 0).
    if (capacity > static_cast<size_t>(limit) + 1) capacity = static_cast<size_t>(limit) + 1;
    char* text = static_cast<char*>(ReallocateBlock(lexer->allocator, lexer->text, capacity));
    // The new room is not cleared: untouched room costs a large document
    // no memory. Nothing past the terminating 0 of the text is used (the
    // tag lookup may load a word that reaches past a name, and masks off
    // what lies beyond it).
    text[lexer->textSize] = 0;
    lexer->text = text;
    lexer->textCapacity = static_cast<uint32_t>(capacity);
    return true;
}

}  // namespace

void AppendTextByteGrowing(Lexer* lexer, uint8_t byte) {
    if (!GrowText(lexer)) return;
    lexer->text[lexer->textSize++] = static_cast<char>(byte);
    lexer->text[lexer->textSize] = 0;
}

void AppendTextWideChar(Lexer* lexer, Char c) {
    uint8_t bytes[8];
    int32_t count = 0;
    // Surrogates and values beyond the last code point are no characters.
    const bool encodable = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!encodable || EncodeUtf8Sequence(c, bytes, nullptr, &count) != 0 || count <= 0 ||
        count > 4) {
        bytes[0] = 0xEF;
        bytes[1] = 0xBF;
        bytes[2] = 0xBD;
        count = 3;
    }
    for (int32_t i = 0; i < count; ++i) AppendTextByte(lexer, bytes[i]);
}

void AppendTextString(Lexer* lexer, const char* text) {
    for (const char* p = text; *p; ++p) AppendTextChar(lexer, static_cast<uint8_t>(*p));
}

void ReplaceLastTextByte(Lexer* lexer, uint8_t byte) {
    if (lexer->textSize == 0) return;
    lexer->text[lexer->textSize - 1] = static_cast<char>(byte);
}

void TruncateText(Lexer* lexer, uint32_t size) {
    if (size >= lexer->textSize) return;
    lexer->textSize = size;
    lexer->text[size] = 0;
}

// ---- Stream helpers ----------------------------------------------------------------

void LexMoveStreamColumn(Document* doc, int32_t delta) {
    StreamIn* in = doc->docIn;
    if (in == nullptr) return;
    int64_t column = static_cast<int64_t>(in->column) + delta;
    in->column = column < 1 ? 1 : static_cast<int32_t>(column);
}

}  // namespace plume

namespace plume {

void InsertTextByte(Lexer* lexer, uint32_t offset, uint8_t byte) {
    if (offset > lexer->textSize) offset = lexer->textSize;
    uint32_t size = lexer->textSize;
    AppendTextByte(lexer, 0);
    if (lexer->textSize == size) return;  // no room: the text is full
    std::memmove(lexer->text + offset + 1, lexer->text + offset, size - offset);
    lexer->text[offset] = static_cast<char>(byte);
}

LexerPositionScope::LexerPositionScope(Lexer* lx, uint32_t atLine, uint32_t atColumn)
    : lexer(lx), line(lx->line), column(lx->column) {
    lx->line = atLine;
    lx->column = atColumn;
}

LexerPositionScope::~LexerPositionScope() {
    lexer->line = line;
    lexer->column = column;
}

uint32_t StreamLine(Document* doc) {
    int32_t line = doc->docIn ? doc->docIn->line : 1;
    return line > 0 ? static_cast<uint32_t>(line) : 1;
}

uint32_t StreamColumn(Document* doc) {
    int32_t column = doc->docIn ? doc->docIn->column : 1;
    return column > 0 ? static_cast<uint32_t>(column) : 1;
}

}  // namespace plume
