// The attribute-version rows of the standard elements: their total, order
// and bounds, the rows that show the DTDs were read as intended, and that
// the generator still rebuilds the checked-in file from the installed DTDs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <plume/plume.h>
#include "dict/attrs.h"
#include "dict/tags.h"

using namespace plume;

namespace {

using Pairs = std::vector<std::pair<std::string, Versions>>;

// Collects one element's row as name and version-mask pairs, so a test can compare the whole row
// at once. The walk ends at the AttrUnknown entry that closes a row, and the test on p makes an
// element without a row give an empty list. Order is kept, so a row with the right entries in the
// wrong order compares unequal.
Pairs RowOf(uint32_t tagId) {
    Pairs out;
    for (const AttrVersion* p = AttrVersionsForTag(tagId); p && p->attribute != AttrUnknown; ++p)
        out.emplace_back(AttrTable[p->attribute].name, p->versions);
    return out;
}

TEST(AttrVersions, RowsBelongToTheStandardElementsOnly) {
    uint32_t total = 0;
    int rows = 0;
    // Starts one past the table's first row and stops at the row whose name is null.
    for (const TagDef* tag = GetTagTable() + 1; tag->name; ++tag) {
        const AttrVersion* row = AttrVersionsForTag(tag->id);
        const bool standard = (tag->versions & VersAll) != 0;
        // An element has a row exactly when its own mask shares a bit with VersAll; a missing row
        // and a surplus row both fail here.
        EXPECT_EQ(row != nullptr, standard) << tag->name;
        if (!row) continue;
        ++rows;
        const char* previous = "";
        // total advances together with p, so after the outer loop it holds the number of pairs
        // over all rows.
        for (const AttrVersion* p = row; p->attribute != AttrUnknown; ++p, ++total) {
            // This has to be a fatal check: the next line uses the value as an index into
            // AttrTable.
            ASSERT_LT(p->attribute, N_ATTRIBS);
            const char* name = AttrTable[p->attribute].name;
            // Strictly ascending names also rule out duplicates. Starting from the empty string
            // lets the first name pass the same test.
            EXPECT_LT(std::strcmp(previous, name), 0) << tag->name << ": " << name;
            previous = name;
            EXPECT_NE(p->versions, 0u) << tag->name << " " << name;
            // An attribute may not claim a version its element lacks: with an element mask of
            // 0x0003, a pair of 0x0001 leaves 0, while 0x0004 leaves a bit and fails.
            EXPECT_EQ(p->versions & ~tag->versions, 0u) << tag->name << " " << name;
            // The HTML 2.0 attributes stay on HTML 2.0 elements.
            if (AttrTable[p->attribute].versions == VersHTML20) {
                EXPECT_EQ(p->versions, static_cast<Versions>(VersHTML20)) << tag->name << " " << name;
            }
        }
    }
    EXPECT_EQ(rows, 101);
    EXPECT_EQ(total, 1873u);
    // The counted pairs and the published constant are checked against the same number, so a
    // regenerated table needs both figures changed together.
    EXPECT_EQ(AttrVersionPairCount, 1873u);
    EXPECT_EQ(AttrVersionsForTag(0u), nullptr);
    EXPECT_EQ(AttrVersionsForTag(120u), nullptr);
}

TEST(AttrVersions, TellingRows) {
    // Names are in strcmp order, which puts xml:lang before xmlns because ':' sorts below 'n'.
    const Pairs html = {{"dir", 0x0FFC},     {"id", 0x0700},       {"lang", 0x07FC}, {"sdaform", 0x0001},
                        {"version", 0x18DB}, {"xml:lang", 0x1F00}, {"xmlns", 0x1F00}};
    EXPECT_EQ(RowOf(TagHtml), html);
    const Pairs title = {{"dir", 0x0FFC},      {"id", 0x0700},      {"lang", 0x07FC},
                         {"sdaform", 0x0001}, {"xml:lang", 0x1F00}, {"xmlns", 0x1800}};
    EXPECT_EQ(RowOf(TagTitle), title);
    const Pairs br = {{"class", 0x1FFC}, {"clear", 0x06DA}, {"id", 0x1FFC},   {"sdapref", 0x0001},
                      {"style", 0x0FFC}, {"title", 0x1FFC}, {"xmlns", 0x1800}};
    EXPECT_EQ(RowOf(TagBr), br);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(RowOf(TagNextid), (Pairs{{"n", 0x0001}}));

    const char* events[] = {"onclick",   "ondblclick",  "onkeydown",  "onkeypress", "onkeyup",
                            "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup"};
    Pairs img = {{"align", 0x06DB}, {"alt", 0x1FFF},      {"border", 0x06DA}, {"class", 0x1FFC},
                 {"dir", 0x0FFC},   {"height", 0x1FFE},   {"hspace", 0x06DA}, {"id", 0x1FFC},
                 {"ismap", 0x0FFF}, {"lang", 0x07FC},     {"longdesc", 0x1FFC}, {"name", 0x06E0}};
    // The ten event names share one mask and fall between name and sdapref in the sorted row, so
    // they are added between the two literal parts.
    for (const char* e : events) img.emplace_back(e, 0x0FFC);
    const Pairs imgTail = {{"sdapref", 0x0001}, {"src", 0x1FFF},    {"style", 0x0FFC},
                           {"title", 0x1FFC},   {"usemap", 0x0FFE}, {"vspace", 0x06DA},
                           {"width", 0x1FFE},   {"xml:lang", 0x1F00}, {"xmlns", 0x1800}};
    img.insert(img.end(), imgTail.begin(), imgTail.end());
    EXPECT_EQ(RowOf(TagImg), img);

    // Every pair of this row carries the single bit 0x0800.
    Pairs ruby = {{"class", 0x0800}, {"dir", 0x0800}, {"id", 0x0800}};
    for (const char* e : events) ruby.emplace_back(e, 0x0800);
    const Pairs rubyTail = {{"style", 0x0800}, {"title", 0x0800}, {"xml:lang", 0x0800}, {"xmlns", 0x0800}};
    ruby.insert(ruby.end(), rubyTail.begin(), rubyTail.end());
    EXPECT_EQ(RowOf(TagRuby), ruby);
}

TEST(AttrVersions, GeneratorRebuildsTheCheckedInFile) {
    const std::filesystem::path dtds = "/usr/share/xml/w3c-sgml-lib/schema/dtd/catalog.xml";
    if (!std::filesystem::exists(dtds)) GTEST_SKIP() << "the w3c-sgml-lib DTDs are not installed";
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // Two steps up from the test data directory give the root that holds tools/gen. A trailing
    // slash in PLUME_TEST_DATA would count as one of the steps.
    const std::filesystem::path root = std::filesystem::path(PLUME_TEST_DATA).parent_path().parent_path();
    const std::string command =
        "python3 '" + (root / "tools" / "gen" / "attrversions.py").string() + "' --check > /dev/null";
    // Zero means the shell ran and the script exited with 0. Just standard output is discarded, so
    // the script's error messages still reach the test log.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
