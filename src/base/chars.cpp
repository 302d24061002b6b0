// The character class map, filled at compile time, and the case folding of
// the 7-bit letters.
#include "base/chars.h"

namespace plume {

namespace {

// The seven lists of InitCharClasses and their bits, in the order applied.
struct ClassList {
    const char* chars;
    uint8_t bits;
};
constexpr ClassList ClassLists[] = {
    {"\r\n\f", ClassWhite | ClassNewline},
    {" \t", ClassWhite},
    {"-.:_", ClassNameChar},
    {"0123456789", ClassDigit | ClassNameChar | ClassHexDigit},
    {"abcdefghijklmnopqrstuvwxyz", ClassLower | ClassNameChar | ClassLetter},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", ClassUpper | ClassNameChar | ClassLetter},
    {"abcdefABCDEF", ClassHexDigit},
};

constexpr uint8_t ClassBitsOf(int c) {
    uint8_t bits = 0;
    for (const ClassList& list : ClassLists) {
        for (const char* p = list.chars; *p; ++p) {
            if (static_cast<uint8_t>(*p) == c) bits |= list.bits;
        }
    }
    return bits;
}

}  // namespace

// Filled at compile time with exactly the bits InitCharClasses sets, so that
// the case folding of the string helpers also works before any Document
// exists; InitCharClasses then changes nothing.
#define PLUME_CLASS_ROW(b)                                                              \
    ClassBitsOf(b), ClassBitsOf(b + 1), ClassBitsOf(b + 2), ClassBitsOf(b + 3),        \
        ClassBitsOf(b + 4), ClassBitsOf(b + 5), ClassBitsOf(b + 6), ClassBitsOf(b + 7)
uint8_t charClassMap[128] = {
    PLUME_CLASS_ROW(0),  PLUME_CLASS_ROW(8),   PLUME_CLASS_ROW(16),  PLUME_CLASS_ROW(24),
    PLUME_CLASS_ROW(32), PLUME_CLASS_ROW(40),  PLUME_CLASS_ROW(48),  PLUME_CLASS_ROW(56),
    PLUME_CLASS_ROW(64), PLUME_CLASS_ROW(72),  PLUME_CLASS_ROW(80),  PLUME_CLASS_ROW(88),
    PLUME_CLASS_ROW(96), PLUME_CLASS_ROW(104), PLUME_CLASS_ROW(112), PLUME_CLASS_ROW(120),
};
#undef PLUME_CLASS_ROW

void InitCharClasses() {
    // Only sets bits, so every Document creation may run it again; and it
    // writes only a bit still missing (none is: the map is filled at compile
    // time), so Documents made on other threads while one is being read never
    // see the map written.
    for (const ClassList& list : ClassLists) {
        for (const char* p = list.chars; *p; ++p) {
            uint8_t& bits = charClassMap[static_cast<uint8_t>(*p)];
            if ((bits & list.bits) != list.bits) bits |= list.bits;
        }
    }
}

Char ToLowerChar(Char c) { return HasCharClass(c, ClassUpper) ? c + 32 : c; }
Char ToUpperChar(Char c) { return HasCharClass(c, ClassLower) ? c - 32 : c; }

}  // namespace plume
