// Tree editing, pruning, the inline stack and the style helpers the parsers use.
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

// ---- Tree editing and integrity ------------------------------------------------------

class TreeEditTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ParseFragment(doc, "");  // a lexer and an html/head/body skeleton
        parent = CreateImpliedElement(doc, TagDiv);
        InsertLastChild(FindBodyElement(doc), parent);
    }
    Node* Make(uint32_t tag) { return CreateImpliedElement(doc, tag); }
    Node* parent = nullptr;
};

TEST_F(TreeEditTest, InsertionsKeepLinks) {
    Node* b = Make(TagB);
    InsertLastChild(parent, b);
    Node* a = Make(TagA);
    InsertBefore(b, a);
    Node* i = Make(TagI);
    InsertAfter(b, i);  // after the last child: becomes the last child
    Node* em = Make(TagEm);
    InsertFirstChild(parent, em);
    EXPECT_EQ(parent->firstChild, em);
    EXPECT_EQ(parent->lastChild, i);
    EXPECT_EQ(em->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));

    Node* wrapper = Make(TagSpan);
    WrapInElement(b, wrapper);
    EXPECT_EQ(a->next, wrapper);
    EXPECT_EQ(wrapper->firstChild, b);
    EXPECT_EQ(b->parent, wrapper);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));

    EXPECT_EQ(DiscardNode(doc, wrapper), i);  // answers the former next sibling
    EXPECT_EQ(a->next, i);
    EXPECT_EQ(UnlinkNode(i), i);
    EXPECT_EQ(parent->lastChild, a);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    ReleaseNodeChain(doc, i);
}

TEST_F(TreeEditTest, BrokenLinksAreFound) {
    Node* b = Make(TagB);
    Node* i = Make(TagI);
    InsertLastChild(parent, b);
    InsertLastChild(parent, i);
    i->prev = nullptr;  // i no longer names b
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    i->prev = b;
    i->parent = b;  // a child naming the wrong parent
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    i->parent = parent;
    b->next = b;  // a node its own successor
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    b->next = i;
    parent->lastChild = b;
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    parent->lastChild = i;
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

// Every kind of broken link, at the top and deep down, is found, and a
// link that points back up or around the tree ends the check rather than
// sending it round for ever.
struct BrokenLinkCase {
    const char* what;
    bool fromB;                      // check from b instead of the root
    void (*breakIt)(Node* const* n);  // n: div b t1 i t2 em span t3
};

const BrokenLinkCase kBrokenLinkCases[] = {
    {"first child with a predecessor", false, [](Node* const* n) { n[1]->prev = n[5]; }},
    {"deep child naming another parent", false, [](Node* const* n) { n[4]->parent = n[1]; }},
    {"deep node its own successor", false, [](Node* const* n) { n[2]->next = n[2]; }},
    {"successor not pointing back", false, [](Node* const* n) { n[5]->prev = nullptr; }},
    {"wrong last child", false, [](Node* const* n) { n[0]->lastChild = n[5]; }},
    {"deep wrong last child", false, [](Node* const* n) { n[1]->lastChild = n[2]; }},
    {"last child without children", false, [](Node* const* n) { n[5]->lastChild = n[2]; }},
    {"chain back to the first sibling", false, [](Node* const* n) { n[6]->next = n[1]; }},
    {"chain back to a middle sibling", false, [](Node* const* n) { n[6]->next = n[5]; }},
    {"child chain into an ancestor", false,
     [](Node* const* n) {
         n[5]->firstChild = n[0];
         n[5]->lastChild = n[0];
     }},
    {"successor outside the parent", false, [](Node* const* n) { n[4]->next = n[5]; }},
    {"top not its parent's first child", true, [](Node* const* n) { n[0]->firstChild = n[5]; }},
    {"top's successor not pointing back", true, [](Node* const* n) { n[5]->prev = n[6]; }},
};

class BrokenLinkTest : public TreeEditTest, public ::testing::WithParamInterface<BrokenLinkCase> {};

TEST_P(BrokenLinkTest, IsFound) {
    const BrokenLinkCase& c = GetParam();
    // div( b( "t1" i( "t2" ) ) em span( "t3" ) )
    Node* n[8] = {parent, Make(TagB), CreateLiteralTextNode(doc, "t1"), Make(TagI),
                  CreateLiteralTextNode(doc, "t2"), Make(TagEm), Make(TagSpan), CreateLiteralTextNode(doc, "t3")};
    InsertLastChild(n[0], n[1]);
    InsertLastChild(n[1], n[2]);
    InsertLastChild(n[1], n[3]);
    InsertLastChild(n[3], n[4]);
    InsertLastChild(n[0], n[5]);
    InsertLastChild(n[0], n[6]);
    InsertLastChild(n[6], n[7]);
    const Node* top = c.fromB ? n[1] : doc->root;
    ASSERT_TRUE(VerifyTreeLinks(top));
    struct Links {
        Node* parent;
        Node* prev;
        Node* next;
        Node* firstChild;
        Node* lastChild;
    } saved[8];
    for (int k = 0; k < 8; ++k)
        saved[k] = {n[k]->parent, n[k]->prev, n[k]->next, n[k]->firstChild, n[k]->lastChild};
    c.breakIt(n);
    EXPECT_FALSE(VerifyTreeLinks(top)) << c.what;
    for (int k = 0; k < 8; ++k) {
        n[k]->parent = saved[k].parent;
        n[k]->prev = saved[k].prev;
        n[k]->next = saved[k].next;
        n[k]->firstChild = saved[k].firstChild;
        n[k]->lastChild = saved[k].lastChild;
    }
    EXPECT_TRUE(VerifyTreeLinks(top));
}

INSTANTIATE_TEST_SUITE_P(Parser, BrokenLinkTest, ::testing::ValuesIn(kBrokenLinkCases));

TEST_F(TreeEditTest, Predicates) {
    Node* pre = Make(TagPre);
    InsertLastChild(parent, pre);
    Node* b = Make(TagB);
    InsertLastChild(pre, b);
    EXPECT_TRUE(IsInsidePreformatted(b));
    EXPECT_FALSE(IsInsidePreformatted(pre));
    EXPECT_TRUE(HasAncestorTag(b, TagDiv));
    EXPECT_FALSE(HasAncestorTag(b, TagP));
    EXPECT_TRUE(HasAncestorTagDef(b, FindTagById(TagPre)));
    EXPECT_FALSE(HasNewContentModel(b));
    Node* space = CreateLiteralTextNode(doc, " ");
    Node* word = CreateLiteralTextNode(doc, "ab");
    EXPECT_TRUE(IsBlankText(doc->lexer, space));
    EXPECT_FALSE(IsBlankText(doc->lexer, word));
    ReleaseNodeChain(doc, space);
    ReleaseNodeChain(doc, word);
}

// ---- Pruning ---------------------------------------------------------------------------

struct PruneCase {
    const char* html;
    const char* tree;
    int trimmed;  // reports of "trimming empty"
};

class PruneTest : public DocumentTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(PruneTest, EmptyElements) {
    const PruneCase& c = GetParam();
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, c.html, options);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
    int trimmed = 0;
    for (const auto& r : result.reports)
        if (r.find("trimming empty") != std::string::npos) ++trimmed;
    EXPECT_EQ(trimmed, c.trimmed) << c.html;
}

const PruneCase kPruneCases[] = {
    {"<span></span>x", "\"x\"\n", 1},
    {"<span id=\"a\"></span>", "<span id=\"a\">\n", 0},
    {"<div class=\"c\"></div>", "<div class=\"c\">\n", 0},
    {"<b><i></i></b>x", "\"x\"\n", 2},  // the inner one first, then the emptied outer one
    {"<script src=\"a.js\"></script>", "<script src=\"a.js\">\n", 0},
    {"<table><tr><td></td></tr></table>", "<table>\n  <tr>\n    <td>\n", 0},
    {"<table><colgroup></colgroup><tr><td>x</td></tr></table>",
     "<table>\n  <colgroup>\n  <tr>\n    <td>\n      \"x\"\n", 0},
    {"<p></p>x", "\"x\"\n", 1},
};
INSTANTIATE_TEST_SUITE_P(Parser, PruneTest, ::testing::ValuesIn(kPruneCases));

TEST_F(DocumentTest, EmptyParagraphKeptWithoutDropEmptyParas) {
    ASSERT_TRUE(SetOptionBool(doc, OptDropEmptyParas, false));
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, "<p></p>", options);
    EXPECT_EQ(result.tree, "<p>\n");
}

// ---- Space trimming at element ends ------------------------------------------------------

// A space at either end of an element's content moves out of it (before it,
// or to the text after it) unless the element lies in preformatted text;
// only one end, both, and one text at both ends (a lone space) are cases.
struct TrimCase {
    const char* html;
    const char* tree;
};

class TrimTest : public DocumentTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, BoundarySpaces) {
    const TrimCase& c = GetParam();
    auto result = ParseFragment(doc, c.html);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
}

const TrimCase kTrimCases[] = {
    {"<p>a<b> x</b>y</p>", "<p>\n  \"a \"\n  <b>\n    \"x\"\n  \"y\"\n"},
    {"<p>a<b>x </b>y</p>", "<p>\n  \"a\"\n  <b>\n    \"x\"\n  \" y\"\n"},
    {"<p>a <b> x </b> y</p>", "<p>\n  \"a \"\n  <b>\n    \"x\"\n  \" y\"\n"},
    {"<p><b> </b>y</p>", "<p>\n  \"\"\n  <b>\n    \"\"\n  \"y\"\n"},
    {"<p><b><i>x</i></b> y</p>", "<p>\n  <b>\n    <i>\n      \"x\"\n  \" y\"\n"},
    {"<pre>a<b> x </b>y</pre>", "<pre>\n  \"a\"\n  <b>\n    \" x \"\n  \"y\"\n"},
    {"<pre><span><b> x </b></span></pre>", "<pre>\n  <span>\n    <b>\n      \" x \"\n"},
    {"<div> x </div>", "<div>\n  \"x\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Parser, TrimTest, ::testing::ValuesIn(kTrimCases));

// ---- Headings and anchors ----------------------------------------------------------------------

// A heading ends at any other heading, a repeated start tag of the same one
// included; an anchor left open before a heading stays on the inline stack,
// so that it carries on inside the heading.
struct RepairCase {
    const char* html;
    const char* tree;
    std::vector<std::string> reports;
};

class HeadingRepairTest : public DocumentTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(HeadingRepairTest, TreeAndReports) {
    const RepairCase& c = GetParam();
    auto result = ParseFragment(doc, c.html);
    EXPECT_TRUE(result.linksHold);
    EXPECT_EQ(result.tree, c.tree) << c.html;
    EXPECT_EQ(result.reports, c.reports) << c.html;
}

const RepairCase kHeadingRepairCases[] = {
    {"<h1>a<h1>b</h1>c", "<h1>\n  \"a\"\n\"b\"\n\"c\"\n",
     {"Warning: replacing unexpected h1 by </h1>", "Warning: discarding unexpected </h1>"}},
    {"<p><a href=\"x\">a<h2>b</h2>",
     "<p>\n  <a href=\"x\">\n    \"a\"\n<h2>\n  <a href=\"x\"> (implied)\n    \"b\"\n",
     {"Warning: missing </a> before <h2>", "Warning: inserting implicit <a>"}},
    {"<a href=\"x\">a<h2>b</h2>c</a><p>d</p>",
     "<a href=\"x\">\n  \"a\"\n<h2>\n  <a href=\"x\"> (implied)\n    \"b\"\n"
     "<a href=\"x\"> (implied)\n  \"c\"\n<p>\n  \"d\"\n",
     {"Warning: missing </a> before <h2>", "Warning: inserting implicit <a>",
      "Warning: inserting implicit <a>"}},
};
INSTANTIATE_TEST_SUITE_P(Parser, HeadingRepairTest, ::testing::ValuesIn(kHeadingRepairCases));

// ---- Inline stack ----------------------------------------------------------------------------

class InlineStackTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ParseFragment(doc, "");
        lexer = doc->lexer;
    }
    Node* Element(uint32_t tag) {
        Node* node = CreateImpliedElement(doc, tag);
        node->implied = false;  // as if written
        InsertLastChild(FindBodyElement(doc), node);
        return node;
    }
    Lexer* lexer = nullptr;
};

TEST_F(InlineStackTest, FontStacksRepeatedlyOthersOnce) {
    Node* font1 = Element(TagFont);
    Node* font2 = Element(TagFont);
    Node* b1 = Element(TagB);
    Node* b2 = Element(TagB);
    PushOpenInline(doc, font1);
    PushOpenInline(doc, font2);
    PushOpenInline(doc, b1);
    PushOpenInline(doc, b2);
    EXPECT_EQ(lexer->inlineCount, 3u);
    Node* reopened = Element(TagI);
    reopened->implied = true;
    PushOpenInline(doc, reopened);
    EXPECT_EQ(lexer->inlineCount, 3u);
    Node* object = Element(TagObject);  // CM_OBJECT is not stackable
    PushOpenInline(doc, object);
    EXPECT_EQ(lexer->inlineCount, 3u);
}

TEST_F(InlineStackTest, GrowsFromTwelveToTwentyFour) {
    const uint32_t tags[] = {TagA, TagAbbr, TagAcronym, TagB, TagBdo, TagBig, TagCite,
                             TagCode, TagDfn, TagEm, TagI, TagKbd, TagLabel};
    for (size_t n = 0; n < 12; ++n) PushOpenInline(doc, Element(tags[n]));
    EXPECT_EQ(lexer->inlineCapacity, 12u);
    PushOpenInline(doc, Element(tags[12]));
    EXPECT_EQ(lexer->inlineCapacity, 24u);
    EXPECT_EQ(lexer->inlineCount, 13u);
    // An end tag of a pops everything down to and including the a entry.
    Node endA{};
    endA.type = EndTag;
    endA.tag = FindTagById(TagA);
    PopOpenInline(doc, &endA);
    EXPECT_EQ(lexer->inlineCount, 0u);
}

TEST_F(InlineStackTest, SameFontIsBounded) {
    for (int n = 0; n < 10; ++n) PushOpenInline(doc, Element(TagFont));
    EXPECT_EQ(lexer->inlineCount, InlineSameEntryLimit);
    Node* colored = Element(TagFont);
    AppendAttribute(colored, CreateAttributeWithValue(doc, "color", "red", '"'));
    PushOpenInline(doc, colored);  // other attributes: another entry
    EXPECT_EQ(lexer->inlineCount, InlineSameEntryLimit + 1);
}

TEST_F(InlineStackTest, ReopenYieldsEntriesThenTheHeldToken) {
    PushOpenInline(doc, Element(TagB));
    Node* i = Element(TagI);
    AppendAttribute(i, CreateAttributeWithValue(doc, "class", "k", '"'));
    PushOpenInline(doc, i);
    Node* held = CreateLiteralTextNode(doc, "t");
    EXPECT_EQ(ScheduleReopen(doc, held), 2);
    Node* first = MakeReopenedToken(doc);
    Node* second = MakeReopenedToken(doc);
    Node* third = MakeReopenedToken(doc);
    EXPECT_TRUE(NodeHasTag(first, TagB));
    EXPECT_TRUE(first->implied);
    EXPECT_TRUE(NodeHasTag(second, TagI));
    ASSERT_NE(second->attributes, nullptr);
    EXPECT_STREQ(second->attributes->value, "k");
    EXPECT_NE(second->attributes, i->attributes);  // a copy
    EXPECT_EQ(third, held);
    EXPECT_EQ(lexer->insertCursor, nullptr);
    EXPECT_EQ(lexer->insertNode, nullptr);
    for (Node* n : {first, second, third}) ReleaseNodeChain(doc, n);
}

TEST_F(InlineStackTest, SwapAndReopenFrom) {
    Node* b = Element(TagB);
    Node* i = Element(TagI);
    PushOpenInline(doc, b);
    PushOpenInline(doc, i);
    EXPECT_TRUE(SwapOpenInlines(doc, i, b));
    EXPECT_EQ(lexer->inlineStack[0].tag, i->tag);
    EXPECT_EQ(lexer->inlineStack[1].tag, b->tag);
    EXPECT_TRUE(ScheduleReopenFrom(doc, nullptr, i));
    EXPECT_EQ(lexer->insertCursor, lexer->inlineStack);
    CancelReopen(doc);
    EXPECT_TRUE(IsTopOpenInline(doc, nullptr, b));
    EXPECT_FALSE(IsTopOpenInline(doc, nullptr, i));
    // Popping below the cursor drops the scheduled re-opening.
    ScheduleReopenFrom(doc, nullptr, b);
    PopOpenInline(doc, nullptr);
    EXPECT_EQ(lexer->insertCursor, nullptr);
}

// The entries' copies of the attributes, whatever form they take (in the
// entry, in a block of its own, a deep copy for server-script parts): the
// re-opened element gets the attributes as written, after the entry was
// moved by growth and by an exchange, and the bound on equal font entries
// tells lists apart by every name and value.
struct SnapshotAttr {
    std::string name;
    const char* value;  // null: valueless
    Char quote;
};

struct SnapshotCase {
    const char* what;
    std::vector<SnapshotAttr> attrs;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// One record per attribute (12 bytes), then each name and value with its
// zero: a title of 93 bytes fills the room in the entry exactly.
const std::string kFits = Repeat('f', IStackLocalBytes - 12 - sizeof("title") - 1);
const std::string kOneOver = kFits + "g";

const SnapshotCase kSnapshotCases[] = {
    {"one short", {{"class", "k", '"'}}},
    {"valueless and empty", {{"nowrap", nullptr, 0}, {"title", "", '\''}, {"class", "c", 0}}},
    {"fills the entry", {{"title", kFits.c_str(), '"'}}},
    {"one byte over", {{"title", kOneOver.c_str(), '"'}}},
    {"long address", {{"href", nullptr, '"'}, {"class", "x", '"'}}},  // value set below
    {"more than the kept lengths",
     {{"a0", "0", '"'}, {"a1", nullptr, 0}, {"a2", "22", '"'}, {"a3", "", '"'}, {"a4", "4444", '\''},
      {"a5", "5", '"'}, {"a6", "66", '"'}, {"a7", "7", '"'}, {"a8", "888888888", '"'}, {"a9", nullptr, 0},
      {"title", "ten", '"'}}},
};

class InlineSnapshotTest : public InlineStackTest, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    Node* Font(const std::vector<SnapshotAttr>& attrs) {
        Node* font = Element(TagFont);
        for (const SnapshotAttr& a : attrs) {
            const std::string longHref = "http://example.org/" + Repeat('p', 300);
            const char* value = a.name == "href" ? longHref.c_str() : a.value;
            AppendAttribute(font, CreateAttributeWithValue(doc, a.name.c_str(), value, a.quote));
        }
        return font;
    }
    static void ExpectSameAttributes(const Node* copy, const Node* original) {
        const AttrValue* a = copy->attributes;
        const AttrValue* b = original->attributes;
        for (; a && b; a = a->next, b = b->next) {
            EXPECT_NE(a, b);
            EXPECT_STREQ(a->name, b->name);
            if (b->value) {
                EXPECT_STREQ(a->value, b->value);
                EXPECT_NE(a->value, b->value);  // an owned copy
            } else {
                EXPECT_EQ(a->value, nullptr);
            }
            EXPECT_EQ(a->quote, b->quote);
            EXPECT_EQ(a->def, b->def);
        }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
};

TEST_P(InlineSnapshotTest, ReopenedAsWrittenAfterMoves) {
    const SnapshotCase& c = GetParam();
    Node* font = Font(c.attrs);
    PushOpenInline(doc, font);
    Node* b = Element(TagB);
    PushOpenInline(doc, b);
    ASSERT_TRUE(SwapOpenInlines(doc, b, font));  // the font entry moves up
    const uint32_t tags[] = {TagAbbr, TagAcronym, TagBdo, TagBig, TagCite, TagCode,
                             TagDfn, TagEm, TagI, TagKbd, TagLabel, TagQ};
    for (uint32_t tag : tags) PushOpenInline(doc, Element(tag));  // and again as the stack grows
    ASSERT_GT(lexer->inlineCapacity, 12u) << c.what;
    ASSERT_TRUE(ScheduleReopenFrom(doc, nullptr, font));
    Node* copy = MakeReopenedToken(doc);
    CancelReopen(doc);
    ASSERT_TRUE(NodeHasTag(copy, TagFont)) << c.what;
    ExpectSameAttributes(copy, font);
    // The copy's last attribute is known, so appending needs no walk.
    AppendAttribute(copy, CreateAttributeWithValue(doc, "size", "2", '"'));
    const AttrValue* last = copy->attributes;
    while (last->next) last = last->next;
    EXPECT_STREQ(last->name, "size");
    ReleaseNodeChain(doc, copy);
}

TEST_P(InlineSnapshotTest, EqualFontEntriesAreBounded) {
    const SnapshotCase& c = GetParam();
    for (uint32_t n = 0; n < InlineSameEntryLimit + 2; ++n) PushOpenInline(doc, Font(c.attrs));
    EXPECT_EQ(lexer->inlineCount, InlineSameEntryLimit) << c.what;
    // A list that differs anywhere, or is one shorter or longer, is another.
    std::vector<SnapshotAttr> shorter(c.attrs.begin(), c.attrs.end() - 1);
    std::vector<SnapshotAttr> longer = c.attrs;
    longer.push_back({"id", "x", '"'});
    std::vector<SnapshotAttr> otherValue = c.attrs;
    otherValue.back().value = "other";
    std::vector<SnapshotAttr> otherName = c.attrs;
    otherName.front().name = "lang";
    uint32_t expected = InlineSameEntryLimit;
    for (const auto* attrs : {&shorter, &longer, &otherValue, &otherName}) {
        PushOpenInline(doc, Font(*attrs));
        EXPECT_EQ(lexer->inlineCount, ++expected) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Parser, InlineSnapshotTest, ::testing::ValuesIn(kSnapshotCases));

TEST_F(InlineStackTest, ServerScriptAttributesAreCopiedWhole) {
    Node* b = Element(TagB);
    AppendAttribute(b, CreateAttributeWithValue(doc, "class", "k", '"'));
    AttrValue* script = CreateAttribute(doc);
    script->aspNode = CreateNode(doc, lexer);
    script->aspNode->type = AspTag;
    AppendAttribute(b, script);
    PushOpenInline(doc, b);
    ASSERT_EQ(ScheduleReopen(doc, nullptr), 1);
    Node* copy = MakeReopenedToken(doc);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->attributes, nullptr);
    EXPECT_STREQ(copy->attributes->value, "k");
    const AttrValue* copiedScript = copy->attributes->next;
    ASSERT_NE(copiedScript, nullptr);
    ASSERT_NE(copiedScript->aspNode, nullptr);
    EXPECT_NE(copiedScript->aspNode, script->aspNode);
    EXPECT_EQ(copiedScript->aspNode->type, AspTag);
    ReleaseNodeChain(doc, copy);
}

// ---- Style helpers ------------------------------------------------------------------------------

TEST_F(DocumentTest, StyleTextsMergeSorted) {
    char* joined = JoinStyleTexts(doc, "margin: 0; color: red", "color: blue; border: none");
    EXPECT_STREQ(joined, "border: none; color: red; margin: 0");
    DocFree(doc, joined);
}

TEST_F(DocumentTest, InferredListDecoration) {
    const char* indent = "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";
    auto result = ParseFragment(doc, "<div><li>x</li></div>");
    Node* ul = result.body->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(ul, TagUl));
    EXPECT_EQ(ul->attributes, nullptr);  // "decorate-inferred-ul" is off by default

    ASSERT_TRUE(SetOptionBool(doc, OptDecorateInferredUl, true));
    result = ParseFragment(doc, "<div><li>x</li></div>");
    ul = result.body->firstChild->firstChild;
    ASSERT_NE(ul->attributes, nullptr);
    EXPECT_STREQ(ul->attributes->name, "style");
    EXPECT_STREQ(ul->attributes->value, indent);  // a first style is taken as it stands
    // The list inferred in a cell is decorated the same way.
    result = ParseFragment(doc, "<table><tr><td><li>x</li></td></tr></table>");
    ul = result.body->firstChild->firstChild->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(ul, TagUl));
    ASSERT_NE(ul->attributes, nullptr);
    EXPECT_STREQ(ul->attributes->value, indent);

    ASSERT_TRUE(SetOptionBool(doc, OptClean, true));
    result = ParseFragment(doc, "<div><li>x</li></div><div><li>y</li></div>");
    Node* ul1 = result.body->firstChild->firstChild;
    Node* ul2 = result.body->lastChild->firstChild;
    ASSERT_NE(ul1->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->name, "class");
    ASSERT_NE(ul2->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->value, ul2->attributes->value);  // one rule for both
    ASSERT_NE(doc->lexer->styles, nullptr);
    EXPECT_EQ(doc->lexer->styles->next, nullptr);
    EXPECT_STREQ(doc->lexer->styles->properties, indent);
}

TEST_F(DocumentTest, ClassNamesCountOnAndAppend) {
    ParseFragment(doc, "<p>x</p>");
    Node* p = FindBodyElement(doc)->firstChild;
    AppendClassName(doc, p, "a");
    AppendClassName(doc, p, "b");
    ASSERT_NE(p->attributes, nullptr);
    EXPECT_STREQ(p->attributes->value, "a b");
    char* first = MakeClassName(doc);
    char* second = MakeClassName(doc);
    EXPECT_STREQ(first, "c1");
    EXPECT_STREQ(second, "c2");
    DocFree(doc, first);
    DocFree(doc, second);
    AddInlineStyle(doc, p, "color: red");
    AddInlineStyle(doc, p, "color: blue; margin: 0");
    EXPECT_STREQ(p->attributes->next->value, "color: red; margin: 0");
}

}  // namespace
}  // namespace plume
