// Tree editing, link integrity and the tree questions of the node module.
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
    // The base SetUp runs first because the following lines already use doc. The div is hung in
    // the body, so a check that starts at doc->root also reaches whatever a test puts below
    // parent.
    void SetUp() override {
        DocumentTest::SetUp();
        ParseFragment(doc, "");  // a lexer and an html/head/body skeleton
        parent = CreateImpliedElement(doc, TagDiv);
        InsertLastChild(FindBodyElement(doc), parent);
    }
    // Hands back an element that is not in the tree yet. The test has to insert it, and must
    // release it itself if it unlinks it again.
    Node* Make(uint32_t tag) { return CreateImpliedElement(doc, tag); }
    Node* parent = nullptr;
};

// Starts from b and adds around it, so the children of parent end up as em, a, b, i, although they
// were created in the order b, a, i, em.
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

    // The wrapper takes the place of b between a and i, and b moves one level down: em, a,
    // span(b), i.
    Node* wrapper = Make(TagSpan);
    WrapInElement(b, wrapper);
    EXPECT_EQ(a->next, wrapper);
    EXPECT_EQ(wrapper->firstChild, b);
    EXPECT_EQ(b->parent, wrapper);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));

    // Discarding the wrapper takes b with it. If b had been moved up instead, a->next would be b
    // and not i.
    EXPECT_EQ(DiscardNode(doc, wrapper), i);  // answers the former next sibling
    EXPECT_EQ(a->next, i);
    EXPECT_EQ(UnlinkNode(i), i);
    EXPECT_EQ(parent->lastChild, a);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    // After UnlinkNode nothing in the tree leads to i any more, so the test releases it here.
    ReleaseNodeChain(doc, i);
}

// Each fault is undone before the next one is made, so every expected false rests on one broken
// link. The final check shows that the repairs left the tree whole.
TEST_F(TreeEditTest, BrokenLinksAreFound) {
    Node* b = Make(TagB);
    Node* i = Make(TagI);
    InsertLastChild(parent, b);
    InsertLastChild(parent, i);
    // b->next still names i, so only the backward direction is wrong.
    i->prev = nullptr;  // i no longer names b
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    i->prev = b;
    i->parent = b;  // a child naming the wrong parent
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    i->parent = parent;
    b->next = b;  // a node its own successor
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    b->next = i;
    // b has a successor, i, and so cannot be the last child.
    parent->lastChild = b;
    EXPECT_FALSE(VerifyTreeLinks(doc->root));
    parent->lastChild = i;
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

// Every kind of broken link, at the top and deep down, is found, and a
// link that points back up or around the tree ends the check rather than
// sending it round for ever.
struct BrokenLinkCase {
    // Printed when the check misses the fault, as the generated test name carries only a number.
    const char* what;
    bool fromB;                      // check from b instead of the root
    // A plain function pointer, so the lambdas capture nothing and reach the nodes by index only.
    // They may change just the five links of these eight nodes, because the test saves and
    // restores no others.
    void (*breakIt)(Node* const* n);  // n: div b t1 i t2 em span t3
};

// The cases with a chain back make a circle: with span->next set to b, the children of div run b,
// em, span, b and so on, and a walk that only waits for a null successor would not end.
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
         // Both ends are set, so the child list of em agrees with itself. What is wrong is that
         // div still names the body as its parent, and that going down from div leads through em
         // to div again.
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
    // Seen from b, the parent div and the successor em lie outside the checked subtree, so these
    // cases cover the links of the top node itself.
    const Node* top = c.fromB ? n[1] : doc->root;
    // The whole tree has to pass first, or the false expected below would prove nothing about the
    // fault.
    ASSERT_TRUE(VerifyTreeLinks(top));
    struct Links {
        Node* parent;
        Node* prev;
        Node* next;
        Node* firstChild;
        Node* lastChild;
    } saved[8];
    // All links are copied before the fault is made, so the restoring loop need not know which of
    // them a case changes.
    for (int k = 0; k < 8; ++k)
        saved[k] = {n[k]->parent, n[k]->prev, n[k]->next, n[k]->firstChild, n[k]->lastChild};
    c.breakIt(n);
    EXPECT_FALSE(VerifyTreeLinks(top)) << c.what;
    // EXPECT_FALSE does not leave the test when it fails, so the links are put back in either case
    // and no circle stays behind in the tree.
    for (int k = 0; k < 8; ++k) {
        n[k]->parent = saved[k].parent;
        n[k]->prev = saved[k].prev;
        n[k]->next = saved[k].next;
        n[k]->firstChild = saved[k].firstChild;
        n[k]->lastChild = saved[k].lastChild;
    }
    EXPECT_TRUE(VerifyTreeLinks(top));
}

// Each row becomes a test with its own fixture and tree. The tests are numbered by row, from
// Parser/BrokenLinkTest.IsFound/0, so a row added in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Parser, BrokenLinkTest, ::testing::ValuesIn(kBrokenLinkCases));

TEST_F(TreeEditTest, Predicates) {
    Node* pre = Make(TagPre);
    InsertLastChild(parent, pre);
    Node* b = Make(TagB);
    InsertLastChild(pre, b);
    EXPECT_TRUE(IsInsidePreformatted(b));
    // The node itself does not count, only what lies above it.
    EXPECT_FALSE(IsInsidePreformatted(pre));
    EXPECT_TRUE(HasAncestorTag(b, TagDiv));
    EXPECT_FALSE(HasAncestorTag(b, TagP));
    EXPECT_TRUE(HasAncestorTagDef(b, FindTagById(TagPre)));
    EXPECT_FALSE(HasNewContentModel(b));
    // The two text nodes are never inserted, so they are released one by one at the end.
    Node* space = CreateLiteralTextNode(doc, " ");
    Node* word = CreateLiteralTextNode(doc, "ab");
    EXPECT_TRUE(IsBlankText(doc->lexer, space));
    EXPECT_FALSE(IsBlankText(doc->lexer, word));
    ReleaseNodeChain(doc, space);
    ReleaseNodeChain(doc, word);
}

}  // namespace
}  // namespace plume
