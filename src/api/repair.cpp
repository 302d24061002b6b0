// The repair facade (<plume/repair.h>): a Document made for one call, its
// reports taken as data through the report filter, its output collected in
// a standard string. It sits above the library and allocates with the
// standard library; the Document beneath keeps its own Allocator.
#include <plume/repair.h>

#include <plume/plume.h>

#include <cstdint>

namespace plume {

namespace {

// What a Document's reports are collected into while the facade runs it.
struct Collector {
    std::vector<Finding>* findings;
};

bool CollectFinding(Document* doc, int32_t level, uint32_t line, uint32_t column, const char* message) {
    auto* collector = static_cast<Collector*>(GetClientData(doc));
    if (collector == nullptr) return true;
    Finding f;
    f.line = line;
    f.column = column;
    f.level = static_cast<ReportLevel>(level);
    f.code = ReportCode(doc);
    f.message = message ? message : "";
    collector->findings->push_back(std::move(f));
    // Written nowhere: the findings are the report.
    return false;
}

void DropByte(void*, uint8_t) {}

void AppendByte(void* data, uint8_t byte) { static_cast<std::string*>(data)->push_back(static_cast<char>(byte)); }

// A Document whose reports become findings and whose free report texts
// (summaries, notices) go nowhere.
struct FacadeDocument {
    Document* doc = nullptr;
    Collector collector;

    explicit FacadeDocument(std::vector<Finding>* findings) : collector{findings} {
        doc = CreateDocument();
        SetClientData(doc, &collector);
        SetReportFilter(doc, CollectFinding);
        OutputSink silent{};
        InitOutputSink(&silent, &collector, DropByte);
        SetErrorSink(doc, &silent);
    }
    ~FacadeDocument() { ReleaseDocument(doc); }
    FacadeDocument(const FacadeDocument&) = delete;
    FacadeDocument& operator=(const FacadeDocument&) = delete;
};

// Applies every setting; each refused one has raised its Config report.
bool ApplySettings(Document* doc, const Settings& settings) {
    bool ok = true;
    for (const auto& [key, value] : settings.Entries()) {
        if (!SetOptionByKeyText(doc, key.c_str(), value.c_str())) ok = false;
    }
    return ok;
}

// Runs the pipeline after the parse and collects the output.
int Finish(Document* doc, int status, std::string* output) {
    if (status >= 0) status = CleanAndRepair(doc);
    if (status >= 0) status = RunDiagnostics(doc);
    if (status >= 0) {
        OutputSink sink{};
        InitOutputSink(&sink, output, AppendByte);
        status = SaveSink(doc, &sink);
        if (status < 0) output->clear();
    }
    return status;
}

}  // namespace

const char* LevelName(int32_t level) {
    switch (level) {
        case LevelInfo: return "Info";
        case LevelWarning: return "Warning";
        case LevelConfig: return "Config";
        case LevelAccess: return "Access";
        case LevelError: return "Error";
        case LevelDocument: return "Document";
        case LevelPanic: return "panic";
        default: return "";
    }
}

bool Settings::Set(std::string_view key, std::string_view value) {
    entries_.emplace_back(std::string(key), std::string(value));
    // The option's own value parser is the judge; a scratch Document keeps
    // its report to itself.
    std::vector<Finding> ignored;
    FacadeDocument scratch(&ignored);
    return SetOptionByKeyText(scratch.doc, entries_.back().first.c_str(), entries_.back().second.c_str());
}

RepairResult Repair(std::string_view input, const Settings& settings) {
    RepairResult result;
    FacadeDocument fd(&result.findings);
    if (!ApplySettings(fd.doc, settings)) {
        result.status = -22;
        return result;
    }
    if (input.size() >= UINT32_MAX) {
        result.status = -12;
        return result;
    }
    // The Buffer borrows the caller's bytes: a parse only reads them, and
    // an attached Buffer is never written or freed.
    Buffer buffer;
    BufferInit(&buffer);
    BufferAttach(&buffer, const_cast<char*>(input.data()), static_cast<uint32_t>(input.size()));
    int status = ParseBuffer(fd.doc, &buffer);
    BufferDetach(&buffer);
    result.status = Finish(fd.doc, status, &result.output);
    return result;
}

RepairResult RepairFile(const std::string& path, const Settings& settings) {
    RepairResult result;
    FacadeDocument fd(&result.findings);
    if (!ApplySettings(fd.doc, settings)) {
        result.status = -22;
        return result;
    }
    result.status = Finish(fd.doc, ParseFile(fd.doc, path.c_str()), &result.output);
    return result;
}

}  // namespace plume
