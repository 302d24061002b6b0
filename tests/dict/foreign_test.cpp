// The names of foreign content with upper-case letters, and the HTML start
// tags that end foreign content: counts, order, lookups.
#include <gtest/gtest.h>

#include <cstring>

#include "dict/foreign.h"

namespace plume {
namespace {

// Checks a table that maps a lower-case name to its proper spelling, such as foreignobject to
// foreignObject. The two may differ in case alone, and the rows must be strictly ascending by the
// lower-case name, which is the key looked up. A count of 0 passes.
void ExpectSorted(const ForeignNameFix* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::strlen(rows[i].lower), std::strlen(rows[i].name)) << rows[i].name;
        EXPECT_STRCASEEQ(rows[i].lower, rows[i].name);
        if (i > 0) {
            EXPECT_LT(std::strcmp(rows[i - 1].lower, rows[i].lower), 0) << rows[i].lower;
        }
    }
}

TEST(ForeignTable, CountsAndOrder) {
    EXPECT_EQ(SvgElementNameFixesRows, 37u);
    EXPECT_EQ(SvgAttributeNameFixesRows, 58u);
    EXPECT_EQ(MathAttributeNameFixesRows, 1u);
    EXPECT_EQ(ForeignBreakoutTagsRows, 44u);
    ExpectSorted(SvgElementNameFixes, SvgElementNameFixesRows);
    ExpectSorted(SvgAttributeNameFixes, SvgAttributeNameFixesRows);
    // Starts at 1 because each name is compared with the one before it; a duplicate fails as well.
    for (size_t i = 1; i < ForeignBreakoutTagsRows; ++i)
        EXPECT_LT(std::strcmp(ForeignBreakoutTags[i - 1], ForeignBreakoutTags[i]), 0);
}

TEST(ForeignTable, Lookups) {
    EXPECT_STREQ(SvgElementName("foreignobject"), "foreignObject");
    EXPECT_STREQ(SvgElementName("fedropshadow"), "feDropShadow");
    // Null means that the name needs no new spelling, not that the element is unknown.
    EXPECT_EQ(SvgElementName("rect"), nullptr);
    EXPECT_STREQ(ForeignAttributeName(true, "viewbox"), "viewBox");
    EXPECT_STREQ(ForeignAttributeName(true, "preserveaspectratio"), "preserveAspectRatio");
    // The flag picks the SVG attribute table when true and the MathML one when false, and a name
    // of one is not found through the other.
    EXPECT_EQ(ForeignAttributeName(true, "definitionurl"), nullptr);
    EXPECT_STREQ(ForeignAttributeName(false, "definitionurl"), "definitionURL");
    EXPECT_EQ(ForeignAttributeName(false, "viewbox"), nullptr);
    // Mixed-case names of older SVG that a browser's parser reads in lower
    // case keep it.
    for (const char* name : {"filterres", "contentscripttype", "externalresourcesrequired", "focushighlight"})
        EXPECT_EQ(ForeignAttributeName(true, name), nullptr) << name;
    for (const char* name : {"textarea", "solidcolor"}) EXPECT_EQ(SvgElementName(name), nullptr) << name;
    for (const char* name : {"b", "h1", "var", "table", "ul"}) EXPECT_TRUE(IsForeignBreakoutName(name)) << name;
    // In the HTML parsing rules a font tag ends foreign content only if it has a color, face or
    // size attribute, so its name alone must not be enough. The empty string and zz try both ends
    // of the sorted list.
    for (const char* name : {"font", "a", "svg", "title", "", "zz"}) EXPECT_FALSE(IsForeignBreakoutName(name)) << name;
}

}  // namespace
}  // namespace plume
