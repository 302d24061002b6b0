// Diagnostic traces: fixed lines written straight to the process's standard
// streams (token trace, mapped-file byte echo, malformed UTF-8 lines, Word tree
// dump, Word 2003 pass). They are uncounted and not governed by any option, and
// they are all off unless switched on here, so that a document saved to
// standard output is never mixed with them.
#pragma once
#include <plume/export.h>
#include <cstdint>

namespace plume {

enum TraceKind : uint32_t {
    TraceTokens = 0x1,       // one line per token read by the parsers (stdout)
    TraceMappedBytes = 0x2,  // every byte read from a mapped input file (stdout)
    TraceUtf8 = 0x4,         // malformed UTF-8 / unencodable values (stderr)
    TraceWordTree = 0x8,     // tree dump after the Word 2000 clean-up (stdout)
    TraceWord2003 = 0x10,    // Word 2003 pass lines (stdout)
    TraceAll = 0x1F,
};

// Process-wide switch; starts at 0 (all off). Set it before documents are
// processed on other threads, never while they are.
PLUME_API void SetTraceFlags(uint32_t flags);
PLUME_API uint32_t GetTraceFlags();
inline bool TraceOn(uint32_t kind) { return (GetTraceFlags() & kind) != 0; }

}  // namespace plume
