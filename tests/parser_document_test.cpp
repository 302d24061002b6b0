/*
 * Prints the tree, the reports and the saved output for markup taken from the environment: IN is
 * parsed as HTML, INX as XML. Nothing is asserted, and a test whose variable is unset returns at
 * once and passes.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "counting_allocator.h"
#include "document_run.h"
namespace plume {
namespace {
using testing::DocumentTest;
using testing::RunDocument;
TEST_F(DocumentTest, Explore) {
    const char* in = getenv("IN");
    if (!in) return;
    auto run = RunDocument(doc, in, {.clean = true, .diagnose = true, .save = true});
    printf("%s---\n%s---\n%s\n", run.tree.c_str(), run.AllReports().c_str(), run.output.c_str());
}
}
}
namespace plume { namespace {
using testing::DocumentTest;
TEST_F(DocumentTest, ExploreXml) {
    const char* in = getenv("INX");
    if (!in) return;
    SetOptionBool(doc, OptInputXml, true);
    auto run = RunDocument(doc, in, {.clean = true, .save = true});
    printf("%s---\n%s---\n%s\n", run.tree.c_str(), run.AllReports().c_str(), run.output.c_str());
}
}}
