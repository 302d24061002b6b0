// Throughput of the whole pipeline (parse, clean and repair, save to memory)
// on generated pages and, when PLUME_CORPUS names a directory, on every
// .html file below it. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <plume/plume.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each call builds and releases its own Document, so no option, tree or report carries over from
// one timed pass to the next.
std::string RunPipeline(const std::string& page, bool indent) {
    using namespace plume;
    Document* doc = CreateDocument();
    Buffer reports;
    BufferInit(&reports);
    SetErrorBuffer(doc, &reports);
    SetOptionByKeyText(doc, "char-encoding", "utf8");
    SetOptionByKeyText(doc, "force-output", "yes");
    if (indent) SetOptionByKeyText(doc, "indent", "auto");
    Buffer out;
    BufferInit(&out);
    ParseStringValue(doc, page.c_str());
    CleanAndRepair(doc);
    SaveBuffer(doc, &out);
    // An output Buffer that never grew has a null bp; an empty string then stands in, and the zero
    // length gives an empty result.
    std::string result(reinterpret_cast<const char*>(out.bp ? out.bp : reinterpret_cast<uint8_t*>(const_cast<char*>(""))), out.length);
    BufferFree(&out);
    ReleaseDocument(doc);
    // The Document was given this Buffer as its report target, so the Buffer is freed only once
    // the Document is gone.
    BufferFree(&reports);
    return result;
}

// Every paragraph brings repair work: b and i closed in the wrong order, a bare & in the link,
// cells without a row and list items without end tags.
std::string GeneratedPage(size_t paragraphs) {
    std::string page = "<html><head><title>Generated</title></head><body>\n";
    for (size_t i = 0; i < paragraphs; ++i) {
        page += "<p class=x>Paragraph " + std::to_string(i) +
                " with <b>bold <i>misnested</b> text</i>, a <a href=\"page.html?a=1&b=2\">link</a> &copy; and an entity.\n"
                "<table><td>cell<td>cell</table><ul><li>one<li>two</ul>\n";
    }
    return page + "</body></html>\n";
}

void BM_GeneratedPage(benchmark::State& state) {
    std::string page = GeneratedPage(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RunPipeline(page, state.range(1) != 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
// The second argument turns indentation on: the first two rows differ only in that, the last two
// only in size, 100 against 5000 paragraphs.
BENCHMARK(BM_GeneratedPage)->Args({100, 0})->Args({100, 1})->Args({5000, 1})->Unit(benchmark::kMillisecond);

void CollectHtml(const std::string& dir, std::vector<std::string>* pages) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        // For plain files, the length test keeps the compare position from wrapping below zero and
        // leaves out a file named just ".html"; the match is case-sensitive.
        if (S_ISDIR(st.st_mode)) {
            CollectHtml(path, pages);
        } else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            pages->push_back(s.str());
        }
    }
    closedir(d);
}

void BM_Corpus(benchmark::State& state) {
    // Static, so the files are read once, before timing starts, and reused if the function runs
    // again.
    static std::vector<std::string> pages;
    const char* dir = std::getenv("PLUME_CORPUS");
    if (pages.empty() && dir) CollectHtml(dir, &pages);
    if (pages.empty()) {
        state.SkipWithError("set PLUME_CORPUS to a directory of .html files");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& page : pages) {
            benchmark::DoNotOptimize(RunPipeline(page, true));
            bytes += static_cast<int64_t>(page.size());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Corpus)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
