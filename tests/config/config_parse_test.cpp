// Setting options from text: every value parser, the tag-name lists, keys
// through the option hook, configuration files and the configuration writer.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "dict/tags.h"

namespace plume {
namespace {

using testing::DocumentTest;

// The trailing slash lets a file name be appended directly, and the test of "~" cuts that one
// character off again to form a home directory.
const std::string kData = std::string(PLUME_TEST_DATA) + "/config/";

// These are globals because the report filter and the option hook are plain functions and have no
// fixture to write to. Every Document given CaptureReport appends to the same list, whichever
// Document raised the report.
std::vector<std::string> g_reports;
std::vector<std::string> g_hookCalls;
// Hook returns this value. With true the key counts as handled; with false the caller goes on to
// report an unknown option.
bool g_hookAnswer = true;

// Stores the level and the message as one string, such as "2 unknown option: no-such", so a single
// comparison checks the severity, the wording and the order of reports.
bool CaptureReport(Document*, int32_t level, uint32_t, uint32_t, const char* message) {
    g_reports.push_back(std::to_string(level) + " " + message);
    return false;  // keep the test output clean
}

bool Hook(const char* name, const char* value) {
    // The call is recorded before the answer is given, so keys that the hook refuses show up in
    // the list too.
    g_hookCalls.push_back(std::string(name) + "=" + value);
    return g_hookAnswer;
}

class ConfigParseTest : public DocumentTest {
protected:
    void SetUp() override {
        // The base class has to run first: it provides the doc that SetReportFilter needs below.
        // The globals are cleared here because they outlive a single test.
        DocumentTest::SetUp();
        g_reports.clear();
        g_hookCalls.clear();
        g_hookAnswer = true;
        SetReportFilter(doc, CaptureReport);
    }
    // Builds the exact entry that CaptureReport stores for a refused value, level included: for
    // "wrap" it ends in "option: wrap".
    static std::string Malformed(const char* key) {
        return std::string("2 missing or malformed argument for option: ") + key;
    }
    static std::string Unknown(const char* key) { return std::string("2 unknown option: ") + key; }
    // The file lands in the build directory under a prefix of its own. The caller has to remove
    // it.
    std::string TempPath(const char* name) {
        return std::string(PLUME_BINARY_DIR) + "/config_parse_test_" + name;
    }
};

// ---- Value parsers -------------------------------------------------------------------

struct ValueCase {
    uint32_t id;
    const char* text;
    // Expected return value. It also decides whether the row must stay silent or leave exactly one
    // report.
    bool ok;
    // In a refused row this is the option's default, since each row starts from reset options.
    uint32_t value;  // the stored number; for texts see textValue
    // A null pointer means the option must stay unset, which differs from "", a text that is set
    // but empty.
    const char* textValue;
};

// Each row runs one text through SetOptionFromText and checks three things together: the answer,
// the stored value and the reports. A refused text must leave the default in place, for instance
// 68 for "wrap".
TEST_F(ConfigParseTest, ValueParsersAcceptAndRefuse) {
    // Numbers skip leading blanks and end at the first other character, so "12abc" gives 12.
    // Yes/no values accept "T" or "1" as well as whole words, and "auto" just where the option
    // knows it. Texts lose leading blanks but keep trailing ones, and end at a line break or at
    // the closing quote. A CSS prefix ends at a blank and gains a "-", so "my" becomes "my-"; an
    // escape may have four digits, not five.
    const ValueCase cases[] = {
        {OptWrap, "72", true, 72, nullptr},
        {OptWrap, "  \t 0", true, 0, nullptr},
        {OptWrap, "2147483647", true, 2147483647u, nullptr},
        {OptWrap, "2147483648", false, 68, nullptr},     // beyond the range: refused, not wrapped
        {OptWrap, "99999999999999999999", false, 68, nullptr},
        {OptWrap, "-3", false, 68, nullptr},
        {OptWrap, "", false, 68, nullptr},
        {OptWrap, "12abc", true, 12, nullptr},
        {OptAccessibilityCheck, "3", true, 3, nullptr},
        {OptAccessibilityCheck, "4", false, 0, nullptr},  // no such priority level
        {OptAccessibilityCheck, "2 (Priority 2 Checks)", true, 2, nullptr},
        {OptQuiet, "yes", true, 1, nullptr},
        {OptQuiet, "T", true, 1, nullptr},
        {OptQuiet, "1", true, 1, nullptr},
        {OptQuiet, "no", true, 0, nullptr},
        {OptQuiet, "false", true, 0, nullptr},
        {OptQuiet, "auto", false, 0, nullptr},
        {OptQuiet, "maybe", false, 0, nullptr},
        {OptIndent, "auto", true, 2, nullptr},
        {OptIndent, "yes indeed", true, 1, nullptr},
        {OptIndent, "A", true, 2, nullptr},
        {OptIndent, "maybe", false, 0, nullptr},
        {OptInputEncoding, "UTF16LE", true, EncUtf16le, nullptr},
        {OptInputEncoding, "shiftjis", true, EncShiftjis, nullptr},
        {OptInputEncoding, "utf-8", false, EncLatin1, nullptr},
        {OptNewline, "CrLf", true, NewlineCRLF, nullptr},
        {OptNewline, "cr", true, NewlineCR, nullptr},
        {OptNewline, "lf", true, NewlineLF, nullptr},
        {OptNewline, "unix", false, NewlineCRLF, nullptr},
        {OptRepeatedAttributes, "KEEP-FIRST", true, KeepFirst, nullptr},
        {OptRepeatedAttributes, "keep-both", false, KeepLast, nullptr},
        {OptSortAttributes, "alpha", true, SortAlpha, nullptr},
        {OptSortAttributes, "beta", false, SortNone, nullptr},
        {OptAltText, "", true, 0, ""},
        {OptAltText, "  a  b c  ", true, 0, "a  b c  "},
        {OptAltText, "'quoted' rest", true, 0, "quoted"},
        {OptAltText, "\"unterminated", true, 0, "unterminated"},
        {OptAltText, "line one\nline two", true, 0, "line one"},
        {OptAltText, "caf\xC3\xA9 cr\xC3\xA8me", true, 0, "caf\xC3\xA9 cr\xC3\xA8me"},  // UTF-8 kept
        {OptLanguage, "en-GB extra", true, 0, "en-GB"},
        {OptLanguage, "   ", false, 0, nullptr},
        {OptCssPrefix, "my", true, 0, "my-"},
        {OptCssPrefix, "a-b\\31 x", true, 0, "a-b\\31-"},
        {OptCssPrefix, "\\1234a", true, 0, "\\1234a-"},
        {OptCssPrefix, "\\12345", false, 0, nullptr},
        {OptCssPrefix, "9abc", false, 0, nullptr},
        {OptCssPrefix, "-abc", false, 0, nullptr},
        {OptCssPrefix, "a_b", false, 0, nullptr},
        {OptCssPrefix, "\xC3\xA9t\xC3\xA9", true, 0, "\xC3\xA9t\xC3\xA9-"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(option_defs[c.id].name) + ": [" + c.text + "]");
        // Without this reset a refused row would see its predecessor's value: after "2147483647"
        // is accepted, refusing "2147483648" would leave 2147483647 instead of the expected 68.
        ResetAllOptions(doc);
        g_reports.clear();
        EXPECT_EQ(SetOptionFromText(doc, c.id, c.text), c.ok);
        // String options keep a pointer and the others a number, so the two kinds are read through
        // different accessors.
        if (option_defs[c.id].type == PlumeString) {
            if (c.textValue == nullptr)
                EXPECT_EQ(cfgStr(doc, c.id), nullptr);
            else
                EXPECT_STREQ(cfgStr(doc, c.id), c.textValue);
        } else {
            EXPECT_EQ(cfg(doc, c.id), c.value);
        }
        // Comparing with a one-element list also catches a refusal that is reported twice.
        if (c.ok)
            EXPECT_TRUE(g_reports.empty());
        else
            EXPECT_EQ(g_reports, std::vector<std::string>{Malformed(option_defs[c.id].name)});
    }
}

// UTF8 comes first because the defaults are latin1 for input and ascii for output; both must move,
// and the next call must move both again.
TEST_F(ConfigParseTest, CharEncodingSetsAllThree) {
    ASSERT_TRUE(SetOptionFromText(doc, OptCharEncoding, "UTF8"));
    EXPECT_EQ(cfg(doc, OptInputEncoding), static_cast<uint32_t>(EncUtf8));
    EXPECT_EQ(cfg(doc, OptOutputEncoding), static_cast<uint32_t>(EncUtf8));
    ASSERT_TRUE(SetOptionFromText(doc, OptCharEncoding, "latin1"));
    EXPECT_EQ(cfg(doc, OptInputEncoding), static_cast<uint32_t>(EncLatin1));
    EXPECT_EQ(cfg(doc, OptOutputEncoding), static_cast<uint32_t>(EncLatin1));
    // Input and output part ways here: "mac" is accepted for reading, while the output falls back
    // to ascii.
    ASSERT_TRUE(SetOptionFromText(doc, OptCharEncoding, "mac"));
    EXPECT_EQ(cfg(doc, OptInputEncoding), static_cast<uint32_t>(EncMac));
    EXPECT_EQ(cfg(doc, OptOutputEncoding), static_cast<uint32_t>(EncAscii));
}

// The one option "doctype" feeds two stored values. A quoted identifier is kept without its quotes
// and switches the mode to user, whereas a known word changes the mode alone.
TEST_F(ConfigParseTest, DoctypeWordsAndPublicIdentifiers) {
    ASSERT_TRUE(SetOptionFromText(doc, OptDoctype, "\"-//W3C//DTD HTML 4.01//EN\""));
    EXPECT_STREQ(cfgStr(doc, OptDoctype), "-//W3C//DTD HTML 4.01//EN");
    EXPECT_EQ(cfg(doc, OptDoctypeMode), static_cast<uint32_t>(DoctypeUser));
    // "loose" and "transitional" are two words for one mode. "auto" stands last on purpose of the
    // final check, which expects that mode to survive a refused word.
    const std::pair<const char*, uint32_t> words[] = {
        {"loose", DoctypeLoose}, {"Transitional", DoctypeLoose}, {"strict", DoctypeStrict},
        {"OMIT", DoctypeOmit},   {"auto", DoctypeAuto},
    };
    for (auto [word, mode] : words) {
        ASSERT_TRUE(SetOptionFromText(doc, OptDoctype, word)) << word;
        EXPECT_EQ(cfg(doc, OptDoctypeMode), mode) << word;
    }
    EXPECT_STREQ(cfgStr(doc, OptDoctype), "-//W3C//DTD HTML 4.01//EN");  // words leave the text
    // "user" names a mode but is not accepted as a word; that mode is reached by giving an
    // identifier.
    EXPECT_FALSE(SetOptionFromText(doc, OptDoctype, "user"));
    EXPECT_EQ(cfg(doc, OptDoctypeMode), static_cast<uint32_t>(DoctypeAuto));
}

// An option that exists but has no parser is treated from text like an unknown key, so the report
// says "unknown option" and not "malformed argument". This holds whether it is addressed by id or
// by key.
TEST_F(ConfigParseTest, OptionsWithoutParserAreRefused) {
    EXPECT_FALSE(SetOptionFromText(doc, OptDoctypeMode, "2"));
    EXPECT_FALSE(SetOptionByKey(doc, "doctype-mode", "strict"));
    EXPECT_FALSE(SetOptionByKey(doc, "unknown!", "1"));
    EXPECT_EQ(cfg(doc, OptDoctypeMode), static_cast<uint32_t>(DoctypeAuto));
    EXPECT_EQ(g_reports, (std::vector<std::string>{Unknown("doctype-mode"), Unknown("doctype-mode"),
                                                   Unknown("unknown!")}));
    // The integer setter still changes it.
    EXPECT_TRUE(SetOptionInt(doc, OptDoctypeMode, DoctypeStrict));
}

// An absent text still has an option to name in the report. An id outside the table has none, so
// the call just answers false.
TEST_F(ConfigParseTest, AbsentTextAndIdsOutOfRange) {
    EXPECT_FALSE(SetOptionFromText(doc, OptWrap, nullptr));
    EXPECT_EQ(g_reports, std::vector<std::string>{Malformed("wrap")});
    g_reports.clear();
    EXPECT_FALSE(SetOptionFromText(doc, N_PLUME_OPTIONS, "1"));
    // Both arguments are bad here, and the silence shows that the id is checked before the text.
    EXPECT_FALSE(SetOptionFromText(doc, 0xFFFFFFFFu, nullptr));
    EXPECT_TRUE(g_reports.empty());
}

// Covers the three outcomes for a key missing from the table: no hook gives a report, a hook that
// says yes gives success and silence, and a hook that says no gives failure and the report.
TEST_F(ConfigParseTest, KeysGoToTheHookWhenTheTableLacksThem) {
    EXPECT_TRUE(SetOptionByKey(doc, "Tab-Size", "4"));
    EXPECT_EQ(cfg(doc, OptTabSize), 4u);
    EXPECT_FALSE(SetOptionByKey(doc, "no-such", "1"));
    EXPECT_EQ(g_reports, std::vector<std::string>{Unknown("no-such")});
    g_reports.clear();
    // Installed only now, because the "no-such" key above has to be refused with no hook present.
    SetOptionHook(doc, Hook);
    EXPECT_TRUE(SetOptionByKey(doc, "my-key", "v"));
    g_hookAnswer = false;
    EXPECT_FALSE(SetOptionByKeyText(doc, "other-key", "w"));
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"my-key=v", "other-key=w"}));
    EXPECT_EQ(g_reports, std::vector<std::string>{Unknown("other-key")});
    EXPECT_FALSE(SetOptionByKeyText(nullptr, "wrap", "1"));
}

TEST_F(ConfigParseTest, TagNameListsHaveNoLengthLimit) {
    std::string longName(5000, 'x');
    // Has an empty item and a tab, so the stored text shows the list being rebuilt: items are
    // joined by ", " and the empty one disappears.
    std::string list = "short, " + longName + ",,\tlast";
    ASSERT_TRUE(SetOptionFromText(doc, OptNewEmptyTags, list.c_str()));
    EXPECT_EQ(std::string(cfgStr(doc, OptNewEmptyTags)), "short, " + longName + ", last");
    const TagDef* t = LookupTag(doc, longName.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->model & CM_EMPTY, 0u);
    // A name cut off at 1022 characters would be found under this prefix. Not finding it shows
    // that the declared name is longer than that.
    EXPECT_EQ(LookupTag(doc, longName.substr(0, 1022).c_str()), nullptr);
    // Nothing declared: the answer is no and the option is unset.
    EXPECT_FALSE(SetOptionFromText(doc, OptNewEmptyTags, " , ,"));
    EXPECT_EQ(cfgStr(doc, OptNewEmptyTags), nullptr);
    // A list of separators alone still drops the tags that the earlier list of this kind declared.
    EXPECT_EQ(LookupTag(doc, "short"), nullptr);

    std::string longText(20000, 'a');
    ASSERT_TRUE(SetOptionFromText(doc, OptAltText, longText.c_str()));
    EXPECT_EQ(std::string(cfgStr(doc, OptAltText)), longText);
}

// An application may hand an option its own current text back: every
// option, the tag lists included, reads it whole before replacing it.
TEST_F(ConfigParseTest, AnOptionSetFromItsOwnTextKeepsIt) {
    // This is 7 + 100 + 7 = 114 characters, next to the 8 of "foo, bar", so both a short and a
    // longer list are tried.
    const std::string longList = "alpha, " + std::string(100, 'b') + ", gamma";
    const struct {
        uint32_t id;
        std::string text;
    } cases[] = {
        {OptNewInlineTags, "foo, bar"},  // a short text
        {OptNewBlocklevelTags, longList},
        {OptAltText, "some alt text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(option_defs[c.id].name);
        ASSERT_TRUE(SetOptionText(doc, c.id, c.text.c_str()));
        // Has to be a copy: the pointer from GetOptionText belongs to a text that the next call
        // replaces.
        const std::string before = GetOptionText(doc, c.id);
        // The argument is the option's own storage. A setter that released the old text before
        // reading the new one would read freed memory here.
        EXPECT_TRUE(SetOptionText(doc, c.id, GetOptionText(doc, c.id)));
        EXPECT_EQ(std::string(GetOptionText(doc, c.id)), before);
    }
    EXPECT_NE(LookupTag(doc, "foo"), nullptr);
    // "gamma" is the last item of its list, so finding it shows that the text was read to its end.
    EXPECT_NE(LookupTag(doc, "gamma"), nullptr);
    EXPECT_TRUE(g_reports.empty());
}

// ---- Configuration files ------------------------------------------------------------------

// Open file descriptors of this process, to see a reader close its file.
size_t OpenFileCount() {
    // The number includes the entries for "." and ".." and the descriptor opened for the listing
    // itself. Those are the same in each call, so only a comparison of two counts means anything.
    // Where the directory can't be opened the result is 0.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        // Without this, each call would leave one descriptor open and the next count would be
        // higher by itself.
        closedir(d);
    }
    return n;
}

TEST_F(ConfigParseTest, ReadsAFileWithEveryKindOfLine) {
    const size_t filesBefore = OpenFileCount();
    ASSERT_EQ(LoadConfig(doc, (kData + "basic.cfg").c_str()), 0) << ::testing::PrintToString(g_reports);
    EXPECT_EQ(OpenFileCount(), filesBefore);
    // The rules turn a "wrap" of 0, meaning no limit, into this largest value.
    EXPECT_EQ(cfg(doc, OptWrap), 2147483647u);  // implications ran at the end
    EXPECT_EQ(cfgAutoBool(doc, OptIndent), 2u);
    // Set but empty, which is not the same as the null pointer of an unset option.
    EXPECT_STREQ(cfgStr(doc, OptAltText), "");
    EXPECT_STREQ(cfgStr(doc, OptNewInlineTags), "foo, bar, baz, qux");
    EXPECT_NE(LookupTag(doc, "qux"), nullptr);
    EXPECT_STREQ(cfgStr(doc, OptNewBlocklevelTags), "box");  // the line after the list is read
    EXPECT_EQ(cfg(doc, OptCharEncoding), static_cast<uint32_t>(EncUtf8));
    EXPECT_EQ(cfg(doc, OptInputEncoding), static_cast<uint32_t>(EncUtf8));
    EXPECT_EQ(cfg(doc, OptOutputEncoding), static_cast<uint32_t>(EncUtf8));
    EXPECT_STREQ(cfgStr(doc, OptDoctype), "-//W3C//DTD HTML 4.01//EN");
    EXPECT_EQ(cfg(doc, OptDoctypeMode), static_cast<uint32_t>(DoctypeUser));
    EXPECT_STREQ(cfgStr(doc, OptCssPrefix), "my-");
    EXPECT_EQ(cfg(doc, OptRepeatedAttributes), static_cast<uint32_t>(KeepFirst));
    EXPECT_EQ(cfg(doc, OptSortAttributes), static_cast<uint32_t>(SortAlpha));
    EXPECT_EQ(cfg(doc, OptNewline), static_cast<uint32_t>(NewlineLF));
    EXPECT_STREQ(cfgStr(doc, OptLanguage), "en");
    EXPECT_EQ(cfg(doc, OptShowErrors), 12u);
    EXPECT_TRUE(cfgBool(doc, OptQuiet));
    EXPECT_TRUE(g_reports.empty());
    // The stream pointer in the Document is cleared after loading, so nothing refers to the closed
    // input.
    EXPECT_EQ(doc->config.cfgStream, nullptr);
}

// The result is 1 when the file was read but had problems, against 0 for a file without any and -1
// for one that can't be opened.
TEST_F(ConfigParseTest, ReportsEveryProblemAndReadsOn) {
    ASSERT_EQ(LoadConfig(doc, (kData + "problems.cfg").c_str()), 1);
    // In the order in which they are raised. "wrap " keeps its trailing blank, since keys are
    // matched without trimming, and so is unknown.
    const std::vector<std::string> expected = {
        Unknown("no-such-option"),       Unknown("wrap "),
        Malformed("indent"),             Unknown("doctype-mode"),
        Unknown("unknown!"),             Malformed("css-prefix"),
        Malformed("tab-size"),           Malformed("accessibility-check"),
        Malformed("newline"),            Malformed("doctype"),
        Unknown("my-key"),
    };
    EXPECT_EQ(g_reports, expected);
    // The line with the key "wrap " did not reach the real option, which keeps its default.
    EXPECT_EQ(cfg(doc, OptWrap), 68u);
    EXPECT_EQ(cfg(doc, OptDoctypeMode), static_cast<uint32_t>(DoctypeAuto));
    EXPECT_EQ(cfg(doc, OptAccessibilityCheck), 0u);
    EXPECT_EQ(cfg(doc, OptTabSize), 4u);  // the last line still counts
    EXPECT_EQ(cfgStr(doc, OptCssPrefix), nullptr);
    // One for each entry of the list above, 11 in all.
    EXPECT_EQ(doc->configReportCount, 11);
}

TEST_F(ConfigParseTest, UnknownFileKeysGoToTheHook) {
    SetOptionHook(doc, Hook);
    // The answer stays 1 with the hook in place, because malformed values are still problems.
    ASSERT_EQ(LoadConfig(doc, (kData + "problems.cfg").c_str()), 1);
    // Each unknown key reaches the hook with its value read as free text;
    // the hook's yes silences the report.
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"no-such-option=1", "wrap =5", "my-key=hook value"}));
    // "doctype-mode" and "unknown!" are missing from the hook calls above because the table has
    // them, though without a parser. Other reports still arrive, so this looks for one absent
    // message rather than an empty list.
    for (const std::string& r : g_reports) EXPECT_EQ(r.find("unknown option: my-key"), std::string::npos);
}

TEST_F(ConfigParseTest, CommentsOnlyChangeNothingButTheImplications) {
    // With "indent" yes the rules leave "indent-spaces" at its default of 2; the second load runs
    // them again with "indent" no.
    SetIntValue(doc, OptIndent, 1);
    ASSERT_EQ(LoadConfig(doc, (kData + "comments-only.cfg").c_str()), 0);
    EXPECT_EQ(cfg(doc, OptIndentSpaces), 2u);
    SetIntValue(doc, OptIndent, 0);
    ASSERT_EQ(LoadConfig(doc, (kData + "comments-only.cfg").c_str()), 0);
    EXPECT_EQ(cfg(doc, OptIndentSpaces), 0u);  // "indent" no, applied at the end of the file
}

TEST_F(ConfigParseTest, FileInANamedEncodingWithCrlfLines) {
    ASSERT_EQ(LoadConfigEnc(doc, (kData + "latin1.cfg").c_str(), "LATIN1"), 0);
    // Latin-1 stores each accented letter in one byte; the option holds it as two bytes of UTF-8,
    // for example C3 A9.
    EXPECT_STREQ(cfgStr(doc, OptAltText), "caf\xC3\xA9 cr\xC3\xA8me");
    // An exact match, so no carriage return from the line end may stay in the value.
    EXPECT_STREQ(cfgStr(doc, OptLanguage), "fr");
}

TEST_F(ConfigParseTest, QuotedAndSpacedValues) {
    ASSERT_EQ(LoadConfig(doc, (kData + "quoted.cfg").c_str()), 0);
    // Double blanks inside the value and blanks at its end are kept.
    EXPECT_STREQ(cfgStr(doc, OptAltText), "spaced  value  ");
    EXPECT_STREQ(cfgStr(doc, OptSlideStyle), "'one");
    EXPECT_STREQ(cfgStr(doc, OptGnuEmacsFile), "hello  world ");
}

TEST_F(ConfigParseTest, UnopenableFilesAndRefusedEncodings) {
    const std::string path = kData + "basic.cfg";
    // A refused encoding name: the file is closed and everything freed (the
    // fixture fails the test on any block left behind).
    const size_t filesBefore = OpenFileCount();
    EXPECT_EQ(LoadConfigEnc(doc, path.c_str(), "klingon"), -1);
    EXPECT_EQ(LoadConfigEnc(doc, path.c_str(), nullptr), -1);
    EXPECT_EQ(OpenFileCount(), filesBefore);
    EXPECT_EQ(LoadConfig(doc, (kData + "missing.cfg").c_str()), -1);
    // All three failed loads report, including the one with an absent encoding name.
    ASSERT_EQ(g_reports.size(), 3u);
    // A refused encoding gets the same message as a file that can't be opened, with its line break
    // included.
    EXPECT_EQ(g_reports[0], "2 Can't open \"" + path + "\"\n");
    // This also shows that the rules did not run: with "indent" no they would have changed
    // "indent-spaces" from 2 to 0.
    EXPECT_FALSE(DiffersFromDefault(doc));
    EXPECT_EQ(LoadConfig(nullptr, path.c_str()), -22);
    EXPECT_EQ(LoadConfig(doc, nullptr), -22);
}

TEST_F(ConfigParseTest, HomeTildeNamesTheFile) {
    const char* old = std::getenv("HOME");
    // Copied at once, because the setenv call below may invalidate the pointer. Afterwards "old"
    // serves just to tell whether the variable was set.
    std::string saved = old != nullptr ? old : "";
    // The final slash is removed because the "/" after "~" supplies it; otherwise the result would
    // have two.
    setenv("HOME", (kData.substr(0, kData.size() - 1)).c_str(), 1);
    const char* expanded = ExpandHome(doc, "~/basic.cfg");
    EXPECT_EQ(std::string(expanded), kData + "basic.cfg");
    // An expanded path is a new block from the Document's allocator, and the caller has to release
    // it.
    DocFree(doc, const_cast<char*>(expanded));
    // These compare pointers, not contents: a name that needs no expansion comes back as the same
    // pointer, so there is nothing to free. "~user" is not looked up.
    for (const char* unchanged : {"~", "~user/basic.cfg", "basic.cfg", "/~/x"})
        EXPECT_EQ(ExpandHome(doc, unchanged), unchanged);
    EXPECT_EQ(ExpandHome(doc, nullptr), nullptr);
    EXPECT_TRUE(ConfigFileReadable(doc, "~/basic.cfg"));
    EXPECT_FALSE(ConfigFileReadable(doc, "~/missing.cfg"));
    EXPECT_EQ(LoadConfig(doc, "~/basic.cfg"), 0);
    EXPECT_EQ(cfg(doc, OptShowErrors), 12u);
    unsetenv("HOME");
    // With HOME unset the name stays as written. The string on the right makes this a comparison
    // of contents.
    EXPECT_EQ(ExpandHome(doc, "~/basic.cfg"), std::string("~/basic.cfg"));
    EXPECT_EQ(ExpandHome(doc, "~/x")[0], '~');
    if (old != nullptr) setenv("HOME", saved.c_str(), 1);
}

// A label is the public name of an encoding, such as "utf-8", while a keyword is the word used in
// a configuration, such as "utf8". A number without a name gives "unknown", never a null pointer.
TEST(EncodingNames, LabelsAndKeywords) {
    EXPECT_STREQ(EncodingLabel(EncAscii), "us-ascii");
    EXPECT_STREQ(EncodingLabel(EncUtf8), "utf-8");
    EXPECT_STREQ(EncodingLabel(EncIso2022), "unknown");
    EXPECT_STREQ(EncodingLabel(99), "unknown");
    EXPECT_STREQ(EncodingKeyword(EncUtf8), "utf8");
    EXPECT_STREQ(EncodingKeyword(EncRaw), "raw");
    EXPECT_STREQ(EncodingKeyword(EncodingAuto), "auto");
    EXPECT_STREQ(EncodingKeyword(15), "unknown");
}

// ---- The configuration writer -----------------------------------------------------------------

std::string SinkText(Document* doc, int* result) {
    // The writer's output is collected in memory so that tests can compare it byte by byte.
    Buffer buffer;
    BufferInit(&buffer);
    OutputSink sink;
    InitBufferSink(&sink, &buffer);
    *result = WriteConfigToSink(doc, &sink);
    // Copies the bytes by length, so no terminator is needed, and must come before the buffer is
    // freed.
    std::string text(reinterpret_cast<const char*>(buffer.bp), buffer.length);
    BufferFree(&buffer);
    return text;
}

TEST_F(ConfigParseTest, WriterListsNonDefaultOptions) {
    // A value the writer is not expected to return, so the 0 checked below must come from the
    // call.
    int result = -5;
    EXPECT_EQ(SinkText(doc, &result), "");
    EXPECT_EQ(result, 0);

    // This setting also governs the written text itself: the expected lines end in a plain line
    // feed because of it.
    SetIntValue(doc, OptNewline, NewlineLF);
    SetIntValue(doc, OptIndent, AutoAuto);
    SetIntValue(doc, OptAccessibilityCheck, 2);
    SetIntValue(doc, OptWrap, 100);
    SetBoolValue(doc, OptQuiet, true);
    SetTextValue(doc, OptAltText, "pic");
    // Written as "doctype: strict", since "doctype-mode" has no parser and could not be read back.
    SetIntValue(doc, OptDoctypeMode, DoctypeStrict);
    ASSERT_TRUE(SetOptionFromText(doc, OptNewInlineTags, "foo bar"));
    // Lines follow the order of the table, not the order of the calls above. The accessibility
    // level is written with its full pick text, which the parser accepts by its leading digit.
    const std::string expected =
        "wrap: 100\n"
        "newline: LF\n"
        "doctype: strict\n"
        "alt-text: pic\n"
        "quiet: yes\n"
        "indent: auto\n"
        "new-inline-tags: foo, bar\n"
        "accessibility-check: 2 (Priority 2 Checks)\n";
    EXPECT_EQ(SinkText(doc, &result), expected);
    EXPECT_EQ(result, 0);

    // Read back, every value is the same again.
    const std::string path = TempPath("written.cfg");
    ASSERT_EQ(SaveOptionsToFile(doc, path.c_str()), 0);
    Document* other = NewDocument();
    SetReportFilter(other, CaptureReport);
    ASSERT_EQ(LoadConfig(other, path.c_str()), 0);
    SetIntValue(doc, OptIndentSpaces, 2);  // reading ends with the implications; "indent" auto keeps 2
    // Starts at 1 because id 0 is the placeholder row.
    for (uint32_t id = 1; id < N_PLUME_OPTIONS; ++id) {
        SCOPED_TRACE(option_defs[id].name);
        if (option_defs[id].type == PlumeString) {
            const char* a = cfgStr(doc, id);
            const char* b = cfgStr(other, id);
            EXPECT_EQ(a == nullptr, b == nullptr);
            // The check before covers one text missing; this one keeps null pointers out of the
            // text comparison.
            if (a != nullptr && b != nullptr) {
                EXPECT_STREQ(a, b);
            }
        } else {
            EXPECT_EQ(cfg(doc, id), cfg(other, id));
        }
    }
    // Loading must also declare the tags, not just store the list.
    EXPECT_NE(LookupTag(other, "bar"), nullptr);
    std::remove(path.c_str());
}

TEST_F(ConfigParseTest, WriterUsesNewlineAndStopsAtAValueWithoutWord) {
    SetIntValue(doc, OptDoctypeMode, DoctypeUser);
    SetTextValue(doc, OptDoctype, "-//W3C//DTD HTML 4.01//EN");
    SetIntValue(doc, OptShowErrors, 3);
    // The pick list has just "none" and "alpha". The options set here that come earlier in the
    // table are still written; "vertical-space", id 80, precedes this one, id 85, so three lines
    // appear before the -1.
    SetIntValue(doc, OptSortAttributes, 7);  // no word for 7
    SetBoolValue(doc, OptVerticalSpace, true);
    int result = 0;
    // Lines end in CR LF because "newline" keeps its default. In user mode the identifier is
    // written in quotes, the form that the parser reads back as an identifier.
    EXPECT_EQ(SinkText(doc, &result),
              "doctype: \"-//W3C//DTD HTML 4.01//EN\"\r\n"
              "show-errors: 3\r\n"
              "vertical-space: yes\r\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(WriteConfigFile(doc, "/nonexistent-dir/x.cfg"), -1);
}

}  // namespace
}  // namespace plume
