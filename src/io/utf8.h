// UTF-8 codec and UTF-16 surrogate operations. All text inside the library is
// UTF-8; the input stream decodes from an InputSource, the output stream
// encodes into an OutputSink, and the lexer, printers and checks convert in
// memory.
//
// Return convention: 0 success, -1 error; the outputs are written either way.
// A failed conversion also writes a diagnostic line to standard error when
// the TraceUtf8 trace is on (<plume/trace.h>).
#pragma once
#include <cstdint>
#include <plume/io.h>
#include "base/forward.h"

namespace plume {

inline constexpr Char ReplacementChar = 0xFFFD;

// Decode one sequence. `first` is the lead byte (0-255) or EndOfStream; the
// continuation bytes come from `following` (a NUL-terminated text) when
// given, else from `source` when given. `count` is the number of bytes the
// sequence occupied. From a source, a byte that ends the sequence early is
// given back to it (unless it was the end).
int DecodeUtf8Sequence(Char* value, uint32_t first, const uint8_t* following, InputSource* source,
                       int32_t* count);
// Form the bytes of `value` into `buffer` (at least 6 bytes) or an internal
// area; hand them to `sink` only when there is no error.
int EncodeUtf8Sequence(Char value, uint8_t* buffer, OutputSink* sink, int32_t* count);

// Decode the character at `text` (an error gives U+FFFD); returns the number
// of bytes after the first that it used (count - 1).
int32_t GetUtf8Char(const char* text, Char* value);
// Encode `value` at `buffer` (an error writes EF BF BD); returns the position
// just after the bytes written.
char* PutUtf8Char(char* buffer, Char value);

inline constexpr bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline constexpr bool IsValidSupplementary(Char c) { return c >= 0x10000 && (c & 0xFFFE) != 0xFFFE; }
inline constexpr bool NeedsSurrogates(Char c) { return c > 0xFFFF; }
inline constexpr bool IsUtf16Encodable(Char c) { return c < 0x110000; }
// Both arguments must be surrogates of the right kind (assertion).
Char CombineSurrogates(Char high, Char low);
// Only for IsValidSupplementary values with both outputs given.
bool SplitSurrogates(Char value, Char* high, Char* low);

// Internal decoder shared with the input stream, which reads its bytes
// without going through the InputSource callbacks. Reader provides
// `bool atEnd()`, `int get()` (0-255 or -1) and `void unget(uint8_t)`.
namespace utf8detail {
struct LeadClass {
    int32_t length;
    Char bits;
    bool error;
};
inline LeadClass ClassifyLead(uint32_t b) {
    if (b < 0x80) return {1, b, false};
    if (b >= 0xC0 && b <= 0xDF) return {2, b & 0x1F, false};
    if (b >= 0xE0 && b <= 0xEF) return {3, b & 0x0F, false};
    if (b >= 0xF0 && b <= 0xF7) return {4, b & 0x07, false};
    if (b >= 0xF8 && b <= 0xFB) return {5, b & 0x03, true};
    if (b >= 0xFC && b <= 0xFD) return {6, b & 0x01, true};
    return {1, b, true};
}
// Value range and byte-range checks of the well-formed table, and the trace line.
bool WellFormed(Char value, const uint8_t* bytes, int32_t count);
void TraceDecodeError(const uint8_t* bytes, int32_t count, Char value);

template <class Reader>
int DecodeFromReader(Char* value, uint32_t first, Reader& reader, int32_t* count) {
    if (first == EndOfStream) {
        *value = EndOfStream;
        *count = 1;
        return 0;
    }
    LeadClass lc = ClassifyLead(first);
    uint8_t bytes[10];
    bytes[0] = static_cast<uint8_t>(first);
    Char v = lc.bits;
    bool error = lc.error;
    int32_t n = 1;
    for (int32_t i = 1; i < lc.length; ++i) {
        if (reader.atEnd()) break;
        int b = reader.get();
        if (b < 0 || (b & 0xC0) != 0x80) {
            error = true;
            if (b >= 0) reader.unget(static_cast<uint8_t>(b));
            break;
        }
        bytes[n++] = static_cast<uint8_t>(b);
        v = (v << 6) | (static_cast<Char>(b) & 0x3F);
    }
    if (!error && (v == 0xFFFE || v == 0xFFFF || v > 0x10FFFF)) error = true;
    if (!error && !WellFormed(v, bytes, n)) error = true;
    *value = v;
    *count = n;
    if (error) {
        TraceDecodeError(bytes, n, v);
        return -1;
    }
    return 0;
}
}  // namespace utf8detail

}  // namespace plume
