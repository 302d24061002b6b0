// Hostile input: nesting depth, unbounded re-opening, and loops that would
// not consume a token.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/istack.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"
#include "tree_dump.h"
#include "cpu_clock.h"

namespace plume {
namespace {

using testing::DocumentTest;
using testing::FragmentOptions;
using testing::ParseFragment;
using testing::SubtreeDepth;
using testing::SubtreeSize;

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t n = 0; n < times; ++n) out += piece;
    return out;
}

size_t CountContaining(const std::vector<std::string>& reports, const char* text) {
    size_t n = 0;
    for (const auto& r : reports)
        if (r.find(text) != std::string::npos) ++n;
    return n;
}

TEST_F(DocumentTest, MillionNestedDivsStayWithinTheDepthCap) {
    const size_t levels = 1000000;
    FragmentOptions options;
    options.keepReports = false;
    auto result = ParseFragment(doc, Repeat("<div>", levels) + "x" + Repeat("</div>", levels), options);
    EXPECT_TRUE(result.linksHold);
    // html and body count as open elements too.
    EXPECT_LE(SubtreeDepth(result.body), MaxParseDepth);
    EXPECT_EQ(SubtreeSize(result.body), levels + 1);
    EXPECT_TRUE(doc->depthCapReported);
    EXPECT_LT(result.tokenReads, 3 * (2 * levels + 1));
}

TEST_F(DocumentTest, DepthCapIsReportedOnce) {
    auto result = ParseFragment(doc, Repeat("<span>", 600) + "x");
    EXPECT_EQ(CountContaining(result.reports, "too deeply nested"), 1u);
    EXPECT_LE(SubtreeDepth(result.body), MaxParseDepth);
    EXPECT_TRUE(result.linksHold);
}

TEST_F(DocumentTest, DeepInferredTablesMakeProgress) {
    // At the cap an implied element cannot take the token it was inferred
    // for; the token is taken all the same, so the caller cannot loop.
    for (const char* piece : {"<table><td>", "<ul>x", "<dl>x", "<ol><li>a</li>b"}) {
        FragmentOptions options;
        options.keepReports = false;
        options.tokenLimit = 200000;
        auto result = ParseFragment(doc, Repeat(piece, 2000), options);
        EXPECT_FALSE(result.hitTokenLimit) << piece;
        EXPECT_TRUE(result.linksHold) << piece;
        EXPECT_LE(SubtreeDepth(result.body), MaxParseDepth + 2) << piece;
    }
}

TEST_F(DocumentTest, InferredItemThatReadsNothingEndsTheList) {
    // A row group outside any table moves its dl before the body; the dl's
    // end-tag search then meets neither body nor table, and an implied dd
    // handing </table> back must not be inferred for it again.
    FragmentOptions options;
    options.tokenLimit = 1000;
    auto result = ParseFragment(doc, "<td></tr><colgroup></body><tbody><dl><iframe></table><hr></dl>", options);
    EXPECT_FALSE(result.hitTokenLimit);
    EXPECT_TRUE(result.linksHold);
}

TEST_F(DocumentTest, ContentAfterManyCommentsJoinsTheLastItemAtOnce) {
    // In an ordered list, text between items joins the last li; comments and
    // empty-element items after it are not walked over again for each piece.
    const int n = 100000;
    for (const char* filler : {"<!---->", "<li/>"}) {
        SCOPED_TRACE(filler);
        FragmentOptions options;
        options.keepReports = false;
        const testing::CpuStopwatch cpu;
        auto result =
            ParseFragment(doc, "<ol><li>a</li>" + Repeat(std::string(filler) + "x</li>", n) + "</ol>", options);
        const double seconds = cpu.Seconds();
        EXPECT_TRUE(result.linksHold);
        Node* ol = result.body->firstChild;
        ASSERT_TRUE(ol && NodeHasTag(ol, TagOl));
        Node* li = ol->firstChild;
        ASSERT_TRUE(li && NodeHasTag(li, TagLi));
        EXPECT_GT(SubtreeSize(li), static_cast<size_t>(n)) << "every x joins the first item";
        EXPECT_LT(seconds, 15.0);
        DocumentTest::TearDown();
        DocumentTest::SetUp();
    }
}

TEST_F(DocumentTest, HeadingSplitsStayWithinTheDepthCap) {
    // A block in a heading with text splits it; in an empty heading it wraps
    // the heading. Neither opens a parse, so neither may deepen the tree past
    // the cap.
    for (const char* piece : {"a<div>", "<div>", "<center>"}) {
        FragmentOptions options;
        options.keepReports = false;
        auto result = ParseFragment(doc, "<h1>" + Repeat(piece, 5000), options);
        EXPECT_TRUE(result.linksHold) << piece;
        EXPECT_LE(SubtreeDepth(result.body), MaxParseDepth + 2) << piece;
    }
}

// Bytes of attribute names and values in the subtree below the node, and the
// number of elements there that carry the attribute `name`.
struct AttributeTally {
    uint64_t bytes = 0;
    uint64_t carriers = 0;
};
AttributeTally TallyAttributes(Node* node, const char* name) {
    AttributeTally tally;
    WalkChain(node->firstChild, [&](Node* n) {
        bool carries = false;
        for (const AttrValue* a = n->attributes; a; a = a->next) {
            tally.bytes += (a->name ? std::strlen(a->name) : 0) + (a->value ? std::strlen(a->value) : 0);
            carries = carries || (a->name && std::strcmp(a->name, name) == 0);
        }
        if (carries) ++tally.carriers;
    });
    return tally;
}

TEST_F(DocumentTest, LongAttributesAreNotCopiedAtEveryBlock) {
    // A heading or dt split by each block, and an inline element re-opened
    // at each block, copy their attributes into every piece: one long list
    // must not be copied again and again. Short lists still are.
    const std::string big = std::string(20000, 'v');
    std::string many;
    for (int n = 0; n < 5000; ++n) many += " a" + std::to_string(n) + "=v";
    const size_t pieces = 200;
    struct Case {
        std::string open;
        const char* piece;
        bool copied;  // every piece carries the attribute
    } cases[] = {
        {"<h1 title='" + big + "'>", "a<div>", false},
        {"<h1 title='" + big + "'>", "a<center>", false},
        {"<h2 title='" + big + "'>", "a<hr>", false},
        {"<dl><dt title='" + big + "'>", "a<hr>", false},
        {"<b title='" + big + "'>", "<p>x", false},
        {"<span style='" + big + "'>", "<div>x</div>", false},
        {"<font" + many + " title=t>", "<p>x", false},
        {"<b title='x'><i title='" + big + "'>", "<p>x", false},
        {"<h1 title='short'>", "a<div>", true},
        {"<b title='short'>", "<p>x", true},
    };
    for (const Case& c : cases) {
        FragmentOptions options;
        options.keepReports = false;
        auto result = ParseFragment(doc, c.open + Repeat(c.piece, pieces), options);
        ASSERT_TRUE(result.linksHold) << c.piece;
        AttributeTally tally = TallyAttributes(result.body, "title");
        const uint64_t written = c.open.size();
        EXPECT_LT(tally.bytes, written + pieces * (InlineAttrBytesLimit + 64)) << c.open.substr(0, 40) << c.piece;
        if (c.copied) {
            EXPECT_GE(tally.carriers, pieces) << c.open << c.piece;
        } else {
            EXPECT_LT(tally.bytes, 2 * written) << c.open.substr(0, 40) << c.piece;
        }
    }
}

TEST_F(DocumentTest, UnclosedFontsReopenBoundedly) {
    const size_t fonts = 100000, blocks = 1000;
    FragmentOptions options;
    options.keepReports = false;
    auto result = ParseFragment(doc, Repeat("<font>", fonts) + Repeat("<p>x</p>", blocks), options);
    EXPECT_TRUE(result.linksHold);
    // Each paragraph re-opens at most InlineSameEntryLimit fonts.
    uint64_t reopened = 0;
    for (Node* n = result.body->firstChild; n; n = n->next) {
        if (!NodeHasTag(n, TagP)) continue;
        for (Node* f = n->firstChild; f && NodeHasTag(f, TagFont); f = f->firstChild) ++reopened;
    }
    EXPECT_GT(reopened, 0u);
    EXPECT_LE(reopened, blocks * InlineSameEntryLimit);
    EXPECT_LT(SubtreeSize(result.body), fonts + blocks * (InlineSameEntryLimit + 3));
    EXPECT_LE(doc->lexer->inlineCount, InlineStackLimit);
}

// A push the bounds refuse is remembered: the refused element's end pops no
// entry, where it used to take that of the element around it, which the
// next block then failed to re-open. After the refused element closes, the
// page goes on as if no bound had been met.
TEST_F(DocumentTest, RefusedPushesPopNoOtherEntry) {
    const std::string red = "<font color=red>";
    const std::string big(5000, 'v');
    std::string distinct;  // 63 different fonts: with the b the stack is full
    for (int n = 1; n <= 63; ++n) distinct += "<font size=" + std::to_string(n) + ">";
    struct Case {
        const char* bound;
        std::string page;
    } cases[] = {
        {"same entries", "<p><b>x" + Repeat(red, 4) + "y" + Repeat("</font>", 4) + "z<p>w"},
        {"attribute bytes", "<p><b>x<span title=" + big + ">y</span>z<p>w"},
        {"attribute bytes, a", "<p><b>x<a href=" + big + ">y</a>z<p>w"},
        {"entries", "<p><b>x" + distinct + "<i>y</i>" + Repeat("</font>", 63) + "z<p>w"},
        // A refused font ended by the end tag of the element around it.
        {"same entries, outer end tag", "<p><b>x<i>" + Repeat(red, 4) + "y</i>" + Repeat("</font>", 4) + "z<p>w"},
    };
    for (const Case& c : cases) {
        FragmentOptions options;
        options.keepReports = false;
        auto result = ParseFragment(doc, c.page, options);
        ASSERT_TRUE(result.linksHold) << c.bound;
        const size_t last = result.tree.rfind("\n<p>\n");
        ASSERT_NE(last, std::string::npos) << result.tree;
        EXPECT_EQ(result.tree.substr(last + 1), "<p>\n  <b> (implied)\n    \"w\"\n") << c.bound;
    }
}

// Random fragments from an alphabet of tags, end tags and text: every parse
// ends well within a token budget proportional to its input, and leaves a
// sound tree.
TEST_F(DocumentTest, RandomFragmentsAlwaysMakeProgress) {
    static const char* const pieces[] = {
        "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<a href=x>", "</a>", "<a>", "<font>",
        "</font>", "<div>", "</div>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>", "<dl>",
        "</dl>", "<dt>", "<dd>", "</dt>", "<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>",
        "<th>", "<tbody>", "</tbody>", "<caption>", "<colgroup>", "<col>", "<form>", "</form>",
        "<select>", "</select>", "<option>", "<optgroup>", "</optgroup>", "<textarea>", "</textarea>",
        "<pre>", "</pre>", "<xmp>", "<h1>", "</h1>", "<h2>", "<center>", "</center>", "<hr>",
        "<br>", "</br>", "<meta name=a>", "<link>", "<title>", "<object>", "</object>", "<param>",
        "<map>", "<area>", "<q>", "</q>", "<span>", "</span>", "<address>", "<blockquote>",
        "<input>", "<img>", "<body>", "</body>", "<html>", "</html>", "<head>", "<frame>",
        "<frameset>", "<noframes>", "<iframe>", "<foo>", "</foo>", "<!-- c -->", "text ", " ",
        "x", "<nobr>", "<applet>", "<listing>", "<dir>", "<menu>", "<del>", "</del>", "<ins>",
        "<label>", "<button>", "</button>", "<fieldset>", "<legend>", "<sub>", "<small>",
    };
    const size_t alphabet = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(20071106);
    for (int round = 0; round < 3000; ++round) {
        size_t count = 1 + random() % 40;
        std::string html;
        // Some rounds start at the nesting cap, where elements are kept
        // without content of their own.
        if (round % 5 == 0) {
            html = Repeat("<div>", MaxParseDepth);
            count += MaxParseDepth;
        }
        for (size_t n = html.empty() ? 0 : MaxParseDepth; n < count; ++n) html += pieces[random() % alphabet];
        FragmentOptions options;
        options.keepReports = false;
        options.xhtml = round % 7 == 0;
        options.prune = round % 3 == 0;
        options.tokenLimit = 64 * (count + 1);
        auto result = ParseFragment(doc, html, options);
        ASSERT_FALSE(result.hitTokenLimit) << html;
        ASSERT_TRUE(result.linksHold) << html;
    }
}

}  // namespace
}  // namespace plume
