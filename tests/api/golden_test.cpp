// Whole pages through the pipeline with a few option sets, compared byte for
// byte with reviewed expectations: the repaired output (.out) and the reports
// (.err). Set PLUME_UPDATE_GOLDEN=1 to rewrite the expectations after a
// deliberate change, then review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "counting_allocator.h"

namespace {

using namespace plume;

struct OptionSet {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
};

const std::vector<OptionSet>& OptionSets() {
    static const std::vector<OptionSet> sets = {
        {"default", {}},
        {"indent", {{"indent", "auto"}, {"wrap", "68"}}},
        {"xhtml", {{"output-xhtml", "yes"}}},
        {"xml", {{"output-xml", "yes"}}},
        {"body", {{"show-body-only", "yes"}}},
        {"clean", {{"clean", "yes"}, {"indent", "auto"}}},
        {"xmlin", {{"input-xml", "yes"}, {"output-xml", "yes"}, {"indent", "auto"}}},
        {"html5", {{"html5", "yes"}}},
        {"html5xhtml", {{"html5", "yes"}, {"output-xhtml", "yes"}}},
    };
    return sets;
}

// The pages and the option sets each is run with.
struct Page {
    const char* file;
    std::vector<const char*> sets;
    const char* extension = ".html";
};

const std::vector<Page>& Pages() {
    static const std::vector<Page> pages = {
        {"messy", {"default", "indent", "xhtml", "xml", "body", "clean"}},
        {"tables", {"default", "indent", "xhtml"}},
        {"lists", {"default", "indent"}},
        {"head", {"default", "xhtml"}},
        {"presentational", {"default", "clean"}},
        {"article", {"xmlin"}, ".xml"},
        // A valid HTML5 page: every element and attribute kept, nothing reported.
        {"modern", {"html5", "html5xhtml"}},
    };
    return pages;
}

std::string Dir() { return std::string(PLUME_TEST_DATA) + "/golden/"; }

std::string ReadFile(const std::string& path, bool* found = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (found) *found = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string FromBuffer(const Buffer& b) {
    return b.bp ? std::string(reinterpret_cast<const char*>(b.bp), b.length) : std::string();
}

const OptionSet& SetNamed(const char* name) {
    for (const auto& s : OptionSets())
        if (std::string(s.name) == name) return s;
    static OptionSet none{"", {}};
    return none;
}

struct PageRun {
    std::string out;
    std::string err;
};

// One page through parse, clean and repair, diagnostics and save, with the
// option set and then the extra settings; the status ends the reports.
PageRun RunPage(const std::string& input, const OptionSet& set,
                const std::vector<std::pair<const char*, const char*>>& extra = {}) {
    plume::testing::CountingAllocator alloc;
    Document* doc = CreateDocumentWithAllocator(&alloc);
    Buffer reports, output;
    BufferInit(&reports);
    BufferInit(&output);
    SetOptionByKeyText(doc, "char-encoding", "utf8");
    SetOptionByKeyText(doc, "newline", "LF");
    EXPECT_EQ(SetErrorBuffer(doc, &reports), 0);
    for (const auto& kv : set.settings) EXPECT_TRUE(SetOptionByKeyText(doc, kv.first, kv.second)) << kv.first;
    for (const auto& kv : extra) EXPECT_TRUE(SetOptionByKeyText(doc, kv.first, kv.second)) << kv.first;
    int status = ParseStringValue(doc, input.c_str());
    if (status >= 0) status = CleanAndRepair(doc);
    if (status >= 0) status = RunDiagnostics(doc);
    if (status >= 0) status = SaveBuffer(doc, &output);
    EXPECT_GE(status, 0);
    ReleaseDocument(doc);
    PageRun run{FromBuffer(output), FromBuffer(reports)};
    run.err += "status " + std::to_string(status) + "\n";
    BufferFree(&output);
    BufferFree(&reports);
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
    return run;
}

std::string PageSource(const Page& page, bool* found) {
    // The demo page is the one make demo shows; it is read where it lives.
    std::string source = std::string(page.file) == "messy"
                             ? std::string(PLUME_TEST_DATA) + "/../../examples/messy.html"
                             : Dir() + page.file + page.extension;
    return ReadFile(source, found);
}

TEST(Golden, PagesMatchTheirReviewedOutputAndReports) {
    const bool update = std::getenv("PLUME_UPDATE_GOLDEN") != nullptr;
    for (const Page& page : Pages()) {
        bool found = false;
        std::string input = PageSource(page, &found);
        ASSERT_TRUE(found) << page.file;
        for (const char* setName : page.sets) {
            SCOPED_TRACE(std::string(page.file) + " / " + setName);
            const PageRun run = RunPage(input, SetNamed(setName));
            std::string base = Dir() + page.file + "." + setName;
            if (update) {
                WriteFile(base + ".out", run.out);
                WriteFile(base + ".err", run.err);
                continue;
            }
            bool haveOut = false, haveErr = false;
            std::string expectedOut = ReadFile(base + ".out", &haveOut);
            std::string expectedErr = ReadFile(base + ".err", &haveErr);
            ASSERT_TRUE(haveOut && haveErr) << "missing expectation " << base << " (PLUME_UPDATE_GOLDEN=1)";
            EXPECT_EQ(run.out, expectedOut);
            EXPECT_EQ(run.err, expectedErr);
        }
    }
}

// "html5" no, said outright, is the library's default: every page of the
// older versions comes out as reviewed, byte for byte, reports included.
TEST(Golden, Html5NoReproducesTheReviewedPages) {
    for (const Page& page : Pages()) {
        bool found = false;
        std::string input = PageSource(page, &found);
        ASSERT_TRUE(found) << page.file;
        for (const char* setName : page.sets) {
            if (std::string(setName).rfind("html5", 0) == 0) continue;
            SCOPED_TRACE(std::string(page.file) + " / " + setName);
            const PageRun run = RunPage(input, SetNamed(setName), {{"html5", "no"}});
            std::string base = Dir() + page.file + "." + setName;
            EXPECT_EQ(run.out, ReadFile(base + ".out"));
            EXPECT_EQ(run.err, ReadFile(base + ".err"));
        }
    }
}

// Saves a page with non-ASCII text in each output encoding, reads it back in
// that encoding, and compares with the UTF-8 result: every character the
// encoding can carry comes back, the rest as character references.
std::string Pipeline(const std::string& input, const char* inEnc, const char* outEnc) {
    plume::testing::CountingAllocator alloc;
    Document* doc = CreateDocumentWithAllocator(&alloc);
    Buffer reports, output, in;
    BufferInit(&reports);
    BufferInit(&output);
    BufferInit(&in);
    SetErrorBuffer(doc, &reports);
    SetOptionByKeyText(doc, "input-encoding", inEnc);
    SetOptionByKeyText(doc, "output-encoding", outEnc);
    SetOptionByKeyText(doc, "force-output", "yes");
    SetOptionByKeyText(doc, "plume-mark", "no");
    BufferAppend(&in, input.data(), static_cast<uint32_t>(input.size()));
    ParseBuffer(doc, &in);
    CleanAndRepair(doc);
    SaveBuffer(doc, &output);
    ReleaseDocument(doc);
    std::string out = FromBuffer(output);
    BufferFree(&in);
    BufferFree(&output);
    BufferFree(&reports);
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
    return out;
}

TEST(Golden, EveryOutputEncodingReadsBackToTheSameDocument) {
    // Latin letters, a euro sign, quotes and dashes, Greek and Japanese.
    const std::string page =
        "<html><head><title>Caf\xc3\xa9</title></head><body><p>na\xc3\xafve \xe2\x82\xac 5 "
        "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 \xce\xb1\xce\xb2\xce\xb3 "
        "\xe6\x97\xa5\xe6\x9c\xac</p></body></html>";
    const std::string reference = Pipeline(page, "utf8", "utf8");
    ASSERT_NE(reference.find("na\xc3\xafve"), std::string::npos);
    for (const char* enc : {"ascii", "latin0", "latin1", "utf8", "mac", "win1252", "ibm858", "utf16le", "utf16be",
                            "utf16", "raw"}) {
        SCOPED_TRACE(enc);
        std::string encoded = Pipeline(page, "utf8", enc);
        ASSERT_FALSE(encoded.empty());
        std::string back = Pipeline(encoded, enc, "utf8");
        if (std::string(enc) == "raw") continue;  // raw writes bytes, not characters
        EXPECT_EQ(back, reference);
    }
}

}  // namespace
