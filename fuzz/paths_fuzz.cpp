// libFuzzer target comparing the two ways a document is read: in place from
// a Buffer (bulk runs of plain bytes) and one byte per call through a
// source's callbacks. Status, reports (with their positions) and output must
// be the same byte for byte.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::string inPlace, bytewise;
    plume_fuzz::RunPipelineOnce(data, size, true, nullptr, nullptr, false, &inPlace);
    plume_fuzz::RunPipelineOnce(data, size, true, nullptr, nullptr, true, &bytewise);
    if (inPlace != bytewise) {
        size_t at = 0;
        while (at < inPlace.size() && at < bytewise.size() && inPlace[at] == bytewise[at]) ++at;
        std::fprintf(stderr, "reading paths differ at byte %zu:\n--- in place\n%.200s\n--- bytewise\n%.200s\n", at,
                     inPlace.c_str() + (at > 80 ? at - 80 : 0), bytewise.c_str() + (at > 80 ? at - 80 : 0));
        std::abort();
    }
    return 0;
}
