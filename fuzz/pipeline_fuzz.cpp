// libFuzzer target over the whole pipeline: options from the first input
// bytes, the rest as the document, output to memory.
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;  // keep runs short; size limits are tested elsewhere
    plume_fuzz::RunPipelineOnce(data, size);
    return 0;
}
