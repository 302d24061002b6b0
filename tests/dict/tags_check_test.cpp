// Element attribute checkers: required attributes, inserted defaults, the
// accessibility flags of the summary, and version narrowing by value.
#include <gtest/gtest.h>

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

using plume::testing::AttrList;
using plume::testing::SetOptionValue;
using Options = std::vector<std::pair<uint32_t, uint32_t>>;

// One run of an element's checker: what the element and the options are beforehand, and the
// attributes, reports and flags that must be there afterwards.
struct ElementCase {
    const char* label;
    const char* element;
    // Kept in the order given. A null value stands for an attribute without a value, such as
    // ismap, which differs from an empty one such as type="".
    AttrList attrs;
    // Pairs of option id and number. Text options do not fit in here, which is why altText has a
    // field of its own.
    Options options;
    const char* altText;  // "alt-text", or null
    // Written as name=value with blanks between, or the bare name when there is no value.
    // Attributes that a checker inserts come last, as in "src=a.png alt=picture".
    std::string expected;  // attributes afterwards
    // Compared as a whole and in order, so an empty list demands that the checker reports nothing.
    std::vector<std::string> reports;
    // In the rows below, 0x1 goes with an img without alt, 0x2 with an area without alt, 0x4 with
    // a table without summary and 0x8 with a server-side map.
    uint32_t accessFlags;
};

// Several rows come in pairs that mark a boundary. With OptAccessibilityCheck above 0 the missing
// alt brings neither report nor flag, yet the alt-text is still inserted. For script,
// "JavaScript1.2" is accepted with its ending and gives text/javascript, while "vbscripts" is not
// taken for VBScript: no type is inserted, and its lack is reported. A script with neither
// language nor type gets text/javascript.
const ElementCase kCases[] = {
    {"img without alt", "img", {{"src", "a.png"}}, {}, "picture", "src=a.png alt=picture",
     {"<img> lacks \"alt\" attribute"}, 0x1},
    {"img without alt, no alt-text", "img", {{"src", "a.png"}}, {}, nullptr, "src=a.png",
     {"<img> lacks \"alt\" attribute"}, 0x1},
    {"img without alt, checks on", "img", {{"src", "a.png"}}, {{OptAccessibilityCheck, 1}}, "picture",
     "src=a.png alt=picture", {}, 0},
    {"img without src", "img", {{"alt", "x"}}, {}, nullptr, "alt=x", {"<img> lacks \"src\" attribute"}, 0},
    {"img with datafld", "img", {{"alt", "x"}, {"datafld", "f"}}, {}, nullptr, "alt=x datafld=f",
     {"<img> proprietary attribute \"datafld\""}, 0},
    {"img with dropped datafld", "img", {{"alt", "x"}, {"datafld", "f"}},
     {{OptDropProprietaryAttributes, 1}}, nullptr, "alt=x", {"<img> proprietary attribute \"datafld\""}, 0},
    {"server-side map", "img", {{"alt", "x"}, {"src", "s"}, {"ismap", nullptr}}, {}, nullptr,
     "alt=x src=s ismap", {"<img> should use client-side image map"}, 0x8},
    {"client-side map", "img", {{"alt", "x"}, {"src", "s"}, {"ismap", nullptr}, {"usemap", "#m"}}, {},
     nullptr, "alt=x src=s ismap usemap=#m", {}, 0},
    {"server-side map, checks on", "img", {{"alt", "x"}, {"src", "s"}, {"ismap", nullptr}},
     {{OptAccessibilityCheck, 2}}, nullptr, "alt=x src=s ismap", {}, 0},
    {"caption middle", "caption", {{"align", "middle"}}, {}, nullptr, "align=middle",
     {"<caption> attribute \"align\" has invalid value \"middle\""}, 0},
    {"html", "html", {{"bgcolor", "red"}}, {}, nullptr, "bgcolor=red",
     {"<html> proprietary attribute \"bgcolor\""}, 0},
    {"area without alt and href", "area", {}, {}, nullptr, "",
     {"<area> lacks \"alt\" attribute", "<area> lacks \"href\" attribute"}, 0x2},
    {"area with nohref", "area", {{"alt", "a"}, {"nohref", nullptr}}, {}, nullptr, "alt=a nohref", {}, 0},
    {"area, checks on", "area", {{"href", "x"}}, {{OptAccessibilityCheck, 3}}, nullptr, "href=x", {}, 0},
    {"table without summary", "table", {{"border", nullptr}}, {}, nullptr, "border",
     {"<table> lacks \"summary\" attribute"}, 0x4},
    {"table, checks on", "table", {}, {{OptAccessibilityCheck, 1}}, nullptr, "", {}, 0},
    {"table border in XML", "table", {{"summary", "s"}, {"border", nullptr}}, {{OptOutputXml, 1}}, nullptr,
     "summary=s border=1", {}, 0},
    {"script JavaScript1.2", "script", {{"language", "JavaScript1.2"}}, {}, nullptr,
     "language=JavaScript1.2 type=text/javascript", {"<script> inserting \"type\" attribute"}, 0},
    {"script JScript", "script", {{"language", "JScript"}}, {}, nullptr,
     "language=JScript type=text/javascript", {"<script> inserting \"type\" attribute"}, 0},
    {"script VBScript", "script", {{"language", "VBScript"}}, {}, nullptr,
     "language=VBScript type=text/vbscript", {"<script> inserting \"type\" attribute"}, 0},
    {"script vbscripts", "script", {{"language", "vbscripts"}}, {}, nullptr, "language=vbscripts",
     {"<script> lacks \"type\" attribute"}, 0},
    {"script perl", "script", {{"language", "perl"}}, {}, nullptr, "language=perl",
     {"<script> lacks \"type\" attribute"}, 0},
    {"script valueless language", "script", {{"language", nullptr}}, {}, nullptr, "language",
     {"<script> lacks \"type\" attribute"}, 0},
    {"script without language", "script", {}, {}, nullptr, "type=text/javascript",
     {"<script> inserting \"type\" attribute"}, 0},
    {"script with type", "script", {{"type", "text/x"}, {"language", "perl"}}, {}, nullptr,
     "type=text/x language=perl", {}, 0},
    {"style empty type", "style", {{"type", ""}}, {}, nullptr, "type=text/css",
     {"<style> inserting \"type\" attribute"}, 0},
    {"style valueless type", "style", {{"media", "all"}, {"type", nullptr}}, {}, nullptr,
     "media=all type=text/css", {"<style> inserting \"type\" attribute"}, 0},
    {"style without type", "style", {}, {}, nullptr, "type=text/css", {"<style> inserting \"type\" attribute"},
     0},
    {"style with type", "style", {{"type", "text/x"}}, {}, nullptr, "type=text/x", {}, 0},
    {"stylesheet link", "link", {{"rel", "StyleSheet"}, {"href", "s.css"}}, {}, nullptr,
     "rel=StyleSheet href=s.css type=text/css", {"<link> inserting \"type\" attribute"}, 0},
    {"stylesheet link with type", "link", {{"rel", "stylesheet"}, {"type", "text/x"}}, {}, nullptr,
     "rel=stylesheet type=text/x", {}, 0},
    {"other link", "link", {{"rel", "next"}}, {}, nullptr, "rel=next", {}, 0},
    {"form without action", "form", {}, {}, nullptr, "", {"<form> lacks \"action\" attribute"}, 0},
    {"form with action", "form", {{"action", "x"}}, {}, nullptr, "action=x", {}, 0},
    {"meta without content", "meta", {{"name", "n"}}, {}, nullptr, "name=n",
     {"<meta> lacks \"content\" attribute"}, 0},
    {"meta with content", "meta", {{"content", "c"}}, {}, nullptr, "content=c", {}, 0},
};

class TagCheckTest : public plume::testing::DocumentTest {
protected:
    // Every case gets a Document of its own, because options, accessFlags and the lexer's versions
    // would otherwise carry over from one case to the next.
    Document* Fresh() { return plume::testing::PrepareForCheckers(NewDocument()); }

    // Takes the Document as an argument, since the cases work on the one from Fresh and not on the
    // fixture's doc.
    static Node* Element(Document* d, const char* name, const AttrList& attrs) {
        return plume::testing::AddKnownElement(d, d->root, name, attrs);
    }

    static std::string Attrs(const Node* node) { return plume::testing::AttrsText(node); }

    // Collects for as long as the fixture lives. The list is global and outlasts a single case, so
    // the tests empty it right before they call a checker.
    plume::testing::CollectMessages collecting{&g_reports};
};

// Compares function pointers, so it shows that the table names the right checker for each element.
// What the checkers do is left to ElementRules.
TEST_F(TagCheckTest, TableRowsNameTheCheckers) {
    const struct { const char* element; TagCheckFn check; } rows[] = {
        {"img", CheckImageAttributes},   {"caption", CheckCaptionAttributes},
        {"html", CheckHtmlAttributes},   {"area", CheckAreaAttributes},
        {"table", CheckTableAttributes}, {"script", CheckScriptAttributes},
        {"style", CheckStyleAttributes}, {"link", CheckLinkAttributes},
        {"form", CheckFormAttributes},   {"meta", CheckMetaAttributes},
    };
    for (const auto& r : rows) {
        const TagDef* tag = LookupTag(doc, r.element);
        // Has to be an ASSERT, as the next line reads through tag.
        ASSERT_NE(tag, nullptr) << r.element;
        EXPECT_EQ(tag->attrCheck, r.check) << r.element;
    }
    // The counterpart: an element without rules of its own has a null pointer, which callers must
    // expect.
    EXPECT_EQ(LookupTag(doc, "p")->attrCheck, nullptr);
}

TEST_F(TagCheckTest, ElementRules) {
    for (const ElementCase& c : kCases) {
        // The label is added to any failure in this round of the loop, which would otherwise show
        // only the shared line.
        SCOPED_TRACE(c.label);
        Document* d = Fresh();
        // Options and alt-text are set before the checker runs, since they decide what it reports
        // and inserts.
        for (const auto& [id, v] : c.options) SetOptionValue(d, id, v);
        if (c.altText) SetTextValue(d, OptAltText, c.altText);
        Node* node = Element(d, c.element, c.attrs);
        ASSERT_NE(node->tag, nullptr);
        // Guards the call below, and stops a row that names an element without a checker.
        ASSERT_NE(node->tag->attrCheck, nullptr);
        // Drops whatever was reported while the Document and the element were being set up, so
        // that only the checker's own messages are compared.
        g_reports.clear();
        node->tag->attrCheck(d, node);
        EXPECT_EQ(Attrs(node), c.expected);
        EXPECT_EQ(g_reports, c.reports);
        // Only the low byte is compared; a bit set above it would not fail the case.
        EXPECT_EQ(d->accessFlags & 0xFFu, c.accessFlags);
    }
}

// A valid align value is not reported, but it takes versions away from the lexer's set. The mixed
// case of "LEFT" and "Top" shows that letter case does not matter.
TEST_F(TagCheckTest, CaptionAlignmentNarrowsTheVersions) {
    // keep is a mask of the versions that may remain: the loose ones for left and right, all but
    // HTML 2.0 and 3.2 for top and bottom.
    const struct { const char* value; Versions keep; } cases[] = {
        {"LEFT", VersLoose},
        {"right", VersLoose},
        {"Top", static_cast<Versions>(~(VersHTML20 | VersHTML32))},
        {"bottom", static_cast<Versions>(~(VersHTML20 | VersHTML32))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Document* d = Fresh();
        Node* caption = Element(d, "caption", {{"align", c.value}});
        // The versions in which caption has align at all. Were this 0, every row would expect the
        // same result and keep would go untested, hence the ASSERT.
        const Versions allowed = AttrVersionsForTag(caption, AttrAlign);
        ASSERT_NE(allowed, 0u);
        g_reports.clear();
        // Called directly, as the link from the table to this function is tested above.
        CheckCaptionAttributes(d, caption);
        EXPECT_TRUE(g_reports.empty());
        // The value's mask is applied on top of the attribute's own versions. For "Top" the bits
        // of HTML 2.0 and 3.2 are therefore off, whatever allowed holds. The mask 0xFFFF also
        // removes VersHTML5, which is 0x20000, and the proprietary bits are expected in every
        // case, even where keep or allowed lacks them.
        EXPECT_EQ(d->lexer->versions, (allowed & c.keep & 0xFFFFu) | VersProprietary);
    }
}

}  // namespace
