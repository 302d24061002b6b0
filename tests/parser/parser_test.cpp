// Repairs of the element parsers: HTML fragment in, tree and reports out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "tree_dump.h"
#include <plume/query.h>

namespace plume {
namespace {

using testing::DocumentTest;
using testing::FragmentOptions;
using testing::ParseFragment;

// One row of a repair table. Rows are filled by position, and html and tree have the same type, so
// swapping the two still compiles and shows up only as a failing comparison.
struct RepairCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters, digits and underscores, as gtest requires.
    const char* name;
    const char* html;
    // The whole expected dump, compared character by character, final newline included: one node
    // per line, two spaces per level, text in double quotes with a line end written as \n. Not
    // every element a repair adds carries "(implied)": in HrInHeading the second h1, which holds
    // "b", is dumped without the mark.
    const char* tree;
    // Every report of the parse, in order. An empty list is an expectation too: the repair has to
    // be silent, as in TextInOl's neighbour PreKeepsSpaces or in PInDtBecomesBreak.
    std::vector<std::string> reports;
};

// Turns a list of reports into one text so that gtest can show a mismatch as a line-by-line
// difference. Each entry gets its own line end, which keeps {"a", "b"} distinct from {"ab"}; an
// empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// Adds the table row to the fixture that supplies doc. WithParamInterface is used because
// DocumentTest is already a gtest fixture, and the parameter has to be mixed into it. The class
// needs no body: the rows come from the INSTANTIATE_TEST_SUITE_P lines after each table.
class RepairTest : public DocumentTest, public ::testing::WithParamInterface<RepairCase> {};

// Runs once per table row, each time with a fixture object of its own. For ReopenAcrossParagraphs,
// "<p><b>bold<p>more</b>" has to give two paragraphs, the second with an implied b around "more",
// and two reports: the missing </b> first, then the inserted <b>.
TEST_P(RepairTest, TreeAndReports) {
    const RepairCase& c = GetParam();
    auto result = ParseFragment(doc, c.html);
    // An EXPECT rather than an ASSERT, so that a broken link still lets the tree and the reports
    // be compared and printed.
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
    // Order counts as well as content, so a change that only swaps two reports fails here.
    EXPECT_EQ(Joined(result.reports), Joined(c.reports)) << c.html;
}

// Inline elements: re-opening, misnesting, repeated and stray tags.
const RepairCase kInlineCases[] = {
    {"ReopenAcrossParagraphs", "<p><b>bold<p>more</b>",
     "<p>\n  <b>\n    \"bold\"\n<p>\n  <b> (implied)\n    \"more\"\n",
     {"Warning: missing </b> before <p>", "Warning: inserting implicit <b>"}},
    {"RepeatedStartTagAfterText", "<b>one<b>two",
     "<b>\n  \"one\"\n\"two\"\n",
     {"Warning: <b> is probably intended as </b>"}},
    {"NestedEmphasisAfterSpace", "<b>one <b>two</b></b>",
     "<b>\n  \"one \"\n  <b>\n    \"two\"\n",
     {"Warning: nested emphasis <b>"}},
    {"MisnestedEndTags", "<b>x<i>y</b>z</i>",
     "<b>\n  \"x\"\n  <i>\n    \"y\"\n<i> (implied)\n  \"z\"\n",
     {"Warning: replacing unexpected b by </b>", "Warning: inserting implicit <i>"}},
    {"StrayEndTagOfPBecomesTwoBreaks", "<i>a</p>b</i>",
     "<i>\n  \"a\"\n  <br> (implied)\n  <br> (implied)\n  \"b\"\n",
     {"Warning: replacing </p> by <br>"}},
    {"EndTagOfBrBecomesBreak", "<em>a</br>b</em>",
     "<em>\n  \"a\"\n  <br>\n  \"b\"\n", {}},
    {"StrayInlineEndTag", "<p>a</b>c</p>",
     "<p>\n  \"a\"\n  \"c\"\n", {"Warning: discarding unexpected </b>"}},
    {"AnchorStartInsideAnchor", "<a href=\"x\">one<a>two",
     "<a href=\"x\">\n  \"one\"\n\"two\"\n",
     {"Warning: <a> is probably intended as </a>"}},
    {"NestedQ", "<q>a<q>b</q></q>",
     "<q>\n  \"a\"\n  <q>\n    \"b\"\n", {"Warning: nested q elements, possible typo."}},
    {"InputEndsAfterReopening", "<b>x<p>",
     "<b>\n  \"x\"\n<p>\n  <b> (implied)\n",
     {"Warning: missing </b> before <p>", "Warning: inserting implicit <b>", "Warning: missing </b>"}},
    {"TrailingSpaceMovesOutOfInline", "<p>a<b>b </b>c</p>",
     "<p>\n  \"a\"\n  <b>\n    \"b\"\n  \" c\"\n", {}},
    // Inline elements open around a button or map stay outside it.
    {"ButtonInsideBoldIsNotReopenedInto", "<p><b>a <button>Go</button> c</b></p>",
     "<p>\n  <b>\n    \"a \"\n    <button>\n      \"Go\"\n    \" c\"\n", {}},
    {"MapInsideBoldIsNotReopenedInto", "<p><b><map name=m>text</map></b></p>",
     "<p>\n  <b>\n    <map name=\"m\">\n      \"text\"\n", {}},
    {"LineEndAfterInlineStartTagMovesBeforeIt", "<p>see<a href=\"x\">\nlink</a></p>",
     "<p>\n  \"see \"\n  <a href=\"x\">\n    \"link\"\n", {}},
    {"LeadingSpaceMovesBeforeInline", "<p>a<b> b</b></p>",
     "<p>\n  \"a \"\n  <b>\n    \"b\"\n", {}},
    {"LeadingSpaceAfterSpaceIsDropped", "<p>a <b> b</b></p>",
     "<p>\n  \"a \"\n  <b>\n    \"b\"\n", {}},
    {"FontAroundOnlyAnchorSwaps", "<font color=\"red\"><a href=\"x\">t</a></font>",
     "<a href=\"x\">\n  <font color=\"red\">\n    \"t\"\n", {}},
};
// The rows above fix some close distinctions. A second <b> right after "one" is taken as a
// mistyped </b>, so "two" ends up outside; after "one " with a space it really nests and is
// reported as nested emphasis. The name function gives tests such as
// Inline/RepairTest.TreeAndReports/NestedQ.
INSTANTIATE_TEST_SUITE_P(Inline, RepairTest, ::testing::ValuesIn(kInlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks inside headings, paragraphs and definition terms.
const RepairCase kBlockCases[] = {
    {"DivInHeadingSplitsIt", "<h1>Title<div>x</div></h1>",
     "<h1>\n  \"Title\"\n<div>\n  <h1>\n    \"x\"\n",
     {"Warning: <div> isn't allowed in <h1> elements", "Info: <h1> previously mentioned",
      "Warning: discarding unexpected </div>"}},
    {"DivInEmptyHeadingWrapsIt", "<h2><div>x</div></h2>",
     "<div>\n  <h2>\n    \"x\"\n",
     {"Warning: <div> isn't allowed in <h2> elements", "Info: <h2> previously mentioned",
      "Warning: discarding unexpected </div>"}},
    {"HrInHeading", "<h3>a<hr>b</h3>",
     "<h3>\n  \"a\"\n<hr>\n<h3>\n  \"b\"\n",
     {"Warning: <hr> isn't allowed in <h3> elements", "Info: <h3> previously mentioned"}},
    {"HeadingInHeading", "<h1>a<h2>b</h2>",
     "<h1>\n  \"a\"\n<h2>\n  \"b\"\n", {"Warning: missing </h1> before <h2>"}},
    {"PInDtBecomesBreak", "<dl><dt>term<p>x</dl>",
     "<dl>\n  <dt>\n    \"term\"\n    <br>\n    \"x\"\n", {}},
    {"TableEndsParagraph", "<p>x<table><tr><td>y</td></tr></table>",
     "<p>\n  \"x\"\n<table>\n  <tr>\n    <td>\n      \"y\"\n", {}},
    {"TableInCellParagraphStaysInCell", "<table><tr><td><p>x<table><tr><td>y</table>z</table>",
     "<table>\n  <tr>\n    <td>\n      <p>\n        \"x\"\n      <table>\n        <tr>\n          <td>\n"
     "            \"y\"\n      \"z\"\n",
     {}},
    {"EmptyAnchorMovesIntoHeading", "<a name=\"n\"><h1>Title</h1>",
     "<h1>\n  <a name=\"n\"> (implied)\n    \"Title\"\n",
     {"Warning: missing </a> before <h1>", "Warning: inserting implicit <a>"}},
    {"HrInDtMovesIntoDd", "<dl><dt>a<hr>b</dl>",
     "<dl>\n  <dt>\n    \"a\"\n  <dd> (implied)\n    <hr>\n  <dt>\n    \"b\"\n",
     {"Warning: <hr> isn't allowed in <dt> elements", "Info: <dt> previously mentioned"}},
    {"ThInFormOfImpliedCell", "<table><tr><form><th>x</table>",
     "<table>\n  <tr>\n    <th> (implied)\n      <form>\n        \"x\"\n",
     {"Warning: missing <td>", "Warning: discarding unexpected <th>", "Warning: missing </form>"}},
    {"LiInDivInfersUl", "<div><li>x</div>",
     "<div>\n  <ul> (implied)\n    <li>\n      \"x\"\n",
     {"Warning: missing </div> before <li>", "Warning: inserting implicit <ul>",
      "Warning: missing </ul> before </div>"}},
    {"LiInCellInfersUlSilently", "<table><tr><td><li>x</table>",
     "<table>\n  <tr>\n    <td>\n      <ul> (implied)\n        <li>\n          \"x\"\n",
     {"Warning: inserting implicit <ul>", "Warning: missing </ul> before </table>"}},
    {"FormInsideForm", "<form><form>x</form></form>",
     "<form>\n  <form>\n    \"x\"\n", {"Warning: <form> shouldn't be nested"}},
    {"UnknownElementDropped", "<div><foo>x</foo></div>",
     "<div>\n  \"x\"\n",
     {"Error: <foo> is not recognized!", "Warning: discarding unexpected <foo>",
      "Warning: discarding unexpected </foo>"}},
    {"ParamOutsideObject", "<div><param name=\"a\"></div>",
     "<div>\n", {"Warning: discarding unexpected <param>"}},
    {"MissingEndAtEndOfInput", "<div>x",
     "<div>\n  \"x\"\n", {"Warning: missing </div>"}},
};
// Pairs of rows above differ in one condition and have to be kept together. A div in a heading
// that already has text splits it, while in an empty heading it ends up around the heading. An li
// in a div reports the missing </div> before the implied ul, while an li in a table cell reports
// only the ul. Row names may recur in another table, since the prefix, here Block, keeps the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(Block, RepairTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists, preformatted text.
const RepairCase kListCases[] = {
    {"TextInUl", "<ul>text</ul>",
     "<ul>\n  <li style=\"list-style: none\"> (implied)\n    \"text\"\n", {"Warning: missing <li>"}},
    {"BlockInUl", "<ul><p>x</p></ul>",
     "<ul>\n  <li style=\"list-style: none; display: inline\"> (implied)\n    <p>\n      \"x\"\n",
     {"Warning: missing <li>"}},
    {"TextInOlJoinsLastItem", "<ol><li>a</li>b</ol>",
     "<ol>\n  <li>\n    \"a\"\n    \"b\"\n", {"Warning: missing <li>"}},
    {"TextInDl", "<dl>text</dl>",
     "<dl>\n  <dt> (implied)\n    \"text\"\n", {"Warning: missing <dt>"}},
    {"CenterSplitsDl", "<dl><dt>a<center>c</center><dd>b</dl>",
     "<dl>\n  <dt>\n    \"a\"\n<center>\n  \"c\"\n<dl> (implied)\n  <dd>\n    \"b\"\n", {}},
    {"InlineInDlInfersDd", "<dl><b>x</b></dl>",
     "<dl>\n  <dd> (implied)\n    <b>\n      \"x\"\n", {"Warning: missing <dd>"}},
    {"StrayEndTagInList", "<ul><li>a</li></span></ul>",
     "<ul>\n  <li>\n    \"a\"\n", {"Warning: discarding unexpected </span>"}},
    {"PInPreBecomesBreak", "<pre>a<p>b</pre>",
     "<pre>\n  \"a\"\n  <br> (implied)\n  \"b\"\n",
     {"Warning: using <br> in place of <p>", "Warning: replacing <p> by <br>"}},
    {"DivSplitsPre", "<pre>a<div>b</div>c</pre>",
     "<pre>\n  \"a\"\n<div>\n  \"b\"\n<pre> (implied)\n  \"c\"\n",
     {"Warning: missing </pre> before <div>", "Warning: inserting implicit <pre>"}},
    {"TableEndsPre", "<pre>a<table><tr><td>x</td></tr></table>",
     "<pre>\n  \"a\"\n<table>\n  <tr>\n    <td>\n      \"x\"\n",
     {"Warning: missing </pre> before <table>"}},
    // The page's own elements are dropped, not placed after the pre.
    {"BodyAndHtmlInPreAreDropped", "<pre>a<body>b<html>c</pre>",
     "<pre>\n  \"a\"\n  \"b\"\n  \"c\"\n",
     {"Warning: discarding unexpected <body>", "Warning: discarding unexpected <html>"}},
    {"PreKeepsSpaces", "<pre>  a  b\n</pre>",
     "<pre>\n  \"  a  b\\n\"\n", {}},
};
// The kind of list decides what happens to loose content. In a ul it gets an implied li, styled
// "list-style: none" for text and with "display: inline" added for a paragraph; in an ol, text
// after an item joins that item instead. Naming tests by row rather than by index keeps the names
// stable when a row is inserted.
INSTANTIATE_TEST_SUITE_P(List, RepairTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tables, selects and fields.
const RepairCase kTableCases[] = {
    {"CellInTableInfersRow", "<table><td>x</table>",
     "<table>\n  <tr> (implied)\n    <td>\n      \"x\"\n", {"Warning: missing <tr>"}},
    {"TextInTableMovesBefore", "<table>hello<tr><td>x</td></tr></table>",
     "\"hello\"\n<table>\n  <tr>\n    <td>\n      \"x\"\n",
     {"Warning: plain text isn't allowed in <table> elements", "Info: <table> previously mentioned"}},
    {"TextInRowMovesBeforeTable", "<table><tr>hello<td>x</td></tr></table>",
     "\"hello\"\n<table>\n  <tr>\n    <td>\n      \"x\"\n",
     {"Warning: plain text isn't allowed in <tr> elements", "Info: <tr> previously mentioned"}},
    {"ParagraphInRowMovesBefore", "<table><tr><p>x</p><td>y</td></tr></table>",
     "<p>\n  \"x\"\n<table>\n  <tr>\n    <td>\n      \"y\"\n",
     {"Warning: <p> isn't allowed in <tr> elements", "Info: <tr> previously mentioned"}},
    {"ExiledParagraphReturnsAtTableEnd", "<table><p>x</table>y",
     "<p>\n  \"x\"\n<table>\n\"y\"\n",
     {"Warning: <p> isn't allowed in <table> elements", "Info: <table> previously mentioned"}},
    {"EmptyRowGetsCell", "<table><tr></tr></table>",
     "<table>\n  <tr>\n    <td> (implied)\n", {"Warning: missing <td>"}},
    {"TableInTableDroppedByRow", "<table><table><td>x</td></table>",
     "<table>\n  <tr> (implied)\n    <td>\n      \"x\"\n",
     {"Warning: missing <tr>", "Warning: discarding unexpected <table>"}},
    {"BlockEndTagInTable", "<table></div><tr><td>x</td></tr></table>",
     "<table>\n  <tr>\n    <td>\n      \"x\"\n", {"Warning: discarding unexpected </div>"}},
    {"InlineNotReopenedInCells", "<b>a<table><tr><td>x</td></tr></table>c</b>",
     "<b>\n  \"a\"\n<table>\n  <tr>\n    <td>\n      \"x\"\n<b> (implied)\n  \"c\"\n",
     {"Warning: missing </b> before <table>", "Warning: inserting implicit <b>"}},
    {"RowGroupInfersRow", "<table><tbody><td>x</td></tbody></table>",
     "<table>\n  <tbody>\n    <tr> (implied)\n      <td>\n        \"x\"\n", {"Warning: missing <tr>"}},
    {"ColumnGroup", "<table><colgroup><col><col></colgroup><tr><td>x</td></tr></table>",
     "<table>\n  <colgroup>\n    <col>\n    <col>\n  <tr>\n    <td>\n      \"x\"\n", {}},
    {"FontInOptionDropped", "<select><option>a<font>b</font></select>",
     "<select>\n  <option>\n    \"a\"\n    \"b\"\n",
     {"Warning: discarding unexpected <font>", "Warning: discarding unexpected </font>"}},
    {"TextInSelectDropped", "<select>x<option>a</option></select>",
     "<select>\n  <option>\n    \"a\"\n", {"Warning: discarding unexpected plain text"}},
    {"NestedOptgroup", "<select><optgroup><optgroup><option>a</optgroup></optgroup></select>",
     "<select>\n  <optgroup>\n    <optgroup>\n      <option>\n        \"a\"\n",
     {"Warning: <optgroup> can't be nested"}},
    // The select's end tag ends an open group too; the page goes on after it.
    {"SelectEndClosesOpenOptgroup", "<select><optgroup><option>a</select>b",
     "<select>\n  <optgroup>\n    <option>\n      \"a\"\n\"b\"\n",
     {"Warning: missing </optgroup> before </select>"}},
    {"TextareaEndedByTag", "<textarea>a<p>b",
     "<textarea>\n  \"a\"\n<p>\n  \"b\"\n", {"Warning: missing </textarea> before <p>"}},
};
// Misplaced content is treated by kind: text and paragraphs found directly in a table or row move
// before the table, a stray </div> is discarded, and text directly in a select is dropped, not
// moved. The array is handed over whole, so a new row becomes a test without any other change.
INSTANTIATE_TEST_SUITE_P(Table, RepairTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A stray form end tag -------------------------------------------------------

// Each parser notes the misplaced form before it reports the discard, so the
// discard itself is already reported as an error.
TEST_F(DocumentTest, StrayFormEndTagIsDiscardedAsAnError) {
    // One fragment for each place the end tag can turn up: directly in a table, a row group, a
    // column group, a row, a ul and a dl. None of them opens a form, so the tag is stray in all
    // six.
    for (const char* html : {"<table></form><tr><td>x</td></tr></table>",
                             "<table><tbody></form><tr><td>x</td></tr></table>",
                             "<table><colgroup></form><col></colgroup></table>",
                             "<table><tr></form><td>x</td></tr></table>", "<ul><li>a</li></form></ul>",
                             "<dl><dt>a</dt></form></dl>"}) {
        // All six fragments share one document. Without this reset, flags set by the first would
        // satisfy the check at the end of the loop for the rest, even if their parser had noted
        // nothing.
        doc->formFlags = 0;
        auto result = ParseFragment(doc, html);
        EXPECT_TRUE(result.linksHold);
        // Guards the index below. Being an ASSERT, it leaves the whole test, so the remaining
        // fragments are not tried after an empty report list.
        ASSERT_FALSE(result.reports.empty()) << html;
        // The severity is the point: other stray end tags, such as </span> in StrayEndTagInList,
        // are discarded with a warning. Only the first report is compared, so a fragment may cause
        // others after it.
        EXPECT_EQ(result.reports[0], "Error: discarding unexpected </form>") << html;
        EXPECT_NE(doc->formFlags, 0u) << html;
    }
}

// ---- Moves to head -------------------------------------------------------------

TEST_F(DocumentTest, HeadElementsInBodyMoveToHead) {
    // Read literally, an item that pushed its meta back as well would loop.
    for (const char* html : {"<p>a<meta name=\"x\">b</p>", "<ol><li>x<meta name=\"x\">y</ol>",
                             "<table><tr><td>x<link rel=\"a\">y</td></tr></table>"}) {
        FragmentOptions options;
        options.dumpHead = true;
        // Turns an endless push-back into a failed check instead of a hanging test. The longest
        // fragment has nine tags and text runs, so 1000 leaves ample room for tokens that are read
        // more than once.
        options.tokenLimit = 1000;
        auto result = ParseFragment(doc, html, options);
        EXPECT_FALSE(result.hitTokenLimit) << html;
        EXPECT_TRUE(result.linksHold);
        // Has to stop the test here, because the tag checks below use this child.
        ASSERT_NE(result.head->firstChild, nullptr) << html;
        // First and last child being the same node means that head holds exactly one element: it
        // was moved once, and nothing else was put there.
        EXPECT_EQ(result.head->firstChild, result.head->lastChild);
        // Either tag will do because the loop covers both: the first two fragments carry a meta,
        // the third a link.
        EXPECT_TRUE(NodeHasTag(result.head->firstChild, TagMeta) ||
                    NodeHasTag(result.head->firstChild, TagLink));
        ASSERT_FALSE(result.reports.empty());
        // Matches only the fixed middle of the message, since the elements named around it differ
        // from fragment to fragment.
        EXPECT_NE(result.reports[0].find("isn't allowed in"), std::string::npos) << html;
    }
}

// ---- Empty elements in XHTML --------------------------------------------------------

TEST_F(DocumentTest, XhtmlEmptyElementSwallowsItsEndTag) {
    FragmentOptions options;
    // Set once and used for both parses below, so the presence of </br> is the only difference
    // between them.
    options.xhtml = true;
    // The end tag has to be consumed together with its <br>. Left in the input, it could turn into
    // a second break, as a lone </br> does in EndTagOfBrBecomesBreak.
    auto closed = ParseFragment(doc, "<p>a<br></br>b</p>", options);
    EXPECT_EQ(closed.tree, "<p>\n  \"a\"\n  <br>\n  \"b\"\n");
    EXPECT_TRUE(closed.reports.empty());
    // Here the token after <br> is text, not the end tag. It must not be lost in the check: "b"
    // still follows the break, the tree equals the one above, and the only trace is a single
    // warning.
    auto open = ParseFragment(doc, "<p>a<br>b</p>", options);
    EXPECT_EQ(open.tree, "<p>\n  \"a\"\n  <br>\n  \"b\"\n");
    EXPECT_EQ(Joined(open.reports), "Warning: <br> element not empty or not closed\n");
}

// ---- Coercion keeps the former end tag -------------------------------------------------

TEST_F(DocumentTest, CoercedElementAcceptsFormerEndTag) {
    // A parsed div is used rather than one built by hand, so the coercion works on a node that
    // sits in a real tree.
    auto result = ParseFragment(doc, "<div><span>x</span></div>");
    Node* div = result.body->firstChild;
    ASSERT_TRUE(NodeHasTag(div, TagDiv));
    int reports = 0;
    doc->clientData = &reports;
    // A lambda without captures cannot see the counter, so it reaches it through clientData. It is
    // installed after the parse, which keeps the parse's own reports out of the count.
    doc->reportFilter = [](Document* d, int32_t, uint32_t, uint32_t, const char*) {
        ++*static_cast<int*>(d->clientData);
        return false;
    };
    // The node is changed in place: the same pointer is a div before this call and is checked as a
    // p after it.
    CoerceElement(doc, div, TagP, false, false);
    // The counter is a local of this test while the document belongs to the fixture, so both the
    // filter and the pointer are cleared before the counter goes out of scope.
    doc->reportFilter = nullptr;
    doc->clientData = nullptr;
    EXPECT_EQ(reports, 1);  // "replacing <div> by <p>"
    EXPECT_TRUE(NodeHasTag(div, TagP));
    // The new element did not stand in the input as such, so it counts as implied from here on.
    EXPECT_TRUE(div->implied);
    // The name has to change along with the tag, or the element would go by one name and be
    // treated as another. The characters are compared, not the pointers.
    EXPECT_STREQ(div->elementName, "p");
    // A bare end tag on the stack, never linked into the tree. Only its type and tag are filled
    // in, so the match below has to be decided from those.
    Node endDiv{};
    endDiv.type = EndTag;
    endDiv.tag = FindTagById(TagDiv);
    // The element's current tag is p, so comparing tags alone would refuse </div>. The coerced
    // node must still know its former tag, or the </div> that closes it in the input would be
    // taken for a stray one.
    EXPECT_TRUE(IsEndTagOf(&endDiv, div));
}

}  // namespace
}  // namespace plume

namespace plume {
namespace {

// ---- Declared tags take the parser of their kind ---------------------------------------

using testing::DocumentTest;
using testing::ParseFragment;

// Names are declared before the first parse, because an undeclared one is reported and dropped, as
// <foo> is in UnknownElementDropped. Each declaration is an ASSERT: if one fails, the trees below
// could not come out right.
TEST_F(DocumentTest, DeclaredTagsFollowTheirKind) {
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, "marker"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewPreTags, "verbatim"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewBlocklevelTags, "section"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "mark"));
    // One case per declaration, in the same order, each showing what sets its kind apart: marker
    // takes no content, so "b" is its sibling; verbatim keeps both spaces; section holds a
    // paragraph; mark stays inside the paragraph, and the space after it survives. Reports are not
    // compared.
    struct {
        const char* html;
        const char* tree;
    } cases[] = {
        {"<p>a<marker>b</p>", "<p>\n  \"a\"\n  <marker>\n  \"b\"\n"},
        {"<verbatim>a  b</verbatim>", "<verbatim>\n  \"a  b\"\n"},
        {"<section><p>x</p></section>", "<section>\n  <p>\n    \"x\"\n"},
        {"<p><mark>x</mark> y</p>", "<p>\n  <mark>\n    \"x\"\n  \" y\"\n"},
    };
    // All four parses run on the same document, so the declarations also have to outlast each
    // parse.
    for (const auto& c : cases) {
        auto result = ParseFragment(doc, c.html);
        EXPECT_EQ(result.tree, c.tree) << c.html;
        EXPECT_TRUE(result.linksHold);
    }
}

}  // namespace
}  // namespace plume
