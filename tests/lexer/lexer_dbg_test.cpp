// The token trace: the exact lines on standard output with the trace on,
// nothing with it off, and where each token is said to come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_allocator.h"
#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/istack.h"
#include "lexer/lexer-dbg.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "io/streamio.h"
#include <plume/io.h>
#include <plume/trace.h>

namespace plume {
namespace {

using testing::DocumentTest;

// Answers false to every report; the tests here look only at what the trace writes.
bool Silence(Document*, int32_t, uint32_t, uint32_t, const char*) { return false; }

class TraceTest : public DocumentTest {
protected:
    // The input is copied into a member because the buffer is attached to its bytes and the stream
    // reads them for the rest of the test. The trace goes on last, after the stream and lexer
    // exist.
    void Start(const std::string& input) {
        input_ = input;
        BufferInitWithAllocator(&buffer_, doc->allocator);
        BufferAttach(&buffer_, input_.data(), static_cast<uint32_t>(input_.size()));
        doc->docIn = NewBufferStreamIn(doc, &buffer_, EncUtf8);
        doc->lexer = CreateLexer(doc);
        doc->reportFilter = Silence;
        SetTraceFlags(TraceTokens);
    }
    // SetTraceFlags takes no Document, so the setting would carry over into the next test if it
    // were not cleared. The tokens go while their Document is still alive, and docIn is nulled so
    // the base fixture does not meet a deleted stream.
    void TearDown() override {
        SetTraceFlags(0);
        for (Node* n : held_) ReleaseNodeChain(doc, n);
        if (doc->docIn) DeleteStreamIn(doc->docIn);
        doc->docIn = nullptr;
        BufferDetach(&buffer_);
        DocumentTest::TearDown();
    }
    // The trace lines printed while reading `count` tokens in `mode`.
    std::string Trace(int count, LexMode mode = LexModeMixed) {
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) Keep(NextTokenTraced(doc, mode));
        return ::testing::internal::GetCapturedStdout();
    }
    // Records a token for release at teardown and hands it on, null included. A pushed-back token
    // comes out of the lexer again as the same pointer, and the search through held_ keeps it from
    // being released twice.
    Node* Keep(Node* n) {
        if (n && (held_.empty() || held_.back() != n)) {
            bool seen = false;
            for (Node* h : held_) seen = seen || h == n;
            if (!seen) held_.push_back(n);
        }
        return n;
    }

private:
    std::string input_;
    Buffer buffer_{};
    std::vector<Node*> held_;
};

TEST_F(TraceTest, TagsTextAndEndOfInput) {
    // Pre mode keeps the line feed inside the text, and the trace shows it in caret form: byte 10
    // plus 64 is 'J'. The fourth read meets the end of input and gives the null line.
    Start("<p>a\nb</b>");
    EXPECT_EQ(Trace(4, LexModePre),
              "StartTag     = <p>, src=FromStream\n"
              "TextNode     = <=a^Jb=>, src=FromStream\n"
              "EndTag       = </b>, src=FromStream\n"
              "NULL node ... ... ... ... src=FromStream\n");
}

TEST_F(TraceTest, NothingPrintedWhenTheTraceIsOff) {
    Start("<p>x</p>");
    SetTraceFlags(0);
    EXPECT_EQ(Trace(4), "");
}

TEST_F(TraceTest, PushedBackAndRawTextSources) {
    Start("<script>x</script>");
    Node* script = Keep(NextToken(doc, LexModeMixed));
    PushBackToken(doc);
    EXPECT_EQ(TokenSourceName(doc, LexModeMixed), std::string("lexer->token"));
    EXPECT_EQ(Trace(1), "StartTag     = <script>, src=lexer->token\n");
    // The raw text belongs to the element in lexer->parent, so it is set before the read.
    doc->lexer->parent = script;
    EXPECT_EQ(Trace(1, LexModeRawText), "TextNode     = <=x=>, src=GetCDATA\n");
}

TEST_F(TraceTest, ReopenedInlineElement) {
    Start("<b>x");
    Node* b = Keep(NextToken(doc, LexModeMixed));
    PushOpenInline(doc, b);
    // One entry was pushed, so one is scheduled; the next read then gives an inserted start tag
    // ahead of the x still waiting in the stream.
    ASSERT_EQ(ScheduleReopen(doc, nullptr), 1);
    EXPECT_EQ(Trace(1), "StartTag     = <b>, src=token:InsertedToken\n");
    PopInlineEntry(doc);
}

// The trace line of a comment shows "=blank=" (comments carry no text in
// the buffer-text sense); its excerpt itself is the usual one.
TEST_F(TraceTest, CommentsPrintBlankButHaveAnExcerpt) {
    const std::string sixtyFour(64, 'c');
    Start("<!--" + sixtyFour + "-->");
    ::testing::internal::CaptureStdout();
    Node* comment = Keep(NextTokenTraced(doc, LexModeMixed));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "CommentTag   = <=blank=>, src=FromStream\n");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(std::string(TokenTextExcerpt(doc, comment)), "=" + sixtyFour + "...");
}

TEST(TraceText, ExcerptLimitsAndControlBytes) {
    ::plume::testing::CountingAllocator a;
    Document* d = CreateDocumentWithAllocator(&a);
    d->lexer = CreateLexer(d);
    Lexer* lx = d->lexer;
    // Adds the text at the end of the lexer's buffer and points a stack node at just that range,
    // so one excerpt does not run into the next.
    auto excerpt = [&](const std::string& text) {
        uint32_t start = lx->textSize;
        for (char c : text) AppendTextByte(lx, static_cast<uint8_t>(c));
        Node n{};
        n.type = CommentTag;
        n.textStart = start;
        n.textEnd = lx->textSize;
        return std::string(TokenTextExcerpt(d, &n));
    };
    // 64 bytes are shown whole but end in dots, 65 give 60 bytes and a closing '=', and 63 are
    // shown whole between two '=' signs.
    EXPECT_EQ(excerpt(std::string(64, 'x')), "=" + std::string(64, 'x') + "...");
    EXPECT_EQ(excerpt(std::string(65, 'y')), "=" + std::string(60, 'y') + "=");
    EXPECT_EQ(excerpt(std::string(63, 'z')), "=" + std::string(63, 'z') + "=");
    EXPECT_EQ(excerpt("\t\x01"), "=^I^A=");
    EXPECT_EQ(excerpt(""), "==");
    Node bad{};
    // A type without a name of its own gets the fallback. Known names are padded to 12 characters,
    // as TextNode with its four blanks, which lines up the '=' signs of the trace.
    bad.type = static_cast<NodeType>(99);
    EXPECT_EQ(std::string(NodeTypeName(&bad)), "<uncased>");
    Node text{};
    text.type = TextNode;
    EXPECT_EQ(std::string(NodeTypeName(&text)), "TextNode    ");
    ReleaseDocument(d);
    EXPECT_EQ(a.LiveBlocks(), 0u);
}

TEST(TraceText, DumpTokenWithoutSource) {
    ::plume::testing::CountingAllocator a;
    Document* d = CreateDocumentWithAllocator(&a);
    // A node of the Document's: its name is a record of the Document's pool.
    Node& n = *CreateNode(d, nullptr);
    n.type = StartTag;
    SetElementName(d, &n, "em");
    SetTraceFlags(TraceTokens);
    ::testing::internal::CaptureStdout();
    // With a null source the node's line has no source part, while the null-node line still prints
    // one, as question marks.
    DumpToken(d, &n, nullptr);
    DumpToken(d, nullptr, nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    SetTraceFlags(0);
    EXPECT_EQ(out, "StartTag     = <em>\nNULL node ... ... ... ... src=???\n");
    ReleaseNodeChain(d, &n);
    ReleaseDocument(d);
    EXPECT_EQ(a.LiveBlocks(), 0u);
}

}  // namespace
}  // namespace plume
