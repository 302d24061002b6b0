// The style cleaner: property texts and class rules, the passes run for
// every page, and the presentation conversion of "clean" and
// "drop-font-tags" (page in, output out).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "base/alloc.h"
#include "clean/clean.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "page_run.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "tree_dump.h"

namespace plume {

namespace {

using testing::DocumentTest;
using Opt = testing::OptionByKey;

class CleanTest : public DocumentTest {
protected:
    // Parses, cleans and saves the page with the options; answers the
    // whole output.
    std::string Run(const std::string& html, std::vector<Opt> options = {}) { return RunIn(doc, html, options); }
    static std::string RunIn(Document* doc, const std::string& html, std::vector<Opt> options) {
        testing::ParsePage(doc, html, options);
        return testing::CleanAndSave(doc);
    }
};

// The body's content as printed.
std::string Body(const std::string& out) {
    size_t start = out.find("<body");
    if (start == std::string::npos) return "(no body)";
    start = out.find(">\n", start) + 2;
    size_t end = out.find("</body>", start);
    return out.substr(start, end - start);
}

// The style element's text (without the tags), or "" when there is none.
std::string StyleText(const std::string& out) {
    size_t start = out.find("<style type=\"text/css\">\n");
    if (start == std::string::npos) return "";
    start += std::strlen("<style type=\"text/css\">\n");
    return out.substr(start, out.find("</style>", start) - start);
}

// ---- Property texts -----------------------------------------------------------

TEST_F(CleanTest, JoinStyleTextsSortsAndKeepsTheFirstValue) {
    struct Case {
        const char* base;
        const char* added;
        const char* joined;
    } cases[] = {
        {"color: red", "font-weight: bold", "color: red; font-weight: bold"},
        {"color: red", "color: blue", "color: red"},
        {"z-index: 1; color: red", "", "color: red; z-index: 1"},
        {"margin: 0; bogus", "color: red", "color: red; margin: 0"},
        {"color: red; top: 1; color: blue", "", "color: red; top: 1"},
        {"e: 5; c: 3; a: 1; d: 4; b: 2", "b: x; f: 6; a: y; aa: 7", "a: 1; aa: 7; b: 2; c: 3; d: 4; e: 5; f: 6"},
        {"b: 1; a; b: 2", "a: 3; b: 4", "a: 3; a; b: 2; b: 1"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char* joined = JoinStyleTexts(doc, c.base, c.added);
        EXPECT_STREQ(joined, c.joined) << c.base << " + " << c.added;
        DocFree(doc, joined);
    }
}

TEST_F(CleanTest, PropertyTextsOfAnyLengthAreKeptWhole) {
    // A face name far beyond any fixed area, with a two-byte character
    // where a cut at 255 would have split it.
    std::string face(253, 'a');
    face += "\xC3\xA9";
    face += std::string(300, 'b');
    Run("<p>x <font face=\"" + face + "\">y</font></p>", {{"clean", "yes"}, {"input-encoding", "utf8"}});
    ASSERT_NE(doc->lexer->styles, nullptr);
    EXPECT_EQ(std::string(doc->lexer->styles->properties), "font-family: " + face);
}

// A style attribute of a great many declarations merged with one property:
// the declarations are put in order all at once (one by one, each walked to
// its place, this would take minutes).
TEST_F(CleanTest, AGreatManyDeclarationsAreJoinedInOnePass) {
    constexpr int kCount = 200000;
    std::string base;
    for (int i = 0; i < kCount; ++i) {
        // Ascending names, every tenth given twice: the first value stays.
        base += "p" + std::to_string(1000000 + i) + ": v; ";
        if (i % 10 == 0) base += "p" + std::to_string(1000000 + i) + ": later; ";
    }
    char* joined = JoinStyleTexts(doc, base.c_str(), "color: red");
    std::string expected = "color: red";
    for (int i = 0; i < kCount; ++i) expected += "; p" + std::to_string(1000000 + i) + ": v";
    EXPECT_TRUE(std::string(joined) == expected) << std::string(joined).substr(0, 80);
    DocFree(doc, joined);
}

TEST_F(CleanTest, ClassNamesFollowThePrefixAndContinueAcrossParses) {
    std::string out = Run("<p style=\"color: red\">a</p><p style=\"color: red\">b</p>", {{"clean", "yes"}});
    EXPECT_EQ(Body(out), "<p class=\"c1\">a</p>\n<p class=\"c1\">b</p>\n");
    EXPECT_EQ(StyleText(out), " p.c1 {color: red}\n");
    out = Run("<p style=\"color: blue\">a</p>");
    EXPECT_EQ(Body(out), "<p class=\"c2\">a</p>\n");
    out = Run("<p style=\"color: green\">a</p>", {{"css-prefix", "x"}});
    EXPECT_EQ(Body(out), "<p class=\"x-3\">a</p>\n");
}

// Rules are numbered as their styles are first met (children before their
// parent), one for each element name and property text, and are written
// newest first; a repeated style takes the class made for it.
TEST_F(CleanTest, ClassRulesKeepTheirNamesAndOrder) {
    std::string out = Run(
        "<p style=\"color: red\">a <span style=\"color: red\">b</span></p><p style=\"color: blue\">c</p>"
        "<p style=\"color: red\">d</p><div style=\"color: blue\">e</div><p style=\"color: blue\" class=k>f</p>",
        {{"clean", "yes"}});
    EXPECT_EQ(Body(out),
              "<p class=\"c2\">a <span class=\"c1\">b</span></p>\n<p class=\"c3\">c</p>\n<p class=\"c2\">d</p>\n"
              "<div class=\"c4\">e</div>\n<p class=\"k c3\">f</p>\n");
    EXPECT_EQ(StyleText(out),
              " div.c4 {color: blue}\n p.c3 {color: blue}\n p.c2 {color: red}\n span.c1 {color: red}\n");
}

// A page of a great many distinct styles: each finds its rule at once (the
// rules searched one by one, the time grew with the square of their number).
TEST_F(CleanTest, AGreatManyDistinctStylesFindTheirRulesAtOnce) {
    constexpr int kCount = 100000;
    std::string page, body;
    std::vector<std::string> rules;
    char colour[8];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(colour, sizeof colour, "#%06x", i);
        page += std::string("<p style=\"color: ") + colour + "\">x</p>";
        body += "<p class=\"c" + std::to_string(i + 1) + "\">x</p>\n";
        rules.push_back(" p.c" + std::to_string(i + 1) + " {color: " + std::string(colour) + "}\n");
    }
    std::string style;
    for (size_t i = rules.size(); i-- > 0;) style += rules[i];
    // The first styles again, after all the others.
    page += "<p style=\"color: #000000\">y</p><p style=\"color: #000001\">y</p>";
    body += "<p class=\"c1\">y</p>\n<p class=\"c2\">y</p>\n";
    std::string out = Run(page, {{"clean", "yes"}});
    EXPECT_TRUE(Body(out) == body) << Body(out).substr(0, 80);
    EXPECT_TRUE(StyleText(out) == style) << StyleText(out).substr(0, 80);
}

// ---- Page in, output out --------------------------------------------------------

struct PageCase {
    const char* name;
    const char* input;
    std::vector<Opt> options;
    const char* body;
    const char* style;
};

TEST_F(CleanTest, PresentationBecomesStyle) {
    const std::vector<Opt> clean = {{"clean", "yes"}};
    const PageCase cases[] = {
        {"implied list item", "<ul>text</ul>", clean, "<div class=\"c1\">text</div>\n",
         " div.c1 {margin-left: 2em}\n"},
        {"dir and menu", "<dir>d</dir><menu>m</menu>", clean,
         "<div class=\"c1\">d</div>\n<div class=\"c1\">m</div>\n", " div.c1 {margin-left: 2em}\n"},
        {"nested implied blockquotes", "<ul><ul>x</ul></ul>", {}, "<div style=\"margin-left: 4em\">x</div>\n", ""},
        {"nested list folds", "<ol><li><ol><li>x</ol></ol>", clean, "<ol>\n<li>x</li>\n</ol>\n", ""},
        {"nested list joins the previous list", "<ul><li>a</ul><ul><li><ul><li>b</ul></ul>", clean,
         "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n", ""},
        {"the walk goes on after a list that moved",
         "<ul><li>a</ul><ul><li><ul><li>b</ul></ul><p><font color=red>x</font> y</p>", clean,
         "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n<p><span class=\"c1\">x</span> y</p>\n",
         " span.c1 {color: red}\n"},
        {"center", "<center>c</center>", clean, "<div class=\"c1\">c</div>\n", " div.c1 {text-align: center}\n"},
        {"center without font tags", "<center>c</center>after", {{"drop-font-tags", "yes"}}, "c<br>\nafter\n", ""},
        {"font sizes", "<p>a <font size=+1>b</font> <font size=3>c</font> <font size=-2>d</font></p>", clean,
         "<p>a <span class=\"c1\">b</span> <span>c</span> <span class=\"c2\">d</span></p>\n",
         " span.c2 {font-size: 64%}\n span.c1 {font-size: 120%}\n"},
        {"font face and colour", "<p>a <font face=Arial color=red>b</font></p>", clean,
         "<p>a <span class=\"c1\">b</span></p>\n", " span.c1 {color: red; font-family: Arial}\n"},
        {"paragraph of a big font is a heading", "<p><font size=6>Big</font></p>", clean, "<h1>Big</h1>\n", ""},
        {"heading keeps the other font properties", "<p align=center><font size=5 color=blue>B</font></p>",
         clean, "<h2 class=\"c1\">B</h2>\n", " h2.c1 {color: blue; text-align: center}\n"},
        {"font without font tags", "<p>a <font color=red>b</font> c</p>", {{"drop-font-tags", "yes"}},
         "<p>a b c</p>\n", ""},
        {"align and bgcolor", "<p align=RIGHT>r</p><table><tr bgcolor=blue><td bgcolor=red>c</td></tr></table>",
         clean, "<p class=\"c1\">r</p>\n<table>\n<tr class=\"c3\">\n<td class=\"c2\">c</td>\n</tr>\n</table>\n",
         " tr.c3 {background-color: blue}\n td.c2 {background-color: red}\n p.c1 {text-align: right}\n"},
        {"caption keeps align", "<table><caption align=top>c</caption><tr><td>x</td></tr></table>", clean,
         "<table>\n<caption align=\"top\">c</caption>\n<tr>\n<td>x</td>\n</tr>\n</table>\n", ""},
        {"decorations", "<p>x <u>y</u> <s>z</s></p><p><u>only</u></p>", clean,
         "<p>x <span class=\"c1\">y</span> <span class=\"c2\">z</span></p>\n<p class=\"c3\">only</p>\n",
         " p.c3 {text-decoration: underline}\n span.c2 {text-decoration: line-through}\n"
         " span.c1 {text-decoration: underline}\n"},
        {"emphasis wrappers", "<p><b><i>x</i></b> <i><b>y</b></i></p>", clean,
         "<p><b class=\"c1\">x</b> <i class=\"c2\">y</i></p>\n",
         " i.c2 {font-weight: bold}\n b.c1 {font-style: italic}\n"},
        {"spans merge", "<p><span class=a><span class=b style=\"color: red\">x</span></span></p>", clean,
         "<p><span class=\"a b c1\">x</span></p>\n", " span.c1 {color: red}\n"},
        {"divs with two ids stay (auto)", "<div id=a><div id=b>x</div></div>", clean,
         "<div id=\"a\">\n<div id=\"b\">x</div>\n</div>\n", ""},
        {"divs merge (yes), the inner id is lost", "<div id=a><div id=b class=k>x</div></div>",
         {{"clean", "yes"}, {"merge-divs", "yes"}}, "<div id=\"a\" class=\"k\">x</div>\n", ""},
        {"auto moves the inner attributes", "<div><div id=b title=t>x</div></div>", clean,
         "<div id=\"b\" title=\"t\">x</div>\n", ""},
        {"no merging", "<div><div>x</div></div>", {{"clean", "yes"}, {"merge-divs", "no"}},
         "<div>\n<div>x</div>\n</div>\n", ""},
        {"body colours", "<body bgcolor=white text=black link=blue><p>x</p>", clean, "<p>x</p>\n",
         " body {\n  background-color: white;\n  color: black;\n }\n :link { color: blue }\n"},
    };
    for (const PageCase& c : cases) {
        // A Document of its own for each case: class numbers go on across
        // the parses of one Document.
        Document* d = NewDocument();
        std::string out = RunIn(d, c.input, c.options);
        EXPECT_EQ(Body(out), c.body) << c.name;
        EXPECT_EQ(StyleText(out), c.style) << c.name;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

// Merged divs move the inner div's attributes over one after another; a
// walk to the end of the outer list for each would take minutes here.
TEST_F(CleanTest, MergedDivsMoveAGreatManyAttributesInOnePass) {
    constexpr int kCount = 100000;
    std::string html = "<div title=outer>";
    html += "<div";
    for (int i = 0; i < kCount; ++i) html += " data" + std::to_string(i) + "=v";
    html += " id=inner>x</div></div>";
    std::string out = Run(html, {{"clean", "yes"}});
    const std::string body = Body(out);
    ASSERT_EQ(body.rfind("<div title=\"outer\" data0=\"v\" data1=\"v\"", 0), 0u) << body.substr(0, 80);
    EXPECT_NE(body.find("data99999=\"v\" id=\"inner\">x</div>\n"), std::string::npos);
    EXPECT_EQ(body.find("<div", 1), std::string::npos);
}

TEST_F(CleanTest, BodyColoursAloneStillGiveAStyleElement) {
    std::string out = Run("<body bgcolor=\"#ffffff\"><p>x</p>", {{"clean", "yes"}});
    EXPECT_EQ(StyleText(out), " body {\n  background-color: #FFFFFF;\n }\n");
    EXPECT_NE(out.find("<body>\n"), std::string::npos);
    EXPECT_NE(doc->layoutFlags & 0x10, 0u);
}

// Values are UTF-8 text: the style element holds them byte for byte.
TEST_F(CleanTest, StyleElementKeepsNonAsciiValues) {
    std::string out = Run("<body bgcolor=\"gr\xC3\xBCn\" link=\"\xE2\x82\xAC\"><p><font face=\"Caf\xC3\xA9\">x</font></p>",
                          {{"clean", "yes"}, {"input-encoding", "utf8"}, {"output-encoding", "utf8"}});
    EXPECT_EQ(StyleText(out),
              " body {\n  background-color: gr\xC3\xBCn;\n }\n :link { color: \xE2\x82\xAC }\n"
              " p.c1 {font-family: Caf\xC3\xA9}\n");
}

// An output encoding that lacks a character of a rule gets the style
// language's escape in its place, where a reference would mean nothing and
// the encoder would write another character.
TEST_F(CleanTest, StyleRulesEscapeWhatTheOutputEncodingLacks) {
    const std::string page = "<p><font face=\"\xE2\x82\xAC Caf\xC3\xA9 \xE4\xB8\x80\">x</font>";
    const struct {
        const char* encoding;
        const char* rule;
    } cases[] = {
        {"ascii", " p.c1 {font-family: \\0020AC Caf\\0000E9 \\004E00}\n"},
        {"latin1", " p.c1 {font-family: \\0020AC Caf\xE9 \\004E00}\n"},
        {"latin0", " p.c1 {font-family: \xA4 Caf\xE9 \\004E00}\n"},
        {"win1252", " p.c1 {font-family: \x80 Caf\xE9 \\004E00}\n"},
    };
    for (const auto& c : cases) {
        Document* d = NewDocument();
        std::string out = RunIn(d, page, {{"clean", "yes"}, {"input-encoding", "utf8"}, {"output-encoding", c.encoding}});
        EXPECT_EQ(StyleText(out), c.rule) << c.encoding;
    }
}

TEST_F(CleanTest, WithoutCleanNoStyleElementIsMade) {
    std::string out = Run("<p style=\"color: red\" align=left>x</p>", {{"drop-font-tags", "yes"}});
    EXPECT_EQ(StyleText(out), "");
    EXPECT_EQ(Body(out), "<p style=\"color: red; text-align: left\">x</p>\n");
}

// The parser never nests b directly in b; the pass is tried on a tree made so.
TEST_F(CleanTest, RepeatedEmphasisIsUnwrappedOnlyDirectlyInside) {
    SetReportFilter(doc, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
    ASSERT_GE(ParseStringValue(doc, "<p><b>a<u>b</u>c</b> <b><i><b>d</b></i></b><i>e<u>f</u></i></p>"), 0);
    Node* p = FindBodyElement(doc)->firstChild;
    ASSERT_TRUE(NodeHasTag(p, TagP));
    RenameElement(doc, p->firstChild->firstChild->next, TagB);  // the first u
    RenameElement(doc, p->lastChild->lastChild, TagI);           // the last u
    DropRepeatedEmphasis(doc, doc->root);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    EXPECT_EQ(testing::DumpChildren(doc, p),
              "<b>\n  \"a\"\n  \"b\"\n  \"c\"\n\" \"\n<b>\n  <i>\n    <b>\n      \"d\"\n<i>\n  \"e\"\n  \"f\"\n");
}

// The three passes in one go do what they do in turn, whether the first
// node with work for one of them comes early, late, or not at all.
TEST_F(CleanTest, TidyingInOneGoMatchesThePassesInTurn) {
    struct Case {
        const char* page;
        void (*edit)(Document* d, Node* body);
        bool changes;
    } cases[] = {
        {"<p><b>a</b> <i>b</i></p><ul><li>x</li><li>y</li></ul>", nullptr, false},
        {"<p>x</p><ul><li>only</li></ul>", nullptr, false},
        {"<p>x</p><ul><p>not in an item</p></ul>", nullptr, true},
        {"<ul><li>x</li></ul><p>a<b>b<u>c</u></b></p>",
         [](Document* d, Node* body) { RenameElement(d, body->lastChild->lastChild->firstChild->next, TagB); },
         true},
        {"<div><p>x</p></div><blockquote><p>y</p></blockquote>",
         [](Document*, Node* body) { body->lastChild->implied = true; }, true},
        {"<dl><dd>x</dd></dl><ol><ul><li>deep</li></ul></ol>", nullptr, true},
    };
    for (const Case& c : cases) {
        std::string trees[2];
        std::string before;
        for (int oneGo = 0; oneGo < 2; ++oneGo) {
            Document* d = NewDocument();
            SetReportFilter(d, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
            ASSERT_GE(ParseStringValue(d, c.page), 0);
            Node* body = FindBodyElement(d);
            ASSERT_NE(body, nullptr);
            if (c.edit) c.edit(d, body);
            before = testing::DumpChildren(d, d->root);
            if (oneGo) {
                TidyEmphasisAndLists(d, d->root);
            } else {
                DropRepeatedEmphasis(d, d->root);
                ListToBlockquote(d, d->root);
                BlockquoteToDiv(d, d->root);
            }
            EXPECT_TRUE(VerifyTreeLinks(d->root));
            trees[oneGo] = testing::DumpChildren(d, d->root);
            ReleaseDocument(d);
            ForgetDocument(d);
        }
        EXPECT_EQ(trees[1], trees[0]) << c.page;
        EXPECT_EQ(trees[0] != before, c.changes) << c.page;
    }
}

// A page whose head is gone still gets its style rules.
TEST_F(CleanTest, StyleElementWithoutAHeadMakesOne) {
    SetOptionByKeyText(doc, "plume-mark", "no");
    SetOptionByKeyText(doc, "clean", "yes");
    SetReportFilter(doc, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
    ASSERT_GE(ParseStringValue(doc, "<p style=\"color: red\">x</p>"), 0);
    Node* head = FindHeadElement(doc);
    ASSERT_NE(head, nullptr);
    DiscardNode(doc, head);
    ASSERT_EQ(FindHeadElement(doc), nullptr);
    ConvertPresentation(doc);
    head = FindHeadElement(doc);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head, FindHtmlElement(doc)->firstChild);
    ASSERT_NE(head->lastChild, nullptr);
    EXPECT_TRUE(NodeHasTag(head->lastChild, TagStyle));
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

// Far deeper than any parsed tree: the conversion keeps its own work stack.
TEST_F(CleanTest, DeepTreesCostNoCallStack) {
    Run("<div>x</div>", {{"clean", "yes"}});
    Node* div = FindBodyElement(doc)->firstChild;
    ASSERT_TRUE(HasCleanTag(div, TagDiv));
    Node* text = div->firstChild;
    UnlinkNode(text);
    Node* parent = div;
    for (int i = 0; i < 200000; ++i) {
        Node* inner = CreateImpliedElement(doc, i % 2 ? TagDiv : TagCenter);
        InsertLastChild(parent, inner);
        parent = inner;
    }
    InsertLastChild(parent, text);
    ConvertPresentation(doc);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    // Centred divisions all merge into the outer one.
    EXPECT_EQ(div->firstChild, text);
    EXPECT_EQ(div->lastChild, text);
}

// ---- Tables ---------------------------------------------------------------------

TEST(CleanStyleTables, RowsAndFontSizes) {
    EXPECT_EQ(sizeof TagStyleTable / sizeof TagStyleTable[0], N_TAG_STYLES);
    size_t decorations = 0;
    for (const TagStyleRow& row : TagStyleTable) {
        EXPECT_EQ(FindTagStyle(row.tagId), &row);
        decorations += row.decoration;
    }
    EXPECT_EQ(decorations, 3u);
    EXPECT_EQ(FindTagStyle(TagP), nullptr);
    struct Case {
        const char* size;
        const char* value;
    } cases[] = {
        {"0", "60%"}, {"3", nullptr}, {"6", "200%"}, {"7", "larger"},  {"-0", "100%"}, {"-2", "64%"},
        {"-6", "26%"}, {"-9", "smaller"}, {"-", "smaller"}, {"+1", "120%"}, {"+6", "298%"}, {"+7", "larger"},
        {"x", "larger"}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = FontSizeValue(c.size);
        if (c.value)
            EXPECT_STREQ(got, c.value) << c.size;
        else
            EXPECT_EQ(got, nullptr) << c.size;
    }
}

}  // namespace
}  // namespace plume
