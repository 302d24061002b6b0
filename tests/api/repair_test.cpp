// The repair facade: its findings are the text report's lines, field by
// field; a refused setting is a finding of its own and stops the repair; the
// input is the bytes of the view, not up to a terminating zero.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <plume/plume.h>
#include <plume/repair.h>
#include "test_files.h"

namespace {

using plume::testing::ReadFile;

// Settings are kept in a vector and applied in order, to the core and to the facade alike. The
// strings are not owned, so they should be literals.
struct Setting {
    const char* key;
    const char* value;
};

// The text reports of the pipeline run on the page through the core,
// without the free texts (counts, notices): the lines that carry a level word.
std::vector<std::string> TextReportLines(const std::string& page, const std::vector<Setting>& settings,
                                         std::string* output) {
    // Runs by hand the sequence that the facade is compared with: options, parse, clean-up,
    // diagnostics, save.
    plume::Document* doc = plume::CreateDocument();
    plume::Buffer reports;
    plume::BufferInit(&reports);
    for (const Setting& s : settings) plume::SetOptionByKeyText(doc, s.key, s.value);
    // The sink is set after the options and before the parse, so the buffer gathers what the parse
    // and the later steps report.
    plume::SetErrorBuffer(doc, &reports);
    int status = plume::ParseStringValue(doc, page.c_str());
    // A negative status skips all the steps that follow, the save included, and the output then
    // stays empty.
    if (status >= 0) status = plume::CleanAndRepair(doc);
    if (status >= 0) status = plume::RunDiagnostics(doc);
    plume::Buffer out;
    plume::BufferInit(&out);
    if (status >= 0) plume::SaveBuffer(doc, &out);
    plume::ReleaseDocument(doc);
    // Both buffers are separate from the Document and still readable after its release. They are
    // copied by length before being freed.
    output->assign(reinterpret_cast<const char*>(out.bp), out.length);
    std::string text(reinterpret_cast<const char*>(reports.bp), reports.length);
    plume::BufferFree(&out);
    plume::BufferFree(&reports);

    std::vector<std::string> lines;
    std::istringstream in(text);
    // Six level words, each with its colon and space, so that a free text which merely begins with
    // such a word isn't taken for a finding.
    static const char* const words[] = {"Info: ", "Warning: ", "Config: ", "Access: ", "Error: ", "Document: "};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the library's CRLF
        for (const char* w : words) {
            // rfind with position 0 tests for a prefix. A line with a position begins with "line "
            // and passes at the first word; one without must begin with a level word. The break
            // keeps a line from being added twice.
            if (line.rfind("line ", 0) == 0 || line.rfind(w, 0) == 0) {
                lines.push_back(line);
                break;
            }
        }
    }
    return lines;
}

std::string AsTextLine(const plume::Finding& f) {
    std::string line;
    if (f.line > 0 && f.column > 0)
        line = "line " + std::to_string(f.line) + " column " + std::to_string(f.column) + " - ";
    return line + f.LevelName() + ": " + f.message;
}

// One page with the options to repair it under. The page is an owned string, since some cases are
// read from files.
struct PageCase {
    const char* name;
    std::string page;
    std::vector<Setting> settings;
    // GoogleTest finds this function by argument-dependent lookup and prints the short name
    // instead of the bytes of the whole page.
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class FacadeMatchesText : public ::testing::TestWithParam<PageCase> {};

// Runs the same page and settings through the core and through the facade, then compares the
// findings as text lines, order included, and the output byte for byte.
TEST_P(FacadeMatchesText, FindingsAreTheReportLinesAndTheOutputIsTheSame) {
    const PageCase& c = GetParam();
    std::string coreOutput;
    const std::vector<std::string> expected = TextReportLines(c.page, c.settings, &coreOutput);
    plume::Settings settings;
    // A setting the facade refuses would stop the repair, and the comparison would fail for a
    // misleading reason; so the test ends here instead.
    for (const Setting& s : c.settings) ASSERT_TRUE(settings.Set(s.key, s.value)) << s.key;
    const plume::RepairResult r = plume::Repair(c.page, settings);
    std::vector<std::string> got;
    for (const plume::Finding& f : r.findings) got.push_back(AsTextLine(f));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.output, coreOutput);
    // Two empty lists would be equal too, so a page without findings would prove nothing about the
    // fields.
    EXPECT_FALSE(expected.empty());
}

// The lambda at the end turns the case name into the test's suffix. GoogleTest wants such names
// unique and made of letters and digits, which new cases must respect.
INSTANTIATE_TEST_SUITE_P(
    Pages, FacadeMatchesText,
    ::testing::Values(
        PageCase{"messy", ReadFile(PLUME_SOURCE_DIR "/examples/messy.html"), {}},
        PageCase{"messyAccess", ReadFile(PLUME_SOURCE_DIR "/examples/messy.html"),
                 {{"accessibility-check", "3"}, {"indent", "auto"}}},
        // A proprietary element and attribute, a stray quote mark, UTF-8 text.
        PageCase{"proprietary", "<html><body><blink>x</blink><p foo=\"\xc3\xa9\\\"\">\xe2\x82\xac<table><tr><td>a</table>",
                 {{"char-encoding", "utf8"}}},
        // An error.
        PageCase{"xml", "<a><b>text</a>&bogus;", {{"input-xml", "yes"}}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// The code is the message's number: a few findings whose numbers are known.
TEST(Repair, FindingsCarryTheirMessageNumber) {
    // The page lacks a doctype, uses an unknown entity and closes a span that was never opened:
    // one cause for each row of the table below.
    const plume::RepairResult r = plume::Repair("<p>x &bogus; </span>");
    struct Expect {
        const char* message;
        uint32_t code;
        plume::ReportLevel level;
    } const expects[] = {
        {"missing <!DOCTYPE> declaration", 44, plume::LevelWarning},
        {"unescaped & or unknown entity \"&bogus\"", 3, plume::LevelWarning},
        {"discarding unexpected </span>", 8, plume::LevelWarning},
    };
    for (const Expect& e : expects) {
        bool found = false;
        // Findings are looked up by message, so others may stand between them. Each one that
        // matches is checked, and the flag catches a message that never came.
        for (const plume::Finding& f : r.findings) {
            if (f.message != e.message) continue;
            found = true;
            EXPECT_EQ(f.code, e.code) << e.message;
            EXPECT_EQ(f.level, e.level) << e.message;
            EXPECT_GT(f.line, 0u) << e.message;
        }
        EXPECT_TRUE(found) << e.message;
    }
    // A text without a number (the guess of the document's version).
    ASSERT_FALSE(r.findings.empty());
    // The version guess comes last and has code 0, so a caller has to recognise it by something
    // other than its number.
    EXPECT_EQ(r.findings.back().level, plume::LevelInfo);
    EXPECT_EQ(r.findings.back().code, 0u);
    // A page with warnings returns 1; the tests below see negative values when the repair didn't
    // take place.
    EXPECT_EQ(r.status, 1);
}

// Set returns false for a bad value or an unknown key, and the Settings object remembers the
// refusal until Repair turns it into a finding.
TEST(Repair, RefusedSettingsAreFindingsAndStopTheRepair) {
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    } const cases[] = {
        {"indent", "sideways", "missing or malformed argument for option: indent"},
        {"wrap", "-3x", "missing or malformed argument for option: wrap"},
        {"no-such-option", "yes", "unknown option: no-such-option"},
    };
    for (const Case& c : cases) {
        plume::Settings settings;
        // An accepted setting comes first, to show that one refusal is enough to stop the repair.
        // In the "wrap" case the same key is set twice, and the earlier good value doesn't rescue
        // the later bad one.
        EXPECT_TRUE(settings.Set("wrap", "40"));
        EXPECT_FALSE(settings.Set(c.key, c.value)) << c.key;
        const plume::RepairResult r = plume::Repair("<p>fine</p>", settings);
        EXPECT_EQ(r.status, -22) << c.key;
        EXPECT_TRUE(r.output.empty()) << c.key;
        // Exactly one finding also shows that the page was not examined: it has no doctype, which
        // would otherwise have been reported. The assertion guards the indexing below.
        ASSERT_EQ(r.findings.size(), 1u) << c.key;
        EXPECT_EQ(r.findings[0].level, plume::LevelConfig);
        EXPECT_STREQ(r.findings[0].LevelName(), "Config");
        EXPECT_EQ(r.findings[0].message, c.message);
    }
}

TEST(Repair, ReadsTheViewNotUpToAZero) {
    // The bytes after the view are no part of the page, and a zero inside it is
    // a character of the page (reported and dropped), not its end.
    const std::string backing = "<title>t</title><p>seen</p><p>beyond the view</p>";
    // The view covers the first 27 bytes, and the next byte belongs to the following paragraph,
    // not to a terminating zero. Code that read on to a zero would bring "beyond" into the output.
    const std::string_view view(backing.data(), backing.find("<p>beyond"));
    const plume::RepairResult r = plume::Repair(view);
    EXPECT_NE(r.output.find("seen"), std::string::npos);
    EXPECT_EQ(r.output.find("beyond"), std::string::npos);

    // The length is given explicitly: 16 bytes of title, 3 for the opening tag, 3 for a, zero and
    // b, and 4 for the closing tag make 26. Without it the view would be measured up to the zero
    // and end after 20 bytes.
    const plume::RepairResult z = plume::Repair(std::string_view("<title>t</title><p>a\0b</p>", 26));
    EXPECT_NE(z.output.find('b'), std::string::npos) << z.output;
}

TEST(Repair, FileLikeTheTextAndAMissingFileIsSaid) {
    const std::string path = PLUME_SOURCE_DIR "/examples/messy.html";
    plume::Settings settings;
    settings.Set("indent", "auto");
    const plume::RepairResult f = plume::RepairFile(path, settings);
    // The same bytes passed as text must give the same output, status and number of findings as
    // the file read by path.
    const plume::RepairResult t = plume::Repair(ReadFile(path), settings);
    EXPECT_EQ(f.output, t.output);
    EXPECT_EQ(f.findings.size(), t.findings.size());
    EXPECT_EQ(f.status, t.status);

    const plume::RepairResult m = plume::RepairFile("/nonexistent/page.html");
    EXPECT_EQ(m.status, -2);
    EXPECT_TRUE(m.output.empty());
    // An unreadable file is reported as a finding and not by an exception; the list must be
    // non-empty before its first entry is looked at for the path.
    ASSERT_FALSE(m.findings.empty());
    EXPECT_NE(m.findings[0].message.find("/nonexistent/page.html"), std::string::npos);
}

// Each call has a Document of its own: calls on several threads at once give
// what they give one after the other.
TEST(Repair, CallsOnSeveralThreadsDoNotMeet) {
    const std::string pages[] = {ReadFile(PLUME_SOURCE_DIR "/examples/messy.html"), "<p>x &bogus; </span>",
                                 "<a><b>text</a>", "<table><td>cell<p>para"};
    // One Settings object serves all the threads. It is filled before they start and not changed
    // afterwards.
    plume::Settings settings;
    settings.Set("indent", "auto");
    // The results of the single-threaded run, in page order, which the index arithmetic at the end
    // relies on.
    std::vector<plume::RepairResult> alone;
    for (const std::string& page : pages) alone.push_back(plume::Repair(page, settings));

    constexpr int kThreads = 8;
    // Sized before any thread starts, so the outer vector doesn't move while in use. Each thread
    // appends to its own element, and no lock is needed.
    std::vector<std::vector<plume::RepairResult>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop changes t while the threads
        // run; the rest is captured by reference and outlives them thanks to the join.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (const std::string& page : pages) results[t].push_back(plume::Repair(page, settings));
        });
    }
    // All threads must have ended before their results are read.
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (size_t i = 0; i < results[t].size(); ++i) {
            // Every round goes through the 4 pages in the same order, so result 6 belongs to page
            // 6 % 4 = 2. With 5 rounds a thread leaves 20 results.
            const plume::RepairResult& want = alone[i % std::size(pages)];
            EXPECT_EQ(results[t][i].output, want.output);
            EXPECT_EQ(results[t][i].findings.size(), want.findings.size());
            EXPECT_EQ(results[t][i].status, want.status);
        }
    }
}

TEST(Repair, LevelNames) {
    // The position in the array is the level's number, so the order is part of what is tested. The
    // last name is in lower case, unlike the others.
    const char* const names[] = {"Info", "Warning", "Config", "Access", "Error", "Document", "panic"};
    for (int32_t level = 0; level < 7; ++level) EXPECT_STREQ(plume::LevelName(level), names[level]);
    // Numbers just outside the range on either side give an empty string and not null, so the
    // result can be joined to other text without a check.
    EXPECT_STREQ(plume::LevelName(7), "");
    EXPECT_STREQ(plume::LevelName(-1), "");
}

}  // namespace
