// Text helpers: copying, joining, comparing and ASCII case folding of
// zero-terminated byte texts. Copies are allocated through an Allocator. An
// absent text is a null pointer. Comparisons answer -1, 0 or 1, deciding the
// sign on the bytes taken as signed 8-bit values. Case folding changes ASCII
// letters only; a byte from 0x80 upward never changes.
#pragma once
#include <cstdarg>
#include <cstddef>
#include "base/forward.h"

#if defined(__GNUC__)
#define PLUME_FORMAT_CHECK(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PLUME_FORMAT_CHECK(fmt, args)
#endif

namespace plume {

// A new copy (length + 1 bytes); null for a null text.
char* DupText(Allocator* allocator, const char* text);
// A new block of n + 1 bytes with the first n bytes of the text (fewer when
// the text ends sooner) and a zero; null for a null text or n == 0.
char* DupTextN(Allocator* allocator, const char* text, size_t n);
// The same through the Document's Allocator.
char* DupText(Document* doc, const char* text);
char* DupTextN(Document* doc, const char* text, size_t n);
// DupTextN for n bytes that can all be read (a stretch of the lexer's
// text): the same text, without measuring it first (a zero among the bytes
// ends the copy's text there too).
char* DupTextBytes(Document* doc, const char* text, size_t n);

// Copies at most size - 1 bytes and always stores a zero; answers size minus
// the bytes copied (0 when the copy was cut). With a null destination or
// source nothing is written and size is answered. size must be at least 1.
size_t CopyTextN(char* destination, const char* source, size_t size);
// Copies the source with its zero; answers the bytes copied without it.
size_t CopyText(char* destination, const char* source);
// Appends the source to the destination's text; answers the bytes appended.
size_t ConcatText(char* destination, const char* source);
// Bytes before the zero; 0 for a null text.
size_t TextLength(const char* text);

// Both texts must be present.
int CompareText(const char* a, const char* b);
int CompareTextNoCase(const char* a, const char* b);
// Over at most the first n bytes; n == 0 answers 0.
int CompareTextN(const char* a, const char* b, size_t n);
int CompareTextNoCaseN(const char* a, const char* b, size_t n);

// First occurrence of the pattern lying wholly within the first `length`
// bytes of the text (case-sensitive); null if none. An empty pattern is found
// at the start.
const char* FindTextN(const char* text, size_t length, const char* pattern);
// First occurrence of the pattern in the text, ASCII case ignored; null if none.
const char* FindTextNoCase(const char* text, const char* pattern);

// In place; answer the text.
char* LowerCaseText(char* text);
char* UpperCaseText(char* text);

// Formats into at most size - 1 bytes and stores a zero in the last byte of
// the buffer; answers the length of the whole formatted text, or a negative
// value when the text was cut (or could not be formatted).
int FormatTextV(char* buffer, size_t size, const char* format, va_list args);
int FormatText(char* buffer, size_t size, const char* format, ...) PLUME_FORMAT_CHECK(3, 4);

// One character: an ASCII upper-case letter gives its lower-case form (and
// the other way round); every other value, including all above 127, is
// answered unchanged. (The character classes of the lexer define them.)
Char ToLowerChar(Char c);
Char ToUpperChar(Char c);

}  // namespace plume
