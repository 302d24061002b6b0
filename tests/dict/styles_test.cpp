// The style helpers: merged property texts, class names, inline styles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dict/styles.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "tree_dump.h"
#include <plume/query.h>

namespace plume {
namespace {

using testing::DocumentTest;
using testing::FragmentOptions;
using testing::ParseFragment;

// ---- Style helpers ------------------------------------------------------------------------------

TEST_F(DocumentTest, StyleTextsMergeSorted) {
    // Properties come out sorted by name, and for a name in both texts the first text wins: color
    // stays red and blue is dropped. The caller owns the result and frees it with DocFree.
    char* joined = JoinStyleTexts(doc, "margin: 0; color: red", "color: blue; border: none");
    EXPECT_STREQ(joined, "border: none; color: red; margin: 0");
    DocFree(doc, joined);
}

TEST_F(DocumentTest, ClassNamesCountOnAndAppend) {
    ParseFragment(doc, "<p>x</p>");
    Node* p = FindBodyElement(doc)->firstChild;
    AppendClassName(doc, p, "a");
    AppendClassName(doc, p, "b");
    ASSERT_NE(p->attributes, nullptr);
    // The second name is appended after a space to the attribute which the first call made.
    EXPECT_STREQ(p->attributes->value, "a b");
    char* first = MakeClassName(doc);
    // The number comes from a count that goes on from call to call, so the second name differs
    // from the first.
    char* second = MakeClassName(doc);
    EXPECT_STREQ(first, "c1");
    EXPECT_STREQ(second, "c2");
    DocFree(doc, first);
    DocFree(doc, second);
    AddInlineStyle(doc, p, "color: red");
    AddInlineStyle(doc, p, "color: blue; margin: 0");
    // The style attribute was added after class. The second call keeps the color already there and
    // adds only margin.
    EXPECT_STREQ(p->attributes->next->value, "color: red; margin: 0");
}

}  // namespace
}  // namespace plume
