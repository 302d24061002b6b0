// One run of the whole pipeline on arbitrary bytes, with the options chosen
// from the first bytes of the input. Shared by the libFuzzer target and the
// corpus replay test, so that what the fuzzer explores is what CI replays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <plume/plume.h>

namespace plume_fuzz {

struct FuzzOptions {
    const char* key;
    const char* const* values;  // null-terminated
};

// Each selector byte picks one value of one option.
inline const char* const kYesNo[] = {"no", "yes", nullptr};
inline const char* const kAuto[] = {"no", "yes", "auto", nullptr};
inline const char* const kEncodings[] = {"raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "mac",
                                         "win1252", "ibm858", "utf16le", "utf16be", "utf16", "big5",
                                         "shiftjis", nullptr};
inline const char* const kWraps[] = {"0", "20", "68", "200", nullptr};
inline const char* const kLevels[] = {"0", "1", "2", "3", nullptr};
inline const char* const kDoctypes[] = {"omit", "auto", "strict", "transitional", nullptr};
inline const FuzzOptions kFuzzOptions[] = {
    {"output-xhtml", kYesNo},   {"output-xml", kYesNo},        {"input-xml", kYesNo},
    {"clean", kYesNo},          {"word-2000", kYesNo},         {"indent", kAuto},
    {"wrap", kWraps},           {"input-encoding", kEncodings}, {"output-encoding", kEncodings},
    {"accessibility-check", kLevels}, {"show-body-only", kAuto}, {"doctype", kDoctypes},
    {"logical-emphasis", kYesNo}, {"merge-divs", kAuto},       {"bare", kYesNo},
    {"quote-marks", kYesNo},    {"numeric-entities", kYesNo},  {"hide-comments", kYesNo},
    {"escape-cdata", kYesNo},   {"enclose-text", kYesNo},
};
inline constexpr size_t kSelectorBytes = 4;

// Runs parse, clean and repair, diagnostics and a save to memory. Reports go
// to a Buffer so that a run prints nothing. Returns the final status.
inline int RunPipelineOnce(const uint8_t* data, size_t size, bool chooseOptions = true,
                           plume::Allocator* allocator = nullptr,
                           const char* const* settings = nullptr) {
    using namespace plume;
    Document* doc = allocator ? CreateDocumentWithAllocator(allocator) : CreateDocument();
    Buffer reports;
    BufferInit(&reports);
    SetErrorBuffer(doc, &reports);
    SetOptionByKeyText(doc, "force-output", "yes");
    // Fixed settings: key, value pairs ending with a null key.
    for (const char* const* kv = settings; kv && kv[0]; kv += 2) SetOptionByKeyText(doc, kv[0], kv[1]);
    if (chooseOptions && size >= kSelectorBytes) {
        // Every selector byte sets one option: bits 0-4 pick the option,
        // bits 5-7 the value.
        for (size_t i = 0; i < kSelectorBytes; ++i) {
            const FuzzOptions& opt = kFuzzOptions[data[i] % (sizeof kFuzzOptions / sizeof kFuzzOptions[0])];
            size_t count = 0;
            while (opt.values[count]) ++count;
            SetOptionByKeyText(doc, opt.key, opt.values[(data[i] >> 3) % count]);
        }
        data += kSelectorBytes;
        size -= kSelectorBytes;
    }
    Buffer input;
    BufferInit(&input);
    BufferAppend(&input, data, static_cast<uint32_t>(size));
    int status = ParseBuffer(doc, &input);
    if (status >= 0) status = CleanAndRepair(doc);
    if (status >= 0) status = RunDiagnostics(doc);
    Buffer output;
    BufferInit(&output);
    if (status >= 0) status = SaveBuffer(doc, &output);
    BufferFree(&output);
    BufferFree(&input);
    ReleaseDocument(doc);
    BufferFree(&reports);
    return status;
}

}  // namespace plume_fuzz
