// Runs of plain bytes: the tokeniser reads the ordinary characters of a tag
// name, an attribute name or an attribute value straight from the bytes of
// a mapped or Buffer source instead of one ReadStreamChar each.
//
// A byte is plain where ReadStreamChar's inline path would deliver it as
// itself: nothing is pushed back, no tab is being expanded, no character
// waits after a lone CR, no byte was given back to the stream, the encoding
// reads ASCII as itself, and the byte is printable ASCII. Taking a run of n
// such bytes leaves the stream exactly as n reads would have: the source
// position, the column, and the ring of columns that UngetStreamChar gives
// back (a line feed is never part of a run, so the line stays).
#pragma once
#include <array>
#include <cstdint>
#include "buffio.h"
#include "document.h"
#include "lexer.h"
#include "mappedio.h"
#include "streamio.h"

namespace plume {

// ---- Byte classes of the runs ------------------------------------------------------
// One bit for each kind of run a byte may continue; only printable ASCII
// (0x21 to 0x7E, and the space where a run allows it) ever has a bit.
enum : uint8_t {
    ScanTagName = 1,      // element names: letters, digits, '-', '.', ':', '_'
    ScanAttrName = 2,     // attribute names: up to '=', '>', '<', a quote or white space
    ScanValueBare = 4,    // unquoted values: up to '>', '<', a quote, '/', '&', '\\' or white space
    ScanValueDouble = 8,  // "-quoted values: up to '"', '<', '>', '&', '\\' or white space
    ScanValueSingle = 16, // '-quoted values: the same with '\'' for '"'
};

namespace scan_detail {
constexpr bool Among(int c, const char* set) {
    for (const char* p = set; *p; ++p)
        if (static_cast<unsigned char>(*p) == c) return true;
    return false;
}
constexpr uint8_t ClassOf(int c) {
    if (c < 0x21 || c > 0x7E) return 0;
    uint8_t bits = 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || Among(c, "-.:_"))
        bits |= ScanTagName;
    if (!Among(c, "=><\"'")) bits |= ScanAttrName;
    if (!Among(c, "><\"'/&\\")) bits |= ScanValueBare;
    if (!Among(c, "\"<>&\\")) bits |= ScanValueDouble;
    if (!Among(c, "'<>&\\")) bits |= ScanValueSingle;
    return bits;
}
constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = ClassOf(c);
    return t;
}
constexpr std::array<uint8_t, 256> MakeLower() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return t;
}
}  // namespace scan_detail

inline constexpr std::array<uint8_t, 256> ScanClasses = scan_detail::MakeClasses();
// ToLowerChar of each byte.
inline constexpr std::array<uint8_t, 256> ScanLower = scan_detail::MakeLower();
// ToLowerChar, inline: only 'A' to 'Z' change.
inline Char ScanFoldChar(Char c) { return c < 0x80 ? ScanLower[c] : c; }

// ---- The stream side -----------------------------------------------------------------
// The bytes at the read position that the stream holds in one piece:
// [next, end), empty when the stream is not in a state to hand out plain
// bytes (then every character goes through ReadStreamChar as before).
struct ScanWindow {
    const uint8_t* next;
    const uint8_t* end;
};

inline ScanWindow OpenScanWindow(const Document* doc) {
    const StreamIn* s = doc->docIn;
    ScanWindow w{nullptr, nullptr};
    if (s->hasPushed || s->tabSpaces != 0 || s->hasPendingRaw || s->byteBackCount != 0 ||
        ((AsciiAsItselfEncodings >> (s->encoding & 31)) & 1u) == 0)
        return w;
    if (doc->lexer != nullptr && doc->lexer->textOverflow) return w;
    if (s->source.getByte == MappedSourceGetByte) {
        const MappedSource* m = static_cast<const MappedSource*>(s->source.data);
        if (!m->echo && m->cursor < m->end) {
            w.next = m->cursor;
            w.end = m->end;
        }
    } else if (s->source.getByte == BufferSourceGetByte) {
        const Buffer* b = static_cast<const Buffer*>(s->source.data);
        if (b->next < b->length) {
            w.next = b->bp + b->next;
            w.end = b->bp + b->length;
        }
    }
    return w;
}

// Takes the bytes [w.next, upTo) of a window just opened: each is printable
// ASCII other than a line feed. The same line, column and column ring as
// reading them one at a time.
inline void TakeScannedBytes(Document* doc, const ScanWindow& w, const uint8_t* upTo) {
    StreamIn* s = doc->docIn;
    const uint32_t n = static_cast<uint32_t>(upTo - w.next);
    if (n == 0) return;
    if (s->source.getByte == MappedSourceGetByte) {
        static_cast<MappedSource*>(s->source.data)->cursor = upTo;
    } else {
        static_cast<Buffer*>(s->source.data)->next += n;
    }
    static_assert((StreamColumnRingSize & (StreamColumnRingSize - 1)) == 0, "ring size is a power of two");
    constexpr uint32_t mask = StreamColumnRingSize - 1;
    // Each read moves the top up one and, on a full ring, the bottom with
    // it: the ring then holds min(held + n, size - 1) columns, the last
    // ones being those of the bytes taken.
    const uint32_t top = s->ringTop;
    const uint32_t held = (top - s->ringBottom) & mask;
    const uint32_t kept = held + n < mask ? held + n : mask;
    const uint32_t newTop = (top + n) & mask;
    // Only the last ring-full of columns can still be asked for. (Runs are
    // mostly short: a plain loop beats a vectorised one here.)
    const uint32_t first = n > StreamColumnRingSize ? n - StreamColumnRingSize : 0;
    uint32_t slot = top + 1 + first;
    const int32_t last = s->column + static_cast<int32_t>(n);
    for (int32_t column = s->column + static_cast<int32_t>(first); column < last; ++column, ++slot)
        s->colRing[slot & mask] = column;
    s->ringTop = static_cast<uint16_t>(newTop);
    s->ringBottom = static_cast<uint16_t>((newTop - kept) & mask);
    s->column += static_cast<int32_t>(n);
}

// ---- The lexer side ------------------------------------------------------------------
// Bytes that can be appended to the text without growing it (AppendTextByte's
// inline case, one byte at a time).
inline uint32_t ScanTextRoom(const Lexer* lexer) {
    const uint64_t used = static_cast<uint64_t>(lexer->textSize) + 2;
    return used < lexer->textCapacity ? static_cast<uint32_t>(lexer->textCapacity - used) : 0;
}

// What ended a run: the byte after it, or -1 when it is not known as a
// plain byte (the run reached the end of the window or of the text room, or
// the stream had no window); `taken` when that byte was read as well.
struct ScanStop {
    int32_t byte;
    bool taken;
};

// Appends and takes the run of bytes of class `bits` at the read position,
// each through `fold` when given. The byte that ends the run is taken too
// when it is printable ASCII and `takeStop(byte)` says so (a delimiter the
// caller would read next and act on), else left unread.
template <typename TakeStop>
inline ScanStop TakeScanRun(Document* doc, uint8_t bits, const uint8_t* fold, TakeStop takeStop) {
    ScanStop stop{-1, false};
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return stop;
    Lexer* lexer = doc->lexer;
    const uint32_t room = ScanTextRoom(lexer);
    if (room == 0) return stop;  // the per-character path grows the text
    const uint8_t* p = w.next;
    const uint8_t* end = w.end;
    if (static_cast<size_t>(end - p) > room) end = p + room;
    char* out = lexer->text + lexer->textSize;
    if (fold != nullptr) {
        for (; p < end && (ScanClasses[*p] & bits) != 0; ++p) *out++ = static_cast<char>(fold[*p]);
    } else {
        for (; p < end && (ScanClasses[*p] & bits) != 0; ++p) *out++ = static_cast<char>(*p);
    }
    lexer->textSize = static_cast<uint32_t>(out - lexer->text);
    lexer->text[lexer->textSize] = 0;
    // Below `end` the run stopped at a byte of another class.
    if (p < end && *p >= 0x20 && *p < 0x7F) {
        stop.byte = *p;
        if (takeStop(*p)) {
            stop.taken = true;
            ++p;
        }
    }
    TakeScannedBytes(doc, w, p);
    return stop;
}


}  // namespace plume
