// Attribute value checkers: for each, the values it accepts, the repairs it
// makes in place and the reports it gives, as one table of cases; then the
// anchor bookkeeping of name and id across elements.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plume/plume.h>
#include "dict/attrs.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "report_capture.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "tree_build.h"

using namespace plume;

namespace {

// The messages of the reports, collected by the fixtures' CollectMessages.
std::vector<std::string> g_reports;

using plume::testing::SetOptionValue;

using Options = std::vector<std::pair<uint32_t, uint32_t>>;

// One row of the table, filled by position, so a new field belongs at the end with a default or
// every row has to change. The first five fields set up the run and the rest say what must hold
// once the checker has returned.
struct CheckCase {
    const char* element;
    const char* attr;
    const char* value;                    // null: no value
    // Pairs of option id and value, set on a new document for that row. Both halves are numbers,
    // so a yes/no option is written as 0 or 1.
    Options options;
    bool xhtml;                           // the input is XHTML
    // An empty string and nullopt are different results: "" means the attribute still has a value
    // of length zero, nullopt means its value pointer is null.
    std::optional<std::string> expected;  // value afterwards; nullopt: no value
    // The complete list in the order given; an empty list demands that the checker stays silent.
    std::vector<std::string> reports;
    // Rows that leave this out expect 0xFFFF after the check; the "texttop" and "absmiddle" rows
    // name VersProprietary instead.
    Versions versions = 0xFFFF;           // lexer versions afterwards
};

// Every space grows to three bytes when escaped, so these 3000 bytes must come out as 9000, which
// tests that the result buffer is sized for the worst case.
const std::string kLong(3000, ' ');

// Builds the expected result for n escaped spaces: Escaped(2) is "%20%20".
std::string Escaped(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "%20";
    return s;
}

// A long run of bytes that need nothing, then one that does.
const std::string kPlainRun(200, 'a');
// 201 bytes go in and 203 are expected back, since only the final "<" turns into "%3C". The table
// keeps the c_str() pointer of this string, so the string has to outlive the table and stay
// unmodified.
const std::string kPlainRunThenBracket = kPlainRun + "<";
const std::string kPlainRunEscaped = kPlainRun + "%3C";

const CheckCase kCases[] = {
    // URLs
    {"a", "href", "", {}, false, "", {}},
    {"a", "href", "!~=#", {}, false, "!~=#", {}},  // next to the escaped bytes
    {"a", "href", "\\x\\", {}, false, "/x/", {"<a> converting backslash in URI to slash"}},
    {"a", "href", " \x80\xFF", {}, false, "%20%80%FF", {"<a> escaping malformed URI reference"}},
    {"a", "href", kPlainRunThenBracket.c_str(), {}, false, kPlainRunEscaped,
     {"<a> escaping malformed URI reference"}},
    {"a", "href", "http://x/y?z#w", {}, false, "http://x/y?z#w", {}},
    {"a", "href", "a b", {}, false, "a%20b", {"<a> escaping malformed URI reference"}},
    {"a", "href", "a b", {{OptFixUri, 0}}, false, "a b", {"<a> improperly escaped URI reference"}},
    {"a", "href", "a\\b", {}, false, "a/b", {"<a> converting backslash in URI to slash"}},
    {"a", "href", "a\\b", {{OptFixBackslash, 0}}, false, "a\\b",
     {"<a> URI reference contains backslash. Typo?"}},
    {"a", "href", "\xC3\xA9", {}, false, "%C3%A9", {"<a> escaping malformed URI reference"}},
    {"a", "href", "<x>\x7F\t", {}, false, "%3Cx%3E%7F%09", {"<a> escaping malformed URI reference"}},
    {"a", "href", "a\\ b", {}, false, "a/%20b",
     {"<a> converting backslash in URI to slash", "<a> escaping malformed URI reference"}},
    {"a", "href", kLong.c_str(), {}, false, Escaped(3000), {"<a> escaping malformed URI reference"}},
    {"a", "href", nullptr, {}, false, std::nullopt, {"<a> attribute \"href\" lacks value"}},
    {"form", "action", nullptr, {}, false, std::nullopt, {}},
    {"form", "action", "a b", {}, false, "a%20b", {"<form> escaping malformed URI reference"}},
    // booleans and scripts
    {"input", "checked", "CHECKED", {}, false, "checked", {}},
    {"input", "checked", "CHECKED", {{OptLowerLiterals, 0}}, false, "CHECKED", {}},
    {"input", "checked", "CHECKED", {{OptLowerLiterals, 0}}, true, "checked",
     {"<input> attribute value \"CHECKED\" must be lower case for XHTML"}},
    {"input", "checked", nullptr, {}, false, std::nullopt, {}},
    {"a", "onclick", "Go(\"A B\")", {}, false, "Go(\"A B\")", {}},
    // names and ids
    {"a", "name", nullptr, {}, false, std::nullopt, {"<a> attribute \"name\" lacks value"}},
    {"a", "name", "a b", {{OptOutputXml, 1}}, false, "a b",
     {"<a> attribute \"name\" has invalid value \"a b\""}},
    {"a", "name", "a b", {}, false, "a b", {}},
    {"p", "id", "1abc", {}, false, "1abc", {"<p> attribute \"id\" has invalid value \"1abc\""}},
    {"p", "id", "_a", {}, true, "_a", {"<p> ID \"_a\" uses XML ID syntax"}},
    {"p", "id", "_a", {}, false, "_a", {"<p> attribute \"id\" has invalid value \"_a\""}},
    {"p", "id", "\xC3\xA9t\xC3\xA9", {}, true, "\xC3\xA9t\xC3\xA9",
     {"<p> ID \"\xC3\xA9t\xC3\xA9\" uses XML ID syntax"}},
    {"p", "id", "a.b-c:d_e9", {}, false, "a.b-c:d_e9", {}},
    {"p", "id", nullptr, {}, false, std::nullopt, {"<p> attribute \"id\" lacks value"}},
    // word lists
    {"form", "method", "GET", {}, false, "get", {}},
    {"form", "method", "put", {}, false, "put", {"<form> attribute \"method\" has invalid value \"put\""}},
    {"area", "shape", "Circle", {}, false, "circle", {}},
    {"th", "scope", "rowgroup", {}, false, "rowgroup", {}},
    {"param", "valuetype", "ref", {}, false, "ref", {}},
    {"iframe", "scrolling", "maybe", {}, false, "maybe",
     {"<iframe> attribute \"scrolling\" has invalid value \"maybe\""}},
    {"p", "dir", nullptr, {}, false, std::nullopt, {"<p> attribute \"dir\" lacks value"}},
    {"p", "dir", "RTL", {}, true, "rtl", {"<p> attribute value \"RTL\" must be lower case for XHTML"}},
    {"br", "clear", nullptr, {}, false, "none", {"<br> attribute \"clear\" lacks value"}},
    {"br", "clear", "LEFT", {}, false, "left", {}},
    {"br", "clear", "both", {}, false, "both", {"<br> attribute \"clear\" has invalid value \"both\""}},
    {"a", "target", "_blank", {}, false, "_blank", {}},
    {"a", "target", "_TOP", {}, false, "_TOP", {}},
    {"a", "target", "Main", {}, false, "Main", {}},
    {"a", "target", "_new", {}, false, "_new", {"<a> attribute \"target\" has invalid value \"_new\""}},
    {"a", "target", "1x", {}, false, "1x", {"<a> attribute \"target\" has invalid value \"1x\""}},
    {"a", "target", nullptr, {}, false, std::nullopt, {"<a> attribute \"target\" lacks value"}},
    // alignment
    {"img", "align", "texttop", {}, false, "texttop", {"<img> proprietary attribute value \"texttop\""},
     VersProprietary},
    {"img", "align", "left", {}, false, "left", {}},
    {"img", "align", nullptr, {}, false, std::nullopt, {"<img> attribute \"align\" lacks value"}},
    {"td", "align", "left", {}, false, "left", {}},
    {"td", "align", "CHAR", {}, false, "char", {}},
    {"p", "align", "char", {}, false, "char", {"<p> attribute \"align\" has invalid value \"char\""}},
    {"p", "align", "Justify", {}, false, "justify", {}},
    {"caption", "align", "middle", {}, false, "middle", {}},
    {"div", "align", nullptr, {}, false, std::nullopt, {"<div> attribute \"align\" lacks value"}},
    {"td", "valign", "left", {}, false, "left", {"<td> attribute \"valign\" has invalid value \"left\""}},
    {"td", "valign", "TOP", {}, false, "top", {}},
    {"td", "valign", "absmiddle", {}, false, "absmiddle",
     {"<td> proprietary attribute value \"absmiddle\""}, VersProprietary},
    {"td", "valign", "sideways", {}, false, "sideways",
     {"<td> attribute \"valign\" has invalid value \"sideways\""}},
    // lengths and numbers
    {"td", "width", "50%", {}, false, "50%", {}},
    {"td", "width", "50px", {}, false, "50px", {"<td> attribute \"width\" has invalid value \"50px\""}},
    {"td", "width", "", {}, false, "", {"<td> attribute \"width\" has invalid value \"\""}},
    {"col", "width", "2*", {}, false, "2*", {}},
    {"td", "height", nullptr, {}, false, std::nullopt, {"<td> attribute \"height\" lacks value"}},
    {"font", "size", "+2", {}, false, "+2", {}},
    {"font", "size", "-", {}, false, "-", {}},
    {"input", "size", "+2", {}, false, "+2", {"<input> attribute \"size\" has invalid value \"+2\""}},
    {"frameset", "rows", "50%,*", {}, false, "50%,*", {}},
    {"textarea", "rows", "5x", {}, false, "5x", {"<textarea> attribute \"rows\" has invalid value \"5x\""}},
    {"td", "colspan", "", {}, false, "", {}},
    {"input", "maxlength", nullptr, {}, false, std::nullopt, {"<input> attribute \"maxlength\" lacks value"}},
    // colours
    {"body", "bgcolor", "ff0000", {}, false, "#FF0000",
     {"<body> attribute \"bgcolor\" had invalid value \"ff0000\" and has been replaced"}},
    {"body", "bgcolor", "ff0000", {{OptReplaceColor, 1}}, false, "red",
     {"<body> attribute \"bgcolor\" had invalid value \"ff0000\" and has been replaced"}},
    {"body", "bgcolor", "#c0c0c0", {{OptReplaceColor, 1}}, false, "silver", {}},
    {"body", "bgcolor", "#abcdef", {{OptReplaceColor, 1}}, false, "#ABCDEF", {}},
    {"body", "bgcolor", "Red", {}, false, "red", {}},
    {"body", "bgcolor", "#12345", {}, false, "#12345",
     {"<body> attribute \"bgcolor\" has invalid value \"#12345\""}},
    {"body", "bgcolor", "#1234567", {}, false, "#1234567",
     {"<body> attribute \"bgcolor\" has invalid value \"#1234567\""}},
    {"body", "bgcolor", "blak", {}, false, "blak", {"<body> attribute \"bgcolor\" has invalid value \"blak\""}},
    {"body", "bgcolor", nullptr, {}, false, std::nullopt, {"<body> attribute \"bgcolor\" lacks value"}},
    // languages
    {"p", "lang", nullptr, {}, false, std::nullopt, {"<p> attribute \"lang\" lacks value"}},
    {"p", "lang", nullptr, {{OptAccessibilityCheck, 1}}, false, std::nullopt, {}},
    {"p", "xml:lang", nullptr, {}, false, std::nullopt, {}},
    {"p", "lang", "EN", {}, false, "EN", {}},
    // types by element
    {"ol", "type", "A", {}, false, "A", {}},
    {"ol", "type", "disc", {}, false, "disc", {"<ol> attribute \"type\" has invalid value \"disc\""}},
    {"ol", "type", nullptr, {}, false, std::nullopt, {"<ol> attribute \"type\" lacks value"}},
    {"ul", "type", "Disc", {}, false, "disc", {}},
    {"ul", "type", "Disc", {{OptLowerLiterals, 0}}, false, "Disc", {}},
    {"ul", "type", "Disc", {}, true, "disc", {"<ul> attribute value \"Disc\" must be lower case for XHTML"}},
    {"li", "type", "Square", {}, false, "square", {}},
    {"li", "type", "I", {}, false, "I", {}},
    {"li", "type", "x", {}, false, "x", {"<li> attribute \"type\" has invalid value \"x\""}},
    {"input", "type", "TEXT", {}, false, "text", {}},
    {"input", "type", "number", {}, false, "number",
     {"<input> attribute \"type\" has invalid value \"number\""}},
    {"button", "type", "menu", {}, false, "menu", {"<button> attribute \"type\" has invalid value \"menu\""}},
    {"script", "type", "Whatever", {}, false, "Whatever", {}},
};

// Gives the tests documents ready for calling checkers directly, with the messages going to
// g_reports. That vector is global and outlives each fixture object, so a test that compares it
// clears it first.
class AttrCheckTest : public plume::testing::DocumentTest {
protected:
    // The table test calls this once per row, because rows change options and lexer state and the
    // next row counts on the defaults.
    Document* Fresh() { return plume::testing::PrepareForCheckers(NewDocument()); }

    // Hangs the new element under the document root, so several calls on one document give
    // siblings.
    static Node* Element(Document* d, const char* name) { return plume::testing::AddKnownElement(d, d->root, name); }

    plume::testing::CollectMessages collecting{&g_reports};
};

// Builds a one-element document for each row, runs the checker that the attribute's dictionary
// entry points to, and compares value, reports, versions and attribute list. A failed EXPECT lets
// the remaining rows run, while a failed ASSERT leaves the whole test.
TEST_F(AttrCheckTest, EachCheckerAcceptsRepairsAndReports) {
    for (const CheckCase& c : kCases) {
        // Names the row in any failure message. The null test is needed because appending a null
        // char pointer to a std::string is undefined.
        SCOPED_TRACE(std::string(c.element) + " " + c.attr + "=" + (c.value ? c.value : "(none)"));
        Document* d = Fresh();
        for (const auto& [id, v] : c.options) SetOptionValue(d, id, v);
        d->lexer->isXhtml = c.xhtml;
        Node* node = Element(d, c.element);
        // A null tag would mean that the row's element name was not recognised, and the row would
        // then not test what it says.
        ASSERT_NE(node->tag, nullptr);
        AttrValue* attr = AppendNewAttribute(d, node, c.attr, c.value);
        // Both pointers are followed below, so a misspelt attribute or one without a checker must
        // stop here and not crash.
        ASSERT_NE(attr->def, nullptr);
        ASSERT_NE(attr->def->valueCheck, nullptr);
        // Cleared only after the tree is built, so that messages from the set-up cannot be counted
        // as the checker's.
        g_reports.clear();
        // Going through the definition also tests that the attribute is tied to the right checker,
        // which a direct call would not show.
        attr->def->valueCheck(d, node, attr);
        if (c.expected) {
            // The next comparison reads the characters behind the pointer, so null has to be ruled
            // out first.
            ASSERT_NE(attr->value, nullptr);
            // Reads the value through attr again after the call, as a repair may change it. With a
            // std::string on the right this compares text, not addresses.
            EXPECT_EQ(attr->value, *c.expected);
        } else {
            EXPECT_EQ(attr->value, nullptr);
        }
        // Compares whole vectors, so a missing, extra, reworded or reordered report fails the row.
        EXPECT_EQ(g_reports, c.reports);
        EXPECT_EQ(d->lexer->versions, c.versions);
        EXPECT_EQ(node->attributes, attr);  // checkers never remove
        // Nor do they add any: the one attribute is still both head and tail of the list.
        EXPECT_EQ(attr->next, nullptr);
    }
}

// Bit 0x20 of encodingFlags must stay clear after a good URI and be set after a bad one. Both
// checks run on one document, so the good value has to come first.
TEST_F(AttrCheckTest, UriFindingsSetTheSummaryFlag) {
    Document* d = Fresh();
    Node* a = Element(d, "a");
    AttrValue* href = AppendNewAttribute(d, a, "href", "ok");
    CheckUrlValue(d, a, href);
    EXPECT_EQ(d->encodingFlags & 0x20u, 0u);
    AttrValue* bad = AppendNewAttribute(d, a, "src", "no good");
    // With the repair off, the space in "no good" is reported but left in place, as in the table's
    // "a b" row with OptFixUri at 0; the flag must be set on that path too.
    SetBoolValue(d, OptFixUri, false);
    CheckUrlValue(d, a, bad);
    EXPECT_EQ(d->encodingFlags & 0x20u, 0x20u);
}

// The order of the check calls is the point here: the first element to claim a name keeps it, and
// later claims by other elements are reported. "Top", "top" and "TOP" count as the same name.
TEST_F(AttrCheckTest, NamesAndIdsDefinedTwiceAreReported) {
    Document* d = Fresh();
    Node* first = Element(d, "a");
    Node* p = Element(d, "p");
    Node* second = Element(d, "a");
    AttrValue* id = AppendNewAttribute(d, first, "id", "Top");
    AttrValue* sameName = AppendNewAttribute(d, first, "name", "top");
    AttrValue* pName = AppendNewAttribute(d, p, "name", "top");
    AttrValue* secondName = AppendNewAttribute(d, second, "name", "TOP");
    AttrValue* pId = AppendNewAttribute(d, p, "id", "top");
    g_reports.clear();
    // Registers "Top" for the first element; everything after is measured against this entry.
    CheckIdValue(d, first, id);
    CheckNameValue(d, first, sameName);  // the same element may name it twice
    CheckNameValue(d, p, pName);         // name on p: not an anchor
    // A different element claims the name in another case, which gives the first report.
    CheckNameValue(d, second, secondName);
    // Unlike name, id makes an anchor on p as well, so this clashes and gives the second report.
    CheckIdValue(d, p, pId);
    // Each report quotes the spelling of the attribute being checked, "TOP", and not that of the
    // earlier entry.
    EXPECT_EQ(g_reports, (std::vector<std::string>{"<a> anchor \"TOP\" already defined",
                                                   "<p> anchor \"top\" already defined"}));
    EXPECT_EQ(GetNodeByAnchor(d, "top"), first);
    // Five checks leave two entries, "Top" from the id and "top" from the name of the first
    // element. The name on p and the two rejected claims must add nothing.
    int anchors = 0;
    for (const Anchor* an = d->attrDict.anchors; an; an = an->next) {
        EXPECT_EQ(an->node, first);
        ++anchors;
    }
    EXPECT_EQ(anchors, 2);
}

// Compares three rules. The HTML one wants an ASCII letter first, the XML one also lets "_" or ":"
// lead, and HasOnlyXmlNameChars has no special rule for the first character.
TEST_F(AttrCheckTest, IdSyntaxTests) {
    EXPECT_TRUE(IsValidHtmlId("a"));
    EXPECT_TRUE(IsValidHtmlId("a1-.:_"));
    EXPECT_FALSE(IsValidHtmlId(""));
    EXPECT_FALSE(IsValidHtmlId("_a"));
    EXPECT_FALSE(IsValidHtmlId("a b"));
    // The two bytes are the UTF-8 form of U+00E9, a letter that the HTML rule refuses even after a
    // valid start.
    EXPECT_FALSE(IsValidHtmlId("a\xC3\xA9"));
    EXPECT_TRUE(IsValidXmlId("_a"));
    // U+00B7 is allowed inside an XML name though not at its start, so it stands last here.
    EXPECT_TRUE(IsValidXmlId(":a\xC2\xB7"));
    EXPECT_FALSE(IsValidXmlId("1a"));
    EXPECT_FALSE(IsValidXmlId("-a"));
    EXPECT_FALSE(IsValidXmlId(""));
    EXPECT_FALSE(IsValidXmlId("a\xC3\x97"));  // U+00D7 is no name character
    // The digit and hyphen that fail as first characters just above are accepted here, since each
    // character is judged alone.
    EXPECT_TRUE(HasOnlyXmlNameChars("1-a"));
    // With no characters there is none to refuse, so empty passes here while IsValidXmlId rejects
    // it.
    EXPECT_TRUE(HasOnlyXmlNameChars(""));
    EXPECT_FALSE(HasOnlyXmlNameChars("a b"));
}

// Pins the position of each colour as well as its name. The list must hold at least N_COLORS
// names, because the loop indexes it up to that bound.
TEST(ColorTable, SixteenNamesInOrder) {
    const char* names[] = {"black", "green", "silver", "lime", "gray", "olive", "white", "yellow",
                           "maroon", "navy", "red", "blue", "purple", "teal", "fuchsia", "aqua"};
    for (uint32_t i = 0; i < N_COLORS; ++i) {
        EXPECT_STREQ(ColorTable[i].name, names[i]);
        // Seven is "#" plus six hex digits.
        ASSERT_EQ(std::string(ColorTable[i].hex).size(), 7u);
    }
    // Index 10 is "red" in the list above, so this ties one name to its code; the table's "ff0000"
    // row relies on the same pair when it expects "red".
    EXPECT_STREQ(ColorTable[10].hex, "#FF0000");
    // The entry after the last colour has a null name as end mark, so the array needs N_COLORS + 1
    // elements.
    EXPECT_EQ(ColorTable[N_COLORS].name, nullptr);
}

}  // namespace
