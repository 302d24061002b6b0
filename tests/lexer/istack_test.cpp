// The inline stack: entries, bounds, snapshots and re-opening.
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

// ---- Inline stack ----------------------------------------------------------------------------

class InlineStackTest : public DocumentTest {
protected:
    // The base SetUp must run first because it prepares doc. Parsing an empty fragment then gives
    // the document a body for Element to insert into and a lexer whose inline stack the tests
    // inspect.
    void SetUp() override {
        DocumentTest::SetUp();
        ParseFragment(doc, "");
        lexer = doc->lexer;
    }
    // Builds an element through the parser's own helper and appends it to the body. The implied
    // flag is cleared because PushOpenInline leaves implied elements off the stack, so without
    // that step the pushes in these tests would add nothing.
    Node* Element(uint32_t tag) {
        Node* node = CreateImpliedElement(doc, tag);
        node->implied = false;  // as if written
        InsertLastChild(FindBodyElement(doc), node);
        return node;
    }
    // Borrowed from doc and set again by SetUp for each test.
    Lexer* lexer = nullptr;
};

// Both font elements get an entry, but the second b does not: 2 + 1 = 3. The implied i and the
// object that follow must leave that count alone.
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
    // No i is on the stack yet, so only this flag can keep the element off it.
    reopened->implied = true;
    PushOpenInline(doc, reopened);
    EXPECT_EQ(lexer->inlineCount, 3u);
    Node* object = Element(TagObject);  // CM_OBJECT is not stackable
    PushOpenInline(doc, object);
    EXPECT_EQ(lexer->inlineCount, 3u);
}

TEST_F(InlineStackTest, GrowsFromTwelveToTwentyFour) {
    // Thirteen different tags, since a repeated one would not add an entry. TagA comes first so
    // that it lies at the bottom, and the end tag at the close of the test has to clear the whole
    // stack.
    const uint32_t tags[] = {TagA, TagAbbr, TagAcronym, TagB, TagBdo, TagBig, TagCite,
                             TagCode, TagDfn, TagEm, TagI, TagKbd, TagLabel};
    // The twelfth entry fills the first block exactly; growth waits for the thirteenth.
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
    // Ten equal pushes must reach the limit for the check to mean anything, so
    // InlineSameEntryLimit may not exceed 10 here.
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
    // The result counts the entries to re-open, b and i, and not the held token.
    EXPECT_EQ(ScheduleReopen(doc, held), 2);
    // Each call hands out one token, from the bottom of the stack upwards: b, then i, and once the
    // entries are used up, the held text node.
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
    // With the held token delivered, both the cursor and the held node must be cleared, or a later
    // call would yield something again.
    EXPECT_EQ(lexer->insertCursor, nullptr);
    EXPECT_EQ(lexer->insertNode, nullptr);
    // None of the three was inserted into the tree, so the test has to release them itself.
    for (Node* n : {first, second, third}) ReleaseNodeChain(doc, n);
}

TEST_F(InlineStackTest, SwapAndReopenFrom) {
    Node* b = Element(TagB);
    Node* i = Element(TagI);
    PushOpenInline(doc, b);
    PushOpenInline(doc, i);
    // Before the exchange b is entry 0 and i is entry 1; afterwards i is at the bottom and b on
    // top.
    EXPECT_TRUE(SwapOpenInlines(doc, i, b));
    EXPECT_EQ(lexer->inlineStack[0].tag, i->tag);
    EXPECT_EQ(lexer->inlineStack[1].tag, b->tag);
    // The entry for i is now at index 0, so the cursor must equal the start of the stack.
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
    // The name is owned, while value is only borrowed and must outlive the record: it points to a
    // literal or to one of the constant strings below.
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
// One more character makes 12 + 6 + 94 + 1 = 113 bytes, one beyond the 112 of the entry.
const std::string kOneOver = kFits + "g";

// Must stay below kFits and kOneOver, whose c_str() pointers it stores while being initialized.
// Each case needs at least one attribute, because EqualFontEntriesAreBounded drops the last one
// and alters the first and last.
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

// The parameter interface is added separately because InlineStackTest already brings in the test
// base class.
class InlineSnapshotTest : public InlineStackTest, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    Node* Font(const std::vector<SnapshotAttr>& attrs) {
        Node* font = Element(TagFont);
        for (const SnapshotAttr& a : attrs) {
            const std::string longHref = "http://example.org/" + Repeat('p', 300);
            // Replaces the null from the table with an address of 19 + 300 = 319 characters.
            const char* value = a.name == "href" ? longHref.c_str() : a.value;
            AppendAttribute(font, CreateAttributeWithValue(doc, a.name.c_str(), value, a.quote));
        }
        return font;
    }
    // Walks both lists in step: contents must match, but the attribute and value pointers must
    // differ, which shows that the copy shares no storage with the original.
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
        // The loop stops at the shorter list, so both pointers being null proves equal length.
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
    // None of these twelve is b or font, so every push adds an entry: 2 + 12 = 14, which forces
    // the stack beyond its first 12.
    const uint32_t tags[] = {TagAbbr, TagAcronym, TagBdo, TagBig, TagCite, TagCode,
                             TagDfn, TagEm, TagI, TagKbd, TagLabel, TagQ};
    for (uint32_t tag : tags) PushOpenInline(doc, Element(tag));  // and again as the stack grows
    ASSERT_GT(lexer->inlineCapacity, 12u) << c.what;
    ASSERT_TRUE(ScheduleReopenFrom(doc, nullptr, font));
    // Re-opening starts at the font entry, so the first token is the font; the entries above it
    // are then cancelled.
    Node* copy = MakeReopenedToken(doc);
    CancelReopen(doc);
    ASSERT_TRUE(NodeHasTag(copy, TagFont)) << c.what;
    ExpectSameAttributes(copy, font);
    // The copy's last attribute is known, so appending needs no walk.
    AppendAttribute(copy, CreateAttributeWithValue(doc, "size", "2", '"'));
    // Walks from the head to confirm that the appended attribute really landed at the end of the
    // list.
    const AttrValue* last = copy->attributes;
    while (last->next) last = last->next;
    EXPECT_STREQ(last->name, "size");
    ReleaseNodeChain(doc, copy);
}

TEST_P(InlineSnapshotTest, EqualFontEntriesAreBounded) {
    const SnapshotCase& c = GetParam();
    // Each call builds a new element with its own attributes, so equality can only come from
    // comparing contents. The last two pushes must add nothing.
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
    // Each of the four variants adds exactly one entry. For a case with a single attribute, the
    // shorter list is empty, and a bare font must still count as different.
    uint32_t expected = InlineSameEntryLimit;
    for (const auto* attrs : {&shorter, &longer, &otherValue, &otherName}) {
        PushOpenInline(doc, Font(*attrs));
        EXPECT_EQ(lexer->inlineCount, ++expected) << c.what;
    }
}

// Runs both parameterized tests for each of the six cases, twelve runs in all.
INSTANTIATE_TEST_SUITE_P(Parser, InlineSnapshotTest, ::testing::ValuesIn(kSnapshotCases));

TEST_F(InlineStackTest, ServerScriptAttributesAreCopiedWhole) {
    Node* b = Element(TagB);
    AppendAttribute(b, CreateAttributeWithValue(doc, "class", "k", '"'));
    // This attribute gets no name or value here; its content is the node hung on aspNode, so
    // copying strings alone would lose it.
    AttrValue* script = CreateAttribute(doc);
    script->aspNode = CreateNode(doc, lexer);
    script->aspNode->type = AspTag;
    AppendAttribute(b, script);
    PushOpenInline(doc, b);
    // With a null held token only the b entry is scheduled, hence 1.
    ASSERT_EQ(ScheduleReopen(doc, nullptr), 1);
    Node* copy = MakeReopenedToken(doc);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->attributes, nullptr);
    EXPECT_STREQ(copy->attributes->value, "k");
    const AttrValue* copiedScript = copy->attributes->next;
    ASSERT_NE(copiedScript, nullptr);
    ASSERT_NE(copiedScript->aspNode, nullptr);
    // The node must be a separate copy, since a shared one would belong to two attribute lists.
    EXPECT_NE(copiedScript->aspNode, script->aspNode);
    EXPECT_EQ(copiedScript->aspNode->type, AspTag);
    ReleaseNodeChain(doc, copy);
}

}  // namespace
}  // namespace plume
