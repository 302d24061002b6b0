// Closing texts (counts line, errors-remain notice, the summary paragraphs
// picked by the finding flags, general information, accessibility heading and
// table-header help) and the option documentation with its accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <plume/plume.h>
#include "support/counting_allocator.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "report/localize-summary.h"
#include "report/localize.h"
#include "io/streamio.h"
#include "support/report_capture.h"

using namespace plume;

namespace {

// A Document (counting allocator) whose report stream lands in `out`.
class SummaryTest : public plume::testing::ReportStreamTest {
protected:
    // The base SetUp has to run first, because the null check and the redirection both use the
    // Document it provides. A failed ASSERT here is fatal in SetUp, so the test body is not run
    // with a null doc.
    void SetUp() override {
        ReportStreamTest::SetUp();
        ASSERT_NE(doc, nullptr);
        Redirect(NewlineLF);
    }

    // The encoding stays UTF-8 so that expected texts compare byte for byte; just the line-end
    // style varies between tests.
    void Redirect(NewlineStyle newline) { RedirectReports(EncUtf8, newline); }

    // Writes the counters directly instead of raising reports. Real reports would put their own
    // lines into the stream and mix with the closing text under test.
    void SetCounts(int32_t warnings, int32_t errors) {
        doc->warningCount = warnings;
        doc->errorCount = errors;
    }
    // Prints the summary for the flags now set on doc and returns just that text, as Take also
    // empties the capture. The flags stay set between calls, apart from the frames bits that the
    // summary itself settles, so a test must overwrite them before it checks another paragraph.
    std::string Summary() {
        PrintErrorSummary(doc);
        return Take();
    }
};

// Plain substring test. An empty part is found in any text, so callers pass a non-empty one.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- Counts line and the diagnostics step ------------------------------------------

TEST_F(SummaryTest, CountsLineInEachForm) {
    struct Case {
        int32_t warnings, errors;
        // The limit on printed errors, not a switch: the closing remark about hidden reports
        // depends on comparing the error count with it.
        uint32_t showErrors;
        bool showWarnings;
        const char* expected;
    };
    // The rows walk the edges of the wording. A count of 1 takes the singular and 0 the plural,
    // each word on its own. With a limit of 6, six errors still all fit and give no remark, while
    // seven add it. Warnings switched off add the remark only when some were counted, so the
    // second row with zero counts stays plain.
    const Case cases[] = {
        {0, 0, 6, true, "No warnings or errors were found.\n\n"},
        {0, 0, 0, false, "No warnings or errors were found.\n\n"},
        {1, 2, 6, true, "1 warning, 2 errors were found!\n\n"},
        {2, 1, 6, true, "2 warnings, 1 error were found!\n\n"},
        {1, 0, 6, true, "1 warning, 0 errors were found!\n\n"},
        {0, 6, 6, true, "0 warnings, 6 errors were found!\n\n"},
        // The limit was reached: the seventh error was only counted.
        {0, 7, 6, true, "0 warnings, 7 errors were found! Not all warnings/errors were shown.\n\n"},
        // Warnings were counted but not printed.
        {3, 0, 6, false, "3 warnings, 0 errors were found! Not all warnings/errors were shown.\n\n"},
    };
    for (const Case& c : cases) {
        SetCounts(c.warnings, c.errors);
        SetOptionInt(doc, OptShowErrors, c.showErrors);
        SetOptionBool(doc, OptShowWarnings, c.showWarnings);
        ReportCounts(doc);
        // The whole text is compared, so an extra or missing line end fails as well as a wrong
        // word.
        EXPECT_EQ(Take(), c.expected) << c.warnings << " " << c.errors;
    }
    // Closing texts are not reports: nothing was counted.
    EXPECT_EQ(doc->infoCount, 0);
}

TEST_F(SummaryTest, LineEndsFollowTheReportStream) {
    // Replaces the LF stream that SetUp installed. Both line ends of the counts line, the one
    // after the text and the one of the empty line, must come out as CR LF.
    Redirect(NewlineCRLF);
    ReportCounts(doc);
    EXPECT_EQ(Take(), "No warnings or errors were found.\r\n\r\n");
}

TEST_F(SummaryTest, ErrorsRemainNoticeIsTwoLinesAndAnEmptyLine) {
    ReportErrorsRemain(doc);
    std::string text = Take();
    // Guards the substr below: with fewer than two characters, size() - 2 would wrap round to a
    // huge position and substr would throw.
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // Three line ends are two lines of text plus the empty line that closes the notice.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_TRUE(Has(text, "errors")) << text;
}

TEST_F(SummaryTest, DiagnosticsStep) {
    // Captures the notice on its own first, so the later checks can look for its exact text
    // without repeating the wording here.
    ReportErrorsRemain(doc);
    const std::string notice = Take();

    // One error, "force-output" off: document type, counts line, notice.
    SetCounts(0, 1);
    // With one error counted the step returns 2.
    EXPECT_EQ(RunDiagnostics(doc), 2);
    std::string text = Take();
    EXPECT_TRUE(Has(text, "Info: Document content looks like ")) << text;
    // Joining the two strings checks adjacency too: the notice must follow the empty line of the
    // counts text with nothing in between.
    EXPECT_TRUE(Has(text, "0 warnings, 1 error were found!\n\n" + notice)) << text;
    EXPECT_EQ(doc->infoCount, 1);  // the document-type line is a counted Info report

    // "force-output" on: no notice.
    SetOptionBool(doc, OptForceOutput, true);
    // The error count of 1 is still set from above, so the counts line is the same and only the
    // option can account for the missing notice.
    RunDiagnostics(doc);
    text = Take();
    EXPECT_TRUE(Has(text, "0 warnings, 1 error were found!\n\n")) << text;
    EXPECT_FALSE(Has(text, notice)) << text;

    // "quiet": nothing at all, not even the notice.
    SetOptionBool(doc, OptForceOutput, false);
    SetOptionBool(doc, OptQuiet, true);
    // The earlier runs have already raised Info reports, so the count is saved and compared for no
    // change instead of with a fixed number.
    const int32_t infos = doc->infoCount;
    RunDiagnostics(doc);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(doc->infoCount, infos);
}

TEST_F(SummaryTest, DiagnosticsAfterAParse) {
    const char* page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
        "<html><head><title>t</title></head><body><p>x</p></body></html>\n";
    ASSERT_GE(ParseStringValue(doc, page), 0);
    ASSERT_GE(CleanAndRepair(doc), 0);
    // Drops whatever the parse and the repair reported, so that the comparison below sees the
    // output of the diagnostics step alone.
    Take();
    RunDiagnostics(doc);
    // The page declares a document type, hence the extra first line about the given doctype. No
    // error was counted, so the text ends at the counts line without the notice.
    EXPECT_EQ(Take(),
              "Info: Doctype given is \"-//W3C//DTD HTML 4.01//EN\"\n"
              "Info: Document content looks like HTML 4.01 Strict\n"
              "No warnings or errors were found.\n\n");
}

TEST_F(SummaryTest, AbsentDocument) {
    // A null Document gives a negative result. The two calls below return nothing to compare; they
    // pass by coming back.
    EXPECT_EQ(RunDiagnostics(nullptr), -22);
    WriteErrorSummary(nullptr);
    WriteGeneralInfo(nullptr);
}

// ---- The explanatory summary ---------------------------------------------------------

TEST_F(SummaryTest, NoFlagsNoSummary) { EXPECT_EQ(Summary(), ""); }

TEST_F(SummaryTest, EncodingWordFollowsCharEncoding) {
    // Pairs each encoding key with the word the summary prints for it. Some have a display name,
    // some print their own key, and ascii, utf8 and latin1 all fall back to the general word
    // "specified".
    const std::map<std::string, std::string> words = {
        {"win1252", "Windows-1252"}, {"mac", "MacRoman"}, {"ibm858", "ibm858"}, {"latin0", "latin0"},
        {"ascii", "specified"},      {"utf8", "specified"}, {"latin1", "specified"}};
    for (const auto& [encoding, word] : words) {
        // Set through the key text, as a configuration would do it. ASSERT stops at an unknown
        // key, since the word checked next would otherwise belong to the previous encoding.
        ASSERT_TRUE(SetOptionByKeyText(doc, "char-encoding", encoding.c_str())) << encoding;
        EXPECT_STREQ(SummaryEncodingWord(doc), word.c_str()) << encoding;
    }
}

TEST_F(SummaryTest, EncodingParagraphs) {
    SetOptionByKeyText(doc, "char-encoding", "mac");
    doc->encodingFlags = SummaryVendorChars;
    std::string text = Summary();
    // rfind with a start position of 0 can match only at index 0, so comparing its result with 0
    // is a "starts with" test. The same idiom is used throughout these tests.
    EXPECT_EQ(text.rfind("It is unlikely that vendor-specific, system-dependent encodings\n", 0), 0u) << text;
    // The encoding word is inserted at the start of a line, after "the " and a line end, so the
    // trailing space before the break belongs to the expected text.
    EXPECT_TRUE(Has(text, "you should avoid using the \nMacRoman character encoding, instead you are recommended to\n"
                          "use named entities, e.g. &trade;.\n\n"))
        << text;

    // Either bit of the invalid character codes gives the paragraph once.
    SetOptionByKeyText(doc, "char-encoding", "win1252");
    // The third value sets both bits together. Because the whole summary is compared, a paragraph
    // printed once per bit would fail.
    for (uint32_t flags : {SummaryInvalidCharCodes, SummaryInvalidCharRefs,
                           SummaryInvalidCharCodes | SummaryInvalidCharRefs}) {
        doc->encodingFlags = flags;
        text = Summary();
        EXPECT_EQ(text,
                  "Character codes 128 to 159 (U+0080 to U+009F) are not allowed in HTML;\n"
                  "even if they were, they would likely be unprintable control characters.\n"
                  "Plume assumed you wanted to refer to a character with the same byte value in the \n"
                  "Windows-1252 encoding and replaced that reference with the Unicode equivalent.\n\n")
            << flags;
    }

    // Each row names one flag, the opening line of its paragraph, and the last fixed line before
    // the references. The references themselves are only checked for their shape.
    const struct {
        uint32_t flag;
        const char* first;
        const char* last;
    } paragraphs[] = {
        {SummaryInvalidUtf8, "Character codes for UTF-8 must be in the range: U+0000 to U+10FFFF.\n",
         "(but it does allow other noncharacters). For more information please refer to\n"},
        {SummaryInvalidUtf16, "Character codes for UTF-16 must be in the range: U+0000 to U+10FFFF.\n",
         "mapping of unpaired surrogates. For more information please refer to\n"},
        {SummaryInvalidUri, "URIs must be properly escaped, they must not contain unescaped\n",
         "escape the URI by your own. For more information please refer to\n"},
    };
    for (const auto& p : paragraphs) {
        doc->encodingFlags = p.flag;
        text = Summary();
        EXPECT_EQ(text.rfind(p.first, 0), 0u) << text;
        // One closing line with the references, then an empty line.
        size_t at = text.find(p.last);
        ASSERT_NE(at, std::string::npos) << text;
        // Since p.last includes its own line end, the tail starts on the references line. The two
        // line ends expected in it are the end of that line and the empty line.
        std::string tail = text.substr(at + std::strlen(p.last));
        EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 2) << tail;
        EXPECT_EQ(tail.substr(tail.size() - 2), "\n\n");
        EXPECT_TRUE(Has(tail, "https://")) << tail;
    }

    // The input-encoding mismatch bit has no paragraph of its own.
    doc->encodingFlags = 0x10;
    EXPECT_EQ(Summary(), "");
}

TEST_F(SummaryTest, FormParagraph) {
    // Any form finding is a single paragraph, compared whole because it has no inserted parts.
    doc->formFlags = 1;
    EXPECT_EQ(Summary(),
              "You may need to move one or both of the <form> and </form>\n"
              "tags. HTML elements should be properly nested and form elements\n"
              "are no exception. For instance you should not place the <form>\n"
              "in one table cell and the </form> in another. If the <form> is\n"
              "placed before a table, the </form> cannot be placed inside the\n"
              "table! Note that one form can't be nested inside another!\n\n");
}

// The opening lines serve as markers for the paragraphs in the tests below, which look for their
// presence and order without comparing the full texts.
const char* const TableSummaryStart = "The table summary attribute should be used to describe\n";
const char* const ImageAltStart = "The alt attribute should be used to give a short description\n";
const char* const ImageMapStart = "Use client-side image maps in preference to server-side image\n";
const char* const AreaAltStart = "For hypertext links defined using a client-side image map, you\n";
const char* const FramesStart = "Pages designed using frames presents problems for\n";
// Must end in "see ": SeeLine steps back over exactly those four characters to find where the line
// starts.
const char* const AdviceStart = "For further advice on how to make your pages accessible\nsee ";

TEST_F(SummaryTest, AccessibilityParagraphsInOrder) {
    // The flags are joined in another order than the paragraphs are expected in, so the order
    // checked below is that of the printing code.
    doc->accessFlags = SummaryImageWithoutAlt | SummaryAreaWithoutAlt | SummaryTableWithoutSummary |
                       SummaryServerImageMap | SummaryFramesUsed;
    std::string text = Summary();
    size_t last = 0;
    // Walks the markers in their expected order and remembers where the last one began. A
    // paragraph that starts before its predecessor fails, and the ASSERT on npos keeps a missing
    // one from passing as a very large position.
    for (const char* part : {TableSummaryStart, ImageAltStart, ImageMapStart, AreaAltStart, FramesStart,
                             AdviceStart}) {
        size_t at = text.find(part);
        ASSERT_NE(at, std::string::npos) << part << "\n" << text;
        EXPECT_GE(at, last) << part;
        last = at;
    }
    EXPECT_EQ(text.rfind(TableSummaryStart, 0), 0u);
    // The advice block closes the summary, with the checking service quoted.
    EXPECT_TRUE(Has(text, ".\n. You may also want to try\n\"")) << text;
    const std::string end = "\" which is a free Web-based\nservice for checking URLs for accessibility.\n\n";
    // Makes sure that the subtraction in the next line can't wrap round, and that the summary
    // holds more than its closing words.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(SummaryTest, FramesFindingsAreSettledFirst) {
    struct Case {
        uint32_t flags;
        bool framesParagraph;
        bool advice;
        // The summary rewrites accessFlags while it decides what to print, so the value left
        // behind is checked along with the text.
        uint32_t flagsAfter;
    };
    // The frames bit and its noframes bit cancel out before anything is printed, and a noframes
    // bit alone is dropped too. In the last row both go and the image bit remains: no frames
    // paragraph, but the advice still appears because one finding is left.
    const Case cases[] = {
        {SummaryFramesUsed, true, true, SummaryFramesUsed},
        // Frames with their noframes alternative: nothing to advise.
        {SummaryFramesUsed | SummaryNoFramesPresent, false, false, 0},
        {SummaryNoFramesPresent, false, false, 0},
        {SummaryFramesUsed | SummaryNoFramesPresent | SummaryImageWithoutAlt, false, true, SummaryImageWithoutAlt},
    };
    for (const Case& c : cases) {
        // Assigned afresh for each case, since the previous Summary call may have cleared bits.
        doc->accessFlags = c.flags;
        std::string text = Summary();
        EXPECT_EQ(Has(text, FramesStart), c.framesParagraph) << c.flags;
        EXPECT_EQ(Has(text, AdviceStart), c.advice) << c.flags;
        EXPECT_EQ(doc->accessFlags, c.flagsAfter) << c.flags;
    }
}

// The "see ..." line of the advice block, up to its full stop.
std::string SeeLine(const std::string& text) {
    // Gives an empty string when there is no advice block, so a check on the result fails instead
    // of reading from a wrong place.
    size_t at = text.find(AdviceStart);
    if (at == std::string::npos) return "";
    // Moves to the "see " at the end of the marker: the marker's length, less the four characters
    // of that word and its space.
    at += std::strlen(AdviceStart) - 4;
    // Stops at a full stop followed by a line end, so the dots inside an address don't cut the
    // line short. Without such an end, the length becomes larger than the text and substr returns
    // the rest.
    return text.substr(at, text.find(".\n", at) - at);
}

TEST_F(SummaryTest, AccessibilityLevelDropsTheClassicParagraphs) {
    doc->accessFlags = SummaryImageWithoutAlt | SummaryAccessFinding;
    std::string classic = Summary();
    EXPECT_TRUE(Has(classic, ImageAltStart));
    // One address follows "see" directly, and the check below finds no " and " that would join a
    // second one to it.
    EXPECT_EQ(SeeLine(classic).rfind("see https://", 0), 0u) << classic;
    EXPECT_FALSE(Has(SeeLine(classic), " and ")) << classic;

    // With the checks run, their own findings replace the classic paragraphs,
    // and the advice also points to the checks' documentation.
    SetOptionInt(doc, OptAccessibilityCheck, 1);
    std::string checked = Summary();
    EXPECT_FALSE(Has(checked, ImageAltStart)) << checked;
    // The advice now opens the summary, which shows that nothing was printed ahead of it.
    EXPECT_EQ(checked.rfind(AdviceStart, 0), 0u) << checked;
    EXPECT_TRUE(Has(SeeLine(checked), " and https://")) << checked;

    // Any accessibility finding alone brings the advice block.
    SetOptionInt(doc, OptAccessibilityCheck, 0);
    doc->accessFlags = SummaryAccessFinding;
    EXPECT_EQ(Summary().rfind(AdviceStart, 0), 0u);
}

TEST_F(SummaryTest, LayoutParagraphs) {
    doc->layoutFlags = SummaryNobr;
    EXPECT_EQ(Summary(),
              "You are recommended to use CSS to control line wrapping.\n"
              "Use \"white-space: nowrap\" to inhibit wrapping in place\n"
              "of inserting <NOBR>...</NOBR> into the markup.\n\n");

    // The body-colour line closes without an empty line.
    doc->layoutFlags = SummaryBodyColours;
    EXPECT_EQ(Summary(), "You are recommended to use CSS to specify page and link colors\n");

    // All five layout flags at once. The loop below checks that each paragraph is there and that
    // they come in a fixed order, whatever the order of the flags here.
    doc->layoutFlags = SummarySpacer | SummaryLayer | SummaryNobr | SummaryFont | SummaryBodyColours;
    std::string text = Summary();
    size_t last = 0;
    for (const char* part : {"The Cascading Style Sheets (CSS) Positioning mechanism\n",
                             "You are recommended to use CSS for controlling white\n",
                             "You are recommended to use CSS to specify the font and\n",
                             "You are recommended to use CSS to control line wrapping.\n",
                             "You are recommended to use CSS to specify page and link colors\n"}) {
        size_t at = text.find(part);
        ASSERT_NE(at, std::string::npos) << part;
        EXPECT_GE(at, last) << part;
        last = at;
    }
}

TEST_F(SummaryTest, SummaryBlocksInOrderAndQuiet) {
    // One flag for each of the four groups, so each block contributes a paragraph to order.
    doc->encodingFlags = SummaryInvalidUri;
    doc->formFlags = 1;
    doc->accessFlags = SummaryImageWithoutAlt;
    doc->layoutFlags = SummaryFont;
    std::string text = Summary();
    size_t uri = text.find("URIs must be properly escaped");
    size_t form = text.find("You may need to move one or both");
    size_t access = text.find(ImageAltStart);
    size_t layout = text.find("You are recommended to use CSS to specify the font and");
    // Checking this one position for npos is enough. npos is the largest value, so each "less
    // than" below also proves that its left side was found: access before layout, form before
    // access, uri before form.
    ASSERT_NE(layout, std::string::npos);
    EXPECT_LT(uri, form);
    EXPECT_LT(form, access);
    EXPECT_LT(access, layout);

    // The flags are still set, so the empty result comes from the option alone.
    SetOptionBool(doc, OptQuiet, true);
    EXPECT_EQ(Summary(), "");
}

// ---- Other texts -----------------------------------------------------------------------

TEST_F(SummaryTest, AccessHeadingAndTableHeaderHelp) {
    PrintAccessHeading(doc);
    EXPECT_EQ(Take(), "\nAccessibility Checks: Version 0.1\n\n");

    PrintTableHeaderHelp(doc);
    std::string help = Take();
    EXPECT_EQ(help.rfind(" \n      - First, search left from the cell's position to find row header cells.\n", 0), 0u);
    EXPECT_TRUE(Has(help, "        the table. \n"));
    EXPECT_TRUE(Has(help, "      - If a header cell has the headers attribute set, then the headers \n"));
    const std::string end = "        TD cells that set the axis attribute are also treated as header cells.\n \n";
    // Keeps the position in the next line from wrapping round if the help should be shorter than
    // its expected ending.
    ASSERT_GE(help.size(), end.size());
    EXPECT_EQ(help.substr(help.size() - end.size()), end);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 15);

    // Both texts are asked for before the one Take, so either of them ignoring the option would
    // show up.
    SetOptionBool(doc, OptQuiet, true);
    PrintAccessHeading(doc);
    PrintTableHeaderHelp(doc);
    EXPECT_EQ(Take(), "");
}

TEST_F(SummaryTest, GeneralInformationIsFiveLines) {
    WriteGeneralInfo(doc);
    std::string text = Take();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(Has(text, "HTML and CSS")) << text;
    // The counters only go up, so a sum of zero means that none of the three has moved: these
    // lines are written, not reported.
    EXPECT_EQ(doc->infoCount + doc->warningCount + doc->errorCount, 0);
}

// ---- Option documentation ------------------------------------------------------------------

// The related options of the documentation, by key.
const std::map<std::string, std::vector<std::string>>& ExpectedRelated() {
    // Built once, on the first call, and handed out by reference. The order inside each list
    // counts, because the lists are compared as vectors. The relation need not run both ways:
    // browser-tree names html5, but html5 names doctype and input-xml. A documented option missing
    // from this map is expected to have no list.
    static const std::map<std::string, std::vector<std::string>> related = {
        {"add-xml-decl", {"char-encoding", "output-encoding"}},
        {"clean", {"drop-font-tags"}},
        {"drop-font-tags", {"clean"}},
        {"html5", {"doctype", "input-xml"}},
        {"browser-raw-text", {"wrap-script-literals"}},
        {"browser-tree", {"html5"}},
        {"keep-drawn-empty", {"drop-empty-paras"}},
        {"keep-tabs", {"tab-size"}},
        {"keep-inline-spaces", {"wrap"}},
        {"join-classes", {"join-styles", "repeated-attributes"}},
        {"join-styles", {"join-classes", "repeated-attributes"}},
        {"merge-divs", {"clean", "merge-spans"}},
        {"merge-spans", {"clean", "merge-divs"}},
        {"new-blocklevel-tags", {"new-empty-tags", "new-inline-tags", "new-pre-tags"}},
        {"new-empty-tags", {"new-blocklevel-tags", "new-inline-tags", "new-pre-tags"}},
        {"new-inline-tags", {"new-blocklevel-tags", "new-empty-tags", "new-pre-tags"}},
        {"new-pre-tags", {"new-blocklevel-tags", "new-empty-tags", "new-inline-tags"}},
        {"numeric-entities", {"doctype", "preserve-entities"}},
        {"repeated-attributes", {"join-classes", "join-styles"}},
        {"indent", {"indent-spaces"}},
        {"indent-spaces", {"indent"}},
        {"wrap-attributes", {"wrap-script-literals"}},
        {"wrap-script-literals", {"wrap-attributes"}},
        {"ascii-chars", {"clean"}},
        {"char-encoding", {"input-encoding", "output-encoding"}},
        {"input-encoding", {"char-encoding"}},
        {"output-encoding", {"char-encoding"}},
        {"error-file", {"output-file"}},
        {"output-file", {"error-file"}},
    };
    return related;
}

TEST(OptionDocTable, OneRowPerDocumentedOptionInCategoryOrder) {
    // The table holds one row more than its count: a closing row with the option count as its id
    // and no description.
    EXPECT_EQ(OptionDocTable[OptionDocRowCount].optId, uint32_t(N_PLUME_OPTIONS));
    EXPECT_EQ(OptionDocTable[OptionDocRowCount].description, nullptr);

    std::set<uint32_t> seen;
    for (size_t i = 0; i < OptionDocRowCount; ++i) {
        // A reference and not a copy, because the lookup check at the end of the loop compares the
        // row's address.
        const OptionDocRow& row = OptionDocTable[i];
        // Must come before any use of option_defs with this id, since the id is the index. ASSERT
        // leaves the test instead of reading past the array.
        ASSERT_LT(row.optId, uint32_t(N_PLUME_OPTIONS)) << "row " << i;
        // insert reports false in its second member when the id was already there, which is how a
        // duplicate row is caught.
        EXPECT_TRUE(seen.insert(row.optId).second) << "twice: " << option_defs[row.optId].name;
        EXPECT_NE(row.optId, uint32_t(OptUnknown));
        EXPECT_NE(row.optId, uint32_t(OptDoctypeMode));
        EXPECT_EQ(FindOptionDoc(row.optId), &row);
    }
    EXPECT_EQ(seen.size(), 91u);
    // The two undocumented options, the id of the closing row, and an id past the end must all be
    // answered with null. The third case shows that the lookup doesn't hand out the closing row.
    for (uint32_t id : {uint32_t(OptUnknown), uint32_t(OptDoctypeMode), uint32_t(N_PLUME_OPTIONS), 1000u})
        EXPECT_EQ(FindOptionDoc(id), nullptr) << id;

    // By category, then by key; the last two rows stand apart.
    const size_t ordered = OptionDocRowCount - 2;
    EXPECT_EQ(OptionDocTable[ordered].optId, uint32_t(OptDecorateInferredUl));
    EXPECT_EQ(OptionDocTable[ordered + 1].optId, uint32_t(OptPreserveEntities));
    for (size_t i = 1; i < ordered; ++i) {
        const OptionDef& a = option_defs[OptionDocTable[i - 1].optId];
        const OptionDef& b = option_defs[OptionDocTable[i].optId];
        // The key comparison is strict and by bytes, so a key that is the beginning of another
        // comes first: "indent" before "indent-spaces". Two equal keys in one category would fail.
        const bool inOrder = a.category < b.category || (a.category == b.category && std::strcmp(a.name, b.name) < 0);
        EXPECT_TRUE(inOrder) << a.name << " before " << b.name;
    }
}

TEST(OptionDocTable, RelatedListsMatch) {
    const auto& expected = ExpectedRelated();
    size_t withLists = 0;
    for (size_t i = 0; i < OptionDocRowCount; ++i) {
        const OptionDocRow& row = OptionDocTable[i];
        const std::string key = option_defs[row.optId].name;
        std::vector<std::string> keys;
        // A list ends at an id of 0, and a null pointer means no list at all. The loop handles
        // both, leaving keys empty.
        for (const uint32_t* r = row.related; r && *r; ++r) {
            ASSERT_LT(*r, uint32_t(N_PLUME_OPTIONS));
            keys.push_back(option_defs[*r].name);
        }
        auto it = expected.find(key);
        // An option without an expected list must have none in the table, and the accessor must
        // answer null for it, not an empty list.
        if (it == expected.end()) {
            EXPECT_TRUE(keys.empty()) << key;
            EXPECT_EQ(OptionDocRelated(row.optId), nullptr) << key;
        } else {
            EXPECT_EQ(keys, it->second) << key;
            ++withLists;
        }
    }
    // Catches the opposite mistake: an entry of the expected map that no row of the table matched
    // would leave this count short.
    EXPECT_EQ(withLists, 29u);
}

// The fragment form: only <code>, <br />, <a href="..."> and their end tags,
// only the four entities, no bare quote, ampersand or angle bracket.
std::string FragmentFault(const std::string& text) {
    // Returns an empty string for a well-formed fragment, otherwise a short text naming the fault
    // and its surroundings, which the caller's EXPECT_EQ then prints.
    static const char* const tags[] = {"<code>", "</code>", "<br />", "</a>"};
    static const char* const entities[] = {"&lt;", "&gt;", "&amp;", "&quot;"};
    // The loop header has no increment: each branch either moves i past what it recognised or
    // returns.
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '<') {
            size_t len = 0;
            for (const char* tag : tags)
                if (text.compare(i, std::strlen(tag), tag) == 0) len = std::strlen(tag);
            // The opening part of a link is nine characters, and the address runs to the next
            // quote followed by an angle bracket. The whole tag is then skipped, so its own quotes
            // aren't taken for bare ones. For <a href="x"> at 0, close is 10 and the length 10 + 2
            // - 0 = 12.
            if (!len && text.compare(i, 9, "<a href=\"") == 0) {
                size_t close = text.find("\">", i + 9);
                if (close != std::string::npos) len = close + 2 - i;
            }
            if (!len) return "tag at " + text.substr(i, 20);
            i += len;
        } else if (c == '&') {
            size_t len = 0;
            for (const char* entity : entities)
                if (text.compare(i, std::strlen(entity), entity) == 0) len = std::strlen(entity);
            if (!len) return "entity at " + text.substr(i, 20);
            i += len;
        } else if (c == '>' || c == '"') {
            // Shows up to twenty characters before the fault as well; the condition keeps i - 20
            // from wrapping round near the start of the text.
            return std::string("bare ") + c + " at " + text.substr(i > 20 ? i - 20 : 0, 40);
        } else {
            ++i;
        }
    }
    // <code> elements are balanced and not nested.
    size_t open = 0;
    for (size_t at = text.find("<code>"); at != std::string::npos; at = text.find("<code>", at + 1)) ++open;
    size_t close = 0;
    for (size_t at = text.find("</code>"); at != std::string::npos; at = text.find("</code>", at + 1)) ++close;
    if (open != close) return "unbalanced <code>";
    return "";
}

// The word a description must give as the default: the pick word or the
// number; "unset" for text options.
std::string DefaultWord(const OptionDef& opt) {
    if (opt.type == PlumeString) return "";
    // For options with a pick list the default is an index into it. Options read by ParseNumber
    // are documented by number even when they have picks, so they fall through to the number.
    if (opt.picks && opt.parser != ParseNumber) return opt.picks[opt.intDefault];
    return std::to_string(opt.intDefault);
}

TEST(OptionDocTable, DescriptionsAreFragmentsThatStateTheirDefault) {
    for (size_t i = 0; i < OptionDocRowCount; ++i) {
        const OptionDocRow& row = OptionDocTable[i];
        const OptionDef& opt = option_defs[row.optId];
        // ASSERT, because building a std::string from a null pointer in the next line is
        // undefined.
        ASSERT_NE(row.description, nullptr) << opt.name;
        const std::string text = row.description;
        // A lower bound that rules out empty or token descriptions.
        EXPECT_GT(text.size(), 40u) << opt.name;
        EXPECT_EQ(FragmentFault(text), "") << opt.name;
        EXPECT_EQ(text.back(), '.') << opt.name;

        if (row.optId == OptDoctype) {
            // Its default is that of "doctype-mode".
            EXPECT_TRUE(Has(text, "<code>auto</code> (the default)")) << text;
        } else if (opt.type == PlumeString) {
            EXPECT_TRUE(Has(text, "Default: unset")) << opt.name;
        } else {
            const std::string word = "<code>" + DefaultWord(opt) + "</code>";
            // Two wordings are accepted: "Default: " before the value, or " (the default)" after
            // it where the values are listed. The code tags around the word keep a default of 1
            // from matching inside a longer number.
            EXPECT_TRUE(Has(text, "Default: " + word) || Has(text, word + " (the default)"))
                << opt.name << " should state " << word;
        }
        // Picks are all named, so that the accepted values are documented
        // (the encoding words once, below).
        if (opt.picks && opt.parser != ParseNumber && opt.parser != ParseYesNo && opt.parser != ParseAutoBool &&
            opt.parser != ParseEncodingName) {
            // The pick list ends at a null pointer. Yes/no, auto and encoding options are left out
            // by the condition above, as their words need not be repeated in each description.
            for (const char* const* pick = opt.picks; *pick; ++pick) {
                if (row.optId == OptDoctype && std::strcmp(*pick, "user") == 0) continue;  // no such word
                EXPECT_TRUE(Has(text, std::string("<code>") + *pick + "</code>")) << opt.name << " " << *pick;
            }
        }
    }
    // The encoding words are listed where the values are explained.
    const std::string encodings = OptionDocText(OptCharEncoding);
    // Each encoding word has to occur in this one description, which makes up for the encoding
    // options skipped in the loop above.
    for (const char* const* pick = option_defs[OptCharEncoding].picks; *pick; ++pick)
        EXPECT_TRUE(Has(encodings, std::string("<code>") + *pick + "</code>")) << *pick;
}

// ---- Option documentation through the query interface --------------------------------

std::vector<std::string> RelatedKeys(Document* doc, const OptionDef* opt) {
    // Follows the iterator protocol: the first call gives 0 when there is nothing to visit, and
    // each further call returns one option and moves the iterator, which becomes 0 at the end. The
    // break also ends the walk should a call return null.
    std::vector<std::string> keys;
    OptionIterator iter = FirstRelatedOption(doc, opt);
    while (iter) {
        const OptionDef* r = NextRelatedOption(doc, &iter);
        if (!r) break;
        keys.push_back(OptionKey(r));
    }
    return keys;
}

TEST_F(SummaryTest, QueryAccessors) {
    const OptionDef* indent = OptionForKey(doc, "indent");
    ASSERT_NE(indent, nullptr);
    EXPECT_EQ(OptionDescription(doc, indent), OptionDocText(OptIndent));
    EXPECT_EQ(RelatedKeys(doc, indent), std::vector<std::string>{"indent-spaces"});
    EXPECT_EQ(RelatedKeys(doc, OptionForKey(doc, "new-pre-tags")),
              (std::vector<std::string>{"new-blocklevel-tags", "new-empty-tags", "new-inline-tags"}));

    // Every documented option hands out its list through the iterator.
    for (const auto& [key, related] : ExpectedRelated())
        EXPECT_EQ(RelatedKeys(doc, OptionForKey(doc, key.c_str())), related) << key;

    // Options without a list, without documentation, and absent arguments.
    EXPECT_EQ(FirstRelatedOption(doc, OptionForKey(doc, "wrap")), 0);
    // This option has a definition but no documentation row, so it reaches the accessors as a
    // valid pointer and must still give null and 0.
    const OptionDef* mode = OptionForId(doc, OptDoctypeMode);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(OptionDescription(doc, mode), nullptr);
    EXPECT_EQ(FirstRelatedOption(doc, mode), 0);
    EXPECT_EQ(OptionDescription(nullptr, indent), nullptr);
    EXPECT_EQ(OptionDescription(doc, nullptr), nullptr);
    EXPECT_EQ(FirstRelatedOption(nullptr, indent), 0);
    EXPECT_EQ(FirstRelatedOption(doc, nullptr), 0);
    EXPECT_EQ(NextRelatedOption(doc, nullptr), nullptr);

    OptionIterator iter = FirstRelatedOption(doc, indent);
    // Needed so that the zero checked two lines further on is really a change made by the call.
    ASSERT_NE(iter, 0);
    // A call without a Document returns null and also sets the caller's iterator to the end, so a
    // loop on it stops.
    EXPECT_EQ(NextRelatedOption(nullptr, &iter), nullptr);
    EXPECT_EQ(iter, 0);
    EXPECT_EQ(NextRelatedOption(doc, &iter), nullptr);  // at the end already
    EXPECT_EQ(iter, 0);

    // An iterator the table never handed out is the end, not a crash.
    for (OptionIterator bad : {OptionIterator(-1), OptionIterator(1), OptionIterator(0x7FFFFFFF),
                               OptionIterator((1 << 8) | 5), OptionIterator(((OptionDocRowCount + 1) << 8))}) {
        // Set again for each value because the call overwrites it. The values are a negative one,
        // a very small and a very large one, and two with a shifted part, such as (1 << 8) | 5 =
        // 261.
        iter = bad;
        EXPECT_EQ(NextRelatedOption(doc, &iter), nullptr) << bad;
        EXPECT_EQ(iter, 0) << bad;
    }
}

}  // namespace
