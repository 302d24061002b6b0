// Pruning, space trimming, heading repairs and the inferred lists' decoration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dict/styles.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/istack.h"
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

// ---- Pruning ---------------------------------------------------------------------------

struct PruneCase {
    const char* html;
    const char* tree;
    int trimmed;  // reports of "trimming empty"
};

class PruneTest : public DocumentTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(PruneTest, EmptyElements) {
    const PruneCase& c = GetParam();
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, c.html, options);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
    int trimmed = 0;
    for (const auto& r : result.reports)
        if (r.find("trimming empty") != std::string::npos) ++trimmed;
    EXPECT_EQ(trimmed, c.trimmed) << c.html;
}

const PruneCase kPruneCases[] = {
    {"<span></span>x", "\"x\"\n", 1},
    {"<span id=\"a\"></span>", "<span id=\"a\">\n", 0},
    {"<div class=\"c\"></div>", "<div class=\"c\">\n", 0},
    {"<b><i></i></b>x", "\"x\"\n", 2},  // the inner one first, then the emptied outer one
    {"<script src=\"a.js\"></script>", "<script src=\"a.js\">\n", 0},
    {"<table><tr><td></td></tr></table>", "<table>\n  <tr>\n    <td>\n", 0},
    {"<table><colgroup></colgroup><tr><td>x</td></tr></table>",
     "<table>\n  <colgroup>\n  <tr>\n    <td>\n      \"x\"\n", 0},
    {"<p></p>x", "\"x\"\n", 1},
    {"<i class=\"icon\"></i>x", "\"x\"\n", 1},
};
INSTANTIATE_TEST_SUITE_P(Parser, PruneTest, ::testing::ValuesIn(kPruneCases));

// "keep-drawn-empty": what a browser draws without content (a bullet, a
// cell, a control, a media box) stays, and so does an empty element a style
// sheet or a script finds by its class, id, style, role, aria-* or data-*
// attribute; what draws nothing still goes.
TEST_F(DocumentTest, DrawnEmptyElementsKept) {
    struct Case {
        const char* html;
        const char* tree;
    };
    const Case cases[] = {
        {"<ul><li></li><li>x</li></ul>", "<ul>\n  <li>\n  <li>\n    \"x\"\n"},
        {"<dl><dt></dt><dd></dd></dl>", "<dl>\n  <dt>\n  <dd>\n"},
        {"<select><option></option></select>", "<select>\n  <option>\n"},
        {"<div><button></button><b></b><span></span></div>", "<div>\n  <button>\n"},
        {"<p></p><div>x</div>", "<div>\n  \"x\"\n"},
        {"<p><i class=\"icon\"></i><span STYLE=\"a\"></span><em role=\"img\"></em>"
         "<b aria-hidden=\"true\"></b><span data-n=\"1\"></span><span lang=\"en\"></span>"
         "<font size=\"2\"></font>x</p>",
         "<p>\n  <i class=\"icon\">\n  <span style=\"a\">\n  <em role=\"img\">\n"
         "  <b aria-hidden=\"true\">\n  <span data-n=\"1\">\n  \"x\"\n"},
        {"<div><span class=\"bar\"> </span></div>", "<div>\n  <span class=\"bar\">\n"},
        // All that an element found by its class holds is drawn by its rules;
        // beside other content an empty element draws nothing.
        {"<p><label class=\"menu\"> <span></span> </label><a class=\"btn\" href=\"x\"><i></i></a>"
         "<span class=\"x\">a<b></b></span></p>",
         "<p>\n  <label class=\"menu\">\n    <span>\n  \" \"\n  <a class=\"btn\" href=\"x\">\n    <i>\n"
         "  <span class=\"x\">\n    \"a\"\n"},
    };
    ASSERT_TRUE(SetOptionBool(doc, OptKeepDrawnEmpty, true));
    FragmentOptions options;
    options.prune = true;
    for (const Case& c : cases) {
        auto result = ParseFragment(doc, c.html, options);
        EXPECT_TRUE(result.linksHold);
        EXPECT_EQ(result.tree, c.tree) << c.html;
    }
}

// "browser-tree": a browser builds an empty row as it stands, with no cell
// in it, and keeps it.
TEST_F(DocumentTest, BrowserTreeKeepsAnEmptyRowEmpty) {
    ASSERT_TRUE(SetOptionBool(doc, OptBrowserTree, true));
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, "<table><tr></tr><tr>\n</tr><tr><td>x</td></tr></table>", options);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, "<table>\n  <tr>\n  <tr>\n  <tr>\n    <td>\n      \"x\"\n");
    for (const auto& r : result.reports) EXPECT_EQ(r.find("<td>"), std::string::npos) << r;
}

TEST_F(DocumentTest, EmptyParagraphKeptWithoutDropEmptyParas) {
    ASSERT_TRUE(SetOptionBool(doc, OptDropEmptyParas, false));
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, "<p></p>", options);
    EXPECT_EQ(result.tree, "<p>\n");
}

// ---- Space trimming at element ends ------------------------------------------------------

// A space at either end of an element's content moves out of it (before it,
// or to the text after it) unless the element lies in preformatted text;
// only one end, both, and one text at both ends (a lone space) are cases.
struct TrimCase {
    const char* html;
    const char* tree;
};

class TrimTest : public DocumentTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, BoundarySpaces) {
    const TrimCase& c = GetParam();
    auto result = ParseFragment(doc, c.html);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
}

const TrimCase kTrimCases[] = {
    {"<p>a<b> x</b>y</p>", "<p>\n  \"a \"\n  <b>\n    \"x\"\n  \"y\"\n"},
    {"<p>a<b>x </b>y</p>", "<p>\n  \"a\"\n  <b>\n    \"x\"\n  \" y\"\n"},
    {"<p>a <b> x </b> y</p>", "<p>\n  \"a \"\n  <b>\n    \"x\"\n  \" y\"\n"},
    {"<p><b> </b>y</p>", "<p>\n  \"\"\n  <b>\n    \"\"\n  \"y\"\n"},
    {"<p><b><i>x</i></b> y</p>", "<p>\n  <b>\n    <i>\n      \"x\"\n  \" y\"\n"},
    {"<pre>a<b> x </b>y</pre>", "<pre>\n  \"a\"\n  <b>\n    \" x \"\n  \"y\"\n"},
    {"<pre><span><b> x </b></span></pre>", "<pre>\n  <span>\n    <b>\n      \" x \"\n"},
    {"<div> x </div>", "<div>\n  \"x\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Parser, TrimTest, ::testing::ValuesIn(kTrimCases));

// ---- Headings and anchors ----------------------------------------------------------------------

// A heading ends at any other heading, a repeated start tag of the same one
// included; an anchor left open before a heading stays on the inline stack,
// so that it carries on inside the heading.
struct RepairCase {
    const char* html;
    const char* tree;
    std::vector<std::string> reports;
};

class HeadingRepairTest : public DocumentTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(HeadingRepairTest, TreeAndReports) {
    const RepairCase& c = GetParam();
    auto result = ParseFragment(doc, c.html);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
    EXPECT_EQ(result.reports, c.reports) << c.html;
}

const RepairCase kHeadingRepairCases[] = {
    {"<h1>a<h1>b</h1>c", "<h1>\n  \"a\"\n\"b\"\n\"c\"\n",
     {"Warning: replacing unexpected h1 by </h1>", "Warning: discarding unexpected </h1>"}},
    {"<p><a href=\"x\">a<h2>b</h2>",
     "<p>\n  <a href=\"x\">\n    \"a\"\n<h2>\n  <a href=\"x\"> (implied)\n    \"b\"\n",
     {"Warning: missing </a> before <h2>", "Warning: inserting implicit <a>"}},
    {"<a href=\"x\">a<h2>b</h2>c</a><p>d</p>",
     "<a href=\"x\">\n  \"a\"\n<h2>\n  <a href=\"x\"> (implied)\n    \"b\"\n"
     "<a href=\"x\"> (implied)\n  \"c\"\n<p>\n  \"d\"\n",
     {"Warning: missing </a> before <h2>", "Warning: inserting implicit <a>",
      "Warning: inserting implicit <a>"}},
};
INSTANTIATE_TEST_SUITE_P(Parser, HeadingRepairTest, ::testing::ValuesIn(kHeadingRepairCases));

// ---- Inferred lists ------------------------------------------------------------------------------

TEST_F(DocumentTest, InferredListDecoration) {
    const char* indent = "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";
    auto result = ParseFragment(doc, "<div><li>x</li></div>");
    Node* ul = result.body->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(ul, TagUl));
    EXPECT_EQ(ul->attributes, nullptr);  // "decorate-inferred-ul" is off by default

    ASSERT_TRUE(SetOptionBool(doc, OptDecorateInferredUl, true));
    result = ParseFragment(doc, "<div><li>x</li></div>");
    ul = result.body->firstChild->firstChild;
    ASSERT_NE(ul->attributes, nullptr);
    EXPECT_STREQ(ul->attributes->name, "style");
    EXPECT_STREQ(ul->attributes->value, indent);  // a first style is taken as it stands
    // The list inferred in a cell is decorated the same way.
    result = ParseFragment(doc, "<table><tr><td><li>x</li></td></tr></table>");
    ul = result.body->firstChild->firstChild->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(ul, TagUl));
    ASSERT_NE(ul->attributes, nullptr);
    EXPECT_STREQ(ul->attributes->value, indent);

    ASSERT_TRUE(SetOptionBool(doc, OptClean, true));
    result = ParseFragment(doc, "<div><li>x</li></div><div><li>y</li></div>");
    Node* ul1 = result.body->firstChild->firstChild;
    Node* ul2 = result.body->lastChild->firstChild;
    ASSERT_NE(ul1->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->name, "class");
    ASSERT_NE(ul2->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->value, ul2->attributes->value);  // one rule for both
    ASSERT_NE(doc->lexer->styles, nullptr);
    EXPECT_EQ(doc->lexer->styles->next, nullptr);
    EXPECT_STREQ(doc->lexer->styles->properties, indent);
}

}  // namespace
}  // namespace plume
