// Documents on several threads at once: eight threads, each repairing its own
// pages with its own options, again and again, get byte for byte what one
// thread gets repairing them one after the other. Run under ThreadSanitizer
// (make tsan) this also shows the library's shared state is never written
// while documents are processed.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <plume/plume.h>
#include "test_files.h"

namespace {

using plume::testing::ReadFile;

// One contiguous region per allocator, handed out from the front and
// started again once every block is back: a Document's blocks then lie
// close together whatever the process's heap does (a sanitizer's heap may
// put them gigabytes apart, beyond a tree link's reach). Counts what is
// still held, so that a leak fails the test.
class RegionAllocator : public plume::Allocator {
public:
    explicit RegionAllocator(size_t size) : size_(size) {
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = base == MAP_FAILED ? nullptr : static_cast<char*>(base);
        vtbl = &kVtbl;
    }
    ~RegionAllocator() {
        if (base_) munmap(base_, size_);
    }
    RegionAllocator(const RegionAllocator&) = delete;
    RegionAllocator& operator=(const RegionAllocator&) = delete;

    bool Ready() const { return base_ != nullptr; }
    size_t Live() const { return live_; }
    bool Exhausted() const { return exhausted_; }

private:
    // Each block is preceded by its size, kept to the alignment of the
    // largest scalar.
    static constexpr size_t kHeader = alignof(std::max_align_t);

    void* Take(size_t size) {
        const size_t need = (size + kHeader + kHeader - 1) / kHeader * kHeader;
        if (live_ == 0) used_ = 0;
        if (need > size_ - used_) {
            exhausted_ = true;
            return nullptr;
        }
        char* block = base_ + used_;
        used_ += need;
        ++live_;
        std::memcpy(block, &size, sizeof size);
        return block + kHeader;
    }
    static size_t SizeOf(void* block) {
        size_t size;
        std::memcpy(&size, static_cast<char*>(block) - kHeader, sizeof size);
        return size;
    }
    static void* Allocate(plume::Allocator* self, size_t size) {
        auto* a = static_cast<RegionAllocator*>(self);
        void* block = a->Take(size);
        if (!block) Panic(self, "Out of memory!");
        return block;
    }
    static void* Reallocate(plume::Allocator* self, void* block, size_t size) {
        if (!block) return Allocate(self, size);
        auto* a = static_cast<RegionAllocator*>(self);
        const size_t old = SizeOf(block);
        void* moved = a->Take(size);
        if (!moved) Panic(self, "Out of memory!");
        std::memcpy(moved, block, old < size ? old : size);
        --a->live_;
        return moved;
    }
    static void Free(plume::Allocator* self, void* block) {
        if (block) --static_cast<RegionAllocator*>(self)->live_;
    }
    [[noreturn]] static void Panic(plume::Allocator*, const char* message) {
        std::fprintf(stderr, "region allocator: %s\n", message);
        std::abort();
    }
    static constexpr plume::AllocatorVtbl kVtbl = {Allocate, Reallocate, Free, Panic};

    char* base_ = nullptr;
    size_t size_;
    size_t used_ = 0;
    size_t live_ = 0;
    bool exhausted_ = false;
};

struct Outcome {
    int status = 0;
    std::string output;
    std::string reports;
    bool operator==(const Outcome&) const = default;
};

using OptionSet = std::vector<std::pair<const char*, const char*>>;

// One page through the whole pipeline. Reports go to a Buffer of the
// Document's own, or, with `toStderr`, to the stream every Document starts
// with.
Outcome RepairPage(plume::Allocator* allocator, const std::string& page, const OptionSet& options, bool toStderr) {
    Outcome o;
    plume::Document* doc = plume::CreateDocumentWithAllocator(allocator);
    // Pages with errors are written too: every run has output to compare.
    EXPECT_TRUE(plume::SetOptionByKeyText(doc, "force-output", "yes"));
    for (const auto& [key, value] : options) EXPECT_TRUE(plume::SetOptionByKeyText(doc, key, value)) << key;
    plume::Buffer reports, output;
    plume::BufferInitWithAllocator(&reports, allocator);
    plume::BufferInitWithAllocator(&output, allocator);
    if (!toStderr) plume::SetErrorBuffer(doc, &reports);
    o.status = plume::ParseStringValue(doc, page.c_str());
    if (o.status >= 0) o.status = plume::CleanAndRepair(doc);
    if (o.status >= 0) o.status = plume::RunDiagnostics(doc);
    if (o.status >= 0) o.status = plume::SaveBuffer(doc, &output);
    plume::ReleaseDocument(doc);
    o.output.assign(reinterpret_cast<const char*>(output.bp), output.length);
    o.reports.assign(reinterpret_cast<const char*>(reports.bp), reports.length);
    plume::BufferFree(&reports);
    plume::BufferFree(&output);
    return o;
}

TEST(Threads, EightThreadsRepairAsOneDoes) {
    std::vector<std::string> pages;
    for (const char* name : {"head.html", "lists.html", "presentational.html", "tables.html", "article.xml"})
        pages.push_back(ReadFile(std::string(PLUME_TEST_DATA) + "/golden/" + name));
    pages.push_back(ReadFile(std::string(PLUME_SOURCE_DIR) + "/examples/messy.html"));
    pages.push_back("<p>caf\xc3\xa9 &bogus; <b><i>misnested</b></i> <font color=red>x</font></span>");
    pages.push_back("<table><td>cell<p>para<tr><th>head</table><ul><li>one<li>two</ul>");
    pages.push_back("<!DOCTYPE html><svg><circle r=1></svg><math><mi>x</mi></math><p>\x80\xff</p>");
    for (const std::string& p : pages) ASSERT_FALSE(p.empty());

    // Each thread has options of its own: the printers, encoders, clean-up
    // and checks of different threads all run at once.
    const std::vector<OptionSet> options = {
        {{"indent", "auto"}},
        {{"output-xhtml", "yes"}, {"indent", "auto"}, {"wrap", "68"}},
        {{"output-xml", "yes"}},
        {{"clean", "yes"}, {"word-2000", "yes"}, {"indent", "yes"}},
        {{"input-encoding", "win1252"}, {"output-encoding", "latin1"}},
        {{"char-encoding", "utf8"}, {"output-encoding", "utf16le"}, {"wrap", "40"}, {"indent", "yes"}},
        {{"accessibility-check", "3"}, {"char-encoding", "utf8"}, {"newline", "LF"}},
        {{"html5", "auto"}, {"char-encoding", "utf8"}, {"gnu-emacs", "yes"}, {"uppercase-tags", "yes"}},
    };
    constexpr size_t kThreads = 8;
    ASSERT_EQ(options.size(), kThreads);
    // The last two threads report to standard error, the stream all
    // Documents share by default: caught in a file meanwhile.
    auto toStderr = [](size_t t) { return t >= kThreads - 2; };

    std::vector<std::vector<Outcome>> alone(kThreads);
    {
        RegionAllocator region(size_t{1} << 30);
        ASSERT_TRUE(region.Ready());
        for (size_t t = 0; t < kThreads; ++t)
            for (const std::string& page : pages) alone[t].push_back(RepairPage(&region, page, options[t], false));
        EXPECT_EQ(region.Live(), 0u);
    }

    std::fflush(stderr);
    const int savedStderr = dup(2);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), 2);

    constexpr int kRounds = 3;
    std::vector<std::vector<Outcome>> together(kThreads);
    std::vector<size_t> leftLive(kThreads, 0);
    std::vector<char> exhausted(kThreads, 0);  // not vector<bool>: one byte per thread
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            RegionAllocator region(size_t{1} << 30);
            if (!region.Ready()) return;
            // Each thread starts at another page, so that different pages
            // are being repaired at any moment.
            for (int round = 0; round < kRounds; ++round)
                for (size_t k = 0; k < pages.size(); ++k) {
                    const size_t i = (k + t) % pages.size();
                    Outcome o = RepairPage(&region, pages[i], options[t], toStderr(t));
                    together[t].push_back(std::move(o));
                }
            leftLive[t] = region.Live();
            exhausted[t] = region.Exhausted();
        });
    }
    for (std::thread& th : threads) th.join();

    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    // What a sanitizer said meanwhile went there too: shown, and a failure.
    std::string said;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) said += static_cast<char>(c);
    std::fclose(capture);
    const size_t warning = said.find("WARNING: ");
    EXPECT_EQ(warning, std::string::npos) << said.substr(warning == std::string::npos ? 0 : warning, 20000);

    for (size_t t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(leftLive[t], 0u);
        EXPECT_FALSE(exhausted[t]);
        ASSERT_EQ(together[t].size(), kRounds * pages.size());
        for (size_t n = 0; n < together[t].size(); ++n) {
            const size_t i = (n % pages.size() + t) % pages.size();
            const Outcome& want = alone[t][i];
            const Outcome& got = together[t][n];
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_EQ(got.status, want.status);
            EXPECT_EQ(got.output, want.output);
            if (!toStderr(t)) {
                EXPECT_EQ(got.reports, want.reports);
            }
        }
        // A comparison of empty texts would prove nothing.
        for (const Outcome& o : alone[t]) EXPECT_FALSE(o.output.empty());
        EXPECT_FALSE(alone[t][5].reports.empty());  // the messy page
    }
}

}  // namespace
