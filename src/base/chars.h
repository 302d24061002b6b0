// Character classes of the 7-bit characters, which the tokeniser, the
// attribute checks, the string helpers and the accessibility checks all
// test (chars.cpp).
#pragma once
#include <cstdint>
#include "base/forward.h"

namespace plume {

// One byte of class bits for each character 0 to 127, shared by the whole
// process and (re)written with the same bits at every Document creation.
// Characters above 127 have no bits.
enum : uint8_t {
    ClassDigit = 1,
    ClassLetter = 2,
    ClassNameChar = 4,
    ClassWhite = 8,
    ClassNewline = 16,
    ClassLower = 32,
    ClassUpper = 64,
    ClassHexDigit = 128,
};
extern uint8_t charClassMap[128];
// InitCharClasses(): see forward.h.

inline bool HasCharClass(Char c, uint8_t bits) { return c < 128 && (charClassMap[c] & bits) != 0; }
inline bool IsDigitChar(Char c) { return HasCharClass(c, ClassDigit); }
inline bool IsLetterChar(Char c) { return HasCharClass(c, ClassLetter); }
inline bool IsNameCharacter(Char c) { return HasCharClass(c, ClassNameChar); }
inline bool IsWhiteChar(Char c) { return HasCharClass(c, ClassWhite); }
inline bool IsNewlineChar(Char c) { return HasCharClass(c, ClassNewline); }
inline bool IsUpperChar(Char c) { return HasCharClass(c, ClassUpper); }
inline bool IsLowerChar(Char c) { return HasCharClass(c, ClassLower); }
inline bool IsHexDigit(Char c) { return HasCharClass(c, ClassHexDigit); }
// Case folding of the 7-bit letters; every other value is answered
// unchanged. (Also declared in strings.h.)
Char ToLowerChar(Char c);
Char ToUpperChar(Char c);

}  // namespace plume
