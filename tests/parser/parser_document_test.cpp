// Whole documents in, tree and reports out: the document skeleton (html,
// head, body, frameset, noframes), misplaced content, late DOCTYPEs, the title
// and script rules, and the whole-document passes that follow the parse.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "document_run.h"
#include "lexer/lexer.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "tree_build.h"
#include "tree_dump.h"
#include "cpu_clock.h"
#include <plume/query.h>

namespace plume {
namespace {

using testing::DocumentRun;
using testing::DocumentTest;
using testing::RunDocument;

// One row drives one run of TreeAndReports: input is parsed into the fixture's document, the
// dumped tree must equal tree exactly, and the report lists are then checked one string at a time.
// A report that a row does not list passes unnoticed, so whatever must not appear has to be put in
// absent.
struct SkeletonCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores; gtest refuses the suite otherwise.
    const char* name;
    const char* input;
    // Two spaces of indent stand for one level, text stands in quotes, and "(implied)" marks
    // elements the parser supplied itself. For a title followed by a p, html, head and body carry
    // the mark while title and p do not. The comparison is exact, so the newline after the last
    // node belongs to the string.
    const char* tree;                      // the whole tree after the parse
    // A string matches when it is part of a report. "missing <!DOCTYPE> declaration" finds the
    // report that starts with "Warning: ", and a row that spells out the prefix pins the severity
    // as well. How often a report comes, and in which order, is not checked here.
    std::vector<const char*> reports;      // each must be among the reports
    // The default lets a row end after reports. It works only while this member stays last,
    // because the rows are filled in by position.
    std::vector<const char*> absent = {};  // none of these may be
};

// The skeleton every document without a head or title of its own gets.
#define IMPLIED_HEAD "  <head> (implied)\n    <title> (implied)\n"

// Rows whose input has a title spell out the head, since IMPLIED_HEAD also contains an implied
// title. The row with two framesets shows where late content goes: "one" follows the first
// frameset's end and lands in a noframes implied inside that frameset. The second frameset ends
// this noframes and becomes a sibling of the first. "two" then joins "one" in the same body, so it
// stands before the second frameset in the tree although it was written after it.
const SkeletonCase kSkeletonCases[] = {
    {"EmptyInput", "",
     "<html> (implied)\n" IMPLIED_HEAD "  <body> (implied)\n",
     {"Warning: missing <!DOCTYPE> declaration", "Warning: inserting missing 'title' element"}},
    {"WhiteSpaceOnly", " \n\t \n",
     "<html> (implied)\n" IMPLIED_HEAD "  <body> (implied)\n",
     {"Warning: missing <!DOCTYPE> declaration", "Warning: inserting missing 'title' element"}},
    {"CommentOnly", "<!-- c -->",
     "<!-- c -->\n<html> (implied)\n" IMPLIED_HEAD "  <body> (implied)\n",
     {"missing <!DOCTYPE> declaration"}},
    {"TextBeforeAnyTag", "hello <b>world</b>",
     "<html> (implied)\n" IMPLIED_HEAD "  <body> (implied)\n    \"hello \"\n    <b>\n      \"world\"\n",
     {"Warning: plain text isn't allowed in <head> elements", "Warning: inserting implicit <body>",
      "missing <!DOCTYPE> declaration"}},
    {"MissingHtmlHeadBody", "<title>T</title><p>x",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n    <p>\n      \"x\"\n",
     {"inserting implicit <body>"},
     {"inserting missing 'title' element"}},
    {"HeadEndTagStandsForHead", "<html></head><title>T</title><p>x",
     "<html>\n  <head>\n    <title>\n      \"T\"\n  <body> (implied)\n    <p>\n      \"x\"\n",
     {},
     {"discarding unexpected </head>"}},
    {"EndTagBeforeDocument", "</p></html><p>x",
     "<html> (implied)\n" IMPLIED_HEAD "  <body> (implied)\n    <p>\n      \"x\"\n",
     {"discarding unexpected </p>", "discarding unexpected </html>"}},
    {"TwoDoctypes",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><title>T</title>",
     "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 4.01//EN\">\n<html> (implied)\n  <head> (implied)\n"
     "    <title>\n      \"T\"\n  <body> (implied)\n",
     {"discarding unexpected <!DOCTYPE>"},
     {"missing <!DOCTYPE> declaration"}},
    {"DoctypeInHead", "<html><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><title>T</title>",
     "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">\n<html>\n  <head> (implied)\n"
     "    <title>\n      \"T\"\n  <body> (implied)\n",
     {"Warning: <!DOCTYPE> isn't allowed after elements"}},
    {"DoctypeInBody", "<title>T</title><p>a</p><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><p>b",
     "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">\n<html> (implied)\n  <head> (implied)\n"
     "    <title>\n      \"T\"\n  <body> (implied)\n    <p>\n      \"a\"\n    <p>\n      \"b\"\n",
     {"<!DOCTYPE> isn't allowed after elements"}},
    {"LateSecondDoctypeDiscarded",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><title>T</title><p>a<!DOCTYPE html PUBLIC \"x\">",
     "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">\n<html> (implied)\n  <head> (implied)\n"
     "    <title>\n      \"T\"\n  <body> (implied)\n    <p>\n      \"a\"\n",
     {"discarding unexpected <!DOCTYPE>"},
     {"isn't allowed after elements"}},
    {"XmlDeclarationNotFirst", " <?xml version=\"1.0\"?><?xml version=\"1.0\"?><title>T</title>",
     "<?xml?>\n<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n",
     {"Warning: removing whitespace preceding XML Declaration", "discarding unexpected XML declaration"}},
    {"ContentAfterBodyAndHtml", "<title>T</title><body><p>a</p></body>text<b>bold</b></html>more",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body>\n    <p>\n      \"a\"\n"
     "    \"text\"\n    <b>\n      \"bold\"\n    \"more\"\n",
     {"Warning: content occurs after end of body"}},
    {"SecondTitleAndBase",
     "<head><title>a</title><title>b</title><base href=\"x\"><base href=\"y\"></head>",
     "<html> (implied)\n  <head>\n    <title>\n      \"a\"\n    <title>\n      \"b\"\n"
     "    <base href=\"x\">\n    <base href=\"y\">\n  <body> (implied)\n",
     {"Warning: too many title elements in <head>", "Warning: too many base elements in <head>"}},
    {"NoscriptKeptInHead", "<head><title>T</title><noscript>n</noscript></head>",
     "<html> (implied)\n  <head>\n    <title>\n      \"T\"\n    <noscript>\n      \"n\"\n  <body> (implied)\n",
     {"Warning: <noscript> isn't allowed in <head> elements"}},
    {"HeadElementsAfterHeadMoveToIt", "<title>T</title><p>a<meta name=\"k\" content=\"v\"></p>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n    <meta name=\"k\" content=\"v\">\n"
     "  <body> (implied)\n    <p>\n      \"a\"\n",
     {"<meta> isn't allowed in <p> elements"}},
    {"XmlStylesheetMovedBeforeHtml", "<head><?xml-stylesheet href=\"s\"?><title>T</title></head>",
     "<? href=\"s\">\n<html> (implied)\n  <head>\n    <title>\n      \"T\"\n  <body> (implied)\n",
     {"isn't allowed in <head> elements"}},
    {"TitleEndedByMarkup", "<title>a <b>x</b>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"a\"\n  <body> (implied)\n    <b>\n      \"x\"\n",
     {"Warning: missing </title> before <b>"}},
    {"TitleStartTagInsideTitle", "<title>a<title>b",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"a\"\n  <body> (implied)\n    \"b\"\n",
     {"Warning: <title> is probably intended as </title>"}},
    {"TitleAtEndOfInput", "<title>  unfinished",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"unfinished\"\n  <body> (implied)\n",
     {"Warning: missing </title>"}},
    {"ScriptRawText", "<head><script>if (a<b) x();</script></head>",
     "<html> (implied)\n  <head>\n    <script type=\"text/javascript\">\n      \"if (a<b) x();\"\n    <title> (implied)\n"
     "  <body> (implied)\n",
     {},
     {"missing </script>"}},
    {"ScriptAtEndOfInput", "<head><script>x = 1;",
     "<html> (implied)\n  <head>\n    <script type=\"text/javascript\">\n      \"x = 1;\"\n    <title> (implied)\n"
     "  <body> (implied)\n",
     {"Warning: missing </script>"}},
    // A stray frame in a document without a frameset is discarded and the
    // rest of the document is read.
    {"StrayFrameReadsOn", "<title>T</title><p>a<frame src=\"x\"></frame><p>b",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n"
     "    <p>\n      \"a\"\n    <p>\n      \"b\"\n",
     {"<frame> isn't allowed in <body> elements"}},
    {"StrayFormFieldDiscarded", "<title>T</title><p>a</p><option>o</option><p>b",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n"
     "    <p>\n      \"a\"\n    \"o\"\n    <p>\n      \"b\"\n",
     {"<option> isn't allowed in <body> elements"}},
    {"ListItemInBodyImpliesList", "<title>T</title><li>x",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n"
     "    <ul> (implied)\n      <li>\n        \"x\"\n",
     {"<li> isn't allowed in <body> elements", "inserting implicit <ul>"}},
    {"ImpliedBodyTakesBodyAttributes", "<title>T</title><p>a</p><body class=\"c\"/><p>b",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body class=\"c\"> (implied)\n"
     "    <p>\n      \"a\"\n    <p>\n      \"b\"\n",
     {}},
    {"NoframesWithoutFrameset", "<title>T</title><noframes><p>x</p></noframes>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n"
     "    <p>\n      \"x\"\n",
     {"discarding unexpected <noframes>", "discarding unexpected </noframes>"}},
    {"FramesetWithNoframes",
     "<title>T</title><frameset cols=\"*\"><frame src=\"a\"><noframes><p>n</p></noframes></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset cols=\"*\">\n"
     "    <frame src=\"a\">\n    <noframes>\n      <body> (implied)\n        <p>\n          \"n\"\n",
     {},
     {"inserting implicit <body>", "missing </frameset>"}},
    {"FramesetWithoutNoframes", "<title>T</title><frameset cols=\"*\"><frame src=\"a\"></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset cols=\"*\">\n"
     "    <frame src=\"a\">\n",
     {},
     {"inserting implicit", "missing </"}},
    {"ContentAfterFramesetAndSecondFrameset",
     "<title>T</title><frameset><frame src=\"a\"></frameset><p>one</p><frameset><frame src=\"b\"></frameset><p>two",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes> (implied)\n      <body> (implied)\n        <p>\n          \"one\"\n        <p>\n"
     "          \"two\"\n  <frameset>\n    <frame src=\"b\">\n",
     {"Error: repeated FRAMESET element", "Warning: missing </noframes> before <frameset>",
      "Warning: <p> not inside 'noframes' element"}},
    {"BodyInFramesetBecomesNoframes",
     "<title>T</title><frameset><frame src=\"a\"><body><p>x</p></body></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes> (implied)\n      <body>\n        <p>\n          \"x\"\n",
     {"Warning: inserting implicit <noframes>"}},
    {"NoframesKeepsEmptyElementTags",
     "<title>T</title><frameset><frame src=\"a\"><noframes><img src=\"i\" alt=\"a\"/>text</noframes></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes>\n      <body> (implied)\n        <img src=\"i\" alt=\"a\"/>\n        \"text\"\n",
     {},
     {"discarding"}},
    {"NoframesTextAfterBodyEnd",
     "<title>T</title><frameset><frame src=\"a\"><noframes><p>x</p></body>after</noframes></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes>\n      <body> (implied)\n        <p>\n          \"x\"\n        <p> (implied)\n"
     "          \"after\"\n",
     {"content occurs after end of body"}},
    // The param the implied body was made for is discarded inside it; the
    // text after the body's end is content all the same.
    {"NoframesTextAfterDiscardedFirstToken",
     "<title>T</title><frameset><frame src=\"a\"><noframes><param></body>b</noframes></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes>\n      <body> (implied)\n        <p> (implied)\n          \"b\"\n",
     {"discarding unexpected <param>", "content occurs after end of body"},
     {"discarding unexpected plain text"}},
    {"SecondBodyInNoframesBecomesDiv",
     "<title>T</title><frameset><frame src=\"a\"><noframes><body>one</body><body>two</body></noframes></frameset>",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n"
     "    <noframes>\n      <body>\n        \"one\"\n        <div> (implied)\n          \"two\"\n",
     {"Warning: replacing <body> by <div>"}},
    {"FrameAfterFramesetDiscarded", "<title>T</title><frameset><frame src=\"a\"></frameset><frame src=\"z\">",
     "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <frameset>\n    <frame src=\"a\">\n",
     {"discarding unexpected <frame>"}},
};

// gtest builds a new fixture object for each row, so a row that changes options or document state
// has no effect on the next one.
class SkeletonTest : public DocumentTest, public ::testing::WithParamInterface<SkeletonCase> {};

// The checks are all EXPECT, so a row with a wrong tree still goes through its reports, and one
// run shows everything that differs.
TEST_P(SkeletonTest, TreeAndReports) {
    const SkeletonCase& c = GetParam();
    DocumentRun run = RunDocument(doc, c.input);
    // Checked apart from the dump because a tree can print as expected while one of the links
    // between its nodes is wrong.
    EXPECT_TRUE(run.linksHold);
    EXPECT_EQ(run.tree, c.tree) << run.AllReports();
    // The full list of reports is printed on a mismatch, because the usual cause is a changed
    // wording that can only be seen beside the expected string.
    for (const char* report : c.reports) EXPECT_TRUE(run.Has(report)) << report << "\n" << run.AllReports();
    for (const char* report : c.absent) EXPECT_FALSE(run.Has(report)) << report << "\n" << run.AllReports();
}

// The lambda names each test after its row instead of its index, as in
// Documents/SkeletonTest.TreeAndReports/EmptyInput, so a filter or a failure message still points
// at the same case after rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Documents, SkeletonTest, ::testing::ValuesIn(kSkeletonCases),
                         [](const ::testing::TestParamInfo<SkeletonCase>& info) { return info.param.name; });

// ---- Reports that must come exactly --------------------------------------------------

TEST_F(DocumentTest, EmptyInputReportsMissingDoctypeAndTitleOnce) {
    // The EmptyInput row in the table only asks that both reports are present. Here the whole list
    // is compared, so a third report, a repeated one or a swapped order fails.
    DocumentRun run = RunDocument(doc, "");
    EXPECT_EQ(run.reports, (std::vector<std::string>{"Warning: missing <!DOCTYPE> declaration",
                                                    "Warning: inserting missing 'title' element"}));
}

// The count shows what the ContentAfterBodyAndHtml row cannot, as that row is content with a
// single warning. Of the four pieces after the body's end, the two texts add nothing and the i and
// br start tags add one each, which makes 2.
TEST_F(DocumentTest, TagsAfterBodyEndWarnTextDoesNot) {
    DocumentRun run = RunDocument(doc, "<title>T</title><body>a</body> text <i>x</i> more<br>");
    // <i> and <br> are read by the body (</i> by the i element); text is not
    // reported.
    EXPECT_EQ(run.Count("content occurs after end of body"), 2u) << run.AllReports();
}

// The namespace is written with an upper-case scheme, so the test also shows that the comparison
// ignores case there. The parse itself changes the document's options, which is why they are read
// only after the run.
TEST_F(DocumentTest, XhtmlNamespaceSwitchesOutput) {
    RunDocument(doc, "<html xmlns=\"HTTP://www.w3.org/1999/xhtml\"><title>T</title>");
    EXPECT_TRUE(GetOptionBool(doc, OptOutputXhtml));
    EXPECT_TRUE(GetOptionBool(doc, OptOutputXml));
    // XHTML element names are lower case, so upper-case tags cannot go together with the output
    // chosen here. The next test sets this option first and shows that it survives when HTML
    // output was asked for.
    EXPECT_FALSE(GetOptionBool(doc, OptUppercaseTags));
    EXPECT_TRUE(doc->lexer->isXhtml);
}

// The same namespace as above, but with HTML output chosen beforehand. The explicit choice wins:
// neither XHTML nor XML output is switched on, and the upper-case setting is left as it was. Both
// options have to be set before the run, because the decision falls during the parse.
TEST_F(DocumentTest, XhtmlNamespaceYieldsToHtmlOutput) {
    SetOptionBool(doc, OptOutputHtml, true);
    SetOptionBool(doc, OptUppercaseTags, true);
    RunDocument(doc, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>T</title>");
    EXPECT_FALSE(GetOptionBool(doc, OptOutputXhtml));
    EXPECT_FALSE(GetOptionBool(doc, OptOutputXml));
    EXPECT_TRUE(GetOptionBool(doc, OptUppercaseTags));
}

// Having an xmlns attribute is not enough; its value decides. With an unrelated namespace the
// lexer does not mark the document as XHTML either.
TEST_F(DocumentTest, OtherNamespaceLeavesOutputAlone) {
    RunDocument(doc, "<html xmlns=\"urn:other\"><title>T</title>");
    EXPECT_FALSE(GetOptionBool(doc, OptOutputXhtml));
    EXPECT_FALSE(doc->lexer->isXhtml);
}

// The HeadEndTagStandsForHead row shows that a lone head end tag yields a head element in the
// tree. The dump would look the same if the node still counted as an end tag, so this test goes on
// to the saved text.
TEST_F(DocumentTest, HeadEndTagAsHeadPrintsAsStartTag) {
    SetOptionBool(doc, OptPlumeMark, false);
    DocumentRun run = RunDocument(doc, "<html></head><title>T</title><p>x", {.clean = true, .save = true});
    // The search strings below use a bare newline. Dropping carriage returns lets them match
    // whichever line ending the save writes.
    std::erase(run.output, '\r');
    // Head and title have to stand on neighbouring lines, so anything else printed between them
    // would break the match.
    EXPECT_NE(run.output.find("<head>\n<title>T</title>\n</head>"), std::string::npos) << run.output;
    // Catches a head written in its original form as an end tag, which would put a closing tag in
    // front of the title.
    EXPECT_EQ(run.output.find("</head>\n<title>"), std::string::npos) << run.output;
}

// The tag has to be declared before the parse, as that is when the parser needs to know that
// marker is an empty element. An end tag for such an element closes nothing and must not stop the
// reading.
TEST_F(DocumentTest, DeclaredEmptyEndTagDoesNotEndTheDocument) {
    SetOptionText(doc, OptNewEmptyTags, "marker");
    DocumentRun run = RunDocument(doc, "<title>T</title><p>a<marker></marker><p>b</p><p>c");
    // "c" is the last text of the page, so finding it shows that everything after the marker's end
    // tag was read, not just the paragraph next to it.
    EXPECT_NE(run.tree.find("\"c\""), std::string::npos) << run.tree << run.AllReports();
    EXPECT_NE(run.tree.find("<marker>"), std::string::npos) << run.tree;
}

// With accessibility checks off, content after a frameset is put in an implied noframes, as the
// table's rows show. At level 1 the body stays where it was written.
TEST_F(DocumentTest, BodyInFramesetStaysBodyWithAccessibilityChecks) {
    SetOptionInt(doc, OptAccessibilityCheck, 1);
    DocumentRun run = RunDocument(doc, "<title>T</title><frameset><frame src=\"a\"></frameset><body><p>x");
    // The two spaces of indent place body one level below html, beside the frameset. A body inside
    // a noframes would be indented further and would not match.
    EXPECT_NE(run.tree.find("\n  <body>\n    <p>"), std::string::npos) << run.tree;
    EXPECT_EQ(run.tree.find("noframes"), std::string::npos) << run.tree;
}

// The frameset holds both an anchor and a noframes, and the flags are gathered while these are
// parsed, so they are read from the document after the run.
TEST_F(DocumentTest, FrameDocumentsNoteFlags) {
    RunDocument(doc, "<title>T</title><frameset><a href=\"x\">y</a><noframes>n</noframes></frameset>");
    // Compared with the whole mask rather than with zero: the mask covers three bits and each of
    // them has to be set. Other bits of accessFlags are left out of the check.
    EXPECT_EQ(doc->accessFlags & 0x70u, 0x70u);
}

// Both halves are needed. The first shows that a frameset leaves its bit in the version set, the
// second that an ordinary page does not, so a bit that was set on every document would fail.
TEST_F(DocumentTest, FramesetDocumentIsFramesetVersion) {
    RunDocument(doc, "<title>T</title><frameset><frame src=\"a\"></frameset>");
    EXPECT_NE(doc->lexer->versions & VersFrameset, 0u);
    // Restarts the fixture in the middle of the test, so that the second page does not inherit the
    // versions left by the first. gtest calls SetUp before the test and TearDown after it, so this
    // order keeps the calls paired. Pointers into the first document must not be kept past this
    // point.
    DocumentTest::TearDown();
    DocumentTest::SetUp();
    RunDocument(doc, "<title>T</title><p>x");
    EXPECT_EQ(doc->lexer->versions & VersFrameset, 0u);
}

// With 80000 frames in front of the noframes, looking for the body again for each of 80000
// paragraphs would cost about 6.4 billion steps, while a single lookup keeps the work proportional
// to the page's length.
TEST_F(DocumentTest, ManyFramesAndMuchNoframesContentParseInOnePass) {
    // Content of a noframes after its body goes to that body: the body is
    // looked up once, not by walking every frame again for each paragraph.
    const int n = 80000;
    std::string page = "<title>T</title><frameset>";
    for (int i = 0; i < n; ++i) page += "<frame src=a>";
    page += "<noframes><body>y</body>";
    for (int i = 0; i < n; ++i) page += "<p>x";
    page += "</noframes></frameset>";
    // Started after the page string is built and read before the checks, so that only the run
    // itself counts towards the limit.
    const testing::CpuStopwatch cpu;
    DocumentRun run = RunDocument(doc, page);
    const double seconds = cpu.Seconds();
    EXPECT_TRUE(run.linksHold);
    Node* body = FindBodyElement(doc);
    // ASSERT, because the loop below reads through the pointer.
    ASSERT_NE(body, nullptr);
    int paragraphs = 0;
    // Only direct children are counted. Each new p has to close the one before it, and paragraphs
    // nested in one another would leave the count far below n. The text "y" is a child too, but
    // adds 0.
    for (Node* p = body->firstChild; p; p = p->next) paragraphs += NodeHasTag(p, TagP) ? 1 : 0;
    EXPECT_EQ(paragraphs, n);
    // A ceiling meant to catch work that grows with the square of n, not a measure of speed.
    EXPECT_LT(seconds, 15.0);
}

// ---- Objects of the head -------------------------------------------------------------------

TEST_F(DocumentTest, HeadObjectsWithContentMoveToBody) {
    // Three objects tell the cases apart. "a" holds only a param and stays in the head, "b" holds
    // only text, and "c" holds a param and text. Text in the object is what makes it move, whether
    // or not a param comes first.
    DocumentRun run = RunDocument(doc,
                                  "<head><title>T</title><object data=\"a\"><param name=\"p\" value=\"1\"></object>"
                                  "<object data=\"b\">fallback</object><object data=\"c\"><param name=\"q\" value=\"2\">"
                                  "text</object></head><body><p>x");
    // The moved objects end up in reverse order, c before b, and both before the body's own
    // paragraph. That is the result of putting each one in turn at the start of the body, so a
    // change to the way they are moved shows up here.
    EXPECT_EQ(run.tree,
              "<html> (implied)\n  <head>\n    <title>\n      \"T\"\n    <object data=\"a\">\n"
              "      <param name=\"p\" value=\"1\">\n  <body>\n    <object data=\"c\">\n"
              "      <param name=\"q\" value=\"2\">\n      \"text\"\n    <object data=\"b\">\n"
              "      \"fallback\"\n    <p>\n      \"x\"\n");
}

// Walking the earlier framesets again for each of 60000 bodies would visit about 60000 * 60000 /
// 2, or 1.8 billion, of them. The tree is not compared, as the test is about the cost and the
// links alone.
TEST_F(DocumentTest, ManyBodiesDoNotEachWalkTheWholePage) {
    // Each body's parse looks for objects to move out of the head; with
    // none there, the many framesets before it are not walked again.
    const int n = 60000;
    std::string page = "<title>T</title>";
    for (int i = 0; i < n; ++i) page += "<frameset><noframes><body>x</body></noframes></frameset>";
    const testing::CpuStopwatch cpu;
    DocumentRun run = RunDocument(doc, page);
    const double seconds = cpu.Seconds();
    EXPECT_TRUE(run.linksHold);
    EXPECT_LT(seconds, 15.0);
}

// ---- Whole-document passes ----------------------------------------------------------------

TEST_F(DocumentTest, ObsoleteElementsAreReplaced) {
    // One each of menu, dir, listing and plaintext, which gives the count of 4 below. The
    // plaintext is left open on purpose, so its replacement is also tried on an element that ends
    // with the input.
    DocumentRun run = RunDocument(doc, "<title>T</title><menu><li>m</li></menu><dir><li>d</li></dir>"
                                       "<listing>l</listing><plaintext>p");
    EXPECT_EQ(run.Count("replacing obsolete element"), 4u) << run.AllReports();
    EXPECT_TRUE(run.Has("replacing obsolete element <menu> by <ul>"));
    EXPECT_TRUE(run.Has("replacing obsolete element <listing> by <pre>"));
    // The replacing ul carries the implied mark although a menu was written in its place, and it
    // keeps the li and its text.
    EXPECT_NE(run.tree.find("<ul> (implied)\n      <li>\n        \"m\""), std::string::npos) << run.tree;
    // Only the tree is searched, since the reports do name the old elements.
    EXPECT_EQ(run.tree.find("menu"), std::string::npos);
    EXPECT_EQ(run.tree.find("plaintext"), std::string::npos);
}

TEST_F(DocumentTest, WhiteSpaceKeptInPreAndScript) {
    // The quotes in the search strings are the dump's own marks around a text, so losing a single
    // space at either end makes the search fail.
    DocumentRun run = RunDocument(doc, "<title>T</title><pre>  keep  </pre><script> var x; </script>");
    EXPECT_NE(run.tree.find("\"  keep  \""), std::string::npos) << run.tree;
    EXPECT_NE(run.tree.find("\" var x; \""), std::string::npos) << run.tree;
}

TEST_F(DocumentTest, AttributesAreCheckedAfterTheParse) {
    DocumentRun run = RunDocument(doc, "<title>T</title><p bogus=\"1\">x</p><table summary=\"s\"><tr><td>c</table>");
    EXPECT_TRUE(run.Has("<p> proprietary attribute \"bogus\"")) << run.AllReports();
}

TEST_F(DocumentTest, EncloseTextWrapsLooseBodyText) {
    // A run of text and inline elements shares one paragraph: "loose " and the b go together, the
    // written p ends the run, and " tail" starts a second one. That text loses its leading space
    // as the first in its block, while "loose " keeps its trailing space because an inline element
    // follows.
    SetOptionBool(doc, OptEncloseText, true);
    DocumentRun run = RunDocument(doc, "<title>T</title><body>loose <b>bold</b><p>para</p> tail</body>");
    EXPECT_EQ(run.tree,
              "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body>\n"
              "    <p> (implied)\n      \"loose \"\n      <b>\n        \"bold\"\n    <p>\n      \"para\"\n"
              "    <p> (implied)\n      \"tail\"\n");
}

TEST_F(DocumentTest, EncloseBlockTextWrapsLeadingRunOnly) {
    // Unlike the option in the test before, this one wraps only what stands at the start of the
    // block. "first " and the i share a paragraph, and "after" stays bare behind the written p.
    SetOptionBool(doc, OptEncloseBlockText, true);
    DocumentRun run = RunDocument(doc, "<title>T</title><blockquote>first <i>x</i><p>p</p>after</blockquote>");
    EXPECT_EQ(run.tree,
              "<html> (implied)\n  <head> (implied)\n    <title>\n      \"T\"\n  <body> (implied)\n"
              "    <blockquote>\n      <p> (implied)\n        \"first \"\n        <i>\n          \"x\"\n"
              "      <p>\n        \"p\"\n      \"after\"\n");
}

// The passes work on trees built by the element parsers alone.
TEST_F(DocumentTest, CleanTextSpacesDropsBlankTextBetweenBlocks) {
    testing::ParsedFragment parsed = testing::ParseFragment(doc, "<address><p>a</p> <p>b</p></address>");
    // Makes sure the blank text is really in the tree beforehand. Without this the test would also
    // pass if the parser had dropped it, and would say nothing about the pass.
    ASSERT_NE(parsed.tree.find("<p>\n    \"a\"\n  \" \"\n"), std::string::npos) << parsed.tree;
    CleanTextSpaces(doc, parsed.body);
    EXPECT_EQ(testing::DumpChildren(doc, parsed.body), "<address>\n  <p>\n    \"a\"\n  <p>\n    \"b\"\n");
    // Taking the blank text out means joining its two neighbours again, so the links are checked
    // after the pass.
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

// Two texts with a leading space are treated differently. " three" follows the inline b and keeps
// it, as it separates two words, while " four" follows a br, where a space would not show, and
// loses it.
TEST_F(DocumentTest, CleanTextSpacesAtInlineBoundaries) {
    testing::ParsedFragment parsed = testing::ParseFragment(doc, "<p>one <b>two</b> three<br> four</p>");
    CleanTextSpaces(doc, parsed.body);
    EXPECT_EQ(testing::DumpChildren(doc, parsed.body),
              "<p>\n  \"one \"\n  <b>\n    \"two\"\n  \" three\"\n  <br>\n  \"four\"\n");
}

// A head element inside a pre goes to the head, not after the pre.
TEST_F(DocumentTest, TitleInPreMovesToTheHead) {
    DocumentRun run = RunDocument(doc, "<pre>x<title>t</title>y</pre>");
    EXPECT_TRUE(run.linksHold);
    // The two halves of the pre's text stay separate nodes after the title has been taken out from
    // between them.
    EXPECT_EQ(run.tree,
              "<html> (implied)\n  <head> (implied)\n    <title>\n      \"t\"\n  <body> (implied)\n"
              "    <pre>\n      \"x\"\n      \"y\"\n");
    EXPECT_TRUE(run.Has("Warning: <title> isn't allowed in <pre> elements")) << run.AllReports();
}

// An inline element whose last child is pruned after the parse: the space
// before that child is all that separates the words around the element.
TEST_F(DocumentTest, SpaceBeforeAPrunedChildStaysBetweenWords) {
    // The expected strings begin at the first quote, so the first word may sit at any depth, as
    // "Download" does inside its anchor. The indent before the next two texts is fixed: six spaces
    // inside a p or div, four directly in the body. The space has to be a text of its own outside
    // the inline element.
    const std::pair<const char*, const char*> cases[] = {
        {"<p><a href=\"#\">Download <i class=\"fa\"></i></a>now", "\"Download\"\n      \" \"\n      \"now\""},
        {"<p><em>a<span> </span></em>b", "\"a\"\n      \" \"\n      \"b\""},
        // An empty block between two words leaves a space in its place.
        {"<div>x<div></div>y</div>", "\"x\"\n      \" \"\n      \"y\""},
        {"x<p></p>y", "\"x\"\n    \" \"\n    \"y\""},
    };
    for (const auto& [input, words] : cases) {
        // Each input gets its own document, as the fixture provides just one. The allocator is
        // declared first and so outlives the document that draws memory from it.
        testing::CountingAllocator alloc;
        Document* d = CreateDocumentWithAllocator(&alloc);
        DocumentRun run = RunDocument(d, input);
        EXPECT_TRUE(run.linksHold);
        // EXPECT rather than ASSERT, because an early return would skip the release below.
        EXPECT_NE(run.tree.find(words), std::string::npos) << input << "\n" << run.tree;
        ReleaseDocument(d);
    }
}

// Each rule of the white-space pass on a tree built by hand, so that no
// trimming of the parser hides what the pass itself does. The trees hang
// under a div of the root; "E" adds an element, "T" a text.
struct SpaceCase {
    const char* name;
    // A plain function pointer, so a row's lambda must not capture anything; what it needs comes
    // in through the two parameters.
    void (*build)(Document* doc, Node* top);
    // The div itself is not part of the dump, so its children start without indent.
    const char* tree;  // the div's children afterwards
};

// Returning the new element lets calls be nested: T(d, E(d, t, "p"), "x") adds a p to t and then
// the text "x" to that p. Successive calls on one parent build its children in document order.
Node* E(Document* doc, Node* parent, const char* name) { return testing::AddKnownElement(doc, parent, name); }
void T(Document* doc, Node* parent, const char* text) { testing::AddTextNode(doc, parent, text); }

// The look into neighbours is shallow. A leading space goes in the first inline element of a block
// ("FirstInFirstInlineOfBlock") but stays when the inline element sits in another one
// ("FirstInInlineOfInline"). A trailing space in a block's last inline element also stays
// ("LastInLastInline"), while the same text directly in the block loses it ("LastInBlock").
const SpaceCase kSpaceCases[] = {
    // Leading white space.
    {"AfterBreak",
     [](Document* d, Node* t) { Node* p = E(d, t, "p"); T(d, p, "a"); E(d, p, "br"); T(d, p, " b"); },
     "<p>\n  \"a\"\n  <br>\n  \"b\"\n"},
    {"FirstInBlock", [](Document* d, Node* t) { T(d, t, " a"); }, "\"a\"\n"},
    {"AfterBlock", [](Document* d, Node* t) { T(d, E(d, t, "p"), "x"); T(d, t, " y"); },
     "<p>\n  \"x\"\n\"y\"\n"},
    {"FirstInFirstInlineOfBlock", [](Document* d, Node* t) { T(d, E(d, t, "b"), " x"); }, "<b>\n  \"x\"\n"},
    {"FirstInLaterInline", [](Document* d, Node* t) { T(d, t, "a"); T(d, E(d, t, "b"), " x"); },
     "\"a\"\n<b>\n  \" x\"\n"},
    {"FirstInInlineOfInline", [](Document* d, Node* t) { T(d, E(d, E(d, t, "span"), "em"), " x"); },
     "<span>\n  <em>\n    \" x\"\n"},
    {"AfterInline", [](Document* d, Node* t) { T(d, E(d, t, "b"), "x"); T(d, t, " y"); },
     "<b>\n  \"x\"\n\" y\"\n"},
    // Trailing white space.
    {"LastInBlock", [](Document* d, Node* t) { T(d, t, "a "); }, "\"a\"\n"},
    {"LastInInlineBeforeBlock", [](Document* d, Node* t) { T(d, E(d, t, "b"), "x "); T(d, E(d, t, "p"), "y"); },
     "<b>\n  \"x\"\n<p>\n  \"y\"\n"},
    {"LastInInlineBeforeInline", [](Document* d, Node* t) { T(d, E(d, t, "b"), "x "); T(d, E(d, t, "i"), "y"); },
     "<b>\n  \"x \"\n<i>\n  \"y\"\n"},
    // Text after the inline element gets the space unless it has its own:
    // "<a>Download </a>now" must not read "Downloadnow".
    {"LastInInlineBeforeText", [](Document* d, Node* t) { T(d, E(d, t, "a"), "x "); T(d, t, "y"); },
     "<a>\n  \"x\"\n\" \"\n\"y\"\n"},
    {"LastInInlineBeforeTextStartingWhite",
     [](Document* d, Node* t) { T(d, E(d, t, "a"), "x "); T(d, t, " y"); }, "<a>\n  \"x\"\n\" y\"\n"},
    {"LastInLastInline", [](Document* d, Node* t) { T(d, t, "a"); T(d, E(d, t, "b"), "x "); },
     "\"a\"\n<b>\n  \"x \"\n"},
    {"BeforeBreak", [](Document* d, Node* t) { T(d, t, "a "); E(d, t, "br"); }, "\"a\"\n<br>\n"},
    {"BeforeInline", [](Document* d, Node* t) { T(d, t, "a "); T(d, E(d, t, "b"), "x"); },
     "\"a \"\n<b>\n  \"x\"\n"},
    {"BeforeBlock", [](Document* d, Node* t) { T(d, t, "a "); T(d, E(d, t, "p"), "x"); },
     "\"a\"\n<p>\n  \"x\"\n"},
    {"BeforeTextStartingWhite", [](Document* d, Node* t) { T(d, t, "a "); T(d, t, " b"); },
     "\"a\"\n\" b\"\n"},
    {"BeforeTextStartingOtherwise", [](Document* d, Node* t) { T(d, t, "a "); T(d, t, "b"); },
     "\"a \"\n\"b\"\n"},
    // Text whose white space is content, and text left empty.
    {"InsidePre",
     [](Document* d, Node* t) { Node* pre = E(d, t, "pre"); T(d, pre, " a "); T(d, E(d, pre, "b"), " x "); },
     "<pre>\n  \" a \"\n  <b>\n    \" x \"\n"},
    {"AfterLeavingPre", [](Document* d, Node* t) { T(d, E(d, E(d, t, "pre"), "b"), " x "); T(d, t, " y "); },
     "<pre>\n  <b>\n    \" x \"\n\"y\"\n"},
    {"InsideScript", [](Document* d, Node* t) { T(d, E(d, t, "script"), " x "); }, "<script>\n  \" x \"\n"},
    {"BlankTextGoes",
     [](Document* d, Node* t) { T(d, E(d, t, "p"), "x"); T(d, t, " \n "); T(d, E(d, t, "p"), "y"); },
     "<p>\n  \"x\"\n<p>\n  \"y\"\n"},
};

class SpaceTest : public DocumentTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceTest, WhiteSpaceAtBoundaries) {
    testing::PrepareForCheckers(doc);
    // The div gives the texts a block as their parent, so a row can add text directly to top and
    // still be at the start or end of a block.
    Node* top = E(doc, doc->root, "div");
    GetParam().build(doc, top);
    // Runs from the root, so the pass comes to the div as it would to any block in a page. Only
    // the div's children are compared afterwards.
    CleanTextSpaces(doc, doc->root);
    EXPECT_EQ(testing::DumpChildren(doc, top), GetParam().tree);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

INSTANTIATE_TEST_SUITE_P(Rules, SpaceTest, ::testing::ValuesIn(kSpaceCases),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

// The blockquotes are never closed, so the input asks for 3000 levels, each with text of its own.
// The option adds work for the enclosing pass on every level, so the passes after the parse meet
// the deep tree as well as the parser does.
TEST_F(DocumentTest, DeepDocumentsAreWalkedWithoutRecursion) {
    std::string input = "<title>T</title>";
    for (int i = 0; i < 3000; ++i) input += "<blockquote> x ";
    SetOptionBool(doc, OptEncloseBlockText, true);
    DocumentRun run = RunDocument(doc, input);
    EXPECT_TRUE(run.linksHold);
    // Depth is held against the parser's own limit and not against the 3000 levels written. The
    // small surplus leaves room for levels that do not come from the nested blockquotes, such as
    // html and body.
    EXPECT_LE(testing::SubtreeDepth(doc->root), MaxParseDepth + 8);
}

}  // namespace
}  // namespace plume

namespace plume {
namespace {

// Gives an empty string when the file cannot be opened, so callers have to check for that
// themselves.
std::string ReadFixture(const std::string& name) {
    std::string path = std::string(PLUME_TEST_DATA) + "/document/" + name;
    // Binary mode keeps line endings as they are stored. The dump ends its lines with a bare
    // newline, so the expected tree has to be stored that way too.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

// A hand-written page with most of what the skeleton repairs at once: an XML
// declaration, two titles, a head object with content, a DOCTYPE inside the
// body, head and list elements in the body, content after </body> and
// </html>.
TEST_F(DocumentTest, SkeletonFixture) {
    const std::string input = ReadFixture("skeleton.html");
    // Stops here if the page could not be read. Otherwise the parser would get empty input, which
    // also yields a full skeleton, and the failure would look like a parser fault. An expected
    // tree that cannot be read needs no such check, as an empty string never equals the dump.
    ASSERT_FALSE(input.empty());
    DocumentRun run = RunDocument(doc, input);
    EXPECT_TRUE(run.linksHold);
    EXPECT_EQ(run.tree, ReadFixture("skeleton.tree")) << run.AllReports();
}

}  // namespace
}  // namespace plume
