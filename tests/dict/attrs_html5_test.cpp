// The attributes of the HTML5 profile: the generated tables, the lookups by
// name and by row, which attributes a page keeps without a report with the
// profile on and off, the element rules that HTML5 relaxes, and how boolean
// attributes are written in HTML and XHTML.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>
#include "config/config.h"
#include "counting_allocator.h"
#include "dict/attrs-html5.h"
#include "dict/attrs.h"
#include "dict/tags.h"
#include "document_run.h"
#include "tree_build.h"

namespace plume {
namespace {

using testing::DocumentRun;
using testing::DocumentTest;
using testing::RunDocument;

// ---- The tables ---------------------------------------------------------------------

bool SortedUniqueLowerCase(const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        for (const char* p = names[i]; *p; ++p)
            if (*p >= 'A' && *p <= 'Z') return false;
        if (i > 0 && std::strcmp(names[i - 1], names[i]) >= 0) return false;
    }
    return true;
}

// The lookups are binary searches: each table must be strictly sorted. A
// pair repeats no global, names a judged element, and no row is one the
// data-/aria- rule already covers.
TEST(Html5AttrTables, SortedAndConsistent) {
    EXPECT_TRUE(SortedUniqueLowerCase(Html5Elements, N_HTML5_ELEMENTS));
    EXPECT_TRUE(SortedUniqueLowerCase(Html5GlobalAttributes, N_HTML5_GLOBAL_ATTRIBUTES));
    EXPECT_TRUE(SortedUniqueLowerCase(Html5BooleanAttributes, N_HTML5_BOOLEAN_ATTRIBUTES));
    for (size_t i = 0; i < N_HTML5_ELEMENT_ATTRIBUTES; ++i) {
        const Html5AttrPair& row = Html5ElementAttributes[i];
        SCOPED_TRACE(std::string(row.element) + " " + row.attribute);
        if (i > 0) {
            const Html5AttrPair& before = Html5ElementAttributes[i - 1];
            const int order = std::strcmp(before.element, row.element);
            EXPECT_TRUE(order < 0 || (order == 0 && std::strcmp(before.attribute, row.attribute) < 0));
        }
        EXPECT_TRUE(IsHtml5ElementName(row.element));
        EXPECT_FALSE(IsHtml5GlobalAttributeName(row.attribute));
    }
    for (size_t i = 0; i < N_HTML5_GLOBAL_ATTRIBUTES; ++i) {
        const char* name = Html5GlobalAttributes[i];
        EXPECT_FALSE(std::strncmp(name, "data-", 5) == 0 || std::strncmp(name, "aria-", 5) == 0) << name;
    }
    // Foreign content's roots are not judged.
    EXPECT_FALSE(IsHtml5ElementName("svg"));
    EXPECT_FALSE(IsHtml5ElementName("math"));
}

TEST(Html5AttrTables, LookupsByName) {
    struct Case { const char* element; const char* attribute; bool allowed; };
    const Case cases[] = {
        {"div", "class", true},           {"div", "data-x", true},       {"div", "data-", false},
        {"div", "aria-hidden", true},     {"div", "aria-", false},       {"div", "role", true},
        {"div", "onclick", true},         {"div", "oninput", true},      {"div", "required", false},
        {"input", "required", true},      {"input", "placeholder", true}, {"input", "formaction", true},
        {"iframe", "allowfullscreen", true}, {"iframe", "srcdoc", true}, {"iframe", "sandbox", true},
        {"img", "srcset", true},          {"img", "loading", true},      {"img", "decoding", true},
        {"img", "fetchpriority", true},   {"meta", "charset", true},     {"script", "integrity", true},
        {"a", "download", true},          {"a", "ping", true},           {"video", "playsinline", true},
        {"video", "poster", true},        {"audio", "muted", true},      {"a", "zzz", false},
        {"a", "", false},                 {"blink", "class", true},      {"svg", "viewbox", false},
        {"nosuch", "class", false},       {"", "class", false},          {"abbr", "accesskey", true},
        {"zzz", "id", false},             {"a", "accesskey", true},      {"a", "autofocus", true},
        {"wbr", "title", true},           {"xmp", "id", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Html5AllowsAttributeNamed(c.element, c.attribute), c.allowed) << c.element << " " << c.attribute;
    EXPECT_FALSE(Html5AllowsAttributeNamed(nullptr, "id"));
    EXPECT_FALSE(Html5AllowsAttributeNamed("a", nullptr));
    for (const char* name : {"required", "async", "hidden", "checked", "allowfullscreen", "playsinline", "open"})
        EXPECT_TRUE(IsHtml5BooleanAttributeName(name)) << name;
    for (const char* name : {"download", "contenteditable", "draggable", "value", "", "requiredx"})
        EXPECT_FALSE(IsHtml5BooleanAttributeName(name)) << name;
}

// The layout by rows answers as the names do, for every element of the tag
// table with every attribute of the attribute table.
TEST_F(DocumentTest, Html5LayoutAgreesWithTheNames) {
    testing::PrepareForCheckers(doc);
    // The elements only the profile knows are found by name only with it on.
    SetOptionInt(doc, OptHtml5, AutoYes);
    testing::AttrList all;
    for (uint32_t id = 1; id < N_ATTRIBS; ++id) all.push_back({AttrTable[id].name, "x"});
    all.push_back({"data-z", "x"});
    all.push_back({"poster", "x"});
    size_t allowed = 0;
    for (uint32_t id = 1; id <= N_TAGS; ++id) {
        const TagDef* tag = FindTagById(id);
        if (!tag) continue;
        const Node* node = testing::AddKnownElement(doc, doc->root, tag->name, all);
        // isindex is read as its own row under the profile, its id kept.
        ASSERT_EQ(node->tag->id, tag->id);
        for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
            const bool byName = Html5AllowsAttributeNamed(tag->name, attr->name);
            EXPECT_EQ(Html5AllowsAttribute(node, attr), byName) << tag->name << " " << attr->name;
            allowed += byName;
        }
    }
    EXPECT_GT(allowed, 0u);
}

// ---- Validity in a page, the profile off and on ----------------------------------------

// The reports about one attribute of a page, "" for none.
std::string AttrReports(const DocumentRun& run, const char* attribute) {
    std::string out;
    const std::string quoted = std::string("\"") + attribute + "\"";
    for (const std::string& r : run.reports)
        if (r.find(quoted) != std::string::npos &&
            (r.find("proprietary attribute") != std::string::npos || r.find("invalid value") != std::string::npos))
            out += (out.empty() ? "" : "; ") + r.substr(r.find("> ") + 2);
    return out;
}

struct ValidityCase {
    const char* markup;   // after the title
    const char* attribute;
    const char* off;      // the reports about it without the profile
    const char* on;       // and with it
    bool html5Only = false;  // an element only the profile knows: asked with it alone
};

constexpr const char* kProp = "proprietary attribute";
constexpr const char* kBad = "has invalid value";

const ValidityCase kValidity[] = {
    // global by rule or row, on every element
    {"<div data-x=\"1\">x</div>", "data-x", kProp, ""},
    {"<div data-=\"1\">x</div>", "data-", kProp, kProp},
    {"<p aria-label=\"y\">x</p>", "aria-label", kProp, ""},
    {"<p role=\"note\">x</p>", "role", kProp, ""},
    {"<span accesskey=\"k\">x</span>", "accesskey", kProp, ""},   // known, but not on span before
    {"<p hidden>x</p>", "hidden", kProp, ""},
    {"<p oninput=\"f()\">x</p>", "oninput", kProp, ""},
    {"<p onclick=\"f()\">x</p>", "onclick", "", ""},
    {"<p contenteditable=\"true\" spellcheck=\"false\">x</p>", "contenteditable", kProp, ""},
    // each element's own
    {"<p><input name=\"a\" required></p>", "required", kProp, ""},
    {"<p><input name=\"a\" placeholder=\"p\"></p>", "placeholder", kProp, ""},
    {"<p><span required>x</span></p>", "required", kProp, kProp},
    {"<p><input name=\"a\" foo=\"bar\"></p>", "foo", kProp, kProp},
    {"<p><img src=\"a\" alt=\"\" srcset=\"a 2x\" loading=\"lazy\"></p>", "srcset", kProp, ""},
    {"<p><a href=\"a\" download=\"f\">x</a></p>", "download", kProp, ""},
    {"<p><iframe src=\"a\" allowfullscreen></iframe></p>", "allowfullscreen", kProp, ""},
    {"<p><img src=\"a\" alt=\"\" allowfullscreen></p>", "allowfullscreen", kProp, kProp},
    // values
    {"<p><input name=\"a\" type=\"email\"></p>", "type", kBad, ""},
    {"<p><input name=\"a\" type=\"DATETIME-LOCAL\"></p>", "type", kBad, ""},
    {"<p><input name=\"a\" type=\"color\"></p>", "type", kBad, ""},
    {"<p><input name=\"a\" type=\"datetime\"></p>", "type", kBad, kBad},  // dropped from HTML5
    {"<p dir=\"auto\">x</p>", "dir", kBad, ""},
    {"<p dir=\"up\">x</p>", "dir", kBad, kBad},
    {"<p><a href=\"a\" tabindex=\"-1\">x</a></p>", "tabindex", kBad, ""},
    {"<p><a href=\"a\" tabindex=\"-\">x</a></p>", "tabindex", kBad, kBad},
    {"<p><a href=\"a\" tabindex=\"1-\">x</a></p>", "tabindex", kBad, kBad},
    {"<p id=\"1a\">x</p>", "id", kBad, ""},
    {"<p id=\"a b\">x</p>", "id", kBad, kBad},
    {"<form action=\"a\" method=\"dialog\"><p>x</p></form>", "method", kBad, ""},
    // the elements only HTML5 has are judged too, but foreign content's are not
    {"<video controls playsinline poster=\"p.jpg\"><source src=\"v.mp4\"></video>", "playsinline", "", "", true},
    {"<video controls bogus=\"1\"><source src=\"v.mp4\"></video>", "bogus", "", kProp, true},
    {"<video controls><track kind=\"captions\" src=\"c.vtt\" default></video>", "default", "", "", true},
    {"<details open><summary>s</summary>x</details>", "open", "", "", true},
    {"<article cite=\"x\"><p>x</p></article>", "cite", "", kProp, true},
    {"<article data-id=\"7\" aria-labelledby=\"h\"><p>x</p></article>", "data-id", "", "", true},
    {"<p><svg viewBox=\"0 0 1 1\"><path d=\"M0\"/></svg></p>", "d", "", "", true},
};

class Html5ValidityTest : public DocumentTest, public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(Html5ValidityTest, ReportsOffAndOn) {
    const ValidityCase& c = GetParam();
    for (const char* html5 : {"no", "yes"}) {
        if (c.html5Only && html5[0] == 'n') continue;
        SCOPED_TRACE(std::string("html5 ") + html5);
        Document* d = NewDocument();
        ASSERT_TRUE(SetOptionByKeyText(d, "html5", html5));
        const DocumentRun run = RunDocument(d, std::string("<title>T</title>") + c.markup, {.save = true});
        const std::string reports = AttrReports(run, c.attribute);
        const char* expected = html5[0] == 'y' ? c.on : c.off;
        if (*expected) {
            EXPECT_NE(reports.find(expected), std::string::npos) << reports;
        } else {
            EXPECT_EQ(reports, "");
        }
        // Without drop-proprietary-attributes every attribute is kept.
        EXPECT_NE(run.output.find(std::string(" ") + c.attribute), std::string::npos) << run.output;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Attributes, Html5ValidityTest, ::testing::ValuesIn(kValidity));

// What drop-proprietary-attributes drops under the profile: only what HTML5
// does not allow there.
TEST_F(DocumentTest, Html5DropsOnlyTheInvalidAttributes) {
    ASSERT_TRUE(SetOptionByKeyText(doc, "html5", "yes"));
    ASSERT_TRUE(SetOptionByKeyText(doc, "drop-proprietary-attributes", "yes"));
    ASSERT_TRUE(SetOptionByKeyText(doc, "wrap", "0"));
    const DocumentRun run = RunDocument(
        doc, "<title>T</title><p data-a=\"1\" aria-b=\"2\" role=\"note\" foo=\"3\" accesskey=\"k\">x"
             "<input name=\"a\" required placeholder=\"p\" bar></p>",
        {.save = true});
    EXPECT_NE(run.output.find("<p data-a=\"1\" aria-b=\"2\" role=\"note\" accesskey=\"k\">"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("<input name=\"a\" required placeholder=\"p\">"), std::string::npos) << run.output;
    EXPECT_EQ(run.Count("proprietary attribute"), 2u) << run.AllReports();
}

// ---- The element rules HTML5 relaxes ------------------------------------------------------

struct ElementRuleCase {
    const char* markup;   // after the title
    const char* report;   // the report looked for
    bool off;             // given without the profile
    bool on;              // given with it
};

const ElementRuleCase kElementRules[] = {
    {"<meta charset=\"utf-8\">", "<meta> lacks \"content\" attribute", true, false},
    {"<meta name=\"a\">", "<meta> lacks \"content\" attribute", true, true},
    {"<script src=\"a.js\"></script>", "<script> inserting \"type\" attribute", true, false},
    {"<script type=\"module\" src=\"a.js\"></script>", "<script>", false, false},
    {"<script language=\"javascript\"></script>", "<script> inserting \"type\" attribute", true, true},
    {"<style>p { }</style>", "<style> inserting \"type\" attribute", true, false},
    {"<link rel=\"stylesheet\" href=\"a.css\">", "<link> inserting \"type\" attribute", true, false},
    {"<form><p>x</p></form>", "<form> lacks \"action\" attribute", true, false},
    {"<table><tr><td>x</td></tr></table>", "<table> lacks \"summary\" attribute", true, false},
    {"<p><map name=\"m\"><area alt=\"a\"></map></p>", "<area> lacks \"href\" attribute", true, false},
    {"<p><img src=\"a\"></p>", "<img> lacks \"alt\" attribute", true, true},
};

class Html5ElementRuleTest : public DocumentTest, public ::testing::WithParamInterface<ElementRuleCase> {};

TEST_P(Html5ElementRuleTest, ReportOffAndOn) {
    const ElementRuleCase& c = GetParam();
    for (const bool html5 : {false, true}) {
        SCOPED_TRACE(html5 ? "html5 yes" : "html5 no");
        Document* d = NewDocument();
        ASSERT_TRUE(SetOptionByKeyText(d, "html5", html5 ? "yes" : "no"));
        const DocumentRun run = RunDocument(d, std::string("<title>T</title>") + c.markup, {.save = true});
        EXPECT_EQ(run.Has(c.report), html5 ? c.on : c.off) << run.AllReports();
        // With the profile no attribute is inserted that HTML5 leaves out.
        if (html5 && !c.on) {
            EXPECT_EQ(run.output.find("type=\"text/"), std::string::npos) << run.output;
        }
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Elements, Html5ElementRuleTest, ::testing::ValuesIn(kElementRules));

// ---- Boolean attributes in HTML and XHTML output -----------------------------------------

struct BooleanCase {
    const char* markup;   // after the title
    const char* htmlOff;  // the attribute as written: HTML without the profile
    const char* htmlOn;   // HTML with it
    const char* xhtmlOff; // XHTML without it
    const char* xhtmlOn;  // XHTML with it
};

const BooleanCase kBooleans[] = {
    {"<p><input name=\"a\" required></p>", " required=\"\"", " required>", " required=\"\"", " required=\"required\""},
    {"<p hidden>x</p>", " hidden=\"\"", " hidden>", " hidden=\"\"", " hidden=\"hidden\""},
    {"<script async src=\"a.js\"></script>", " async=\"\"", " async ", " async=\"\"", " async=\"async\""},
    // booleans of the older versions stay as they were
    {"<p><input type=\"checkbox\" name=\"a\" checked></p>", " checked>", " checked>", " checked=\"checked\"",
     " checked=\"checked\""},
    // an empty value written is kept
    {"<p><input name=\"a\" required=\"\"></p>", " required=\"\"", " required=\"\"", " required=\"\"",
     " required=\"\""},
    // not booleans: a value there would mean something else
    {"<p><a href=\"a\" download>x</a></p>", " download=\"\"", " download=\"\"", " download=\"\"", " download=\"\""},
    {"<p contenteditable>x</p>", " contenteditable=\"\"", " contenteditable=\"\"", " contenteditable=\"\"",
     " contenteditable=\"\""},
};

class Html5BooleanTest : public DocumentTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(Html5BooleanTest, WrittenInHtmlAndXhtml) {
    const BooleanCase& c = GetParam();
    for (const bool xhtml : {false, true}) {
        for (const bool html5 : {false, true}) {
            SCOPED_TRACE(std::string(xhtml ? "xhtml" : "html") + (html5 ? ", html5 yes" : ", html5 no"));
            Document* d = NewDocument();
            ASSERT_TRUE(SetOptionByKeyText(d, "html5", html5 ? "yes" : "no"));
            ASSERT_TRUE(SetOptionByKeyText(d, "output-xhtml", xhtml ? "yes" : "no"));
            ASSERT_TRUE(SetOptionByKeyText(d, "wrap", "0"));
            const DocumentRun run = RunDocument(d, std::string("<title>T</title>") + c.markup, {.save = true});
            const char* expected = xhtml ? (html5 ? c.xhtmlOn : c.xhtmlOff) : (html5 ? c.htmlOn : c.htmlOff);
            EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
            ReleaseDocument(d);
            ForgetDocument(d);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Attributes, Html5BooleanTest, ::testing::ValuesIn(kBooleans));


// ---- Values a browser reads as written -------------------------------------------------------

// Unless html5 is no, a page keeps what a browser would read from it: the
// case of words and colours, the white space around a value, an address
// as written, an anchor without a twin name or id, and script text without
// a wrapper that an XML reader does not need; html5 auto does so for a
// page that declares an older version too. With no the values are
// normalised as before.
struct KeptValueCase {
    const char* markup;  // after the title
    bool xhtml;          // written as XHTML
    const char* off;     // in the output with html5 no
    const char* on;      // with yes, and with auto on a page declaring HTML 4.01
};

const KeptValueCase kKeptValues[] = {
    {"<form action=\"a\" method=\"GET\"><p>x</p></form>", false, "method=\"get\"", "method=\"GET\""},
    {"<p><input type=\"TEXT\" name=\"q\"></p>", false, "type=\"text\"", "type=\"TEXT\""},
    {"<table bgcolor=\"#ffffff\"><tr><td bgcolor=\"Red\">c</td></tr></table>", false,
     "bgcolor=\"#FFFFFF\">\n<tr>\n<td bgcolor=\"red\"",
     "bgcolor=\"#ffffff\">\n<tr>\n<td bgcolor=\"Red\""},
    // a colour written without its '#' is still repaired
    {"<table bgcolor=\"ffffff\"><tr><td>c</td></tr></table>", false, "bgcolor=\"#FFFFFF\"", "bgcolor=\"#ffffff\""},
    {"<ul class=\" nav \" style=\"a: b; \"><li>i</li></ul>", false, "<ul class=\"nav\" style=\"a: b;\">",
     "<ul class=\" nav \" style=\"a: b; \">"},
    {"<p><a name=\"n\">x</a> <a id=\"i\">y</a></p>", false, "<a name=\"n\" id=\"n\">x</a> <a id=\"i\" name=\"i\">y</a>",
     "<a name=\"n\">x</a> <a id=\"i\">y</a>"},
    {"<p><a href=\"a.html#<b c\">x</a></p>", false, "href=\"a.html#%3Cb%20c\"", "href=\"a.html#&lt;b c\""},
    {"<p><a href=\"a.html#CTRL-\\_N\">x</a></p>", false, "href=\"a.html#CTRL-/_N\"", "href=\"a.html#CTRL-\\_N\""},
    // XML reads these as written: no CDATA section is needed
    {"<script>var a = b &amp;&amp; c;</script>", true, "//<![CDATA[\nvar a",
     ">\nvar a = b &amp;&amp; c;\n</script>"},
    {"<style>p { }</style>", true, "/*<![CDATA[*/\np", ">\np { }\n</style>"},
    // these it does not: the section stays, hidden in the language's comments
    {"<script>if (a < b) c();</script>", true, "//<![CDATA[\nif (a < b) c();\n//]]>", "//<![CDATA[\nif (a < b) c();\n//]]>"},
    {"<script>a = '&x';</script>", true, "//<![CDATA[\na = '&x';", "//<![CDATA[\na = '&x';"},
    {"<style>p { content: \"]]>\" }</style>", true, "/*<![CDATA[*/", "/*<![CDATA[*/"},
};

class KeptValueTest : public DocumentTest, public ::testing::WithParamInterface<KeptValueCase> {};

TEST_P(KeptValueTest, NoYesAndAuto) {
    const KeptValueCase& c = GetParam();
    for (const char* html5 : {"no", "yes", "auto"}) {
        SCOPED_TRACE(std::string("html5 ") + html5);
        Document* d = NewDocument();
        ASSERT_TRUE(SetOptionByKeyText(d, "html5", html5));
        ASSERT_TRUE(SetOptionByKeyText(d, "output-xhtml", c.xhtml ? "yes" : "no"));
        ASSERT_TRUE(SetOptionByKeyText(d, "newline", "LF"));
        ASSERT_TRUE(SetOptionByKeyText(d, "wrap", "0"));
        const std::string older = std::strcmp(html5, "auto") == 0
                                      ? "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
                                      : "";
        const DocumentRun run =
            RunDocument(d, older + "<title>T</title>" + c.markup, {.clean = true, .save = true});
        const char* expected = std::strcmp(html5, "no") == 0 ? c.off : c.on;
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, KeptValueTest, ::testing::ValuesIn(kKeptValues));

// "browser-tree" keeps a value's white space as a browser does, inside it
// too (indenting adds none after a line end in it), and gives a bare value
// the slash before '>', on a page held to HTML 4.01 by its DOCTYPE; without
// it the white space is collapsed and the slash closes the tag.
TEST_F(DocumentTest, BrowserTreeKeepsValuesAsABrowserReadsThem) {
    struct Case {
        const char* markup;  // after the title
        const char* off;
        const char* on;
    };
    const Case cases[] = {
        {"<p title=\"Ports in\n   MS-Windows\">x</p>", "title=\"Ports in MS-Windows\"",
         "title=\"Ports in\n   MS-Windows\""},
        {"<p class=\"a   b\">x</p>", "class=\"a b\"", "class=\"a   b\""},
        {"<p><img src=\"a.png\" alt=\"A\n  flow   chart\" width=100%/>x</p>",
         "alt=\"A flow chart\" width=\"100%\">", "alt=\"A\n  flow   chart\" width=\"100%/\">"},
    };
    for (const Case& c : cases) {
        for (const int variant : {0, 1, 2}) {
            const bool on = variant > 0;
            const bool indent = variant == 2;
            SCOPED_TRACE(std::string(on ? "yes " : "no ") + (indent ? "indented " : "") + c.markup);
            Document* d = NewDocument();
            ASSERT_TRUE(SetOptionBool(d, OptBrowserTree, on));
            ASSERT_TRUE(SetOptionByKeyText(d, "indent", indent ? "auto" : "no"));
            ASSERT_TRUE(SetOptionByKeyText(d, "newline", "LF"));
            ASSERT_TRUE(SetOptionByKeyText(d, "wrap", "0"));
            const DocumentRun run = RunDocument(
                d, std::string("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>T</title>") +
                       c.markup,
                {.clean = true, .save = true});
            const char* expected = on ? c.on : c.off;
            EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
            ReleaseDocument(d);
            ForgetDocument(d);
        }
    }
}

}  // namespace

}  // namespace plume
