// Accessibility checks: pages in, Access reports out, at each priority level.
//
// A case names the codes it watches; the findings of those codes must come
// out exactly as listed, in order. An expected entry is a code ("1001") or a
// code with its position ("1001@3:5", line and column).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "access/access.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "print/pprint.h"
#include "document_run.h"
#include "report/localize.h"

namespace plume {
namespace {

using testing::DocumentTest;

// One Access message as CollectAccess saw it. A code of 0 means that the text matched none of the
// catalogue rows from 1001 to 1131, so such a finding counts in findings.size() but cannot satisfy
// a watch list of real codes.
struct Finding {
    uint32_t code;
    uint32_t line;
    uint32_t column;
};

// Where CollectAccess puts its findings. The filter has no context argument, so RunAccess passes
// the destination through this pointer, set just before the parse and back to null just after.
// Messages that arrive while it is null are dropped.
thread_local std::vector<Finding>* collected = nullptr;

// The report filter is handed the finished text, not the code, so the code is found again by
// comparing the text with each catalogue format. That works because an exact match is asked for: a
// format whose arguments had been filled in would no longer match and would give 0. If two rows in
// the range shared one text, the first would win.
uint32_t CodeOfMessage(const char* message) {
    for (size_t i = 0; i < MessageTableRows; ++i) {
        const MessageDef& row = MessageTable[i];
        if (row.code >= 1001 && row.code <= 1131 && strcmp(row.format, message) == 0) return row.code;
    }
    return 0;
}

// Report filter installed by RunAccess. It keeps Access messages in arrival order, which is the
// order the expectations are written in, and ignores other levels. It returns false for every
// message, kept or not.
bool CollectAccess(Document*, int32_t level, uint32_t line, uint32_t column, const char* message) {
    if (level == LevelAccess && collected) collected->push_back({CodeOfMessage(message), line, column});
    return false;
}

// Result of one RunAccess call. It owns copies of everything, so it stays usable after the
// Document is released and its capture buffers are freed.
struct AccessRun {
    std::vector<Finding> findings;
    std::string stream;   // what reached the report stream (the heading, help texts)
    // What ParseStringValue returned.
    int status = 0;

    // The findings whose codes are in `watch`, as "code@line:column" or
    // "code" to match the form of each expectation.
    std::vector<std::string> Watched(const std::vector<uint32_t>& watch, const std::vector<std::string>& like) const {
        // The length of this list doubles as the index of the expectation that the next watched
        // finding will be compared with.
        std::vector<std::string> out;
        for (const Finding& f : findings) {
            // Unwatched findings are skipped before the index moves on, so they never shift the
            // pairing with the expectations.
            if (std::find(watch.begin(), watch.end(), f.code) == watch.end()) continue;
            // The expectation at the same index decides the form. With like = {"1086@2:1",
            // "1130"}, the first watched finding is written with its position and the second as a
            // bare code. Findings beyond the end of the list come out as bare codes, and the
            // longer list then fails the comparison.
            bool withPosition = out.size() < like.size() && like[out.size()].find('@') != std::string::npos;
            std::string s = std::to_string(f.code);
            if (withPosition) s += "@" + std::to_string(f.line) + ":" + std::to_string(f.column);
            out.push_back(s);
        }
        return out;
    }
    // Counts a code wherever it was reported; positions play no part.
    size_t Count(uint32_t code) const {
        return std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.code == code; });
    }
};

// The report stream of a Document writes into one of `captures` until the
// Document is released, so the captures must outlive it.
using Captures = std::list<Buffer>;

// Parses one page with the checks at the given level and gathers both outputs: findings through
// the filter, the remaining report text through a buffer. The Document is neither created nor
// released here, and may be used for several runs in a row. Each run adds a new buffer to
// captures, which the caller frees after releasing the Document.
AccessRun RunAccess(Document* doc, Captures& captures, const std::string& page, uintptr_t level,
                    const std::vector<const char*>& options = {}) {
    AccessRun run;
    SetOptionInt(doc, OptAccessibilityCheck, level);
    SetOptionByKeyText(doc, "newline", "LF");
    // The options are a flat list of key, value, key, value. Testing it + 1 as well stops the loop
    // before a last key without a value, so an odd list never reads past its end. They are applied
    // after the two settings above and can therefore override them.
    for (auto it = options.begin(); it != options.end() && it + 1 != options.end(); it += 2)
        SetOptionByKeyText(doc, *it, *(it + 1));
    // The Document keeps the address of this buffer, so it must not move. A std::list leaves its
    // elements in place when another is appended, whereas a vector could relocate them.
    Buffer& buffer = captures.emplace_back();
    BufferInit(&buffer);
    SetErrorBuffer(doc, &buffer);
    SetReportFilter(doc, CollectAccess);
    // From here to the reset below, findings go into the local run; the pointer must not stay set
    // once this function has returned.
    collected = &run.findings;
    run.status = ParseStringValue(doc, page.c_str());
    collected = nullptr;
    // A buffer that nothing was written to may have a null bp; the empty literal then stands in so
    // that assign gets a real pointer. The bytes are copied, so the result does not depend on the
    // buffer.
    run.stream.assign(reinterpret_cast<const char*>(buffer.bp ? buffer.bp : reinterpret_cast<const uint8_t*>("")),
                      buffer.length);
    return run;
}

// Call this after the Documents that report into these buffers have been released. Clearing the
// list as well makes a second call harmless.
void FreeCaptures(Captures& captures) {
    for (Buffer& buffer : captures) BufferFree(&buffer);
    captures.clear();
}

// The fixture Document with report captures that outlive it.
class AccessTest : public DocumentTest {
protected:
    // The base class goes first: its Documents may still write to their report buffers until they
    // are gone, so the buffers are freed last.
    void TearDown() override {
        DocumentTest::TearDown();
        FreeCaptures(captures);
    }
    // Runs a page on any Document of the test, with the buffer kept in the fixture's list until
    // TearDown.
    AccessRun Check(Document* d, const std::string& page, uintptr_t level,
                  const std::vector<const char*>& options = {}) {
        return RunAccess(d, captures, page, level, options);
    }
    // Shared by all runs of one test; each Check appends a buffer.
    Captures captures;
};

// One row of a table-driven test. The row stores only a pointer to its page, so a page built as a
// std::string must be a named local that lives until RunCases returns.
struct Case {
    const char* name;
    const char* page;
    uintptr_t level;
    // Findings with other codes are ignored, so a row does not have to list everything else its
    // page raises.
    std::vector<uint32_t> watch;
    // Order and number both count; an empty list asserts that none of the watched codes came out.
    std::vector<std::string> expected;
    std::vector<const char*> options = {};   // key, value, ...
};

// Both ends are included: Range(1015, 1020) gives six codes. A start above the end gives an empty
// list.
std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
    std::vector<uint32_t> out;
    for (uint32_t c = from; c <= to; ++c) out.push_back(c);
    return out;
}

// Runs each row on a Document of its own, so nothing carries over from one row to the next. A
// mismatch is reported under the row's name and the remaining rows still run.
void RunCases(testing::CountingAllocator& alloc, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Captures captures;
        Document* d = CreateDocumentWithAllocator(&alloc);
        AccessRun run = RunAccess(d, captures, c.page, c.level, c.options);
        EXPECT_EQ(run.Watched(c.watch, c.expected), c.expected) << c.name << " (level " << c.level << ")";
        // The Document goes before its captures, since it holds the address of a buffer in them.
        ReleaseDocument(d);
        FreeCaptures(captures);
    }
    // Checked once after the last row, so a block left behind by any row fails the test without
    // naming that row.
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}

// The two sides of the alt length limit: in the Images table 151 characters give 1005, while
// exactly 150 give 1001.
const std::string Long150(150, 'x');
const std::string Long151(151, 'x');

// ---- The framework --------------------------------------------------------------------

TEST_F(AccessTest, LevelZeroRunsNothing) {
    // This page has something to find at both of the lower levels: the img gives 1001 at level 1
    // and the blink gives 1085 at level 2. An empty result is therefore due to level 0.
    const char* page = "<html><body><img src=a.png><blink>x</blink></body></html>";
    AccessRun run = Check(doc, page, 0);
    EXPECT_TRUE(run.findings.empty());
    EXPECT_EQ(run.stream.find("Accessibility Checks"), std::string::npos);
}

// Parses the same page into two Documents, one of them with the checks on, and compares the tree
// dumps. The checks may read the tree but must not alter it.
TEST_F(AccessTest, ChecksLeaveTheTreeAsParsed) {
    // The page mixes many constructs that the checks look at, such as headings, emphasis, spans,
    // preformatted art, a sound link and form fields, so that many of them get a chance to disturb
    // the tree.
    const char* page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
        "<html><head><title>t</title></head><body bgcolor=black text=navy>"
        "<h1>a</h1><h3>b</h3><p><strong>s</strong></p><img src=x.gif ismap>"
        "<table><tr><th rowspan=2>h</th><td>d</td></tr></table><pre>\n\n\n\n\n\n\nart</pre>"
        "<a href=s.wav>sound</a><form><label>l</label><input type=image></form></body></html>";
    std::string plain = testing::RunDocument(doc, page).tree;
    Document* checked = NewDocument();
    AccessRun run = Check(checked, page, 3);
    // Without this the comparison could pass simply because no check had run.
    EXPECT_FALSE(run.findings.empty());
    EXPECT_EQ(testing::DumpDocument(checked), plain);
}

// The heading goes to the report stream rather than through the findings, so it is looked for in
// the captured text.
TEST_F(AccessTest, HeadingIsWrittenAtEveryLevelButNotWhenQuiet) {
    for (uintptr_t level : {1u, 2u, 3u, 5u}) {
        Document* d = NewDocument();
        AccessRun run = Check(d, "<p>x</p>", level);
        // Position 0 means that the heading is the very first thing written, including its leading
        // newline.
        EXPECT_EQ(run.stream.find("\nAccessibility Checks: Version 0.1\n\n"), 0u) << level;
    }
    // Quiet silences the heading alone; the findings still reach the filter.
    AccessRun quiet = Check(doc, "<p>x</p>", 3, {"quiet", "yes"});
    EXPECT_EQ(quiet.stream.find("Accessibility Checks"), std::string::npos);
    EXPECT_FALSE(quiet.findings.empty());
}

// Level 5 is accepted and still writes the heading, but a page with faults for several levels
// yields no findings. The level is thus not treated as "this priority or higher" beyond 3.
TEST_F(AccessTest, LevelAboveThreeOpensNoGate) {
    AccessRun run = Check(doc, "<img src=a.gif><blink>x</blink><table></table><frameset></frameset>", 5);
    EXPECT_TRUE(run.findings.empty());
    EXPECT_NE(run.stream.find("Accessibility Checks: Version 0.1"), std::string::npos);
}

TEST_F(AccessTest, FindingsMakeTheStatusOneAndSetTheSummaryBit) {
    AccessRun run = Check(doc, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><img src=a.png>", 1);
    EXPECT_EQ(run.Count(1001), 1u);
    // The Document's own counter must agree with what the filter saw, which holds because
    // CollectAccess keeps every Access message it is given.
    EXPECT_EQ(AccessWarningCount(doc), static_cast<int32_t>(run.findings.size()));
    // The top bit of accessFlags is set once a run has had findings.
    EXPECT_NE(doc->accessFlags & 0x80000000u, 0u);
}

TEST(AccessFramework, DriverChecksAtEachLevel) {
    testing::CountingAllocator alloc;
    // The pages built from this doctype differ in one detail each, so a change in 1038 can be put
    // down to the font element or the rel attribute. They are named strings because the rows keep
    // only their c_str() pointers.
    const char* strictDoctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">";
    std::string lowerPublic = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>x";
    std::string systemOnly = "<!DOCTYPE html SYSTEM \"about:legacy-compat\"><p>x";
    std::string styled = std::string(strictDoctype) + "<p><font>x</font>";
    std::string unstyled = std::string(strictDoctype) + "<p>x";
    std::string relStyle = std::string(strictDoctype) + "<p rel=StyleSheet>x";
    // The same page often appears at two levels to show where a code starts: 1085 and 1037 need
    // level 2, while 1001 comes at level 1 and is not repeated at level 2. In the last row the
    // blank style is passed over; the b element sits at 2:19 because the p before it fills columns
    // 1 to 18.
    std::vector<Case> cases = {
        {"img without alt, level 1", "<img src=a.png>", 1, {1001}, {"1001"}},
        {"img without alt, level 2 adds nothing for it", "<img src=a.png>", 2, {1001}, {"1001"}},
        {"blink below level 2", "<blink>x</blink>", 1, {1085}, {}},
        {"blink at level 2", "<blink>x</blink>", 2, {1085}, {"1085@1:1"}},
        {"lower-case html PUBLIC", lowerPublic.c_str(), 2, {1037}, {}},
        {"SYSTEM identifier only", systemOnly.c_str(), 2, {1037}, {"1037"}},
        {"no doctype, level 1", "<p>x", 1, {1037}, {}},
        {"no doctype, level 2", "<p>x", 2, {1037}, {"1037"}},
        {"one font element is styling", styled.c_str(), 2, {1038}, {}},
        {"nothing styled", unstyled.c_str(), 2, {1038}, {"1038"}},
        {"nothing styled, level 1", unstyled.c_str(), 1, {1038}, {}},
        {"rel stylesheet, any case", relStyle.c_str(), 2, {1038}, {}},
        {"style attributes, one each", "<p style='color:red'>a</p>\n<p style=' '>b</p><b style=x>c</b>", 1,
         {1067}, {"1067@1:1", "1067@2:19"}},
    };
    RunCases(alloc, cases);
}

// ---- Text operations -------------------------------------------------------------------

TEST(AccessText, FileExtension) {
    // Inputs and the extension expected for each, with the dot included. When there is none the
    // result is an empty string, also for a null text.
    struct {
        const char* text;
        const char* extension;
    } cases[] = {
        {"", ""},
        {nullptr, ""},
        {"a.gif", ".gif"},
        {"dir/a.b.JPEG", ".JPEG"},
        {".gif", ""},               // the first character is never examined
        {"a.d/file", ""},           // a directory stops the search
        {"a.d\\file", ""},
        {"file", ""},
        {"x.", "."},
        {"x.abcdefghijklmnopqrstuvwxyz", ".abcdefghijklmnopqr"},   // cut to 19 bytes
    };
    for (const auto& c : cases) {
        char extension[AccessExtensionSize];
        // Filling the array with a non-zero byte exposes a result that was not written or not
        // terminated; a zeroed array would hide both.
        memset(extension, 'Z', sizeof extension);
        // A null text is printed as a word, because streaming a null char pointer is not allowed.
        EXPECT_STREQ(FileExtension(c.text, extension), c.extension) << (c.text ? c.text : "null");
    }
}

TEST(AccessText, NumbersSaturate) {
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so "  +42px" gives 42. Text without a number gives 0, and values too large for 32
    // bits stop at the nearest limit instead of wrapping.
    struct {
        const char* value;
        int32_t number;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"abc", 0}, {"  +42px", 42}, {"-5", -5}, {"150", 150},
        {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(AccessNumber(c.value), c.number) << (c.value ? c.value : "null");
}

TEST(AccessText, WhiteTextAndVisibleValues) {
    // No Document is created in this test, so the character classes are set up directly before the
    // text functions are used.
    InitCharClasses();
    EXPECT_TRUE(IsWhiteText(nullptr));
    EXPECT_TRUE(IsWhiteText(""));
    EXPECT_TRUE(IsWhiteText(" \t\r\n"));
    EXPECT_FALSE(IsWhiteText(" x "));
    // Zeroed, so value is null: an attribute written without a value, as opposed to one with an
    // empty or blank text.
    AttrValue attr{};
    EXPECT_FALSE(HasVisibleValue(nullptr));
    EXPECT_FALSE(HasVisibleValue(&attr));   // valueless
    char blank[] = "  ", text[] = "a";
    attr.value = blank;
    EXPECT_FALSE(HasVisibleValue(&attr));
    attr.value = text;
    EXPECT_TRUE(HasVisibleValue(&attr));
}

// A text node of 1000 bytes comes back as its first 127, and a null node as an empty string rather
// than a null pointer.
TEST_F(AccessTest, NodeTextIsBoundedToItsWorkArea) {
    std::string big(1000, 'q');
    ParseStringValue(doc, ("<p>" + big + "</p>").c_str());
    Node* body = FindBodyElement(doc);
    ASSERT_NE(body, nullptr);
    // The body's first child is the p, and the p's first child is its text.
    Node* text = body->firstChild->firstChild;
    ASSERT_TRUE(IsTextNode(text));
    EXPECT_EQ(std::string(AccessNodeText(doc, text)), std::string(127, 'q'));
    EXPECT_STREQ(AccessNodeText(doc, nullptr), "");
}

TEST(AccessText, ColoursAndContrast) {
    uint8_t rgb[3];
    ASSERT_TRUE(ReadAccessColour("navy", rgb));
    // The three channels are packed into one number so that a single comparison covers them: red
    // and green 0, blue 128.
    EXPECT_EQ(rgb[0] + rgb[1] * 256 + rgb[2] * 65536, 128 * 65536);
    ASSERT_TRUE(ReadAccessColour("e", rgb));   // the first name holding it: "silver"
    EXPECT_EQ(rgb[0], 128);
    // Hex digits may be in either case, unlike the colour names. Exactly six are needed: five,
    // seven or a non-hex digit make the read fail.
    ASSERT_TRUE(ReadAccessColour("#FFfF00", rgb));
    EXPECT_TRUE(rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 0);
    EXPECT_FALSE(ReadAccessColour("Navy", rgb));   // names are case-sensitive
    EXPECT_FALSE(ReadAccessColour("#12345", rgb));
    EXPECT_FALSE(ReadAccessColour("#GG0000", rgb));
    EXPECT_FALSE(ReadAccessColour("#1234567", rgb));
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, navy[3] = {0, 0, 128},
                  yellow[3] = {255, 255, 0};
    EXPECT_TRUE(HasSufficientContrast(black, white));
    // Black and navy differ by 128 in the blue channel alone, which is too little. Yellow and
    // white, further down, differ by a full 255 but again in blue alone, and fail too.
    EXPECT_FALSE(HasSufficientContrast(black, navy));
    EXPECT_TRUE(HasSufficientContrast(yellow, navy));    // brightness 225 vs 14, difference 637
    EXPECT_FALSE(HasSufficientContrast(yellow, white));
}

// ---- Tables of the module ------------------------------------------------------------------

TEST(AccessTables, EveryCatalogueCodeHasItsLevel) {
    // The count is pinned, so adding or removing a row has to be matched here.
    EXPECT_EQ(AccessCodeLevelCount, 120u);
    for (size_t i = 0; i < AccessCodeLevelCount; ++i) {
        const AccessCodeLevel& row = AccessCodeLevels[i];
        EXPECT_NE(FindMessageFormat(row.code), nullptr) << row.code;
        EXPECT_TRUE(row.level >= 1 && row.level <= 3) << row.code;
        EXPECT_LT(row.check, AccessCheckCount) << row.code;
        // The lookup key is the pair of code and check. A second row with the same pair would
        // never be found, since the lookup would return the earlier one, and comparing addresses
        // reveals that.
        EXPECT_EQ(FindAccessCodeLevel(row.code, row.check), &row) << "row " << i << " repeated";
    }
    // Every accessibility text of the catalogue but four is raised by some check.
    for (uint32_t code = 1001; code <= 1131; ++code) {
        // Numbers in the range that have no catalogue text are gaps and are passed over.
        if (FindMessageFormat(code) == nullptr) continue;
        bool raised = false;
        for (size_t i = 0; i < AccessCodeLevelCount; ++i) raised |= AccessCodeLevels[i].code == code;
        bool unused = code == 1047 || code == 1103 || code == 1104 || code == 1105;
        // The equality works both ways: a text that no check raises fails, and so does a row for
        // one of the four listed as unused.
        EXPECT_EQ(raised, !unused) << code;
    }
    // Here the code alone would not be enough: 1050 belongs to level 3 when the table content
    // check raises it and to level 1 when the header check does.
    EXPECT_EQ(FindAccessCodeLevel(1050, AccessCheckTableContent)->level, 3u);
    EXPECT_EQ(FindAccessCodeLevel(1050, AccessCheckTableHeaders)->level, 1u);
    EXPECT_EQ(FindAccessCodeLevel(1024, AccessCheckAsciiArt)->level, 2u);
}

TEST(AccessTables, DispatchAndNameTables) {
    // Sizes are pinned, so a change to one of these tables must be repeated here.
    EXPECT_EQ(AccessDispatchRowCount, 43u);
    for (size_t i = 0; i < AccessDispatchRowCount; ++i) {
        // Getting the same row back by its tag id shows that no id occurs twice. A tag without a
        // row, such as TagDiv below, gives null.
        EXPECT_EQ(FindAccessDispatchRow(AccessDispatchRows[i].tagId), &AccessDispatchRows[i]) << i;
        EXPECT_NE(AccessDispatchRows[i].checks[0], nullptr) << i;
    }
    EXPECT_EQ(FindAccessDispatchRow(TagDiv), nullptr);
    EXPECT_EQ(AccessImageExtensionCount, 13u);
    EXPECT_EQ(AccessPageExtensionCount, 10u);
    EXPECT_EQ(AccessSoundExtensionCount, 6u);
    EXPECT_EQ(AccessMultimediaExtensionCount, 18u);
    EXPECT_EQ(AccessColourCount, 16u);
    // The sound codes run in step with the table: row 0 has 1015 and row 5 has 1020. The link
    // tests rely on this with Range(1015, 1020).
    for (size_t i = 0; i < AccessSoundExtensionCount; ++i)
        EXPECT_EQ(AccessSoundExtensions[i].code, 1015 + i);
    // Extensions are compared without regard to case, and an empty one matches nothing.
    EXPECT_TRUE(IsListedExtension(".JPG", AccessImageExtensions, AccessImageExtensionCount));
    EXPECT_FALSE(IsListedExtension("", AccessImageExtensions, AccessImageExtensionCount));
    EXPECT_EQ(SoundExtensionCode(".Wav"), 1015u);
    // An extension that is not in the sound table gives 0 rather than a code.
    EXPECT_EQ(SoundExtensionCode(".mp3"), 0u);
}

// ---- Images, maps and links ---------------------------------------------------------------------

TEST(AccessElements, Images) {
    testing::CountingAllocator alloc;
    // The codes about alternative text; each row that watches them expects at most one.
    std::vector<uint32_t> alt = {1001, 1002, 1003, 1004, 1005};
    // The codes about long descriptions: 1008 when there is neither a longdesc nor a d-link, 1009
    // when only the longdesc is there, 1010 when only the d-link is there, and none when both are.
    std::vector<uint32_t> desc = {1008, 1009, 1010};
    std::string alt150 = "<img src=a.png alt=\"" + Long150 + "\">";
    std::string alt151 = "<img src=a.png alt=\"" + Long151 + "\">";
    // Some rows fix which rule wins: "photo.gif" is both a file name and a placeholder word, and
    // gives 1002, not 1004. Images 10 high and 200 wide, or 5 high and 3 wide, pass as bullets or
    // rules and need no description, but 10 by 100 does. A longdesc of one character counts as
    // missing. The row "img check order" watches the whole code range and so pins the order in
    // which the checks run on an img.
    std::vector<Case> cases = {
        {"good alt", "<img src=a.png alt=\"Company logo\">", 1, alt, {}},
        {"valueless alt", "<img src=a.png alt>", 1, alt, {"1001"}},
        {"alt with photo", "<img src=a.png alt=\"a photo of me\">", 1, alt, {"1004"}},
        {"alt is a file name", "<img src=a.png alt=\"logo.GIF\">", 1, alt, {"1002"}},
        {"alt ends in bytes", "<img src=a.png alt=\"12 kbytes\">", 1, alt, {"1003"}},
        {"file name first", "<img src=a.png alt=\"photo.gif\">", 1, alt, {"1002"}},
        {"alt too long", alt151.c_str(), 1, alt, {"1005"}},
        {"alt of exactly 150 is no alt", alt150.c_str(), 1, alt, {"1001"}},
        {"alt holding object only", "<img src=a.png alt=\"an object\">", 1, alt, {"1001"}},
        {"case-sensitive placeholder test", "<img src=a.png alt=\"Photo\">", 1, alt, {}},
        {"no longdesc, no d-link", "\n  <img src=a.png alt=x>", 1, desc, {"1008@2:3"}},
        {"bullet image", "<img src=a.png alt=x height=10 width=200>", 1, desc, {}},
        {"rule image, narrow", "<img src=a.png alt=x height=5 width=3>", 1, desc, {}},
        {"short but neither wide nor narrow", "<img src=a.png alt=x height=10 width=100>", 1, desc, {"1008"}},
        {"bullet with a longdesc", "<img src=a.png alt=x height=10 width=200 longdesc=d.html>", 1, desc, {"1009"}},
        {"longdesc of one character", "<img src=a.png alt=x longdesc=d>", 1, desc, {"1008"}},
        {"longdesc without d-link", "<img src=a.png alt=x longdesc=d.html>", 1, desc, {"1009"}},
        {"d-link right after", "<p><img src=a.png alt=x><a href=d.html>d</a>", 1, desc, {"1010"}},
        {"d-link after blank text", "<p>\n<img src=a.png alt=x> <a href=d.html>D</a>", 1, desc, {"1010@2:1"}},
        {"d-link after a link and text", "<p><img src=a.png alt=x><a href=b>b</a> <a href=d.html>D</a>", 1, desc,
         {"1010"}},
        {"d-link and longdesc", "<p><img src=a.png alt=x longdesc=d.html><a href=d.html>d</a>", 1, desc, {}},
        {"not a d-link", "<p><img src=a.png alt=x><a href=d.html>dd</a>", 1, desc, {"1008"}},
        {"server-side map", "<img src=a.png alt=x ismap>", 1, {1025, 1092}, {"1092", "1025"}},
        {"animated gif", "<img src=a.GIF alt=x>", 1, {1084}, {"1084"}},
        {"png does not flicker", "<img src=a.png alt=x>", 1, {1084}, {}},
        {"img check order", "<img src=a.gif>", 1, Range(1001, 1131), {"1084", "1028", "1001", "1008"}},
        {"image button", "<form><input type=IMAGE src=b.png></form>", 1, {1012}, {"1012"}},
        {"image button with alt", "<form><input type=image alt=Go></form>", 1, {1012}, {}},
        {"image button with blank alt", "<form><input type=image alt=\" \"></form>", 1, {1012}, {"1012"}},
    };
    RunCases(alloc, cases);
}

// An empty alt marks an image or area that is to be skipped: it is
// alternative text, so the lexer must keep it as an empty value.
TEST_F(AccessTest, EmptyAltCountsAsAlternativeText) {
    // One empty alt on an img and one on an area, so that both 1001 and 1022 are covered by a
    // single parse.
    AccessRun run = Check(doc, "<p><img src=a.png alt=\"\"></p><map name=m><area href=a.html alt=\"\"></map>", 1);
    Node* body = FindBodyElement(doc);
    ASSERT_NE(body, nullptr);
    // Guarded against an empty body, so that a wrong tree fails the assertion below instead of
    // crashing the test.
    Node* img = body->firstChild ? body->firstChild->firstChild.get() : nullptr;
    ASSERT_TRUE(img && img->tag && img->tag->id == TagImg);
    // The attribute must be present with a non-null value. An alt written without a value has a
    // null one and does get 1001, as the Images table shows, so the difference between empty and
    // null must survive the parse.
    const AttrValue* alt = NodeAttrById(img, AttrAlt);
    ASSERT_NE(alt, nullptr);
    ASSERT_NE(alt->value, nullptr);  // a quoted empty value is an empty text
    EXPECT_EQ(run.Count(1001), 0u);
    EXPECT_EQ(run.Count(1022), 0u);
}

TEST(AccessElements, MapsAndAreas) {
    testing::CountingAllocator alloc;
    // Two areas and no text link to either target, so at level 3 both are reported, each at the
    // position of the map.
    const char* map = "<map name=m><area href=a.html alt=A><area href=b.html alt=B></map>";
    // The page links to b.html and A.html while the areas point to b.html and a.html. The first
    // pair matches; the second differs in case, which leaves a single 1027.
    std::string linked = std::string("<p><a href=b.html>B</a><a href=A.html>A</a></p>") + map;
    // The target names are matched in any case: _Blank gives 1100 and _NEW gives 1099, both from
    // level 2 on. Missing text links are a matter for level 3.
    std::vector<Case> cases = {
        {"area without alt", "<map name=m><area href=a.html></map>", 1, {1022}, {"1022"}},
        {"area target, level 1", "<map name=m><area alt=x target=_blank></map>", 1, {1099, 1100}, {}},
        {"area target _blank", "<map name=m><area alt=x target=_Blank></map>", 2, {1099, 1100}, {"1100"}},
        {"area target _new", "<map name=m><area alt=x target=_NEW></map>", 2, {1099, 1100}, {"1099"}},
        {"map without text links, level 2", map, 2, {1027}, {}},
        {"map without text links", map, 3, {1027}, {"1027@1:1", "1027@1:1"}},
        {"map links compared byte for byte", linked.c_str(), 3, {1027}, {"1027"}},
    };
    RunCases(alloc, cases);
}

TEST(AccessElements, Links) {
    testing::CountingAllocator alloc;
    std::vector<uint32_t> text = {1122, 1123, 1124, 1125};
    // One character over the limit of 60 for link text; the string after it sits exactly on the
    // limit and passes.
    std::string longText = "<a href=x.html>" + std::string(61, 'w') + "</a>";
    std::string sixty = "<a href=x.html>" + std::string(60, 'w') + "</a>";
    // Link phrases are case-sensitive, so "Click here" passes where "click here" gives 1125, while
    // file extensions are not, so song.AIFF still gives 1017. A transcript is recognised by text
    // right after the link: in the song.au row that text is a single blank, and the x inside the
    // following b element does not count.
    std::vector<Case> cases = {
        {"more", "<a href=x.html>more</a>", 2, text, {}},
        {"Go", "<a href=x.html>Go</a>", 2, text, {"1122"}},
        {"click here", "<a href=x.html>click here</a>", 2, text, {"1125"}},
        {"Click here is just text", "<a href=x.html>Click here</a>", 2, text, {}},
        {"short, level 1", "<a href=x.html>Go</a>", 1, text, {}},
        {"too long", longText.c_str(), 2, text, {"1124"}},
        {"sixty is fine", sixty.c_str(), 2, text, {}},
        {"no link text", "<p><a name=top></a>x</p>", 2, text, {"1123"}},
        {"sound without transcript", "<a href=song.wav>Song</a>", 1, Range(1015, 1020), {"1015"}},
        {"sound in upper case", "<a href=song.AIFF>Song</a>", 1, Range(1015, 1020), {"1017"}},
        {"sound with transcript", "<p><a href=song.rm>Song</a> lyrics follow", 1, Range(1015, 1020), {}},
        {"sound with blank text after", "<p><a href=song.au>Song</a> <b>x</b>", 1, Range(1015, 1020), {"1016"}},
        {"multimedia", "<a href=clip.MPEG>Clip</a>", 1, {1026}, {"1026"}},
        {"target _new", "<a href=x.html target=_new>page</a>", 2, {1099, 1100}, {"1099"}},
        {"target _blank", "<a href=x.html target=_blank>page</a>", 2, {1099, 1100}, {"1100"}},
        {"target, level 1", "<a href=x.html target=_blank>page</a>", 1, {1099, 1100}, {}},
    };
    RunCases(alloc, cases);
}

// ---- Objects and frames ---------------------------------------------------------------------

TEST(AccessElements, ProgrammaticObjects) {
    testing::CountingAllocator alloc;
    std::vector<uint32_t> all = Range(1001, 1131);
    // These fragments have no doctype, no styling and an empty head, which would add 1037, 1038
    // and 1128 at level 2. Leaving those three out lets the level 2 row list just what the applet
    // causes.
    std::vector<uint32_t> pageWide;   // all but the findings about the page as a whole
    for (uint32_t code : all)
        if (code != 1037 && code != 1038 && code != 1128) pageWide.push_back(code);
    // The rows that watch a wide range also fix the order of the findings. For the applet, level 2
    // puts 1106 in front of the six findings of level 1 and leaves the rest unchanged. An img with
    // an empty alt is enough as alternative content for an object.
    std::vector<Case> cases = {
        {"applet without alternative", "<p><applet code=a.class></applet>", 2, pageWide,
         {"1106", "1075", "1069", "1090", "1083", "1029", "1013"}},
        {"applet at level 1", "<p><applet code=a.class></applet>", 1, all,
         {"1075", "1069", "1090", "1083", "1029", "1013"}},
        {"applet with text", "<p><applet code=a.class>A clock</applet>", 1, {1013}, {}},
        {"applet with alt", "<p><applet code=a.class alt=Clock></applet>", 1, {1013}, {}},
        {"applet with blank text", "<p><applet code=a.class> </applet>", 1, {1013}, {"1013"}},
        {"object without content", "<p><object data=a.swf></object>", 1, all,
         {"1073", "1071", "1089", "1081", "1030", "1014"}},
        {"object with text", "<p><object data=a.swf>A movie</object>", 1, {1014}, {}},
        {"object with an img alt", "<p><object data=a.swf><img src=a.png alt=\"\"></object>", 1, {1014}, {}},
        {"script without noscript", "<script>x=1</script><p>y", 1, Range(1023, 1100),
         {"1070", "1072", "1088", "1080", "1031", "1023"}},
        {"script with noscript", "<p><script>x=1</script><noscript>No script</noscript>", 1, {1023}, {}},
        {"embed of multimedia", "<p><embed src=a.swf>", 1, all, {"1026", "1074", "1091", "1082"}},
        {"embed of something else", "<p><embed src=a.txt>", 1, {1026}, {}},
    };
    RunCases(alloc, cases);
}

TEST(AccessElements, Frames) {
    testing::CountingAllocator alloc;
    // 1021 concerns frames without long descriptions, 1076 to 1078 the noframes content, and 1079
    // an anchor placed directly in the frameset.
    std::vector<uint32_t> frames = {1021, 1076, 1077, 1078, 1079};
    std::vector<uint32_t> titles = {1116, 1117, 1118};
    // Each frame is on a line of its own, so the expected 4:1 shows that 1021 is raised at the
    // third frame and not at the frameset.
    const char* threeFrames =
        "<frameset cols=\"*,*,*\">\n<frame src=a.html title=a>\n<frame src=b.html title=b>\n"
        "<frame src=c.html title=c>\n<noframes><body><p>See <a href=a.html>a</a></p></body></noframes></frameset>";
    // Four frames of which three have a longdesc; the one without is not enough for 1021.
    const char* fourWithLongdesc =
        "<frameset><frame title=a longdesc=a.html><frame title=b longdesc=b.html>"
        "<frame title=c longdesc=c.html><frame title=d><noframes><p>x</p></noframes></frameset>";
    // The second row shows that the level 1 finding 1021 also comes out at level 2. The title rows
    // separate three states: no title gives 1116, an empty or valueless one 1117, a blank one
    // 1118. For 1068 the extension of src decides, in any case: an image is reported, while CGI
    // and shtml pages are not.
    std::vector<Case> cases = {
        {"three frames without longdesc", threeFrames, 1, frames, {"1021@4:1"}},
        {"three frames at level 1 only", threeFrames, 2, {1021}, {"1021@4:1"}},
        {"enough long descriptions", fourWithLongdesc, 1, frames, {}},
        {"frameset without noframes", "<frameset><frame src=a.html title=a></frameset>", 1, frames, {"1076@1:1"}},
        {"browser notice", "<frameset><frame src=a.html title=a><noframes><body><p>Your browser has no frames</p>"
                           "</body></noframes></frameset>", 1, frames, {"1078"}},
        {"empty noframes", "<frameset><frame src=a.html title=a>\n<noframes></noframes></frameset>", 1, frames,
         {"1077@2:1"}},
        {"anchor inside the frameset", "<frameset><a href=x.html>x</a><frame src=a.html title=a>"
                                       "<noframes><p>x</p></noframes></frameset>", 1, frames, {"1079"}},
        {"frame without title", "<frameset><frame src=a.html><noframes><p>x</noframes></frameset>", 1, titles,
         {"1116"}},
        {"frame with empty title", "<frameset><frame title=\"\"><noframes><p>x</noframes></frameset>", 1, titles,
         {"1117"}},
        {"frame with valueless title", "<frameset><frame title><noframes><p>x</noframes></frameset>", 1, titles,
         {"1117"}},
        {"frame with blank title", "<frameset><frame title=\" \"><noframes><p>x</noframes></frameset>", 1, titles,
         {"1118"}},
        {"frame of an image", "<frameset><frame src=a.jpg title=a><noframes><p>x</noframes></frameset>", 1, {1068},
         {"1068"}},
        {"frame of a script page", "<frameset><frame src=a.CGI title=a><noframes><p>x</noframes></frameset>", 1,
         {1068}, {}},
        {"iframe of an image", "<p><iframe src=a.png></iframe>", 1, {1068}, {"1068"}},
        {"iframe of a page", "<p><iframe src=a.shtml></iframe>", 1, {1068}, {}},
    };
    RunCases(alloc, cases);
}

// The page nests one frameset in another. The anchor leaves a bit in accessFlags that the first
// report has to clear, or the inner frameset would report the same anchor again.
TEST_F(AccessTest, AnchorInFramesetIsReportedOnce) {
    AccessRun run = Check(doc, "<frameset><a href=x.html>x</a><frameset></frameset><noframes><p>x</p></noframes>"
                               "</frameset>", 1);
    EXPECT_EQ(run.Count(1079), 1u);   // the inner frameset finds the bit cleared
    EXPECT_EQ(doc->accessFlags & AccessAnchorInFrameset, 0u);
}

// Nothing of a run survives to the next parse of the same Document.
TEST_F(AccessTest, EachParseStartsAfresh) {
    // Two frames stay below the three at which 1021 is raised. If the frame count survived the
    // first parse, the second would bring it to four and the code would appear.
    const char* twoFrames = "<frameset><frame title=a><frame title=b><noframes><p>x</p></noframes></frameset>";
    EXPECT_EQ(Check(doc, twoFrames, 1).Count(1021), 0u);
    EXPECT_EQ(Check(doc, twoFrames, 1).Count(1021), 0u);
    // The opposite danger: a table without headers gets 1050 only while the scan count is fresh,
    // so a count left over from the first parse would make the second finding vanish.
    const char* noHeads = "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>";
    EXPECT_EQ(Check(doc, noHeads, 1).Count(1050), 1u);
    EXPECT_EQ(Check(doc, noHeads, 1).Count(1050), 1u);
    // The links gathered during a run are gone afterwards; the next parse must not match areas
    // against them.
    EXPECT_EQ(doc->accessState.anchorHrefs, nullptr);
}

TEST_F(AccessTest, ManyImageMapsOnALargePage) {
    // Each of the 3000 maps has one area with a target of its own. All links come after the maps,
    // so an area can be judged only when the links of the whole page are known.
    std::string page;
    for (int i = 0; i < 3000; ++i)
        page += "<map name=m" + std::to_string(i) + "><area alt=x href=a" + std::to_string(i) + ".html></map>";
    // Links go to the even targets alone, a0, a2 and so on, which leaves the 1500 odd ones without
    // a text link.
    for (int i = 0; i < 3000; i += 2) page += "<a href=a" + std::to_string(i) + ".html>link</a>";
    AccessRun run = Check(doc, page, 3);
    EXPECT_EQ(run.Count(1027), 1500u);
}

// ---- Tables and forms ------------------------------------------------------------------------

TEST(AccessElements, Tables) {
    testing::CountingAllocator alloc;
    std::vector<uint32_t> headers = {1050, 1051, 1052};
    const char* columnHeads = "<table><tr><th>Name</th><th>Age</th></tr><tr><td>a</td><td>1</td></tr></table>";
    // The leading newline puts the table at 2:1, which the position in the expectation relies on.
    const char* noHeads = "\n<table><tr><td>a</td><td>1</td></tr><tr><td>b</td><td>2</td></tr></table>";
    // The third row has no th, so the row headers are incomplete and 1052 is expected.
    const char* rowHeadsPartial =
        "<table><tr><th>a</th><td>1</td></tr><tr><th>b</th><td>2</td></tr><tr><td>c</td><td>3</td></tr></table>";
    // The first row has two th and then a td, so the column headers are incomplete and 1051 is
    // expected.
    const char* columnHeadsPartial =
        "<table><tr><th>a</th><th>b</th><td>1</td></tr><tr><td>c</td><td>3</td><td>3</td></tr></table>";
    const char* rowHeads = "<table><tr><th>a</th><td>1</td></tr><tr><th>b</th><td>2</td></tr></table>";
    // Two tables on one page show what carries over from one table to the next within a single
    // parse.
    std::string twoTables = std::string(noHeads) + noHeads;
    std::string headsThenNone = std::string(columnHeads) + noHeads;
    const char* caption = "<table summary=\"Ages\"><caption>Ages</caption><tr><th>a</th></tr><tr><th>b</th></tr></table>";
    // A span counts by its leading number, so colspan " 3x" is a spanning header while a span of 1
    // is not. The literal-attributes rows are paired with rows without that option: kept blanks
    // lead to 1059 or 1064, trimmed ones to the codes for empty values, 1058 or 1063. An abbr is
    // demanded for the long header text, and an empty one is reported even when the text is as
    // short as "Rain".
    std::vector<Case> cases = {
        {"first row all th with text", columnHeads, 1, headers, {}},
        {"first table without th", noHeads, 1, headers, {"1050@2:1"}},
        {"only some rows with headers", rowHeadsPartial, 1, headers, {"1052"}},
        {"first row mixes th and td", columnHeadsPartial, 1, headers, {"1051"}},
        {"row headers", rowHeads, 1, headers, {}},
        // The scan count runs over the whole page: only the scans of the first
        // table total two.
        {"second table without th", twoTables.c_str(), 1, headers, {"1050"}},
        // The header flags are never cleared either: after a table with
        // column headers, a table without any gets no 1050.
        {"headed table, then one without", headsThenNone.c_str(), 1, headers, {}},
        {"row-spanning header", "<table><tr><th rowspan=2>a</th><td>1</td></tr><tr><td>2</td></tr></table>", 1,
         {1053, 1054}, {"1054"}},
        {"column-spanning header", "<table><tr><th colspan=\" 3x\">a</th></tr><tr><td>1</td></tr></table>", 1,
         {1053, 1054}, {"1053"}},
        {"spans of one", "<table><tr><th colspan=1 rowspan=1>a</th></tr></table>", 1, {1053, 1054}, {}},
        {"caption missing", noHeads, 2, {1061}, {"1061"}},
        {"caption missing, level 1", noHeads, 1, {1061}, {}},
        {"caption present", caption, 3, {1061, 1057}, {}},
        {"blank caption", "<table summary=s><caption> </caption><tr><td>a</td></tr></table>", 2, {1061}, {"1061"}},
        {"summary missing", noHeads, 3, Range(1057, 1060), {"1057"}},
        {"summary missing, level 2", noHeads, 2, Range(1057, 1060), {}},
        {"summary empty", "<table summary=\"\"><tr><td>a</td></tr></table>", 3, Range(1057, 1060), {"1058"}},
        {"summary valueless", "<table summary><tr><td>a</td></tr></table>", 3, Range(1057, 1060), {"1058"}},
        // White space is trimmed from most values, which leaves them empty.
        {"summary blank", "<table summary=\"  \"><tr><td>a</td></tr></table>", 3, Range(1057, 1060), {"1058"}},
        {"summary blank, literal", "<table summary=\"  \"><tr><td>a</td></tr></table>", 3, Range(1057, 1060),
         {"1059"}, {"literal-attributes", "yes"}},
        {"summary placeholder", "<table summary=\"Table SUMMARY\"><tr><td>a</td></tr></table>", 3,
         Range(1057, 1060), {"1060"}},
        {"empty table, level 3", "<table></table>", 3, Range(1050, 1061), {"1050"}},
        {"one row", "<table summary=s><tr><td>a</td></tr></table>", 2, {1055}, {"1055"}},
        {"two rows", noHeads, 2, {1055}, {}},
        {"header cells seen", columnHeads, 2, {1056}, {"1056"}},
        {"long header text", "<table><tr><th>Average yearly rainfall</th></tr></table>", 3, Range(1062, 1064),
         {"1062"}},
        {"long header abbreviated", "<table><tr><th abbr=Rain>Average yearly rainfall</th></tr></table>", 3,
         Range(1062, 1064), {}},
        {"empty abbr", "<table><tr><th abbr=\"\">Average yearly rainfall</th></tr></table>", 3, Range(1062, 1064),
         {"1063"}},
        {"blank abbr", "<table><tr><th abbr=\" \">Rain</th></tr></table>", 3, Range(1062, 1064), {"1063"}},
        {"blank abbr, literal", "<table><tr><th abbr=\" \">Rain</th></tr></table>", 3, Range(1062, 1064), {"1064"},
         {"literal-attributes", "yes"}},
        {"header cell, level 2", "<table><tr><th>Average yearly rainfall</th></tr></table>", 2, Range(1062, 1064),
         {}},
    };
    RunCases(alloc, cases);
}

// The caption's text is kept with its length in bytes, cut to the 127 bytes
// of its work area.
TEST_F(AccessTest, CaptionTextIsKeptWithItsLength) {
    // Captions and the text expected to be kept: a short one whole, and one of 300 bytes cut.
    struct {
        std::string caption;
        std::string kept;
    } cases[] = {
        {"Ages", "Ages"},
        {std::string(300, 'c'), std::string(127, 'c')},
    };
    for (const auto& c : cases) {
        Document* d = NewDocument();
        Check(d, "<table><caption>" + c.caption + "</caption><tr><td>a</td></tr></table>", 2);
        EXPECT_EQ(std::string(d->accessState.captionText), c.kept);
        // The stored length must describe the text that was kept, so the long caption has length
        // 127 and not 300.
        EXPECT_EQ(d->accessState.captionLength, c.kept.size());
    }
}

TEST_F(AccessTest, SpanningHeadersAreFollowedByTheHeaderHelp) {
    // Same page without the spans. Its report text serves as the baseline to subtract from the
    // other one.
    AccessRun plain = Check(doc, "<table><tr><th>a</th></tr></table>", 1);
    Document* other = NewDocument();
    AccessRun spans = Check(other, "<table><tr><th rowspan=2 colspan=2>a</th></tr></table>", 1);
    EXPECT_EQ(spans.Count(1053), 1u);
    EXPECT_EQ(spans.Count(1054), 1u);
    // Two explanations follow the two findings.
    EXPECT_GT(spans.stream.size(), plain.stream.size());
    // Both reports are taken to begin with the same text, so whatever lies beyond the baseline's
    // length is the added help.
    std::string help = spans.stream.substr(plain.stream.size());
    ASSERT_FALSE(help.empty());
    // The same explanation is expected once for 1053 and once for 1054, so the surplus must be one
    // text written twice. Doubling its first half checks this without spelling out the wording
    // here; an odd length would fail as well.
    std::string half = help.substr(0, help.size() / 2);
    EXPECT_EQ(half + half, help);
}

TEST(AccessElements, Forms) {
    testing::CountingAllocator alloc;
    // What the page has decides the code: 1119 for neither for nor id, 1120 for an id without a
    // for, 1121 for a for without an id.
    std::vector<uint32_t> labels = {1119, 1120, 1121};
    // Labels and inputs are judged in pairs, at the second of the two: the label and input row
    // reports at 2:1, where the input is, and three inputs in a row give one finding, not two.
    std::vector<Case> cases = {
        {"label paired explicitly", "<form><label for=n>Name</label><input id=n></form>", 2, labels, {}},
        {"neither for nor id", "<form><label>Name</label>\n<input name=n></form>", 2, labels, {"1119@2:1"}},
        {"id without for", "<form><label>Name</label><input id=n></form>", 2, labels, {"1120"}},
        {"for without id", "<form><label for=n>Name</label><input name=n></form>", 2, labels, {"1121"}},
        {"judged every second one", "<form><input><input><input></form>", 2, labels, {"1119"}},
        // The flags are never cleared: a later pair is judged on the whole page.
        {"flags hold", "<form><label for=a>A</label><input id=a><label>B</label><input></form>", 2, labels, {}},
        {"level 1", "<form><label>Name</label><input name=n></form>", 1, labels, {}},
    };
    RunCases(alloc, cases);
}

// ---- Text structure ----------------------------------------------------------------------------

TEST(AccessElements, TextStructure) {
    testing::CountingAllocator alloc;
    // One word above the limit of twenty. Each word is followed by a blank, also the last.
    std::string manyWords = "<h2>";
    for (int i = 0; i < 21; ++i) manyWords += "word ";
    manyWords += "</h2>";
    // Exactly twenty words, with blanks only between them, so the count cannot be pushed up by a
    // trailing one.
    std::string twentyWords = "<h2>";
    for (int i = 0; i < 20; ++i) twentyWords += i ? " word" : "word";
    twentyWords += "</h2>";
    // A skipped heading level is reported at the heading before the gap: in the second row the h2
    // begins at column 11, after the ten characters of the h1. Stray content in a list is reported
    // at its own position, 1:5 after the list tag, and an empty list at the list itself. Blink
    // needs text directly inside it, not within a child. One element can raise two codes, as u
    // does with 1042 and 1115.
    std::vector<Case> cases = {
        {"skipped heading level", "<h1>a</h1><p>x</p><h3>b</h3>", 2, {1039}, {"1039@1:1"}},
        {"next level down", "<h1>a</h1><h2>b</h2><h4>c</h4>", 2, {1039}, {"1039@1:11"}},
        {"going back up", "<h3>a</h3><h1>b</h1>", 2, {1039}, {}},
        {"headings, level 1", "<h1>a</h1><h3>b</h3>", 1, {1039}, {}},
        {"heading used for text", manyWords.c_str(), 2, {1043}, {"1043"}},
        {"twenty words", twentyWords.c_str(), 2, {1043}, {}},
        {"p holding only strong", "<p><strong>Title</strong></p>", 2, {1040, 1041, 1042}, {"1040"}},
        {"p holding em", "<p><em>Title</em></p>", 2, {1040, 1041, 1042}, {"1041"}},
        {"p holding u", "<p><u>Title</u></p>", 2, {1040, 1041, 1042, 1115}, {"1042", "1115"}},
        {"p holding text and strong", "<p>Text <strong>x</strong></p>", 2, {1040, 1041, 1042}, {}},
        {"emphasis, level 1", "<p><strong>Title</strong></p>", 1, {1040}, {}},
        {"proper list", "<ul><li>a</li></ul><ol><li>b</li></ol>", 2, {1044, 1045, 1046}, {}},
        {"li outside a list", "<li>a</li>", 2, {1044, 1045, 1046}, {"1046"}},
        {"text before the first item", "<ul>text<li>a</ul>", 2, {1044, 1045, 1046}, {"1044@1:5"}},
        {"block before the first item", "<ol><p>x</p><li>a</ol>", 2, {1044, 1045, 1046}, {"1045@1:5"}},
        {"list without items", "<ul></ul>", 2, {1044, 1045, 1046}, {"1044@1:1"}},
        {"blink with text", "<p><blink>New!</blink></p>", 2, {1085}, {"1085"}},
        {"blink without text", "<p><blink><b>x</b></blink></p>", 2, {1085}, {}},
        {"marquee with text", "<p><marquee>News</marquee></p>", 2, {1085}, {"1085"}},
        {"marquee, level 1", "<p><marquee>News</marquee></p>", 1, {1085}, {}},
        {"deprecated elements",
         "<center>c</center><p><font>f</font><s>s</s><strike>t</strike><u>u</u></p><dir><li>d</li></dir>"
         "<menu><li>m</li></menu>", 2, Range(1106, 1115),
         {"1108", "1110", "1113", "1114", "1115", "1109", "1112"}},
        {"deprecated, level 1", "<center>c</center>", 1, Range(1106, 1115), {}},
    };
    RunCases(alloc, cases);
}

TEST(AccessElements, AsciiArt) {
    testing::CountingAllocator alloc;
    std::vector<uint32_t> art = {1024, 1131};
    // Seven short lines with no repeated characters, so the line count alone must trigger the
    // finding. The row "five lines" has five newlines and stays below the limit.
    const char* lines = "<pre>\na\nb\nc\nd\ne\nf\ng</pre>";
    // Five dashes between x and y are not enough. Six dashes at the very start are not either,
    // because the first character is skipped and five remain.
    const char* run = "<pre>x------y</pre>";   // six alike after the first character
    // A link before the art leads to an anchor after it, which makes 1131 unnecessary; 1024 is
    // about the art itself and stays.
    const char* skipped =
        "<a href=\"#after\">skip</a><br><pre>x------y</pre><a name=after>after</a>";
    // The same link with no matching anchor on the page, so the art cannot really be skipped and
    // 1131 comes back.
    const char* skipOnly = "<a href=\"#after\">skip</a><br><pre>x------y</pre><p>x</p>";
    std::vector<Case> cases = {
        {"many lines, level 1", lines, 1, art, {}},
        {"many lines", lines, 2, art, {"1024"}},
        {"many lines, level 3", lines, 3, art, {"1024", "1131"}},
        {"six alike", run, 3, art, {"1024", "1131"}},
        {"five alike are not enough", "<pre>x-----y</pre>", 3, art, {}},
        {"the first character is not looked at", "<pre>------y</pre>", 3, art, {}},
        {"five lines", "<pre>a\nb\nc\nd\ne\nf</pre>", 3, art, {}},
        {"skip link and target", skipped, 3, art, {"1024"}},
        {"skip link without target", skipOnly, 3, art, {"1024", "1131"}},
        {"target matched from level 2 only", skipped, 2, art, {"1024"}},
        {"xmp", "<xmp>x======y</xmp>", 2, art, {"1024"}},
    };
    RunCases(alloc, cases);
}

// ---- Document level ----------------------------------------------------------------------------

TEST(AccessElements, DocumentLevel) {
    testing::CountingAllocator alloc;
    // 1086 is for a refresh and 1087 for a redirect to a http: target; 1130 accompanies either and
    // comes once even when both apply. 1128 is for a head without metadata.
    std::vector<uint32_t> meta = {1086, 1087, 1128, 1130};
    // One code per colour against the background: text 1033, link 1034, alink 1035 and vlink 1036.
    std::vector<uint32_t> contrast = Range(1033, 1036);
    // Without a bgcolor the colours are compared with white, which is why yellow, white and lime
    // fail and black passes in the row "on white". A colour that cannot be read drops out instead
    // of being reported. A title, a content meta or an ordinary link counts as metadata, a style
    // sheet link does not. Each mouse handler is matched with its own keyboard twin: onmouseup
    // with onkeyup cancels 1094 while the other four remain.
    std::vector<Case> cases = {
        {"no lang", "<html><p>x</html>", 3, {1048, 1049}, {"1048@1:1"}},
        {"empty lang", "<html lang=\"\"><p>x</html>", 3, {1048, 1049}, {"1049"}},
        {"lang", "<html lang=en><p>x</html>", 3, {1048, 1049}, {}},
        {"no lang, level 2", "<html><p>x</html>", 2, {1048, 1049}, {}},
        {"head with a title", "<title>Home</title><p>x", 2, meta, {}},
        {"empty head", "<p>x", 2, meta, {"1128"}},
        {"empty head, level 1", "<p>x", 1, meta, {}},
        {"refresh", "<head>\n<meta http-equiv=Refresh content=5></head><p>x", 2, meta, {"1086@2:1", "1130@2:1"}},
        {"redirect", "<head><meta http-equiv=x content=\"http://x.org\"></head><p>x", 2, meta, {"1087", "1130"}},
        {"refresh and redirect", "<head><meta http-equiv=refresh content=\"http:x\"></head><p>x", 2, meta,
         {"1086", "1087", "1130"}},
        {"metadata meta", "<head><meta content=x></head><p>x", 2, meta, {}},
        {"style sheet link", "<head><link rel=stylesheet href=a.css></head><p>x", 2, meta, {"1128"}},
        {"other link", "<head><link rel=next href=b.html></head><p>x", 2, meta, {}},
        {"tested style sheet link", "<head><link rel=StyleSheet type=text/css href=a.css></head>", 1, {1065},
         {"1065"}},
        {"link without type", "<head><link rel=stylesheet href=a.css></head>", 1, {1065}, {}},
        {"style element", "<head><style>p{}</style></head>", 1, {1066}, {"1066"}},
        {"black on navy", "<body bgcolor=\"#000000\" text=navy>x</body>", 3, contrast, {"1033@1:1"}},
        {"white on black", "<body bgcolor=\"#000000\" text=white>x</body>", 3, contrast, {}},
        {"contrast, level 2", "<body bgcolor=\"#000000\" text=navy>x</body>", 2, contrast, {}},
        {"on white", "<body text=yellow link=\"#FFFFFF\" alink=black vlink=lime>x</body>", 3, contrast,
         {"1033", "1034", "1036"}},
        {"unreadable background", "<body bgcolor=\"#zzzzzz\" text=white>x</body>", 3, contrast, {}},
        {"unreadable colour", "<body bgcolor=black text=Navy>x</body>", 3, contrast, {}},
        {"table colours", "<table bgcolor=navy text=black><tr><td>a</td></tr></table>", 3, contrast, {"1033"}},
        {"onclick with onkeypress", "<p onclick=a() onkeypress=a()>x</p>", 2, Range(1093, 1098), {}},
        {"onmouseover alone", "<p onmouseover=a()>x</p>", 2, Range(1093, 1098), {"1096@1:1"}},
        {"keyboard twin alone", "<p onkeyup=a()>x</p>", 2, Range(1093, 1098), {"1094"}},
        {"each pair by itself",
         "<p onmousedown=a() onmouseup=a() onkeyup=a() onclick=a() onmouseout=a() onmousemove=a()>x</p>", 2,
         Range(1093, 1098), {"1093", "1095", "1097", "1098"}},
        {"keyboard, level 1", "<p onmouseover=a()>x</p>", 1, Range(1093, 1098), {}},
    };
    RunCases(alloc, cases);
}

// A whole page through the report stream: the Access lines as they are
// written, with their positions, at each level (tests/data/access).
TEST_F(AccessTest, SurveyPageAtEachLevel) {
    std::string dir = std::string(PLUME_TEST_DATA) + "/access/";
    // A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as they
    // are, so positions and comparisons do not depend on the platform's newlines.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::string page = read(dir + "survey.html");
    // Stops here when the page is missing; an empty page would give misleading differences at each
    // level.
    ASSERT_FALSE(page.empty());
    // RunAccess is not used, because its filter would take the findings away as codes. Here they
    // must arrive in the buffer as formatted lines.
    for (int level = 1; level <= 3; ++level) {
        Document* d = NewDocument();
        SetOptionInt(d, OptAccessibilityCheck, level);
        SetOptionByKeyText(d, "newline", "LF");
        // Turns off warnings, while the Access lines are still expected in the report.
        SetOptionByKeyText(d, "show-warnings", "no");
        Buffer& buffer = captures.emplace_back();
        BufferInit(&buffer);
        SetErrorBuffer(d, &buffer);
        EXPECT_EQ(ParseStringValue(d, page.c_str()), 1) << level;
        std::istringstream lines(std::string(reinterpret_cast<const char*>(buffer.bp), buffer.length));
        std::string line, access;
        while (std::getline(lines, line))
            if (line.find("Access: ") != std::string::npos) access += line + "\n";
        // The other report lines were dropped above, so the expected files hold Access lines
        // alone, each ended by a newline.
        EXPECT_EQ(access, read(dir + "survey." + std::to_string(level) + ".txt")) << level;
    }
}

// ---- Hostile pages ----------------------------------------------------------------------------------

TEST_F(AccessTest, LongTextsStayInTheirWorkAreas) {
    // Far longer than the limits seen in this file, such as 127 bytes for node and caption text
    // and 19 for extensions. The same text is used for the summary, caption, header, link, alt,
    // art, heading and background colour.
    std::string big(5000, 'x');
    std::string page = "<table summary=\"" + big + "\"><caption>" + big + "</caption><tr><th>" + big +
                       "</th></tr></table><a href=\"" + big + ".wav\">" + big + "</a><img src=a alt=\"" + big +
                       "\"><pre>" + big + "</pre><h1>" + big + "</h1><body bgcolor=\"" + big + "\">";
    AccessRun run = Check(doc, page, 3);
    // The limits must still lead to the normal findings: an alt over 150 characters and a long
    // header without an abbr.
    EXPECT_EQ(run.Count(1005), 1u);
    EXPECT_EQ(run.Count(1062), 1u);
    EXPECT_EQ(run.Count(1024), 1u);   // a run of five alike
}

TEST_F(AccessTest, DeepTreesAreWalkedWithoutRecursion) {
    // 5000 unclosed div elements nested in each other, with the img at the bottom. A walk that
    // used one stack frame per level would be put under strain, and one that stopped early would
    // miss the 1001.
    std::string page;
    for (int i = 0; i < 5000; ++i) page += "<div>";
    page += "<img src=a.png>";
    AccessRun run = Check(doc, page, 3);
    EXPECT_EQ(run.Count(1001), 1u);
}

// Every page of the public corpus at priority 3: no crash, nothing left
// allocated, and every page with an image lacking alt gets 1001.
TEST(AccessCorpus, EveryPageAtLevelThree) {
    // The corpus comes from the shared test data and may be absent; then no files are found and
    // the test is skipped rather than failed.
    std::string dir = std::string(PLUME_SHARED_TESTDATA) + "/html5lib-tests/tree-construction";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The size test keeps compare from starting before the beginning of a short name, and
            // a file called just ".dat" is not taken.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    if (files.empty()) GTEST_SKIP() << "public corpus not present";
    size_t pages = 0, withImages = 0;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::istringstream lines(text.str());
        std::string line, page;
        // True while the lines being read belong to a "#data" section, which holds the input page.
        bool inData = false;
        // Runs one page and checks it. The allocator is local to the call, so blocks left over are
        // blamed on the file at hand and not on the corpus as a whole.
        auto runPage = [&](const std::string& input) {
            testing::CountingAllocator alloc;
            Captures captures;
            Document* d = CreateDocumentWithAllocator(&alloc);
            AccessRun run = RunAccess(d, captures, input, 3, {"show-errors", "1000000"});
            EXPECT_GE(run.status, 0) << path;
            // Worked out from the parsed tree, not from the source text, so that it reflects the
            // elements the parser really produced.
            bool imageWithoutAlt = false;
            Node* root = d->root;
            // Walks the tree in document order by its links, without recursion: down to the first
            // child if there is one, else up to the nearest ancestor with a next sibling. Arriving
            // back at the root ends the walk.
            for (Node* n = root->firstChild; n;) {
                // NodeAttrById gives null for an img with no alt attribute at all; one that has an
                // alt without a value is not counted here.
                if (IsElement(n) && n->tag && n->tag->id == TagImg && !NodeAttrById(n, AttrAlt))
                    imageWithoutAlt = true;
                if (n->firstChild) { n = n->firstChild; continue; }
                while (n != root && !n->next) n = n->parent;
                n = n == root ? nullptr : n->next.get();
            }
            if (imageWithoutAlt) {
                ++withImages;
                // A lower bound is enough, because other images on the page may raise 1001 for
                // reasons this walk does not look at.
                EXPECT_GE(run.Count(1001), 1u) << path << ": " << input.substr(0, 80);
            }
            ReleaseDocument(d);
            FreeCaptures(captures);
            EXPECT_EQ(alloc.LiveBlocks(), 0u) << path;
            ++pages;
        };
        while (std::getline(lines, line)) {
            // A line that begins with '#' closes the section being read. The page collected so far
            // is run if it was a "#data" section, and the new line decides whether the next
            // section is one.
            if (!line.empty() && line[0] == '#') {
                if (inData) runPage(page);
                inData = line == "#data";
                page.clear();
                continue;
            }
            // Lines are joined with newlines between them and none at the end. While the page is
            // still empty no newline is added, so blank lines at its start are lost.
            if (inData) page += (page.empty() ? "" : "\n") + line;
        }
        // Covers a file that ends inside a "#data" section, with no further '#' line to trigger
        // the run.
        if (inData) runPage(page);
    }
    // Guards against passing on nothing: if the section markers were not recognised, or no page
    // had an img without alt, the checks above would hold without having tested anything.
    EXPECT_GT(pages, 100u);
    EXPECT_GT(withImages, 0u);
}

}  // namespace
}  // namespace plume
