// "browser-tree" on a page held to HTML 4.01 by its DOCTYPE: the structure a
// browser builds from the page is kept (paragraphs a block closes at once,
// "<x/>" on an element that is not void, what stands in a list between its
// items, inline elements a browser does not re-open, a paragraph in a term),
// and the same page with the option off comes out as it always has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "counting_allocator.h"
#include "page_run.h"
#include "report_capture.h"

namespace plume {
namespace {

using testing::DocumentTest;

class BrowserTreeTest : public DocumentTest {
protected:
    std::string Body(const std::string& html, const char* browserTree) {
        reports.clear();
        testing::CollectMessages collecting{&reports};
        ResetAllOptions(doc);
        testing::ParsePage(doc, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>" + html,
                           {{"browser-tree", browserTree}, {"show-body-only", "yes"}, {"force-output", "yes"}});
        return testing::WithoutFinalBlankLine(testing::CleanAndSave(doc));
    }
    std::string Reports() const {
        std::string all;
        for (const std::string& r : reports) all += r + "\n";
        return all;
    }
    std::vector<std::string> reports;
};

struct TreeCase {
    const char* name;
    const char* html;
    const char* on;   // body with browser-tree yes
    const char* off;  // and with the library's default
};

const TreeCase kTrees[] = {
    // A block closes the paragraph open before it; the empty paragraph stays.
    {"ParagraphClosedByList", "<p><ol><li>x</ol>", "<p></p>\n<ol>\n<li>x</li>\n</ol>\n", "<ol>\n<li>x</li>\n</ol>\n"},
    {"ParagraphOfWhiteSpace", "<p> </p><p>a</p>", "<p></p>\n<p>a</p>\n", "<p>a</p>\n"},
    // A </p> with no paragraph open stands for an empty one, which a
    // written <p> after it does not replace.
    {"StrayParagraphEnd", "<div>a</div></p><p>b", "<div>a</div>\n<p></p>\n<p>b</p>\n", "<div>a</div>\n<p>b</p>\n"},
    // The slash of an element that is not void is no end: the element holds
    // what follows, an iframe all the rest of the page as its text.
    {"SlashOpensParagraph", "<p/>text", "<p>text</p>\n", "text\n"},
    {"SlashOpensAnchor", "<h1><a href=\"#x\"/>T</h1>", "<h1><a href=\"#x\">T</a></h1>\n",
     "<h1><a href=\"#x\"></a>T</h1>\n"},
    {"SlashOpensIframe", "<div><iframe src=\"f\"/></div><p>x</p>",
     "<div><iframe src=\"f\"></div><p>x</p></iframe></div>\n", "<div><iframe src=\"f\"></iframe></div>\n<p>x</p>\n"},
    {"SlashEndsVoidElement", "<p>a<br/>b<img src=\"i\" alt=\"\"/>c</p>", "<p>a<br>\nb<img src=\"i\" alt=\"\">c</p>\n",
     "<p>a<br>\nb<img src=\"i\" alt=\"\">c</p>\n"},
    // The anchor left open is not re-opened where a new anchor starts.
    {"NewAnchorAfterOpenOne", "<h3><a href=\"#x\"/>T</h3><pre><a href=\"y\">Y</a> z</pre>",
     "<h3><a href=\"#x\">T</a></h3>\n<pre>\n<a href=\"y\">Y</a> z\n</pre>\n", nullptr},
    {"NewAnchorInBody", "<p><a href=\"#x\"/>T</p><a href=\"y\">Y</a>", "<p><a href=\"#x\">T</a></p>\n<a href=\"y\">Y</a>\n",
     nullptr},
    // An anchor inside an em or code inside an anchor: the first anchor ends
    // and the em or code opens again around the new one; a span does not.
    {"AnchorInEmphasis", "<p><a href=\"x\"><em>t<a href=\"y\">d</a></em></a> z",
     "<p><a href=\"x\"><em>t</em></a><em><a href=\"y\">d</a></em> z</p>\n",
     "<p><a href=\"x\"><em>t</em></a><a href=\"y\">d</a> z</p>\n"},
    {"AnchorInCodeOfItemAnchor", "<ul><li><a href=\"#f\">Using <code>m<a href=\"m\">mod</a></code></a></ul>",
     "<ul>\n<li><a href=\"#f\">Using <code>m</code></a><code><a href=\"m\">mod</a></code></li>\n</ul>\n", nullptr},
    {"AnchorInSpan", "<p><a href=\"x\"><span>t<a href=\"y\">d</a></span></a> z",
     "<p><a href=\"x\"><span>t</span></a><a href=\"y\">d</a> z</p>\n", nullptr},
    // A paragraph in a term stays one.
    {"ParagraphInTerm", "<dl><dt><p>T</p><dd>x</dl>", "<dl>\n<dt>\n<p>T</p>\n</dt>\n<dd>x</dd>\n</dl>\n",
     "<dl>\n<dt><br>\nT<br>\n<br></dt>\n<dd>x</dd>\n</dl>\n"},
    // A no-break space in preformatted text is no plain space.
    {"NoBreakSpaceInPre", "<pre>a&nbsp;b</pre>", "<pre>\na&nbsp;b\n</pre>\n", "<pre>\na b\n</pre>\n"},
    // What stands in a list between its items stays there, in no item.
    {"ParagraphInList", "<ol><p>h</p><li>a</ol>", "<ol>\n<p>h</p>\n<li>a</li>\n</ol>\n",
     "<ol>\n<li style=\"list-style: none; display: inline\">\n<p>h</p>\n</li>\n<li>a</li>\n</ol>\n"},
    {"TextInList", "<ul>x<li>a</ul>", "<ul>x\n<li>a</li>\n</ul>\n",
     "<ul>\n<li style=\"list-style: none\">x</li>\n<li>a</li>\n</ul>\n"},
    {"AnchorBeforeTerm", "<dl><a href=\"#t\">t</a><dt>t<dd>d</dl>",
     "<dl><a href=\"#t\">t</a>\n<dt>t</dt>\n<dd>d</dd>\n</dl>\n",
     "<dl>\n<dd><a href=\"#t\">t</a></dd>\n<dt>t</dt>\n<dd>d</dd>\n</dl>\n"},
    // The end tag of an element around a span ends the span; the span is
    // not re-opened after it.
    {"EndOfOuterLabel", "<p><label>a<span>b</label>c</p>", "<p><label>a<span>b</span></label>c</p>\n",
     "<p><label>a<span>b</span></label><span>c</span></p>\n"},
    {"EndOfOuterBold", "<p><b>a<span>b</b>c</p>", "<p><b>a<span>b</span></b>c</p>\n",
     "<p><b>a<span>b</span></b><span>c</span></p>\n"},
    {"EndOfButton", "<div><button><span>x</button><p>y</p></div>",
     "<div><button><span>x</span></button>\n<p>y</p>\n</div>\n", nullptr},
    // An element started again inside itself nests, after text too.
    {"CodeInCode", "<p><code>a|<code>b</code> c</code>", "<p><code>a|<code>b</code> c</code></p>\n",
     "<p><code>a|</code>b c</p>\n"},
    {"BoldInBold", "<p><b>x<b>y</b>z</b>", "<p><b>x<b>y</b>z</b></p>\n", "<p><b>x</b>yz</p>\n"},
    // A bare <a> in an anchor is a new anchor, not the first one's end.
    {"BareAnchorInAnchor", "<p><a href=\"x\">D<a>,</a> y", "<p><a href=\"x\">D</a><a>,</a> y</p>\n",
     "<p><a href=\"x\">D</a>, y</p>\n"},
};

class TreeTest : public BrowserTreeTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeTest, KeptOnlyWithTheOption) {
    const TreeCase& c = GetParam();
    const std::string on = Body(c.html, "yes");
    EXPECT_EQ(on, c.on) << c.html << "\n" << Reports();
    // Read back, the output builds the same tree and comes out unchanged.
    EXPECT_EQ(Body(on, "yes"), on) << Reports();
    if (c.off) {
        EXPECT_EQ(Body(c.html, "no"), c.off) << c.html;
    }
}

INSTANTIATE_TEST_SUITE_P(Parser, TreeTest, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// A paragraph plume keeps reports nothing; one it makes from a stray end tag
// is reported once, where the end tag stood.
TEST_F(BrowserTreeTest, ReportsWhatChanged) {
    Body("<p><ol><li>x</ol><p> </p>", "yes");
    EXPECT_EQ(testing::CountContaining(reports, "trimming empty <p>"), 0u) << Reports();
    Body("<div>a</div></p>", "yes");
    EXPECT_EQ(testing::CountContaining(reports, "inserting implicit <p>"), 1u) << Reports();
    EXPECT_EQ(testing::CountContaining(reports, "trimming empty"), 0u) << Reports();
}

// XHTML output cannot hold the rest of a page as an iframe's raw text: there
// "<iframe/>" ends the iframe, and what follows stays markup.
TEST_F(BrowserTreeTest, SlashEndsRawTextElementInXhtmlOutput) {
    ResetAllOptions(doc);
    testing::ParsePage(doc, "<title>t</title><ul><li><iframe src=\"f\"/></li></ul><p>a &amp; b</p>",
                       {{"browser-tree", "yes"}, {"output-xhtml", "yes"}, {"show-body-only", "yes"},
                        {"force-output", "yes"}});
    const std::string out = testing::CleanAndSave(doc);
    EXPECT_NE(out.find("<li><iframe src=\"f\"></iframe></li>"), std::string::npos) << out;
    EXPECT_NE(out.find("<p>a &amp; b</p>"), std::string::npos) << out;
}

}  // namespace
}  // namespace plume
