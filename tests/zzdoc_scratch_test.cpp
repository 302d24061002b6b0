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
    testing::detail::currentReports = &run.reports;
    ReportDocumentVersion(doc);
    testing::detail::currentReports = nullptr;
    printf("versions=%x dv=%x out=%x best=%x\n%s---\n%s---\n", doc->lexer->versions, doc->lexer->doctypeVersion, doc->lexer->outputVersion, BestMatchingVersion(doc), run.tree.c_str(), run.AllReports().c_str());
}
}}
