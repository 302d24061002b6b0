#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "counting_allocator.h"
#include "tree_dump.h"
#include <plume/trace.h>
namespace plume { namespace {
using testing::DocumentTest;
TEST_F(DocumentTest, Scratch) {
    const char* html = getenv("HTML");
    testing::FragmentOptions o; o.tokenLimit = 400;
    if (getenv("TRACE")) SetTraceFlags(TraceTokens);
    auto r = testing::ParseFragment(doc, html, o);
    SetTraceFlags(0);
    printf("hit=%d reads=%llu\n%s", r.hitTokenLimit, (unsigned long long)r.tokenReads, r.tree.c_str());
    for (auto& s : r.reports) printf("%s\n", s.c_str());
}
}}
