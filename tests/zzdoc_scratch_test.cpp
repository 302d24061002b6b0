// scratch (doc helper) -- to be deleted
#include <gtest/gtest.h>
#include <cstdio>
#include "counting_allocator.h"
#include "document_run.h"
#include <plume/query.h>
namespace plume {
namespace {
using testing::DocumentTest;
using testing::RunDocument;
// Prints how the library parses and repairs a document taken from the environment, for looking at
// by hand. Each test returns at once, and passes, unless its own variable is set: IN for the first
// two, SOUP for the random one and TIN for the last. Further variables switch options on the
// fixture's doc before the run. Only the random test checks a result, the links of the repaired
// tree.
TEST_F(DocumentTest, Explore) {
    const char* in = getenv("IN");
    if (!in) return;
    if (getenv("XML")) SetOptionBool(doc, OptInputXml, true);
    if (getenv("XHTML")) SetOptionBool(doc, OptOutputXhtml, true);
    if (getenv("MODE")) SetOptionInt(doc, OptDoctypeMode, atoi(getenv("MODE")));
    auto run = RunDocument(doc, in, {.clean = true, .diagnose = true, .save = true});
    printf("%s---\n%s---\n%s\n", run.tree.c_str(), run.AllReports().c_str(), run.output.c_str());
}
}
}
#include "lexer-doctype.h"
#include "lexer.h"
namespace plume { namespace {
TEST_F(DocumentTest, Explore2) {
    const char* in = getenv("IN");
    if (!in) return;
    if (getenv("XHTML")) SetOptionBool(doc, OptOutputXhtml, true);
    if (getenv("MODE")) SetOptionInt(doc, OptDoctypeMode, atoi(getenv("MODE")));
    auto run = RunDocument(doc, in, {.clean = true});
    // The version report is made outside RunDocument, so its messages are directed into the same
    // run by hand. The pointer is reset right after the call because run is local and would leave
    // it dangling.
    testing::detail::currentReports = &run.reports;
    ReportDocumentVersion(doc);
    testing::detail::currentReports = nullptr;
    printf("versions=%x dv=%x out=%x best=%x\n%s---\n%s---\n", doc->lexer->versions, doc->lexer->doctypeVersion, doc->lexer->outputVersion, BestMatchingVersion(doc), run.tree.c_str(), run.AllReports().c_str());
}
}}
#include <random>
namespace plume { namespace {
// The value of SOUP seeds the generator, so the same seed and options produce the same 3000
// documents. One doc is reused for all of them.
TEST_F(DocumentTest, Soup) {
    const char* n = getenv("SOUP");
    if (!n) return;
    // The entries are placed between "<" or "</" and ">" or "/>", so "!-- c --" becomes a comment
    // and the first "!" entry a doctype.
    static const char* tags[] = {"html","head","body","frameset","frame","noframes","title","script","style","p","li","ul","td","tr","table","object","param","input","option","select","b","i","a","div","meta","base","noscript","form","dl","dd","br","pre","menu","center","span","font","!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"","?xml version=\"1.0\"?", "!-- c --", "marker", "textarea", "address", "h1", "hr", "dt", "caption", "colgroup", "col", "map", "area", "iframe"};
    std::mt19937 rng(atoi(n));
    SetOptionText(doc, OptNewEmptyTags, "marker");
    if (getenv("XMLSOUP")) SetOptionBool(doc, OptInputXml, true);
    if (getenv("ENC")) { SetOptionBool(doc, OptEncloseText, true); SetOptionBool(doc, OptEncloseBlockText, true); }
    SetReportFilter(doc, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
    for (int iter = 0; iter < 3000; ++iter) {
        std::string s;
        // Between 0 and 39 pieces, so empty documents occur too.
        int len = rng() % 40;
        for (int k = 0; k < len; ++k) {
            // Of ten values, two give text, four a start tag, three an end tag and one a
            // self-closed tag.
            int r = rng() % 10;
            const char* t = tags[rng() % (sizeof tags / sizeof *tags)];
            if (r < 2) s += " text ";
            else if (r < 6) s += std::string("<") + t + ">";
            else if (r < 9) s += std::string("</") + t + ">";
            else s += std::string("<") + t + "/>";
        }
        ParseStringValue(doc, s.c_str());
        CleanAndRepair(doc);
        // On a failure the whole input is printed, and the test stops at that document.
        ASSERT_TRUE(VerifyTreeLinks(&doc->rootNode)) << s;
        uint32_t size = 0; SaveString(doc, nullptr, &size);
    }
}
}}
namespace plume { namespace {
// Has a variable of its own, so the tree can be printed without also triggering the tests that
// read IN.
TEST_F(DocumentTest, TreeOnly) {
    const char* in = getenv("TIN");
    if (!in) return;
    auto run = RunDocument(doc, in);
    printf("%s", run.tree.c_str());
}
}}
