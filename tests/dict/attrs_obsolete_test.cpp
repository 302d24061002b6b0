// The attributes HTML5 made obsolete: the table's order (the lookup is a
// binary search), the answers for elements named and for every element, and
// the report, which answers by table rows.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "base/document.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "dict/attrs-obsolete.h"
#include "dict/attrs.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "report_capture.h"
#include "tree_build.h"

namespace plume {
namespace {

using testing::DocumentTest;

TEST(ObsoleteAttributes, TableIsSortedWithoutRepeats) {
    for (size_t i = 1; i < N_OBSOLETE_HTML5_ATTRIBUTES; ++i) {
        const ObsoleteAttribute& a = ObsoleteHtml5Attributes[i - 1];
        const ObsoleteAttribute& b = ObsoleteHtml5Attributes[i];
        const int byAttribute = std::strcmp(a.attribute, b.attribute);
        EXPECT_TRUE(byAttribute < 0 || (byAttribute == 0 && std::strcmp(a.element, b.element) < 0))
            << a.attribute << " " << a.element << " before " << b.attribute << " " << b.element;
    }
    // Every row answers for itself.
    for (const ObsoleteAttribute& row : ObsoleteHtml5Attributes)
        EXPECT_TRUE(IsObsoleteInHtml5(std::strcmp(row.element, "*") == 0 ? "div" : row.element, row.attribute))
            << row.element << " " << row.attribute;
}

TEST(ObsoleteAttributes, ByElementAndAttribute) {
    struct Case {
        const char* element;
        const char* attribute;
        bool obsolete;
    };
    const Case cases[] = {
        {"div", "align", true},      {"p", "align", true},        {"img", "border", true},
        {"table", "border", false},  {"td", "width", true},       {"img", "width", false},
        {"td", "valign", true},      {"body", "bgcolor", true},   {"table", "summary", true},
        {"ol", "type", false},       {"ul", "type", true},        {"li", "value", false},
        {"script", "language", true}, {"a", "name", false},       {"a", "href", false},
        {"br", "clear", true},       {"zzz", "zzz", false},       {"td", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsObsoleteInHtml5(c.element, c.attribute), c.obsolete) << c.element << " " << c.attribute;
    EXPECT_FALSE(IsObsoleteInHtml5(nullptr, "align"));
    EXPECT_FALSE(IsObsoleteInHtml5("div", nullptr));
}

// The report answers by table rows as the names do, for every element of
// the tag table with every attribute of the attribute table, and names the
// attributes in their order; a name of no row is searched.
TEST_F(DocumentTest, ReportByRowsAgreesWithTheNames) {
    testing::PrepareForCheckers(doc);
    SetOptionInt(doc, OptHtml5, AutoYes);
    std::vector<std::string> reports;
    testing::CollectMessages collecting{&reports};
    doc->reportFilter = testing::CollectReportMessage;
    testing::AttrList all;
    for (uint32_t id = 1; id < N_ATTRIBS; ++id) all.push_back({AttrTable[id].name, "x"});
    all.push_back({"xbgcolor", "x"});
    size_t obsolete = 0;
    for (uint32_t id = 1; id <= N_TAGS; ++id) {
        const TagDef* tag = FindTagById(id);
        if (!tag || id == TagUnknown) continue;
        Node* node = testing::AddKnownElement(doc, doc->root, tag->name, all);
        // isindex is read as its own row under the profile, its id kept.
        ASSERT_EQ(node->tag->id, tag->id);
        std::vector<std::string> expected;
        for (const AttrValue* attr = node->attributes; attr; attr = attr->next)
            if (IsObsoleteInHtml5(tag->name, attr->name)) expected.push_back(std::string("\"") + attr->name + "\"");
        reports.clear();
        ReportObsoleteAttributes(doc, node);
        ASSERT_EQ(reports.size(), expected.size()) << tag->name;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NE(reports[i].find(expected[i]), std::string::npos) << tag->name << ": " << reports[i];
        obsolete += expected.size();
    }
    EXPECT_GT(obsolete, 0u);
}

}  // namespace
}  // namespace plume
