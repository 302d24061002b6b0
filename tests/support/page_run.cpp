/*
 * Takes a page from text to repaired output in two calls on one Document: ParsePage leaves a tree
 * in it, and CleanAndSave repairs and prints that tree, so the order is fixed.
 */
#include "page_run.h"

#include <gtest/gtest.h>

#include <plume/query.h>

#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "report_capture.h"

namespace plume::testing {

void ParsePage(Document* doc, const std::string& html, const std::vector<OptionByKey>& options) {
    SetOptionByKeyText(doc, "plume-mark", "no");
    SetOptionByKeyText(doc, "newline", "lf");
    SetOptionByKeyText(doc, "wrap", "0");
    // These come after the defaults, so a caller's {"wrap", "40"} replaces the "0" set above.
    for (const OptionByKey& o : options) EXPECT_TRUE(SetOptionByKeyText(doc, o.key, o.value)) << o.key;
    SetReportFilter(doc, CollectReportMessage);
    EXPECT_GE(ParseStringValue(doc, html.c_str()), 0);
}

std::string CleanAndSave(Document* doc) {
    EXPECT_GE(CleanAndRepair(doc), 0);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    uint32_t size = 0;
    // Without a buffer, this call only fetches the length; the second call fills a string of that
    // size.
    SaveString(doc, nullptr, &size);
    std::string out(size, '\0');
    EXPECT_GE(SaveString(doc, out.data(), &size), 0);
    return out;
}

// "a\n\n\n" becomes "a\n", while a lone "\n" is kept.
std::string WithoutFinalBlankLine(std::string out) {
    while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    return out;
}

}  // namespace plume::testing
