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
#include <bit>
#include <cstdint>
#include <cstring>
#include "io/buffio.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "io/mappedio.h"
#include "io/streamio.h"

namespace plume {

// ---- Byte classes of the runs ------------------------------------------------------
// One bit for each kind of run a byte may continue; only printable ASCII
// other than the space (0x21 to 0x7E) ever has a bit.
enum : uint8_t {
    ScanTagName = 1,      // element names: letters, digits, '-', '.', ':', '_'
    ScanAttrName = 2,     // attribute names: up to '=', '>', '<', '/', a quote or white space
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
    if (!Among(c, "=><\"'/")) bits |= ScanAttrName;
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
constexpr std::array<uint8_t, 256> MakeRunMap(uint8_t bits, bool fold) {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if ((ClassOf(c) & bits) == 0) continue;
        t[static_cast<size_t>(c)] = static_cast<uint8_t>(fold && c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return t;
}
}  // namespace scan_detail

inline constexpr std::array<uint8_t, 256> ScanClasses = scan_detail::MakeClasses();
// For one class: each byte of it as the text keeps it (lower-cased in
// `fold`), 0 for every other byte; one load both tests and maps a byte.
struct ScanRunMaps {
    std::array<uint8_t, 256> keep;
    std::array<uint8_t, 256> fold;
};
inline constexpr ScanRunMaps ScanTagNameMaps{scan_detail::MakeRunMap(ScanTagName, false),
                                             scan_detail::MakeRunMap(ScanTagName, true)};
inline constexpr ScanRunMaps ScanAttrNameMaps{scan_detail::MakeRunMap(ScanAttrName, false),
                                              scan_detail::MakeRunMap(ScanAttrName, true)};
// ToLowerChar of each byte.
inline constexpr std::array<uint8_t, 256> ScanLower = scan_detail::MakeLower();
// ToLowerChar, inline: only 'A' to 'Z' change.
inline Char ScanFoldChar(Char c) { return c < 0x80 ? ScanLower[c] : c; }

// ---- Blocks of sixteen bytes ------------------------------------------------------
typedef uint8_t ScanBytes16 __attribute__((vector_size(16)));
typedef uint64_t ScanLanes2 __attribute__((vector_size(16)));

// Copies the bytes of a quoted value from `p` to `out` sixteen at a time
// while a whole block is ordinary (printable ASCII other than the space,
// `quote`, '<', '>', '&' and '\\'), then the ordinary start of the block
// that is not; stops with fewer than sixteen bytes before `end`. The first
// byte not copied. Up to sixteen bytes past the copied ones may be written:
// `out` must have room for `end - p` bytes.
inline const uint8_t* CopyQuotedBlocks(const uint8_t* p, const uint8_t* end, char*& out, uint8_t quote) {
    if constexpr (std::endian::native != std::endian::little) return p;
    while (end - p >= 16) {
        ScanBytes16 v;
        std::memcpy(&v, p, sizeof v);
        const auto stop = (v < 0x21) | (v > 0x7E) | (v == quote) | (v == '<') | (v == '>') | (v == '&') |
                          (v == '\\');
        std::memcpy(out, p, sizeof v);
        ScanLanes2 lanes;
        std::memcpy(&lanes, &stop, sizeof lanes);
        if ((lanes[0] | lanes[1]) == 0) {
            p += 16;
            out += 16;
            continue;
        }
        // Each lane holds eight bytes, the first in its low bits.
        const uint32_t k = lanes[0] != 0 ? static_cast<uint32_t>(std::countr_zero(lanes[0])) / 8
                                         : 8 + static_cast<uint32_t>(std::countr_zero(lanes[1])) / 8;
        p += k;
        out += k;
        break;
    }
    return p;
}

// ---- The stream side -----------------------------------------------------------------
// The bytes at the read position that the stream holds in one piece:
// [next, end), empty when the stream is not in a state to hand out plain
// bytes (then every character goes through ReadStreamChar as before).
struct ScanWindow {
    const uint8_t* next;
    const uint8_t* end;
};

[[gnu::always_inline]] inline ScanWindow OpenScanWindow(const Document* doc) {
    ScanWindow w{nullptr, nullptr};
    if (doc->lexer != nullptr && doc->lexer->textOverflow) return w;
    const uint32_t avail = PeekPlainBytes(doc->docIn, &w.next);
    if (avail == 0) {
        w.next = nullptr;
        return w;
    }
    w.end = w.next + avail;
    return w;
}

// Takes the bytes [w.next, upTo) of an open window (nothing has read the
// stream since it was opened): each is printable ASCII, the space included,
// never a line feed. The same line, column and column ring as reading them
// one at a time.
[[gnu::always_inline]] inline void TakeScannedBytes(Document* doc, const ScanWindow& w, const uint8_t* upTo) {
    TakePlainBytes(doc->docIn, static_cast<uint32_t>(upTo - w.next));
}

// The next byte when it is printable ASCII (the space included) that the
// stream would deliver as itself, else -1; nothing is read. Where the lexer
// reads a character only to give it back, a plain byte it would give back
// can be left in place instead: the stream ends the same.
inline int32_t PeekScanByte(const Document* doc) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return -1;
    const uint8_t b = *w.next;
    return b >= 0x20 && b < 0x7F ? b : -1;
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

// Appends the bytes of the run that `map` (a ScanRunMaps member) keeps,
// from `p` on, to the lexer text at `out`, up to `end`; the first byte not
// appended.
inline const uint8_t* AppendRun(const std::array<uint8_t, 256>& map, const uint8_t* p,
                                const uint8_t* end, char*& out) {
    for (; p < end; ++p) {
        const uint8_t v = map[*p];
        if (v == 0) break;
        *out++ = static_cast<char>(v);
    }
    return p;
}

// Appends and takes the run of bytes that `map` keeps at the read position.
// The byte that ends the run is taken too when it is printable ASCII and
// `takeStop(byte)` says so (a delimiter the caller would read next and act
// on), else left unread.
template <typename TakeStop>
inline ScanStop TakeScanRun(Document* doc, const std::array<uint8_t, 256>& map, TakeStop takeStop) {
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
    p = AppendRun(map, p, end, out);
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
