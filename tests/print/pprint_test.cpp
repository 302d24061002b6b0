// The print buffer: wrapping at noted wrap points, indentation of wrapped
// lines, the two flush operations, suspended wrapping, growth, and the
// punctuation wrap table.
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "io/streamio.h"

namespace plume {
namespace {

using testing::DocumentTest;

// Collects what the buffer writes to docOut (UTF-8, LF line ends).
class PrintBufferTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        BufferInitWithAllocator(&out_, &alloc);
        doc->docOut = NewBufferStreamOut(doc, &out_, EncUtf8, NewlineLF);
    }
    void TearDown() override {
        DeleteStreamOut(doc, doc->docOut);
        doc->docOut = nullptr;
        BufferFree(&out_);
        DocumentTest::TearDown();
    }
    std::string Output() const {
        return std::string(reinterpret_cast<const char*>(out_.bp), out_.bp != nullptr ? out_.length : 0);
    }
    PrintBuffer* pb() { return &doc->printBuffer; }

    // Prints text the way the printers print words: before every character
    // the line is checked against the width, and each space is a wrap point.
    void Words(const char* text, uint32_t indent) {
        for (const char* p = text; *p != '\0'; ++p) {
            CheckWrapIndent(doc, indent);
            if (*p == ' ') pb()->wrapAt = pb()->lineLength;
            AppendChar(pb(), static_cast<uint8_t>(*p));
        }
    }

    Buffer out_{};
};

TEST_F(PrintBufferTest, StartsEmptyWithEveryIndentationUnset) {
    EXPECT_EQ(pb()->allocator, doc->allocator);
    EXPECT_EQ(pb()->lineLength, 0u);
    EXPECT_EQ(pb()->wrapAt, 0u);
    EXPECT_EQ(pb()->indentSlot, 0u);
    for (const IndentState& s : pb()->indents) {
        EXPECT_EQ(s.spaces, -1);
        EXPECT_EQ(s.attrValueStart, -1);
        EXPECT_EQ(s.stringStart, -1);
    }
}

TEST_F(PrintBufferTest, WrapsAtTheLastSpaceBeforeTheWidthAndDropsThatSpace) {
    SetIntValue(doc, OptWrap, 20);
    Words("aaaa bbbb cccc dddd eeee", 0);
    FlushLine(doc, 0);
    EXPECT_EQ(Output(), "aaaa bbbb cccc dddd\neeee\n");
}

TEST_F(PrintBufferTest, WrappedLinesKeepTheIndentation) {
    SetIntValue(doc, OptWrap, 16);
    pb()->indents[0].spaces = 4;
    Words("one two three four five six", 4);
    FlushLine(doc, 0);
    EXPECT_EQ(Output(), "    one two\n    three four\n    five six\n");
}

TEST_F(PrintBufferTest, AWordLongerThanTheLineIsNotCut) {
    SetIntValue(doc, OptWrap, 8);
    Words("abcdefghijkl mn", 0);
    FlushLine(doc, 0);
    EXPECT_EQ(Output(), "abcdefghijkl\nmn\n");
}

TEST_F(PrintBufferTest, AWrapPointPastTheWidthIsNotNotedButSetsTheNextIndentation) {
    SetIntValue(doc, OptWrap, 10);
    AppendText(pb(), "0123456789ab");
    EXPECT_FALSE(MarkWrapPoint(doc, 6));
    EXPECT_EQ(pb()->wrapAt, 0u);
    EXPECT_EQ(pb()->indentSlot, 1u);
    EXPECT_EQ(pb()->indents[1].spaces, 6);
    pb()->wrapAt = 4;
    AppendText(pb(), "cd");
    EXPECT_TRUE(CheckWrapLine(doc));
    FlushLine(doc, 0);
    EXPECT_EQ(Output(), "0123\n      456789abcd\n") << "the line after the wrap takes the noted indentation";
}

TEST_F(PrintBufferTest, FlushLineAlwaysEndsALineButCondFlushLineOnlyAFullOne) {
    CondFlushLine(doc, 3);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(pb()->indents[0].spaces, -1) << "nothing at all happens on an empty line";
    FlushLine(doc, 2);
    EXPECT_EQ(Output(), "\n");
    EXPECT_EQ(pb()->indents[0].spaces, 2);
    AppendText(pb(), "ab");
    CondFlushLine(doc, 0);
    EXPECT_EQ(Output(), "\n  ab\n");
    EXPECT_EQ(pb()->lineLength, 0u);
    EXPECT_EQ(pb()->indents[0].spaces, 0);
}

TEST_F(PrintBufferTest, SuspendedWrappingWritesTheLineWholeAndResumes) {
    SetIntValue(doc, OptWrap, 10);
    uint32_t saved = SuspendWrap(doc);
    EXPECT_EQ(saved, 10u);
    EXPECT_EQ(cfg(doc, OptWrap), WrapSuspended);
    Words("a line of words far longer than ten", 0);
    FlushLine(doc, 0);
    ResumeWrap(doc, saved);
    EXPECT_EQ(cfg(doc, OptWrap), 10u);
    EXPECT_EQ(Output(), "a line of words far longer than ten\n");

    EXPECT_EQ(SuspendWrapIf(doc, false), 10u);
    EXPECT_EQ(cfg(doc, OptWrap), 10u);
}

TEST_F(PrintBufferTest, WrapZeroNeverWraps) {
    SetIntValue(doc, OptWrap, 0);
    ApplyOptionImplications(doc);
    ASSERT_EQ(cfg(doc, OptWrap), 2147483647u);
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word ";
    Words(words.c_str(), 0);
    FlushLine(doc, 0);
    EXPECT_EQ(Output(), words + "\n");
}

TEST_F(PrintBufferTest, GrowsPastTheFirstBlockAndKeepsEveryCharacter) {
    SuspendWrap(doc);
    std::string text;
    for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
    AppendText(pb(), text.c_str());
    for (int i = 0; i < 1000; ++i) AppendChar(pb(), 0x20AC);
    EXPECT_GE(pb()->lineCap, 4001u);
    EXPECT_EQ(pb()->lineCap & (pb()->lineCap - 1), 0u) << "256 doubled";
    FlushLine(doc, 0);
    std::string euros;
    for (int i = 0; i < 1000; ++i) euros += "\xE2\x82\xAC";
    EXPECT_EQ(Output(), text + euros + "\n");
}

TEST_F(PrintBufferTest, FreePrintBufferReturnsTheLineAndResets) {
    AppendText(pb(), "abc");
    pb()->indents[0].spaces = 5;
    FreePrintBuffer(doc);
    EXPECT_EQ(pb()->lineChars, nullptr);
    EXPECT_EQ(pb()->lineCap, 0u);
    EXPECT_EQ(pb()->lineLength, 0u);
    EXPECT_EQ(pb()->indents[0].spaces, -1);
}

TEST_F(PrintBufferTest, ABreakInsideAStringLiteralEndsWithABackslash) {
    // An attribute value holding a script string literal: positions where
    // the value and the literal began are noted as the printer does.
    SetIntValue(doc, OptWrap, 24);
    pb()->indents[0].spaces = 4;
    AppendText(pb(), "<p onclick=\"");
    BeginAttrValue(pb());
    int32_t valueStart = pb()->indents[0].attrValueStart;
    ClearStringStart(pb());
    AppendText(pb(), "f(");
    AppendChar(pb(), '\'');
    int32_t stringStart = ToggleStringStart(pb());
    EXPECT_EQ(stringStart, static_cast<int32_t>(pb()->lineLength));
    for (const char* p = "ab cdefg"; *p != '\0'; ++p) {
        if (*p == ' ') {
            EXPECT_TRUE(MarkAttrWrapPoint(doc, 4, valueStart, stringStart));
        }
        AppendChar(pb(), static_cast<uint8_t>(*p));
    }
    EXPECT_TRUE(CheckWrapLine(doc));
    // The break lies inside the literal: no indentation, and a backslash
    // continues the literal on the next line.
    EXPECT_EQ(Output(), "<p onclick=\"f('ab\\\n");
    EXPECT_EQ(pb()->lineLength, 6u) << "the space of a break inside an attribute value stays";
    // The literal goes on at the start of the next line, which is not
    // indented either and, written while the literal is open, is continued
    // the same way.
    FlushLine(doc, 4);
    EXPECT_EQ(Output(), "<p onclick=\"f('ab\\\n cdefg\\\n");
    EXPECT_EQ(ToggleStringStart(pb()), -1);
    EndAttrValue(pb());
}

// A line of ASCII without a line end goes from the line into the output
// batch as bytes in groups of sixteen; any other line, and any stream that
// cannot take bytes so, goes a character at a time through the encoder.
// Either way the bytes must be those of writing the indentation, the line
// and its end one character at a time, whatever the encoding, the newline
// style, the line's length (group ends, a grown block) and how full the
// batch already is; and a line that held such a character and was written
// must not leave the next line taken for one that holds it.
TEST_F(PrintBufferTest, LinesWriteWhatSingleCharactersWrite) {
    using Chars = std::vector<Char>;
    std::vector<Chars> lines;
    for (uint32_t length : {0u, 1u, 15u, 16u, 17u, 33u, 300u}) {
        Chars line;
        for (uint32_t i = 0; i < length; ++i) line.push_back('a' + i % 26);
        lines.push_back(line);
    }
    for (Char special : {Char{'\n'}, Char{0x01}, Char{0x7F}, Char{0x80}, Char{0xE9}, Char{0x20AC}}) {
        for (uint32_t at : {0u, 15u, 16u, 39u}) {
            Chars line;
            for (uint32_t i = 0; i < 40; ++i) line.push_back(i == at ? special : 'a' + i % 26);
            lines.push_back(line);
        }
    }
    const EncodingId encodings[] = {EncUtf8, EncAscii, EncLatin1, EncWin1252, EncUtf16le, EncIso2022, EncShiftjis};
    SetIntValue(doc, OptWrap, 100000);
    DeleteStreamOut(doc, doc->docOut);
    for (EncodingId enc : encodings) {
        for (NewlineStyle nl : {NewlineLF, NewlineCRLF, NewlineCR}) {
            for (uint32_t before : {0u, 4000u, 4070u, 4095u}) {
                for (uint32_t indent : {0u, 3u, 20u}) {
                    for (const Chars& line : lines) {
                        // The line, then a plain one after it.
                        Chars expected(before, 'x');
                        for (const Chars* l : {&line, static_cast<const Chars*>(&lines[3])}) {
                            if (!l->empty()) expected.insert(expected.end(), indent, ' ');
                            expected.insert(expected.end(), l->begin(), l->end());
                            expected.push_back('\n');
                        }
                        Buffer want{};
                        BufferInitWithAllocator(&want, &alloc);
                        StreamOut* w = NewBufferStreamOut(doc, &want, enc, nl);
                        for (Char c : expected) WriteStreamChar(c, w);
                        DeleteStreamOut(doc, w);

                        Buffer got{};
                        BufferInitWithAllocator(&got, &alloc);
                        doc->docOut = NewBufferStreamOut(doc, &got, enc, nl);
                        // With a batch already open, or none (the flush opens its own).
                        if (before > 0) BeginStreamBatch(doc->docOut);
                        WriteStreamRepeat('x', before, doc->docOut);
                        for (const Chars* l : {&line, static_cast<const Chars*>(&lines[3])}) {
                            pb()->indents[0].spaces = static_cast<int32_t>(indent);
                            for (Char c : *l) AppendChar(pb(), c);
                            FlushLine(doc, indent);
                        }
                        if (before > 0) EndStreamBatch(doc->docOut);
                        DeleteStreamOut(doc, doc->docOut);
                        doc->docOut = nullptr;
                        ASSERT_EQ(std::string(reinterpret_cast<char*>(got.bp), got.length),
                                  std::string(reinterpret_cast<char*>(want.bp), want.length))
                            << "encoding " << enc << " newline " << nl << " after " << before << " indent " << indent
                            << " line of " << line.size();
                        BufferFree(&got);
                        BufferFree(&want);
                    }
                }
            }
        }
    }
    doc->docOut = NewBufferStreamOut(doc, &out_, EncUtf8, NewlineLF);
}

// A wrapped line is written up to its wrap point and the rest starts the
// next line, by the same two ways.
TEST_F(PrintBufferTest, WrappedLinesWriteWhatSingleCharactersWrite) {
    SetIntValue(doc, OptWrap, 100000);
    for (Char special : {Char{'b'}, Char{0xE9}}) {
        for (uint32_t length : {2u, 17u, 40u, 70u}) {
            for (uint32_t indent : {0u, 5u}) {
                const std::string before = Output();
                pb()->indents[0].spaces = static_cast<int32_t>(indent);
                const uint32_t cut = length / 2;
                for (uint32_t i = 0; i < length; ++i) AppendChar(pb(), i == length - 1 ? special : 'a' + i % 26);
                pb()->wrapAt = cut;
                WrapLine(doc);
                FlushLine(doc, indent);
                std::string want;
                for (int half = 0; half < 2; ++half) {
                    want += std::string(indent, ' ');
                    for (uint32_t i = half == 0 ? 0 : cut; i < (half == 0 ? cut : length); ++i) {
                        const Char c = i == length - 1 ? special : 'a' + i % 26;
                        if (c == 0xE9) want += "\xC3\xA9";
                        else want += static_cast<char>(c);
                    }
                    want += '\n';
                }
                ASSERT_EQ(Output().substr(before.size()), want) << "length " << length << " indent " << indent;
            }
        }
    }
}

TEST(PunctuationTable, HoldsTheRowsInOrderWithTheirClasses) {
    ASSERT_EQ(PunctuationTableSize, 246u);
    EXPECT_EQ(PunctuationTable[0].code, 0x2000u);
    EXPECT_EQ(PunctuationTable[PunctuationTableSize - 1].code, 0x1039Fu);
    for (uint32_t i = 0; i < PunctuationTableSize; ++i) {
        const PunctuationRow& row = PunctuationTable[i];
        if (i > 0) {
            EXPECT_LT(PunctuationTable[i - 1].code, row.code) << i;
        }
        EXPECT_GE(row.cls, 1u);
        EXPECT_LE(row.cls, 10u);
        EXPECT_NE(row.code, 0x2007u);
        EXPECT_NE(row.code, 0x2011u);
        EXPECT_NE(row.code, 0x202Fu);
    }
    struct Telling {
        Char code;
        uint32_t cls;
    };
    const Telling telling[] = {{0x2000, 8}, {0x2014, 2}, {0x201C, 5}, {0x201D, 6},
                               {0x3001, 7}, {0x300C, 4}, {0x300D, 3}, {0xFF65, 1}};
    for (const Telling& t : telling) {
        bool found = false;
        for (uint32_t i = 0; i < PunctuationTableSize; ++i) {
            if (PunctuationTable[i].code == t.code) {
                EXPECT_EQ(PunctuationTable[i].cls, t.cls) << std::hex << t.code;
                found = true;
            }
        }
        EXPECT_TRUE(found) << std::hex << t.code;
    }
}

TEST(PunctuationTable, WrapPointsByClass) {
    struct Case {
        Char c;
        WrapPoint expected;
    };
    const Case cases[] = {
        {0x300C, BreakBefore},  // open
        {0x201C, BreakBefore},  // initial quote
        {0x3001, BreakAfter},   // other
        {0x300D, BreakAfter},   // close
        {0x2014, BreakAfter},   // dash
        {0x2000, BreakAfter},   // space
        {0x1039F, BreakAfter},  // last row
        {0x0041, NoBreak},
        {0x2007, NoBreak},      // no-break space is left out
        {0x23B4, NoBreak},      // a symbol since Unicode 4.0
        {0x103A0, NoBreak},
    };
    for (const Case& c : cases) EXPECT_EQ(PunctuationWrapPoint(c.c), c.expected) << std::hex << c.c;
}

TEST(PunctuationTable, Big5WrapPoints) {
    struct Case {
        Char c;
        WrapPoint expected;
    };
    const Case cases[] = {
        {0xA15D, BreakBefore}, {0xA1AB, BreakBefore}, {0xA15E, BreakAfter}, {0xA15C, BreakAfter},
        {0xA1AD, BreakAfter},  {0xA141, BreakAfter},  {0xA240, NoBreak},    {0x0041, NoBreak},
    };
    for (const Case& c : cases) EXPECT_EQ(Big5PunctuationWrapPoint(c.c), c.expected) << std::hex << c.c;
}

}  // namespace
}  // namespace plume
