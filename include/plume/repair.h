// The repair facade: one call from a page in a string to the repaired page
// and its findings, for programs that want standard C++ values rather than a
// Document, callbacks and a report stream.
//
//     plume::Settings settings;
//     settings.Set("indent", "auto");
//     plume::RepairResult r = plume::Repair("<p>Hello <b>world", settings);
//     for (const plume::Finding& f : r.findings)
//         std::cout << f.line << ':' << f.column << ' ' << f.LevelName() << ' ' << f.code << ' '
//                   << f.message << '\n';
//     std::cout << r.output;
//
// Each call works on a Document of its own, made and released inside it, so
// calls on different threads do not meet. The options not named in the
// Settings keep the library's defaults, input and output encodings included.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plume/export.h>
#include <plume/report.h>

namespace plume {

// The level's word as the text reports print it, without the colon: "Info",
// "Warning", "Config", "Access", "Error", "Document", "panic"; "" for a value
// that is no level.
PLUME_API const char* LevelName(int32_t level);

// One finding, as the text report line for it would show it.
struct Finding {
    uint32_t line = 0;     // 0 when the finding has no position
    uint32_t column = 0;   // 0 when the finding has no position
    ReportLevel level = LevelInfo;
    uint32_t code = 0;     // the message's number; 0 for the texts that have none
    std::string message;   // formatted, UTF-8, without position, level word or line end

    const char* LevelName() const { return plume::LevelName(level); }
};

// Option settings by key, applied in the order given, over the library's
// defaults.
class PLUME_API Settings {
public:
    // Records the setting and checks it against the option's own value
    // parser: false for an unknown key or a value the option refuses. A
    // refused setting is still kept, so that Repair reports it as a finding
    // of its own instead of repairing with a setting silently lost.
    bool Set(std::string_view key, std::string_view value);

    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// Status: as the library's (2 errors, 1 warnings or accessibility findings,
// 0 neither), or negative: -22 a setting was refused (each one is a Config
// finding; nothing was repaired), -2 the file cannot be opened, -12 no
// memory or no room.
struct RepairResult {
    std::string output;             // the repaired page, in the output encoding
    std::vector<Finding> findings;  // in the order they were raised
    int status = 0;
};

// Parses, cleans and repairs, diagnoses and saves the page. The page's bytes
// are read in the input encoding (the library's default unless set).
PLUME_API RepairResult Repair(std::string_view input, const Settings& settings = {});

// The same for a file; its bytes are read as they are.
PLUME_API RepairResult RepairFile(const std::string& path, const Settings& settings = {});

}  // namespace plume
