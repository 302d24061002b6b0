// Pretty printer: the line buffer with its wrap point and indentation state,
// and the HTML/XHTML and XML printers that fill it. The printers never write
// to the output stream themselves: they append characters to the current
// line, note where it may be broken and at which indentation the next line
// starts; the buffer decides when a line is written to `docOut`.
#pragma once
#include <cstring>
#include "base/alloc.h"
#include "base/forward.h"
#include "base/state.h"

namespace plume {

// Print mode bits handed down by the printers. They sit in a namespace of
// their own because the attribute-value bit shares its name with the
// operation that prints attribute values.
namespace PrintMode {
inline constexpr uint32_t PrintPreformatted = 0x1;
inline constexpr uint32_t PrintComment = 0x2;
inline constexpr uint32_t PrintAttrValue = 0x4;
inline constexpr uint32_t PrintNoWrap = 0x8;
inline constexpr uint32_t PrintCData = 0x10;
// The text of a style sheet: a character the output encoding lacks is
// written as the style language's own escape, the one form it reads there.
inline constexpr uint32_t PrintStyleSheet = 0x20;
// Script and style text written exactly as read, its blanks before the end
// tag included (they are the text's own, not the end tag's indentation).
inline constexpr uint32_t PrintAsRead = 0x40;
}  // namespace PrintMode

// The "wrap" value that no line reaches while wrapping is suspended.
inline constexpr uint32_t WrapSuspended = 0xFFFFFFFFu;

// Where a punctuation character lets a line break.
enum WrapPoint : uint32_t {
    NoBreak = 0,
    BreakBefore = 1,
    BreakAfter = 2,
};

// One row of the punctuation wrap table: a code point and its class,
// 1 connector, 2 dash, 3 close, 4 open, 5 initial quote, 6 final quote,
// 7 other, 8 space, 9 line separator, 10 paragraph separator.
struct PunctuationRow {
    Char code;
    uint32_t cls;
};
extern const PunctuationRow PunctuationTable[];  // ascending by code
extern const uint32_t PunctuationTableSize;      // 246 rows

// Work stack of the printers' tree walks: open elements are kept here rather
// than on the call stack, so the depth of a tree costs heap, not stack. The
// first entries live inside the record; deeper walks grow a block through
// the Document's allocator (doubling, so not once per element).
template <class T, uint32_t InlineCount = 32>
class PrintStack {
public:
    explicit PrintStack(Document* doc) : doc_(doc), items_(inline_), cap_(InlineCount) {}
    PrintStack(const PrintStack&) = delete;
    PrintStack& operator=(const PrintStack&) = delete;
    ~PrintStack() {
        if (items_ != inline_) DocFree(doc_, items_);
    }
    bool Empty() const { return count_ == 0; }
    T& Top() { return items_[count_ - 1]; }
    void Pop() { --count_; }
    T& Push(const T& item) {
        if (count_ == cap_) Grow();
        items_[count_] = item;
        return items_[count_++];
    }
    // A new top entry for the caller to fill in, without building the
    // entry elsewhere first and copying it.
    T& PushEntry() {
        if (count_ == cap_) Grow();
        return items_[count_++];
    }

private:
    void Grow() {
        if (cap_ > UINT32_MAX / 2 || static_cast<size_t>(cap_) * 2 > SIZE_MAX / sizeof(T))
            DocPanic(doc_, "Out of memory!");
        uint32_t cap = cap_ * 2;
        T* block = static_cast<T*>(DocAlloc(doc_, static_cast<size_t>(cap) * sizeof(T)));
        std::memcpy(static_cast<void*>(block), items_, static_cast<size_t>(count_) * sizeof(T));
        if (items_ != inline_) DocFree(doc_, items_);
        items_ = block;
        cap_ = cap;
    }
    Document* doc_;
    T* items_;
    uint32_t cap_;
    uint32_t count_ = 0;
    T inline_[InlineCount];
};

// ---- Print buffer (pprint.cpp) ----------------------------------------------
// Keeps the output stream's batch open while it lives: the printers hold
// one for a whole print, so that the sink takes the output in blocks of the
// batch size rather than a block a line, and each line writer one of its
// own for when it is called alone. Every byte has reached the sink when the
// guard that opened the batch goes; a guard made inside an open batch
// leaves it to its owner.
class PrintBatch {
public:
    explicit PrintBatch(Document* doc);
    PrintBatch(const PrintBatch&) = delete;
    PrintBatch& operator=(const PrintBatch&) = delete;
    ~PrintBatch();

private:
    StreamOut* out_;
};

// InitPrintBuffer and FreePrintBuffer are declared in forward.h.
// Makes room for `needed` more characters in the line; false (the buffer
// unchanged) when the room cannot be had.
bool GrowPrintLine(PrintBuffer* buffer, uint32_t needed);
// Inline: it runs once for every character printed.
inline void AppendChar(PrintBuffer* buffer, Char c) {
    if (buffer->lineLength + 1 >= buffer->lineCap && !GrowPrintLine(buffer, 1)) return;
    if (c >= 0x80 || c == '\n') buffer->lineMixed = true;
    buffer->lineChars[buffer->lineLength++] = c;
}
void AppendText(PrintBuffer* buffer, const char* text);  // ASCII only
// AppendText of a literal of printable ASCII (no line end, so the line's
// kind stays): its length is known where it is written, and the bytes go
// in without a measure or a call. Most are references, one per escaped
// character.
template <size_t N>
inline void AppendLiteral(PrintBuffer* buffer, const char (&text)[N]) {
    constexpr uint32_t n = N - 1;
    if (buffer->lineLength + n >= buffer->lineCap && !GrowPrintLine(buffer, n)) return;
    Char* to = buffer->lineChars + buffer->lineLength;
    for (uint32_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(text[i]);
    buffer->lineLength += n;
}
// The indentation of the current line: 0 while it is not set.
inline uint32_t LineIndent(const PrintBuffer* buffer) {
    int32_t spaces = buffer->indents[0].spaces;
    return spaces < 0 ? 0u : static_cast<uint32_t>(spaces);
}
// Whether the line with its indentation has reached `width` (the "wrap"
// value): the case in which CheckWrapLine and CheckWrapIndent act. While it
// is false they do nothing, so the printers' character loops test this
// inline and call them only then. The sum is taken in 64 bits so that a
// suspended width is never reached.
inline bool LineReaches(const PrintBuffer* buffer, uint32_t width) {
    return static_cast<uint64_t>(LineIndent(buffer)) + buffer->lineLength >= width;
}
void FlushLine(Document* doc, uint32_t indent);
void CondFlushLine(Document* doc, uint32_t indent);
// Ends a start tag's line before content printed as it stands (preformatted
// text, preserved white space), at indentation 0. A start tag longer than
// the line has already ended its own line, and a second break there would
// add an empty line to that content.
void EndLineBeforeVerbatim(Document* doc);
bool MarkWrapPoint(Document* doc, uint32_t indent);
bool MarkAttrWrapPoint(Document* doc, uint32_t indent, int32_t attrStart, int32_t stringStart);
bool CheckWrapLine(Document* doc);
bool CheckWrapIndent(Document* doc, uint32_t indent);
void WrapLine(Document* doc);
void WrapAttrValueLine(Document* doc);
uint32_t SuspendWrap(Document* doc);
void ResumeWrap(Document* doc, uint32_t savedWidth);
uint32_t SuspendWrapIf(Document* doc, bool condition);
// Where the attribute value and the script string literal being printed
// began; inline, as they run for every attribute printed.
inline void BeginAttrValue(PrintBuffer* buffer) {
    buffer->indents[buffer->indentSlot].attrValueStart = static_cast<int32_t>(buffer->lineLength);
}
inline void EndAttrValue(PrintBuffer* buffer) { buffer->indents[buffer->indentSlot].attrValueStart = -1; }
inline int32_t ClearStringStart(PrintBuffer* buffer) {
    buffer->indents[buffer->indentSlot].stringStart = -1;
    return -1;
}
inline int32_t ToggleStringStart(PrintBuffer* buffer) {
    IndentState* slot = &buffer->indents[buffer->indentSlot];
    slot->stringStart = slot->stringStart < 0 ? static_cast<int32_t>(buffer->lineLength) : -1;
    return slot->stringStart;
}
WrapPoint PunctuationWrapPoint(Char c);
WrapPoint Big5PunctuationWrapPoint(Char c);

// Keeps the print buffer's answers (see PrintBuffer::inPrint) for one print
// of a tree (PrintTree, PrintXmlTree, or PrintBody's print of each child of
// the body) and forgets them when the outermost print ends: the prints
// within it ask about the same document.
class PrintScope {
public:
    explicit PrintScope(PrintBuffer* buffer) : buffer_(buffer), was_(buffer->inPrint) {
        buffer->inPrint = true;
        if (!was_) Forget();
    }
    PrintScope(const PrintScope&) = delete;
    PrintScope& operator=(const PrintScope&) = delete;
    ~PrintScope() {
        buffer_->inPrint = was_;
        if (!was_) Forget();
    }

private:
    void Forget() {
        buffer_->contentOf = nullptr;
        buffer_->namesResolve = -1;
        buffer_->markupAsked = nullptr;
    }
    PrintBuffer* buffer_;
    bool was_;
};

// ---- HTML/XHTML printer (pprint-html.cpp) ----------------------------------
// The save prints the root with PrintTree (doc, 0, 0, root), or PrintBody
// when only the body is wanted, and ends with FlushLine (doc, 0).
void PrintTree(Document* doc, uint32_t mode, uint32_t indent, Node* node);
void PrintBody(Document* doc);
void PrintText(Document* doc, uint32_t mode, uint32_t indent, Node* node);
void PrintChar(Document* doc, Char c, uint32_t mode);
void PrintStartTag(Document* doc, uint32_t mode, uint32_t indent, Node* node);
void WriteEndTag(Document* doc, uint32_t mode, uint32_t indent, Node* node);
void PrintAttributes(Document* doc, uint32_t indent, Node* node);
void PrintAttribute(Document* doc, uint32_t indent, Node* node, AttrValue* attr);
void PrintAttrValue(Document* doc, uint32_t indent, const char* value, Char quote,
                    bool wrappable, bool scriptAttr);
void PrintComment(Document* doc, uint32_t indent, Node* node);
void PrintDoctype(Document* doc, uint32_t indent, Node* node);
void PrintProcInstr(Document* doc, uint32_t indent, Node* node);
void PrintXmlDecl(Document* doc, uint32_t indent, Node* node);
void PrintCDataSection(Document* doc, uint32_t indent, Node* node);
void PrintMarkedSection(Document* doc, uint32_t indent, Node* node);
// A comment, processing instruction or CDATA section inside the mixed
// content of XML output: written where it stands, with neither a line break
// nor a break point around it, which would add white space to the text.
void PrintMarkupInText(Document* doc, uint32_t indent, Node* node);
void PrintAspBlock(Document* doc, uint32_t indent, Node* node);
void PrintJsteBlock(Document* doc, uint32_t indent, Node* node);
void PrintPhpBlock(Document* doc, uint32_t indent, Node* node);
void PrintScriptOrStyle(Document* doc, uint32_t mode, uint32_t indent, Node* node);
bool ShouldIndentContent(Document* doc, Node* node);

// ---- XML printer (pprint-xml.cpp) -------------------------------------------
// Used by the save when "output-xml" is on and "output-xhtml" is off.
void PrintXmlTree(Document* doc, uint32_t mode, uint32_t indent, Node* node);

}  // namespace plume
