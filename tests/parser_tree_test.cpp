// Tree editing, pruning, the inline stack and the style helpers the parsers use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clean-style.h"
#include "config.h"
#include "counting_allocator.h"
#include "document.h"
#include "istack.h"
#include "lexer.h"
#include "node.h"
#include "parser.h"
#include "tags.h"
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
    // The parse has to come first: it makes the lexer and the body that the div is put into. Since
    // the div hangs in the document's tree, a link check from the root also covers what a test
    // does below it.
    void SetUp() override {
        DocumentTest::SetUp();
        ParseFragment(doc, "");  // a lexer and an html/head/body skeleton
        parent = CreateImpliedElement(doc, TagDiv);
        InsertLastChild(FindBodyElement(doc), parent);
    }
    // The new node belongs to no parent yet; a test either inserts it or has to release it itself.
    Node* Make(uint32_t tag) { return CreateImpliedElement(doc, tag); }
    Node* parent = nullptr;
};

// The children of the div grow from "b" to "a b", "a b i" and at last "em a b i", so that each
// insertion touches a different end or middle of the list.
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
    EXPECT_TRUE(VerifyTreeLinks(&doc->rootNode));

    Node* wrapper = Make(TagSpan);
    // The wrapper takes b's place between a and i, and b becomes its child.
    WrapInElement(b, wrapper);
    EXPECT_EQ(a->next, wrapper);
    EXPECT_EQ(wrapper->firstChild, b);
    EXPECT_EQ(b->parent, wrapper);
    EXPECT_TRUE(VerifyTreeLinks(&doc->rootNode));

    // b leaves the tree together with the wrapper around it, so a is now followed directly by i.
    EXPECT_EQ(DiscardNode(doc, wrapper), i);  // answers the former next sibling
    EXPECT_EQ(a->next, i);
    // Unlinking gives back the node itself and moves the parent's lastChild to a.
    EXPECT_EQ(UnlinkNode(i), i);
    EXPECT_EQ(parent->lastChild, a);
    EXPECT_TRUE(VerifyTreeLinks(&doc->rootNode));
    // Once unlinked, i is no longer reached from the tree, so it is released by hand.
    ReleaseNodeChain(doc, i);
}

// Breaks one link at a time and mends it before the next, so that each failed check has a single
// cause. The last check shows that the mended tree is whole again, which matters because it is
// still the document's tree when the test ends.
TEST_F(TreeEditTest, BrokenLinksAreFound) {
    Node* b = Make(TagB);
    Node* i = Make(TagI);
    InsertLastChild(parent, b);
    InsertLastChild(parent, i);
    i->prev = nullptr;  // i no longer names b
    EXPECT_FALSE(VerifyTreeLinks(&doc->rootNode));
    i->prev = b;
    i->parent = b;  // a child naming the wrong parent
    EXPECT_FALSE(VerifyTreeLinks(&doc->rootNode));
    i->parent = parent;
    // A walk that merely followed next would never end here; the check has to notice the loop and
    // return.
    b->next = b;  // a node its own successor
    EXPECT_FALSE(VerifyTreeLinks(&doc->rootNode));
    b->next = i;
    // b still has i after it, so it cannot be the last child.
    parent->lastChild = b;
    EXPECT_FALSE(VerifyTreeLinks(&doc->rootNode));
    parent->lastChild = i;
    EXPECT_TRUE(VerifyTreeLinks(&doc->rootNode));
}

TEST_F(TreeEditTest, Predicates) {
    Node* pre = Make(TagPre);
    InsertLastChild(parent, pre);
    Node* b = Make(TagB);
    InsertLastChild(pre, b);
    EXPECT_TRUE(IsInsidePreformatted(b));
    // An element does not count as lying inside itself: pre has only the div, body and html above
    // it.
    EXPECT_FALSE(IsInsidePreformatted(pre));
    EXPECT_TRUE(HasAncestorTag(b, TagDiv));
    EXPECT_FALSE(HasAncestorTag(b, TagP));
    EXPECT_TRUE(HasAncestorTagDef(b, FindTagById(TagPre)));
    EXPECT_FALSE(HasNewContentModel(b));
    // The two text nodes are never put into the tree, hence the releases at the end.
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

// Parses each fragment with pruning on, then counts the removals through their reports, so that an
// element that vanished without a report also fails the row.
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

// An id, a class on a div or a script's src keeps an empty element, and so do the table parts td
// and colgroup; such rows expect 0 reports. A span, b, i or p with nothing in it and no attributes
// goes, with one report each.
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

// The same empty p is removed in the table above, where the option has its default value; switched
// off, it keeps the paragraph even while pruning.
TEST_F(DocumentTest, EmptyParagraphKeptWithoutDropEmptyParas) {
    ASSERT_TRUE(SetOptionBool(doc, OptDropEmptyParas, false));
    FragmentOptions options;
    options.prune = true;
    auto result = ParseFragment(doc, "<p></p>", options);
    EXPECT_EQ(result.tree, "<p>\n");
}

// ---- Inline stack ----------------------------------------------------------------------------

class InlineStackTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The lexer is made by this parse, so the pointer is read only afterwards.
        ParseFragment(doc, "");
        lexer = doc->lexer;
    }
    // Gives a body child that counts as written in the source. Without clearing the implied mark
    // PushOpenInline would pass over it, as the first test below shows with its reopened i.
    Node* Element(uint32_t tag) {
        Node* node = CreateImpliedElement(doc, tag);
        node->implied = false;  // as if written
        InsertLastChild(FindBodyElement(doc), node);
        return node;
    }
    Lexer* lexer = nullptr;
};

// Two fonts and the first b make 3 entries; the second b adds none because a b is already stacked.
// The implied i and the object then leave the count at 3.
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
    // The tags differ from each other because a repeated one would not be stacked and the count
    // would fall short. a comes first, so that its end tag has the whole stack above it.
    const uint32_t tags[] = {TagA, TagAbbr, TagAcronym, TagB, TagBdo, TagBig, TagCite,
                             TagCode, TagDfn, TagEm, TagI, TagKbd, TagLabel};
    for (size_t n = 0; n < 12; ++n) PushOpenInline(doc, Element(tags[n]));
    EXPECT_EQ(lexer->inlineCapacity, 12u);
    // The thirteenth entry no longer fits into 12 places, so the capacity doubles.
    PushOpenInline(doc, Element(tags[12]));
    EXPECT_EQ(lexer->inlineCapacity, 24u);
    EXPECT_EQ(lexer->inlineCount, 13u);
    // An end tag of a pops everything down to and including the a entry.
    Node endA{};
    // The end tag lives on the test's own stack, with just its type and tag filled in.
    endA.type = EndTag;
    endA.tag = FindTagById(TagA);
    PopOpenInline(doc, &endA);
    EXPECT_EQ(lexer->inlineCount, 0u);
}

// Ten equal fonts are more than the limit lets in, so the surplus pushes change nothing. The limit
// counts entries with the same attributes, which is why the colored font still gets a place of its
// own.
TEST_F(InlineStackTest, SameFontIsBounded) {
    for (int n = 0; n < 10; ++n) PushOpenInline(doc, Element(TagFont));
    EXPECT_EQ(lexer->inlineCount, InlineSameEntryLimit);
    Node* colored = Element(TagFont);
    // The attribute must be there before the push, since it is what tells this font from the
    // others.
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
    // The answer counts the stack entries to open again, b and i; the held text is not included.
    EXPECT_EQ(ScheduleReopen(doc, held), 2);
    // Each call yields one token: b, then i, both from the bottom of the stack upwards, and at
    // last the held text, after which the cursor and the held node are cleared.
    Node* first = MakeReopenedToken(doc);
    Node* second = MakeReopenedToken(doc);
    Node* third = MakeReopenedToken(doc);
    EXPECT_TRUE(NodeHasTag(first, TagB));
    EXPECT_TRUE(first->implied);
    EXPECT_TRUE(NodeHasTag(second, TagI));
    ASSERT_NE(second->attributes, nullptr);
    EXPECT_STREQ(second->attributes->value, "k");
    // Sharing the list would make the release of the token below free attributes that i still
    // uses.
    EXPECT_NE(second->attributes, i->attributes);  // a copy
    EXPECT_EQ(third, held);
    EXPECT_EQ(lexer->insertCursor, nullptr);
    EXPECT_EQ(lexer->insertNode, nullptr);
    // The tokens were never inserted, so the test owns them.
    for (Node* n : {first, second, third}) ReleaseNodeChain(doc, n);
}

TEST_F(InlineStackTest, SwapAndReopenFrom) {
    Node* b = Element(TagB);
    Node* i = Element(TagI);
    PushOpenInline(doc, b);
    PushOpenInline(doc, i);
    // The stack goes from b, i to i, b; the checks that follow rely on this new order.
    EXPECT_TRUE(SwapOpenInlines(doc, i, b));
    EXPECT_EQ(lexer->inlineStack[0].tag, i->tag);
    EXPECT_EQ(lexer->inlineStack[1].tag, b->tag);
    EXPECT_TRUE(ScheduleReopenFrom(doc, nullptr, i));
    // i now has index 0, so the cursor points at the very start of the stack.
    EXPECT_EQ(lexer->insertCursor, lexer->inlineStack);
    // Clears the scheduled reopening, so that the last part of the test starts with no cursor set.
    CancelReopen(doc);
    EXPECT_TRUE(IsTopOpenInline(doc, nullptr, b));
    EXPECT_FALSE(IsTopOpenInline(doc, nullptr, i));
    // Popping below the cursor drops the scheduled re-opening.
    ScheduleReopenFrom(doc, nullptr, b);
    // With no node given, the top entry goes. That is b, the one the cursor pointed at, so the
    // cursor may not stay.
    PopOpenInline(doc, nullptr);
    EXPECT_EQ(lexer->insertCursor, nullptr);
}

// ---- Style helpers ------------------------------------------------------------------------------

TEST_F(DocumentTest, StyleTextsMergeSorted) {
    // Both texts set color: the value of the first, red, wins and blue is dropped. The rest is
    // merged by property name, border before color before margin.
    char* joined = JoinStyleTexts(doc, "margin: 0; color: red", "color: blue; border: none");
    EXPECT_STREQ(joined, "border: none; color: red; margin: 0");
    // The joined text is a new allocation that the caller frees.
    DocFree(doc, joined);
}

// A li outside a list gets a ul around it. The three parses show that list bare, then with its own
// style attribute, then with a class that stands for the same style.
TEST_F(DocumentTest, InferredListDecoration) {
    const char* indent = "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";
    auto result = ParseFragment(doc, "<div><li>x</li></div>");
    // The path is body, div, ul; the ul was not in the input.
    Node* ul = result.body->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(ul, TagUl));
    EXPECT_EQ(ul->attributes, nullptr);  // "decorate-inferred-ul" is off by default

    ASSERT_TRUE(SetOptionBool(doc, OptDecorateInferredUl, true));
    result = ParseFragment(doc, "<div><li>x</li></div>");
    // The list is looked up again because each parse builds a new tree.
    ul = result.body->firstChild->firstChild;
    ASSERT_NE(ul->attributes, nullptr);
    EXPECT_STREQ(ul->attributes->name, "style");
    EXPECT_STREQ(ul->attributes->value, indent);  // a first style is taken as it stands

    ASSERT_TRUE(SetOptionBool(doc, OptClean, true));
    result = ParseFragment(doc, "<div><li>x</li></div><div><li>y</li></div>");
    Node* ul1 = result.body->firstChild->firstChild;
    // The second list lies in the last div, so both lists come from one parse and can share a
    // rule.
    Node* ul2 = result.body->lastChild->firstChild;
    ASSERT_NE(ul1->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->name, "class");
    ASSERT_NE(ul2->attributes, nullptr);
    EXPECT_STREQ(ul1->attributes->value, ul2->attributes->value);  // one rule for both
    ASSERT_NE(doc->lexer->styles, nullptr);
    // Equal styles are stored once: two lists, but a single entry in the lexer's chain.
    EXPECT_EQ(doc->lexer->styles->next, nullptr);
    EXPECT_STREQ(doc->lexer->styles->properties, indent);
}

// The first class name creates the attribute and the second is added to it after a blank. Made
// names are c1 and c2: the names "a" and "b" given by hand did not move the counter.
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
    // A property already present keeps its value, so color stays red and only margin is added.
    AddInlineStyle(doc, p, "color: blue; margin: 0");
    // The style attribute follows the class attribute, which was added earlier.
    EXPECT_STREQ(p->attributes->next->value, "color: red; margin: 0");
}

}  // namespace
}  // namespace plume
