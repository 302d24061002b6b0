// Runs of plain bytes: the tokeniser reads tag names, attribute names and
// values in bulk where the stream allows it, and must read exactly what the
// character-by-character path reads, with the same reports, positions and
// stream state, wherever a run starts or stops.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer-scan.h"
#include "lexer/lexer.h"
#include "io/mappedio.h"
#include "dict/node.h"
#include "io/streamio.h"
#include <plume/io.h>
#include <plume/plume.h>

namespace plume {
namespace {

using testing::DocumentTest;

// ---- Class tables ------------------------------------------------------------------

TEST(ScanClassesTest, AgreeWithTheCharacterLoops) {
    // Walks all 256 byte values and works out each class bit anew from the character predicates or
    // from the list of stopping characters. Bytes outside 0x21 to 0x7E belong to no class, so
    // blanks, control bytes and the bytes of multi-byte characters stop a run and are left to the
    // character path.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const auto b = static_cast<uint8_t>(c);
        const bool printable = c > 0x20 && c < 0x7F;
        EXPECT_EQ((ScanClasses[b] & ScanTagName) != 0, printable && IsNameCharacter(b));
        // The same bit is held against both the HTML and the XML name predicate: within printable
        // ASCII the two must agree, or one table could not serve both kinds of input.
        EXPECT_EQ((ScanClasses[b] & ScanTagName) != 0, printable && IsXmlNameCharacter(b));
        EXPECT_EQ((ScanClasses[b] & ScanAttrName) != 0,
                  printable && std::string("=><\"'/").find(char(b)) == std::string::npos);
        // Each quoted class leaves out its own closing quote but keeps the other one, so an
        // apostrophe passes in a double-quoted value. '&' and the backslash stop a run because
        // references and continued lines need more than copying.
        EXPECT_EQ((ScanClasses[b] & ScanValueDouble) != 0,
                  printable && std::string("\"<>&\\").find(char(b)) == std::string::npos);
        EXPECT_EQ((ScanClasses[b] & ScanValueSingle) != 0,
                  printable && std::string("'<>&\\").find(char(b)) == std::string::npos);
        // An unquoted value also stops at '/', which may be the start of the tag's end, and at
        // both quotes.
        EXPECT_EQ((ScanClasses[b] & ScanValueBare) != 0,
                  printable && std::string("><\"'/&\\").find(char(b)) == std::string::npos);
        EXPECT_EQ(ScanLower[b], ToLowerChar(b));
        // The maps join test and result in one lookup: 'Q' gives 'q' in the tag name map, and '<'
        // gives 0, which means stop. Attribute names use a map that keeps the case.
        EXPECT_EQ(ScanTagNameMaps.fold[b], (ScanClasses[b] & ScanTagName) ? ToLowerChar(b) : 0u);
        EXPECT_EQ(ScanAttrNameMaps.keep[b], (ScanClasses[b] & ScanAttrName) ? b : 0u);
    }
}

TEST(ScanClassesTest, QuotedBlocksStopAtTheFirstByteOfAnotherClass) {
    // Every position of the stopping byte in a block, for each kind of stop.
    for (char stop : {'"', '<', '>', '&', '\\', ' ', '\n', '\x7f', '\xc3'}) {
        // With 48 bytes of text and stops at 0 to 39, the stopping byte falls on each offset of a
        // block of 8 or 16 bytes, in the first block and in later ones.
        for (size_t at = 0; at < 40; ++at) {
            std::string text(48, 'x');
            text[at] = stop;
            char out[64] = {};
            char* o = out;
            const auto* p = reinterpret_cast<const uint8_t*>(text.data());
            const uint8_t* end = p + text.size();
            // The returned pointer rests on the stopping byte and the output pointer moves by the
            // same count. Only that many output bytes are compared; what lies beyond them in the
            // array does not matter.
            const uint8_t* q = CopyQuotedBlocks(p, end, o, '"');
            const size_t taken = static_cast<size_t>(q - p);
            EXPECT_EQ(taken, at) << int(stop) << " at " << at;
            EXPECT_EQ(static_cast<size_t>(o - out), taken);
            EXPECT_EQ(std::string(out, taken), text.substr(0, taken));
        }
    }
    // The other quote is an ordinary byte.
    std::string text(32, '\'');
    char out[48];
    char* o = out;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(CopyQuotedBlocks(p, p + text.size(), o, '"'), p + 32);
}

// ---- The stream side: taking bytes in bulk ------------------------------------------

class ScanStreamTest : public DocumentTest {
protected:
    // The caller's text must outlive the stream, since the buffer only points at its bytes.
    // doc->docIn is left as it was; a test that needs the stream there installs it and puts the
    // old one back.
    StreamIn* Open(Buffer* buffer, std::string& text) {
        BufferInitWithAllocator(buffer, doc->allocator);
        BufferAttach(buffer, text.data(), static_cast<uint32_t>(text.size()));
        return NewBufferStreamIn(doc, buffer, EncUtf8);
    }
};

// Reading `warm` characters and then taking `n` in bulk leaves line, column
// and ring as `warm + n` single reads; giving back up to a ring-full
// afterwards restores the same columns either way.
TEST_F(ScanStreamTest, BulkTakeLeavesTheStreamAsSingleReads) {
    // The counts gather on both sides of 64, so that the sum crosses it at different moments: 62 +
    // 3 does so during the bulk take, 65 + 0 already in the warm-up.
    for (uint32_t warm : {0u, 1u, 6u, 30u, 62u, 63u, 64u, 65u, 100u}) {
        for (uint32_t n : {0u, 1u, 3u, 4u, 5u, 57u, 58u, 63u, 64u, 65u, 130u}) {
            SCOPED_TRACE(std::to_string(warm) + "+" + std::to_string(n));
            // The warm-up reads cross a line feed; the bytes taken in bulk
            // never hold one.
            std::string text(warm, 'w');
            if (warm > 1) text[warm / 2] = '\n';
            // 300 letters cover the largest take of 130 and the reads at the end. As the letters
            // run through the alphabet, a byte skipped or taken twice shows up as a different
            // character.
            for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
            Buffer one{}, bulk{};
            StreamIn* a = Open(&one, text);
            StreamIn* b = Open(&bulk, text);
            for (uint32_t i = 0; i < warm; ++i) {
                ReadStreamChar(a);
                ReadStreamChar(b);
            }
            for (uint32_t i = 0; i < n; ++i) ReadStreamChar(a);
            StreamIn* saved = doc->docIn;
            // The window calls work on doc->docIn, so the bulk stream has to be installed there
            // while they run.
            doc->docIn = b;
            const ScanWindow w = OpenScanWindow(doc);
            // The next line adds n to this pointer, so a missing window must end the test here.
            ASSERT_NE(w.next, nullptr);
            TakeScannedBytes(doc, w, w.next + n);
            doc->docIn = saved;
            EXPECT_EQ(a->line, b->line);
            EXPECT_EQ(a->column, b->column);
            EXPECT_EQ(a->ringTop, b->ringTop);
            EXPECT_EQ(a->ringBottom, b->ringBottom);
            for (int back = 0; back < 70; ++back) {
                UngetStreamChar('x', a);
                UngetStreamChar('x', b);
                ASSERT_EQ(a->column, b->column) << "after giving back " << back + 1;
                ASSERT_EQ(a->line, b->line);
            }
            // 80 reads are more than the 70 characters given back, so the last ones come from the
            // buffer again and prove that both streams stand at the same byte.
            for (int again = 0; again < 80; ++again) {
                ASSERT_EQ(ReadStreamChar(a), ReadStreamChar(b));
                ASSERT_EQ(a->column, b->column);
            }
            DeleteStreamIn(a);
            DeleteStreamIn(b);
            BufferDetach(&one);
            BufferDetach(&bulk);
        }
    }
}

// A window may be offered only when the next character would come straight from the source bytes.
// Each part puts the stream into a state where that fails, and PeekScanByte must then answer -1 as
// well.
TEST_F(ScanStreamTest, NoWindowWhileTheStreamHasCharactersOfItsOwn) {
    std::string text = "abc\tdef";
    Buffer buffer{};
    StreamIn* s = Open(&buffer, text);
    StreamIn* saved = doc->docIn;
    doc->docIn = s;
    EXPECT_NE(OpenScanWindow(doc).next, nullptr);
    EXPECT_EQ(PeekScanByte(doc), 'a');
    EXPECT_EQ(s->column, 1);  // nothing read
    const Char c = ReadStreamChar(s);
    UngetStreamChar(c, s);  // pushed back
    EXPECT_EQ(OpenScanWindow(doc).next, nullptr);
    EXPECT_EQ(PeekScanByte(doc), -1);
    // The first of these reads returns the pushed-back 'a', so the fourth one reaches the tab.
    for (int i = 0; i < 4; ++i) ReadStreamChar(s);  // "abc" and the tab's first space
    EXPECT_EQ(OpenScanWindow(doc).next, nullptr) << "tab still being expanded";
    EXPECT_EQ(PeekScanByte(doc), -1);
    doc->docIn = saved;
    DeleteStreamIn(s);
    BufferDetach(&buffer);

    // An encoding whose ASCII is not itself never offers a window.
    Buffer wide{};
    BufferInitWithAllocator(&wide, doc->allocator);
    // In this encoding each letter is followed by a zero byte, which a bulk take would pass on as
    // a character.
    char wideBytes[] = {'a', 0, 'b', 0};
    BufferAttach(&wide, wideBytes, 4);
    StreamIn* u = NewBufferStreamIn(doc, &wide, EncUtf16le);
    doc->docIn = u;
    EXPECT_EQ(OpenScanWindow(doc).next, nullptr);
    doc->docIn = saved;
    DeleteStreamIn(u);
    BufferDetach(&wide);
}

// ---- The tokeniser: bulk and single reads agree --------------------------------------

int OneByteGet(void* d) {
    // The cookie is a pair of the text and the index of the next byte. The cast to uint8_t keeps a
    // byte such as 0xC3 at 195; as a negative char it could be mistaken for the -1 that means the
    // end.
    auto* s = static_cast<std::pair<const std::string*, size_t>*>(d);
    return s->second < s->first->size() ? static_cast<uint8_t>((*s->first)[s->second++]) : -1;
}
// Only the index moves back, because the text still holds the byte; at least one byte must have
// been read before.
void OneByteUnget(void* d, uint8_t) { --static_cast<std::pair<const std::string*, size_t>*>(d)->second; }
bool OneByteAtEnd(void* d) {
    auto* s = static_cast<std::pair<const std::string*, size_t>*>(d);
    return s->second >= s->first->size();
}

// Level, line and column go into the text along with the message, so a report with the right words
// at the wrong place still makes two runs differ.
bool Capture(Document* doc, int32_t level, uint32_t line, uint32_t column, const char* message) {
    static_cast<std::string*>(doc->clientData)
        ->append(std::to_string(level) + "@" + std::to_string(line) + ":" + std::to_string(column) + " " +
                 message + "\n");
    return false;
}

// OneByte hands out its input through callbacks, one byte per call, and serves as the reference.
// The two mapped sources differ in the size of their window, 8 or 16 bytes.
enum class Source { Buffer, Mapped8, Mapped16, OneByte };

class ScanLexTest : public DocumentTest {
protected:
    // Every token with its attributes and the stream position after it,
    // then the reports with their positions.
    std::string Lex(const std::string& input, Source how, bool xml, bool literal) {
        // A Document of its own each time: report counts and limits start afresh.
        Document* d = NewDocument();
        SetBoolValue(d, OptInputXml, xml);
        SetBoolValue(d, OptLiteralAttributes, literal);
        std::string out;
        d->reportFilter = Capture;
        d->clientData = &out;
        std::string copy = input;  // a Buffer holds writable bytes
        Buffer buffer{};
        InputSource source{};
        std::pair<const std::string*, size_t> bytes{&input, 0};
        std::string path;
        if (how == Source::Buffer) {
            BufferInitWithAllocator(&buffer, d->allocator);
            BufferAttach(&buffer, copy.data(), static_cast<uint32_t>(copy.size()));
            d->docIn = NewBufferStreamIn(d, &buffer, EncUtf8);
        } else if (how == Source::OneByte) {
            InitInputSource(&source, &bytes, OneByteGet, OneByteUnget, OneByteAtEnd);
            d->docIn = NewSourceStreamIn(d, &source, EncUtf8);
        } else {
            // Windows this small make names and values run over a window's edge again and again,
            // where a bulk read has to stop and go on.
            char name[] = "/tmp/plume-scan-XXXXXX";
            const int fd = mkstemp(name);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
            close(fd);
            path = name;
            EXPECT_EQ(NewMappedSourceWindow(d->allocator, &source, open(name, O_RDONLY),
                                            how == Source::Mapped8 ? 8 : 16),
                      0);
            d->docIn = NewSourceStreamIn(d, &source, EncUtf8);
        }
        d->lexer = CreateLexer(d);
        std::string tokens;
        std::vector<Node*> held;
        // The bound turns a tokeniser that never reaches the end into a failed comparison instead
        // of a hanging test.
        for (int guard = 0; guard < 1000; ++guard) {
            Node* token = NextToken(d, LexModeMixed);
            if (token == nullptr) break;
            tokens += std::to_string(token->type) + " " + (token->elementName ? token->elementName : "") + " [" +
                      std::string(d->lexer->text + token->textStart, token->textEnd - token->textStart) + "]";
            // Missing parts are written as '~', which keeps a null value apart from an empty one:
            // nowrap without a value gives nowrap=~~, while a="" gives a=" with nothing after it.
            for (const AttrValue* a = token->attributes; a; a = a->next) {
                tokens += " " + std::string(a->name ? a->name : "~") + "=" + char(a->quote ? a->quote : '~') +
                          (a->value ? a->value : "~") + (a->aspNode ? " <%>" : "") + (a->phpNode ? " <?>" : "");
            }
            tokens += " @" + std::to_string(StreamLine(d)) + ":" + std::to_string(StreamColumn(d)) + "\n";
            held.push_back(token);
        }
        for (Node* token : held) ReleaseNodeChain(d, token);
        ReleaseLexer(d);
        // The source is released through the stream's own record and not the local one, so this
        // has to come before the stream is deleted. The file on disk is unlinked only after that.
        if (how == Source::Mapped8 || how == Source::Mapped16) ReleaseMappedSource(&d->docIn->source, true);
        DeleteStreamIn(d->docIn);
        d->docIn = nullptr;
        if (how == Source::Buffer) BufferDetach(&buffer);
        if (!path.empty()) unlink(path.c_str());
        ReleaseDocument(d);
        ForgetDocument(d);
        return tokens + out;
    }
};

TEST_F(ScanLexTest, BulkReadsAgreeWithSingleReads) {
    // The URL and the run of words are far longer than either mapped window, and the double blanks
    // in the title mix white space handling with bulk copying.
    const std::string longUrl = "http://example.org/" + std::string(150, 'p') + "/index.html?a=1;b=2";
    std::string spaced;
    for (int i = 0; i < 12; ++i) spaced += "word" + std::to_string(i) + "  ";
    const std::vector<std::string> inputs = {
        "<a href=\"x.html\" class=\"b c\">t</a>",
        "<IMG SRC = 'p.png'   ALT=\"  two  spaces  \" width=10 height=20/>",
        "<p title=\"line\nbreak\ttab\" id=x>\n<p\tclass=\"a\"\tid='b'>",
        "<p title=\"caf\xC3\xA9\" data-x=\"\xE2\x82\xAC euro\" \xC3\xA9t\xC3\xA9=1>",
        "<a href=\"a  b\">u</a><a href=\"a\nb\">v</a><a href=\"a\\\nb\">w</a>",
        "<td   nowrap   ><br/><input value=a/><input value=a/ ><a href=x/>",
        "<a title=\"&amp;&lt;x&#65;&#x42;&bogus;&amp\" href='?a=1&b=2'>a &nbsp; b &copy c &#; d&#xZ; &</a>",
        "<a href=\"" + longUrl + "\" title=\"" + spaced + "\">" + longUrl + "</a>",
        "<p\r\nclass=\"a\"\r>x\r\n<p CLASS=\"A\r\nB\">",
        "<p a=\"x\" b='y' c=z d e = \"f\" g= h i =j>",
        "<div  class=\"x\"  <p>t</p><a href=\"x\" \"y\">z</a><a =x><a name-\"x\">",
        "<a href=\"<%=x%>\" b=<?php y ?>><p <% x %> c=1><p <?php z ?>>",
        "<H1>x</H1 ><xml:ns-a.b_c d.e:f-g_h=\"1\"></xml:ns-a.b_c>",
        "<p a=\"x\"b=\"y\"c='z'/><p a=\"unterminated>",
        "<p a='it''s' b=\"say \"hi\"\">",
        "<p " + std::string(70, 'n') + "=\"" + std::string(70, 'v') + "\" " + std::string(17, 'M') + ">",
    };
    for (const std::string& input : inputs) {
        for (bool xml : {false, true}) {
            for (bool literal : {false, true}) {
                SCOPED_TRACE(input + (xml ? " xml" : "") + (literal ? " literal" : ""));
                // The expected text comes from the single-byte source and is not written out here,
                // so this test proves that the paths agree, not that the tokens are right. Each
                // input is compared twelve times: three sources under four option settings.
                const std::string expected = Lex(input, Source::OneByte, xml, literal);
                EXPECT_EQ(Lex(input, Source::Buffer, xml, literal), expected);
                EXPECT_EQ(Lex(input, Source::Mapped8, xml, literal), expected);
                EXPECT_EQ(Lex(input, Source::Mapped16, xml, literal), expected);
            }
        }
    }
}

// Every prefix of a tag ends the input somewhere inside a name, a value or
// a reference: the bulk reads must stop there as the single reads do.
TEST_F(ScanLexTest, InputEndingInsideARun) {
    // The prefixes start at one byte, a lone '<'. At 20 bytes, for instance, the input ends in
    // "&am", in the middle of the reference.
    const std::string tag = "<Tag Name=\"va lue&amp;x\" b=bare c='q'>";
    for (size_t n = 1; n <= tag.size(); ++n) {
        const std::string input = tag.substr(0, n);
        SCOPED_TRACE(input);
        const std::string expected = Lex(input, Source::OneByte, false, false);
        EXPECT_EQ(Lex(input, Source::Buffer, false, false), expected);
        EXPECT_EQ(Lex(input, Source::Mapped8, false, false), expected);
    }
}

}  // namespace
}  // namespace plume
