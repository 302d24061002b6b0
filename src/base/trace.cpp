// The process-wide diagnostic trace switch (see <plume/trace.h>).
#include <plume/trace.h>

namespace plume {

static uint32_t g_traceFlags = 0;

void SetTraceFlags(uint32_t flags) { g_traceFlags = flags & TraceAll; }
uint32_t GetTraceFlags() { return g_traceFlags; }

}  // namespace plume
