// svg and math content with the HTML5 profile: kept as written, names with
// their own case, HTML read again inside the integration elements, HTML
// start tags that end the foreign content; printed with "/>" for elements
// without content, in HTML and XHTML alike (page in, body out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <plume/plume.h>

#include "counting_allocator.h"
#include "page_run.h"
#include "cpu_clock.h"

namespace plume {
namespace {

using testing::DocumentTest;
using Opt = testing::OptionByKey;

struct ForeignCase {
    const char* name;
    const char* html;
    const char* body;
};

class ForeignTest : public DocumentTest, public ::testing::WithParamInterface<ForeignCase> {
protected:
    std::string Body(const std::string& html, std::vector<Opt> extra = {}) {
        std::vector<Opt> options = {{"html5", "yes"}, {"show-body-only", "yes"}, {"force-output", "yes"}};
        options.insert(options.end(), extra.begin(), extra.end());
        testing::ParsePage(doc, html, options);
        return testing::WithoutFinalBlankLine(testing::CleanAndSave(doc));
    }
};

TEST_P(ForeignTest, KeptAsWritten) {
    const ForeignCase& c = GetParam();
    EXPECT_EQ(Body(c.html), c.body) << c.html;
}

const ForeignCase kCases[] = {
    // Lower-cased names get their case back; unknown ones stay as read.
    {"NamesAndAttributesCase",
     "<svg VIEWBOX='0 0 1 1'><LinearGradient gradientunits=x><Stop/></LinearGradient><myThing/></svg>",
     "<svg viewBox='0 0 1 1'>\n<linearGradient gradientUnits=\"x\">\n<stop />\n</linearGradient>\n"
     "<mything />\n</svg>\n"},
    // An empty svg gets its attributes' case too.
    {"EmptyRootAttributesCase", "<p><svg viewbox='0 0 1 1'/>x</p>", "<p><svg viewBox='0 0 1 1' />x</p>\n"},
    // Prefixed attributes keep their prefix; values are not repaired.
    {"PrefixesAndValues", "<svg><use xlink:href='#a' xml:lang=en d='M 0  0 '/></svg>",
     "<svg>\n<use xlink:href='#a' xml:lang=\"en\" d='M 0  0 ' />\n</svg>\n"},
    // A bare value takes a slash before '>', as browsers read it: the
    // element is not empty and holds what follows.
    {"SlashInBareValue", "<svg><circle cx=12/><title>t</title></circle></svg>",
     "<svg>\n<circle cx=\"12/\">\n<title>t</title>\n</circle>\n</svg>\n"},
    // No content model: a tr is kept where it stands, an empty element
    // survives, comments and CDATA sections are kept.
    {"NoContentModel", "<svg><tr><td>x</td></tr><g></g><!--c--><text><![CDATA[a<b]]></text></svg>",
     "<svg>\n<tr>\n<td>x</td>\n</tr>\n<g /><!--c-->\n<text><![CDATA[a<b]]></text>\n</svg>\n"},
    // An end tag closes the innermost element of its name and all inside.
    {"EndTagClosesInner", "<svg><g><a><rect></g><circle/></svg>",
     "<svg>\n<g>\n<a>\n<rect />\n</a>\n</g>\n<circle />\n</svg>\n"},
    // foreignObject holds HTML: repaired as HTML (the p is closed by the
    // div), and its end tag comes back to the foreign content.
    {"ForeignObjectHoldsHtml", "<svg><foreignObject><p>a<div>b</div></foreignObject><g/></svg>",
     "<svg>\n<foreignObject>\n<p>a</p>\n<div>b</div>\n</foreignObject>\n<g />\n</svg>\n"},
    // A div breaks out of foreign content: the svg ends before it.
    {"BreakoutClosesAll", "<svg><g><div>x</div>", "<svg>\n<g />\n</svg>\n<div>x</div>\n"},
    // font breaks out only with an attribute that is HTML's own.
    {"FontBreaksOutWithColor", "<svg><font>a</font><font color=red>b</font></svg>",
     "<svg>\n<font>a</font>\n</svg><font color=\"red\">b</font>\n"},
    // MathML: text elements and annotation-xml with an HTML encoding hold
    // HTML; other annotation-xml is MathML; definitionURL has its case.
    {"MathIntegrationPoints",
     "<math definitionurl=u><mi><b>x</b></mi><annotation-xml encoding='text/html'><div>h</div>"
     "</annotation-xml><annotation-xml><div>d</div></annotation-xml></math>",
     "<math definitionURL=\"u\">\n<mi><b>x</b></mi>\n<annotation-xml encoding='text/html'>\n<div>h</div>\n"
     "</annotation-xml>\n<annotation-xml />\n</math>\n<div>d</div>\n"},
    // Text keeps its spaces next to the elements inside it: no line break
    // is added where it would be read as text.
    {"TextStaysInline", "<p>Icon <svg><text>a <tspan>b</tspan>c</text></svg> after</p>",
     "<p>Icon <svg>\n<text>a <tspan>b</tspan>c</text>\n</svg> after</p>\n"},
    // The text of style and script inside svg keeps its line ends and
    // spaces (a script's line comment ends at its line end); it is data,
    // with references, as browsers read it.
    {"ScriptKeepsLines", "<svg><script>// note\n  x(a &amp;&amp; b);</script><style>.a {}\n.b {}</style></svg>",
     "<svg>\n<script>// note\n  x(a &amp;&amp; b);</script>\n<style>.a {}\n.b {}</style>\n</svg>\n"},
};

INSTANTIATE_TEST_SUITE_P(Foreign, ForeignTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ForeignCase>& info) { return info.param.name; });

// XHTML output: the same "/>" forms, and the namespaces a reader of XML
// needs for svg, math and the xlink prefix.
TEST_F(ForeignTest, XhtmlOutputDeclaresNamespaces) {
    EXPECT_EQ(Body("<svg><use xlink:href='#a'/></svg><math><mi>x</mi></math>", {{"output-xhtml", "yes"}}),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
              "<use xlink:href='#a' />\n</svg>\n"
              "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">\n<mi>x</mi>\n</math>\n");
}

// Indentation: content of elements only is indented as block content.
TEST_F(ForeignTest, IndentsElementContent) {
    EXPECT_EQ(Body("<div><svg><g><rect/></g><text>t</text></svg></div>", {{"indent", "auto"}}),
              "<div>\n  <svg>\n    <g>\n      <rect />\n    </g>\n    <text>t</text>\n  </svg>\n</div>\n");
}

// Nesting far beyond the cap neither recurses nor loses the document.
TEST_F(ForeignTest, DeepNestingIsCapped) {
    std::string html = "<svg>";
    for (int i = 0; i < 3000; ++i) html += i % 2 ? "<g>" : "<foreignObject><svg>";
    html += "<text>end</text>";
    const std::string out = Body(html);
    EXPECT_NE(out.find("<svg>"), std::string::npos);
}

// Many children of one element, foreign ones or svg roots, are printed in
// one pass: whether text stands among them is asked once for all of them,
// not again for each (which took minutes for pages like these).
TEST_F(ForeignTest, ManyChildrenPrintInOnePass) {
    constexpr int kMany = 60000;
    std::string paths = "<p>x<svg>", roots = "<p>x";
    for (int i = 0; i < kMany; ++i) {
        paths += "<path/>";
        roots += "<svg><g/></svg>";
    }
    struct Case {
        const std::string& html;
        const char* each;
    } cases[] = {{paths, "<path />"}, {roots, "<g />"}};
    for (const Case& c : cases) {
        // Far beyond what one pass takes, even in a sanitizer build on a
        // busy machine; the pass per child took a quarter of a minute.
        const testing::CpuStopwatch cpu;
        const std::string out = Body(c.html);
        EXPECT_LT(cpu.Seconds(), 10.0) << c.each;
        size_t count = 0;
        for (size_t at = out.find(c.each); at != std::string::npos; at = out.find(c.each, at + 1)) ++count;
        EXPECT_EQ(count, static_cast<size_t>(kMany)) << c.each;
    }
}

// Without the profile svg is no element of the page.
TEST_F(ForeignTest, ProfileOffLeavesSvgUnknown) {
    testing::ParsePage(doc, "<p><svg><g/></svg>x</p>", {{"show-body-only", "yes"}, {"force-output", "yes"}});
    EXPECT_EQ(testing::WithoutFinalBlankLine(testing::CleanAndSave(doc)), "<p>x</p>\n");
}

}  // namespace
}  // namespace plume
