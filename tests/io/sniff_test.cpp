// Reading a page in the encoding it declares: the label table, the
// byte-order mark, the meta prescan, the XML declaration, the UTF-8 check,
// the iconv decoder across block edges and on bad bytes, and whole pages
// through the pipeline from a Buffer, a mapped file in small windows and a
// source that can be read only once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "support/counting_allocator.h"
#include "support/report_capture.h"
#include "base/document.h"
#include "api/pipeline.h"
#include "io/buffio.h"
#include "io/decode.h"
#include "io/mappedio.h"
#include "io/sniff.h"
#include "io/streamio.h"

using namespace plume;
using plume::testing::CollectMessages;
using plume::testing::CollectReportMessage;
using plume::testing::CountContaining;
using plume::testing::DocumentTest;

namespace {

// Points into the string's own storage, so the pointer is good only while the string lives. A
// literal passed straight in makes a temporary that lasts to the end of the full expression, long
// enough for the call it is an argument of but not for keeping the pointer.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Passes the length explicitly, so the lookup is told where the label ends and does not depend on
// a terminator.
int32_t Label(const std::string& s) { return WebEncodingFromLabel(Bytes(s), s.size()); }

// Turns the negative "nothing found" result into a printable word, so that the tables of cases
// below can hold hits and misses in one column of strings. Any other value indexes
// WebEncodingTable directly, which relies on each row's id being its index.
const char* NameOf(int32_t web) { return web < 0 ? "(none)" : WebEncodingTable[web].name; }

// ---- The tables -----------------------------------------------------------------------

TEST(EncodingLabels, TablesHoldTheWebsEncodingsAndLabelsInOrder) {
    // The sizes are taken from the arrays themselves and the checks are fatal, so a table that has
    // gained or lost rows stops the test before the loops below index it.
    ASSERT_EQ(sizeof(WebEncodingTable) / sizeof(WebEncodingTable[0]), 40u);
    ASSERT_EQ(sizeof(EncodingLabelTable) / sizeof(EncodingLabelTable[0]), 227u);
    // Row i must carry id i, because ids are used as indexes without a search, in NameOf and in
    // the named rows below.
    for (int32_t i = 0; i < WebEncodingCount; ++i) EXPECT_EQ(WebEncodingTable[i].id, i);
    // The rows the code names.
    const std::pair<int32_t, const char*> named[] = {
        {WebUtf8, "UTF-8"},           {WebIso885915, "ISO-8859-15"},   {WebMacintosh, "macintosh"},
        {WebWindows1252, "windows-1252"}, {WebBig5, "Big5"},           {WebIso2022jp, "ISO-2022-JP"},
        {WebShiftJis, "Shift_JIS"},   {WebReplacement, "replacement"}, {WebUtf16be, "UTF-16BE"},
        {WebUtf16le, "UTF-16LE"},     {WebXUserDefined, "x-user-defined"},
    };
    for (const auto& [id, name] : named) EXPECT_STREQ(WebEncodingTable[id].name, name);
    for (int32_t i = 0; i < EncodingLabelCount; ++i) {
        const EncodingLabelRow& row = EncodingLabelTable[i];
        // Both range checks are fatal because an encoding number from this table is later used as
        // an index into WebEncodingTable. A row outside 0 to WebEncodingCount - 1 would make
        // NameOf read past that table.
        ASSERT_GE(row.encoding, 0);
        ASSERT_LT(row.encoding, WebEncodingCount);
        // Rows hold no capitals, yet the next test finds "ISO-8859-1" and "MS_Kanji", so the
        // lookup folds the case of what it is given. A row with a capital in it would not match a
        // folded label.
        for (const char* p = row.label; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << row.label;
        if (i > 0) {
            // Strictly less, so the check rejects duplicates as well as rows out of order. The
            // order is strcmp's byte order, in which digits and '-' come before letters; a new
            // label has to be inserted by that order or the binary search can miss it and its
            // neighbours.
            EXPECT_LT(std::strcmp(EncodingLabelTable[i - 1].label, row.label), 0) << row.label;
        }
        // The binary search finds every row.
        EXPECT_EQ(Label(row.label), row.encoding) << row.label;
    }
}

TEST(EncodingLabels, AliasesNameTheirEncoding) {
    // The rows cover more than plain aliases. Space, tab and line feed around a label are ignored,
    // as in " \tascii\n", but a space inside one is not, so "utf 8" names nothing. A label must
    // match whole: "latin" is only the start of "latin1", and "utf-8x" runs past "utf-8".
    const std::pair<const char*, const char*> cases[] = {
        {"latin1", "windows-1252"},   {"ISO-8859-1", "windows-1252"}, {"us-ascii", "windows-1252"},
        {" \tascii\n", "windows-1252"}, {"x-sjis", "Shift_JIS"},      {"MS_Kanji", "Shift_JIS"},
        {"utf8", "UTF-8"},            {"unicode-1-1-utf-8", "UTF-8"}, {"gb2312", "GBK"},
        {"x-gbk", "GBK"},             {"big5-hkscs", "Big5"},         {"csiso2022jp", "ISO-2022-JP"},
        {"koi", "KOI8-R"},            {"koi8-ru", "KOI8-U"},          {"cp1251", "windows-1251"},
        {"iso-8859-8-i", "ISO-8859-8-I"}, {"visual", "ISO-8859-8"},   {"l9", "ISO-8859-15"},
        {"x-mac-ukrainian", "x-mac-cyrillic"}, {"ks_c_5601-1987", "EUC-KR"}, {"iso-2022-kr", "replacement"},
        {"utf-16", "UTF-16LE"},       {"unicodefffe", "UTF-16BE"},
        {"", "(none)"},               {"utf-8x", "(none)"},           {"latin", "(none)"},
        {"utf 8", "(none)"},
    };
    for (const auto& [label, name] : cases) EXPECT_STREQ(NameOf(Label(label)), name) << '"' << label << '"';
}

// ---- Declarations ------------------------------------------------------------------------

TEST(Sniffing, ByteOrderMarks) {
    // Starts at a length that no mark has, so the 3, 2 and 0 checked below can only have been
    // written by the function. The last check shows that it is written on a miss too, not left at
    // the previous mark's length.
    uint32_t length = 9;
    EXPECT_EQ(SniffByteOrderMark(Bytes("\xEF\xBB\xBFx"), 4, &length), WebUtf8);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(SniffByteOrderMark(Bytes("\xFE\xFF"), 2, &length), WebUtf16be);
    EXPECT_EQ(SniffByteOrderMark(Bytes("\xFF\xFE"), 2, &length), WebUtf16le);
    EXPECT_EQ(length, 2u);
    // Two of the three bytes of the UTF-8 mark are not a mark. With nothing recognised the length
    // is 0, so a caller that skips length bytes skips none.
    EXPECT_EQ(SniffByteOrderMark(Bytes("\xEF\xBB"), 2, &length), -1);
    EXPECT_EQ(length, 0u);
}

TEST(Sniffing, MetaPrescan) {
    // Places the meta across the prescan's limit. The element "<meta charset=koi8-r>" is 21 bytes
    // long, so after 1010 spaces it ends at 1031, and the first 1024 bytes stop right after
    // "charset=". After 1000 spaces it ends at 1021 and is seen whole.
    const std::string pad(1010, ' ');
    const std::pair<std::string, const char*> cases[] = {
        {"<meta charset=koi8-r>", "KOI8-R"},
        {"<META CHARSET='X-SJIS'>", "Shift_JIS"},
        {"<meta/charset=\"latin1\"/>", "windows-1252"},
        {"<meta http-equiv=Content-Type content='text/html; charset=euc-jp'>", "EUC-JP"},
        {"<meta content=\"text/html;charset = 'gb2312'\" http-equiv=\"content-type\">", "GBK"},
        // A content charset without the pragma, or a pragma without a charset.
        {"<meta content='text/html; charset=koi8-r'>", "(none)"},
        {"<meta http-equiv=content-type content='text/html'>", "(none)"},
        // Only the first of a repeated attribute counts; charset= before
        // content's charset wins.
        {"<meta charset=bogus charset=koi8-r>", "(none)"},
        {"<meta charset=koi8-r http-equiv=content-type content='charset=euc-jp'>", "KOI8-R"},
        // The first meta that names a known encoding decides.
        {"<meta charset=bogus><meta charset=iso-8859-2>", "ISO-8859-2"},
        // UTF-16 cannot have been prescanned as bytes; x-user-defined is
        // windows-1252.
        {"<meta charset=utf-16le>", "UTF-8"},
        {"<meta charset=x-user-defined>", "windows-1252"},
        // Stepped over: comments (also "<!-->"), other tags' attributes,
        // processing instructions, a name that only begins with "meta".
        {"<!-- <meta charset=koi8-r> --><meta charset=euc-kr>", "EUC-KR"},
        {"<!--><meta charset=euc-kr>", "EUC-KR"},
        {"<a title='<meta charset=koi8-r>'><meta charset=big5>", "Big5"},
        {"<?php echo '<meta charset=koi8-r>' ?><p>", "(none)"},
        {"<metadata charset=koi8-r>", "(none)"},
        {"<meta charset=\"koi8-r", "(none)"},
        // Only the first 1024 bytes count.
        {pad + "<meta charset=koi8-r>", "(none)"},
        {std::string(1000, ' ') + "<meta charset=koi8-r>", "KOI8-R"},
    };
    for (const auto& [page, name] : cases)
        EXPECT_STREQ(NameOf(PrescanMetaEncoding(Bytes(page), page.size())), name) << page.substr(0, 80);
}

TEST(Sniffing, XmlDeclaration) {
    // The declaration must start at the very first byte, so one leading space makes it count for
    // nothing. An encoding after the closing "?>" belongs to another tag, and a value whose quote
    // never closes is not used. In the two UTF-16 rows no encoding is named: the zero bytes
    // between the characters of "<?xml" give it away, and they are why the length 10 is passed, as
    // the literal would otherwise end at its first zero.
    const std::pair<std::string, const char*> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><html>", "KOI8-R"},
        {"<?xml version='1.0' encoding = 'Shift_JIS' ?>", "Shift_JIS"},
        {"<?xml version=\"1.0\" encoding=\"utf-16\"?>", "UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"x-user-defined\"?>", "windows-1252"},
        {"<?xml version=\"1.0\"?><p encoding='koi8-r'>", "(none)"},
        {" <?xml version=\"1.0\" encoding=\"koi8-r\"?>", "(none)"},
        {"<?xml version=\"1.0\" encoding=\"koi8-r?>", "(none)"},
        {std::string("<\0?\0x\0m\0l\0", 10), "UTF-16LE"},
        {std::string("\0<\0?\0x\0m\0l", 10), "UTF-16BE"},
    };
    for (const auto& [page, name] : cases)
        EXPECT_STREQ(NameOf(XmlDeclarationEncoding(Bytes(page), page.size())), name) << page;
}

TEST(Sniffing, Utf8CheckAcrossPiecesAndBadUnitLengths) {
    const std::pair<std::string, bool> cases[] = {
        {"plain ascii text, long enough for the eight-byte steps", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xE2\x82", false},          // cut at the end
        {"\x80", false},
    };
    for (const auto& [bytes, valid] : cases) {
        // Every split into two pieces gives the same answer.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            // A fresh check for each cut, since the state carries a half-read sequence from one
            // piece to the next. With "\xE2\x82" cut at 1, the lead arrives in one call and its
            // continuation byte in the other. Cuts at 0 and at the full size feed an empty piece,
            // which must change nothing. Only EndUtf8Check can tell that a sequence was left
            // unfinished.
            Utf8Check check;
            BeginUtf8Check(&check);
            FeedUtf8Check(&check, Bytes(bytes), cut);
            FeedUtf8Check(&check, Bytes(bytes) + cut, bytes.size() - cut);
            EXPECT_EQ(EndUtf8Check(&check), valid) << bytes << " cut at " << cut;
        }
    }
    // A replacement stands for the lead and the continuation bytes that
    // could still have completed it.
    EXPECT_EQ(BadUtf8Length(Bytes("\xE2\x82" "A"), 3), 2u);
    // After 0xED only 0x80 to 0x9F may follow, so 0xA0 cannot belong to it and the lead is bad
    // alone, giving 1. In the next line all three bytes could still begin a four-byte character,
    // so they count together as 3.
    EXPECT_EQ(BadUtf8Length(Bytes("\xED\xA0\x80"), 3), 1u);
    EXPECT_EQ(BadUtf8Length(Bytes("\xF0\x9F\x98"), 3), 3u);
    EXPECT_EQ(BadUtf8Length(Bytes("\xFF"), 1), 1u);
}

// ---- The iconv decoder ----------------------------------------------------------------------

struct Sample {
    // The name handed to iconv, which need not be the web's name for the encoding: CP932 and
    // MAC-CYRILLIC here, where the web tables say Shift_JIS and x-mac-cyrillic.
    const char* iconvName;
    std::string encoded;
    std::string utf8;
};

// Made with Python's codecs from the UTF-8 text.
const std::vector<Sample>& Samples() {
    // Some literals are split in two because a hex escape takes in all the hex digits that follow
    // it: "\x95" "2" is the byte 0x95 and the digit 2, while written together it would be one
    // escape too large for a byte. Keep the splits when editing a sample.
    static const std::vector<Sample> samples = {
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8", "日本語のテキスト"},
        {"ISO-2022-JP", "\x1B$BF|K\x5C" "8l$H\x1B(BASCII\x1B$B!\x22$^$<$F\x1B(B", "日本語とASCII、まぜて"},
        {"GB18030", "\xD6\xD0\xCE\xC4\x95" "2\x82" "6\xA2\xE3", "中文𠀀€"},
        {"CP932", "\xB6\xC0\xB6\xC5\x82\xC6\x8A\xBF\x8E\x9A", "ｶﾀｶﾅと漢字"},
        {"BIG5-HKSCS", "\xC1" "c\xC5\xE9\xA4\xA4\xA4\xE5", "繁體中文"},
        {"CP949", "\xC7\xD1\xB1\xB9\xBE\xEE \x8C" "c\xB9\xE6\xB0\xA2\xC7\xCF", "한국어 똠방각하"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"CP1251", "\xA8\xE6\xE8\xEA", "Ёжик"},
        {"ISO-8859-7", "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC", "Ελληνικά"},
        {"MAC-CYRILLIC", "\x99\xF3\xEA\xE0", "Щука"},
    };
    return samples;
}

class DecoderTest : public DocumentTest {
protected:
    // Everything the decoder gives for `bytes`, `block` input bytes at a time.
    std::string Decode(const char* iconvName, const std::string& bytes, uint32_t block) {
        // The buffer and the source are locals of this call and are released only after the
        // decoder is gone, because each refill may still have to fetch bytes through them.
        Buffer input;
        BufferInitWithAllocator(&input, &alloc);
        EXPECT_EQ(BufferAppend(&input, bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        InputSource from;
        InitBufferSource(&from, &input);
        // Null until creation succeeds. If it fails, the expectation above is recorded, the
        // reading is skipped, the buffer is still freed and the caller gets an empty string.
        InputDecoder* d = nullptr;
        EXPECT_EQ(NewInputDecoder(doc, &from, iconvName, block, &d), 0);
        std::string out;
        if (d != nullptr) {
            d->encodingName = iconvName;
            while (RefillDecoded(d)) out.append(reinterpret_cast<const char*>(d->decoded.bp), d->decoded.length);
            DeleteInputDecoder(d);
        }
        BufferFree(&input);
        return out;
    }
};

TEST_F(DecoderTest, EveryEncodingWithSequencesCutAtEveryBlockEdge) {
    SetReportFilter(doc, CollectReportMessage);
    std::vector<std::string> reports;
    CollectMessages collecting{&reports};
    for (const Sample& s : Samples()) {
        // Blocks of one byte cut each sequence at each inner edge, so the three-byte escape \x1B$B
        // arrives in three pieces. The three bytes of "<p>" shift the sample: in blocks of 2 the
        // EUC-JP pair at bytes 3 and 4 is cut, in blocks of 3 it is the next pair at 5 and 6, and
        // in blocks of 5 the one at 9 and 10.
        for (uint32_t block : {1u, 2u, 3u, 5u, 0u}) {
            // Text around it, so that a sequence and an escape fall on edges.
            EXPECT_EQ(Decode(s.iconvName, "<p>" + s.encoded + "</p>\n", block), "<p>" + s.utf8 + "</p>\n")
                << s.iconvName << " in blocks of " << block;
        }
    }
    // A sequence that is merely cut by a block edge must not be reported as bad. Calling front()
    // here is fine with no reports, since the message is built only when the expectation fails.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DecoderTest, UnknownEncodingLeavesNothingOpen) {
    Buffer input;
    BufferInitWithAllocator(&input, &alloc);
    InputSource from;
    InitBufferSource(&from, &input);
    // A non-null junk value, so the null check below proves that a failed creation writes the
    // result itself and leaves the caller no decoder to delete.
    InputDecoder* d = reinterpret_cast<InputDecoder*>(1);
    EXPECT_EQ(NewInputDecoder(doc, &from, "NO-SUCH-ENCODING", 0, &d), -1);
    EXPECT_EQ(d, nullptr);
}

TEST_F(DecoderTest, EachRunOfBadBytesIsReportedOnceWithItsOffset) {
    SetReportFilter(doc, CollectReportMessage);
    struct Case {
        const char* iconvName;
        std::string bytes;
        std::string utf8;
        // Offsets are kept as text because they are looked for inside the report's message.
        std::vector<std::string> offsets;
    };
    // Offsets count input bytes from 0. In the EUC-JP row the bytes are A, FF, FF, B, 8E: the run
    // at 1 yields two replacements but one report, and the cut lead at 4 yields another. In the
    // UTF-8 row ED A0 80 at 3 gives three replacements, again with one report. In the last row the
    // escape takes bytes 1 to 3, so the half character is the F at 4.
    const Case cases[] = {
        // Python: b"A\xff\xffB\x8e".decode("euc_jp", "replace")
        {"EUC-JP", "A\xFF\xFF" "B\x8E", "A\xEF\xBF\xBD\xEF\xBF\xBD" "B\xEF\xBF\xBD", {"1", "4"}},
        // Python's UTF-8 decoder: one replacement per maximal part.
        {"UTF-8", "\xE2\x82" "A\xED\xA0\x80" "B\xF0\x9F",
         "\xEF\xBF\xBD" "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "B\xEF\xBF\xBD", {"0", "3", "7"}},
        // A cut sequence at the very end.
        {"ISO-2022-JP", "x\x1B$BF", "x\xEF\xBF\xBD", {"4"}},
    };
    for (const Case& c : cases) {
        for (uint32_t block : {1u, 2u, 0u}) {
            std::vector<std::string> reports;
            CollectMessages collecting{&reports};
            EXPECT_EQ(Decode(c.iconvName, c.bytes, block), c.utf8) << c.iconvName << " / " << block;
            // Fatal, because the loop below uses one index for both lists. Running each case in
            // several block sizes also shows that a run divided between blocks is still one report
            // and that offsets count from the start of the input, not of the block.
            ASSERT_EQ(reports.size(), c.offsets.size()) << c.iconvName << " / " << block;
            // The colon is part of the text looked for, so that offset 1 is not satisfied by a
            // message that says 14:.
            for (size_t i = 0; i < reports.size(); ++i)
                EXPECT_NE(reports[i].find("byte offset " + c.offsets[i] + ":"), std::string::npos) << reports[i];
        }
    }
}

// ---- Whole pages ------------------------------------------------------------------------------

class SniffedPageTest : public DocumentTest {
protected:
    // The base class runs first because it supplies the document that the options are set on.
    // Output is UTF-8 whatever the page was, so the tests can compare it with the literals in this
    // source, and "auto" is the input encoding that leaves the choice to the page.
    void SetUp() override {
        DocumentTest::SetUp();
        SetOptionByKeyText(doc, "plume-mark", "no");
        SetOptionByKeyText(doc, "newline", "lf");
        SetOptionByKeyText(doc, "wrap", "0");
        SetOptionByKeyText(doc, "show-body-only", "yes");
        SetOptionByKeyText(doc, "input-encoding", "auto");
        SetOptionByKeyText(doc, "output-encoding", "utf8");
        SetReportFilter(doc, CollectReportMessage);
    }
    // Saves in two calls. The first, with no destination, only fills in the size; the second
    // writes into a string of exactly that size. It expects a page to have been parsed already.
    // Zero and positive results are accepted, so warnings and errors in the page do not fail the
    // helper, while a negative result does.
    std::string Saved() {
        EXPECT_GE(CleanAndRepair(doc), 0);
        uint32_t size = 0;
        SaveString(doc, nullptr, &size);
        std::string out(size, '\0');
        EXPECT_GE(SaveString(doc, out.data(), &size), 0);
        return out;
    }
    // Keeps the parse result in status for tests that check it, then frees the page's buffer
    // before saving, so the saved text cannot lean on the input bytes. It does not clear reports:
    // a test that parses several pages and counts messages must do that itself.
    std::string FromBuffer(const std::string& page) {
        Buffer buffer;
        BufferInitWithAllocator(&buffer, &alloc);
        BufferAppend(&buffer, page.data(), static_cast<uint32_t>(page.size()));
        status = ParseBuffer(doc, &buffer);
        BufferFree(&buffer);
        return Saved();
    }
    std::vector<std::string> reports;
    // Declared after reports because members are built in order and destroyed in reverse: the
    // collector holds a pointer to the list and so must come after it and go before it.
    CollectMessages collecting{&reports};
    int status = 0;
};

TEST_F(SniffedPageTest, EachDeclarationFormDecides) {
    struct Case {
        std::string page;
        const char* info;
        const char* text;
    };
    // Rows without a declaration show how the bytes decide. E9 followed by a space is not valid
    // UTF-8, so the page is read as windows-1252, where E9 is é and 80 is €. In the last row the
    // label leads to "replacement", so the declaration is passed over and the same test on the
    // bytes picks windows-1252.
    const Case cases[] = {
        {"\xEF\xBB\xBF<p>caf\xC3\xA9", "reading as UTF-8, from its byte-order mark", "café"},
        {std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10), "reading as UTF-16LE, from its byte-order mark", "é"},
        {"<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4", "reading as KOI8-R, from its meta element", "Привет"},
        {"<meta http-equiv=Content-Type content='text/html; charset=latin1'><p>caf\xE9",
         "reading as windows-1252, from its meta element", "café"},
        {"<?xml version='1.0' encoding='euc-jp'?><p>\xC6\xFC\xCB\xDC", "reading as EUC-JP, from its XML declaration",
         "日本"},
        {"<p>caf\xC3\xA9", "reading as UTF-8: no encoding declared, and the bytes are valid UTF-8", "café"},
        {"<p>caf\xE9 \x80", "reading as windows-1252: no encoding declared, and the bytes are not valid UTF-8",
         "café €"},
        {"<p>\x1B$BF|K\x5C\x1B(B", "reading as ISO-2022-JP: no encoding declared, and the bytes hold its escape sequences",
         "日本"},
        // The mark beats the meta, the meta beats the XML declaration.
        {"\xEF\xBB\xBF<meta charset=koi8-r><p>\xC3\xA9", "reading as UTF-8, from its byte-order mark", "é"},
        {"<?xml version='1.0' encoding='euc-jp'?><meta charset=koi8-r><p>\xF0\xD2",
         "reading as KOI8-R, from its meta element", "Пр"},
        // Shift_JIS written as UTF-8 is decoded; a name iconv lacks is
        // ignored.
        {"<meta charset=x-sjis><p>\x8A\xBF\x8E\x9A", "reading as Shift_JIS, from its meta element", "漢字"},
        {"<meta charset=iso-2022-kr><p>caf\xE9", "reading as windows-1252: no encoding declared", "café"},
    };
    for (const Case& c : cases) {
        // One document and one list serve all the pages, so the messages of the page before have
        // to go, or the count of exactly one below would take them in.
        reports.clear();
        const std::string out = FromBuffer(c.page);
        EXPECT_EQ(CountContaining(reports, c.info), 1u) << c.info;
        EXPECT_NE(out.find(c.text), std::string::npos) << c.info << "\n" << out;
        // Back to "auto" for the next page.
        EXPECT_STREQ(GetOptionEncodingWord(doc, OptInputEncoding), "auto");
    }
}

TEST_F(SniffedPageTest, BadBytesOfADeclaredEncodingAreErrorsOncePerRun) {
    // The page ends with status 2 and a positive error count, and its text is still checked, so
    // output is asked for in spite of errors.
    SetOptionByKeyText(doc, "force-output", "yes");
    const std::string out = FromBuffer("<meta charset=utf-8><p>a\xFF\xFE" "b\xC3\xA9" "c\x80");
    EXPECT_NE(out.find("a\xEF\xBF\xBD\xEF\xBF\xBD" "bé" "c\xEF\xBF\xBD"), std::string::npos) << out;
    EXPECT_EQ(CountContaining(reports, "the page's meta element declares UTF-8, but its bytes are not all valid UTF-8"), 1u);
    // Three bytes are replaced but only two runs are reported: FF FE stand together and count
    // once, and the 80 after the valid C3 A9 and the c starts a second run. The message about the
    // meta element comes once for the whole page.
    EXPECT_EQ(CountContaining(reports, "bytes not valid UTF-8 replaced by U+FFFD"), 2u);
    EXPECT_EQ(status, 2);
    EXPECT_GT(doc->errorCount, 0);
}

TEST_F(SniffedPageTest, TheMetaNamesWhatIsWritten) {
    // The metas are in the head, which the fixture's body-only setting would leave out of the
    // saved text.
    SetOptionByKeyText(doc, "show-body-only", "no");
    const std::string out = FromBuffer(
        "<html><head><meta charset=koi8-r><meta http-equiv=Content-Type content='text/html; charset=koi8-r'>"
        "<title>t</title></head><body><p>\xF0</p></body></html>");
    EXPECT_NE(out.find("<meta charset=\"utf-8\">"), std::string::npos) << out;
    EXPECT_NE(out.find("content='text/html; charset=utf-8'"), std::string::npos) << out;
    EXPECT_EQ(out.find("koi8"), std::string::npos) << out;
    // A label that already names what is written is left as it is.
    EXPECT_NE(FromBuffer("<html><head><meta charset=UTF8><title>t</title></head><body><p>\xC3\xA9</p></body></html>")
                  .find("<meta charset=\"UTF8\">"),
              std::string::npos);
}

TEST_F(SniffedPageTest, WrittenInItsOwnBuiltInEncodingItsBytesPassThrough) {
    // The page's encoding and the output's are the same here, so the four bytes must come out
    // unchanged. In the UTF-8 setting used by the other tests, the same bytes are written as 漢字 in
    // UTF-8.
    SetOptionByKeyText(doc, "output-encoding", "shiftjis");
    const std::string out = FromBuffer("<meta charset=shift_jis><p>\x8A\xBF\x8E\x9A");
    EXPECT_NE(out.find("\x8A\xBF\x8E\x9A"), std::string::npos) << out;
}

TEST_F(SniffedPageTest, MappedFileInSmallWindowsAndAOnceOnlySource) {
    // A declaration and sequences across window edges, and a no-declaration
    // page whose one bad byte lies in the last window.
    const std::string koi = std::string(40, ' ') + "<meta charset=koi8-r><p>" + std::string(10, '\xF0') + "\xD2";
    // The bad byte is the last of 3004, at offset 3003. In windows of 16 bytes that is the window
    // starting at 2992, so a check that stopped early would call the page UTF-8. In a window of
    // 4096 the whole file is there at once.
    const std::string latin = "<p>" + std::string(3000, 'a') + "\xE9";
    for (const std::string& page : {koi, latin}) {
        char name[] = "/tmp/plume-sniff-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
        close(fd);
        // The in-memory reading is the yardstick: the mapped file in both window sizes and the
        // callback source must each save exactly this text.
        const std::string expected = FromBuffer(page);
        for (uint32_t window : {16u, 4096u}) {
            StreamIn* in = NewStreamIn(doc, EncLatin1);
            ASSERT_EQ(NewMappedSourceWindow(&alloc, &in->source, open(name, O_RDONLY), window), 0);
            ParseStream(doc, in);
            // The mapping is released before the stream is deleted, because the source is a member
            // of the stream and goes with it.
            ReleaseMappedSource(&in->source, true);
            DeleteStreamIn(in);
            EXPECT_EQ(Saved(), expected) << "window " << window;
        }
        // Read through its callbacks, as a pipe is.
        struct Once {
            std::string bytes;
            size_t at = 0;
            static int Get(void* d) {
                auto* o = static_cast<Once*>(d);
                // The cast keeps bytes from 0x80 up positive. Where char is signed, 0xF0 would
                // otherwise come back as a negative number and could be taken for the end of the
                // stream.
                return o->at < o->bytes.size() ? static_cast<uint8_t>(o->bytes[o->at++]) : ByteEndOfStream;
            }
            // Steps back over the byte and ignores the value passed in, which is right only as
            // long as the byte given back is the one last read.
            static void Unget(void* d, uint8_t) { --static_cast<Once*>(d)->at; }
            static bool AtEnd(void* d) { return static_cast<Once*>(d)->at >= static_cast<Once*>(d)->bytes.size(); }
        } once{page};
        InputSource source;
        InitInputSource(&source, &once, Once::Get, Once::Unget, Once::AtEnd);
        ParseSource(doc, &source);
        EXPECT_EQ(Saved(), expected);
        unlink(name);
    }
    // The comparisons above only show that the ways of reading agree with one another. These two
    // lines pin down that they agree on the right text: ten F0 bytes are П and D2 is р in KOI8-R,
    // and the final E9 is é in windows-1252.
    EXPECT_NE(FromBuffer(koi).find("ППППППППППр"), std::string::npos);
    EXPECT_NE(FromBuffer(latin).find("aé"), std::string::npos);
}

}  // namespace
