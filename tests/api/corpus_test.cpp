// Hostile and real-world inputs through the whole pipeline: the fuzz seeds
// (options chosen by their first bytes) and every document of the public
// tree-construction corpus under several option sets, with and without the
// HTML5 profile. Each run must end with a status of 0 to 2, an intact tree
// (the pipeline panics otherwise) and nothing left allocated.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_driver.h"
#include "counting_allocator.h"
#include "test_files.h"

namespace {

using plume::testing::ReadFile;
using plume::testing::ListFiles;
using plume::testing::DataSections;

void RunChecked(const std::string& input, bool chooseOptions, const char* const* settings, const std::string& what) {
    plume::testing::CountingAllocator alloc;
    int status = plume_fuzz::RunPipelineOnce(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                             chooseOptions, &alloc, settings);
    EXPECT_GE(status, 0) << what;
    EXPECT_LE(status, 2) << what;
    EXPECT_EQ(alloc.LiveBlocks(), 0u) << what;
}

TEST(Corpus, FuzzSeedsRunClean) {
    auto seeds = ListFiles(std::string(PLUME_TEST_DATA) + "/../../fuzz/seeds", ".html");
    ASSERT_FALSE(seeds.empty());
    for (const auto& path : seeds) RunChecked(ReadFile(path), true, nullptr, path);
}

TEST(Corpus, TreeConstructionDocumentsUnderEveryOutputKind) {
    static const char* const kHtml[] = {nullptr};
    static const char* const kIndented[] = {"indent", "auto", "wrap", "68", "input-encoding", "auto", nullptr};
    static const char* const kXhtml[] = {"output-xhtml", "yes", "clean", "yes", nullptr};
    static const char* const kXml[] = {"output-xml", "yes", "accessibility-check", "3", nullptr};
    static const char* const kXmlIn[] = {"input-xml", "yes", nullptr};
    static const char* const kWord[] = {"word-2000", "yes", "bare", "yes", "show-body-only", "auto", nullptr};
    // The profile reads raw text, templates, svg and math its own way; the
    // sniffer then chooses how the bytes are read.
    static const char* const kHtml5[] = {"html5", "yes", "input-encoding", "auto", "accessibility-check", "3", nullptr};
    static const char* const kHtml5Xhtml[] = {"html5", "auto", "input-encoding", "auto", "output-xhtml", "yes",
                                              "clean", "yes", "indent", "auto", nullptr};
    static const char* const* kSets[] = {kHtml, kIndented, kXhtml, kXml, kXmlIn, kWord, kHtml5, kHtml5Xhtml};

    auto files = ListFiles(std::string(PLUME_SHARED_TESTDATA) + "/html5lib-tests/tree-construction", ".dat");
    if (files.empty()) GTEST_SKIP() << "public corpus not present";
    size_t documents = 0;
    for (const auto& path : files) {
        for (const auto& doc : DataSections(ReadFile(path))) {
            ++documents;
            for (const char* const* set : kSets) RunChecked(doc, false, set, path + ": " + doc.substr(0, 60));
        }
    }
    EXPECT_GT(documents, 100u);
}

// A document read in place from a Buffer (plain bytes taken in bulk) and
// read one byte per call must come out the same: status, reports with their
// positions, and output.
TEST(Corpus, InPlaceAndBytewiseReadingAgree) {
    static const char* const kIndented[] = {"indent", "auto", "wrap", "40", "input-encoding", "auto", nullptr};
    static const char* const kXhtml[] = {"output-xhtml", "yes", "input-encoding", "win1252", nullptr};
    static const char* const kHtml5[] = {"html5", "yes", "input-encoding", "auto", "indent", "auto", nullptr};
    std::vector<std::pair<std::string, std::string>> documents;
    for (const auto& path : ListFiles(std::string(PLUME_TEST_DATA) + "/../../fuzz/seeds", ".html"))
        documents.emplace_back(path, ReadFile(path));
    for (const auto& path : ListFiles(std::string(PLUME_SHARED_TESTDATA) + "/html5lib-tests/tree-construction", ".dat"))
        for (const auto& doc : DataSections(ReadFile(path))) documents.emplace_back(path, doc);
    ASSERT_FALSE(documents.empty());
    for (const auto& [path, text] : documents) {
        for (const char* const* set : {kIndented, kXhtml, kHtml5}) {
            std::string inPlace, bytewise;
            const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
            plume_fuzz::RunPipelineOnce(bytes, text.size(), false, nullptr, set, false, &inPlace);
            plume_fuzz::RunPipelineOnce(bytes, text.size(), false, nullptr, set, true, &bytewise);
            ASSERT_EQ(inPlace, bytewise) << path << ": " << text.substr(0, 80);
        }
    }
}

}  // namespace
