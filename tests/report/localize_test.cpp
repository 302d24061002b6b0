// The message catalogue, bounded formatting, node descriptions, and the
// report path: prefixes, level words, counting, limits, the filter, and the
// characters that reach a redirected report stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <plume/plume.h>
#include "support/counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "io/streamio.h"
#include "support/report_capture.h"
#include <plume/io.h>

using namespace plume;

namespace {

// ---- Catalogue ------------------------------------------------------------------

const char* LevelName(ReportLevel level) {
    // Spells the levels as the second column of the fixture does. These are not the words of the
    // reports, which end in a colon and a space and write panic in lower case. There is no default
    // label, so a compiler can warn when a new level is not handled.
    switch (level) {
        case LevelInfo: return "Info";
        case LevelWarning: return "Warning";
        case LevelConfig: return "Config";
        case LevelAccess: return "Access";
        case LevelError: return "Error";
        case LevelDocument: return "Document";
        case LevelPanic: return "Panic";
    }
    // Reached only for a value outside the listed levels; the mark then fails the comparison with
    // the fixture.
    return "?";
}

// One line of the fixture, holding its own copies of the strings, as the line buffer is reused
// while reading.
struct CatalogueRow {
    uint32_t code;
    std::string level;
    std::string text;
};

// Reads the expected catalogue in file order, which matters because the rows are compared by
// position. If the file can't be opened the result is empty, and the size check in the test
// reports it.
std::vector<CatalogueRow> ReadCatalogueFixture() {
    std::ifstream in(PLUME_TEST_DATA "/localize/catalogue.tsv");
    std::vector<CatalogueRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find('\t');
        size_t b = line.find('\t', a + 1);
        rows.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, a))),
                        line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return rows;
}

TEST(Catalogue, EveryRowWithItsLevelAndText) {
    std::vector<CatalogueRow> expected = ReadCatalogueFixture();
    ASSERT_EQ(expected.size(), 221u);  // 210 original rows, the depth-cap warning, the two obsolete
                                       // warnings, the seven encoding findings, a failed write
    ASSERT_EQ(MessageTableRows, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Rows are compared by position and not through the lookup, because a code can have more
        // than one row and the lookup would only reach the first.
        const MessageDef& m = MessageTable[i];
        EXPECT_EQ(m.code, expected[i].code) << "row " << i;
        EXPECT_EQ(LevelName(m.level), expected[i].level) << "code " << m.code;
        EXPECT_STREQ(m.format, expected[i].text.c_str()) << "code " << m.code;
    }
    // One row past the count closes the table, with code 0 and no text.
    EXPECT_EQ(MessageTable[MessageTableRows].code, 0u);
    EXPECT_EQ(MessageTable[MessageTableRows].format, nullptr);
}

TEST(Catalogue, Lookup) {
    // Codes without a row, among them 0, which is the code of the closing row and must still be
    // answered with null.
    for (uint32_t missing : {0u, 43u, 67u, 81u, 90u, 1006u, 1132u, 3000u}) {
        EXPECT_EQ(FindMessageFormat(missing), nullptr) << missing;
    }
    EXPECT_STREQ(FindMessageFormat(6), "missing </%s>");
    EXPECT_STREQ(FindMessageFormat(24), FindMessageFormat(85));
    EXPECT_EQ(FindMessageLevel(13), LevelWarning);  // the first of its two rows
    EXPECT_EQ(FindMessageLevel(89), LevelInfo);
    EXPECT_EQ(FindMessageLevel(1131), LevelAccess);
    EXPECT_STREQ(FindMessageFormat(MessageTooDeeplyNested),
                 "too deeply nested: %s kept at nesting depth 512");
    // Codes ascend, so the catalogue reads like the list it mirrors.
    for (size_t i = 1; i < MessageTableRows; ++i) {
        // Equal neighbours are allowed, since code 13 has two rows.
        EXPECT_LE(MessageTable[i - 1].code, MessageTable[i].code) << i;
    }
}

TEST(Catalogue, LevelWords) {
    // Indexed by the numeric value of the level, so the order here must be that of the
    // enumeration, with LevelInfo at 0.
    const char* words[] = {"Info: ", "Warning: ", "Config: ", "Access: ",
                           "Error: ", "Document: ", "panic: "};
    for (int level = LevelInfo; level <= LevelPanic; ++level) {
        EXPECT_STREQ(ReportLevelWord(static_cast<ReportLevel>(level)), words[level]);
    }
}

// ---- Formatting --------------------------------------------------------------------

TEST(FormatReportText, ConversionsAndAbsentText) {
    char buf[128];
    const char* volatile none = nullptr;  // opaque, so the format check sees no null literal
    FormatReportText(buf, sizeof buf, "line %d column %d - ", 12, 5);
    EXPECT_STREQ(buf, "line 12 column 5 - ");
    // The width of 4 is a minimum: 0xE9 is padded to 00E9, while 0x1F600 keeps its five digits.
    FormatReportText(buf, sizeof buf, "U+%04X U+%04X", 0xE9u, 0x1F600u);
    EXPECT_STREQ(buf, "U+00E9 U+1F600");
    // An absent text is written as NULL, which the standard functions don't promise for a null
    // pointer.
    FormatReportText(buf, sizeof buf, "<%s> and %s", none, none);
    EXPECT_STREQ(buf, "<NULL> and NULL");
    FormatReportText(buf, sizeof buf, "%d%% sure", 100);
    EXPECT_STREQ(buf, "100% sure");
    // Width, left alignment and precision must still work on text: two characters padded to four
    // on either side, and three cut to one.
    FormatReportText(buf, sizeof buf, "[%4s] [%-4s] [%.1s]", "ab", "ab", "abc");
    EXPECT_STREQ(buf, "[  ab] [ab  ] [a]");
    FormatReportText(buf, sizeof buf, "%lu %ld %x %o", 4294967295ul, -7l, 255u, 15u);
    EXPECT_STREQ(buf, "4294967295 -7 ff 17");
    // The star takes its width from the arguments, so 5 is used up before the first 42. Losing
    // count there would shift every later argument.
    FormatReportText(buf, sizeof buf, "[%*d] [%05d] [%zu]", 5, 42, 42, size_t{9});
    EXPECT_STREQ(buf, "[   42] [00042] [9]");
    FormatReportText(buf, sizeof buf, "%c %.2f", 'x', 2.5);
    EXPECT_STREQ(buf, "x 2.50");
}

// The plain "%s" and "%d" are written without the runtime; at every size of
// the area (so at every cut) they must give what the runtime gives.
TEST(FormatReportText, PlainConversionsMatchTheRuntimeAtEveryCut) {
    struct Case {
        const char* format;  // a %s, then a %d
        const char* text;
        int number;
    };
    // The second row pairs an empty text with the smallest int, written as a subtraction because
    // the literal 2147483648 doesn't fit an int. The third has the largest int.
    const Case cases[] = {
        {"line %s column %d - ", "12", 0},
        {"%s%d", "", -2147483647 - 1},
        {"<%s> %d!", "table", 2147483647},
        {"%s:%d", "xy", -40},
    };
    for (const Case& c : cases) {
        for (size_t size = 1; size <= 40; ++size) {
            char want[64];
            char got[64];
            // snprintf gives the reference result. The texts are plain ASCII, so the rule about
            // not splitting a character can't make the two differ.
            std::snprintf(want, size, c.format, c.text, c.number);
            FormatReportText(got, size, c.format, c.text, c.number);
            EXPECT_STREQ(got, want) << c.format << " in " << size;
        }
    }
}

TEST(FormatReportText, BoundedAndNeverSplitsACharacter) {
    std::string longName(5000, 'n');
    char buf[ReportMessageSize];
    size_t n = FormatReportText(buf, sizeof buf, "missing </%s>", longName.c_str());
    // The result is the length actually stored, not the length that the full text would have had,
    // as snprintf would return.
    EXPECT_EQ(n, ReportMessageSize - 1);
    EXPECT_EQ(std::strlen(buf), ReportMessageSize - 1);

    // Cut in the middle of a two-byte character: the partial byte goes.
    char small[8];
    // Six letters leave one byte, enough for just the first half of the two-byte character, so
    // that half is dropped and six bytes remain.
    n = FormatReportText(small, sizeof small, "%s", "abcdef\xC3\xA9");
    EXPECT_STREQ(small, "abcdef");
    // Cut right after a whole character: it stays.
    n = FormatReportText(small, sizeof small, "%s", "abcde\xC3\xA9xyz");
    EXPECT_STREQ(small, "abcde\xC3\xA9");
    // Cut inside a four-byte character.
    n = FormatReportText(small, sizeof small, "%s", "abcd\xF0\x9F\x98\x80");
    EXPECT_STREQ(small, "abcd");
    // The smallest area still ends in a terminator.
    char one[1] = {'x'};
    EXPECT_EQ(FormatReportText(one, 1, "%s", "abc"), 0u);
    EXPECT_EQ(one[0], 0);
}

TEST(FormatDecimal, Digits) {
    char buf[DecimalSize];
    // The last value is the largest 32-bit number. Its ten digits and the terminator are the most
    // that the area has to hold.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {147, "147"}, {1000000, "1000000"}, {4294967295u, "4294967295"}};
    for (auto& [value, want] : cases) {
        FormatDecimal(value, buf);
        EXPECT_STREQ(buf, want);
    }
}

// Nodes to describe and report at. A name is a record of a Document's pool,
// so the nodes come from a scratch Document of the test program's (the
// reports themselves go through each test's own Document); it goes, with
// every node made, when the program's tests are done.
class ScratchNodes : public ::testing::Environment {
public:
    static Node& Make(NodeType type, const char* name, uint32_t line, uint32_t column) {
        // The Document is made on the first request, so a run that needs no node doesn't create it
        // here.
        if (doc_ == nullptr) doc_ = CreateDocument();
        Node& n = *CreateNode(doc_, nullptr);
        n.type = type;
        // The name may be null, as for text and document type nodes. It is set through the scratch
        // Document because that is where the name is kept.
        SetElementName(doc_, &n, name);
        n.line = line;
        n.column = column;
        // Remembered for TearDown. The reference returned to the test stays valid until then, even
        // after the test itself has ended.
        made_.push_back(&n);
        return n;
    }
    void TearDown() override {
        // Nodes go before the Document, since their names and the release itself depend on it. The
        // pointers are cleared afterwards so that nothing refers to released nodes.
        for (Node* n : made_) ReleaseNodeChain(doc_, n);
        made_.clear();
        ReleaseDocument(doc_);
        doc_ = nullptr;
    }

private:
    static inline Document* doc_ = nullptr;
    static inline std::vector<Node*> made_;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and calls its TearDown after the last test. The variable exists only to make the call
// happen, hence the attribute.
[[maybe_unused]] ::testing::Environment* const scratchNodes = ::testing::AddGlobalTestEnvironment(new ScratchNodes);

// Line and column default to 0, the unknown position, so reports at such a node carry no position
// prefix.
Node& NamedNode(NodeType type, const char* name, uint32_t line = 0, uint32_t column = 0) {
    return ScratchNodes::Make(type, name, line, column);
}

TEST(DescribeNode, EveryKind) {
    struct Case { NodeType type; const char* name; const char* want; };
    // An empty element is described like a start tag. Comment and ASP nodes give an empty text,
    // and a processing instruction gives its bare name without brackets.
    const Case cases[] = {
        {StartTag, "b", "<b>"},         {StartEndTag, "br", "<br>"},
        {EndTag, "table", "</table>"},  {DocTypeTag, nullptr, "<!DOCTYPE>"},
        {TextNode, nullptr, "plain text"}, {XmlDecl, nullptr, "XML declaration"},
        {CommentTag, nullptr, ""},      {ProcInsTag, "xml-stylesheet", "xml-stylesheet"},
        {AspTag, nullptr, ""},
    };
    char buf[NodeDescriptionSize];
    for (const Case& c : cases) {
        Node& n = NamedNode(c.type, c.name);
        DescribeNode(&n, buf, sizeof buf);
        EXPECT_STREQ(buf, c.want) << c.type;
    }
    DescribeNode(nullptr, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    // Into a small area the description is cut; the reports size theirs to
    // hold it whole.
    std::string longName(100, 'q');
    Node& n = NamedNode(StartTag, longName.c_str());
    char small[64];
    DescribeNode(&n, small, sizeof small);
    // The area of 64 is filled up to the last byte, which holds the terminator.
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    // The size includes the terminator: a 100-character name, the two brackets and one more byte
    // make 103.
    EXPECT_EQ(DescriptionSize(&n), longName.size() + 3);
}

// ---- The report path ----------------------------------------------------------------

// A Document (counting allocator: the work areas of every report must be
// freed) whose reports land in `out`, encoded in the given encoding with LF
// line ends.
class ReportTest : public plume::testing::ReportStreamTest {
protected:
    // The redirection needs the Document made by the base SetUp, so it comes last, after the null
    // check.
    void SetUp() override {
        ReportStreamTest::SetUp();
        ASSERT_NE(doc, nullptr);
        Redirect(EncUtf8);
    }

    void Redirect(EncodingId encoding) { RedirectReports(encoding, NewlineLF); }
};

TEST_F(ReportTest, PositionPrefixForms) {
    Node& b = NamedNode(StartTag, "b", 12, 5);
    // The arguments are the Document, the element concerned, the node met (here none) and the
    // message number.
    ReportStructureWarning(doc, &b, nullptr, 6);
    EXPECT_EQ(Take(), "line 12 column 5 - Warning: missing </b>\n");

    // gnu-emacs without a file name keeps the line form.
    SetOptionBool(doc, OptGnuEmacs, true);
    ReportStructureWarning(doc, &b, nullptr, 6);
    EXPECT_EQ(Take(), "line 12 column 5 - Warning: missing </b>\n");
    // An empty file name counts as no file name, so the line form stays.
    SetOptionText(doc, OptGnuEmacsFile, "");
    ReportStructureWarning(doc, &b, nullptr, 6);
    EXPECT_EQ(Take(), "line 12 column 5 - Warning: missing </b>\n");
    SetOptionText(doc, OptGnuEmacsFile, "page.html");
    ReportStructureWarning(doc, &b, nullptr, 6);
    EXPECT_EQ(Take(), "page.html:12:5: Warning: missing </b>\n");

    // An unknown line or column gives no prefix at all.
    Node& noLine = NamedNode(StartTag, "b", 0, 5);
    Node& noColumn = NamedNode(StartTag, "b", 3, 0);
    ReportStructureWarning(doc, &noLine, nullptr, 6);
    ReportStructureWarning(doc, &noColumn, nullptr, 6);
    EXPECT_EQ(Take(), "Warning: missing </b>\nWarning: missing </b>\n");
    // No node and no Lexer: no position either.
    ReportStructureWarning(doc, nullptr, nullptr, 17);
    EXPECT_EQ(Take(), "Warning: inserting missing 'title' element\n");
}

// A report is written whole however long its parts: the file name of the
// prefix, the element name of a description, the message. Only a text past
// the bound is cut, at a character boundary, and says so.
TEST_F(ReportTest, LongReportsAreWrittenWhole) {
    std::string file(3000, 'f');
    SetOptionBool(doc, OptGnuEmacs, true);
    SetOptionText(doc, OptGnuEmacsFile, file.c_str());
    std::string name(3000, 'n');
    Node& node = NamedNode(StartTag, name.c_str(), 2, 45);
    // The name goes into the message and the file name into the prefix, 3000 characters each, so a
    // fixed-size area for either part would show as a cut.
    ReportStructureWarning(doc, &node, nullptr, 6);
    EXPECT_EQ(Take(), file + ":2:45: Warning: missing </" + name + ">\n");
    // A description (the tag of message 7, the element of attribute findings).
    std::string x = "x" + std::string(300, 'a');
    Node& p = NamedNode(StartTag, "p", 3, 1);
    // The long name now belongs to the second node, which the message shows as a described tag and
    // not as a bare name.
    Node& longTag = NamedNode(StartTag, x.c_str(), 3, 4);
    ReportStructureWarning(doc, &p, &longTag, 7);
    EXPECT_EQ(Take(), file + ":3:1: Warning: missing </p> before <" + x + ">\n");
    // Braces set the remaining fields to zero. The casts are there because the fields point to
    // non-const characters while the texts are literals.
    AttrValue attr{};
    attr.name = const_cast<char*>("title");
    attr.value = const_cast<char*>("t");
    ReportAttributeProblem(doc, &longTag, &attr, 48);
    EXPECT_NE(Take().find("<" + x + "> unknown attribute \"title\""), std::string::npos);

    // Past the bound: cut between two characters, then "...".
    SetOptionBool(doc, OptGnuEmacs, false);
    std::string wide;
    // Two bytes for each step give a text twice as long as the limit, so it is cut for certain.
    for (size_t i = 0; i < ReportTextLimit; ++i) wide += "\xC3\xA9";
    ReportPlain(doc, LevelInfo, "%s", wide.c_str());
    std::string got = Take();
    // Guards the subtraction in the next line, which takes off the level word and the final line
    // end.
    ASSERT_GT(got.size(), std::strlen("Info: ...\n"));
    const std::string message = got.substr(std::strlen("Info: "), got.size() - std::strlen("Info: \n"));
    // The three dots are counted within the bound and not added to it. What precedes them must be
    // the unchanged start of the text and, at two bytes a character, an even number of bytes.
    EXPECT_EQ(message.size(), ReportTextLimit - 1);
    EXPECT_EQ(message.substr(message.size() - 3), "...");
    EXPECT_EQ(message.substr(0, message.size() - 3), wide.substr(0, message.size() - 3));
    EXPECT_EQ((message.size() - 3) % 2, 0u) << "no character is split";
}

TEST_F(ReportTest, CountsPerLevelAndPanicUncounted) {
    ReportPlain(doc, LevelInfo, "i");
    ReportPlain(doc, LevelWarning, "w");
    ReportPlain(doc, LevelConfig, "c");
    ReportPlain(doc, LevelAccess, "a");
    ReportPlain(doc, LevelError, "e");
    ReportPlain(doc, LevelDocument, "d");
    ReportPlain(doc, LevelPanic, "p");
    EXPECT_EQ(Take(), "Info: i\nWarning: w\nConfig: c\nAccess: a\nError: e\nDocument: d\npanic: p\n");
    // Each of the six counters stands at 1 after seven reports, so the panic was added to none of
    // them.
    EXPECT_EQ(doc->infoCount, 1);
    EXPECT_EQ(doc->warningCount, 1);
    EXPECT_EQ(doc->configReportCount, 1);
    EXPECT_EQ(doc->accessReportCount, 1);
    EXPECT_EQ(doc->errorCount, 1);
    EXPECT_EQ(doc->documentReportCount, 1);
}

TEST_F(ReportTest, ShowErrorsZeroAndHuge) {
    // A limit of 0 hides even the first error, though it is still counted.
    SetOptionInt(doc, OptShowErrors, 0);
    ReportPlain(doc, LevelError, "hidden");
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(doc->errorCount, 1);
    // The largest unsigned value would turn negative if it were compared as a signed number, and
    // would then hide everything.
    SetOptionInt(doc, OptShowErrors, 0xFFFFFFFFu);
    ReportPlain(doc, LevelError, "shown");
    EXPECT_EQ(Take(), "Error: shown\n");
}

TEST_F(ReportTest, ShowErrorsLimitStopsEveryLevel) {
    // The limit isn't set here, so this also checks its default of 6: e0 to e5 are printed, and
    // the seventh error, e6, is only counted.
    for (int i = 0; i < 7; ++i) ReportPlain(doc, LevelError, "e%d", i);
    EXPECT_EQ(Take(), "Error: e0\nError: e1\nError: e2\nError: e3\nError: e4\nError: e5\n");
    EXPECT_EQ(doc->errorCount, 7);
    // Once the errors have passed the limit, the other levels fall silent too, yet their counters
    // go on.
    for (ReportLevel level : {LevelInfo, LevelWarning, LevelConfig, LevelAccess, LevelDocument}) {
        ReportPlain(doc, level, "x");
    }
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(doc->warningCount, 1);
    EXPECT_EQ(doc->infoCount, 1);
    EXPECT_EQ(doc->accessReportCount, 1);
}

TEST_F(ReportTest, ShowWarningsOffCountsAndDropsMessage89) {
    Node& table = NamedNode(StartTag, "table", 2, 1);
    Node& td = NamedNode(StartTag, "td", 3, 4);
    ReportStructureWarning(doc, &table, &td, 11);
    // Message 11 brings an Info report with it that points back to the containing element, at that
    // element's own position.
    EXPECT_EQ(Take(),
              "line 3 column 4 - Warning: <td> isn't allowed in <table> elements\n"
              "line 2 column 1 - Info: <table> previously mentioned\n");
    ReportStructureWarning(doc, &table, &td, 46);
    EXPECT_EQ(Take(),
              "line 3 column 4 - Warning: too many td elements in <table>\n"
              "line 3 column 4 - Info: <table> previously mentioned\n");
    EXPECT_EQ(doc->infoCount, 2);

    SetOptionBool(doc, OptShowWarnings, false);
    ReportStructureWarning(doc, &table, &td, 11);
    EXPECT_EQ(Take(), "");
    // Two warnings were shown and one was hidden, and all three are counted. The Info count stays
    // at 2, because a hidden warning doesn't raise its companion at all.
    EXPECT_EQ(doc->warningCount, 3);
    EXPECT_EQ(doc->infoCount, 2);
    ReportPlain(doc, LevelError, "still shown");
    EXPECT_EQ(Take(), "Error: still shown\n");
}

struct FilterLog {
    int calls = 0;
    // Starts at -1, which is no level, so a filter that was never called can't look like a match.
    int32_t level = -1;
    uint32_t line = 0, column = 0;
    std::string message;
    // What the filter will return: false keeps the report out of the stream, true lets it be
    // written.
    bool answer = false;
};
// Global because the filter is a plain function without a parameter for the test's own data.
FilterLog g_filter;

bool RecordingFilter(Document*, int32_t level, uint32_t line, uint32_t column, const char* message) {
    ++g_filter.calls;
    g_filter.level = level;
    g_filter.line = line;
    g_filter.column = column;
    // Copies the text into a string, so the test can still compare it after the report has ended.
    g_filter.message = message;
    return g_filter.answer;
}

TEST_F(ReportTest, FilterSeesMessageAndCanSuppress) {
    // Other tests in the program share the log, so it is reset before use.
    g_filter = FilterLog{};
    doc->reportFilter = RecordingFilter;
    Node& p = NamedNode(EndTag, "p", 9, 2);
    ReportStructureError(doc, nullptr, &p, 13);
    EXPECT_EQ(Take(), "");
    // Suppressing a report doesn't undo its count.
    EXPECT_EQ(doc->errorCount, 1);
    EXPECT_EQ(g_filter.calls, 1);
    EXPECT_EQ(g_filter.level, LevelError);
    EXPECT_EQ(g_filter.line, 9u);
    EXPECT_EQ(g_filter.column, 2u);
    // The filter gets the bare message. Position and level come as separate arguments, and no
    // prefix or line end is included.
    EXPECT_EQ(g_filter.message, "unexpected </p>");

    g_filter.answer = true;
    ReportStructureWarning(doc, nullptr, &p, 13);
    EXPECT_EQ(Take(), "line 9 column 2 - Warning: unexpected </p>\n");

    // Reports beyond the limits never reach the filter.
    SetOptionBool(doc, OptShowWarnings, false);
    ReportStructureWarning(doc, nullptr, &p, 13);
    // Still the two calls from before: the hidden warning didn't add a third.
    EXPECT_EQ(g_filter.calls, 2);
}

// The filter learns each report's message number, also for the codes whose
// catalogue text another code shares (24 and 85, 76 and 77), for the Info
// that follows an element's warning, and 0 for a text without one.
std::vector<uint32_t> g_codes;
bool RecordCode(Document* d, int32_t, uint32_t, uint32_t, const char*) {
    // Asked for during the call, as the number is only known while a filter is running; afterwards
    // it reads 0.
    g_codes.push_back(ReportCode(d));
    return false;
}

TEST_F(ReportTest, FilterLearnsTheMessageNumber) {
    g_codes.clear();
    doc->reportFilter = RecordCode;
    Node& b = NamedNode(StartTag, "b", 3, 4);
    Node& p = NamedNode(StartTag, "p", 3, 9);
    struct Case {
        // The report is wrapped in a function so that it is raised inside the loop, after the list
        // of codes has been cleared, and not while the table is built.
        std::function<void()> raise;
        // The codes in the order in which the filter sees them. Message 11 gives two, its own and
        // the 89 of the Info that follows.
        std::vector<uint32_t> codes;
    } const cases[] = {
        {[&] { ReportStructureWarning(doc, &b, &p, 24); }, {24}},
        {[&] { ReportStructureNote(doc, &b, &p, 85); }, {85}},
        {[&] { ReportBadChar(doc, 76, 1, true); }, {76}},
        {[&] { ReportBadChar(doc, 77, 1, true); }, {77}},
        {[&] { ReportStructureWarning(doc, &b, &p, 11); }, {11, 89}},
        {[&] { ReportReferenceProblem(doc, 3, "&x", 0); }, {3}},
        {[&] { ReportMissingAttribute(doc, &p, "alt"); }, {86}},
        {[&] { ReportAccessFinding(doc, &p, 1001); }, {1001}},
        {[&] { ReportPlain(doc, LevelInfo, "no number"); }, {0}},
        // A catalogue text raised without naming its code is known by its text.
        {[&] { ReportPlain(doc, LevelWarning, FindMessageFormat(6), "p"); }, {6}},
    };
    for (const Case& c : cases) {
        g_codes.clear();
        c.raise();
        EXPECT_EQ(g_codes, c.codes) << (c.codes.empty() ? 0 : c.codes[0]);
    }
    EXPECT_EQ(ReportCode(doc), 0u);  // outside a filter call
    doc->reportFilter = nullptr;
}

TEST_F(ReportTest, FixedTexts) {
    ReportCannotOpen(doc, "missing.html", LevelError);
    ReportCannotOpen(doc, nullptr, LevelError);
    ReportUnrecognisedOption(doc, "no-such");
    ReportMalformedOptionValue(doc, "wrap");
    // The messages about a file that can't be opened end with an extra empty line, while the
    // configuration messages don't. A missing file name is written as NULL.
    EXPECT_EQ(Take(),
              "Error: Can't open \"missing.html\"\n\n"
              "Error: Can't open \"NULL\"\n\n"
              "Config: unknown option: no-such\n"
              "Config: missing or malformed argument for option: wrap\n");
    EXPECT_EQ(doc->configReportCount, 2);
    EXPECT_EQ(doc->errorCount, 2);
}

TEST_F(ReportTest, WriteReportTextIsRawAndQuietable) {
    // Neither a level word nor a line end is added, so the caller supplies the whole line.
    WriteReportText(doc, "%u %s, %u %s were found!", 1u, "warning", 0u, "errors");
    EXPECT_EQ(Take(), "1 warning, 0 errors were found!");
    EXPECT_EQ(doc->infoCount + doc->warningCount + doc->errorCount, 0);
    SetOptionBool(doc, OptQuiet, true);
    WriteReportText(doc, "%s", "hidden");
    EXPECT_EQ(Take(), "");
}

TEST_F(ReportTest, BadCharactersAndFlags) {
    struct Case { uint32_t code; Char c; bool discarded; const char* want; uint32_t flag; };
    // The last argument of a case selects between "discarding" and "replacing". Codes 76, 77 and
    // 82 print the character as a decimal number. Codes 78 and 79 print it as U+ with at least
    // four hexadecimal digits, so 0xAB gives U+00AB and 0x10FFFE keeps its six.
    const Case cases[] = {
        {76, 7, true, "Warning: discarding invalid character code 7\n", 0x1},
        {77, 147, false, "Warning: replacing invalid character code 147\n", 0x2},
        {77, 129, true, "Warning: discarding invalid character code 129\n", 0x2},
        {78, 0xD800, false, "Warning: replacing invalid UTF-8 bytes (char. code U+D800)\n", 0x4},
        {79, 0, true, "Warning: discarding invalid UTF-16 surrogate pair (char. code U+0000)\n", 0x8},
        {78, 0x10FFFE, true, "Warning: discarding invalid UTF-8 bytes (char. code U+10FFFE)\n", 0x4},
        {78, 0xAB, false, "Warning: replacing invalid UTF-8 bytes (char. code U+00AB)\n", 0x4},
        {82, 150, false, "Warning: replacing invalid numeric character reference 150\n", 0x40},
        {80, 1, false, "", 0},  // not a character code: ignored
        {6, 1, false, "", 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the value compared is the one bit set by this report and not a
        // collection from earlier ones.
        doc->encodingFlags = 0;
        ReportBadChar(doc, c.code, c.c, c.discarded);
        EXPECT_EQ(Take(), c.want) << c.code;
        EXPECT_EQ(doc->encodingFlags, c.flag) << c.code;
    }
}

TEST_F(ReportTest, EncodingMismatchOutsideAParse) {
    // Without an input stream the declared encoding has to come from the options, where it is
    // iso-8859-1 by default.
    ASSERT_EQ(doc->docIn, nullptr);
    ReportEncodingMismatch(doc, 80, EncUtf8);
    EXPECT_EQ(Take(),
              "Warning: specified input encoding (iso-8859-1) does not match actual input "
              "encoding (utf-8)\n");
    EXPECT_EQ(doc->encodingFlags, 0x10u);
    // An encoding without a name to print gives "(unknown)" in its place.
    ReportEncodingMismatch(doc, 80, EncRaw);
    EXPECT_NE(Take().find("(unknown)"), std::string::npos);
    // Code 79 is in the catalogue but isn't an encoding mismatch, so this operation ignores it.
    ReportEncodingMismatch(doc, 79, EncUtf8);
    EXPECT_EQ(Take(), "");
}

TEST_F(ReportTest, ReferenceProblems) {
    ReportReferenceProblem(doc, 1, "&amp", '&');
    ReportReferenceProblem(doc, 3, nullptr, '&');
    ReportReferenceProblem(doc, 4, "&", '&');
    ReportReferenceProblem(doc, 6, "&x", '&');  // not a reference code
    // Only three lines for four calls, as code 6 is not a reference problem. The third text takes
    // no argument, and its "&amp;" is printed literally.
    EXPECT_EQ(Take(),
              "Warning: entity \"&amp\" doesn't end in ';'\n"
              "Warning: unescaped & or unknown entity \"NULL\"\n"
              "Warning: unescaped & which should be written as &amp;\n");
}

TEST_F(ReportTest, AttributeProblemsArgumentOrder) {
    Node& img = NamedNode(StartTag, "img", 4, 7);
    AttrValue attr{};
    attr.name = const_cast<char*>("align");
    attr.value = const_cast<char*>("texttop");
    struct Case { uint32_t code; AttrValue* a; const char* want; };
    // The messages take name and value in different orders: 51 and 72 put the name first, 55 the
    // value, and 54 uses the value alone. Two cases pass no attribute, so both its name and its
    // value are written as NULL.
    const Case cases[] = {
        {48, &attr, "<img> unknown attribute \"align\""},
        {51, &attr, "<img> attribute \"align\" has invalid value \"texttop\""},
        {54, &attr, "<img> proprietary attribute value \"texttop\""},
        {55, &attr, "<img> dropping value \"texttop\" for repeated attribute \"align\""},
        {72, &attr, "<img> attribute name \"align\" (value=\"texttop\") is invalid"},
        {50, nullptr, "<img> attribute \"NULL\" lacks value"},
        {73, nullptr, "<img> attribute \"NULL\" had invalid value \"NULL\" and has been replaced"},
        {52, &attr, "<img> missing '>' for end of tag"},
    };
    for (const Case& c : cases) {
        ReportAttributeProblem(doc, &img, c.a, c.code);
        EXPECT_EQ(Take(), std::string("line 4 column 7 - Warning: ") + c.want + "\n") << c.code;
    }
    // None of the attribute reports above touches the accessibility flags; message 56 is the one
    // here that does.
    EXPECT_EQ(doc->accessFlags, 0u);
    ReportAttributeProblem(doc, &img, &attr, 56);
    EXPECT_EQ(doc->accessFlags, 0x8u);
    Take();
    // 75 is positioned at the input, and works without a parse under way.
    ReportAttributeProblem(doc, &img, &attr, 75);
    EXPECT_EQ(Take(), "Warning: <img> end of file while parsing attributes\n");

    ReportMissingAttribute(doc, &img, "alt");
    EXPECT_EQ(Take(), "line 4 column 7 - Warning: <img> lacks \"alt\" attribute\n");
}

TEST_F(ReportTest, AccessFindings) {
    Node& img = NamedNode(StartTag, "img", 2, 3);
    ReportAccessWarning(doc, &img, 1001);
    ReportAccessError(doc, &img, 1131);
    // Neither number is an accessibility finding: 1006 has no catalogue row, and 6 belongs to an
    // ordinary message. Both must be ignored, so two reports are counted for four calls.
    ReportAccessFinding(doc, &img, 1006);  // no such finding
    ReportAccessFinding(doc, &img, 6);
    // The warning and the error operation both print with the Access level word, and both add to
    // the same counter.
    EXPECT_EQ(Take(),
              "line 2 column 3 - Access: [1.1.1.1]: <img> missing 'alt' text.\n"
              "line 2 column 3 - Access: [13.10.1.1]: skip over ascii art.\n");
    EXPECT_EQ(doc->accessReportCount, 2);
    EXPECT_EQ(doc->accessFlags, 0x80000000u);
}

TEST_F(ReportTest, StructureShapesAndPositions) {
    Node& ul = NamedNode(StartTag, "ul", 1, 1);
    // An end tag, so descriptions of it read </li>, also in messages where one would expect a
    // start tag.
    Node& li = NamedNode(EndTag, "li", 5, 6);
    struct Case {
        // The structure operations share this signature, which lets one table drive all of them.
        void (*op)(Document*, Node*, Node*, uint32_t);
        Node* element;
        uint32_t code;
        const char* want;
    };
    const Case cases[] = {
        {ReportStructureWarning, &ul, 7, "line 1 column 1 - Warning: missing </ul> before </li>\n"},
        {ReportStructureWarning, nullptr, 7, "line 5 column 6 - Warning: missing </NULL> before </li>\n"},
        {ReportStructureWarning, &ul, 8, "line 5 column 6 - Warning: discarding unexpected </li>\n"},
        {ReportStructureWarning, &ul, 10, "line 1 column 1 - Warning: replacing unexpected li by </li>\n"},
        {ReportStructureNote, &ul, 20, "line 1 column 1 - Warning: replacing obsolete element <ul> by </li>\n"},
        {ReportReplacement, &ul, 23, "line 1 column 1 - Warning: trimming empty <ul>\n"},
        {ReportStructureWarning, &ul, 23, "line 1 column 1 - Warning: trimming empty <ul>\n"},
        {ReportReplacement, &ul, 83, "line 1 column 1 - Warning: replacing <ul> by </li>\n"},
        {ReportStructureNote, nullptr, 85, "line 5 column 6 - Warning: <li> is probably intended as </li>\n"},
        {ReportStructureError, &ul, 16, "line 1 column 1 - Error: missing quote mark for attribute value\n"},
        {ReportStructureError, &ul, 47, "line 5 column 6 - Error: unexpected </li> in <ul>\n"},
        {ReportStructureWarning, &ul, MessageTooDeeplyNested,
         "line 5 column 6 - Warning: too deeply nested: </li> kept at nesting depth 512\n"},
        // A code an operation does not raise is ignored: not printed, not counted.
        {ReportStructureNote, &ul, 6, ""},
        {ReportStructureError, &ul, 6, ""},
        {ReportReplacement, &ul, 9, ""},
    };
    for (const Case& c : cases) {
        c.op(doc, c.element, &li, c.code);
        EXPECT_EQ(Take(), c.want) << c.code;
    }
    // The two errors are messages 16 and 47, and the other ten printed rows are warnings. The
    // three ignored rows added nothing.
    EXPECT_EQ(doc->errorCount, 2);
    EXPECT_EQ(doc->warningCount, 10);

    // Discarding an unexpected tag is an error once a form was misplaced.
    doc->formFlags = 1;
    ReportStructureWarning(doc, &ul, &li, 8);
    EXPECT_EQ(Take(), "line 5 column 6 - Error: discarding unexpected </li>\n");
}

TEST_F(ReportTest, LexerAndInputPositions) {
    ReportAtLexer(doc, LevelWarning, "%s", "no lexer");
    EXPECT_EQ(Take(), "Warning: no lexer\n");

    // From here on, reports without a node of their own take their position from the Lexer's line
    // and column.
    doc->lexer = CreateLexer(doc);
    doc->lexer->line = 7;
    doc->lexer->column = 3;
    ReportBadChar(doc, 76, 1, true);
    EXPECT_EQ(Take(), "line 7 column 3 - Warning: discarding invalid character code 1\n");

    // 75 takes the input stream's position, where the attribute ran out.
    Buffer input;
    BufferInit(&input);
    // The buffer stays empty, as the stream is needed only for its position and its encoding.
    doc->docIn = NewBufferStreamIn(doc, &input, EncUtf8);
    doc->docIn->line = 40;
    doc->docIn->column = 2;
    Node& img = NamedNode(StartTag, "img", 39, 1);
    ReportAttributeProblem(doc, &img, nullptr, 75);
    EXPECT_EQ(Take(), "line 40 column 2 - Warning: <img> end of file while parsing attributes\n");
    EXPECT_EQ(doc->lexer->line, 40u);
    // The declared encoding of a parse under way is the stream's.
    doc->docIn->encoding = EncWin1252;
    ReportEncodingMismatch(doc, 80, EncUtf16le);
    EXPECT_EQ(Take(),
              "line 40 column 2 - Warning: specified input encoding (windows-1252) does not "
              "match actual input encoding (utf-16)\n");
    // The stream goes before the buffer it was opened on, and docIn is cleared so that the
    // Document isn't left pointing to a deleted stream.
    DeleteStreamIn(doc->docIn);
    doc->docIn = nullptr;
    BufferFree(&input);
}

// Report text is UTF-8: a redirected report stream gets the characters, not
// their bytes encoded one by one.
TEST_F(ReportTest, Utf8TextReachesEveryEncodingAsCharacters) {
    const char* name = "caf\xC3\xA9\xE2\x82\xAC";  // café€
    struct Case { EncodingId encoding; std::string want; };
    // The euro sign shows the difference best: three bytes in UTF-8, the single byte 80 in
    // windows-1252, and AC 20 in little-endian UTF-16. The last text holds zero bytes, so its
    // length must be given: 26 characters of two bytes make 52.
    const Case cases[] = {
        {EncUtf8, "Warning: missing </caf\xC3\xA9\xE2\x82\xAC>\n"},
        {EncWin1252, "Warning: missing </caf\xE9\x80>\n"},
        {EncUtf16le, std::string("W\0a\0r\0n\0i\0n\0g\0:\0 \0m\0i\0s\0s\0i\0n\0g\0 \0<\0/\0c\0a\0f\0"
                                 "\xE9\0\xAC\x20>\0\n\0", 52)},
    };
    for (const Case& c : cases) {
        // Each case replaces the stream of the previous one, so the same report is written once in
        // each encoding.
        Redirect(c.encoding);
        Node& n = NamedNode(StartTag, name);
        ReportStructureWarning(doc, &n, nullptr, 6);
        EXPECT_EQ(Take(), c.want) << c.encoding;
    }
}

}  // namespace
