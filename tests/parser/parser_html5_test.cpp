// The HTML5 profile in the parsers: each repair rule that differs from the
// older versions (the same page with the profile on and off), the DOCTYPE
// read and written, the elements read as raw text, the obsolete elements,
// and a valid modern page that comes out whole (page in, body or page out).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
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
using Opt = testing::OptionByKey;

class Html5Test : public DocumentTest {
protected:
    std::string Run(const std::string& html, std::vector<Opt> options) {
        reports.clear();
        testing::CollectMessages collecting{&reports};
        options.push_back({"force-output", "yes"});
        testing::ParsePage(doc, html, options);
        return testing::WithoutFinalBlankLine(testing::CleanAndSave(doc));
    }
    std::string Body(const std::string& html, const char* html5) {
        return Run("<!DOCTYPE html><title>t</title>" + html, {{"html5", html5}, {"show-body-only", "yes"}});
    }
    std::string Reports() const {
        std::string all;
        for (const std::string& r : reports) all += r + "\n";
        return all;
    }
    std::vector<std::string> reports;
};

// ---- Repair rules that differ -----------------------------------------------------

struct RuleCase {
    const char* name;
    const char* html;
    const char* on;   // body with the profile on
    const char* off;  // and off
};

const RuleCase kRules[] = {
    // A sectioning element is a block that closes the paragraph before it.
    {"SectioningIsABlock", "<p>para<section>s</section>", "<p>para</p>\n<section>s</section>\n", "<p>paras</p>\n"},
    // An a where blocks may stand holds them; links still do not nest.
    {"TransparentAnchor", "<a href=\"x\"><div>block</div></a>", "<a href=\"x\">\n<div>block</div>\n</a>\n",
     "<a href=\"x\"></a>\n<div>block</div>\n"},
    {"AnchorsDoNotNest", "<div><a href=\"x\">one<a href=\"y\">two</a></div>",
     "<div><a href=\"x\">one</a><a href=\"y\">two</a></div>\n",
     "<div><a href=\"x\">one</a><a href=\"y\">two</a></div>\n"},
    // In a paragraph the a holds phrasing only, as before.
    {"AnchorInParagraph", "<p><a href=\"x\">in<div>d</div></a>", "<p><a href=\"x\">in</a></p>\n<div>d</div>\n",
     "<p><a href=\"x\">in</a></p>\n<div>d</div>\n"},
    // A form control needs no form around it.
    {"ControlWithoutForm", "<input name=\"q\">", "<input name=\"q\">\n", "<form><input name=\"q\"></form>\n"},
    // menu is a list of its own again.
    {"ListItemsInMenu", "<menu><li>one</li></menu>", "<menu>\n<li>one</li>\n</menu>\n", "<ul>\n<li>one</li>\n</ul>\n"},
    // A div groups a term's dt and dd in a dl.
    {"DivGroupsInDl", "<dl><div><dt>t</dt><dd>d</dd></div></dl>", "<dl>\n<div>\n<dt>t</dt>\n<dd>d</dd>\n</div>\n</dl>\n",
     "<dl>\n<dd>\n<div>\n<dl>\n<dt>t</dt>\n<dd>d</dd>\n</dl>\n</div>\n</dd>\n</dl>\n"},
    // The summary is the label of its details and goes first.
    {"SummaryFirst", "<details><p>x</p><summary>s</summary></details>",
     "<details>\n<summary>s</summary>\n<p>x</p>\n</details>\n", "<p>x</p>\ns\n"},
    // Sources and tracks stand in media elements; a stray one stays where
    // a browser builds it, in running text with no line end around it.
    {"MediaSources", "<video><source src=\"a.webm\"><track src=\"a.vtt\">fallback</video><div><source src=\"b\"></div>",
     "<video>\n<source src=\"a.webm\">\n<track src=\"a.vtt\">fallback</video>\n<div><source src=\"b\"></div>\n",
     "fallback\n"},
    {"StrayVoidElements", "<p>a<source>b<param>c<track>d</p>", "<p>a<source>b<param>c<track>d</p>\n", "<p>abcd</p>\n"},
    // Empty elements a page wrote (a table, a form, a row, a pre) stay;
    // only the phrasing kinds that draw nothing go.
    {"WrittenEmptyElementsStay", "<div><form></form><table><tr></tr></table><pre></pre><b></b></div>",
     "<div>\n<form></form>\n<table>\n<tr></tr>\n</table>\n<pre>\n</pre></div>\n",
     "<div>\n<table>\n<tr>\n<td></td>\n</tr>\n</table>\n</div>\n"},
    // An empty element with attributes is there on purpose.
    {"EmptyElementsWithAttributes", "<p><i class=\"icon\"></i>x</p>", "<p><i class=\"icon\"></i>x</p>\n", "<p>x</p>\n"},
    // Once the body is open, a head element stays where it stands, and in
    // running text the words beside it keep their spacing, none added.
    {"HeadElementsInBody", "<p>a<title>t2</title><meta name=\"x\" content=\"y\">b</p>",
     "<p>a<title>t2</title><meta name=\"x\" content=\"y\">b</p>\n", "<p>ab</p>\n"},
    {"HeadElementsBetweenWords", "<p>a <style>p{}</style> b <link rel=\"x\" href=\"y\">c</p>",
     "<p>a <style>\np{}\n</style> b <link rel=\"x\" href=\"y\">c</p>\n", "<p>a b c</p>\n"},
    // In a table a script or style stays in place; a meta goes before it.
    {"ScriptInTable", "<table><tr><td>c</td></tr><script>s()</script><meta name=\"x\" content=\"y\"></table>",
     "<meta name=\"x\" content=\"y\">\n<table>\n<tr>\n<td>c</td>\n</tr>\n<script>\ns()\n</script></table>\n",
     "<script type=\"text/javascript\">\ns()\n</script>\n<table>\n<tr>\n<td>c</td>\n</tr>\n</table>\n"},
    // A pre holds a paragraph; its text keeps every space, no line end added.
    {"ParagraphInPre", "<pre>a <p> b </p> c</pre>", "<pre>\na <p> b </p> c\n</pre>\n", "<pre>\na <br> b  c\n</pre>\n"},
    // Content between list items stands in the list, an item without a
    // list in its place, a paragraph in a dl as written.
    {"ListContentInPlace", "<ul><p>foo</ul>bar", "<ul>\n<p>foo</p>\n</ul>\nbar\n",
     "<div style=\"margin-left: 2em\">\n<p>foo</p>\n</div>\nbar\n"},
    {"ItemsWithoutList", "<li>a<li>b<dd>c", "<li>a</li>\n<li>b\n<dd>c</dd>\n</li>\n",
     "<ul>\n<li>a</li>\n<li>b\n<dl>\n<dd>c</dd>\n</dl>\n</li>\n</ul>\n"},
    {"ParagraphInDl", "<dl><p>foo</dl>", "<dl>\n<p>foo</p>\n</dl>\n", "<dl>\n<dd>\n<p>foo</p>\n</dd>\n</dl>\n"},
    // A caption and a summary hold a paragraph; the table goes on after
    // the caption.
    {"ParagraphInCaption", "<table><caption>c<p>p</caption><tr><td>x</table>",
     "<table>\n<caption>c\n<p>p</p>\n</caption>\n<tr>\n<td>x</td>\n</tr>\n</table>\n",
     "<p>p</p>\n<table>\n<caption>c</caption>\n<tr>\n<td>x</td>\n</tr>\n</table>\n"},
    {"ParagraphInSummary", "<details><summary><p>s</summary>d</details>",
     "<details>\n<summary>\n<p>s</p>\n</summary>\nd</details>\n", "<p>sd</p>\n"},
    // A select keeps an svg, an option its phrasing, as browsers of today
    // build them.
    {"ForeignAndPhrasingInSelect", "<select><svg></svg><option>x<i>i</i>y</select>",
     "<select><svg />\n<option>x<i>i</i>y</option>\n</select>\n", "<select>\n<option>xiy</option>\n</select>\n"},
    // Text in a select stays.
    {"TextInSelect", "<select>X<option>o</select>", "<select>X\n<option>o</option>\n</select>\n",
     "<select>\n<option>o</option>\n</select>\n"},
    // An item ends the open one of its kind, other elements between; an
    // option or optgroup outside a select is an element like any other.
    {"ItemEndsOpenItem", "<dd><optgroup><option>o</optgroup><dd>d",
     "<dd>\n<optgroup>\n<option>o</option>\n</optgroup>\n</dd>\n<dd>d</dd>\n", "o\n<dl>\n<dd>d</dd>\n</dl>\n"},
    // listing and xmp stay the elements a browser builds.
    {"ListingKept", "<listing>x</listing>", "<listing>\nx\n</listing>\n", "<pre>\nx\n</pre>\n"},
    // isindex holds what is written in it, blocks too where blocks stand;
    // before, an empty element.
    {"IsindexHoldsContent", "<isindex>x</isindex>x", "<isindex>x</isindex>x\n", "<isindex>xx\n"},
    {"IsindexHoldsBlocks", "<div><isindex prompt=\"a\"><p>p</p></isindex>y</div>",
     "<div><isindex prompt=\"a\">\n<p>p</p>\n</isindex>y</div>\n", "<div>\n<isindex prompt=\"a\">\n<p>p</p>\ny</div>\n"},
    // A select may start with a button and its selectedcontent, left as
    // written: a browser fills it with a copy of the chosen option.
    {"SelectedContentFirstOption", "<select><button><selectedcontent></button><option>X",
     "<select><button><selectedcontent></selectedcontent></button>\n<option>X</option>\n</select>\n",
     "<select>\n<option>X</option>\n</select>\n"},
    {"SelectedContentPhrasing", "<select><button><selectedcontent></button><option>x<i>i<b>ib</i>b",
     "<select><button><selectedcontent></selectedcontent></button>\n"
     "<option>x<i>i<b>ib</b></i><b>b</b></option>\n</select>\n",
     "<select>\n<option>xiibb</option>\n</select>\n"},
    {"SelectedContentOfTwo", "<select><button><selectedcontent></button><option>X<option>Y",
     "<select><button><selectedcontent></selectedcontent></button>\n<option>X</option>\n<option>Y</option>\n"
     "</select>\n",
     "<select>\n<option>X</option>\n<option>Y</option>\n</select>\n"},
    {"SelectedContentMarked", "<select><button><selectedcontent></button><option>X<option selected>Y",
     "<select><button><selectedcontent></selectedcontent></button>\n<option>X</option>\n"
     "<option selected>Y</option>\n</select>\n",
     "<select>\n<option>X</option>\n<option selected>Y</option>\n</select>\n"},
};

class RuleTest : public Html5Test, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, ProfileOnAndOff) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(Body(c.html, "yes"), c.on) << c.html << "\n" << Reports();
    EXPECT_EQ(Body(c.html, "no"), c.off) << c.html << "\n" << Reports();
}

INSTANTIATE_TEST_SUITE_P(Html5, RuleTest, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// ---- Custom elements ----------------------------------------------------------------

struct CustomCase {
    const char* name;
    const char* html;
    const char* body;  // with the profile on
};

const CustomCase kCustom[] = {
    // In running text it is phrasing: the paragraph stays open around it.
    {"InRunningText", "<p>Say <my-name class=\"x\" foo-bar=\"1\">Bob</my-name> now.</p>",
     "<p>Say <my-name class=\"x\" foo-bar=\"1\">Bob</my-name> now.</p>\n"},
    {"InBlockText", "<div>Hello <x-foo-bar>there</x-foo-bar>!</div>", "<div>Hello <x-foo-bar>there</x-foo-bar>!</div>\n"},
    // Where blocks may stand it holds them, and prints as a block then.
    {"HoldsBlocks", "<my-card data-x=\"1\"><div>inside</div><p>para</p></my-card>",
     "<my-card data-x=\"1\">\n<div>inside</div>\n<p>para</p>\n</my-card>\n"},
    {"NestedHoldBlocks", "<x-outer><x-inner><div>deep</div></x-inner></x-outer>",
     "<x-outer><x-inner>\n<div>deep</div>\n</x-inner></x-outer>\n"},
    {"InsideATransparentA", "<a href=\"u\"><x-in><div>d</div></x-in></a>",
     "<a href=\"u\"><x-in>\n<div>d</div>\n</x-in></a>\n"},
    // In a paragraph a block still ends the paragraph, custom element and all;
    // the </p> left over then stands for an empty paragraph, as in a browser.
    {"BlockInParagraph", "<p><x-in>t<div>d</div></x-in></p>", "<p><x-in>t</x-in></p>\n<div>d</div>\n<p></p>\n"},
    // Empty on purpose: a script fills it.
    {"EmptyIsKept", "<p>a<my-icon></my-icon>b</p>", "<p>a<my-icon></my-icon>b</p>\n"},
    // The tokeniser lower-cases the name, as a browser does.
    {"UpperCaseSource", "<p><My-Up>u</MY-UP></p>", "<p><my-up>u</my-up></p>\n"},
    // Reserved and malformed names stay unknown.
    {"ReservedName", "<p>a<font-face>b</font-face>c</p>", "<p>abc</p>\n"},
    {"NoHyphen", "<p>a<mycard>b</mycard>c</p>", "<p>abc</p>\n"},
    // A prefixed name is an element of that name for a browser too; a
    // prefix without a local name is not.
    {"PrefixedName", "<p>a<xyz:abc>b</xyz:abc>c<x:>d</p>", "<p>a<xyz:abc>b</xyz:abc>cd</p>\n"},
    // An attribute name may start with a digit.
    {"DigitAttributeName", "<p 123=\"4\">x</p>", "<p 123=\"4\">x</p>\n"},
};

class CustomTest : public Html5Test, public ::testing::WithParamInterface<CustomCase> {};

TEST_P(CustomTest, ReadAsABrowserDoes) {
    const CustomCase& c = GetParam();
    EXPECT_EQ(Body(c.html, "yes"), c.body) << c.html << "\n" << Reports();
}

INSTANTIATE_TEST_SUITE_P(Html5, CustomTest, ::testing::ValuesIn(kCustom),
                         [](const ::testing::TestParamInfo<CustomCase>& info) { return info.param.name; });

// XML has no room for a prefix bound to nothing or a name starting with a
// digit: XHTML output leaves both out, as before.
TEST_F(Html5Test, PrefixedNamesAndDigitAttributesStayOutOfXhtml) {
    const std::string page = Run("<!DOCTYPE html><title>t</title><p 123=\"4\">a<xyz:abc>b</xyz:abc>c</p>",
                                 {{"html5", "yes"}, {"output-xhtml", "yes"}, {"show-body-only", "yes"}});
    EXPECT_EQ(page, "<p>abc</p>\n") << page;
}

// A page of custom elements comes out as it went in, with no finding: a
// wrapper prints as the transparent element it is (its tags where they
// stand, the blocks inside on lines of their own). With the profile off the
// names are unknown, as before.
TEST_F(Html5Test, CustomElementsRoundTrip) {
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>t</title>\n</head>\n<body>\n"
        "<app-shell theme=\"dark\"><nav-bar>\n<ul>\n<li><a href=\"/\">Home</a></li>\n</ul>\n</nav-bar>\n"
        "<p>By <user-name user-id=\"7\">Ann</user-name>, <time-ago datetime=\"2020-01-01\">then</time-ago>.</p>\n"
        "<lazy-img src=\"a.png\"></lazy-img></app-shell>\n</body>\n</html>\n";
    const std::string out = Run(page, {{"html5", "auto"}, {"plume-mark", "no"}});
    EXPECT_EQ(out, page) << Reports();
    EXPECT_EQ(Reports(), "");
    Run(page, {{"html5", "no"}, {"plume-mark", "no"}});
    EXPECT_NE(Reports().find("<app-shell> is not recognized"), std::string::npos) << Reports();
}

// ---- DOCTYPE ------------------------------------------------------------------------

TEST_F(Html5Test, DoctypeRoundTrip) {
    struct Case {
        const char* doctype;
        std::vector<Opt> options;
        const char* written;  // the first line written
    };
    const Case cases[] = {
        {"<!DOCTYPE html>", {{"html5", "auto"}}, "<!DOCTYPE html>"},
        {"<!doctype HTML>", {{"html5", "auto"}}, "<!DOCTYPE html>"},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", {{"html5", "auto"}},
         "<!DOCTYPE html SYSTEM \"about:legacy-compat\">"},
        {"", {{"html5", "auto"}}, "<!DOCTYPE html>"},
        {"<!DOCTYPE html>", {{"html5", "auto"}, {"output-xhtml", "yes"}}, "<!DOCTYPE html>"},
        // The profile on writes the HTML5 DOCTYPE over an older one.
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", {{"html5", "yes"}}, "<!DOCTYPE html>"},
        // "doctype" html5 asks for it whatever the profile.
        {"", {{"html5", "no"}, {"doctype", "html5"}}, "<!DOCTYPE html>"},
        // Held to the version it declares.
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", {{"html5", "auto"}},
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doctype);
        ResetAllOptions(doc);
        const std::string out = Run(std::string(c.doctype) + "<title>t</title><p>x</p>", c.options);
        EXPECT_EQ(out.substr(0, out.find('\n')), c.written) << out;
        const bool xhtml = c.options.size() > 1 && std::strcmp(c.options[1].key, "output-xhtml") == 0;
        if (xhtml) {
            EXPECT_NE(out.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos) << out;
        }
    }
}

TEST_F(Html5Test, ContentLooksLikeHtml5) {
    testing::ParsePage(doc, "<!DOCTYPE html><title>t</title><p>x</p>", {{"html5", "auto"}});
    std::vector<std::string> found;
    testing::CollectMessages collecting{&found};
    testing::CleanAndSave(doc);
    RunDiagnostics(doc);
    EXPECT_EQ(testing::CountContaining(found, "Document content looks like HTML5"), 1u);
}

// A page that declares an older version but uses elements only HTML5 has is
// an HTML5 page: "auto" reads it so from the first such element on.
TEST_F(Html5Test, StaleDoctypeGivesWayToHtml5Elements) {
    const std::string page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><nav><p>x</p></nav>";
    EXPECT_NE(Run(page, {{"html5", "auto"}, {"show-body-only", "yes"}}).find("<nav>"), std::string::npos);
    EXPECT_EQ(Run(page, {{"html5", "no"}, {"show-body-only", "yes"}}).find("<nav>"), std::string::npos);
}

// ---- Raw text --------------------------------------------------------------------

// What a browser reads as raw text keeps its markup and comment-like runs
// as written: nothing inside is parsed, fixed or reported.
TEST_F(Html5Test, RawTextIsKeptAsWritten) {
    struct Case {
        const char* html;
        const char* kept;  // found in the output as written
    };
    const Case cases[] = {
        {"<iframe src=\"a\"><p>no <b>markup</b> -- here</iframe>", "<p>no <b>markup</b> -- here</iframe>"},
        {"<noembed><!-- x -- y --></noembed>", "<noembed><!-- x -- y --></noembed>"},
        {"<div><template><tr><td>cell</td></tr></template></div>", "<template><tr><td>cell</td></tr></template>"},
    };
    for (const Case& c : cases) {
        const std::string out = Body(c.html, "yes");
        EXPECT_NE(out.find(c.kept), std::string::npos) << c.html << "\n" << out;
        EXPECT_EQ(Reports().find("comment"), std::string::npos) << Reports();
    }
    // title and textarea hold text: what looks like markup is text, the
    // references are characters (a two-character name, a legacy name
    // without ';', a numeric one).
    const std::string page = Run(
        "<!DOCTYPE html><title>a <b>b</b> &amp; &nGt; &copy x</title>"
        "<p><textarea name=t><p>x</p> &#x41; <!-- c -- d --></textarea>",
        {{"html5", "yes"}, {"char-encoding", "utf8"}, {"show-body-only", "no"}});
    EXPECT_NE(page.find("<title>a &lt;b&gt;b&lt;/b&gt; &amp; \u226B\u20D2 \u00A9 x</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;p&gt;x&lt;/p&gt; A &lt;!-- c -- d --&gt;"), std::string::npos) << page;
    EXPECT_EQ(Reports(), "") << Reports();
    // xmp is raw text too, kept as the element a browser builds and written
    // as read: escaped, its markup would read as entity text.
    EXPECT_EQ(Body("<xmp><b>x</b> &amp;</xmp>", "yes"), "<xmp><b>x</b> &amp;</xmp>\n");
}

// After the frameset a noframes stands beside it, and in the head it is
// raw text, as a browser reads both.
TEST_F(Html5Test, NoframesWhereABrowserBuildsThem) {
    const std::string after = Run("<!DOCTYPE html><title>t</title><frameset></frameset><noframes>a<b>b</b></noframes>",
                                  {{"html5", "yes"}});
    EXPECT_NE(after.find("</frameset>\n<noframes>a<b>b</b></noframes>\n</html>"), std::string::npos) << after;
    const std::string head = Run("<!DOCTYPE html><noframes><p>x</p></noframes><title>t</title><p>y",
                                 {{"html5", "yes"}});
    EXPECT_NE(head.find("<head>\n<noframes><p>x</p></noframes>\n<title>t</title>"), std::string::npos) << head;
    EXPECT_NE(head.find("<body>\n<p>y</p>"), std::string::npos) << head;
}

// A title kept in the body names the page: no empty one is added before it
// in the head (a browser takes the first), and the head stays.
TEST_F(Html5Test, TitleInTheBodyNamesThePage) {
    const std::string page = Run("<!DOCTYPE html><body><p>x<title>T</title>", {{"html5", "yes"}});
    EXPECT_NE(page.find("<head>\n</head>\n<body>\n<p>x<title>T</title>"), std::string::npos) << page;
    EXPECT_EQ(Reports().find("missing 'title'"), std::string::npos) << Reports();
    const std::string older = Run("<!DOCTYPE html><body><p>x<title>T</title>", {{"html5", "no"}});
    EXPECT_NE(older.find("<head>\n<title>T</title>\n</head>"), std::string::npos) << older;
}

// ---- Obsolete elements -----------------------------------------------------------

TEST_F(Html5Test, ObsoleteElementsAreReportedOnlyWithTheProfile) {
    for (const char* name : {"center", "font", "big", "strike", "tt", "acronym", "marquee", "blink", "isindex"}) {
        const std::string html = std::string("<div><") + name + ">x</" + name + "></div>";
        const std::string message = std::string("<") + name + "> element is obsolete in HTML5";
        Body(html, "yes");
        EXPECT_EQ(testing::CountContaining(reports, message), 1u) << name << "\n" << Reports();
        Body(html, "no");
        EXPECT_EQ(testing::CountContaining(reports, "obsolete in HTML5"), 0u) << name << "\n" << Reports();
    }
    // Obsolete attributes are kept and reported in the profile alone.
    const char* attrs = "<div align=\"center\"><img src=\"a\" alt=\"\" border=\"0\" width=\"9\"></div>";
    EXPECT_EQ(Body(attrs, "yes"), "<div align=\"center\"><img src=\"a\" alt=\"\" border=\"0\" width=\"9\"></div>\n");
    EXPECT_EQ(Reports(),
              "<div> attribute \"align\" is obsolete in HTML5\n<img> attribute \"border\" is obsolete in HTML5\n");
    Body(attrs, "no");
    EXPECT_EQ(testing::CountContaining(reports, "obsolete in HTML5"), 0u) << Reports();
    // The vendors' elements HTML5 adopted are standard there.
    Body("<p>a<wbr>b<embed src=\"x\"></p>", "yes");
    EXPECT_EQ(Reports(), "");
    // clean turns the presentational ones into style as before.
    const std::string cleaned =
        Run("<!DOCTYPE html><title>t</title><center>x</center>", {{"html5", "yes"}, {"clean", "yes"}});
    EXPECT_EQ(cleaned.find("<center>"), std::string::npos) << cleaned;
}

// ---- A valid modern page -----------------------------------------------------------

// The names of the elements and attributes of the start tags in a page.
std::set<std::string> NamesIn(const std::string& page) {
    std::set<std::string> names;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        size_t i = at + 1;
        if (i >= page.size() || !std::isalpha(static_cast<unsigned char>(page[i]))) continue;
        size_t end = page.find('>', i);
        const std::string tag = page.substr(i, end - i);
        size_t k = 0;
        while (k < tag.size() && !std::isspace(static_cast<unsigned char>(tag[k])) && tag[k] != '/') ++k;
        names.insert("<" + tag.substr(0, k));
        while (k < tag.size()) {
            while (k < tag.size() && (std::isspace(static_cast<unsigned char>(tag[k])) || tag[k] == '/')) ++k;
            size_t n = k;
            while (n < tag.size() && tag[n] != '=' && !std::isspace(static_cast<unsigned char>(tag[n])) && tag[n] != '/')
                ++n;
            if (n > k) names.insert(tag.substr(k, n - k));
            k = n;
            if (k < tag.size() && tag[k] == '=') {
                ++k;
                const char quote = tag[k];
                if (quote == '"' || quote == '\'') k = tag.find(quote, k + 1) + 1;
                else while (k < tag.size() && !std::isspace(static_cast<unsigned char>(tag[k]))) ++k;
            }
        }
    }
    return names;
}

std::string ModernPage() {
    std::ifstream in(std::string(PLUME_TEST_DATA) + "/golden/modern.html");
    std::stringstream page;
    page << in.rdbuf();
    return page.str();
}

// Every element and attribute comes out, in HTML and XHTML, and through
// the clean-up passes; nothing is reported.
TEST_F(Html5Test, ValidModernPageComesOutWhole) {
    const std::string page = ModernPage();
    ASSERT_FALSE(page.empty());
    const char* const sets[][2] = {{"output-html", "yes"}, {"output-xhtml", "yes"}, {"clean", "yes"}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set[0]);
        ResetAllOptions(doc);
        std::vector<std::string> found;
        testing::CollectMessages collecting{&found};
        testing::ParsePage(doc, page, {{"html5", "auto"}, {"char-encoding", "utf8"}, {set[0], set[1]}});
        const std::string out = testing::CleanAndSave(doc);
        EXPECT_EQ(RunDiagnostics(doc), 0);
        EXPECT_EQ(ErrorCount(doc), 0);
        EXPECT_EQ(WarningCount(doc), 0);
        const std::set<std::string> had = NamesIn(page);
        const std::set<std::string> kept = NamesIn(out);
        for (const std::string& name : had) EXPECT_EQ(kept.count(name), 1u) << name;
    }
}

// The accessibility checks take the HTML5 DOCTYPE for one and menu for a
// list, as HTML5 does.
TEST_F(Html5Test, AccessibilityChecksKnowTheModernPage) {
    std::vector<std::string> found;
    testing::CollectMessages collecting{&found};
    testing::ParsePage(doc, ModernPage(), {{"html5", "auto"}, {"char-encoding", "utf8"}, {"accessibility-check", "3"}});
    testing::CleanAndSave(doc);
    RunDiagnostics(doc);
    for (const char* part : {"<doctype> missing", "deprecated html <menu>", "list usage invalid"})
        EXPECT_EQ(testing::CountContaining(found, part), 0u) << part;
    EXPECT_GT(testing::CountContaining(found, "programmatic objects"), 0u);  // the checks did run
}

}  // namespace
}  // namespace plume
