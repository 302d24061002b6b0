// Entity table invariants and lookups in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dict/entities.h"
#include "dict/tags.h"

using namespace plume;

// Checks the table's fixed layout by index: rows 0 to 4 carry the XML bit, rows 5 to 100 are the
// Latin-1 block, and rows 101 to 252 exist from HTML 4.0 on. The row after the last has a null
// name as terminator. Inserting or moving a row therefore breaks the index arithmetic here.
TEST(EntityTable, RowsBlocksAndUniqueness) {
    ASSERT_EQ(EntityTableRows, 253u);
    EXPECT_EQ(EntityTable[253].name, nullptr);
    std::set<std::string> names;
    // Codes must be unique as well as names, or a lookup from code to name could not lead back to
    // each row.
    std::set<Char> codes;
    for (size_t i = 0; i < EntityTableRows; ++i) {
        const EntityDef& e = EntityTable[i];
        ASSERT_NE(e.name, nullptr) << i;
        EXPECT_TRUE(names.insert(e.name).second) << "duplicate name " << e.name;
        EXPECT_TRUE(codes.insert(e.code).second) << "duplicate code " << e.code;
        // Row 2 is the exception among the first five: it lacks the versions before HTML 4.0. That
        // is apos, listed below with 0x11FFC where its neighbours have 0x11FFF.
        uint32_t expected = i < 5 ? (i == 2 ? (VersFrom40 | VersXML) : (VersAll | VersXML))
                                  : i <= 100 ? VersAll : VersFrom40;
        EXPECT_EQ(e.versions, expected) << e.name;
        // Latin-1 rows run through U+00A0..U+00FF in code order.
        if (i >= 5 && i <= 100) {
            // Row 18, for example, must hold 0xA0 + 13 = 0xAD, the soft hyphen; row 100 ends the
            // block at 0xFF.
            EXPECT_EQ(e.code, 0xA0u + (i - 5)) << e.name;
        }
    }
    EXPECT_STREQ(EntityTable[5].name, "nbsp");
    EXPECT_STREQ(EntityTable[100].name, "yuml");
    EXPECT_STREQ(EntityTable[101].name, "fnof");
    EXPECT_STREQ(EntityTable[252].name, "euro");
}

TEST(EntityTable, TellingRows) {
    struct Case { const char* name; Char code; uint32_t versions; };
    // The masks are written as numbers so that a change to the version constants shows up here:
    // 0x1FFF is VersAll, 0x1FFC is VersFrom40, and 0x10000 is the XML bit.
    const Case cases[] = {
        {"quot", 34, 0x11FFF}, {"amp", 38, 0x11FFF}, {"apos", 39, 0x11FFC},
        {"lt", 60, 0x11FFF},   {"gt", 62, 0x11FFF},  {"nbsp", 0xA0, 0x1FFF},
        {"shy", 0xAD, 0x1FFF}, {"euro", 0x20AC, 0x1FFC}, {"hellip", 0x2026, 0x1FFC},
        {"OElig", 0x152, 0x1FFC}, {"thetasym", 0x3D1, 0x1FFC}, {"rlm", 0x200F, 0x1FFC},
    };
    for (const Case& c : cases) {
        const EntityDef* e = FindEntity(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->code, c.code) << c.name;
        EXPECT_EQ(e->versions, c.versions) << c.name;
    }
}

// A prefix of a name, a name with a letter too many, another case, the empty string and null all
// find nothing.
TEST(FindEntity, ExactCaseSensitiveName) {
    EXPECT_EQ(FindEntity("AMP"), nullptr);
    EXPECT_EQ(FindEntity("am"), nullptr);
    EXPECT_EQ(FindEntity("ampx"), nullptr);
    EXPECT_EQ(FindEntity(""), nullptr);
    EXPECT_EQ(FindEntity(nullptr), nullptr);
    ASSERT_NE(FindEntity("Agrave"), nullptr);
    ASSERT_NE(FindEntity("agrave"), nullptr);
    // Agrave and agrave are two characters, so folding case in the lookup would merge them.
    EXPECT_NE(FindEntity("Agrave")->code, FindEntity("agrave")->code);
}

TEST(FindEntityInfo, ReferencesHtmlAndXml) {
    // ref starts with '&' and has no closing ';'. The code and versions expected for a failed
    // lookup are listed too, because the function sets both outputs in that case.
    struct Case { const char* ref; bool xml; bool found; Char code; uint32_t versions; };
    const Case cases[] = {
        {"&amp", false, true, 38, VersAll | VersXML},
        {"&amp", true, true, 38, VersAll | VersXML},
        {"&AMP", false, false, 0, VersProprietary},
        {"&AMP", true, false, 0, VersXML},
        {"&", false, false, 0, VersProprietary},
        {"&euro", false, true, 0x20AC, VersFrom40},
        {"&#x41", false, true, 65, VersAll},
        {"&#x41", true, true, 65, VersAll},
        {"&#X41", false, true, 65, VersAll},
        {"&#X41", true, true, 0, VersAll},   // X is not hexadecimal in XML
        {"&#65", false, true, 65, VersAll},
        {"&#", false, true, 0, VersAll},
        {"&#x", false, true, 0, VersAll},
        {"&#65x", false, true, 65, VersAll},     // digits stop at a non-digit
        {"&#x1F600", false, true, 0x1F600, VersAll},
        {"&#xaBcD", false, true, 0xABCD, VersAll},
        {"&#4294967295", false, true, 0xFFFFFFFFu, VersAll},
        // Too large for 32 bits: never wraps to a plausible code point.
        {"&#4294967361", false, true, 0xFFFFFFFFu, VersAll},
        {"&#x100000041", false, true, 0xFFFFFFFFu, VersAll},
        {"&#99999999999999999999999", false, true, 0xFFFFFFFFu, VersAll},
    };
    for (const Case& c : cases) {
        // Neither output may keep this start value, which shows that both are written even when
        // the name is not found.
        Char code = 12345;
        uint32_t versions = 12345;
        // A numeric reference counts as found even without digits, and then gives code 0. Values
        // past 32 bits stay at 0xFFFFFFFF: 4294967361 is 2^32 + 65 and would otherwise wrap round
        // to 65, the letter A.
        EXPECT_EQ(FindEntityInfo(c.ref, c.xml, &code, &versions), c.found) << c.ref;
        EXPECT_EQ(code, c.code) << c.ref << (c.xml ? " xml" : " html");
        EXPECT_EQ(versions, c.versions) << c.ref << (c.xml ? " xml" : " html");
    }
}

// A name is returned when the code matches and the row's mask shares a bit with the requested one.
// So euro, code 8364, has no name for HTML 3.2 but has one for HTML 4.0.
TEST(FindEntityName, ByCodeAndVersion) {
    EXPECT_STREQ(FindEntityName(160, VersHTML32), "nbsp");
    EXPECT_EQ(FindEntityName(8364, VersHTML32), nullptr);
    EXPECT_STREQ(FindEntityName(8364, VersHTML40Loose), "euro");
    EXPECT_STREQ(FindEntityName(39, VersHTML401Strict), "apos");
    EXPECT_EQ(FindEntityName(39, VersHTML20), nullptr);
    // apos is missing from the older HTML versions, but its XML bit is enough for a match.
    EXPECT_STREQ(FindEntityName(39, VersXML), "apos");
    EXPECT_STREQ(FindEntityName(38, VersHTML20), "amp");
    EXPECT_EQ(FindEntityName(0x41, VersAll), nullptr);
    // The value that oversized numeric references are held at must not turn into a name.
    EXPECT_EQ(FindEntityName(0xFFFFFFFFu, VersAll | VersXML), nullptr);
    // An empty mask shares no bit with a row, so nothing matches.
    EXPECT_EQ(FindEntityName(160, 0), nullptr);
}

// Goes from name to code and back for each row. Asking with the row's own mask means the way back
// cannot fail for lack of a version.
TEST(EntityTable, EveryRowRoundTrips) {
    for (size_t i = 0; i < EntityTableRows; ++i) {
        const EntityDef& e = EntityTable[i];
        std::string ref = std::string("&") + e.name;
        Char code = 0;
        uint32_t versions = 0;
        ASSERT_TRUE(FindEntityInfo(ref.c_str(), false, &code, &versions)) << e.name;
        EXPECT_EQ(code, e.code);
        EXPECT_EQ(versions, e.versions);
        EXPECT_STREQ(FindEntityName(e.code, e.versions), e.name);
    }
}

// ---- The HTML5 profile's names ------------------------------------------------------

// Sorted and unique (the lookup is a binary search); 2,231 references in all:
// each name with its ';', and the legacy ones once more without it; every
// character a scalar value.
TEST(Html5EntityTable, SortedCountedAndWellFormed) {
    size_t legacy = 0;
    size_t pairs = 0;
    for (size_t i = 0; i < N_HTML5_ENTITIES; ++i) {
        const Html5EntityDef& e = Html5EntityTable[i];
        SCOPED_TRACE(e.name);
        if (i > 0) {
            // strcmp order puts upper-case letters before lower-case ones; the binary search
            // depends on the table using the same order.
            EXPECT_LT(std::strcmp(Html5EntityTable[i - 1].name, e.name), 0);
        }
        EXPECT_GT(e.code, 0u);
        EXPECT_LE(e.code, 0x10FFFFu);
        // second is 0 when the name stands for a single character, so it has no lower bound here.
        EXPECT_LE(e.second, 0x10FFFFu);
        // Surrogates lie inside the permitted range but are not characters on their own, so they
        // need a check of their own.
        EXPECT_FALSE(e.code >= 0xD800 && e.code <= 0xDFFF);
        if (e.legacy) {
            ++legacy;
            EXPECT_LT(e.code, 0x100u);  // the reader takes a name without ';' only below U+0100
        }
        if (e.second) ++pairs;
        // Compares addresses, not contents: the search must land on this very row.
        EXPECT_EQ(FindHtml5Entity(e.name), &e);
    }
    // A legacy name counts twice, once with its ';' and once without, so the rows plus the legacy
    // rows give the number of references.
    EXPECT_EQ(N_HTML5_ENTITIES + legacy, 2231u);
    EXPECT_EQ(pairs, 93u);
}

// An HTML5 page keeps every older name, all but two with their character:
// the angle brackets moved from the technical block to the mathematical one.
TEST(Html5EntityTable, HoldsEveryOlderName) {
    for (size_t i = 0; i < EntityTableRows; ++i) {
        const EntityDef& older = EntityTable[i];
        const Html5EntityDef* e = FindHtml5Entity(older.name);
        ASSERT_NE(e, nullptr) << older.name;
        // The older table has lang at 0x2329, so these two names are the ones whose expected code
        // is replaced.
        const Char expected = std::strcmp(older.name, "lang") == 0   ? 0x27E8
                              : std::strcmp(older.name, "rang") == 0 ? 0x27E9
                                                                     : older.code;
        EXPECT_EQ(e->code, expected) << older.name;
        EXPECT_EQ(e->second, 0u) << older.name;
    }
}

TEST(Html5EntityTable, Lookups) {
    struct Case { const char* name; Char code; Char second; bool legacy; };
    // NotSubset stands for two characters, 0x2282 followed by 0x20D2. AMP and amp are separate
    // rows with the same character, so codes are not unique in this table.
    const Case found[] = {
        {"AElig", 0xC6, 0, true},         // first row
        {"zwnj", 0x200C, 0, false},       // last row
        {"Gopf", 0x1D53E, 0, false},
        {"NotSubset", 0x2282, 0x20D2, false},
        {"sol", 0x2F, 0, false},
        {"AMP", 0x26, 0, true},
        {"amp", 0x26, 0, true},
    };
    for (const Case& c : found) {
        const Html5EntityDef* e = FindHtml5Entity(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->code, c.code) << c.name;
        EXPECT_EQ(e->second, c.second) << c.name;
        EXPECT_EQ(e->legacy, c.legacy) << c.name;
    }
    // The misses probe the edges of the binary search: "0" and "A" sort before the first row,
    // "zzzz" after the last, and AEli and AEligx on either side of AElig. The names are given
    // without ';', so "gopf;" is not found.
    for (const char* missing : {"", "A", "AEli", "AEligx", "gopf;", "GOPF", "zzzz", "0"})
        EXPECT_EQ(FindHtml5Entity(missing), nullptr) << missing;
    EXPECT_EQ(FindHtml5Entity(nullptr), nullptr);
    // The first and last rows must be reachable, which an off-by-one in the search bounds would
    // prevent.
    EXPECT_EQ(&Html5EntityTable[0], FindHtml5Entity("AElig"));
    EXPECT_EQ(&Html5EntityTable[N_HTML5_ENTITIES - 1], FindHtml5Entity("zwnj"));
}

// Printing for an HTML5 page: the older names serve it.
TEST(FindEntityName, Html5TakesTheOlderNames) {
    EXPECT_STREQ(FindEntityName(160, VersHTML5), "nbsp");
    EXPECT_STREQ(FindEntityName(8364, VersHTML5), "euro");
    EXPECT_STREQ(FindEntityName(39, VersHTML5), "apos");
    EXPECT_EQ(FindEntityName(0x1D53E, VersHTML5), nullptr);  // names beyond them are never written
    // lang names another character there: a number keeps this one.
    EXPECT_STREQ(FindEntityName(0x2329, VersHTML401Strict), "lang");
    // An HTML5 reader would turn lang into 0x27E8, so writing that name for 0x2329 would change
    // the character. No name is given for 0x27E8 either, as the older table does not hold that
    // code.
    EXPECT_EQ(FindEntityName(0x2329, VersHTML5), nullptr);
    EXPECT_EQ(FindEntityName(0x27E8, VersHTML5), nullptr);
}
