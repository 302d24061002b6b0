// The print buffer: one output line held as 32-bit characters so that it can
// be measured and cut at its wrap point before it is encoded, the indentation
// of the current line and of the line after the wrap point, and the positions
// where an attribute value or a script string literal began (a break inside a
// string literal is written with a backslash continuation).
#include "print/pprint.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/alloc.h"
#include "config/config.h"
#include "base/document.h"
#include "io/streamio.h"

namespace plume {

namespace {

// A multiple of sixteen, as every size the block grows to: the line
// writer reads it in groups of sixteen characters.
constexpr uint32_t InitialLineCap = 256;
static_assert(InitialLineCap % 16 == 0);

void ResetState(PrintBuffer* pb) {
    pb->lineLength = 0;
    pb->lineMixed = false;
    pb->wrapAt = 0;
    pb->indentSlot = 0;
    for (IndentState& s : pb->indents) s = {-1, -1, -1};
}

}  // namespace

bool GrowPrintLine(PrintBuffer* pb, uint32_t needed) {
    uint64_t want = static_cast<uint64_t>(pb->lineLength) + needed;
    if (want < pb->lineCap) return true;
    uint64_t cap = pb->lineCap == 0 ? InitialLineCap : pb->lineCap;
    while (cap <= want) cap *= 2;
    if (cap > UINT32_MAX || cap > SIZE_MAX / sizeof(Char) || pb->allocator == nullptr) return false;
    Allocator* a = pb->allocator;
    void* block = TryReallocateBlock(a, pb->lineChars, static_cast<size_t>(cap) * sizeof(Char));
    if (block == nullptr) return false;
    pb->lineChars = static_cast<Char*>(block);
    std::memset(pb->lineChars + pb->lineCap, 0, (static_cast<size_t>(cap) - pb->lineCap) * sizeof(Char));
    pb->lineCap = static_cast<uint32_t>(cap);
    return true;
}

namespace {

inline uint32_t Width(Document* doc) { return cfg(doc, OptWrap); }

inline uint32_t CurrentIndent(const PrintBuffer* pb) {
    return pb->indents[0].spaces < 0 ? 0u : static_cast<uint32_t>(pb->indents[0].spaces);
}

// Sums against the width are taken in 64 bits so that a suspended width
// (all bits set) is never reached and nothing wraps around.
inline bool Reaches(uint32_t a, uint32_t b, uint32_t width) {
    return static_cast<uint64_t>(a) + b >= width;
}

inline bool InString(const PrintBuffer* pb) {
    int32_t s = pb->indents[0].stringStart;
    return s >= 0 && static_cast<uint32_t>(s) < pb->lineLength;
}

inline bool WrapInString(const PrintBuffer* pb) {
    int32_t s = pb->indents[0].stringStart;
    return s == 0 || (s > 0 && static_cast<uint32_t>(s) < pb->wrapAt);
}

inline bool WrapInAttrValue(const PrintBuffer* pb) {
    int32_t s = pb->indents[0].attrValueStart;
    return s == 0 || (s > 0 && static_cast<uint32_t>(s) < pb->wrapAt);
}

bool WantIndent(Document* doc) {
    const PrintBuffer* pb = &doc->printBuffer;
    return CurrentIndent(pb) > 0 && !WrapInString(pb) &&
           (!WrapInAttrValue(pb) || cfgBool(doc, OptIndentAttributes));
}

inline void Put(Document* doc, Char c) {
    if (doc->docOut != nullptr) WriteStreamChar(c, doc->docOut);
}

}  // namespace

PrintBatch::PrintBatch(Document* doc) : out_(doc->docOut) {
    if (out_ != nullptr && !out_->batching) BeginStreamBatch(out_);
    else out_ = nullptr;
}

PrintBatch::~PrintBatch() {
    if (out_ != nullptr) EndStreamBatch(out_);
}

namespace {

// Bytes a line writer may store past the end of what it writes: whole
// vectors of sixteen.
constexpr uint32_t NarrowSlack = 16;

// `spaces` spaces and then the first `count` characters of the line, every
// one below 0x80 and none a line end, as bytes at `to`, sixteen at a time:
// up to fifteen bytes past the end are written too, and up to fifteen
// characters past `count` read (the block holds a multiple of sixteen
// entries, zeroed when it grew, so they are there).
inline void NarrowLine(const Char* chars, uint32_t spaces, uint32_t count, uint8_t* to) {
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    for (uint32_t i = 0; i < spaces; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), blanks);
    to += spaces;
    for (uint32_t i = 0; i < count; i += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(chars + i);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
#else
    std::memset(to, ' ', spaces);
    to += spaces;
    for (uint32_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(chars[i]);
#endif
}

// The indentation and the first `count` characters of the line. A line
// that is not mixed goes straight into the stream's batch; any other, or a
// stream that takes no bytes so, character by character as the stream
// encodes them.
[[gnu::always_inline]] inline void PutLine(Document* doc, uint32_t spaces, uint32_t count) {
    StreamOut* out = doc->docOut;
    if (out == nullptr) return;
    const PrintBuffer* pb = &doc->printBuffer;
    if (!pb->lineMixed) {
        uint8_t* to = StreamAsciiRoom(out, static_cast<uint64_t>(spaces) + count + NarrowSlack);
        if (to != nullptr) {
            NarrowLine(pb->lineChars, spaces, count, to);
            CommitStreamBytes(out, spaces + count);
            return;
        }
    }
    if (spaces > 0) WriteStreamRepeat(' ', spaces, out);
    WriteStreamChars(pb->lineChars, count, out);
}

// A start position in the line after a wrap: positions beyond the wrap point
// move back by it; after a flush (no wrap point) they fall to the start.
void ShiftStart(int32_t* start, uint32_t wrapAt) {
    if (wrapAt > 0) {
        if (*start > 0 && static_cast<uint32_t>(*start) > wrapAt) *start -= static_cast<int32_t>(wrapAt);
    } else if (*start > 0) {
        *start = 0;
    }
}

// A string literal still open across the break continues from the start of
// the next line: without that, a later break inside the same literal would
// not be seen as one and would lose its backslash continuation.
void ShiftStringStart(int32_t* start, uint32_t wrapAt) {
    if (*start > 0) *start = (wrapAt > 0 && static_cast<uint32_t>(*start) > wrapAt) ? *start - static_cast<int32_t>(wrapAt) : 0;
}

void ResetIndentState(PrintBuffer* pb) {
    if (pb->indentSlot == 1) {
        pb->indents[0] = pb->indents[1];
        pb->indents[1] = {-1, -1, -1};
    }
    ShiftStringStart(&pb->indents[0].stringStart, pb->wrapAt);
    ShiftStart(&pb->indents[0].attrValueStart, pb->wrapAt);
    pb->wrapAt = 0;
    pb->indentSlot = 0;
}

// After a wrap the characters beyond the wrap point start the next line;
// outside attribute values the spaces at the break are dropped.
void ShiftLine(PrintBuffer* pb) {
    if (pb->lineLength > pb->wrapAt) {
        if (!WrapInAttrValue(pb)) {
            while (pb->wrapAt < pb->lineLength && pb->lineChars[pb->wrapAt] == ' ') ++pb->wrapAt;
        }
        uint32_t rest = pb->lineLength - pb->wrapAt;
        std::memmove(pb->lineChars, pb->lineChars + pb->wrapAt, static_cast<size_t>(rest) * sizeof(Char));
        pb->lineLength = rest;
        if (rest == 0) pb->lineMixed = false;
    } else {
        pb->lineLength = 0;
        pb->lineMixed = false;
    }
    ResetIndentState(pb);
}

// Its callers hold the batch open.
[[gnu::always_inline]] inline void WriteLine(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    CheckWrapLine(doc);
    PutLine(doc, WantIndent(doc) ? CurrentIndent(pb) : 0, pb->lineLength);
    if (InString(pb)) Put(doc, '\\');
    ResetIndentState(pb);
    pb->lineLength = 0;
    pb->lineMixed = false;
}

}  // namespace

void InitPrintBuffer(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    pb->allocator = doc->allocator;
    pb->lineChars = nullptr;
    pb->lineCap = 0;
    pb->inPrint = false;
    pb->contentIndented = false;
    pb->contentOf = nullptr;
    pb->namesResolve = -1;
    pb->markupFollowsSpace = false;
    pb->markupAsked = nullptr;
    ResetState(pb);
}

void FreePrintBuffer(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    if (pb->lineChars != nullptr) DocFree(doc, pb->lineChars);
    InitPrintBuffer(doc);
}

void AppendText(PrintBuffer* buffer, const char* text) {
    size_t n = std::strlen(text);
    if (n >= UINT32_MAX || !GrowPrintLine(buffer, static_cast<uint32_t>(n))) return;
    bool mixed = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        mixed |= b >= 0x80 || b == '\n';
        buffer->lineChars[buffer->lineLength++] = b;
    }
    if (mixed) buffer->lineMixed = true;
}

void FlushLine(Document* doc, uint32_t indent) {
    PrintBuffer* pb = &doc->printBuffer;
    PrintBatch batch(doc);
    if (pb->lineLength > 0) WriteLine(doc);
    Put(doc, '\n');
    pb->indents[0].spaces = static_cast<int32_t>(indent);
}

void CondFlushLine(Document* doc, uint32_t indent) {
    PrintBuffer* pb = &doc->printBuffer;
    if (pb->lineLength == 0) return;
    PrintBatch batch(doc);
    WriteLine(doc);
    Put(doc, '\n');
    pb->indents[0].spaces = static_cast<int32_t>(indent);
}

void EndLineBeforeVerbatim(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    if (pb->lineLength > 0)
        FlushLine(doc, 0);
    else
        pb->indents[0].spaces = 0;
}

bool MarkWrapPoint(Document* doc, uint32_t indent) {
    PrintBuffer* pb = &doc->printBuffer;
    if (!Reaches(indent, pb->lineLength, Width(doc))) {
        if (pb->indents[0].spaces < 0) pb->indents[0].spaces = static_cast<int32_t>(indent);
        pb->wrapAt = pb->lineLength;
        return true;
    }
    if (pb->indentSlot == 0) {
        pb->indents[1].spaces = static_cast<int32_t>(indent);
        pb->indentSlot = 1;
    }
    return false;
}

bool MarkAttrWrapPoint(Document* doc, uint32_t indent, int32_t attrStart, int32_t stringStart) {
    PrintBuffer* pb = &doc->printBuffer;
    bool marked = true;
    if (!Reaches(indent, pb->lineLength, Width(doc))) {
        if (pb->indents[0].spaces < 0) pb->indents[0].spaces = static_cast<int32_t>(indent);
        pb->wrapAt = pb->lineLength;
    } else {
        marked = false;
        if (pb->indentSlot == 0) {
            pb->indents[1].spaces = static_cast<int32_t>(indent);
            pb->indentSlot = 1;
            // Starts beyond the wrap point belong to the line after it.
            int64_t wrapAt = pb->wrapAt;
            if (pb->indents[0].stringStart > wrapAt) {
                pb->indents[1].stringStart = pb->indents[0].stringStart - static_cast<int32_t>(wrapAt);
                pb->indents[0].stringStart = -1;
            }
            if (pb->indents[0].attrValueStart > wrapAt) {
                pb->indents[1].attrValueStart = pb->indents[0].attrValueStart - static_cast<int32_t>(wrapAt);
                pb->indents[0].attrValueStart = -1;
            }
        }
    }
    IndentState* slot = &pb->indents[pb->indentSlot];
    slot->attrValueStart = attrStart;
    slot->stringStart = stringStart;
    return marked;
}

bool CheckWrapLine(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    if (Reaches(CurrentIndent(pb), pb->lineLength, Width(doc))) {
        WrapLine(doc);
        return true;
    }
    return false;
}

bool CheckWrapIndent(Document* doc, uint32_t indent) {
    PrintBuffer* pb = &doc->printBuffer;
    if (Reaches(CurrentIndent(pb), pb->lineLength, Width(doc))) {
        WrapLine(doc);
        if (pb->indents[0].spaces < 0) pb->indents[0].spaces = static_cast<int32_t>(indent);
        return true;
    }
    return false;
}

void WrapLine(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    if (pb->wrapAt == 0) return;
    PrintBatch batch(doc);
    // A wrap point after a space (before a comment) would leave the space
    // at the end of the line, where reading the output again finds a space
    // and puts its own wrap point before it.
    uint32_t end = pb->wrapAt;
    if (SettlesInOneRun(doc) && !WrapInString(pb) && !WrapInAttrValue(pb))
        while (end > 1 && pb->lineChars[end - 1] == ' ') --end;
    PutLine(doc, WantIndent(doc) ? CurrentIndent(pb) : 0, end);
    if (WrapInString(pb)) Put(doc, '\\');
    Put(doc, '\n');
    ShiftLine(pb);
}

void WrapAttrValueLine(Document* doc) {
    PrintBuffer* pb = &doc->printBuffer;
    PrintBatch batch(doc);
    PutLine(doc, WantIndent(doc) ? CurrentIndent(pb) : 0, pb->wrapAt);
    Put(doc, WrapInString(pb) ? '\\' : ' ');
    Put(doc, '\n');
    ShiftLine(pb);
}

uint32_t SuspendWrap(Document* doc) {
    uint32_t saved = cfg(doc, OptWrap);
    SetIntValue(doc, OptWrap, WrapSuspended);
    return saved;
}

void ResumeWrap(Document* doc, uint32_t savedWidth) { SetIntValue(doc, OptWrap, savedWidth); }

uint32_t SuspendWrapIf(Document* doc, bool condition) {
    return condition ? SuspendWrap(doc) : cfg(doc, OptWrap);
}

WrapPoint PunctuationWrapPoint(Char c) {
    // The table is ascending, so a binary search finds what a walk in order
    // would find.
    uint32_t lo = 0;
    uint32_t hi = PunctuationTableSize;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        Char code = PunctuationTable[mid].code;
        if (code == c) {
            uint32_t cls = PunctuationTable[mid].cls;
            return (cls == 4 || cls == 5) ? BreakBefore : BreakAfter;
        }
        if (code < c) lo = mid + 1;
        else hi = mid;
    }
    return NoBreak;
}

WrapPoint Big5PunctuationWrapPoint(Char c) {
    if ((c >> 8) != 0xA1) return NoBreak;
    if (c > 0xA15C && c < 0xA1AD && (c & 1) != 0) return BreakBefore;
    return BreakAfter;
}

}  // namespace plume
