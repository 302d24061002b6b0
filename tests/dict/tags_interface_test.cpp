// The tag dictionary as a library user reaches it through <plume/plume.h>
// alone: every standard row of the constant table leads to the versions in
// which the element has each of its attributes.
#include <gtest/gtest.h>

#include <cstring>

#include <plume/plume.h>
#include "counting_allocator.h"

namespace {

using namespace plume;
using plume::testing::DocumentTest;

const TagDef* RowNamed(const char* name) {
    for (const TagDef* row = GetTagTable() + 1; row->name; ++row) {
        if (std::strcmp(row->name, name) == 0) return row;
    }
    return nullptr;
}

// The versions the row gives the attribute; 0 when the row lacks it.
Versions VersionsIn(const AttrVersion* table, uint32_t attribute) {
    for (; table && table->attribute != 0; ++table) {
        if (table->attribute == attribute) return table->versions;
    }
    return 0;
}

TEST(TagAttrVersions, StandardRowsHaveTablesProprietaryRowsNone) {
    size_t withTable = 0;
    for (const TagDef* row = GetTagTable() + 1; row->name; ++row) {
        const AttrVersion* table = TagAttrVersions(row);
        const bool standard = (row->versions & VersAll) != 0;
        EXPECT_EQ(table != nullptr, standard) << row->name;
        if (table) ++withTable;
    }
    EXPECT_EQ(withTable, 101u);
    EXPECT_EQ(TagAttrVersions(GetTagTable()), nullptr);  // the placeholder row
    EXPECT_EQ(TagAttrVersions(nullptr), nullptr);
}

// The ids in the tables are the ids a parsed attribute answers, so a user
// can ask whether an attribute met in a page belongs to its element.
TEST_F(DocumentTest, TagAttrVersionsSpeakTheIdsOfParsedAttributes) {
    SetOptionBool(doc, OptShowWarnings, false);
    ASSERT_GE(ParseStringValue(doc, "<p><a href=x name=n>a</a><font color=red>f</font>"), 0);
    Node* p = GetFirstChild(GetBody(doc));
    ASSERT_NE(p, nullptr);
    Node* a = GetFirstChild(p);
    Node* font = GetNextSibling(a);
    ASSERT_NE(font, nullptr);
    AttrValue* href = FirstAttribute(a);
    AttrValue* name = NextAttribute(href);
    AttrValue* color = FirstAttribute(font);
    ASSERT_STREQ(AttributeName(href), "href");
    ASSERT_STREQ(AttributeName(name), "name");
    ASSERT_STREQ(AttributeName(color), "color");

    const AttrVersion* anchor = TagAttrVersions(RowNamed("a"));
    EXPECT_EQ(VersionsIn(anchor, AttributeId(href)), VersAll);
    // name on a is gone from XHTML 1.1 and Basic.
    const Versions nameOnA = VersionsIn(anchor, AttributeId(name));
    EXPECT_NE(nameOnA & VersHTML40Strict, 0u);
    EXPECT_EQ(nameOnA & (VersXHTML11 | VersXHTMLBasic), 0u);
    // color belongs to font, in the loose versions only, and not to a.
    EXPECT_EQ(VersionsIn(anchor, AttributeId(color)), 0u);
    const Versions colorOnFont = VersionsIn(TagAttrVersions(RowNamed("font")), AttributeId(color));
    EXPECT_NE(colorOnFont & VersHTML40Loose, 0u);
    EXPECT_EQ(colorOnFont & VersHTML40Strict, 0u);
}

}  // namespace
