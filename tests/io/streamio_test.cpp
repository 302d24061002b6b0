// Character streams: decoding in every encoding (fixture round trips with and
// without byte-order marks), tabs, line ends, control characters, the C1 rule
// and its reports, surrogates, push-back and columns, the byte-order-mark
// check, the encoders and newline styles, and the encoding names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/counting_allocator.h"
#include <plume/plume.h>
#include "io/buffio.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "io/mappedio.h"
#include "io/streamio.h"
#include "io/utf8.h"

using namespace plume;
using plume::testing::DocumentTest;

namespace {

using Chars = std::vector<Char>;

// Opens in binary mode so that line ends and byte-order marks arrive untouched. A missing file is
// recorded as a failure under its name and the function goes on to return an empty string.
std::string ReadFixture(const std::string& name) {
    std::ifstream f(std::string(PLUME_TEST_DATA) + "/streamio/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// GetUtf8Char returns how many bytes follow the first, hence the + 1: for é, C3 A9, it returns 1
// and the pointer moves by 2. The loop ends at a zero byte, so a text containing one would be cut
// there.
Chars Utf8ToChars(const std::string& text) {
    Chars out;
    for (const char* p = text.c_str(); *p;) {
        Char c;
        p += GetUtf8Char(p, &c) + 1;
        out.push_back(c);
    }
    return out;
}

// Works only on a document whose client data points to a vector of strings, which the fixture's
// SetUp arranges; the cast checks nothing.
bool CollectReport(Document* d, int32_t, uint32_t, uint32_t, const char* message) {
    static_cast<std::vector<std::string>*>(GetClientData(d))->push_back(message);
    return false;  // counted, not printed
}

// Keeps one input stream open at a time together with the bytes under it. Open replaces both,
// ReadAll drains the stream and leaves it at its end so that line and column can still be
// examined, and Encode works on an output stream of its own.
class StreamTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SetClientData(doc, &reports);
        doc->reportFilter = CollectReport;
    }
    // The stream goes first, while the document it was made for still exists. docIn is then
    // cleared so the document is not left pointing at a deleted stream, and the buffer is detached
    // because its bytes belong to held, which frees them itself.
    void TearDown() override {
        if (in) DeleteStreamIn(in);
        doc->docIn = nullptr;
        BufferDetach(&input);
        DocumentTest::TearDown();
    }
    // A stream over a copy of the bytes; the Document sees it as docIn.
    StreamIn* Open(const std::string& bytes, EncodingId enc) {
        // The old stream must go before held is overwritten, since it reads from those bytes. The
        // new bytes are copied into held, so a caller may pass a temporary, and the buffer is then
        // attached to that copy.
        if (in) DeleteStreamIn(in);
        held = bytes;
        BufferInitWithAllocator(&input, doc->allocator);
        BufferAttach(&input, held.data(), static_cast<uint32_t>(held.size()));
        in = NewBufferStreamIn(doc, &input, enc);
        doc->docIn = in;
        return in;
    }
    Chars ReadAll() {
        Chars out;
        for (Char c; (c = ReadStreamChar(in)) != EndOfStream;) out.push_back(c);
        return out;
    }
    Chars Decode(const std::string& bytes, EncodingId enc) {
        Open(bytes, enc);
        return ReadAll();
    }
    // Deletes the stream before looking at the buffer, so nothing the stream might still hold is
    // missed. The result is built from pointer and length because UTF-16 output contains zero
    // bytes.
    std::string Encode(const Chars& chars, EncodingId enc, NewlineStyle nl = NewlineLF, bool bom = false) {
        Buffer out;
        BufferInitWithAllocator(&out, doc->allocator);
        StreamOut* s = NewBufferStreamOut(doc, &out, enc, nl);
        if (bom) WriteByteOrderMark(s);
        for (Char c : chars) WriteStreamChar(c, s);
        DeleteStreamOut(doc, s);
        std::string bytes(reinterpret_cast<char*>(out.bp), out.length);
        BufferFree(&out);
        return bytes;
    }

    std::vector<std::string> reports;
    std::string held;
    Buffer input{};
    StreamIn* in = nullptr;
};

// The loops over encodings go by this list, not by the library's table, so a new encoding is
// tested by them only once it is added here, and the round trip also wants a fixture file named
// after its option word.
const EncodingId AllEncodings[] = {EncRaw,     EncAscii,   EncLatin0,  EncLatin1, EncUtf8,
                                   EncIso2022, EncMac,     EncWin1252, EncIbm858, EncUtf16le,
                                   EncUtf16be, EncUtf16,   EncBig5,    EncShiftjis};

// ---- Round trips over the fixture texts -------------------------------------------

TEST_F(StreamTest, FixtureRoundTripInEveryEncoding) {
    for (EncodingId enc : AllEncodings) {
        const std::string word = EncodingOptionWord(enc);
        SCOPED_TRACE(word);
        const std::string bytes = ReadFixture("text-" + word + ".txt");
        const Chars chars = Decode(bytes, enc);
        EXPECT_TRUE(reports.empty()) << reports.front();
        // Where characters are code points, they match an independent decoder.
        std::ifstream expect(std::string(PLUME_TEST_DATA) + "/streamio/text-" + word + ".expect");
        // Not every encoding has an .expect file. In Shift_JIS, for one, a character is its two
        // bytes packed together, 0x82A0, and not a code point, so it cannot be compared with
        // decoded UTF-8. Such encodings are still held to the round trip below.
        if (expect.good()) {
            EXPECT_EQ(chars, Utf8ToChars(ReadFixture("text-" + word + ".expect")));
        }
        // Encodes with plain line feeds and no mark, so the fixture must be stored that way for
        // its bytes to come back equal.
        EXPECT_EQ(Encode(chars, enc), bytes);
    }
}

TEST_F(StreamTest, FixtureRoundTripWithByteOrderMarks) {
    for (EncodingId enc : {EncUtf8, EncUtf16le, EncUtf16be, EncUtf16}) {
        const std::string word = EncodingOptionWord(enc);
        SCOPED_TRACE(word);
        const std::string bytes = ReadFixture("bom-" + word + ".txt");
        Open(bytes, enc);
        const int32_t found = DetectByteOrderMark(in);
        // EncUtf16 names no byte order; its fixture is big-endian, so the check must answer with
        // the definite EncUtf16be. The others come back as themselves.
        EXPECT_EQ(found, enc == EncUtf16 ? EncUtf16be : enc);
        // The check only returns what it found. The caller has to switch the stream over before
        // reading the rest, and the mark itself has been consumed by then, as the comparison with
        // the fixture for unmarked text shows.
        in->encoding = static_cast<EncodingId>(found);
        const Chars chars = ReadAll();
        EXPECT_EQ(chars, Utf8ToChars(ReadFixture("text-" + word + ".expect")));
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(Encode(chars, enc, NewlineLF, true), bytes);
    }
    // Without a mark the check gives every byte back.
    const std::string plain = ReadFixture("text-utf8.txt");
    Open(plain, EncUtf8);
    EXPECT_EQ(DetectByteOrderMark(in), -1);
    EXPECT_EQ(ReadAll(), Utf8ToChars(plain));
}

// ---- Tabs, line ends, control characters -------------------------------------------------

TEST_F(StreamTest, TabsExpandToTabStops) {
    struct Case {
        uint32_t tabSize;
        std::string text;
        Chars chars;
        int32_t lastColumn;  // column at which the last character was read
    };
    // Columns count from 1. With tab size 8, a is in column 1 and the tab fills columns 2 to 8
    // with seven spaces, so b is in 9. With size 4, "abcd" ends exactly on a stop and the tab
    // fills all of 5 to 8, putting e in 9. With size 0 a tab is a single space.
    const Case cases[] = {
        {8, "a\tb", {'a', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'b'}, 9},
        {0, "a\tb", {'a', ' ', 'b'}, 3},
        {4, "abc\td", {'a', 'b', 'c', ' ', 'd'}, 5},
        {4, "abcd\te", {'a', 'b', 'c', 'd', ' ', ' ', ' ', ' ', 'e'}, 9},
        {1, "\t\tx", {' ', ' ', 'x'}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetIntValue(doc, OptTabSize, c.tabSize);
        Open(c.text, EncAscii);
        EXPECT_EQ(ReadAll(), c.chars);
        // The stream's column is where the next character will go, one past the last one read;
        // reaching the end does not move it.
        EXPECT_EQ(in->column - 1, c.lastColumn);
    }
}

// With "keep-tabs" the tab itself comes through; the column still moves to
// the tab stop, so positions after it are those of the expanded reading.
TEST_F(StreamTest, KeptTabsComeThroughAtTheirTabStops) {
    SetBoolValue(doc, OptKeepTabs, true);
    for (uint32_t tabSize : {4u, 0u}) {
        SCOPED_TRACE(tabSize);
        SetIntValue(doc, OptTabSize, tabSize);
        Open("ab\t\tc", EncAscii);
        EXPECT_EQ(ReadAll(), (Chars{'a', 'b', '\t', '\t', 'c'}));
        // With stops of 4, a and b take columns 1 and 2, the first tab moves on to 5 and the
        // second to 9, where c is read. With tab size 0 each tab takes one column, so c is in
        // column 5.
        EXPECT_EQ(in->column - 1, tabSize == 4 ? 9 : 5);
    }
}

TEST_F(StreamTest, LineEndsFoldToOneLineFeed) {
    struct Case {
        EncodingId enc;
        std::string text;
        Chars chars;
        int32_t line;
    };
    // A CR is known to stand alone only once the next character has been looked at, and that
    // character must then go through the normal decoding. In "\r\r\n" the first CR is alone and
    // the second pairs with the LF, so two line feeds come out and the line, which starts at 1,
    // ends at 3. The UTF-16 rows do the same with two-byte units, and one of them has a surrogate
    // pair right after the CR.
    const Case cases[] = {
        {EncAscii, "a\r\nb", {'a', '\n', 'b'}, 2},
        {EncAscii, "a\rb", {'a', '\n', 'b'}, 2},
        {EncAscii, "a\r", {'a', '\n'}, 2},
        {EncAscii, "a\n\nb", {'a', '\n', '\n', 'b'}, 3},
        {EncAscii, "\r\r\n", {'\n', '\n'}, 3},
        // The character after a lone CR is decoded like any other.
        {EncAscii, "\r\tb", {'\n', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'b'}, 2},
        {EncAscii, "\r\x01z", {'\n', 'z'}, 2},
        {EncMac, "caf\x8E\r\x8E\r", {'c', 'a', 'f', 0xE9, '\n', 0xE9, '\n'}, 3},
        {EncWin1252, "\r\x93", {'\n', 0x201C}, 2},
        {EncLatin0, "\r\xA4", {'\n', 0x20AC}, 2},
        {EncUtf8, "\r\xC3\xA9", {'\n', 0xE9}, 2},
        {EncUtf16le, std::string("\r\0\x3D\xD8\x00\xDE", 6), {'\n', 0x1F600}, 2},
        {EncUtf16be, std::string("\0\r\0\n\0\r\0x", 8), {'\n', '\n', 'x'}, 3},
    };
    for (const Case& c : cases) {
        // The case is a reference into the array, so the pointer difference is its index and names
        // the failing row.
        SCOPED_TRACE(::testing::Message() << EncodingOptionWord(c.enc) << " case " << (&c - cases));
        SetIntValue(doc, OptTabSize, 8);
        EXPECT_EQ(Decode(c.text, c.enc), c.chars);
        EXPECT_EQ(in->line, c.line);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(StreamTest, ControlCharactersVanishAndEscapeKeepsTheColumn) {
    std::string text = "a";
    // Collects 28 of the 32 control codes, the zero byte included; tab, LF, CR and escape have
    // behaviour of their own. All 28 stand between a and b and must neither come through nor take
    // a column.
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r' && c != 0x1B) text.push_back(static_cast<char>(c));
    text += "b\x1B" "c";
    Open(text, EncLatin1);
    EXPECT_EQ(ReadStreamChar(in), Char('a'));
    EXPECT_EQ(ReadStreamChar(in), Char('b'));
    // Two visible characters have been read, so the next column is 3. The escape that follows does
    // come through but leaves it at 3, and c then moves it to 4.
    EXPECT_EQ(in->column, 3);
    EXPECT_EQ(ReadStreamChar(in), Char(0x1B));
    EXPECT_EQ(in->column, 3);
    EXPECT_EQ(ReadStreamChar(in), Char('c'));
    EXPECT_EQ(in->column, 4);
    EXPECT_EQ(ReadStreamChar(in), EndOfStream);
    // Read a second time on purpose: the end must go on being reported, not just once.
    EXPECT_EQ(ReadStreamChar(in), EndOfStream);
}

// ---- The C1 rule, malformed characters and their reports ------------------------------------

TEST_F(StreamTest, InvalidCharactersAreReplacedOrDropped) {
    struct Case {
        EncodingId enc;
        std::string bytes;
        Chars chars;
        std::string report;  // empty: none
        uint32_t flag;
    };
    // The flag tells the kinds of trouble apart: 0x1 where windows-1252 itself is declared and the
    // byte has no character there, 0x2 where a C1 code turns up in another encoding, 0x4 for bad
    // UTF-8 and 0x8 for bad surrogate pairs. In "a\xE2" "Ab" the A cannot continue the sequence,
    // so only the lead is replaced and A and b are read as usual; the U+0002 in the message is
    // what E2 holds without its lead bits.
    const Case cases[] = {
        {EncAscii, "\x93", {0x201C}, "replacing invalid character code 147", 0x2},
        {EncAscii, "\x81", {}, "discarding invalid character code 129", 0x2},
        {EncLatin1, "\x93", {0x201C}, "replacing invalid character code 147", 0x2},
        {EncLatin1, "\x9D", {}, "discarding invalid character code 157", 0x2},
        {EncLatin0, "\x80", {0x20AC}, "replacing invalid character code 128", 0x2},
        {EncWin1252, "\x93", {0x201C}, "", 0},
        {EncWin1252, "\x81", {}, "discarding invalid character code 129", 0x1},
        {EncUtf16be, std::string("\0\x85", 2), {0x2026}, "replacing invalid character code 133", 0x2},
        {EncUtf8, "\xC2\x85", {0x85}, "", 0},  // the C1 rule does not apply
        {EncRaw, "\x85", {0x85}, "", 0},
        {EncUtf8, "a\xE2" "Ab", {'a', 0xFFFD, 'A', 'b'},
         "replacing invalid UTF-8 bytes (char. code U+0002)", 0x4},
        {EncUtf8, "\xEF\xBF\xBF", {0xFFFD}, "replacing invalid UTF-8 bytes (char. code U+FFFF)", 0x4},
        {EncUtf16le, std::string("\x3D\xD8\x00\xDE", 4), {0x1F600}, "", 0},
        {EncUtf16be, std::string("\xD8\x3D\xDE\x00", 4), {0x1F600}, "", 0},
        {EncUtf16le, std::string("\x00\xD8\x41\x00", 4), {},
         "discarding invalid UTF-16 surrogate pair (char. code U+0000)", 0x8},
        {EncUtf16be, std::string("\xDB\xFF\xDF\xFF", 4), {},  // U+10FFFF
         "discarding invalid UTF-16 surrogate pair (char. code U+0000)", 0x8},
        {EncUtf16le, std::string("\x00\xDC", 2), {0xDC00}, "", 0},
        {EncUtf16le, std::string("\x00\xD8", 2), {}, "", 0},  // high surrogate, then the end
        {EncUtf16le, std::string("A\0B", 3), {'A'}, "", 0},   // odd last byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << EncodingOptionWord(c.enc) << " case " << (&c - cases));
        reports.clear();
        // The flags live in the document, which all the cases share, so they are cleared here for
        // the exact comparison at the end of the loop.
        doc->encodingFlags = 0;
        EXPECT_EQ(Decode(c.bytes, c.enc), c.chars);
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty()) << reports.front();
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], c.report);
        }
        EXPECT_EQ(doc->encodingFlags, c.flag);
    }
}

// ---- Byte-order-mark check --------------------------------------------------------------------

TEST_F(StreamTest, ByteOrderMarkCheck) {
    struct Case {
        EncodingId declared;
        std::string bytes;
        int32_t found;
        std::string report;
        Chars rest;
    };
    // A mark overrides the declared encoding and is reported only when the two disagree. EncUtf16
    // agrees with either byte order, EncUtf16be just with its own; the message for that row says
    // utf-16 twice because both orders share one charset name. Where no mark is found, the bytes
    // looked at must all come back, as with "\xEF\xBB", the first two bytes of the UTF-8 mark.
    const Case cases[] = {
        {EncLatin1, "\xEF\xBB\xBFx", EncUtf8,
         "specified input encoding (iso-8859-1) does not match actual input encoding (utf-8)", {'x'}},
        {EncUtf8, "\xEF\xBB\xBFx", EncUtf8, "", {'x'}},
        {EncUtf16, std::string("\xFF\xFEx\0", 4), EncUtf16le, "", {'x'}},
        {EncUtf16, std::string("\xFE\xFF\0x", 4), EncUtf16be, "", {'x'}},
        {EncUtf16be, std::string("\xFF\xFEx\0", 4), EncUtf16le,
         "specified input encoding (utf-16) does not match actual input encoding (utf-16)", {'x'}},
        {EncRaw, std::string("\xFE\xFF\0x", 4), EncUtf16be,
         "specified input encoding (unknown) does not match actual input encoding (utf-16)", {'x'}},
        {EncLatin1, "x", -1, "", {'x'}},
        {EncLatin1, "xy", -1, "", {'x', 'y'}},
        {EncLatin1, "\xEF\xBB", -1, "", {0xEF, 0xBB}},
        {EncLatin1, "", -1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        reports.clear();
        Open(c.bytes, c.declared);
        const int32_t found = DetectByteOrderMark(in);
        EXPECT_EQ(found, c.found);
        // A negative result is no encoding, so the stream keeps the declared one.
        if (found >= 0) in->encoding = static_cast<EncodingId>(found);
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], c.report);
            EXPECT_EQ(doc->encodingFlags & 0x10, 0x10u);
        }
        EXPECT_EQ(ReadAll(), c.rest);
    }
}

// A caller's source that can take back a single byte only.
struct OneSlotSource {
    std::string bytes;
    size_t pos = 0;
    // The one byte given back, or -1 when there is none. Bytes are 0 to 255, so -1 cannot be
    // mistaken for one.
    int slot = -1;
    static int Get(void* d) {
        auto* s = static_cast<OneSlotSource*>(d);
        // The byte given back comes before the rest of the input, and taking it empties the slot
        // for the next one.
        if (s->slot >= 0) {
            int b = s->slot;
            s->slot = -1;
            return b;
        }
        return s->pos < s->bytes.size() ? static_cast<uint8_t>(s->bytes[s->pos++]) : -1;
    }
    static void Unget(void* d, uint8_t b) {
        auto* s = static_cast<OneSlotSource*>(d);
        // A second byte given back before the first is read again would overwrite it. The
        // expectation turns that into a test failure at the moment it happens.
        EXPECT_EQ(s->slot, -1) << "more than one byte given back";
        s->slot = b;
    }
    static bool AtEnd(void* d) {
        auto* s = static_cast<OneSlotSource*>(d);
        // The source is at its end only when the slot is empty too, or else a last byte that was
        // given back would be lost.
        return s->slot < 0 && s->pos >= s->bytes.size();
    }
};

TEST_F(StreamTest, ByteOrderMarkCheckNeedsNoDeepPushBackFromTheSource) {
    OneSlotSource one{"abc"};
    InputSource src;
    ASSERT_TRUE(InitInputSource(&src, &one, OneSlotSource::Get, OneSlotSource::Unget, OneSlotSource::AtEnd));
    // A stream of the test's own, not the fixture's, so it is deleted here and TearDown knows
    // nothing of it. Looking for a mark may take several bytes, while this source can take back
    // one, so any others have to be kept by the stream.
    StreamIn* s = NewSourceStreamIn(doc, &src, EncUtf8);
    EXPECT_EQ(s->ioKind, IoUser);
    EXPECT_EQ(DetectByteOrderMark(s), -1);
    Chars got;
    for (Char c; (c = ReadStreamChar(s)) != EndOfStream;) got.push_back(c);
    EXPECT_EQ(got, (Chars{'a', 'b', 'c'}));
    DeleteStreamIn(s);
}

TEST_F(StreamTest, MappedStreamOfOneByteReadsWholeAfterTheCheck) {
    for (const std::string& text : {std::string("x"), std::string("xy"), std::string()}) {
        char name[] = "/tmp/plume-stream-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Writing left the file position at the end of the text; it is put back to the start
        // before the descriptor is handed over.
        lseek(fd, 0, SEEK_SET);
        StreamIn* s = NewMappedStreamIn(doc, fd, EncLatin1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(DetectByteOrderMark(s), -1);
        std::string got;
        for (Char c; (c = ReadStreamChar(s)) != EndOfStream;) got.push_back(static_cast<char>(c));
        EXPECT_EQ(got, text);
        ReleaseMappedSource(&s->source, true);
        DeleteStreamIn(s);
        unlink(name);
    }
}

// ---- Multi-byte encodings ------------------------------------------------------------------------

TEST_F(StreamTest, DoubleByteAndIso2022Characters) {
    // A two-byte character is the lead byte times 256 plus the trail byte, so 82 A0 becomes
    // 0x82A0, while B1 is a whole character by itself in Shift_JIS. In ISO-2022 the escapes come
    // through as ordinary characters, and bytes between ESC $ B and ESC ( B get their high bit
    // set: 30 21 is read as B0 A1, and the z after the second escape is plain again.
    EXPECT_EQ(Decode("\xB1", EncShiftjis), (Chars{0xB1}));
    EXPECT_EQ(Decode("\x82\xA0x", EncShiftjis), (Chars{0x82A0, 'x'}));
    EXPECT_EQ(Decode("\xA4\xA4x\xA4", EncBig5), (Chars{0xA4A4, 'x'}));  // lead at the end: ends
    EXPECT_EQ(Decode("\x1B$B\x30\x21\x1B(Bz", EncIso2022),
              (Chars{0x1B, '$', 'B', 0xB0, 0xA1, 0x1B, '(', 'B', 'z'}));
}

// ---- Push-back and columns -------------------------------------------------------------------------

TEST_F(StreamTest, PushBackRestoresCharactersLinesAndColumns) {
    Open("ab\ncd", EncAscii);
    Chars first;
    for (int i = 0; i < 5; ++i) first.push_back(ReadStreamChar(in));
    ASSERT_EQ(first, (Chars{'a', 'b', '\n', 'c', 'd'}));
    EXPECT_EQ(in->line, 2);
    EXPECT_EQ(in->column, 3);
    UngetStreamChar(EndOfStream, in);  // ignored
    EXPECT_FALSE(in->hasPushed);
    for (size_t i = first.size(); i-- > 0;) UngetStreamChar(first[i], in);
    EXPECT_EQ(in->line, 1);
    EXPECT_EQ(in->column, 1);
    EXPECT_EQ(ReadStreamChar(in), Char('a'));
    EXPECT_EQ(ReadStreamChar(in), Char('b'));
    EXPECT_EQ(ReadStreamChar(in), Char('\n'));
    EXPECT_EQ(in->line, 2);
    EXPECT_EQ(in->column, 1);
    EXPECT_EQ(ReadAll(), (Chars{'c', 'd'}));
    EXPECT_EQ(in->column, 3);
}

TEST_F(StreamTest, ColumnRingKeepsTheLast63Columns) {
    const std::string text(64, 'x');
    for (int back : {63, 64}) {
        SCOPED_TRACE(back);
        Open(text, EncAscii);
        for (int i = 0; i < 64; ++i) ReadStreamChar(in);
        EXPECT_EQ(in->column, 65);
        for (int i = 0; i < back; ++i) UngetStreamChar('x', in);
        // After 64 characters the column is 65. Giving 63 back restores a remembered column each
        // time and ends at 2. For the 64th there is none left and the column becomes 0. Only the
        // column is lost: all 64 characters are still read again below.
        EXPECT_EQ(in->column, back == 63 ? 2 : 0);
        EXPECT_EQ(in->bufpos, static_cast<uint32_t>(back));
        EXPECT_GT(in->pushCap, in->bufpos);
        EXPECT_EQ(ReadAll().size(), static_cast<size_t>(back));
    }
}

// Taking plain bytes in bulk must leave the stream as reading them one at a
// time does: the same column, and the same columns given back by push-back,
// whatever the ring held before and however long the run.
TEST_F(StreamTest, PlainBytesTakenInBulkKeepColumnsAndRing) {
    // Three characters for "ab" and the line feed, then 200 of x. The longest combination needs 3
    // + 70 + 130 = 203, exactly the whole text, so raising either list means making the text
    // longer.
    const std::string text = "ab\n" + std::string(200, 'x');
    for (uint32_t before : {0u, 1u, 5u, 70u}) {
        for (uint32_t run : {1u, 2u, 62u, 63u, 64u, 65u, 130u}) {
            SCOPED_TRACE(::testing::Message() << before << " then " << run);
            std::vector<int32_t> columns[2];
            // Pass 0 reads one character at a time and pass 1 takes the same number in bulk; each
            // writes its columns into its own list. The lengths next to 64 try a run that falls
            // just short of, meets or passes what the ring remembers.
            for (int bulk = 0; bulk < 2; ++bulk) {
                Open(text, EncUtf8);
                for (uint32_t i = 0; i < 3 + before; ++i) ReadStreamChar(in);
                if (bulk) {
                    const uint8_t* bytes = nullptr;
                    // Fatal, because taking more bytes than were offered would go past them.
                    // Looking consumes nothing; the stream moves on at TakePlainBytes.
                    ASSERT_GE(PeekPlainBytes(in, &bytes), run);
                    EXPECT_EQ(bytes[0], 'x');
                    TakePlainBytes(in, run);
                } else {
                    for (uint32_t i = 0; i < run; ++i) ReadStreamChar(in);
                }
                columns[bulk].push_back(in->column);
                columns[bulk].push_back(in->line);
                // Unwinds as many steps as the ring has entries, so each remembered column is
                // compared and not only the latest.
                for (uint32_t i = 0; i < StreamColumnRingSize; ++i) {
                    UngetStreamChar('x', in);
                    columns[bulk].push_back(in->column);
                }
            }
            EXPECT_EQ(columns[0], columns[1]);
        }
    }
}

// ---- Output ----------------------------------------------------------------------------------------

TEST_F(StreamTest, EncodersAndNewlineStyles) {
    struct Case {
        EncodingId enc;
        NewlineStyle nl;
        Chars chars;
        std::string bytes;
    };
    // Characters without a place in the target code page are left out: windows-1252 writes nothing
    // for 0x81 and 0x4E00. In the UTF-8 row the three values that cannot be written give a single
    // U+FFFD between them. In the ISO-2022 row B0 is written as 30 while the two-byte set is
    // switched on, undoing what the reader does, and as B0 once ESC ( B has ended it.
    const Case cases[] = {
        {EncAscii, NewlineCRLF, {'a', '\n'}, "a\r\n"},
        {EncAscii, NewlineCR, {'\n'}, "\r"},
        {EncAscii, NewlineLF, {'\n'}, "\n"},
        {EncUtf16le, NewlineCRLF, {'\n'}, std::string("\r\0\n\0", 4)},
        {EncUtf16be, NewlineCR, {'\n'}, std::string("\0\r", 2)},
        {EncUtf8, NewlineLF, {0xE9, 0xFFFF, 0x110000, 0x80000000, 'z'}, "\xC3\xA9\xEF\xBF\xBDz"},
        {EncUtf16be, NewlineLF, {0x1F600}, std::string("\xD8\x3D\xDE\x00", 4)},
        {EncUtf16le, NewlineLF, {'A', 0x110000, 0x1FFFF}, std::string("A\0", 2)},
        {EncWin1252, NewlineLF, {0x20AC, 0xE9, 0x81, 0x4E00, 0x2122}, "\x80\xE9\x99"},
        {EncMac, NewlineLF, {0xE9, 0x20AC, 0xF8FF, 0x4E00}, "\x8E\xDB\xF0"},
        {EncIbm858, NewlineLF, {0x20AC, 0xE9, 0x2591, 0x4E00}, "\xD5\x82\xB0"},
        {EncLatin0, NewlineLF, {0x20AC, 0xA4, 0x100, 0x178}, std::string("\xA4\xA4\x00\xBE", 4)},
        {EncLatin1, NewlineLF, {0xE9, 0x20AC}, "\xE9\xAC"},
        {EncBig5, NewlineLF, {'a', 0xA4A4}, "a\xA4\xA4"},
        {EncShiftjis, NewlineLF, {0xB1, 0x82A0}, "\xB1\x82\xA0"},  // one byte below 0x100
        {EncIso2022, NewlineLF, {0x1B, '$', 'B', 0xB0, 0x1B, '(', 'B', 0xB0}, "\x1B$B\x30\x1B(B\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << EncodingOptionWord(c.enc) << " case " << (&c - cases));
        EXPECT_EQ(Encode(c.chars, c.enc, c.nl), c.bytes);
    }
}

// WriteStreamChars copies runs of ASCII into the batch a group at a time
// and line ends take a short way into it: the bytes must be those of one
// WriteStreamChar per character, outside a batch, whatever the group
// boundaries, the room left in the batch (it is handed on when full), the
// encoding and the newline style.
TEST_F(StreamTest, CharacterRunsInABatchWriteWhatSingleCharactersWrite) {
    // One character of each kind that can break up a run: the line end, the last ASCII code, the
    // first code above ASCII, a Latin-1 letter and one beyond 0xFF.
    const Char specials[] = {'\n', 0x7F, 0x80, 0xE9, 0x20AC};
    std::vector<Chars> runs;
    for (uint32_t length : {0u, 1u, 3u, 4u, 5u, 15u, 16u, 17u, 20u, 31u, 32u, 33u, 40u}) {
        Chars run;
        for (uint32_t i = 0; i < length; ++i) run.push_back('a' + i % 26);
        runs.push_back(run);
    }
    // Puts each special character at each of 40 places. With the 13 plain runs above, that makes
    // 40 * 5 + 13 = 213 runs for each mix of encoding, newline style and starting fill.
    for (uint32_t at = 0; at < 40; ++at) {
        for (Char special : specials) {
            Chars run;
            for (uint32_t i = 0; i < 40; ++i) run.push_back(i == at ? special : 'a' + i % 26);
            runs.push_back(run);
        }
    }
    for (EncodingId enc : AllEncodings) {
        for (NewlineStyle nl : {NewlineLF, NewlineCRLF, NewlineCR}) {
            for (uint32_t before : {0u, 4079u, 4090u, 4095u}) {
                // Written outside a batch and worked out once for all the runs, as it depends only
                // on the fill, the encoding and the newline style.
                const std::string lead = Encode(Chars(before, 'x'), enc, nl);
                for (const Chars& run : runs) {
                    Buffer out;
                    BufferInitWithAllocator(&out, doc->allocator);
                    StreamOut* s = NewBufferStreamOut(doc, &out, enc, nl);
                    BeginStreamBatch(s);
                    WriteStreamRepeat('x', before, s);
                    WriteStreamChars(run.data(), static_cast<uint32_t>(run.size()), s);
                    EndStreamBatch(s);
                    DeleteStreamOut(doc, s);
                    std::string bytes(reinterpret_cast<char*>(out.bp), out.length);
                    BufferFree(&out);
                    // Fatal, so that one fault stops the test at its first mismatch and does not
                    // repeat itself through thousands of combinations.
                    ASSERT_EQ(bytes, lead + Encode(run, enc, nl))
                        << "encoding " << enc << " newline " << nl << " after " << before << " bytes, run of "
                        << run.size();
                }
            }
        }
    }
}

// Bytes written straight into the batch: room is given only inside a batch,
// for an encoding that writes ASCII as itself, and for less than a batch; a
// batch without the room is handed on first; the bytes then follow what the
// stream wrote before them and stay one byte short of a full batch.
TEST_F(StreamTest, StraightBytesFollowWhatWasWrittenBefore) {
    for (EncodingId enc : AllEncodings) {
        // AsciiAsItselfEncodings is a set of bits, one per encoding id, so the test's expectation
        // follows the library's own list.
        const bool itself = ((AsciiAsItselfEncodings >> enc) & 1u) != 0;
        for (uint32_t before : {0u, 100u, 4000u, 4094u}) {
            for (uint32_t need : {1u, 16u, 96u, 4095u, 4096u}) {
                Buffer out;
                BufferInitWithAllocator(&out, doc->allocator);
                StreamOut* s = NewBufferStreamOut(doc, &out, enc, NewlineLF);
                EXPECT_EQ(StreamAsciiRoom(s, need), nullptr);  // no batch
                BeginStreamBatch(s);
                WriteStreamRepeat('x', before, s);
                uint8_t* to = StreamAsciiRoom(s, need);
                const bool given = itself && need < StreamBatchSize;
                ASSERT_EQ(to != nullptr, given) << "encoding " << enc << " need " << need;
                uint32_t wrote = 0;
                if (to != nullptr) {
                    // Holds after the request, so if the batch was too full it has already been
                    // handed on. The comparison is strict, which leaves one byte spare even once
                    // all the requested room is used.
                    EXPECT_LT(s->batchCount + need, StreamBatchSize);
                    std::memset(to, 'y', need);
                    // Fills all the room but commits less whenever it can: with need at 96, only
                    // 88 bytes are claimed and the last 8 must not appear. A writer may therefore
                    // store past its real count as long as it stays within what it asked for.
                    wrote = need > 8 ? need - 8 : need;  // what lies past the count is not output
                    CommitStreamBytes(s, wrote);
                }
                // One more character by the ordinary route shows that writing carries on right
                // behind the committed bytes, and also when no room was given.
                WriteStreamChar('z', s);
                EndStreamBatch(s);
                DeleteStreamOut(doc, s);
                std::string bytes(reinterpret_cast<char*>(out.bp), out.length);
                BufferFree(&out);
                ASSERT_EQ(bytes, Encode(Chars(before, 'x'), enc) + std::string(wrote, 'y') + Encode(Chars{'z'}, enc))
                    << "encoding " << enc << " after " << before << " need " << need;
            }
        }
    }
}

TEST_F(StreamTest, ByteOrderMarkOnOutput) {
    EXPECT_EQ(Encode({}, EncUtf8, NewlineLF, true), "\xEF\xBB\xBF");
    EXPECT_EQ(Encode({}, EncUtf16le, NewlineLF, true), "\xFF\xFE");
    // EncUtf16 is written big-endian, in step with the fixture that the mark check reads back as
    // EncUtf16be.
    EXPECT_EQ(Encode({}, EncUtf16, NewlineLF, true), "\xFE\xFF");
    EXPECT_EQ(Encode({}, EncLatin1, NewlineLF, true), "");
}

TEST_F(StreamTest, SharedStandardStreams) {
    StreamOut* err = StdErrStreamOut();
    EXPECT_EQ(err, StdErrStreamOut());
    EXPECT_EQ(err->encoding, EncAscii);
    EXPECT_EQ(err->newline, NewlineCRLF);
    EXPECT_EQ(err->ioKind, IoFile);
    EXPECT_EQ(err->sink.data, stderr);
    EXPECT_EQ(StdOutStreamOut()->sink.data, stdout);
    EXPECT_NE(StdOutStreamOut(), err);
    // The standard streams are shared, and the document's reportOut is the same object as err, so
    // deleting them must leave them in working order. The last line of the test uses the error
    // stream again to show it.
    DeleteStreamOut(doc, err);  // nothing happens
    DeleteStreamOut(doc, StdOutStreamOut());
    DeleteStreamOut(doc, nullptr);
    EXPECT_EQ(doc->reportOut, err);
    EXPECT_EQ(StdErrStreamOut()->encoding, EncAscii);
}

TEST_F(StreamTest, FileStreamOutOwnsAndClosesItsFile) {
    char name[] = "/tmp/plume-out-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The FILE takes over the descriptor and the stream takes over the FILE, so the test closes
    // neither itself. Deleting the stream has to come before the file is read back, since until
    // then the bytes may still sit in a buffer.
    FILE* f = fdopen(fd, "wb");
    StreamOut* out = NewFileStreamOut(doc, f, EncUtf8, NewlineCRLF);
    WriteStreamText("caf\xC3\xA9\n", out);
    DeleteStreamOut(doc, out);  // flushes and closes
    std::ifstream back(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), std::istreambuf_iterator<char>()),
              "caf\xC3\xA9\r\n");
    unlink(name);
}

// ---- Encoding table and maps ------------------------------------------------------------------------

TEST(EncodingTable, RowsAndNames) {
    // Every id appears once.
    bool seen[EncodingCount] = {};
    for (const EncodingRow& row : EncodingTable) {
        // Both checks are fatal because the id is used as an index into seen just below. The array
        // starts all false, so a second row with the same id shows up as already set.
        ASSERT_GE(row.id, 0);
        ASSERT_LT(row.id, EncodingCount);
        EXPECT_FALSE(seen[row.id]);
        seen[row.id] = true;
        EXPECT_EQ(EncodingIdFromWord(row.optionWord), row.id);
        EXPECT_STREQ(EncodingOptionWord(row.id), row.optionWord);
    }
    // Option words are matched without regard to case, but they are not charset names: "utf8" is
    // the option word, and "utf-8" is not accepted in its place.
    EXPECT_EQ(EncodingIdFromWord("UTF8"), EncUtf8);
    EXPECT_EQ(EncodingIdFromWord("ShiftJIS"), EncShiftjis);
    EXPECT_EQ(EncodingIdFromWord("utf-8"), -1);
    EXPECT_EQ(EncodingIdFromWord(""), -1);
    EXPECT_EQ(EncodingIdFromWord(nullptr), -1);
    EXPECT_EQ(EncodingCharsetName(EncIso2022), nullptr);
    EXPECT_EQ(EncodingCharsetName(EncRaw), nullptr);
    EXPECT_STREQ(EncodingCharsetName(EncLatin1), "iso-8859-1");
    EXPECT_STREQ(EncodingCharsetName(EncShiftjis), "shift_jis");
    EXPECT_STREQ(EncodingCharsetName(EncUtf16le), "utf-16");
    EXPECT_STREQ(EncodingDisplayName(EncRaw), "unknown");
    // Ids run from 0 to 13, so 14 is the first one past the table and -1 the first before it. Both
    // must give null and not read outside the rows.
    EXPECT_EQ(EncodingOptionWord(14), nullptr);
    EXPECT_EQ(EncodingCharsetName(-1), nullptr);
}

TEST(CodePages, MapsAgreeWithThePublishedPages) {
    // These five bytes have no character in windows-1252, and the map says so with 0. The decoding
    // test above shows the effect: 0x81 is discarded with a report where 0x93 becomes a quotation
    // mark.
    for (Char b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(Win1252ToUnicode(b), 0u) << b;
    EXPECT_EQ(Win1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(Win1252ToUnicode(0x9F), 0x178u);
    EXPECT_EQ(Win1252ToUnicode(0xA0), 0xA0u);
    EXPECT_EQ(MacRomanToUnicode(0xDB), 0x20ACu);
    EXPECT_EQ(MacRomanToUnicode(0xF0), 0xF8FFu);
    EXPECT_EQ(MacRomanToUnicode(0xCA), 0xA0u);
    EXPECT_EQ(MacRomanToUnicode(0x41), 0x41u);
    EXPECT_EQ(Ibm858ToUnicode(0xD5), 0x20ACu);
    EXPECT_EQ(Ibm858ToUnicode(0x80), 0xC7u);
    // The eight bytes at which this encoding differs from Latin-1. Others stand for themselves, as
    // the check of 0xA5 after the loop samples.
    const Char latin0[][2] = {{0xA4, 0x20AC}, {0xA6, 0x160}, {0xA8, 0x161}, {0xB4, 0x17D},
                              {0xB8, 0x17E},  {0xBC, 0x152}, {0xBD, 0x153}, {0xBE, 0x178}};
    for (const auto& p : latin0) EXPECT_EQ(Latin0ToUnicode(p[0]), p[1]);
    EXPECT_EQ(Latin0ToUnicode(0xA5), 0xA5u);
    // Every defined code-page value is found again by the encoders' tables.
    for (uint32_t i = 0; i < 128; ++i) {
        // A zero would mark an entry without a character. Unlike windows-1252, neither of these
        // two pages may have such gaps.
        EXPECT_NE(MacRomanMap[i], 0u) << i;
        EXPECT_NE(Ibm858Map[i], 0u) << i;
    }
}

}  // namespace
