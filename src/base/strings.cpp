// Text helpers.
#include "base/strings.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/document.h"

namespace plume {

namespace {

// Case folding of one byte as the character classes fold it; kept local so
// that the helpers work before the class table is set up.
inline unsigned char FoldLower(unsigned char c) {
    // Taking the byte as unsigned keeps 0x80 and above out of the range test, so the bytes of a
    // multi-byte character pass through unchanged; 'A' (65) gives 97, 'a'.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
inline unsigned char FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// The sign of a difference, taken on the bytes as signed 8-bit values.
inline int SignOf(char a, char b) {
    // Callers come here only once the two bytes are known to differ, so there is no answer for
    // equality; equal bytes would give -1. A byte from 0x80 up counts as negative: 0xE9 is -23 and
    // sorts before 'a' (97).
    return static_cast<signed char>(a) > static_cast<signed char>(b) ? 1 : -1;
}

}  // namespace

char* DupText(Allocator* allocator, const char* text) {
    if (!text) return nullptr;
    const size_t len = std::strlen(text);
    char* copy = static_cast<char*>(AllocateBlock(allocator, len + 1));
    std::memcpy(copy, text, len + 1);
    return copy;
}

char* DupTextN(Allocator* allocator, const char* text, size_t n) {
    if (!text || n == 0) return nullptr;
    size_t blockSize;
    // For the largest size_t, n + 1 would wrap to 0 and the copy would run past a far too small
    // block.
    if (!CheckedAdd(n, 1, &blockSize)) {
        allocator->vtbl->Panic(allocator, "Out of memory!");
        return nullptr;
    }
    // The block is sized from n, not from the text: "abc" with n = 10 takes 11 bytes and uses 4.
    char* copy = static_cast<char*>(AllocateBlock(allocator, blockSize));
    // Reads no further than n bytes, so the text needs no zero when n bytes of it are readable.
    const size_t len = strnlen(text, n);
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

// Copies for a Document take short texts from its text slab.
char* DupText(Document* doc, const char* text) {
    if (!text) return nullptr;
    const size_t len = std::strlen(text);
    char* copy = TakeSlabText(doc, len + 1);
    // The slab may decline by answering null; the Document's allocator then supplies the block.
    if (copy == nullptr) copy = static_cast<char*>(AllocateBlock(doc->allocator, len + 1));
    std::memcpy(copy, text, len + 1);
    return copy;
}

char* DupTextN(Document* doc, const char* text, size_t n) {
    if (!text || n == 0) return nullptr;
    const size_t len = strnlen(text, n);
    // Measuring first lets the slab be asked for the bytes really used; the fallback below asks
    // for n + 1 instead.
    char* copy = TakeSlabText(doc, len + 1);
    if (copy == nullptr) return DupTextN(doc->allocator, text, n);
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

size_t CopyTextN(char* destination, const char* source, size_t size) {
    assert(size >= 1);
    if (!destination || !source) return size;
    size_t copied = 0;
    // One byte stays free for the zero. With size 4, "abcdef" stores "abc" and answers 0, while
    // "abc" fits and answers 1; a whole copy never answers 0, since copied is at most size - 1.
    while (copied + 1 < size && source[copied]) {
        destination[copied] = source[copied];
        ++copied;
    }
    destination[copied] = '\0';
    // Answers 0 exactly when the source did not fit whole.
    if (source[copied] != '\0') return 0;
    return size - copied;
}

size_t CopyText(char* destination, const char* source) {
    const size_t len = std::strlen(source);
    std::memcpy(destination, source, len + 1);
    return len;
}

size_t ConcatText(char* destination, const char* source) {
    // The destination must already hold a zero-terminated text with room behind it; its whole
    // length is measured again on every append.
    return CopyText(destination + std::strlen(destination), source);
}

size_t TextLength(const char* text) { return text ? std::strlen(text) : 0; }

int CompareText(const char* a, const char* b) {
    assert(a && b);
    for (;; ++a, ++b) {
        // A text that ends first is decided here, its zero against the other's byte: "ab" against
        // "abc" gives -1, but against "ab" followed by 0xE9 gives 1.
        if (*a != *b) return SignOf(*a, *b);
        if (*a == '\0') return 0;
    }
}

int CompareTextNoCase(const char* a, const char* b) {
    assert(a && b);
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        // Folding decides only whether the bytes match; the sign comes from the bytes as written,
        // so "a" against "B" gives 1 (97 over 66).
        if (FoldLower(ca) != FoldLower(cb)) return SignOf(*a, *b);
        if (ca == '\0') return 0;
    }
}

int CompareTextN(const char* a, const char* b, size_t n) {
    assert(a && b);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return SignOf(a[i], b[i]);
        // Stopping at a shared zero keeps the loop from reading beyond the end of texts shorter
        // than n.
        if (a[i] == '\0') return 0;
    }
    return 0;
}

int CompareTextNoCaseN(const char* a, const char* b, size_t n) {
    assert(a && b);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (FoldLower(ca) != FoldLower(cb)) return SignOf(a[i], b[i]);
        if (ca == '\0') return 0;
    }
    return 0;
}

const char* FindTextN(const char* text, size_t length, const char* pattern) {
    if (!text || !pattern) return nullptr;
    const size_t plen = std::strlen(pattern);
    if (plen > length) return nullptr;
    // A zero inside the text does not end the search, so all `length` bytes must be readable.
    // Length 5 with a 2-byte pattern tries positions 0 to 3.
    for (size_t pos = 0; pos + plen <= length; ++pos) {
        if (CompareTextN(text + pos, pattern, plen) == 0) return text + pos;
    }
    return nullptr;
}

const char* FindTextNoCase(const char* text, const char* pattern) {
    if (!text || !pattern) return nullptr;
    const size_t tlen = std::strlen(text);
    const size_t plen = std::strlen(pattern);
    // Also keeps the scan from starting when no position could hold the pattern.
    if (plen > tlen) return nullptr;
    for (size_t pos = 0; pos + plen <= tlen; ++pos) {
        if (CompareTextNoCaseN(text + pos, pattern, plen) == 0) return text + pos;
    }
    return nullptr;
}

char* LowerCaseText(char* text) {
    if (!text) return text;
    for (char* s = text; *s; ++s) *s = static_cast<char>(FoldLower(static_cast<unsigned char>(*s)));
    return text;
}

char* UpperCaseText(char* text) {
    if (!text) return text;
    for (char* s = text; *s; ++s) *s = static_cast<char>(FoldUpper(static_cast<unsigned char>(*s)));
    return text;
}

int FormatTextV(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return -1;
    const int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = '\0';
    // The standard formatter answers the length the whole text would have;
    // callers test for a cut text by a negative answer.
    if (n < 0 || static_cast<size_t>(n) >= size) return -1;
    return n;
}

int FormatText(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // namespace plume
