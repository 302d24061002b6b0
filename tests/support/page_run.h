// Page harness of the clean-up tests: a page goes through the public
// pipeline (options by their key texts, parse, clean and repair, save) and
// the saved text comes back.
//
//   ParsePage(d, "<p>x", {{"clean", "yes"}});
//   std::string out = CleanAndSave(d);
//
// The reports go to CollectReportMessage (report_capture.h): to the list of
// a live CollectMessages, else nowhere.
#pragma once
#include <string>
#include <vector>

#include <plume/plume.h>

namespace plume::testing {

// An option as a user gives it: key text and value text.
struct OptionByKey {
    const char* key;
    const char* value;
};

// Sets the options every page test starts from (no generator mark, LF line
// ends, no wrapping: short expected texts, the same on every platform),
// then each of `options` in order, failing the test on a refused one;
// installs CollectReportMessage and parses `html`, failing the test on a
// parse that gives up.
void ParsePage(Document* doc, const std::string& html, const std::vector<OptionByKey>& options);

// CleanAndRepair (failing the test if it gives up or leaves a broken tree),
// then the whole saved text.
std::string CleanAndSave(Document* doc);

// The text without the blank line a body-only output may end with: the
// tests compare the content, not the printer's closing line.
std::string WithoutFinalBlankLine(std::string out);

}  // namespace plume::testing
