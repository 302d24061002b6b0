// One run of the whole pipeline on arbitrary bytes, with the options chosen
// from the first bytes of the input. Shared by the libFuzzer target and the
// corpus replay test, so that what the fuzzer explores is what CI replays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <plume/plume.h>

namespace plume_fuzz {

struct FuzzOptions {
    const char* key;
    const char* const* values;  // null-terminated
};

// Each selector, a pair of bytes, sets one option to one of its values.
inline const char* const kYesNo[] = {"no", "yes", nullptr};
inline const char* const kAuto[] = {"no", "yes", "auto", nullptr};
inline const char* const kEncodings[] = {"raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "mac",
                                         "win1252", "ibm858", "utf16le", "utf16be", "utf16", "big5",
                                         "shiftjis", nullptr};
inline const char* const kInputEncodings[] = {"raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "mac",
                                              "win1252", "ibm858", "utf16le", "utf16be", "utf16", "big5",
                                              "shiftjis", "auto", nullptr};
inline const char* const kWraps[] = {"0", "20", "68", "200", nullptr};
inline const char* const kLevels[] = {"0", "1", "2", "3", nullptr};
inline const char* const kDoctypes[] = {"omit", "auto", "strict", "transitional", "keep", nullptr};
inline const FuzzOptions kFuzzOptions[] = {
    {"output-xhtml", kYesNo},   {"output-xml", kYesNo},        {"input-xml", kYesNo},
    {"clean", kYesNo},          {"word-2000", kYesNo},         {"indent", kAuto},
    {"wrap", kWraps},           {"input-encoding", kInputEncodings}, {"output-encoding", kEncodings},
    {"accessibility-check", kLevels}, {"show-body-only", kAuto}, {"doctype", kDoctypes},
    {"logical-emphasis", kYesNo}, {"merge-divs", kAuto},       {"bare", kYesNo},
    {"quote-marks", kYesNo},    {"numeric-entities", kYesNo},  {"hide-comments", kYesNo},
    {"escape-cdata", kYesNo},   {"enclose-text", kYesNo},      {"html5", kAuto},
    {"browser-raw-text", kYesNo}, {"keep-tabs", kYesNo},       {"keep-drawn-empty", kYesNo},
    {"browser-tree", kYesNo},       {"keep-inline-spaces", kYesNo},
};
inline constexpr size_t kSelectors = 4;
inline constexpr size_t kSelectorBytes = 2 * kSelectors;

// A source that hands out one byte per call: the document is then read
// without any of the in-place fast paths of Buffer and mapped sources.
struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t next;
};
inline int ByteSourceGet(void* d) {
    auto* s = static_cast<ByteSource*>(d);
    return s->next < s->size ? s->data[s->next++] : -1;
}
inline void ByteSourceUnget(void* d, uint8_t) { --static_cast<ByteSource*>(d)->next; }
inline bool ByteSourceAtEnd(void* d) {
    auto* s = static_cast<ByteSource*>(d);
    return s->next >= s->size;
}

// Runs parse, clean and repair, diagnostics and a save to memory. Reports go
// to a Buffer so that a run prints nothing. Returns the final status. With
// `bytewise` the input is read one byte per call; with `capture` the status,
// reports and output are appended there.
inline int RunPipelineOnce(const uint8_t* data, size_t size, bool chooseOptions = true,
                           plume::Allocator* allocator = nullptr,
                           const char* const* settings = nullptr, bool bytewise = false,
                           std::string* capture = nullptr) {
    using namespace plume;
    Document* doc = allocator ? CreateDocumentWithAllocator(allocator) : CreateDocument();
    Buffer reports;
    BufferInit(&reports);
    SetErrorBuffer(doc, &reports);
    SetOptionByKeyText(doc, "force-output", "yes");
    // Fixed settings: key, value pairs ending with a null key.
    for (const char* const* kv = settings; kv && kv[0]; kv += 2) SetOptionByKeyText(doc, kv[0], kv[1]);
    if (chooseOptions && size >= kSelectorBytes) {
        // The first byte of a selector picks the option, the second its
        // value: one byte for both tied the value to the option's position,
        // and left some values (UTF-8 output among them) never chosen.
        for (size_t i = 0; i < kSelectors; ++i) {
            const FuzzOptions& opt = kFuzzOptions[data[2 * i] % (sizeof kFuzzOptions / sizeof kFuzzOptions[0])];
            size_t count = 0;
            while (opt.values[count]) ++count;
            SetOptionByKeyText(doc, opt.key, opt.values[data[2 * i + 1] % count]);
        }
        data += kSelectorBytes;
        size -= kSelectorBytes;
    }
    Buffer input;
    BufferInit(&input);
    BufferAppend(&input, data, static_cast<uint32_t>(size));
    int status;
    if (bytewise) {
        ByteSource bytes{data, size, 0};
        InputSource source{};
        InitInputSource(&source, &bytes, ByteSourceGet, ByteSourceUnget, ByteSourceAtEnd);
        status = ParseSource(doc, &source);
    } else {
        status = ParseBuffer(doc, &input);
    }
    if (status >= 0) status = CleanAndRepair(doc);
    if (status >= 0) status = RunDiagnostics(doc);
    Buffer output;
    BufferInit(&output);
    if (status >= 0) status = SaveBuffer(doc, &output);
    if (capture) {
        *capture += std::to_string(status) + "\n";
        capture->append(reinterpret_cast<const char*>(reports.bp), reports.length);
        capture->append(reinterpret_cast<const char*>(output.bp), output.length);
    }
    BufferFree(&output);
    BufferFree(&input);
    ReleaseDocument(doc);
    BufferFree(&reports);
    return status;
}

}  // namespace plume_fuzz
