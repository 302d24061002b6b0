// Text helpers: absent texts, bounds, sign of comparisons, ASCII-only folding.
#include <cstring>
#include <string>

#include "base/alloc.h"
#include "base/document.h"
#include "counting_allocator.h"
#include "base/strings.h"

namespace plume {
namespace {

using testing::CountingAllocator;

TEST(DupText, CopiesThroughTheAllocator) {
    CountingAllocator alloc;
    char* empty = DupText(&alloc, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    char* copy = DupText(&alloc, "table");
    EXPECT_STREQ(copy, "table");
    EXPECT_EQ(alloc.LiveBlocks(), 2u);
    EXPECT_EQ(alloc.LiveBytes(), 1u + 6u);
    EXPECT_EQ(DupText(&alloc, nullptr), nullptr);
    FreeBlock(&alloc, empty);
    FreeBlock(&alloc, copy);
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}

TEST(DupText, BoundedCopy) {
    CountingAllocator alloc;
    char* abc = DupTextN(&alloc, "abcdef", 3);
    EXPECT_STREQ(abc, "abc");
    // A shorter text stops the copy at its zero but the block has n + 1 bytes.
    char* ab = DupTextN(&alloc, "ab", 5);
    EXPECT_STREQ(ab, "ab");
    EXPECT_EQ(alloc.LiveBytes(), 4u + 6u);
    EXPECT_EQ(DupTextN(&alloc, "abcdef", 0), nullptr);
    EXPECT_EQ(DupTextN(&alloc, nullptr, 4), nullptr);
    EXPECT_EQ(alloc.LiveBlocks(), 2u);
    FreeBlock(&alloc, abc);
    FreeBlock(&alloc, ab);
}

// A stretch of a longer text, copied whole: every length the short copies
// handle in their own way, the longest a slab text holds and the first a
// heap block holds, and a zero among the bytes, which ends the copy's text.
class DupTextBytesTest : public testing::DocumentTest {};

TEST_F(DupTextBytesTest, CopiesTheStretchAndEndsIt) {
    const std::string source = std::string(80, 'x') + "abcdefghijklmnopqrstuvwxyz0123456789" + std::string(80, 'y');
    const char* text = source.c_str() + 80;  // bytes on both sides of every stretch
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 36u, 62u, 63u, 64u, 100u}) {
        char* copy = DupTextBytes(doc, text, n);
        ASSERT_NE(copy, nullptr) << n;
        EXPECT_EQ(std::string(copy), std::string(text, n)) << n;
        DocFree(doc, copy);
    }
    EXPECT_EQ(DupTextBytes(doc, text, 0), nullptr);
    const char withZero[] = "ab\0cd";
    char* cut = DupTextBytes(doc, withZero, 5);
    EXPECT_STREQ(cut, "ab");
    DocFree(doc, cut);
}

TEST(DupText, RefusedRequestPanics) {
    CountingAllocator alloc;
    alloc.RefuseRequest(1);
    EXPECT_THROW(DupText(&alloc, "x"), testing::AllocatorPanic);
    EXPECT_EQ(alloc.lastPanic, "Out of memory!");
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}

TEST(CopyText, BoundedCopyAnswersRoomLeft) {
    struct Case {
        const char* source;
        size_t size;
        const char* stored;
        size_t result;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc", 0},  // cut
        {"ab", 4, "ab", 2},
        {"abc", 4, "abc", 1},     // fits exactly: not cut
        {"", 1, "", 1},
        {"a", 1, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(CopyTextN(buffer, c.source, c.size), c.result) << c.source << " " << c.size;
        EXPECT_STREQ(buffer, c.stored);
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past size";
    }
    char buffer[4] = "xy";
    EXPECT_EQ(CopyTextN(buffer, nullptr, 4), 4u);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(CopyTextN(nullptr, "abc", 4), 4u);
}

TEST(CopyText, CopyConcatLength) {
    char buffer[16];
    EXPECT_EQ(CopyText(buffer, "abc"), 3u);
    EXPECT_EQ(ConcatText(buffer, "de"), 2u);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(ConcatText(buffer, ""), 0u);
    EXPECT_EQ(TextLength(buffer), 5u);
    EXPECT_EQ(TextLength(""), 0u);
    EXPECT_EQ(TextLength(nullptr), 0u);
}

TEST(CompareText, Table) {
    struct Case {
        const char* a;
        const char* b;
        size_t n;  // for the bounded forms
        int exact, noCase, exactN, noCaseN;
    };
    const Case cases[] = {
        {"Table", "tABLE", 5, -1, 0, -1, 0},
        {"abc", "abc", 3, 0, 0, 0, 0},
        {"abcX", "abcY", 3, -1, -1, 0, 0},
        {"abcX", "abcY", 4, -1, -1, -1, -1},
        {"abcY", "abcX", 4, 1, 1, 1, 1},
        {"ab", "abc", 3, -1, -1, -1, -1},
        {"abc", "ab", 3, 1, 1, 1, 1},
        {"abc", "ab", 2, 1, 1, 0, 0},
        {"a", "b", 0, -1, -1, 0, 0},
        // The sign compares the unfolded bytes: 'B' (0x42) is below 'a' (0x61),
        // although folded it would be above.
        {"B", "a", 1, -1, -1, -1, -1},
        {"b", "A", 1, 1, 1, 1, 1},
        // Bytes from 0x80 compare as signed values: below every ASCII byte.
        {"\xC3", "a", 1, -1, -1, -1, -1},
        {"a", "\xC3", 1, 1, 1, 1, 1},
        {"\xC9", "\xE9", 1, -1, -1, -1, -1},  // never folded into each other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " n=" + std::to_string(c.n));
        EXPECT_EQ(CompareText(c.a, c.b), c.exact);
        EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.noCase);
        EXPECT_EQ(CompareTextN(c.a, c.b, c.n), c.exactN);
        EXPECT_EQ(CompareTextNoCaseN(c.a, c.b, c.n), c.noCaseN);
    }
}

TEST(FindText, Positions) {
    const char* mime = "text/JavaScript";
    EXPECT_EQ(FindTextNoCase(mime, "javascript"), mime + 5);
    EXPECT_EQ(FindTextNoCase(mime, ""), mime);
    EXPECT_EQ(FindTextNoCase("ab", "abc"), nullptr);
    EXPECT_EQ(FindTextNoCase(mime, "vbscript"), nullptr);

    const char* text = "abcabc";
    EXPECT_EQ(FindTextN(text, 6, "cab"), text + 2);
    EXPECT_EQ(FindTextN(text, 6, "CAB"), nullptr);  // case-sensitive
    EXPECT_EQ(FindTextN(text, 4, "cab"), nullptr);  // must lie wholly within length
    EXPECT_EQ(FindTextN(text, 5, "cab"), text + 2);
    EXPECT_EQ(FindTextN(text, 6, ""), text);
    EXPECT_EQ(FindTextN(text, 2, "abc"), nullptr);
    EXPECT_EQ(FindTextN(text, 6, "bcx"), nullptr);
}

TEST(CaseText, AsciiOnly) {
    InitCharClasses();  // the character case of single characters comes from the class table
    char all[256];
    for (int i = 1; i < 256; ++i) all[i - 1] = static_cast<char>(i);
    all[255] = '\0';
    char lower[256];
    char upper[256];
    std::memcpy(lower, all, sizeof all);
    std::memcpy(upper, all, sizeof all);
    EXPECT_EQ(LowerCaseText(lower), lower);
    EXPECT_EQ(UpperCaseText(upper), upper);
    for (int i = 1; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const char expectLower = (i >= 'A' && i <= 'Z') ? static_cast<char>(i + 32) : c;
        const char expectUpper = (i >= 'a' && i <= 'z') ? static_cast<char>(i - 32) : c;
        EXPECT_EQ(lower[i - 1], expectLower) << i;
        EXPECT_EQ(upper[i - 1], expectUpper) << i;
        EXPECT_EQ(ToLowerChar(static_cast<Char>(i)), static_cast<Char>(static_cast<unsigned char>(expectLower)));
        EXPECT_EQ(ToUpperChar(static_cast<Char>(i)), static_cast<Char>(static_cast<unsigned char>(expectUpper)));
    }
    // A signed byte passed on as a large value stays unchanged.
    EXPECT_EQ(ToLowerChar(static_cast<Char>(static_cast<signed char>('\xC9'))), 0xFFFFFFC9u);
    EXPECT_EQ(ToLowerChar(0xC9u), 0xC9u);
}

TEST(FormatText, CutTextIsNegative) {
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_LT(FormatText(buffer, sizeof buffer, "%s-%d", "abcdef", 42), 0);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(FormatText(buffer, sizeof buffer, "%d", 1234567), 7);  // exactly fits
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s", ""), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_LT(FormatText(buffer, 1, "%s", "a"), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace plume
