// Character streams: decoding input bytes into characters with line and
// column, tabs, push-back and byte-order-mark detection; encoding characters
// onto an output sink with the chosen newline style.
//
// Bytes of Buffer and mapped sources are read in place (the common sources
// of a parse); other sources go through their callbacks. No allocation
// happens per character.
#include "io/streamio.h"

#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "base/alloc.h"
#include "io/buffio.h"
#include "base/document.h"
#include "io/fileio.h"
#include "io/mappedio.h"
#include "io/sniff.h"
#include "io/utf8.h"

namespace plume {

// ---- Encoding names -------------------------------------------------------------

const char* EncodingCharsetName(int32_t id) {
    // The walk stops at the first row without a charset name.
    for (const EncodingRow& row : EncodingTable) {
        if (row.charsetName == nullptr) break;
        if (row.id == id) return row.charsetName;
    }
    return nullptr;
}

const char* EncodingOptionWord(int32_t id) {
    for (const EncodingRow& row : EncodingTable)
        if (row.id == id) return row.optionWord;
    return nullptr;
}

static bool SameWordIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

int32_t EncodingIdFromWord(const char* word) {
    if (word == nullptr) return -1;
    for (const EncodingRow& row : EncodingTable)
        if (SameWordIgnoringCase(word, row.optionWord)) return row.id;
    return -1;
}

const char* EncodingDisplayName(int32_t id) {
    const char* name = EncodingCharsetName(id);
    return name != nullptr ? name : "unknown";
}

// ---- Single-byte maps ---------------------------------------------------------------

Char Win1252ToUnicode(Char c) { return c >= 0x80 && c <= 0x9F ? Win1252Map[c - 0x80] : c; }
Char MacRomanToUnicode(Char c) { return c >= 0x80 && c <= 0xFF ? MacRomanMap[c - 0x80] : c; }
Char Ibm858ToUnicode(Char c) { return c >= 0x80 && c <= 0xFF ? Ibm858Map[c - 0x80] : c; }

Char Latin0ToUnicode(Char c) {
    switch (c) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return c;
    }
}

// ---- StreamIn: bytes ----------------------------------------------------------------------

static inline bool StreamAtEnd(StreamIn* s) {
    if (s->byteBackCount > 0) return false;
    if (s->source.getByte == BufferSourceGetByte) {
        const Buffer* b = static_cast<const Buffer*>(s->source.data);
        if (b->next < b->length) return false;
        // A Buffer of decoded blocks has its own end test, which decodes
        // the next block.
        if (s->source.atEnd == BufferSourceAtEnd) return true;
    }
    if (s->source.atEnd == MappedSourceAtEnd) {
        const MappedSource* m = static_cast<const MappedSource*>(s->source.data);
        if (m->cursor < m->end) return false;
    }
    return SourceAtEnd(&s->source);
}

static inline int StreamGetByte(StreamIn* s) {
    if (s->byteBackCount > 0) return s->byteBack[--s->byteBackCount];
    if (s->source.getByte == BufferSourceGetByte) {
        Buffer* b = static_cast<Buffer*>(s->source.data);
        if (b->next < b->length) return b->bp[b->next++];
        if (s->source.atEnd == BufferSourceAtEnd || SourceAtEnd(&s->source)) return ByteEndOfStream;
        return b->bp[b->next++];
    }
    if (s->source.getByte == MappedSourceGetByte) {
        MappedSource* m = static_cast<MappedSource*>(s->source.data);
        if (m->cursor < m->end && !m->echo) return *m->cursor++;
    }
    return SourceGetByte(&s->source);
}

// Bytes go back onto the stream's own stack, so the source never has to
// take back more than it can.
static inline void StreamUngetByte(StreamIn* s, uint8_t byte) {
    assert(s->byteBackCount < StreamByteBackCap && "stream byte push-back full");
    ForgetPlainWindow(s);
    if (s->byteBackCount < StreamByteBackCap) s->byteBack[s->byteBackCount++] = byte;
}

namespace {
struct StreamReader {
    StreamIn* s;
    bool atEnd() { return StreamAtEnd(s); }
    int get() { return StreamGetByte(s); }
    void unget(uint8_t b) { StreamUngetByte(s, b); }
};
}  // namespace

// The stream tells its position and its findings to whoever reads it,
// through the Document's hooks: the reader and the reports sit above it.
static void TellPosition(StreamIn* s) {
    if (s->doc != nullptr && s->doc->hooks.streamPlace != nullptr)
        s->doc->hooks.streamPlace(s->doc, static_cast<uint32_t>(s->line), static_cast<uint32_t>(s->column));
}

static void TellBadChar(StreamIn* s, uint32_t code, Char c, bool discarded) {
    if (s->doc != nullptr && s->doc->hooks.badChar != nullptr) s->doc->hooks.badChar(s->doc, code, c, discarded);
}

static void TellEncodingMismatch(StreamIn* s, uint32_t code, uint32_t detectedEncoding) {
    if (s->doc != nullptr && s->doc->hooks.encodingMismatch != nullptr)
        s->doc->hooks.encodingMismatch(s->doc, code, detectedEncoding);
}

// ---- StreamIn: raw characters -------------------------------------------------------------

static Char ReadRawChar(StreamIn* s) {
    if (s->hasPendingRaw) {
        s->hasPendingRaw = false;
        return s->pendingRaw;
    }
    if (StreamAtEnd(s)) return EndOfStream;
    int b = StreamGetByte(s);
    if (b < 0) return EndOfStream;
    const Char c = static_cast<Char>(b);
    switch (s->encoding) {
    case EncIso2022:
        if (c == 0x1B) {
            s->isoState = IsoEsc;
            return c;
        }
        switch (s->isoState) {
        case IsoEsc:
            s->isoState = c == '$' ? IsoEscDollar : c == '(' ? IsoEscParen : IsoAscii;
            return c;
        case IsoEscDollar:
            s->isoState = c == '(' ? IsoEscDollarParen : IsoNonAscii;
            return c;
        case IsoEscDollarParen:
            s->isoState = IsoNonAscii;
            return c;
        case IsoEscParen:
            s->isoState = IsoAscii;
            return c;
        case IsoNonAscii:
            return c | 0x80;
        case IsoAscii:
        default:
            return c;
        }
    case EncUtf16le: {
        int b2 = StreamGetByte(s);
        if (b2 < 0) return EndOfStream;
        return static_cast<Char>(b2) * 256 + c;
    }
    case EncUtf16be:
    case EncUtf16: {
        int b2 = StreamGetByte(s);
        if (b2 < 0) return EndOfStream;
        return c * 256 + static_cast<Char>(b2);
    }
    case EncUtf8: {
        if (c < 0x80) return c;
        Char value = 0;
        int32_t count = 0;
        StreamReader reader{s};
        if (utf8detail::DecodeFromReader(&value, c, reader, &count) == 0) return value;
        TellPosition(s);
        TellBadChar(s, 78, value, false);
        return ReplacementChar;
    }
    case EncBig5:
    case EncShiftjis: {
        if (c < 0x80) return c;
        if (s->encoding == EncShiftjis && c >= 0xA1 && c <= 0xDF) return c;
        int trail = StreamGetByte(s);
        if (trail < 0) return EndOfStream;
        return c * 256 + static_cast<Char>(trail);
    }
    default:
        return c;
    }
}

// ---- StreamIn: columns ----------------------------------------------------------------------

static inline void PushColumn(StreamIn* s) {
    s->ringTop = static_cast<uint16_t>((s->ringTop + 1) % StreamColumnRingSize);
    if (s->ringTop == s->ringBottom)
        s->ringBottom = static_cast<uint16_t>((s->ringBottom + 1) % StreamColumnRingSize);
    s->colRing[s->ringTop] = s->column;
}

static inline void PopColumn(StreamIn* s) {
    if (s->ringTop == s->ringBottom) {
        s->column = 0;
        return;
    }
    s->column = s->colRing[s->ringTop];
    s->ringTop = static_cast<uint16_t>((s->ringTop + StreamColumnRingSize - 1) % StreamColumnRingSize);
}

static Char PopChar(StreamIn* s) {
    assert(s->bufpos > 0 && "push-back stack is empty");
    return PopStreamChar(s);
}

// ---- StreamIn: delivering characters -----------------------------------------------------------

static int32_t TabSpacesOwed(StreamIn* s) {
    const int64_t t = s->doc != nullptr ? static_cast<int64_t>(cfg(s->doc, OptTabSize)) : 8;
    if (t <= 0 || t > INT32_MAX) return 0;
    const int64_t col = static_cast<int64_t>(s->column) - 1;
    const int64_t offset = ((col % t) + t) % t;
    return static_cast<int32_t>(t - offset - 1);
}

Char ReadStreamCharFull(StreamIn* s) {
    assert(s != nullptr);
    if (s->hasPushed) return PopChar(s);
    PushColumn(s);
    if (s->tabSpaces > 0) {
        --s->tabSpaces;
        ++s->column;
        return ' ';
    }
    for (;;) {
        Char c = ReadRawChar(s);
        if (c == EndOfStream) return EndOfStream;
        if (c == '\n') {
            s->column = 1;
            ++s->line;
            return '\n';
        }
        if (c == '\t') {
            if (s->doc != nullptr && cfgBool(s->doc, OptKeepTabs)) {
                // The tab itself, which preformatted text keeps; the column
                // still moves to the next tab stop, as positions in reports
                // count it.
                s->column += 1 + TabSpacesOwed(s);
                return '\t';
            }
            s->tabSpaces = TabSpacesOwed(s);
            ForgetPlainWindow(s);
            ++s->column;
            return ' ';
        }
        if (c == '\r') {
            // The character after a lone CR is kept raw and delivered through
            // this whole loop next time, like every other character.
            Char d = ReadRawChar(s);
            if (d != '\n' && d != EndOfStream) {
                s->hasPendingRaw = true;
                ForgetPlainWindow(s);
                s->pendingRaw = d;
            }
            s->column = 1;
            ++s->line;
            return '\n';
        }
        if (c == 0x1B) return c;
        if (c < 0x20) continue;

        switch (s->encoding) {
        case EncRaw:
        case EncIso2022:
        case EncUtf8:
        case EncBig5:
        case EncShiftjis:
            ++s->column;
            return c;
        case EncUtf16le:
        case EncUtf16be:
        case EncUtf16:
            if (IsHighSurrogate(c)) {
                Char d = ReadRawChar(s);
                if (d == EndOfStream) return EndOfStream;
                if (IsLowSurrogate(d)) {
                    c = CombineSurrogates(c, d);
                    if ((c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF) c = 0;
                } else {
                    c = 0;
                }
                if (c == 0) TellBadChar(s, 79, 0, true);
            }
            break;
        case EncLatin0:
            c = Latin0ToUnicode(c);
            break;
        case EncMac:
            c = MacRomanToUnicode(c);
            break;
        case EncIbm858:
            c = Ibm858ToUnicode(c);
            break;
        default:
            break;
        }

        if (c >= 0x80 && c <= 0x9F) {
            TellPosition(s);
            const Char m = Win1252ToUnicode(c);
            if (s->encoding == EncWin1252 || s->encoding == EncMac) {
                if (m == 0) TellBadChar(s, 76, c, true);
            } else {
                TellBadChar(s, 77, c, m == 0);
            }
            c = m;
        }
        if (c == 0) continue;
        ++s->column;
        return c;
    }
}

void UngetStreamChar(Char c, StreamIn* s) {
    assert(s != nullptr);
    if (c == EndOfStream) return;
    s->hasPushed = true;
    ForgetPlainWindow(s);
    if (s->bufpos + 1 >= s->pushCap) {
        // Doubling rather than one entry at a time: a lexer that backs up a
        // long way costs linear, not quadratic, time.
        assert(s->pushCap < UINT32_MAX / 2 / sizeof(Char));
        const uint32_t cap = s->pushCap * 2;
        s->pushBuf = static_cast<Char*>(DocRealloc(s->doc, s->pushBuf, static_cast<size_t>(cap) * sizeof(Char)));
        s->pushCap = cap;
    }
    s->pushBuf[s->bufpos++] = c;
    if (c == '\n') --s->line;
    PopColumn(s);
}

int32_t DetectByteOrderMark(StreamIn* s) {
    assert(s != nullptr);
    const int a = StreamGetByte(s);
    if (a < 0) return -1;
    const int b = StreamGetByte(s);
    if (b < 0) {
        StreamUngetByte(s, static_cast<uint8_t>(a));
        return -1;
    }
    const int ab = a * 256 + b;
    if (ab == 0xFEFF) {
        if (s->encoding != EncUtf16 && s->encoding != EncUtf16be) TellEncodingMismatch(s, 80, EncUtf16be);
        return EncUtf16be;
    }
    if (ab == 0xFFFE) {
        if (s->encoding != EncUtf16 && s->encoding != EncUtf16le) TellEncodingMismatch(s, 80, EncUtf16le);
        return EncUtf16le;
    }
    const int c = StreamGetByte(s);
    if (c >= 0 && a == 0xEF && b == 0xBB && c == 0xBF) {
        if (s->encoding != EncUtf8) TellEncodingMismatch(s, 80, EncUtf8);
        return EncUtf8;
    }
    if (c >= 0) StreamUngetByte(s, static_cast<uint8_t>(c));
    StreamUngetByte(s, static_cast<uint8_t>(b));
    StreamUngetByte(s, static_cast<uint8_t>(a));
    return -1;
}

// ---- StreamIn: construction -----------------------------------------------------------------------

StreamIn* NewStreamIn(Document* doc, EncodingId encoding) {
    assert(doc != nullptr);
    StreamIn* s = static_cast<StreamIn*>(DocAlloc(doc, sizeof(StreamIn)));
    std::memset(s, 0, sizeof *s);
    s->allocator = doc->allocator;
    s->pushCap = StreamInitialPushCap;
    s->pushBuf = static_cast<Char*>(DocAlloc(doc, StreamInitialPushCap * sizeof(Char)));
    s->line = 1;
    s->column = 1;
    s->isoState = IsoAscii;
    s->encoding = encoding;
    s->doc = doc;
    return s;
}

StreamIn* NewFileStreamIn(Document* doc, FILE* file, EncodingId encoding) {
    StreamIn* s = NewStreamIn(doc, encoding);
    if (NewFileSource(doc->allocator, &s->source, file) != 0) {
        DeleteStreamIn(s);
        return nullptr;
    }
    s->ioKind = IoFile;
    return s;
}

StreamIn* NewMappedStreamIn(Document* doc, int file, EncodingId encoding) {
    StreamIn* s = NewStreamIn(doc, encoding);
    if (NewMappedSource(doc->allocator, &s->source, file) != 0) {
        DeleteStreamIn(s);
        return nullptr;
    }
    s->ioKind = IoFile;
    return s;
}

StreamIn* NewBufferStreamIn(Document* doc, Buffer* buffer, EncodingId encoding) {
    assert(buffer != nullptr);
    StreamIn* s = NewStreamIn(doc, encoding);
    InitBufferSource(&s->source, buffer);
    s->ioKind = IoBuffer;
    return s;
}

StreamIn* NewSourceStreamIn(Document* doc, const InputSource* source, EncodingId encoding) {
    assert(source != nullptr);
    StreamIn* s = NewStreamIn(doc, encoding);
    s->source = *source;
    s->ioKind = IoUser;
    return s;
}

void DeleteStreamIn(StreamIn* s) {
    if (s == nullptr) return;
    // A parse that ended without finishing its sniffed input still owns
    // the decoder and its iconv state.
    if (s->sniffed != nullptr) FinishSniffedInput(s->doc, s);
    DocFree(s->doc, s->pushBuf);
    DocFree(s->doc, s);
}

// ---- Output: code-page encoders -----------------------------------------------------------------

// Hands collected bytes to the sink. The standard file and Buffer sinks
// take the block whole; their per-byte callbacks would put the same bytes
// in the same order.
static void DeliverBatch(StreamOut* out) {
    const uint32_t n = out->batchCount;
    out->batchCount = 0;
    if (n == 0) return;
    const uint8_t* bytes = out->batchBytes;
    if (out->sink.putByte == FileSinkPutByte) {
        std::fwrite(bytes, 1, n, static_cast<FILE*>(out->sink.data));
        return;
    }
    if (out->sink.putByte == BufferSinkPutByte &&
        BufferAppend(static_cast<Buffer*>(out->sink.data), bytes, n) == 0)
        return;
    // Other sinks, and a Buffer that cannot take the whole block (it then
    // takes what it can, a byte at a time, as without the batch).
    for (uint32_t i = 0; i < n; ++i) SinkPutByte(&out->sink, bytes[i]);
}

static inline void PutByte(StreamOut* out, Char byte) {
    if (out->batching) {
        out->batchBytes[out->batchCount++] = static_cast<uint8_t>(byte);
        if (out->batchCount == StreamBatchSize) DeliverBatch(out);
        return;
    }
    SinkPutByte(&out->sink, static_cast<uint8_t>(byte));
}

void HandOnStreamBatch(StreamOut* out) {
    assert(out != nullptr && out->batching);
    DeliverBatch(out);
}

void BeginStreamBatch(StreamOut* out) {
    assert(out != nullptr && !out->batching && "stream batches do not nest");
    out->batching = true;
    out->batchCount = 0;
}

void EndStreamBatch(StreamOut* out) {
    assert(out != nullptr);
    DeliverBatch(out);
    out->batching = false;
}

static bool FindInMap(const Char* map, uint32_t size, Char c, Char* index) {
    for (uint32_t i = 0; i < size; ++i)
        if (map[i] == c) {
            *index = i;
            return true;
        }
    return false;
}

void UnicodeToWin1252(Char c, StreamOut* out) {
    Char i;
    if (c < 128 || (c >= 160 && c <= 255)) PutByte(out, c);
    else if (c != 0 && FindInMap(Win1252Map, 32, c, &i)) PutByte(out, 0x80 + i);
}

void UnicodeToMacRoman(Char c, StreamOut* out) {
    Char i;
    if (c < 128) PutByte(out, c);
    else if (FindInMap(MacRomanMap, 128, c, &i)) PutByte(out, 0x80 + i);
}

void UnicodeToIbm858(Char c, StreamOut* out) {
    Char i;
    if (c < 128) PutByte(out, c);
    else if (FindInMap(Ibm858Map, 128, c, &i)) PutByte(out, 0x80 + i);
}

void UnicodeToLatin0(Char c, StreamOut* out) {
    switch (c) {
    case 0x20AC: PutByte(out, 0xA4); return;
    case 0x0160: PutByte(out, 0xA6); return;
    case 0x0161: PutByte(out, 0xA8); return;
    case 0x017D: PutByte(out, 0xB4); return;
    case 0x017E: PutByte(out, 0xB8); return;
    case 0x0152: PutByte(out, 0xBC); return;
    case 0x0153: PutByte(out, 0xBD); return;
    case 0x0178: PutByte(out, 0xBE); return;
    default: PutByte(out, c); return;
    }
}

// ---- Output: characters --------------------------------------------------------------------------

static inline void PutUtf16Unit(StreamOut* out, Char unit) {
    if (out->encoding == EncUtf16le) {
        PutByte(out, unit & 0xFF);
        PutByte(out, (unit >> 8) & 0xFF);
    } else {
        PutByte(out, (unit >> 8) & 0xFF);
        PutByte(out, unit & 0xFF);
    }
}

void WriteStreamCharFull(Char c, StreamOut* out) {
    assert(out != nullptr);
    // Most characters printed are ASCII other than a line end: one byte, no
    // encoder to pick.
    if (c < 0x80 && ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) != 0) {
        if (c != '\n') {
            PutByte(out, c);
            return;
        }
        // A line end inside a batch with room for it: its one or two bytes,
        // as the steps below would put them.
        if (out->batching && out->batchCount + 2 < StreamBatchSize) {
            if (out->newline == NewlineCRLF) out->batchBytes[out->batchCount++] = '\r';
            out->batchBytes[out->batchCount++] = out->newline == NewlineCR ? '\r' : '\n';
            return;
        }
    }
    if (c == '\n') {
        if (out->newline == NewlineCRLF) WriteStreamCharFull('\r', out);
        else if (out->newline == NewlineCR) c = '\r';
    }
    switch (out->encoding) {
    case EncMac: UnicodeToMacRoman(c, out); return;
    case EncWin1252: UnicodeToWin1252(c, out); return;
    case EncIbm858: UnicodeToIbm858(c, out); return;
    case EncLatin0: UnicodeToLatin0(c, out); return;
    case EncUtf8: {
        if (c < 0x80) {
            PutByte(out, c);
            return;
        }
        // Encoded here and put byte by byte, so that the bytes join a batch;
        // a sequence the encoder refuses writes nothing, except a value it
        // cannot encode at all, which becomes U+FFFD.
        uint8_t bytes[8];
        int32_t count = 0;
        if (EncodeUtf8Sequence(c, bytes, nullptr, &count) == 0) {
            for (int32_t i = 0; i < count; ++i) PutByte(out, bytes[i]);
        } else if (count == 0) {
            PutByte(out, 0xEF);
            PutByte(out, 0xBF);
            PutByte(out, 0xBD);
        }
        return;
    }
    case EncIso2022:
        if (c == 0x1B) {
            out->isoState = IsoEsc;
        } else {
            switch (out->isoState) {
            case IsoEsc: out->isoState = c == '$' ? IsoEscDollar : c == '(' ? IsoEscParen : IsoAscii; break;
            case IsoEscDollar: out->isoState = c == '(' ? IsoEscDollarParen : IsoNonAscii; break;
            case IsoEscDollarParen: out->isoState = IsoNonAscii; break;
            case IsoEscParen: out->isoState = IsoAscii; break;
            case IsoNonAscii: c &= 0x7F; break;
            case IsoAscii:
            default: break;
            }
        }
        PutByte(out, c);
        return;
    case EncUtf16le:
    case EncUtf16be:
    case EncUtf16: {
        if (!IsUtf16Encodable(c)) return;
        if (NeedsSurrogates(c)) {
            Char high, low;
            if (!SplitSurrogates(c, &high, &low)) return;
            PutUtf16Unit(out, high);
            PutUtf16Unit(out, low);
        } else {
            PutUtf16Unit(out, c);
        }
        return;
    }
    case EncBig5:
    case EncShiftjis:
        // A value below 0x100 is a single byte (the half-width katakana of
        // shiftjis): a zero lead byte would corrupt the output.
        if (c > 0xFF) {
            PutByte(out, (c >> 8) & 0xFF);
            PutByte(out, c & 0xFF);
        } else {
            PutByte(out, c);
        }
        return;
    case EncAscii:
    case EncLatin1:
    case EncRaw:
    default:
        PutByte(out, c);
        return;
    }
}

// Copies the characters at the start of `chars` that are their own byte in
// every encoding that writes ASCII as itself (below 0x80, not a line end),
// at most `n` of them, and answers how many it copied.
static inline uint32_t CopyAsciiRun(const Char* chars, uint32_t n, uint8_t* to) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // Vectors of four characters: a group passes when no value has a bit
    // above 0x7F and none is a line end; its values then all fit a byte, so
    // the saturating packs narrow them unchanged. A group that fails is left
    // to the loop at the end, which finds where the run stops.
    const __m128i high = _mm_set1_epi32(~0x7F);
    const __m128i lineEnd = _mm_set1_epi32('\n');
    const auto fails = [&](__m128i v) { return _mm_or_si128(_mm_and_si128(v, high), _mm_cmpeq_epi32(v, lineEnd)); };
    const auto passes = [](__m128i bad) { return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF; };
    const auto load = [&](uint32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at)); };
    const auto store4 = [&](uint32_t at, __m128i v) {
        const __m128i packed = _mm_packs_epi32(v, v);
        const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
        std::memcpy(to + at, &bytes, 4);
    };
    bool clean = true;  // no group failed so far
    while (n - i >= 16) {
        const __m128i a = load(i), b = load(i + 4), c = load(i + 8), d = load(i + 12);
        if (!passes(_mm_or_si128(_mm_or_si128(fails(a), fails(b)), _mm_or_si128(fails(c), fails(d))))) {
            clean = false;
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
        i += 16;
    }
    while (clean && n - i >= 4) {
        const __m128i a = load(i);
        if (!passes(fails(a))) {
            clean = false;
            break;
        }
        store4(i, a);
        i += 4;
    }
    // The last one to three: the four that end the run, overlapping bytes
    // already written with the same values.
    if (clean && i < n && n >= 4) {
        const __m128i a = load(n - 4);
        if (passes(fails(a))) {
            store4(n - 4, a);
            return n;
        }
    }
#endif
    for (; i < n; ++i) {
        const Char c = chars[i];
        if (c >= 0x80 || c == '\n') break;
        to[i] = static_cast<uint8_t>(c);
    }
    return i;
}

void WriteStreamChars(const Char* chars, uint32_t count, StreamOut* out) {
    assert(out != nullptr);
    uint32_t i = 0;
    while (i < count) {
        if (out->batching && ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) != 0) {
            // Copies up to the first character that needs the encoder or a
            // line end, or until the batch is one byte short of full (that
            // byte goes through WriteStreamChar, which hands the batch on).
            const uint32_t room = StreamBatchSize - 1 - out->batchCount;
            const uint32_t left = count - i;
            const uint32_t copied = CopyAsciiRun(chars + i, left < room ? left : room, out->batchBytes + out->batchCount);
            out->batchCount += copied;
            i += copied;
            if (i == count) return;
        }
        WriteStreamChar(chars[i++], out);
    }
}

void WriteStreamRepeat(Char c, uint32_t count, StreamOut* out) {
    assert(out != nullptr);
    const bool oneByte = c < 0x80 && c != '\n' && ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) != 0;
    while (count > 0) {
        if (oneByte && out->batching) {
            // Filled in one go, leaving the batch one byte short of full
            // like WriteStreamChars.
            const uint32_t room = StreamBatchSize - 1 - out->batchCount;
            const uint32_t n = count < room ? count : room;
            std::memset(out->batchBytes + out->batchCount, static_cast<int>(c), n);
            out->batchCount += n;
            count -= n;
            if (count == 0) return;
        }
        WriteStreamChar(c, out);
        --count;
    }
}

void WriteByteOrderMark(StreamOut* out) {
    assert(out != nullptr);
    switch (out->encoding) {
    case EncUtf8:
    case EncUtf16le:
    case EncUtf16be:
    case EncUtf16: WriteStreamChar(0xFEFF, out); return;
    default: return;
    }
}

void WriteStreamText(const char* text, StreamOut* out) {
    assert(out != nullptr);
    if (text == nullptr) return;
    // The shared standard streams serve every Document of the process,
    // which may be reporting on several threads at once: their record is
    // never written, and a text for them collects in a record of its own.
    if (IsSharedStreamOut(out)) {
        StreamOut own;
        own.encoding = out->encoding;
        own.isoState = out->isoState;
        own.newline = out->newline;
        own.ioKind = IoUser;
        own.sink = out->sink;
        own.file = nullptr;
        own.batching = false;
        own.batchCount = 0;
        WriteStreamText(text, &own);
        return;
    }
    // A report or a configuration line reaches the sink as one block (its
    // bytes and their order unchanged) unless a batch is open already; its
    // ASCII needs no decoding.
    const bool ownBatch = !out->batching;
    if (ownBatch) BeginStreamBatch(out);
    const bool asItself = ((AsciiAsItselfEncodings >> (out->encoding & 31)) & 1u) != 0;
    if (asItself) {
        // Mostly the whole text is ASCII without a line end: its bytes are
        // copied a batch's room at a time.
        const size_t length = std::strlen(text);
        uint8_t high = 0, lineEnd = 0;
        for (size_t i = 0; i < length; ++i) {
            high |= static_cast<uint8_t>(text[i]);
            lineEnd |= text[i] == '\n';
        }
        const bool plain = (high & 0x80) == 0 && lineEnd == 0;
        if (plain) {
            size_t done = 0;
            while (done < length) {
                if (out->batchCount + 1 >= StreamBatchSize) HandOnStreamBatch(out);
                const size_t room = StreamBatchSize - 1 - out->batchCount;
                const size_t n = length - done < room ? length - done : room;
                std::memcpy(out->batchBytes + out->batchCount, text + done, n);
                out->batchCount += static_cast<uint32_t>(n);
                done += n;
            }
            if (ownBatch) EndStreamBatch(out);
            return;
        }
    }
    while (*text != 0) {
        if (asItself) {
            // A run of ASCII other than a line end is its own bytes: copied
            // into the batch up to one byte short of full, as every writer
            // leaves it.
            uint32_t n = 0;
            const uint32_t room = StreamBatchSize - 1 - out->batchCount;
            uint8_t* to = out->batchBytes + out->batchCount;
            while (n < room) {
                const uint8_t byte = static_cast<uint8_t>(text[n]);
                if (byte == 0 || byte >= 0x80 || byte == '\n') break;
                to[n++] = byte;
            }
            out->batchCount += n;
            text += n;
            if (*text == 0) break;
        }
        const uint8_t byte = static_cast<uint8_t>(*text);
        if (byte < 0x80) {
            WriteStreamChar(byte, out);
            ++text;
            continue;
        }
        Char c;
        text += GetUtf8Char(text, &c) + 1;
        WriteStreamChar(c, out);
    }
    if (ownBatch) EndStreamBatch(out);
}

// ---- StreamOut: construction -----------------------------------------------------------------------

StreamOut* NewStreamOut(Document* doc, EncodingId encoding, NewlineStyle newline) {
    assert(doc != nullptr);
    StreamOut* out = static_cast<StreamOut*>(DocAlloc(doc, sizeof(StreamOut)));
    std::memset(out, 0, sizeof *out);
    out->encoding = encoding;
    out->isoState = IsoAscii;
    out->newline = newline;
    return out;
}

StreamOut* NewFileStreamOut(Document* doc, FILE* file, EncodingId encoding, NewlineStyle newline) {
    assert(file != nullptr);
    StreamOut* out = NewStreamOut(doc, encoding, newline);
    InitFileSink(&out->sink, file);
    out->ioKind = IoFile;
    out->file = file;
    return out;
}

StreamOut* NewBufferStreamOut(Document* doc, Buffer* buffer, EncodingId encoding, NewlineStyle newline) {
    assert(buffer != nullptr);
    StreamOut* out = NewStreamOut(doc, encoding, newline);
    InitBufferSink(&out->sink, buffer);
    out->ioKind = IoBuffer;
    return out;
}

StreamOut* NewSinkStreamOut(Document* doc, const OutputSink* sink, EncodingId encoding, NewlineStyle newline) {
    assert(sink != nullptr);
    StreamOut* out = NewStreamOut(doc, encoding, newline);
    out->sink = *sink;
    out->ioKind = IoUser;
    return out;
}

// The shared standard streams live for the whole process.
static StreamOut g_stdErrStream;
static StreamOut g_stdOutStream;

static void FillSharedStream(StreamOut* out, FILE* file) {
    out->encoding = EncAscii;
    out->isoState = IsoAscii;
    out->newline = NewlineCRLF;
    out->ioKind = IoFile;
    InitFileSink(&out->sink, file);
    out->file = file;
}

// Filled once, on first use: every Document starts with the standard error
// stream, and Documents may be made on several threads at once.
StreamOut* StdErrStreamOut() {
    static StreamOut* const stream = [] {
        FillSharedStream(&g_stdErrStream, stderr);
        return &g_stdErrStream;
    }();
    return stream;
}

StreamOut* StdOutStreamOut() {
    static StreamOut* const stream = [] {
        FillSharedStream(&g_stdOutStream, stdout);
        return &g_stdOutStream;
    }();
    return stream;
}

bool IsSharedStreamOut(const StreamOut* stream) {
    return stream == &g_stdErrStream || stream == &g_stdOutStream;
}

void DeleteStreamOut(Document* doc, StreamOut* stream) {
    if (stream == nullptr || IsSharedStreamOut(stream)) return;
    // A batch left open still owes its bytes to the sink.
    if (stream->batching) EndStreamBatch(stream);
    if (stream->ioKind == IoFile && stream->file != nullptr) std::fclose(stream->file);
    DocFree(doc, stream);
}

}  // namespace plume
