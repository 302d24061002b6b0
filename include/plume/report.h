// Report levels and the application's report filter.
//
// Every finding in a document is reported as one line on the Document's
// report stream: a position prefix, the level word, then the message. The
// level decides the word printed and the counter that grows.
#pragma once
#include <cstdint>

namespace plume {

struct Document;

enum ReportLevel : int32_t {
    LevelInfo = 0,      // "Info: "      counted in infoCount
    LevelWarning = 1,   // "Warning: "   counted in warningCount
    LevelConfig = 2,    // "Config: "    counted in configReportCount
    LevelAccess = 3,    // "Access: "    counted in accessReportCount
    LevelError = 4,     // "Error: "     counted in errorCount
    LevelDocument = 5,  // "Document: "  counted in documentReportCount
    LevelPanic = 6,     // "panic: "     not counted
};

// Called for every report that passes the "show-errors" / "show-warnings"
// limits, with the level, the position (0, 0 when unknown) and the formatted
// message (UTF-8, without prefix, level word or line end). Returning false
// suppresses the line; the report has been counted already.
using ReportFilterFn = bool (*)(Document* doc, int32_t level, uint32_t line, uint32_t column,
                                const char* message);

}  // namespace plume
