#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "counting_allocator.h"
#include "document.h"
#include "tree_dump.h"
#include <plume/pipeline.h>
namespace plume { namespace {
using testing::DocumentTest;
TEST_F(DocumentTest, Pipeline) {
    std::string s;
    const char* piece = getenv("PIECE");
    int n = atoi(getenv("N"));
    for (int i = 0; i < n; ++i) s += piece;
    if (getenv("TAIL")) s += getenv("TAIL");
    SetErrorBuffer(doc, nullptr);
    int status = ParseStringValue(doc, s.c_str());
    printf("status=%d depth=%u size=%llu\n", status, testing::SubtreeDepth(&doc->rootNode), (unsigned long long)testing::SubtreeSize(&doc->rootNode));
    status = CleanAndRepair(doc);
    printf("clean=%d\n", status);
}
}}
