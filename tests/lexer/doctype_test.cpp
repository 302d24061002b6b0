// Document type: the doctype table, the version a document is taken to be,
// the DOCTYPE fix-up for HTML and XHTML output in every "doctype" mode, the
// html element's namespace, the generator meta element and the XML
// declaration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "document_run.h"
#include "config/config.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "dict/tags.h"
#include <plume/query.h>

namespace plume {
namespace {

using testing::CollectReports;
using testing::DocumentRun;
using testing::DocumentTest;
using testing::RunDocument;

// ---- The table --------------------------------------------------------------------

TEST(DoctypeTable, RowsAndLookups) {
    size_t rows = 0;
    while (DoctypeTable[rows].name) ++rows;
    EXPECT_EQ(rows, DoctypeRowCount);
    EXPECT_EQ(DoctypeTable[DoctypeRowCount].versions, 0u);

    std::vector<uint32_t> scores;
    for (size_t i = 0; i < rows; ++i) {
        const DoctypeRow& row = DoctypeTable[i];
        SCOPED_TRACE(row.publicId);
        // One version bit a row; the first row of a version answers for it.
        EXPECT_EQ(row.versions & (row.versions - 1), 0u);
        EXPECT_EQ(VersionFromPublicId(row.publicId), row.versions);
        EXPECT_STREQ(VersionName(row.versions), row.name);
        // The HTML 4 and XHTML DTDs publish a system identifier, the older ones none.
        EXPECT_EQ(row.systemId != nullptr, (row.versions & VersFrom40) != 0);
        if (i == 0 || DoctypeTable[i - 1].versions != row.versions) scores.push_back(row.score);
    }
    // Every version its own score.
    std::sort(scores.begin(), scores.end());
    EXPECT_EQ(std::adjacent_find(scores.begin(), scores.end()), scores.end());
    EXPECT_EQ(scores.size(), 13u);

    EXPECT_EQ(VersionFromPublicId("-//w3c//dtd html 4.01//en"), VersHTML401Strict);
    EXPECT_EQ(VersionFromPublicId("-//ACME//DTD Custom//EN"), 0u);
    EXPECT_EQ(VersionFromPublicId(nullptr), 0u);
    EXPECT_STREQ(PublicIdForVersion(VersHTML20), "-//IETF//DTD HTML 2.0//EN");
    EXPECT_STREQ(SystemIdForVersion(VersXHTML11), "http://www.w3.org/MarkUp/DTD/xhtml11.dtd");
    EXPECT_STREQ(SystemIdForVersion(VersHTML401Loose), "http://www.w3.org/TR/html4/loose.dtd");
    EXPECT_EQ(VersionName(VersHTML40Strict | VersHTML40Loose), nullptr);
    EXPECT_EQ(PublicIdForVersion(0), nullptr);
    EXPECT_STREQ(XhtmlNamespace, "http://www.w3.org/1999/xhtml");
}

// ---- Preference among compatible versions ----------------------------------------------------

struct PreferenceCase {
    Versions versions;    // the lexer's compatible versions
    Versions doctype;     // version of the DOCTYPE read
    bool xhtml;           // input taken as XHTML
    uint32_t mode;        // "doctype-mode"
    Versions expected;
};

class PreferenceTest : public DocumentTest {};

TEST_F(PreferenceTest, BestMatchingVersion) {
    const PreferenceCase cases[] = {
        {VersAll, 0, false, DoctypeAuto, VersHTML32},
        {VersAll & ~VersHTML32, 0, false, DoctypeAuto, VersHTML20},
        {VersFrom40, 0, false, DoctypeAuto, VersHTML401Strict},
        {VersFrom40 & ~VersHTML401Strict, 0, false, DoctypeAuto, VersHTML401Frameset},
        // A body rules out the Frameset versions: Transitional follows.
        {VersLoose, 0, false, DoctypeAuto, VersHTML401Loose},
        {VersLoose | VersFrameset, 0, false, DoctypeAuto, VersHTML401Frameset},
        {VersHTML40Strict | VersHTML40Loose | VersHTML40Frameset, 0, false, DoctypeAuto, VersHTML40Strict},
        {VersHTML40Loose | VersHTML40Frameset, 0, false, DoctypeAuto, VersHTML40Frameset},
        // HTML 4 modes and a HTML 4 DOCTYPE leave out HTML 2.0 and 3.2.
        {VersAll, 0, false, DoctypeStrict, VersHTML401Strict},
        {VersAll, 0, false, DoctypeLoose, VersHTML401Strict},
        {VersAll, VersHTML40Loose, false, DoctypeAuto, VersHTML401Strict},
        {VersHTML20 | VersHTML32, VersHTML401Strict, false, DoctypeAuto, 0},
        // XHTML input leaves only the XHTML rows.
        {VersAll, 0, true, DoctypeAuto, VersXHTML10Strict},
        {VersXHTML10Loose | VersXHTML10Frameset, 0, true, DoctypeAuto, VersXHTML10Frameset},
        {VersXHTML11 | VersXHTMLBasic, 0, true, DoctypeAuto, VersXHTML11},
        {VersHTML32, 0, true, DoctypeAuto, 0},
        {VersProprietary, 0, false, DoctypeAuto, 0},
    };
    RunDocument(doc, "");
    for (const PreferenceCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.versions << " dt " << c.doctype << " mode " << c.mode);
        doc->lexer->versions = c.versions;
        doc->lexer->doctypeVersion = c.doctype;
        doc->lexer->isXhtml = c.xhtml;
        SetOptionInt(doc, OptDoctypeMode, c.mode);
        EXPECT_EQ(BestMatchingVersion(doc), c.expected);
    }
}

TEST_F(PreferenceTest, DocumentVersionKeepsXhtml11AndBasic) {
    RunDocument(doc, "");
    Lexer* lexer = doc->lexer;
    lexer->versions = VersAll;
    lexer->doctypeVersion = VersXHTMLBasic;
    EXPECT_EQ(DocumentVersion(doc), VersXHTMLBasic);
    lexer->doctypeVersion = VersXHTML11;
    EXPECT_EQ(DocumentVersion(doc), VersXHTML11);
    // Content that no longer fits it: the best HTML 4 or later version.
    lexer->versions = VersAll & ~VersXHTML11;
    EXPECT_EQ(DocumentVersion(doc), VersHTML401Strict);
    lexer->doctypeVersion = VersXHTML10Strict;  // others follow the content
    lexer->versions = VersXHTML10Strict | VersXHTML10Loose;
    EXPECT_EQ(DocumentVersion(doc), VersXHTML10Strict);
    lexer->versions = VersXHTML10Loose;
    EXPECT_EQ(DocumentVersion(doc), VersXHTML10Loose);
}

// ---- Each row recognised from a document ----------------------------------------------------

// Content that fits each flavour of version exactly enough that the DOCTYPE
// read is the one kept.
const char* ContentFor(Versions version) {
    if (version & VersFrameset) return "<title>T</title><frameset><frame src=\"a\"></frameset>";
    if (version & VersLoose) return "<title>T</title><center>x</center>";
    return "<title>T</title><p>x</p>";
}

TEST_F(DocumentTest, EveryTableRowIsRecognisedAndKept) {
    for (size_t i = 0; i < DoctypeRowCount; ++i) {
        const DoctypeRow& row = DoctypeTable[i];
        SCOPED_TRACE(row.publicId);
        std::string input = std::string("<!DOCTYPE html PUBLIC \"") + row.publicId + "\">" + ContentFor(row.versions);
        DocumentRun run = RunDocument(doc, input, {.clean = true});
        EXPECT_EQ(doc->lexer->doctypeVersion, row.versions);
        EXPECT_EQ(doc->lexer->isXhtml, (row.versions & VersXHTML) != 0);
        EXPECT_EQ(doc->lexer->outputVersion, row.versions) << run.tree;
        // The DOCTYPE written carries the table's spelling of the version.
        EXPECT_NE(run.tree.find(std::string("PUBLIC=\"") + PublicIdForVersion(row.versions) + "\""),
                  std::string::npos)
            << run.tree;
        // XHTML output always names the DTD; HTML keeps the DOCTYPE as read.
        EXPECT_EQ(run.tree.find("SYSTEM=") != std::string::npos, (row.versions & VersXHTML) != 0) << run.tree;
        ASSERT_NE(doc->declaredDoctype, nullptr);
        // A new Document for the next row: options changed by XHTML input
        // must not carry over.
        DocumentTest::TearDown();
        DocumentTest::SetUp();
    }
}

// ---- The fix-up matrix: "doctype-mode" against HTML and XHTML output ----------------------------

struct FixupCase {
    const char* name;
    uint32_t mode;
    bool xhtmlOutput;
    bool withDoctype;       // input has an HTML 4.01 Transitional DOCTYPE with SYSTEM
    const char* doctype;    // the DOCTYPE line after the fix-up, "" for none
    Versions outputVersion;
};

#define LOOSE_401 "PUBLIC=\"-//W3C//DTD HTML 4.01 Transitional//EN\""
#define LOOSE_401_SYS " SYSTEM=\"http://www.w3.org/TR/html4/loose.dtd\""
#define STRICT_401 "PUBLIC=\"-//W3C//DTD HTML 4.01//EN\""
#define XSTRICT "PUBLIC=\"-//W3C//DTD XHTML 1.0 Strict//EN\" SYSTEM=\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\""
#define XLOOSE \
    "PUBLIC=\"-//W3C//DTD XHTML 1.0 Transitional//EN\" SYSTEM=\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\""
#define USER_ID "-//ACME//DTD Custom 1.0//EN"

const FixupCase kFixupCases[] = {
    // HTML output, a DOCTYPE read.
    {"HtmlOmit", DoctypeOmit, false, true, "", VersHTML401Strict},
    {"HtmlAuto", DoctypeAuto, false, true, "<!DOCTYPE HTML " LOOSE_401 LOOSE_401_SYS ">", VersHTML401Loose},
    {"HtmlStrict", DoctypeStrict, false, true,
     "<!DOCTYPE html " STRICT_401 " SYSTEM=\"http://www.w3.org/TR/html4/strict.dtd\">", VersHTML401Strict},
    {"HtmlTransitional", DoctypeLoose, false, true, "<!DOCTYPE html " LOOSE_401 LOOSE_401_SYS ">", VersHTML401Loose},
    {"HtmlUser", DoctypeUser, false, true, "<!DOCTYPE HTML " LOOSE_401 LOOSE_401_SYS ">", 0},
    {"HtmlKeep", DoctypeKeep, false, true, "<!DOCTYPE HTML " LOOSE_401 LOOSE_401_SYS ">", VersHTML401Loose},
    // HTML output, no DOCTYPE: none is given a system identifier.
    {"HtmlOmitNone", DoctypeOmit, false, false, "", VersHTML32},
    {"HtmlAutoNone", DoctypeAuto, false, false, "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">", VersHTML32},
    {"HtmlStrictNone", DoctypeStrict, false, false, "<!DOCTYPE html " STRICT_401 ">", VersHTML401Strict},
    {"HtmlTransitionalNone", DoctypeLoose, false, false, "<!DOCTYPE html " LOOSE_401 ">", VersHTML401Loose},
    {"HtmlUserNone", DoctypeUser, false, false, "", 0},
    {"HtmlKeepNone", DoctypeKeep, false, false, "", VersHTML32},
    // XHTML output, a DOCTYPE read.
    {"XhtmlOmit", DoctypeOmit, true, true, "", VersXHTML10Strict},
    {"XhtmlAuto", DoctypeAuto, true, true, "<!DOCTYPE html " XSTRICT ">", VersXHTML10Strict},
    {"XhtmlStrict", DoctypeStrict, true, true, "<!DOCTYPE html " XSTRICT ">", VersXHTML10Strict},
    {"XhtmlTransitional", DoctypeLoose, true, true, "<!DOCTYPE html " XLOOSE ">", VersXHTML10Loose},
    {"XhtmlUser", DoctypeUser, true, true, "<!DOCTYPE html PUBLIC=\"" USER_ID "\" SYSTEM=\"\">", VersXHTML10Strict},
    {"XhtmlKeep", DoctypeKeep, true, true, "<!DOCTYPE HTML " LOOSE_401 LOOSE_401_SYS ">", VersHTML401Loose},
    // XHTML output, no DOCTYPE.
    {"XhtmlOmitNone", DoctypeOmit, true, false, "", VersXHTML10Strict},
    {"XhtmlAutoNone", DoctypeAuto, true, false, "<!DOCTYPE html " XSTRICT ">", VersXHTML10Strict},
    {"XhtmlStrictNone", DoctypeStrict, true, false, "<!DOCTYPE html " XSTRICT ">", VersXHTML10Strict},
    {"XhtmlTransitionalNone", DoctypeLoose, true, false, "<!DOCTYPE html " XLOOSE ">", VersXHTML10Loose},
    {"XhtmlUserNone", DoctypeUser, true, false, "<!DOCTYPE html PUBLIC=\"" USER_ID "\" SYSTEM=\"\">",
     VersXHTML10Strict},
    {"XhtmlKeepNone", DoctypeKeep, true, false, "", VersXHTML10Strict},
};

class FixupTest : public DocumentTest, public ::testing::WithParamInterface<FixupCase> {};

std::string DoctypeLine(const std::string& tree) {
    if (tree.rfind("<!DOCTYPE", 0) != 0) return "";
    return tree.substr(0, tree.find('\n'));
}

TEST_P(FixupTest, DoctypeAndOutputVersion) {
    const FixupCase& c = GetParam();
    SetOptionInt(doc, OptDoctypeMode, c.mode);
    // A quoted "doctype" value is the user's public identifier.
    if (c.mode == DoctypeUser) {
        ASSERT_TRUE(SetOptionText(doc, OptDoctype, "\"" USER_ID "\""));
    }
    SetOptionBool(doc, OptOutputXhtml, c.xhtmlOutput);
    std::string input = c.withDoctype ? "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                        "\"http://www.w3.org/TR/html4/loose.dtd\">"
                                      : "";
    input += "<title>T</title><p>x</p>";
    DocumentRun run = RunDocument(doc, input, {.clean = true});
    EXPECT_EQ(DoctypeLine(run.tree), c.doctype) << run.tree;
    EXPECT_EQ(doc->lexer->outputVersion, c.outputVersion);
    // The namespace follows the output kind.
    EXPECT_EQ(run.tree.find("xmlns=\"http://www.w3.org/1999/xhtml\"") != std::string::npos, c.xhtmlOutput)
        << run.tree;
}

INSTANTIATE_TEST_SUITE_P(Modes, FixupTest, ::testing::ValuesIn(kFixupCases),
                         [](const ::testing::TestParamInfo<FixupCase>& info) { return info.param.name; });

// "html5" auto holds a page to the version its DOCTYPE names; only a page
// that names none of the older versions (or none at all) is read as HTML5.
// "browser-tree" repairs the tree as browsers build it for such a page too,
// without turning the profile on; XML input keeps the XML reading.
TEST_F(DocumentTest, Html5ProfileFollowsOptionAndDeclaredVersion) {
    struct Case {
        const char* html5;
        bool inputXml;
        bool browserTree;
        const char* doctype;
        bool expected;
    };
    const Case cases[] = {
        {"no", false, false, "<!DOCTYPE html>", false},
        {"yes", false, false, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", true},
        {"auto", false, false, "", true},
        {"auto", false, false, "<!DOCTYPE html>", true},
        {"auto", false, false, "<!DOCTYPE html PUBLIC \"-//ACME//DTD Custom//EN\">", true},
        {"auto", false, false, "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">", false},
        {"auto", false, false, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
        {"auto", false, false, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\">", false},
        {"auto", true, false, "", false},
        {"auto", false, true, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
        {"no", false, true, "<!DOCTYPE html>", false},
        {"auto", true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.html5) + (c.browserTree ? " browser-tree " : " ") + c.doctype);
        ResetAllOptions(doc);
        ASSERT_TRUE(SetOptionByKeyText(doc, "html5", c.html5));
        SetOptionBool(doc, OptInputXml, c.inputXml);
        SetOptionBool(doc, OptBrowserTree, c.browserTree);
        RunDocument(doc, std::string(c.doctype) + (c.inputXml ? "<r/>" : "<title>T</title><p>x</p>"));
        EXPECT_EQ(Html5Profile(doc), c.expected);
        EXPECT_EQ(BrowserTree(doc), c.expected || (c.browserTree && !c.inputXml));
    }
}

TEST_F(DocumentTest, UserModeWithoutTextLeavesXhtmlDoctype) {
    SetOptionInt(doc, OptDoctypeMode, DoctypeUser);
    SetOptionBool(doc, OptOutputXhtml, true);
    DocumentRun run = RunDocument(doc, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>T</title>",
                                  {.clean = true});
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\">");
}

// "keep" writes the DOCTYPE as it was read where "auto" would choose another
// one (and with it another layout mode of a browser): a Transitional page
// whose content fits Strict, <!DOCTYPE html> without the profile, an
// identifier of no known version, and none at all.
TEST_F(DocumentTest, KeepWritesTheDoctypeRead) {
    const char* const doctypes[] = {
        "",
        "<!DOCTYPE html>",
        "<!DOCTYPE html PUBLIC \"-//ACME//DTD Custom//EN\">",
        ("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
    };
    SetOptionInt(doc, OptDoctypeMode, DoctypeKeep);
    SetOptionInt(doc, OptWrap, 0);
    for (const char* doctype : doctypes) {
        SCOPED_TRACE(doctype);
        DocumentRun run = RunDocument(doc, std::string(doctype) + "\n<title>T</title><p>x</p>", {.clean = true, .save = true});
        // The DOCTYPE written, if any (its system identifier goes on a line
        // of its own, indented).
        std::string written;
        if (run.output.rfind("<!DOCTYPE", 0) == 0) {
            for (char ch : run.output.substr(0, run.output.find('>') + 1)) {
                const bool white = ch == ' ' || ch == '\r' || ch == '\n';
                if (!white) written += ch;
                else if (written.back() != ' ') written += ' ';
            }
        }
        EXPECT_EQ(written, doctype);
    }
}

TEST_F(DocumentTest, XhtmlInputWrittenAsHtmlLosesItsDoctype) {
    SetOptionBool(doc, OptOutputHtml, true);
    DocumentRun run = RunDocument(doc,
                                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
                                  "<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>T</title><p>x</p>",
                                  {.clean = true});
    // The DOCTYPE read is dropped; the one made for the content (which the
    // xmlns attribute confines to XHTML versions) names no DTD file.
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html PUBLIC=\"-//W3C//DTD XHTML 1.0 Strict//EN\">");
    EXPECT_EQ(run.tree.find("xmlns"), std::string::npos) << run.tree;
}

// ---- The Part's edge cases --------------------------------------------------------------------

TEST_F(DocumentTest, Html32ContentWithoutDoctype) {
    DocumentRun run = RunDocument(doc, "<title>T</title><p>x <font size=\"2\">y</font></p>", {.clean = true});
    CollectReports(run, [&] { ReportDocumentVersion(doc); });
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">");
    EXPECT_TRUE(run.Has("Info: Document content looks like HTML 3.2")) << run.AllReports();
    EXPECT_FALSE(run.Has("No system identifier"));
}

TEST_F(DocumentTest, TargetWithBodyIsHtml401Transitional) {
    DocumentRun run = RunDocument(doc, "<title>T</title><body><a href=\"x\" target=\"_top\">y</a>", {.clean = true});
    EXPECT_EQ(BestMatchingVersion(doc), VersHTML401Loose);
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    // Without the body's constraint the Frameset version would come first.
    doc->lexer->versions |= VersHTML401Frameset;
    EXPECT_EQ(BestMatchingVersion(doc), VersHTML401Frameset);
}

TEST_F(DocumentTest, ProprietaryContentGetsNoDoctype) {
    DocumentRun run = RunDocument(doc, "<title>T</title><span href=\"x\">y</span>", {.clean = true});
    CollectReports(run, [&] { ReportDocumentVersion(doc); });
    EXPECT_EQ(DocumentVersion(doc), 0u);
    EXPECT_EQ(doc->lexer->outputVersion, 0u);
    EXPECT_EQ(DoctypeLine(run.tree), "");
    EXPECT_TRUE(run.Has("Info: Document content looks like HTML Proprietary")) << run.AllReports();
}

TEST_F(DocumentTest, StrictModeKeepsSystemIdOnlyWhereGiven) {
    SetOptionInt(doc, OptDoctypeMode, DoctypeStrict);
    DocumentRun run = RunDocument(doc, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><title>T</title>",
                                  {.clean = true});
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 4.01//EN\">");
    CollectReports(run, [&] { ReportDocumentVersion(doc); });
    EXPECT_TRUE(run.Has("Info: No system identifier in emitted doctype")) << run.AllReports();
}

TEST_F(DocumentTest, Xhtml11DoctypeKeptAndGivenSystemId) {
    DocumentRun run = RunDocument(doc,
                                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\">"
                                  "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head>"
                                  "<body><p>x</p></body></html>",
                                  {.clean = true});
    EXPECT_EQ(DoctypeLine(run.tree),
              "<!DOCTYPE html PUBLIC=\"-//W3C//DTD XHTML 1.1//EN\" SYSTEM=\"http://www.w3.org/MarkUp/DTD/xhtml11.dtd\">");
    EXPECT_EQ(doc->lexer->outputVersion, VersXHTML11);
    CollectReports(run, [&] { ReportDocumentVersion(doc); });
    EXPECT_TRUE(run.Has("Document content looks like XHTML 1.1")) << run.AllReports();
}

TEST_F(DocumentTest, XhtmlContentOfHtml4FamilyIsNotXhtml11) {
    SetOptionBool(doc, OptOutputXhtml, true);
    DocumentRun run = RunDocument(doc, "<title>T</title><center>x</center>", {.clean = true});
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html " XLOOSE ">");
}

TEST_F(DocumentTest, UnknownPublicIdIsKeptAndReported) {
    const char* input = "<!DOCTYPE html PUBLIC \"-//ACME//DTD Custom//EN\" \"http://example.org/c.dtd\"><title>T</title>";
    DocumentRun parsed = RunDocument(doc, input);
    EXPECT_EQ(DoctypeLine(parsed.tree),
              "<!DOCTYPE html PUBLIC=\"-//ACME//DTD Custom//EN\" SYSTEM=\"http://example.org/c.dtd\">");
    EXPECT_EQ(doc->lexer->doctypeVersion, 0u);

    DocumentRun run = RunDocument(doc, input, {.clean = true});
    CollectReports(run, [&] { ReportDocumentVersion(doc); });
    EXPECT_TRUE(run.Has("Info: Doctype given is \"-//ACME//DTD Custom//EN\"")) << run.AllReports();
    // Auto mode names the version the content fits; HTML 3.2 has no DTD
    // address, so the old one goes rather than mislabel the new DOCTYPE.
    EXPECT_EQ(DoctypeLine(run.tree), "<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 3.2//EN\">");
}

TEST_F(DocumentTest, UnknownPublicIdSurvivesUserMode) {
    SetOptionInt(doc, OptDoctypeMode, DoctypeUser);
    DocumentRun run = RunDocument(doc, "<!DOCTYPE html PUBLIC \"-//ACME//DTD Custom//EN\"><title>T</title>",
                                  {.clean = true, .save = true});
    EXPECT_NE(run.output.find("-//ACME//DTD Custom//EN"), std::string::npos) << run.output;
}

// ---- Namespace, generator meta, XML declaration ----------------------------------------------

TEST_F(DocumentTest, NamespaceFollowsOutputKind) {
    SetOptionBool(doc, OptOutputXhtml, true);
    DocumentRun run = RunDocument(doc, "<html xmlns=\"urn:wrong\"><title>T</title>", {.clean = true});
    EXPECT_NE(run.tree.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos) << run.tree;

    DocumentTest::TearDown();
    DocumentTest::SetUp();
    run = RunDocument(doc, "<html xmlns=\"urn:other\"><title>T</title>", {.clean = true});
    EXPECT_EQ(run.tree.find("xmlns"), std::string::npos) << run.tree;
}

TEST_F(DocumentTest, GeneratorMetaAddedOnceAndUpdated) {
    const std::string expected =
        std::string("content=\"HTML Plume for Windows (vers ") + ReleaseDate() + "), see ";
    SetOptionBool(doc, OptPlumeMark, true);
    DocumentRun run = RunDocument(doc, "<title>T</title>", {.clean = true});
    EXPECT_NE(run.tree.find("<meta name=\"generator\" " + expected), std::string::npos) << run.tree;
    // Cleaning the same tree again updates the element instead of adding one.
    CleanAndRepair(doc);
    EXPECT_EQ(testing::DumpDocument(doc).find("generator"), testing::DumpDocument(doc).rfind("generator"));

    DocumentTest::TearDown();
    DocumentTest::SetUp();
    SetOptionBool(doc, OptPlumeMark, true);
    run = RunDocument(doc, "<title>T</title><meta name=\"Generator\" content=\"html plume (old)\">", {.clean = true});
    EXPECT_EQ(run.tree.find("generator"), std::string::npos) << run.tree;  // the name as written stays
    EXPECT_NE(run.tree.find("<meta name=\"Generator\" " + expected), std::string::npos) << run.tree;
    EXPECT_EQ(run.tree.find("old"), std::string::npos);
}

TEST_F(DocumentTest, ForeignGeneratorMetaIsLeftAlone) {
    SetOptionBool(doc, OptPlumeMark, true);
    DocumentRun run = RunDocument(doc, "<title>T</title><meta name=\"generator\" content=\"Other 1.0\">",
                                  {.clean = true});
    EXPECT_NE(run.tree.find("content=\"Other 1.0\""), std::string::npos) << run.tree;
    EXPECT_NE(run.tree.find("content=\"HTML Plume for Windows"), std::string::npos) << run.tree;
}

TEST_F(DocumentTest, NoGeneratorMetaWithoutMarkOrWithAccessibilityChecks) {
    SetOptionBool(doc, OptPlumeMark, false);
    DocumentRun run = RunDocument(doc, "<title>T</title>", {.clean = true});
    EXPECT_EQ(run.tree.find("generator"), std::string::npos);
    DocumentTest::TearDown();
    DocumentTest::SetUp();
    SetOptionBool(doc, OptPlumeMark, true);
    SetOptionInt(doc, OptAccessibilityCheck, 1);
    run = RunDocument(doc, "<title>T</title>", {.clean = true});
    EXPECT_EQ(run.tree.find("generator"), std::string::npos);
}

TEST_F(DocumentTest, XmlDeclarationNamesTheOutputEncoding) {
    struct Case {
        uint32_t encoding;
        const char* declaration;
    };
    const Case cases[] = {
        {EncLatin1, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"},
        {EncUtf8, "<?xml version=\"1.0\"?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        SetOptionBool(doc, OptOutputXml, true);
        SetOptionBool(doc, OptAddXmlDecl, true);
        SetOptionInt(doc, OptOutputEncoding, c.encoding);
        SetOptionBool(doc, OptPlumeMark, false);
        DocumentRun run = RunDocument(doc, "<title>T</title>", {.clean = true, .save = true});
        EXPECT_EQ(run.tree.rfind("<?xml?>\n", 0), 0u) << run.tree;
        EXPECT_EQ(run.output.rfind(c.declaration, 0), 0u) << run.output;
        DocumentTest::TearDown();
        DocumentTest::SetUp();
    }
}

TEST_F(DocumentTest, XmlDeclarationIsCompletedNotDuplicated) {
    SetOptionBool(doc, OptOutputXml, true);
    SetOptionBool(doc, OptAddXmlDecl, true);
    SetOptionInt(doc, OptOutputEncoding, EncLatin1);
    DocumentRun run = RunDocument(doc, "<?xml version=\"1.0\" standalone=\"yes\"?><title>T</title>", {.clean = true});
    EXPECT_EQ(run.tree.find("<?xml?>"), run.tree.rfind("<?xml?>"));
    Node* decl = doc->root->firstChild;
    ASSERT_EQ(decl->type, XmlDecl);
    AttrValue* encoding = NodeAttrByName(decl, "encoding");
    ASSERT_NE(encoding, nullptr);
    EXPECT_STREQ(encoding->value, "iso-8859-1");
    EXPECT_STREQ(NodeAttrByName(decl, "version")->value, "1.0");
    EXPECT_NE(NodeAttrByName(decl, "standalone"), nullptr);
}

}  // namespace
}  // namespace plume
