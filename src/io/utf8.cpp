// UTF-8 codec and UTF-16 surrogate operations.
#include "io/utf8.h"

#include <cassert>
#include <cstdio>
#include <plume/trace.h>
#include "io/buffio.h"

namespace plume {
namespace utf8detail {

// Well-formed sequences: value range, length, and the byte range of each
// position. Row 3 takes E1-EF as one range, so the three-byte forms of the
// surrogate values are accepted here.
struct SeqRow {
    Char low, high;
    int32_t length;
    uint8_t range[4][2];
};
static const SeqRow SeqTable[7] = {
    {0x0000, 0x007F, 1, {{0x00, 0x7F}, {0, 0}, {0, 0}, {0, 0}}},
    {0x0080, 0x07FF, 2, {{0xC2, 0xDF}, {0x80, 0xBF}, {0, 0}, {0, 0}}},
    {0x0800, 0x0FFF, 3, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}, {0, 0}}},
    {0x1000, 0xFFFF, 3, {{0xE1, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}, {0, 0}}},
    {0x10000, 0x3FFFF, 4, {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0x40000, 0xFFFFF, 4, {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0x100000, 0x10FFFF, 4, {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};
// First row and number of rows for each length 1 to 4.
static const int32_t SeqFirst[5] = {0, 0, 1, 2, 4};
static const int32_t SeqRows[5] = {0, 1, 1, 2, 3};

bool WellFormed(Char value, const uint8_t* bytes, int32_t count) {
    if (count < 1 || count > 4) return false;
    const SeqRow* first = &SeqTable[SeqFirst[count]];
    const SeqRow* last = first + SeqRows[count] - 1;
    if (value < first->low || value > last->high) return false;
    for (const SeqRow* row = first; row <= last; ++row) {
        bool match = true;
        for (int32_t i = 0; i < count && match; ++i)
            match = bytes[i] >= row->range[i][0] && bytes[i] <= row->range[i][1];
        if (match) return true;
    }
    return false;
}

void TraceDecodeError(const uint8_t* bytes, int32_t count, Char value) {
    if (!TraceOn(TraceUtf8)) return;
    std::fprintf(stderr, "UTF-8 decoding error of %d bytes : ", count);
    for (int32_t i = 0; i < count; ++i) std::fprintf(stderr, "0x%02x ", bytes[i]);
    std::fprintf(stderr, " = U+%04lx\n", static_cast<unsigned long>(value));
}

// Continuation bytes from a NUL-terminated text: the text has no end test and
// nothing is given back; the NUL itself stops the sequence.
struct TextReader {
    const uint8_t* p;
    bool atEnd() const { return false; }
    int get() { return *p == 0 ? -1 : *p++; }
    void unget(uint8_t) {}
};

struct SourceReader {
    InputSource* source;
    bool atEnd() { return SourceAtEnd(source); }
    int get() { return SourceGetByte(source); }
    void unget(uint8_t b) { SourceUngetByte(source, b); }
};

// Neither text nor source: any sequence longer than one byte is an error.
struct NoReader {
    bool atEnd() const { return false; }
    int get() { return -1; }
    void unget(uint8_t) {}
};

}  // namespace utf8detail

using namespace utf8detail;

int DecodeUtf8Sequence(Char* value, uint32_t first, const uint8_t* following, InputSource* source,
                       int32_t* count) {
    assert(value != nullptr && count != nullptr);
    if (following != nullptr) {
        TextReader r{following};
        return DecodeFromReader(value, first, r, count);
    }
    if (source != nullptr) {
        SourceReader r{source};
        return DecodeFromReader(value, first, r, count);
    }
    NoReader r;
    return DecodeFromReader(value, first, r, count);
}

int EncodeUtf8Sequence(Char v, uint8_t* buffer, OutputSink* sink, int32_t* count) {
    assert(count != nullptr);
    uint8_t scratch[8];
    uint8_t* b = buffer != nullptr ? buffer : scratch;
    int32_t n;
    bool error = false;
    if (v <= 0x7F) {
        b[0] = static_cast<uint8_t>(v);
        n = 1;
    } else if (v <= 0x7FF) {
        b[0] = static_cast<uint8_t>(0xC0 | (v >> 6));
        n = 2;
    } else if (v <= 0xFFFF) {
        b[0] = static_cast<uint8_t>(0xE0 | (v >> 12));
        n = 3;
        error = v == 0xFFFE || v == 0xFFFF;
    } else if (v <= 0x1FFFFF) {
        b[0] = static_cast<uint8_t>(0xF0 | (v >> 18));
        n = 4;
        error = v > 0x10FFFF;
    } else if (v <= 0x3FFFFFF) {
        b[0] = static_cast<uint8_t>(0xF8 | (v >> 24));
        n = 5;
        error = true;
    } else if (v <= 0x7FFFFFFF) {
        b[0] = static_cast<uint8_t>(0xFC | (v >> 30));
        n = 6;
        error = true;
    } else {
        n = 0;
        error = true;
    }
    // Continuation bytes, six bits each, most significant first.
    for (int32_t i = 1; i < n; ++i)
        b[i] = static_cast<uint8_t>(0x80 | ((v >> (6 * (n - 1 - i))) & 0x3F));
    *count = n;
    if (error) {
        if (TraceOn(TraceUtf8)) {
            std::fprintf(stderr, "UTF-8 encoding error for U+%x : ", v);
            for (int32_t i = 0; i < n; ++i) std::fprintf(stderr, "0x%02x ", b[i]);
            std::fprintf(stderr, "\n");
        }
        return -1;
    }
    if (sink != nullptr)
        for (int32_t i = 0; i < n; ++i) SinkPutByte(sink, b[i]);
    return 0;
}

int32_t GetUtf8Char(const char* text, Char* value) {
    assert(text != nullptr && value != nullptr);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    Char v = 0;
    int32_t count = 1;
    // The lead byte of an empty text is its NUL: one byte, value 0.
    if (DecodeUtf8Sequence(&v, s[0], s[0] != 0 ? s + 1 : nullptr, nullptr, &count) != 0) {
        if (TraceOn(TraceUtf8)) std::fprintf(stderr, "pprint UTF-8 decoding error for U+%x : \n", v);
        v = ReplacementChar;
    }
    *value = v;
    return count - 1;
}

char* PutUtf8Char(char* buffer, Char value) {
    assert(buffer != nullptr);
    // Formed in a scratch area so that the caller needs room only for the
    // bytes actually written (at most 4).
    uint8_t b[8];
    int32_t count = 0;
    if (EncodeUtf8Sequence(value, b, nullptr, &count) != 0) {
        if (TraceOn(TraceUtf8)) std::fprintf(stderr, "pprint UTF-8 encoding error for U+%x : \n", value);
        b[0] = 0xEF;
        b[1] = 0xBF;
        b[2] = 0xBD;
        count = 3;
    }
    for (int32_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(b[i]);
    return buffer + count;
}

Char CombineSurrogates(Char high, Char low) {
    assert(IsHighSurrogate(high) && IsLowSurrogate(low) && "surrogates of the right kind");
    return (high - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
}

bool SplitSurrogates(Char value, Char* high, Char* low) {
    if (!IsValidSupplementary(value) || high == nullptr || low == nullptr) return false;
    *high = ((value - 0x10000) >> 10) + 0xD800;
    *low = (value & 0x3FF) | 0xDC00;
    return true;
}

}  // namespace plume
