// Option table and option values: the table row by row, lookups, iteration,
// defaults, the implication rules, snapshots, copying between Documents, the
// tag-list options and the declared tags they hand to the tag dictionary.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "dict/node.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {
namespace {

using testing::DocumentTest;

// One expected table row, written out by hand so that a change to the real table has to be
// repeated here to pass.
struct ExpectedRow {
    uint32_t id;
    const char* key;
    uint32_t type;
    // Text options have 0 here, which stands for no default; their default is an unset text.
    uint32_t intDefault;
    const char* defaultWord;  // the pick word of the default, where the table gives one
    // False marks an option that can't be set from text. That holds for ids 0 and 8.
    bool hasParser;
    // Compared as a pointer, so an option has to use this very list and not another one with equal
    // words.
    const char* const* picks;
    uint32_t category;
};

// clang-format off
const ExpectedRow kRows[] = {
    {0, "unknown!", PlumeInteger, 0, nullptr, false, nullptr, CatMisc},
    {1, "indent-spaces", PlumeInteger, 2, nullptr, true, nullptr, CatPrettyPrint},
    {2, "wrap", PlumeInteger, 68, nullptr, true, nullptr, CatPrettyPrint},
    {3, "tab-size", PlumeInteger, 8, nullptr, true, nullptr, CatPrettyPrint},
    {4, "char-encoding", PlumeInteger, 1, "ascii", true, EncodingPicks, CatEncoding},
    {5, "input-encoding", PlumeInteger, 3, "latin1", true, InputEncodingPicks, CatEncoding},
    {6, "output-encoding", PlumeInteger, 1, "ascii", true, EncodingPicks, CatEncoding},
    {7, "newline", PlumeInteger, 1, "CRLF", true, NewlinePicks, CatEncoding},
    {8, "doctype-mode", PlumeInteger, 1, "auto", false, DoctypePicks, CatMarkup},
    {9, "doctype", PlumeString, 0, nullptr, true, DoctypePicks, CatMarkup},
    {10, "repeated-attributes", PlumeInteger, 1, "keep-last", true, RepeatPicks, CatMarkup},
    {11, "alt-text", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {12, "slide-style", PlumeString, 0, nullptr, true, nullptr, CatMisc},
    {13, "error-file", PlumeString, 0, nullptr, true, nullptr, CatMisc},
    {14, "output-file", PlumeString, 0, nullptr, true, nullptr, CatMisc},
    {15, "write-back", PlumeBoolean, 0, "no", true, YesNoPicks, CatMisc},
    {16, "markup", PlumeBoolean, 1, "yes", true, YesNoPicks, CatPrettyPrint},
    {17, "show-warnings", PlumeBoolean, 1, "yes", true, YesNoPicks, CatDiagnostics},
    {18, "quiet", PlumeBoolean, 0, "no", true, YesNoPicks, CatMisc},
    {19, "indent", PlumeInteger, 0, "no", true, AutoPicks, CatPrettyPrint},
    {20, "hide-endtags", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {21, "input-xml", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {22, "output-xml", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {23, "output-xhtml", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {24, "output-html", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {25, "add-xml-decl", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {26, "uppercase-tags", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {27, "uppercase-attributes", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {28, "bare", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {29, "clean", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {30, "logical-emphasis", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {31, "drop-proprietary-attributes", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {32, "drop-font-tags", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {33, "drop-empty-paras", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {34, "fix-bad-comments", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {35, "break-before-br", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {36, "split", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {37, "numeric-entities", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {38, "quote-marks", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {39, "quote-nbsp", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {40, "quote-ampersand", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {41, "wrap-attributes", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {42, "wrap-script-literals", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {43, "wrap-sections", PlumeBoolean, 1, "yes", true, YesNoPicks, CatPrettyPrint},
    {44, "wrap-asp", PlumeBoolean, 1, "yes", true, YesNoPicks, CatPrettyPrint},
    {45, "wrap-jste", PlumeBoolean, 1, "yes", true, YesNoPicks, CatPrettyPrint},
    {46, "wrap-php", PlumeBoolean, 1, "yes", true, YesNoPicks, CatPrettyPrint},
    {47, "fix-backslash", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {48, "indent-attributes", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {49, "assume-xml-procins", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {50, "add-xml-space", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {51, "enclose-text", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {52, "enclose-block-text", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {53, "keep-time", PlumeBoolean, 0, "no", true, YesNoPicks, CatMisc},
    {54, "word-2000", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {55, "plume-mark", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMisc},
    {56, "gnu-emacs", PlumeBoolean, 0, "no", true, YesNoPicks, CatMisc},
    {57, "gnu-emacs-file", PlumeString, 0, nullptr, true, nullptr, CatMisc},
    {58, "literal-attributes", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {59, "show-body-only", PlumeInteger, 0, "no", true, AutoPicks, CatMarkup},
    {60, "fix-uri", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {61, "lower-literals", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {62, "hide-comments", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {63, "indent-cdata", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {64, "force-output", PlumeBoolean, 0, "no", true, YesNoPicks, CatMisc},
    {65, "show-errors", PlumeInteger, 6, nullptr, true, nullptr, CatDiagnostics},
    {66, "ascii-chars", PlumeBoolean, 0, "no", true, YesNoPicks, CatEncoding},
    {67, "join-classes", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {68, "join-styles", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {69, "escape-cdata", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {70, "language", PlumeString, 0, nullptr, true, nullptr, CatEncoding},
    {71, "ncr", PlumeBoolean, 1, "yes", true, YesNoPicks, CatMarkup},
    {72, "output-bom", PlumeInteger, 2, "auto", true, AutoPicks, CatEncoding},
    {73, "replace-color", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {74, "css-prefix", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {75, "new-inline-tags", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {76, "new-blocklevel-tags", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {77, "new-empty-tags", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {78, "new-pre-tags", PlumeString, 0, nullptr, true, nullptr, CatMarkup},
    {79, "accessibility-check", PlumeInteger, 0, nullptr, true, AccessPicks, CatDiagnostics},
    {80, "vertical-space", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {81, "punctuation-wrap", PlumeBoolean, 0, "no", true, YesNoPicks, CatPrettyPrint},
    {82, "merge-divs", PlumeInteger, 2, "auto", true, AutoPicks, CatMarkup},
    {83, "decorate-inferred-ul", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {84, "preserve-entities", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {85, "sort-attributes", PlumeInteger, 0, "none", true, SortPicks, CatPrettyPrint},
    {86, "merge-spans", PlumeInteger, 2, "auto", true, AutoPicks, CatMarkup},
    {87, "html5", PlumeInteger, 0, "no", true, AutoPicks, CatMarkup},
    {88, "browser-raw-text", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {89, "keep-tabs", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {90, "keep-drawn-empty", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {91, "browser-tree", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
    {92, "keep-inline-spaces", PlumeBoolean, 0, "no", true, YesNoPicks, CatMarkup},
};
// clang-format on

TEST(OptionTable, EveryRowAsListed) {
    // Compares the row counts first: ids 0 to 92 make 93 rows. A missing or surplus row stops the
    // test before any lookup.
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], static_cast<size_t>(N_PLUME_OPTIONS));
    for (const ExpectedRow& e : kRows) {
        SCOPED_TRACE(e.key);
        // The row is fetched by its id as an index. Together with the next check this proves that
        // each option sits at the position of its id, which direct indexing elsewhere in these
        // tests relies on.
        const OptionDef& d = option_defs[e.id];
        EXPECT_EQ(d.id, e.id);
        EXPECT_STREQ(d.name, e.key);
        EXPECT_EQ(d.type, e.type);
        EXPECT_EQ(d.intDefault, e.intDefault);
        EXPECT_EQ(d.parser != nullptr, e.hasParser);
        EXPECT_EQ(d.picks, e.picks);
        EXPECT_EQ(d.category, e.category);
        // No option has a default text, so a reset leaves every text option at a null pointer.
        EXPECT_EQ(d.textDefault, nullptr);
        if (e.defaultWord != nullptr) {
            // Has to stop the test on null, because the next line indexes the list.
            ASSERT_NE(d.picks, nullptr);
            // A stored number is an index into the pick list: the default 1 of "char-encoding"
            // selects the second word, "ascii".
            EXPECT_STREQ(d.picks[d.intDefault], e.defaultWord);
        }
    }
    // The row after the last option closes the table. Its id is 93, equal to N_PLUME_OPTIONS, and
    // its null name marks the end; the lookups return that same id for a key they don't find.
    const OptionDef& end = option_defs[N_PLUME_OPTIONS];
    EXPECT_EQ(end.id, 93u);
    EXPECT_EQ(end.category, 0xFFFFFFFFu);
    EXPECT_EQ(end.type, 0xFFFFFFFFu);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.parser, nullptr);
    EXPECT_EQ(end.picks, nullptr);
}

// Collects the options by their parser function rather than by their type, so adding or losing a
// yes/no/auto option shows up as a changed list. The names come out in table order.
TEST(OptionTable, YesNoAutoOptionsAreTheAutoBoolParsers) {
    std::vector<std::string> autoBool;
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id)
        if (option_defs[id].parser == ParseAutoBool) {
            // These options store 0, 1 or 2, which a boolean could not hold.
            EXPECT_EQ(option_defs[id].type, PlumeInteger);
            autoBool.push_back(option_defs[id].name);
        }
    EXPECT_EQ(autoBool, (std::vector<std::string>{"indent", "show-body-only", "output-bom",
                                                  "merge-divs", "merge-spans", "html5"}));
}

// The order matters as much as the words, since stored numbers index these lists. Swapping "LF"
// and "CRLF", for example, would change the meaning of the default 1 of "newline".
TEST(OptionTable, PickListsInOrder) {
    auto words = [](const char* const* picks) {
        std::vector<std::string> out;
        // The lists carry no length; a null pointer ends them.
        for (; *picks != nullptr; ++picks) out.push_back(*picks);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(words(YesNoPicks), (V{"no", "yes"}));
    EXPECT_EQ(words(AutoPicks), (V{"no", "yes", "auto"}));
    EXPECT_EQ(words(RepeatPicks), (V{"keep-first", "keep-last"}));
    EXPECT_EQ(words(AccessPicks), (V{"0 (Plume Classic)", "1 (Priority 1 Checks)",
                                     "2 (Priority 2 Checks)", "3 (Priority 3 Checks)"}));
    EXPECT_EQ(words(EncodingPicks), (V{"raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "mac",
                                       "win1252", "ibm858", "utf16le", "utf16be", "utf16", "big5",
                                       "shiftjis"}));
    EXPECT_EQ(words(NewlinePicks), (V{"LF", "CRLF", "CR"}));
    EXPECT_EQ(words(DoctypePicks), (V{"omit", "auto", "strict", "transitional", "user", "html5", "keep"}));
    EXPECT_EQ(words(SortPicks), (V{"none", "alpha"}));
}

// Every key is found as written, in capitals, and not without its first
// byte (the lookup passes over keys by their first byte).
TEST(OptionTable, EveryKeyIsFoundInAnyCase) {
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id) {
        const std::string key = option_defs[id].name;
        std::string upper = key;
        // The cast to unsigned char is required because toupper is undefined for a negative char.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(FindOptionByKey(key.c_str()), &option_defs[id]) << key;
        EXPECT_EQ(FindOptionByKey(upper.c_str()), &option_defs[id]) << upper;
        // For "wrap" this looks up "rap". The result may be nothing or a different option, but not
        // the row the key was cut from.
        const OptionDef* rest = FindOptionByKey(key.c_str() + 1);
        EXPECT_TRUE(rest == nullptr || rest != &option_defs[id]) << key;
    }
    EXPECT_EQ(FindOptionByKey(""), nullptr);
}

// Case is the sole freedom in a key. Blanks before or after it and shortened keys fail, and
// nothing is trimmed on the caller's behalf.
TEST(OptionTable, KeyLookupIgnoresCaseOnly) {
    EXPECT_EQ(FindOptionByKey("wrap"), &option_defs[OptWrap]);
    EXPECT_EQ(FindOptionByKey("Wrap"), &option_defs[OptWrap]);
    EXPECT_EQ(FindOptionByKey("WRAP"), &option_defs[OptWrap]);
    EXPECT_EQ(FindOptionByKey("wrap "), nullptr);
    EXPECT_EQ(FindOptionByKey(" wrap"), nullptr);
    EXPECT_EQ(FindOptionByKey("wra"), nullptr);
    // The placeholder row can be found by its name although it can't be set from text.
    EXPECT_EQ(FindOptionByKey("unknown!"), &option_defs[OptUnknown]);
    EXPECT_EQ(FindOptionByKey("New-Blocklevel-Tags"), &option_defs[OptNewBlocklevelTags]);
    EXPECT_EQ(FindOptionByKey(nullptr), nullptr);
    EXPECT_EQ(OptionIdForKey("WRAP"), 2u);
    // A key that is not found gives 93, one past the last valid id, while FindOptionByKey gives a
    // null pointer.
    EXPECT_EQ(OptionIdForKey("no-such-option"), 93u);
    EXPECT_EQ(OptionById(92), &option_defs[92]);
    EXPECT_EQ(OptionById(93), nullptr);
    EXPECT_EQ(OptionById(0xFFFFFFFFu), nullptr);
}

// The iterator holds the id of the next option. It starts at 1, so id 0 is never handed out, and
// it is 0 once the iteration is over.
TEST(OptionTable, OptionIterationSkipsThePlaceholder) {
    OptionIterator iter = 1;
    uint32_t expected = 1;
    while (const OptionDef* d = NextOption(&iter)) {
        EXPECT_EQ(d->id, expected);
        ++expected;
    }
    // One more than the last id delivered, which is 92.
    EXPECT_EQ(expected, 93u);
    EXPECT_EQ(iter, 0);
    // A finished iterator stays finished: 0 gives no option, not the placeholder at index 0.
    iter = 0;
    EXPECT_EQ(NextOption(&iter), nullptr);
    // A position past the last option ends the iteration and sets the iterator to 0.
    iter = 93;
    EXPECT_EQ(NextOption(&iter), nullptr);
    EXPECT_EQ(iter, 0);
}

// Pick iterators count from 1, leaving 0 to mean the end. Position 1 is therefore the word at
// index 0, "raw".
TEST(OptionTable, PickIteration) {
    const OptionDef* enc = &option_defs[OptCharEncoding];
    OptionIterator iter = FirstPick(enc);
    EXPECT_EQ(iter, 1);
    std::vector<std::string> words;
    while (iter != 0) words.push_back(NextPick(enc, &iter));
    // The iterator turns 0 together with the last word and not one call later. The loop above can
    // test it before each call and never receives a null pointer.
    EXPECT_EQ(words.size(), 14u);
    EXPECT_EQ(words.front(), "raw");
    EXPECT_EQ(words.back(), "shiftjis");
    EXPECT_EQ(iter, 0);
    // No pick list: the iteration starts at 0 and gives nothing.
    const OptionDef* wrap = &option_defs[OptWrap];
    EXPECT_EQ(FirstPick(wrap), 0);
    // A position is given by hand here although FirstPick said 0, to show that an option without a
    // list ends the iteration too.
    iter = 1;
    EXPECT_EQ(NextPick(wrap, &iter), nullptr);
    EXPECT_EQ(iter, 0);
    iter = 1;
    EXPECT_EQ(NextPick(nullptr, &iter), nullptr);
    // An absent option gives -1, which differs from the 0 of an option that merely has no pick
    // list.
    EXPECT_EQ(FirstPick(nullptr), -1);
    EXPECT_EQ(NextPick(enc, nullptr), nullptr);
    // An iterator handed in beyond the end of a short list (still within the
    // 15 positions an iteration may take) ends it without reading on.
    const OptionDef* quiet = &option_defs[OptQuiet];
    // The yes/no list has positions 1 and 2. Position 3 is its closing null and the others lie
    // beyond it, where reading would leave the array.
    for (OptionIterator at : {3, 4, 9, 15}) {
        iter = at;
        EXPECT_EQ(NextPick(quiet, &iter), nullptr) << at;
        EXPECT_EQ(iter, 0);
    }
    // The last word, "yes", is returned and the iterator is 0 straight away.
    iter = 2;
    EXPECT_STREQ(NextPick(quiet, &iter), "yes");
    EXPECT_EQ(iter, 0);
}

// ---- Values -------------------------------------------------------------------------

TEST_F(DocumentTest, FreshDocumentHoldsTheDefaults) {
    // Uses the expected rows again, so the table check and the values of a new Document are held
    // to the same list.
    for (const ExpectedRow& e : kRows) {
        SCOPED_TRACE(e.key);
        if (e.type == PlumeString)
            EXPECT_EQ(GetTextValue(doc, e.id), nullptr);
        else
            EXPECT_EQ(GetValue(doc, e.id), e.intDefault);
    }
    EXPECT_FALSE(DiffersFromDefault(doc));
    EXPECT_EQ(cfg(doc, OptWrap), 68u);
    EXPECT_TRUE(cfgBool(doc, OptMarkup));
    // 2 is auto, the table default of "output-bom".
    EXPECT_EQ(cfgAutoBool(doc, OptOutputBom), 2u);
    EXPECT_EQ(cfgStr(doc, OptAltText), nullptr);
}

// The setters below work on the stored value alone: they check the id, copy texts and apply no
// parsing.
TEST_F(DocumentTest, SettersStoreAndOwnTheirTexts) {
    char text[] = "spacer.gif";
    EXPECT_TRUE(SetTextValue(doc, OptAltText, text));
    text[0] = 'X';  // the option holds its own copy
    EXPECT_STREQ(GetTextValue(doc, OptAltText), "spacer.gif");
    EXPECT_TRUE(SetTextValue(doc, OptAltText, "second"));
    EXPECT_STREQ(cfgStr(doc, OptAltText), "second");
    // A null text is a valid argument and unsets the option.
    EXPECT_TRUE(SetTextValue(doc, OptAltText, nullptr));
    EXPECT_EQ(cfgStr(doc, OptAltText), nullptr);
    // This setter has no upper limit, unlike the text parser, which stops at 2147483647.
    EXPECT_TRUE(SetIntValue(doc, OptWrap, 0xFFFFFFFFu));
    EXPECT_EQ(cfg(doc, OptWrap), 0xFFFFFFFFu);
    EXPECT_TRUE(SetBoolValue(doc, OptQuiet, true));
    EXPECT_TRUE(GetBoolValue(doc, OptQuiet));
    EXPECT_EQ(GetAutoBoolValue(doc, OptIndent), 0u);
    // An id outside the table is refused by each of the three setters, so no write goes past the
    // array of values.
    EXPECT_FALSE(SetIntValue(doc, N_PLUME_OPTIONS, 1));
    EXPECT_FALSE(SetBoolValue(doc, 200, true));
    EXPECT_FALSE(SetTextValue(doc, N_PLUME_OPTIONS, "x"));
    EXPECT_TRUE(DiffersFromDefault(doc));
}

TEST_F(DocumentTest, RestoreDefaultCoversIdsOneTo92) {
    SetIntValue(doc, OptWrap, 10);
    SetTextValue(doc, OptLanguage, "en");
    EXPECT_TRUE(RestoreDefault(doc, OptWrap));
    EXPECT_TRUE(RestoreDefault(doc, OptLanguage));
    EXPECT_EQ(cfg(doc, OptWrap), 68u);
    EXPECT_EQ(cfgStr(doc, OptLanguage), nullptr);
    // The placeholder has no default to restore, and 93 is past the last option.
    EXPECT_FALSE(RestoreDefault(doc, 0));
    EXPECT_FALSE(RestoreDefault(doc, 93));
    EXPECT_FALSE(DiffersFromDefault(doc));
}

// The library interface refuses an id of 93 or more, an absent Document and
// a type that does not fit the accessor with its neutral value.
TEST_F(DocumentTest, PublicAccessorsCheckIdsAndTypes) {
    // 93 is the closing row, which exists in the table but is no option. The other ids lie beyond
    // it, up to the largest 32-bit number.
    for (uint32_t id : {93u, 94u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(GetOptionInt(doc, id), 0u);
        EXPECT_FALSE(SetOptionInt(doc, id, 1));
        EXPECT_FALSE(GetOptionBool(doc, id));
        EXPECT_FALSE(SetOptionBool(doc, id, true));
        EXPECT_EQ(GetOptionText(doc, id), nullptr);
        EXPECT_FALSE(SetOptionText(doc, id, "1"));
        EXPECT_FALSE(ResetOption(doc, id));
        EXPECT_EQ(OptionForId(doc, id), nullptr);
        EXPECT_EQ(GetOptionCurrentPick(doc, id), nullptr);
    }
    // The type must match exactly. A boolean is not accepted for an integer option, nor an integer
    // for a boolean one, even where the value would fit.
    EXPECT_FALSE(SetOptionBool(doc, OptWrap, true));     // integer option
    EXPECT_FALSE(SetOptionInt(doc, OptQuiet, 1));        // boolean option
    EXPECT_FALSE(SetOptionInt(doc, OptAltText, 1));      // text option
    // The low 32 bits of this value are 1. If the setter cut it down instead of refusing it,
    // "wrap" would become 1, which the check for 68 below would notice.
    EXPECT_FALSE(SetOptionInt(doc, OptWrap, uintptr_t{1} << 40 | 1));  // beyond 32 bits
    EXPECT_EQ(GetOptionText(doc, OptWrap), nullptr);
    EXPECT_EQ(cfg(doc, OptWrap), 68u);

    EXPECT_TRUE(SetOptionInt(doc, OptWrap, 72));
    EXPECT_EQ(GetOptionInt(doc, OptWrap), 72u);
    EXPECT_TRUE(SetOptionBool(doc, OptQuiet, true));
    EXPECT_TRUE(GetOptionBool(doc, OptQuiet));
    // A yes/no/auto option answers from its stored value; other integers are refused.
    EXPECT_FALSE(GetOptionBool(doc, OptIndent));
    // Yes and auto both read as true; of the three values only no reads as false. The internal
    // setter is used because SetOptionBool accepts boolean options only.
    for (uint32_t v : {AutoYes, AutoAuto}) {
        SetIntValue(doc, OptIndent, v);
        EXPECT_TRUE(GetOptionBool(doc, OptIndent)) << v;
    }
    EXPECT_TRUE(GetOptionBool(doc, OptMergeDivs));  // default auto
    // "wrap" holds 72 here, so the false comes from the option's kind and not from a zero value.
    EXPECT_FALSE(GetOptionBool(doc, OptWrap));
    EXPECT_STREQ(GetOptionCurrentPick(doc, OptDoctypeMode), "auto");
    EXPECT_EQ(GetOptionCurrentPick(doc, OptWrap), nullptr);
    // The list for this option has seven words, at indexes 0 to 6. A stored 9 must give a null
    // pointer and not a read past the list.
    SetIntValue(doc, OptDoctypeMode, 9);
    EXPECT_EQ(GetOptionCurrentPick(doc, OptDoctypeMode), nullptr);

    EXPECT_EQ(GetOptionInt(nullptr, OptWrap), 0u);
    EXPECT_FALSE(SetOptionInt(nullptr, OptWrap, 1));
    // An absent Document gives -1, while a valid one starts at id 1.
    EXPECT_EQ(FirstOption(nullptr), -1);
    EXPECT_EQ(FirstOption(doc), 1);
    // Started in the middle so that the reset to 0 can be seen; a caller's loop over an absent
    // Document ends at once.
    OptionIterator iter = 5;
    EXPECT_EQ(NextOption(nullptr, &iter), nullptr);
    EXPECT_EQ(iter, 0);
    EXPECT_FALSE(SnapshotOptions(nullptr));
    EXPECT_FALSE(CopyAllOptions(doc, nullptr));
    EXPECT_EQ(SaveOptionsToFile(nullptr, "x"), -22);
}

// Each accessor accepts a null option and answers with a value that can't be mistaken for a real
// one: 93 for the id, -1 for numbers, and read-only for the question whether it may be set.
TEST(OptionDefAccessors, NeutralValues) {
    EXPECT_EQ(OptionId(nullptr), 93u);
    EXPECT_EQ(OptionKey(nullptr), nullptr);
    EXPECT_EQ(OptionType(nullptr), -1);
    EXPECT_EQ(OptionCategory(nullptr), -1);
    EXPECT_EQ(OptionDefaultInt(nullptr), -1);
    EXPECT_TRUE(OptionIsReadOnly(nullptr));
    // A text option has no integer default and answers -1 too, although its table row holds 0.
    EXPECT_EQ(OptionDefaultInt(&option_defs[OptAltText]), -1);
    EXPECT_EQ(OptionDefaultInt(&option_defs[OptWrap]), 68);
    EXPECT_TRUE(OptionDefaultBool(&option_defs[OptMarkup]));
    // Read-only means having no parser. "doctype-mode" can still be changed through SetOptionInt
    // or indirectly through "doctype", so this describes setting from text under its own key.
    EXPECT_TRUE(OptionIsReadOnly(&option_defs[OptDoctypeMode]));
    EXPECT_TRUE(OptionIsReadOnly(&option_defs[OptUnknown]));
    EXPECT_FALSE(OptionIsReadOnly(&option_defs[OptDoctype]));
}

// ---- Implications -------------------------------------------------------------------

struct ImplicationCase {
    const char* name;
    // Pairs of option id and value, stored before the rules run. Options not named here have their
    // defaults, which the rules also read.
    std::vector<std::pair<uint32_t, uint32_t>> set;
    // Only these options are checked afterwards; others may have changed as well. With "indent"
    // left at no, for example, "indent-spaces" becomes 0 in passing.
    std::vector<std::pair<uint32_t, uint32_t>> expect;
};

// The rules depend on each other and run in a fixed order. "input-xml" clears "output-xhtml" and
// sets "output-xml" before the rules for XML output look at those values, so a change of order
// would show up in the combined cases.
TEST_F(DocumentTest, ImplicationRulesInOrder) {
    // Encoding numbers are indexes into the encoding list: 3 is latin1, 4 utf8 and 10 utf16be. XML
    // output in latin1 therefore gets a declaration, utf8 gets none, and utf16be gets a byte order
    // mark even where "output-bom" was no.
    const ImplicationCase cases[] = {
        {"wrap 0 is no limit", {{OptWrap, 0}}, {{OptWrap, 2147483647u}}},
        {"indent no clears indent-spaces", {{OptIndent, 0}}, {{OptIndentSpaces, 0}}},
        {"indent auto keeps indent-spaces", {{OptIndent, 2}}, {{OptIndentSpaces, 2}}},
        {"indent yes keeps indent-spaces", {{OptIndent, 1}, {OptIndentSpaces, 4}}, {{OptIndentSpaces, 4}}},
        {"enclose-block-text", {{OptEncloseBlockText, 1}}, {{OptEncloseText, 1}}},
        {"input-xml beats output-xhtml",
         {{OptInputXml, 1}, {OptOutputXhtml, 1}},
         {{OptOutputXhtml, 0}, {OptOutputXml, 1}, {OptAssumeXmlProcins, 1}}},
        {"output-xhtml",
         {{OptOutputXhtml, 1}, {OptUppercaseTags, 1}, {OptUppercaseAttributes, 1}},
         {{OptOutputXml, 1}, {OptUppercaseTags, 0}, {OptUppercaseAttributes, 0}}},
        {"xml in latin1 gets a declaration",
         {{OptOutputXml, 1}, {OptOutputEncoding, 3}},
         {{OptAddXmlDecl, 1}, {OptQuoteAmpersand, 1}}},
        {"xml in utf8 needs none", {{OptOutputXml, 1}, {OptOutputEncoding, 4}}, {{OptAddXmlDecl, 0}}},
        {"xml in utf16be gets a mark",
         {{OptOutputXml, 1}, {OptOutputEncoding, 10}, {OptOutputBom, 0}},
         {{OptOutputBom, 1}, {OptAddXmlDecl, 0}}},
        {"xml shows end tags",
         {{OptOutputXml, 1}, {OptHideEndtags, 1}, {OptQuoteAmpersand, 0}},
         {{OptHideEndtags, 0}, {OptQuoteAmpersand, 1}}},
        {"html keeps hidden end tags", {{OptHideEndtags, 1}}, {{OptHideEndtags, 1}}},
    };
    for (const ImplicationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults, because the rules write to other options and their
        // results would leak into the next case.
        RestoreAllDefaults(doc);
        // Written straight into the array, past the setters, so the checks below show the work of
        // ApplyOptionImplications alone.
        for (auto [id, v] : c.set) doc->config.values[id].v = v;
        ApplyOptionImplications(doc);
        for (auto [id, v] : c.expect) EXPECT_EQ(cfg(doc, id), v) << option_defs[id].name;
    }
}

// Follows the tag "o:p" from undeclared to declared. Setting the option stores a value; the
// declaration comes when the rules run.
TEST_F(DocumentTest, Word2000DeclaresOpAsInline) {
    EXPECT_EQ(LookupTag(doc, "o:p"), nullptr);
    SetBoolValue(doc, OptWord2000, true);
    EXPECT_EQ(LookupTag(doc, "o:p"), nullptr);  // the setter applies no rule
    // Called for its side effect: saving a snapshot applies the rules first, and one of them
    // declares the tag.
    SaveSnapshot(doc);
    const TagDef* op = LookupTag(doc, "o:p");
    ASSERT_NE(op, nullptr);
    EXPECT_NE(op->model & CM_INLINE, 0u);
    // The kind of the new tag is noted in this bit set, just as for tags declared through a list
    // option.
    EXPECT_NE(doc->config.declaredKinds & TagKindInline, 0u);
}

// One encoding sets three options. UTF-8, raw, latin1 and shiftjis are used for both directions.
// The single-byte encodings latin0, mac, win1252 and ibm858 are read as such but written as ascii,
// and ascii itself is read as latin1.
TEST_F(DocumentTest, CharEncodingDerivesInputAndOutput) {
    struct Case {
        uint32_t e, in, out;
    };
    const Case cases[] = {
        {EncAscii, EncLatin1, EncAscii},  {EncLatin0, EncLatin0, EncAscii},
        {EncMac, EncMac, EncAscii},       {EncWin1252, EncWin1252, EncAscii},
        {EncIbm858, EncIbm858, EncAscii}, {EncUtf8, EncUtf8, EncUtf8},
        {EncRaw, EncRaw, EncRaw},         {EncLatin1, EncLatin1, EncLatin1},
        {EncShiftjis, EncShiftjis, EncShiftjis},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ApplyCharEncoding(doc, c.e));
        EXPECT_EQ(cfg(doc, OptCharEncoding), c.e);
        EXPECT_EQ(cfg(doc, OptInputEncoding), c.in) << c.e;
        EXPECT_EQ(cfg(doc, OptOutputEncoding), c.out) << c.e;
    }
    // Valid numbers run from 0 to 13. The refusal leaves all values alone, so the encoding is
    // still that of the last case.
    EXPECT_FALSE(ApplyCharEncoding(doc, 14));
    EXPECT_EQ(cfg(doc, OptCharEncoding), static_cast<uint32_t>(EncShiftjis));
}

// ---- Snapshot and copying --------------------------------------------------------------

TEST_F(DocumentTest, SnapshotRoundTrip) {
    // 0 is chosen because the rules change it, which makes visible that they run before the values
    // are saved.
    SetIntValue(doc, OptWrap, 0);
    SetTextValue(doc, OptAltText, "picture");

    // Needed for the last check of this test: with "indent" at no, the rules in SaveSnapshot would
    // set "indent-spaces" to 0 and the snapshot would hold that.
    SetIntValue(doc, OptIndent, 1);
    SaveSnapshot(doc);
    EXPECT_EQ(cfg(doc, OptWrap), 2147483647u);  // implications run first
    EXPECT_FALSE(DiffersFromSnapshot(doc));      // texts compare by content
    // The snapshot owns a separate copy of each text. With a shared pointer, replacing the current
    // text would destroy the saved one.
    EXPECT_NE(doc->config.savedValues[OptAltText].p, doc->config.values[OptAltText].p);

    // Four kinds of change follow: another number, a text removed, a text added where the snapshot
    // has none, and a boolean. Restoring has to undo each of them.
    SetIntValue(doc, OptWrap, 40);
    SetTextValue(doc, OptAltText, nullptr);
    SetTextValue(doc, OptLanguage, "fr");
    SetBoolValue(doc, OptInputXml, true);
    EXPECT_TRUE(DiffersFromSnapshot(doc));
    RestoreSnapshot(doc);
    EXPECT_FALSE(DiffersFromSnapshot(doc));
    EXPECT_EQ(cfg(doc, OptWrap), 2147483647u);
    EXPECT_STREQ(cfgStr(doc, OptAltText), "picture");
    // Restoring must also unset a text, not merely bring saved texts back.
    EXPECT_EQ(cfgStr(doc, OptLanguage), nullptr);
    EXPECT_FALSE(cfgBool(doc, OptInputXml));
    // Restoring applies no rule: a value set afterwards and restored again
    // comes back as the snapshot holds it.
    SetIntValue(doc, OptIndent, 0);
    RestoreSnapshot(doc);
    EXPECT_EQ(cfgAutoBool(doc, OptIndent), 1u);
    // The setter above applied no rule either, so "indent-spaces" stayed at 2 the whole time
    // "indent" was no.
    EXPECT_EQ(cfg(doc, OptIndentSpaces), 2u);
}

TEST_F(DocumentTest, CopyOptionsBetweenDocuments) {
    Document* src = NewDocument();
    SetIntValue(src, OptWrap, 100);
    SetTextValue(src, OptCssPrefix, "c-");
    ASSERT_TRUE(SetOptionFromText(src, OptNewBlocklevelTags, "section, article"));
    // Differs from the source, which has the default 8, to show that a copy takes over defaults as
    // well as changed values.
    SetIntValue(doc, OptTabSize, 4);

    CopyOptions(doc, src);
    EXPECT_EQ(cfg(doc, OptWrap), 100u);
    EXPECT_EQ(cfg(doc, OptTabSize), 8u);
    EXPECT_STREQ(cfgStr(doc, OptCssPrefix), "c-");
    // Equal contents at different addresses: each Document frees its own texts, so they must not
    // share one.
    EXPECT_NE(cfgStr(doc, OptCssPrefix), cfgStr(src, OptCssPrefix));
    EXPECT_STREQ(cfgStr(doc, OptNewBlocklevelTags), "section, article");
    const TagDef* section = LookupTag(doc, "section");
    ASSERT_NE(section, nullptr);
    EXPECT_NE(section, LookupTag(src, "section"));  // declared in the destination's own dictionary
    // The tag is declared anew from the copied list, with the model that belongs to this list's
    // kind.
    EXPECT_NE(section->model & CM_BLOCK, 0u);
    // The destination's previous values are its snapshot now.
    EXPECT_EQ(doc->config.savedValues[OptTabSize].v, 4u);
    // The destination had no such list before the copy, so its snapshot holds none.
    EXPECT_EQ(doc->config.savedValues[OptNewBlocklevelTags].p, nullptr);

    CopyOptions(doc, doc);  // the same Document: nothing happens
    EXPECT_EQ(cfg(doc, OptWrap), 100u);
}

// ---- Tag-list options ----------------------------------------------------------------------

std::vector<std::string> DeclaredNames(Document* doc, uint32_t kind) {
    std::vector<std::string> names;
    // Walks the declared tags from the head of the list. NextDeclaredTag moves the iterator on,
    // passes over tags of other kinds and returns null at the end.
    const TagDef* iter = doc->tagDict.declaredTags;
    while (const char* name = NextDeclaredTag(kind, &iter)) names.push_back(name);
    return names;
}

// Follows the four list options through one Document: each declares tags of its own kind, a second
// value replaces the tags of that kind, and the other kinds stay as they are. The steps build on
// each other, so their order matters.
TEST_F(DocumentTest, TagListsDeclareAccumulateAndReplacePerKind) {
    using V = std::vector<std::string>;
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "foo, bar"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewBlocklevelTags, "box"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, "dot"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewPreTags, "code-block"));
    EXPECT_STREQ(cfgStr(doc, OptNewInlineTags), "foo, bar");
    // Four kinds with one bit each, all set: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(doc->config.declaredKinds, 15u);
    // The reverse of the order in the text, because the most recently declared tag comes first.
    EXPECT_EQ(DeclaredNames(doc, TagKindInline), (V{"bar", "foo"}));
    EXPECT_EQ(DeclaredNames(doc, TagKindBlock), (V{"box"}));
    EXPECT_EQ(DeclaredNames(doc, TagKindEmpty), (V{"dot"}));
    EXPECT_EQ(DeclaredNames(doc, TagKindPre), (V{"code-block"}));

    // Setting a list again replaces the tags of its kind only.
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "baz"));
    EXPECT_EQ(DeclaredNames(doc, TagKindInline), (V{"baz"}));
    // Dropped from the dictionary too, not just from the list of its kind.
    EXPECT_EQ(LookupTag(doc, "foo"), nullptr);
    EXPECT_EQ(DeclaredNames(doc, TagKindBlock), (V{"box"}));

    // One name under two kinds gets both models.
    ASSERT_TRUE(SetOptionFromText(doc, OptNewBlocklevelTags, "baz"));
    const TagDef* baz = LookupTag(doc, "baz");
    ASSERT_NE(baz, nullptr);
    // The mask leaves out other bits of the model, so the check asks for these two and ignores the
    // rest.
    EXPECT_EQ(baz->model & (CM_BLOCK | CM_INLINE), CM_BLOCK | CM_INLINE);
    // The block list's second value replaced its first; the inline tags stay.
    EXPECT_EQ(LookupTag(doc, "box"), nullptr);
    EXPECT_EQ(DeclaredNames(doc, TagKindBlock), (V{"baz"}));
    // A single definition is listed under both kinds. Replacing one list must take away just that
    // kind's share of a shared name.
    EXPECT_EQ(DeclaredNames(doc, TagKindInline), (V{"baz"}));

    // A built-in element is not redefined, but the option keeps the name.
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, "table"));
    // The lookup still gives the built-in id, so declaring "table" as an empty tag did not replace
    // its definition.
    EXPECT_EQ(LookupTag(doc, "table")->id, static_cast<uint32_t>(TagTable));

    RestoreDefault(doc, OptNewPreTags);  // resetting one value leaves the dictionary alone
    EXPECT_EQ(DeclaredNames(doc, TagKindPre), (V{"code-block"}));
    RestoreAllDefaults(doc);
    // A full reset empties the list of declared tags, whereas resetting one option, as above,
    // leaves them declared.
    EXPECT_EQ(doc->tagDict.declaredTags, nullptr);
    EXPECT_EQ(cfgStr(doc, OptNewInlineTags), nullptr);
}

// Three kinds meet three situations: the block list is the same as in the snapshot, the inline
// list was unset there, and the empty-tag list had another value. Only the last two need work on
// the dictionary.
TEST_F(DocumentTest, RestoreSnapshotRebuildsOnlyChangedKinds) {
    using V = std::vector<std::string>;
    ASSERT_TRUE(SetOptionFromText(doc, OptNewBlocklevelTags, "box"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, "dot"));
    SaveSnapshot(doc);  // "new-inline-tags" unset here
    // Kept as a pointer so that the last check can tell an untouched definition from one that was
    // dropped and declared again under the same name.
    const TagDef* box = LookupTag(doc, "box");
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "foo bar"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, "spot"));
    RestoreSnapshot(doc);
    // The snapshot has no inline list, so restoring must remove the tags without declaring others.
    EXPECT_EQ(DeclaredNames(doc, TagKindInline), V{});
    EXPECT_EQ(cfgStr(doc, OptNewInlineTags), nullptr);
    // "spot" is dropped and "dot" declared again from the restored text.
    EXPECT_EQ(DeclaredNames(doc, TagKindEmpty), (V{"dot"}));
    EXPECT_STREQ(cfgStr(doc, OptNewEmptyTags), "dot");
    EXPECT_EQ(LookupTag(doc, "box"), box);  // an unchanged kind is not rebuilt
}

// A tree built while a tag was declared keeps pointing at its TagDef after
// the declaration is dropped; the TagDef lives until the tree goes.
TEST_F(DocumentTest, TreeOutlivesDroppedDeclaredTags) {
    // Taken before either list is set, so that restoring it later has to drop both declarations.
    SaveSnapshot(doc);
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "widget"));
    ASSERT_TRUE(SetOptionFromText(doc, OptNewBlocklevelTags, "panel"));

    Node* root = doc->root;
    Node* prev = nullptr;
    // Builds two children of the root by hand, without the parser, so that the tree holds nothing
    // but nodes with declared tags.
    for (const char* name : {"widget", "panel"}) {
        Node* n = CreateNode(doc, nullptr);
        n->type = StartTag;
        SetElementName(doc, n, name);
        // Looks the name up in the dictionary and stores the definition in the node. It needs the
        // name from the line before, and both tags must still be declared at this point.
        ASSERT_TRUE(FindTagForNode(doc, n));
        n->parent = root;
        n->prev = prev;
        // The first node becomes the root's first child and later ones are linked behind their
        // predecessor. The links must be complete in both directions, as the release of the
        // Document walks this tree.
        if (prev != nullptr)
            prev->next = n;
        else
            root->firstChild = n;
        root->lastChild = n;
        prev = n;
    }
    RestoreSnapshot(doc);          // drops both declarations
    ResetAllOptions(doc);          // and resetting drops everything again
    // A dropped tag can't be found by name any more even though its definition still exists.
    // Leaving the dictionary and freeing the memory are separate steps.
    EXPECT_EQ(LookupTag(doc, "widget"), nullptr);
    EXPECT_EQ(LookupTag(doc, "panel"), nullptr);
    // The nodes still see their TagDefs.
    EXPECT_TRUE(alloc.Owns(root->firstChild->tag));
    // Asks the counting allocator whether the block is still allocated, before the checks below
    // read from it.
    EXPECT_TRUE(alloc.Owns(root->lastChild->tag));
    // Name and model must both be intact: code that works on the tree reads them through the node
    // and not through the dictionary.
    EXPECT_STREQ(root->firstChild->tag->name, "widget");
    EXPECT_NE(root->firstChild->tag->model & CM_INLINE, 0u);
    EXPECT_STREQ(root->lastChild->tag->name, "panel");
    EXPECT_NE(root->lastChild->tag->model & CM_BLOCK, 0u);
    // Released with the tree (here: at the release of the Document, which
    // the fixture checks for blocks left behind).
}

}  // namespace
}  // namespace plume
