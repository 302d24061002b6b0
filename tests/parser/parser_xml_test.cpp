// The XML document parser: trees exactly as nested, end tags matched by
// exact name, white space kept only where an element asks for it, the
// nesting cap of the HTML parsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_allocator.h"
#include "document_run.h"
#include "parser/parser.h"
#include "tree_dump.h"
#include <plume/query.h>

namespace plume {
namespace {

using testing::DocumentRun;
using testing::DocumentTest;
using testing::RunDocument;

// One document and what its parse must give. An empty reports list asks for nothing, so a row that
// must stay free of messages has to name them in absent, as the first row does with "Warning" and
// "Error".
struct XmlCase {
    const char* name;
    const char* input;
    // The expected dump, two blanks of indentation per level, with text nodes in quotes.
    const char* tree;
    std::vector<const char*> reports;
    // The default lets a row end after its reports.
    std::vector<const char*> absent = {};
};

// In the first row the newline between </a> and <c> gives no node, and "  spaced   out  " shrinks
// to "spaced out". In EndTagsMatchExactCase </Item> is reported and dropped while <item> stays
// open, and the </item> after it closes the element.
const XmlCase kXmlCases[] = {
    {"Nested", "<?xml version=\"1.0\"?>\n<doc><a x=\"1\"><b/>text</a>\n<c>  spaced   out  </c></doc>",
     "<?xml?>\n<doc>\n  <a x=\"1\">\n    <b/>\n    \"text\"\n  <c>\n    \"spaced out\"\n",
     {},
     {"Warning", "Error"}},
    {"UnclosedElementsEndWithInput", "<doc><a>one<b>two",
     "<doc>\n  <a>\n    \"one\"\n    <b>\n      \"two\"\n",
     {},
     {"Error"}},
    {"EndTagsMatchExactCase", "<Doc><item>x</Item></item></Doc>",
     "<Doc>\n  <item>\n    \"x\"\n",
     {"Error: unexpected </Item> in <item>"}},
    {"StrayEndTagInsideIsDropped", "<doc><a>x</b>y</a></doc>",
     "<doc>\n  <a>\n    \"x\"\n    \"y\"\n",
     {"Error: unexpected </b> in <a>"}},
    {"PreserveKeepsAllWhiteSpace",
     "<doc><keep xml:space=\"PRESERVE\">  a  <i>  b  </i> </keep><drop> c </drop></doc>",
     "<doc>\n  <keep xml:space=\"PRESERVE\">\n    \"  a  \"\n    <i>\n      \"  b  \"\n    \" \"\n  <drop>\n"
     "    \"c\"\n",
     {}},
    {"PreserveEndTagOfAnotherElement", "<doc xml:space=\"preserve\"> x </other> y </doc>",
     "<doc xml:space=\"preserve\">\n  \" x \"\n  \" y \"\n",
     {"Error: unexpected </other> in <doc>"}},
    {"DefaultSpaceOverridesInheritedNothing", "<doc><t xml:space=\"default\"> x </t></doc>",
     "<doc>\n  <t xml:space=\"default\">\n    \"x\"\n",
     {}},
    {"PreAndXslTextKeepWhiteSpace", "<doc><pre>  p  </pre><xsl:text>  t  </xsl:text></doc>",
     "<doc>\n  <pre>\n    \"  p  \"\n  <xsl:text>\n    \"  t  \"\n",
     {}},
    {"TopLevelEndTagTextAndSecondDoctype",
     "<!DOCTYPE doc><!DOCTYPE doc></stray>text<doc/><!-- c --><other/>",
     "<!DOCTYPE doc>\n<doc/>\n<!-- c -->\n<other/>\n",
     {"Warning: unexpected </stray>", "Warning: discarding unexpected <!DOCTYPE>",
      "Warning: discarding unexpected plain text"}},
    // Mixed content keeps the white space that separates its words from the
    // elements around them; an element of elements only loses its blanks.
    {"MixedContentKeepsSpaceAfterChildren",
     "<p>a <i>x</i> b<!--c--> d <b>e</b> <b>f</b>\n</p>",
     "<p>\n  \"a \"\n  <i>\n    \"x\"\n  \" b\"\n  <!--c-->\n  \" d \"\n  <b>\n    \"e\"\n  \" \"\n"
     "  <b>\n    \"f\"\n",
     {}},
    {"CdataIsTextForTheBlanksAroundIt", "<f><i/> <![CDATA[x]]></f>",
     "<f>\n  <i/>\n  \" \"\n  <![CDATA[x]]>\n", {}},
    {"ElementOnlyContentDropsBlanks", "<doc>\n  <a/>\n  <b> x </b>\n  <c><d/> <e/></c>\n</doc>",
     "<doc>\n  <a/>\n  <b>\n    \"x\"\n  <c>\n    <d/>\n    <e/>\n",
     {}},
    {"NamesMayStartWithUnderscoreOrColon", "<r><_a>x</_a><:b/></r>",
     "<r>\n  <_a>\n    \"x\"\n  <:b/>\n", {}, {"Warning", "Error"}},
    {"MiscNodesKeptInElements", "<doc><!-- c --><?pi data?><![CDATA[ raw ]]></doc>",
     "<doc>\n  <!-- c -->\n  <? data>\n  <![CDATA[ raw ]]>\n",
     {}},
};

class XmlParseTest : public DocumentTest, public ::testing::WithParamInterface<XmlCase> {};

// Runs one row as XML input. The tree is compared as a whole, so a stray or lost node fails the
// row; the reports are only looked up, so their order and further ones do not matter.
TEST_P(XmlParseTest, TreeAndReports) {
    const XmlCase& c = GetParam();
    // Has to come before the run, which would otherwise parse the input as HTML.
    SetOptionBool(doc, OptInputXml, true);
    DocumentRun run = RunDocument(doc, c.input);
    EXPECT_TRUE(run.linksHold);
    EXPECT_EQ(run.tree, c.tree) << run.AllReports();
    for (const char* report : c.reports) EXPECT_TRUE(run.Has(report)) << report << "\n" << run.AllReports();
    for (const char* report : c.absent) EXPECT_FALSE(run.Has(report)) << report << "\n" << run.AllReports();
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Xml, XmlParseTest, ::testing::ValuesIn(kXmlCases),
                         [](const ::testing::TestParamInfo<XmlCase>& info) { return info.param.name; });

TEST_F(DocumentTest, XmlInputIsNotRepaired) {
    SetOptionBool(doc, OptInputXml, true);
    // No html skeleton, no content models: a td may stand anywhere.
    DocumentRun run = RunDocument(doc, "<td><p><li>x</li></p></td>", {.clean = true});
    // The td is the top of the tree and the li sits directly in the p: no html, body, table or ul
    // was put around them, even with the clean step asked for.
    EXPECT_EQ(run.tree, "<td>\n  <p>\n    <li>\n      \"x\"\n");
    // The run must leave the option as it was set.
    EXPECT_TRUE(GetOptionBool(doc, OptInputXml));
}

// The input has no declaration, so the one in the tree was added, as the first top-level node. The
// dump shows a declaration without its attributes, so their values are not tested here.
TEST_F(DocumentTest, XmlDeclarationAddedOnRequest) {
    SetOptionBool(doc, OptInputXml, true);
    SetOptionBool(doc, OptAddXmlDecl, true);
    DocumentRun run = RunDocument(doc, "<doc/>");
    EXPECT_EQ(run.tree, "<?xml?>\n<doc/>\n");
}

TEST_F(DocumentTest, XmlDepthIsCapped) {
    SetOptionBool(doc, OptInputXml, true);
    // Must stay well above MaxParseDepth, or the cap is never reached.
    const int levels = 5000;
    std::string input;
    for (int i = 0; i < levels; ++i) input += "<e>";
    input += "deep";
    for (int i = 0; i < levels; ++i) input += "</e>";
    input += "<after/>";
    DocumentRun run = RunDocument(doc, input);
    EXPECT_TRUE(run.linksHold);
    EXPECT_EQ(testing::SubtreeDepth(doc->root), MaxParseDepth + 1);
    // One report for the whole document, not one for each level beyond the cap. Only the first 500
    // characters of the reports are shown on failure.
    EXPECT_EQ(run.Count("too deeply nested"), 1u) << run.AllReports().substr(0, 500);
    // Every end tag is taken; nothing after the deep part is lost.
    EXPECT_FALSE(run.Has("unexpected"));
    // Text below the cap is kept, though its own elements could not nest that deep.
    EXPECT_NE(run.tree.find("\"deep\""), std::string::npos);
    // <after/> is a child of the root only if the 5000 end tags closed what was open before it.
    // The std::string makes this a comparison of characters, not of pointers.
    EXPECT_EQ(doc->root->lastChild->elementName.get(), std::string("after"));
}

}  // namespace
}  // namespace plume
