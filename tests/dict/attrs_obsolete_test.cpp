// The attributes HTML5 made obsolete: the table's order (the lookup is a
// binary search) and the answers for elements named and for every element.
#include <gtest/gtest.h>

#include <cstring>

#include "dict/attrs-obsolete.h"

namespace plume {
namespace {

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

}  // namespace
}  // namespace plume
