// Whole-document harness of the document, document-type and XML parser
// tests: runs a text through the public pipeline (parse, then optionally
// clean and repair, diagnostics and save) and gives back the tree of the
// whole document, the reports in order and the saved text.
//
//   DocumentRun run = RunDocument(doc, "<title>x</title><p>text", {.save = true});
//   run.tree     the whole tree from the root, one node a line (tree_dump.h);
//                a DOCTYPE prints as <!DOCTYPE html PUBLIC="..." SYSTEM="...">
//   run.reports  "Warning: missing <!DOCTYPE> declaration", ... (level word
//                and message, no position)
//   run.output   the saved text
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "dict/attrs.h"
#include "base/document.h"
#include "dict/tags.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "tree_dump.h"

namespace plume::testing {

struct RunOptions {
    bool clean = false;     // CleanAndRepair after the parse
    bool diagnose = false;  // RunDiagnostics after that
    bool save = false;      // SaveString last
};

struct DocumentRun {
    int status = 0;         // of the last step run
    std::string tree;
    std::vector<std::string> reports;
    std::string output;
    bool linksHold = false;

    // Reports whose text contains `part`.
    size_t Count(const std::string& part) const {
        size_t n = 0;
        for (const std::string& r : reports)
            if (r.find(part) != std::string::npos) ++n;
        return n;
    }
    bool Has(const std::string& part) const { return Count(part) > 0; }
    std::string AllReports() const {
        std::string out;
        for (const std::string& r : reports) out += r + "\n";
        return out;
    }
};

namespace detail {

inline thread_local std::vector<std::string>* currentReports = nullptr;

inline bool CollectReport(Document*, int32_t level, uint32_t, uint32_t, const char* message) {
    static const char* const words[] = {"Info: ", "Warning: ", "Config: ", "Access: ",
                                        "Error: ", "Document: ", "Panic: "};
    if (currentReports)
        currentReports->push_back(std::string(words[level >= 0 && level < 7 ? level : 6]) +
                                  (message ? message : ""));
    return false;
}

inline std::string DescribeDoctype(const Node* node) {
    std::string out = "<!DOCTYPE";
    if (node->elementName) out += std::string(" ") + node->elementName.get();
    for (const AttrValue* a = node->attributes; a; a = a->next)
        out += std::string(" ") + (a->name ? a->name : "?") + "=\"" + (a->value ? a->value : "") + "\"";
    return out + ">";
}

}  // namespace detail

// The whole tree; the DOCTYPE (a child of the root) with its identifiers.
inline std::string DumpDocument(Document* doc) {
    const Node* doctype = nullptr;
    for (const Node* child = doc->root->firstChild; child; child = child->next)
        if (child->type == DocTypeTag) doctype = child;
    std::string whole = DumpChildren(doc, doc->root);
    std::string result;
    size_t pos = 0;
    while (pos < whole.size()) {
        size_t end = whole.find('\n', pos);
        if (end == std::string::npos) end = whole.size();
        std::string line = whole.substr(pos, end - pos);
        result += (line == "<!DOCTYPE>" && doctype) ? detail::DescribeDoctype(doctype) : line;
        result += "\n";
        pos = end + 1;
    }
    return result;
}

inline DocumentRun RunDocument(Document* doc, const std::string& input, const RunOptions& options = {}) {
    DocumentRun run;
    std::vector<std::string>* saved = detail::currentReports;
    detail::currentReports = &run.reports;
    SetReportFilter(doc, detail::CollectReport);
    run.status = ParseStringValue(doc, input.c_str());
    run.linksHold = VerifyTreeLinks(doc->root);
    if (options.clean) run.status = CleanAndRepair(doc);
    if (options.diagnose) run.status = RunDiagnostics(doc);
    run.tree = DumpDocument(doc);
    if (options.save) {
        uint32_t size = 0;
        SaveString(doc, nullptr, &size);
        std::vector<char> block(size + 1);
        uint32_t got = size;
        run.status = SaveString(doc, block.data(), &got);
        if (run.status >= 0) run.output.assign(block.data(), got);
    }
    detail::currentReports = saved;
    return run;
}

// Runs `step` with its reports added to the run's.
template <typename Step>
void CollectReports(DocumentRun& run, Step step) {
    std::vector<std::string>* saved = detail::currentReports;
    detail::currentReports = &run.reports;
    step();
    detail::currentReports = saved;
}

}  // namespace plume::testing
