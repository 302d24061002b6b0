// Character streams: StreamIn turns the bytes of one input into characters
// (decoding by one of the fourteen encodings, expanding tabs, folding CR and
// CR LF into LF, dropping control characters, keeping line and column, with
// push-back); StreamOut encodes characters onto a sink with the chosen
// newline style. Also the encoding table and the single-byte code-page maps.
//
// Characters are 32-bit: Unicode code points for the Unicode and single-byte
// encodings; lead * 256 + trail for big5 / shiftjis double-byte characters;
// bytes (top bit set inside a double-byte run) for iso2022.
#pragma once
#include <cstdint>
#include <cstdio>
#include <plume/io.h>
#include "io/buffio.h"
#include "base/forward.h"
#include "io/mappedio.h"

namespace plume {

struct SniffedInput;

// What a stream reads from or writes to. IoFile: a standard buffered file
// stream or a mapped file (for a StreamOut: a file the stream owns).
enum IoKind : int32_t {
    IoFile = 0,
    IoBuffer = 1,
    IoUser = 2,
};

// ISO-2022 escape tracking, shared by input and output.
enum IsoState : int32_t {
    IsoAscii = 0,
    IsoEsc = 1,
    IsoEscDollar = 2,
    IsoEscDollarParen = 3,
    IsoEscParen = 4,
    IsoNonAscii = 5,
};

inline constexpr uint32_t StreamColumnRingSize = 64;
inline constexpr uint32_t StreamInitialPushCap = 5;
// Bytes the stream itself can give back ahead of its source: room for the
// three bytes of a byte-order-mark check and the byte the UTF-8 decoder
// gives back, with room to spare.
inline constexpr uint32_t StreamByteBackCap = 8;

// Where a stream last found its bytes readable in place (PeekPlainBytes):
// the source's record, which the next look reads without asking again.
enum PlainKind : uint8_t {
    PlainUnknown = 0,   // ask: the stream may have characters of its own first
    PlainMapped = 1,    // plainData is the mapped source
    PlainBuffer = 2,    // plainData is the Buffer
};

struct StreamIn {
    IsoState isoState;
    bool hasPushed;             // pushBuf holds characters
    // What the last look for bytes in place found, until something gives
    // the stream characters of its own to deliver first (a character or a
    // byte given back, a tab being expanded, a character after a lone CR)
    // or changes its encoding or source: each of those forgets it
    // (ForgetPlainWindow), and the next look asks again.
    PlainKind plainKind;
    void* plainData;
    Allocator* allocator;       // the Document's; record and push-back array
    Char* pushBuf;              // push-back stack of characters
    uint32_t bufpos;            // characters in pushBuf
    uint32_t pushCap;           // capacity of pushBuf
    int32_t tabSpaces;          // spaces still owed for the tab being expanded
    uint16_t ringTop;
    uint16_t ringBottom;
    int32_t column;             // column of the next character, 1-based
    int32_t line;               // current line, 1-based
    EncodingId encoding;
    IoKind ioKind;
    InputSource source;         // copy of the byte source record
    Document* doc;
    // Bytes given back to the stream itself (byte-order-mark check, UTF-8
    // decoder), read before the source; a stack.
    uint8_t byteBack[StreamByteBackCap];
    uint32_t byteBackCount;
    // The character read after a lone CR: it goes through the whole
    // delivery (maps, C1 rule, surrogates, filtering, counting) next time.
    bool hasPendingRaw;
    Char pendingRaw;
    // The set-up of an "auto" input (sniff.cpp): the stream's own source
    // while another one is read in its place; null otherwise.
    SniffedInput* sniffed;
    // Last: the fields every character reads sit together before it.
    int32_t colRing[StreamColumnRingSize];  // columns of the last characters read
};

// Bytes a StreamOut collects during a batch before handing them on.
inline constexpr uint32_t StreamBatchSize = 4096;

struct StreamOut {
    EncodingId encoding;
    IsoState isoState;
    NewlineStyle newline;
    IoKind ioKind;              // IoFile: the stream owns its FILE and closes it
    OutputSink sink;
    FILE* file;                 // the owned file of an IoFile stream, else null
    // Between BeginStreamBatch and EndStreamBatch the encoded bytes collect
    // here and reach the sink a block at a time (one fwrite or one Buffer
    // append instead of a callback per byte). Every byte has reached the
    // sink when EndStreamBatch returns, so a batch changes no byte and no
    // order that anyone outside the stream can see.
    bool batching;
    uint32_t batchCount;
    uint8_t batchBytes[StreamBatchSize];
};

// ---- Encoding table -------------------------------------------------------------
struct EncodingRow {
    EncodingId id;
    const char* charsetName;   // null for iso2022 and raw
    const char* optionWord;
};
extern const EncodingRow EncodingTable[EncodingCount];   // streamio-table.cpp, row order

const char* EncodingCharsetName(int32_t id);   // null when none
const char* EncodingOptionWord(int32_t id);    // null when none
int32_t EncodingIdFromWord(const char* word);  // case-insensitive; -1 when unknown
// The charset name, or "unknown" where the table has none (messages, listings).
const char* EncodingDisplayName(int32_t id);

// ---- Single-byte maps ---------------------------------------------------------------
// Decoders: a code point; values outside the map pass unchanged; 0 for the
// undefined Windows-1252 positions.
Char Win1252ToUnicode(Char c);
Char MacRomanToUnicode(Char c);
Char Ibm858ToUnicode(Char c);
Char Latin0ToUnicode(Char c);
// The generated tables (streamio-codepages.cpp).
extern const Char Win1252Map[32];    // bytes 0x80-0x9F
extern const Char MacRomanMap[128];  // bytes 0x80-0xFF
extern const Char Ibm858Map[128];    // bytes 0x80-0xFF

// Encoders: write the character's byte to the stream's sink, or nothing.
void UnicodeToWin1252(Char c, StreamOut* out);
void UnicodeToMacRoman(Char c, StreamOut* out);
void UnicodeToIbm858(Char c, StreamOut* out);
void UnicodeToLatin0(Char c, StreamOut* out);

// ---- StreamIn -------------------------------------------------------------------------
// The record and its push-back array come from the Document's allocator.
// Releasing a StreamIn never releases its source: whoever made the stream
// releases it (ReleaseFileSource / ReleaseMappedSource on &stream->source).
StreamIn* NewStreamIn(Document* doc, EncodingId encoding);
StreamIn* NewFileStreamIn(Document* doc, FILE* file, EncodingId encoding);   // null on failure
StreamIn* NewMappedStreamIn(Document* doc, int file, EncodingId encoding);   // null on failure
StreamIn* NewBufferStreamIn(Document* doc, Buffer* buffer, EncodingId encoding);
StreamIn* NewSourceStreamIn(Document* doc, const InputSource* source, EncodingId encoding);
void DeleteStreamIn(StreamIn* stream);

// Every case of ReadStreamChar.
Char ReadStreamCharFull(StreamIn* stream);

// Encodings that read every byte below 0x80 as that one character, and
// write every character below 0x80 as that one byte, whatever came before.
inline constexpr uint32_t AsciiAsItselfEncodings =
    ~((1u << EncIso2022) | (1u << EncUtf16le) | (1u << EncUtf16be) | (1u << EncUtf16));

// Moves the read position over `count` bytes that PeekPlainBytes showed
// (which noted the source they lie in).
[[gnu::always_inline]] inline void SkipPlainBytes(StreamIn* s, uint32_t count) {
    if (s->plainKind == PlainMapped) static_cast<MappedSource*>(s->plainData)->cursor += count;
    else static_cast<Buffer*>(s->plainData)->next += count;
}

// As TakePlainBytes, for a run that may hold LF as well: each LF starts a
// new line. Only the last ring-full of columns can still be asked for, so
// only the last bytes' columns are written; the lines are counted, and the
// column the last bytes start at is found from the LF before them.
inline void TakeTextBytes(StreamIn* s, const uint8_t* bytes, uint32_t count) {
    if (count == 0) return;
    SkipPlainBytes(s, count);
    static_assert((StreamColumnRingSize & (StreamColumnRingSize - 1)) == 0, "ring size is a power of two");
    constexpr uint32_t mask = StreamColumnRingSize - 1;
    uint32_t lines = 0;
    for (uint32_t i = 0; i < count; ++i) lines += bytes[i] == '\n';
    const uint32_t first = count > StreamColumnRingSize ? count - StreamColumnRingSize : 0;
    int32_t column = s->column + static_cast<int32_t>(first);
    for (uint32_t k = first; k > 0; --k) {
        if (bytes[k - 1] == '\n') {
            column = static_cast<int32_t>(first - (k - 1));
            break;
        }
    }
    const uint32_t top = s->ringTop;
    const uint32_t held = (top - s->ringBottom) & mask;
    const uint32_t kept = held + count < mask ? held + count : mask;
    for (uint32_t i = first; i < count; ++i) {
        s->colRing[(top + 1 + i) & mask] = column;
        column = bytes[i] == '\n' ? 1 : column + 1;
    }
    const uint32_t newTop = (top + count) & mask;
    s->ringTop = static_cast<uint16_t>(newTop);
    s->ringBottom = static_cast<uint16_t>((newTop - kept) & mask);
    s->column = column;
    s->line += static_cast<int32_t>(lines);
}

// Character or EndOfStream. Inline for its common case, printable ASCII or
// LF read in place from a Buffer or mapped source: the full delivery would
// give the same character, line and column (the column of the character is
// kept for push-back as always) without the decoder, maps and filters.
// Takes the last character pushed back, with its line and column.
inline Char PopStreamChar(StreamIn* s) {
    Char c = s->pushBuf[--s->bufpos];
    if (s->bufpos == 0) s->hasPushed = false;
    if (c == '\n') {
        s->column = 1;
        ++s->line;
    } else {
        ++s->column;
    }
    // The column it had was given back to the ring when it was pushed.
    s->ringTop = static_cast<uint16_t>((s->ringTop + 1) % StreamColumnRingSize);
    if (s->ringTop == s->ringBottom)
        s->ringBottom = static_cast<uint16_t>((s->ringBottom + 1) % StreamColumnRingSize);
    return c;
}

// The bytes the stream will deliver next, each as the one character it is,
// when they can be read in place: nothing pushed back, no tab being expanded,
// no pending character, an encoding that reads ASCII as itself, a Buffer or
// mapped source (without the byte echo). The count is 0 otherwise; the bytes
// are only valid until the next read. Only printable ASCII (0x20 to 0x7F)
// and LF among them mean themselves: the caller stops before any other byte.
inline void ForgetPlainWindow(StreamIn* s) { s->plainKind = PlainUnknown; }
// Whether the stream's bytes can be read in place now; notes the source
// for the next looks when they can.
inline bool LearnPlainWindow(StreamIn* s) {
    // (One test for the four states in which the stream has characters of
    // its own to deliver first.)
    if ((static_cast<uint32_t>(s->hasPushed) | static_cast<uint32_t>(s->hasPendingRaw) |
         static_cast<uint32_t>(s->tabSpaces) | s->byteBackCount) != 0 ||
        ((AsciiAsItselfEncodings >> (s->encoding & 31)) & 1u) == 0)
        return false;
    if (s->source.getByte == MappedSourceGetByte) {
        if (static_cast<const MappedSource*>(s->source.data)->echo) return false;
        s->plainKind = PlainMapped;
    } else if (s->source.getByte == BufferSourceGetByte) {
        s->plainKind = PlainBuffer;
    } else {
        return false;
    }
    s->plainData = s->source.data;
    return true;
}
[[gnu::always_inline]] inline uint32_t PeekPlainBytes(StreamIn* s, const uint8_t** bytes) {
    if (s->plainKind == PlainUnknown && !LearnPlainWindow(s)) return 0;
    if (s->plainKind == PlainMapped) {
        const auto* m = static_cast<const MappedSource*>(s->plainData);
        if (m->cursor >= m->end) return 0;
        *bytes = m->cursor;
        return static_cast<uint32_t>(m->end - m->cursor);
    }
    const auto* b = static_cast<const Buffer*>(s->plainData);
    if (b->next >= b->length) return 0;
    *bytes = b->bp + b->next;
    return b->length - b->next;
}

// Consumes `count` bytes that PeekPlainBytes showed, every one printable
// ASCII (0x20 to 0x7F): the line stays, the column and the column ring end
// as reading them one at a time would leave them.
[[gnu::always_inline]] inline void TakePlainBytes(StreamIn* s, uint32_t count) {
    if (count == 0) return;
    SkipPlainBytes(s, count);
    static_assert((StreamColumnRingSize & (StreamColumnRingSize - 1)) == 0, "ring size is a power of two");
    constexpr uint32_t mask = StreamColumnRingSize - 1;
    // Each read moves the top up one and, on a full ring, the bottom with
    // it: the ring then holds min(held + count, size - 1) columns, the last
    // ones being those of the bytes taken.
    const uint32_t top = s->ringTop;
    const uint32_t held = (top - s->ringBottom) & mask;
    const uint32_t kept = held + count < mask ? held + count : mask;
    const uint32_t newTop = (top + count) & mask;
    // Mostly the run fits below the ring's end and is written straight;
    // else only its last ring-full of columns can still be asked for.
    const uint32_t slot = (top + 1) & mask;
    const int32_t column = s->column;
    if (count <= 8) {
        // Most runs are a name or a word: a few stores, without the set-up
        // of the long loops below.
        for (uint32_t i = 0; i < count; ++i) s->colRing[(slot + i) & mask] = column + static_cast<int32_t>(i);
    } else if (count <= StreamColumnRingSize - slot) {
        int32_t* const ring = s->colRing + slot;
        for (uint32_t i = 0; i < count; ++i) ring[i] = column + static_cast<int32_t>(i);
    } else {
        // The last ring-full, from the slot of its first column to the
        // ring's end and on from the start.
        const uint32_t first = count > StreamColumnRingSize ? count - StreamColumnRingSize : 0;
        const uint32_t from = (top + 1 + first) & mask;
        const int32_t base = column + static_cast<int32_t>(first);
        const uint32_t upper = StreamColumnRingSize - from;
        const uint32_t left = count - first;
        const uint32_t high = left < upper ? left : upper;
        // (Each part as one run of stores from its own start, the form the
        // compiler writes in vectors.)
        int32_t* const upperPart = s->colRing + from;
        for (uint32_t i = 0; i < high; ++i) upperPart[i] = base + static_cast<int32_t>(i);
        const int32_t lowerBase = base + static_cast<int32_t>(high);
        int32_t* const lowerPart = s->colRing;
        for (uint32_t i = 0; i < left - high; ++i) lowerPart[i] = lowerBase + static_cast<int32_t>(i);
    }
    s->ringTop = static_cast<uint16_t>(newTop);
    s->ringBottom = static_cast<uint16_t>((newTop - kept) & mask);
    s->column = column + static_cast<int32_t>(count);
}

// As TakePlainBytes, for the few bytes that open a tag ("<" and a letter,
// "</" and a letter): the ring and the column move as for that many reads.
[[gnu::always_inline]] inline void TakeFewPlainBytes(StreamIn* s, uint32_t count) {
    SkipPlainBytes(s, count);
    for (uint32_t i = 0; i < count; ++i) {
        s->ringTop = static_cast<uint16_t>((s->ringTop + 1) % StreamColumnRingSize);
        if (s->ringTop == s->ringBottom)
            s->ringBottom = static_cast<uint16_t>((s->ringBottom + 1) % StreamColumnRingSize);
        s->colRing[s->ringTop] = s->column++;
    }
}

// Character or EndOfStream. Inline for its common case, printable ASCII or
// LF read in place from a Buffer or mapped source: the full delivery would
// give the same character, line and column (the column of the character is
// kept for push-back as always) without the decoder, maps and filters.
inline Char ReadStreamChar(StreamIn* s) {
    // The lexer often looks one character ahead and gives it back.
    if (s->hasPushed) return PopStreamChar(s);
    const uint8_t* p;
    if (PeekPlainBytes(s, &p) != 0 && ((*p >= 0x20 && *p < 0x80) || *p == '\n')) {
        const Char c = *p;
        SkipPlainBytes(s, 1);
        s->ringTop = static_cast<uint16_t>((s->ringTop + 1) % StreamColumnRingSize);
        if (s->ringTop == s->ringBottom)
            s->ringBottom = static_cast<uint16_t>((s->ringBottom + 1) % StreamColumnRingSize);
        s->colRing[s->ringTop] = s->column;
        if (c == '\n') {
            s->column = 1;
            ++s->line;
        } else {
            ++s->column;
        }
        return c;
    }
    return ReadStreamCharFull(s);
}
void UngetStreamChar(Char c, StreamIn* stream);   // EndOfStream is ignored
// Reads and consumes a byte-order mark: the encoding it names, or
// EndOfStream (as int32_t -1) when there is none (bytes given back).
int32_t DetectByteOrderMark(StreamIn* stream);

// ---- StreamOut ------------------------------------------------------------------------
StreamOut* NewStreamOut(Document* doc, EncodingId encoding, NewlineStyle newline);
// Owns `file` from then on: DeleteStreamOut closes it.
StreamOut* NewFileStreamOut(Document* doc, FILE* file, EncodingId encoding, NewlineStyle newline);
StreamOut* NewBufferStreamOut(Document* doc, Buffer* buffer, EncodingId encoding, NewlineStyle newline);
StreamOut* NewSinkStreamOut(Document* doc, const OutputSink* sink, EncodingId encoding,
                            NewlineStyle newline);
// Nothing for null or a shared stream; else closes an owned file and frees.
// (Declared in forward.h too.)
void DeleteStreamOut(Document* doc, StreamOut* stream);

// The shared standard streams: ascii, CRLF, IoFile over stderr / stdout,
// filled in at first use, never freed.
StreamOut* StdErrStreamOut();
StreamOut* StdOutStreamOut();
bool IsSharedStreamOut(const StreamOut* stream);

// Every case of WriteStreamChar.
void WriteStreamCharFull(Char c, StreamOut* stream);
// Inline for its common case inside a batch: an ASCII character other than
// a line end, or a line end written as LF, is its own byte, and the batch
// has room for it.
inline void WriteStreamChar(Char c, StreamOut* out) {
    if (out->batching && c < 0x80 && (c != '\n' || out->newline == NewlineLF) &&
        ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) != 0 && out->batchCount + 1 < StreamBatchSize) {
        out->batchBytes[out->batchCount++] = static_cast<uint8_t>(c);
        return;
    }
    WriteStreamCharFull(c, out);
}
// The same as WriteStreamChar on each character in turn; inside a batch a
// run of ASCII characters is copied into the batch in one loop.
void WriteStreamChars(const Char* chars, uint32_t count, StreamOut* stream);
// The same as `count` calls of WriteStreamChar (c, stream).
void WriteStreamRepeat(Char c, uint32_t count, StreamOut* stream);
// Hands the bytes collected so far on to the sink; the batch stays open.
void HandOnStreamBatch(StreamOut* stream);
// Room in the open batch for `need` bytes written straight into it, each
// a character below 0x80 other than a line end (which every encoding that
// writes ASCII as itself writes as that one byte): where to write them, or
// null when the stream cannot take them so (no batch, another encoding, or
// more than a batch holds). The batch is handed on first when it lacks the
// room, which changes no byte the sink receives. CommitStreamBytes then
// counts the bytes written, at most `need`; what lies beyond them is not
// output, so a writer may store whole vectors past its end within the room.
inline uint8_t* StreamAsciiRoom(StreamOut* out, uint64_t need) {
    if (!out->batching || ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) == 0 || need >= StreamBatchSize)
        return nullptr;
    // The batch is left at least one byte short of full, as every writer
    // leaves it.
    if (out->batchCount + need >= StreamBatchSize) HandOnStreamBatch(out);
    return out->batchBytes + out->batchCount;
}
inline void CommitStreamBytes(StreamOut* out, uint32_t count) { out->batchCount += count; }
// Starts collecting the bytes written to the stream; EndStreamBatch hands
// on what is left and stops collecting. Batches do not nest.
void BeginStreamBatch(StreamOut* stream);
void EndStreamBatch(StreamOut* stream);
// U+FEFF for utf8, utf16le, utf16be, utf16; nothing for other encodings.
void WriteByteOrderMark(StreamOut* stream);
// Each byte of a UTF-8 text decoded to characters and written (reports,
// configuration writer).
void WriteStreamText(const char* text, StreamOut* stream);

}  // namespace plume
