// The node model: construction, attribute lists, cloning, release (also of
// very deep trees), predicates and finders.
#include <cstring>
#include <string>
#include <vector>

#include "dict/attrs.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "cpu_clock.h"

namespace plume {
namespace {

using testing::DocumentTest;

// Makes elements and links them as the parsers would.
class NodeTest : public DocumentTest {
protected:
    // Builds an element without parsing. The name has to be set before FindTagForNode, which looks
    // up the tag definition for it. The node is not linked anywhere, so the caller must append it
    // to a tree or release it.
    Node* Element(const char* name, NodeType type = StartTag) {
        Node* n = CreateNode(doc, doc->lexer);
        n->type = type;
        SetElementName(doc, n, name);
        FindTagForNode(doc, n);
        return n;
    }
    // Links a loose node as the last child, keeping both directions of the sibling list and both
    // ends held by the parent in step. The child must not be in a list already: its old links are
    // overwritten, not undone.
    static void Append(Node* parent, Node* child) {
        child->parent = parent;
        child->prev = parent->lastChild;
        child->next = nullptr;
        if (parent->lastChild != nullptr)
            parent->lastChild->next = child;
        else
            parent->firstChild = child;
        parent->lastChild = child;
    }
    // Creates and links in one step; the node then goes when its tree is released.
    Node* Under(Node* parent, const char* name) {
        Node* n = Element(name);
        Append(parent, n);
        return n;
    }
    Node* Root() { return doc->root; }
    // Lists the names in order. An entry without a name, such as one that holds server script in
    // aspNode, shows up as "(server)" so that its place can be checked too.
    static std::vector<std::string> Names(const AttrValue* a) {
        std::vector<std::string> out;
        for (; a != nullptr; a = a->next) out.push_back(a->name != nullptr ? a->name : "(server)");
        return out;
    }
};

TEST_F(NodeTest, CreateNodeIsAZeroedTextNodeAtTheLexersPosition) {
    // Without a lexer there is no position to copy, and the line stays 0.
    Node* n = CreateNode(doc, nullptr);
    EXPECT_EQ(n->type, TextNode);
    EXPECT_EQ(n->line, 0u);
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->attributes, nullptr);
    ReleaseNodeChain(doc, n);

    doc->lexer = CreateLexer(doc);
    doc->lexer->line = 7;
    doc->lexer->column = 3;
    n = CreateNode(doc, doc->lexer);
    EXPECT_EQ(n->line, 7u);
    EXPECT_EQ(n->column, 3u);
    ReleaseNodeChain(doc, n);
}

TEST_F(NodeTest, TokensFromTheLexerText) {
    doc->lexer = CreateLexer(doc);
    Lexer* lx = doc->lexer;
    AppendTextString(lx, "table");
    // The token functions read the range between textStart and textEnd, so the test marks the five
    // bytes of the word as the scanner would.
    lx->textStart = 0;
    lx->textEnd = 5;
    Node* tag = CreateTagToken(doc, StartTag);
    EXPECT_STREQ(tag->elementName, "table");
    ASSERT_NE(tag->tag, nullptr);
    EXPECT_EQ(tag->tag->id, static_cast<uint32_t>(TagTable));
    // The range became the element's name, so the tag itself is left with no text of its own.
    EXPECT_EQ(tag->textStart, tag->textEnd);
    Node* text = CreateTextToken(doc);
    EXPECT_EQ(text->type, TextNode);
    EXPECT_EQ(text->textEnd - text->textStart, 5u);
    Node* comment = CreateMarkupToken(doc, CommentTag);
    EXPECT_EQ(comment->type, CommentTag);
    EXPECT_EQ(comment->textEnd, 5u);
    Node* nl = CreateNewlineTextNode(doc);
    // The newline comes from no marked range: it is added to the lexer's text, and the node points
    // at that one byte.
    EXPECT_EQ(nl->textEnd - nl->textStart, 1u);
    EXPECT_EQ(lx->text[nl->textStart], '\n');
    Node* lit = CreateLiteralTextNode(doc, "\xE9!");  // each byte is one character
    // Two input bytes become three: 0xE9 is taken as U+00E9 and stored as the UTF-8 pair C3 A9,
    // followed by the exclamation mark.
    EXPECT_EQ(std::string(lx->text + lit->textStart, lit->textEnd - lit->textStart), "\xC3\xA9!");
    Node* p = CreateImpliedElement(doc, TagP);
    EXPECT_TRUE(p->implied);
    EXPECT_EQ(p->type, StartTag);
    EXPECT_STREQ(p->elementName, "p");
    Node* unknown = CreateTagToken(doc, EndTag);
    EXPECT_EQ(unknown->type, EndTag);
    for (Node* n : {tag, text, comment, nl, lit, p, unknown}) ReleaseNodeChain(doc, n);
}

// A known element carries its table row's name without a record of the name
// pool; other names (unknown and declared tags, copies) take one each, which
// goes with the name. A fault here costs memory on every element, unseen.
TEST_F(NodeTest, OnlyNamesNotOfATableRowTakeARecord) {
    doc->lexer = CreateLexer(doc);
    Lexer* lx = doc->lexer;
    // A declared tag gets a definition but no row in the built-in table, which is why widget is
    // expected to take a record below.
    DeclareTag(doc, TagKindInline, "widget");
    struct Case {
        const char* typed;
        bool record;
    };
    const Case cases[] = {{"table", false}, {"b", false}, {"nosuch", true}, {"widget", true}};
    for (const Case& c : cases) {
        // Each name is added at the end of the text already there, and the range is set around it.
        // A five-letter name that starts at offset s is marked from s to s + 5.
        lx->textStart = lx->textSize;
        AppendTextString(lx, c.typed);
        lx->textEnd = lx->textSize;
        // Taken just before the token is made, so the difference counts that node's name and
        // nothing else.
        const size_t before = doc->namePool.live;
        Node* n = CreateTagToken(doc, StartTag);
        EXPECT_STREQ(n->elementName, c.typed);
        EXPECT_EQ(doc->namePool.live - before, c.record ? 1u : 0u) << c.typed;
        ReleaseNodeChain(doc, n);
        EXPECT_EQ(doc->namePool.live, before) << c.typed;
    }
    // Renaming: a copy takes a record; the row's own name, borrowed once the
    // tag is set, gives it back; the name of another row is a record again.
    Node* p = CreateImpliedElement(doc, TagP);
    const size_t base = doc->namePool.live;
    SetElementName(doc, p, "p");
    // SetElementName makes a copy even when the text equals the name of the element's own row.
    EXPECT_EQ(doc->namePool.live, base + 1);
    BorrowElementName(doc, p, p->tag->name);
    EXPECT_EQ(doc->namePool.live, base);
    // Compares pointers: the node must now share the row's string, not hold an equal one.
    EXPECT_EQ(p->elementName.get(), p->tag->name);
    // The node's tag is still that of p, so the name of the div row is not its own row's name and
    // is copied instead of borrowed.
    BorrowElementName(doc, p, FindTagById(TagDiv)->name);
    EXPECT_EQ(doc->namePool.live, base + 1);
    EXPECT_STREQ(p->elementName, "div");
    FreeElementName(doc, p);
    EXPECT_EQ(doc->namePool.live, base);
    // A node may be left without a name, and the release that follows has to cope with that.
    EXPECT_EQ(p->elementName, nullptr);
    ReleaseNodeChain(doc, p);
}

TEST_F(NodeTest, AttributeListsKeepSourceOrder) {
    Node* img = Element("img");
    AppendAttribute(img, CreateAttributeWithValue(doc, "src", "a.png", '"'));
    AppendAttribute(img, CreateAttributeWithValue(doc, "alt", nullptr, 0));
    PrependAttribute(img, CreateAttributeWithValue(doc, "id", "x", '\''));
    EXPECT_EQ(Names(img->attributes), (std::vector<std::string>{"id", "src", "alt"}));
    EXPECT_EQ(img->attributes->def->id, static_cast<uint32_t>(AttrId));
    EXPECT_EQ(img->attributes->quote, '\'');
    // An attribute without a value keeps a null pointer, which is different from an empty string.
    EXPECT_EQ(img->attributes->next->next->value, nullptr);

    // Detaching the last entry and appending again keeps the order right.
    AttrValue* alt = img->attributes->next->next;
    // Detaching unlinks the entry without freeing it, so the test still owns alt and releases it
    // further down. The next append must attach to src, the new last entry; attaching to alt would
    // lose width from the list.
    DetachAttribute(img, alt);
    EXPECT_EQ(alt->next, nullptr);
    AppendAttribute(img, CreateAttributeWithValue(doc, "width", "3", '"'));
    EXPECT_EQ(Names(img->attributes), (std::vector<std::string>{"id", "src", "width"}));
    // alt left the list earlier, so this call must leave the three remaining entries as they are.
    DetachAttribute(img, alt);  // not in the list: nothing happens
    ReleaseAttribute(doc, alt);
    // Unlike DetachAttribute, this unlinks the entry and releases it too, so the pointer must not
    // be used afterwards.
    RemoveAttribute(doc, img, img->attributes);  // the head
    AppendAttribute(img, CreateAttributeWithValue(doc, "height", "4", '"'));
    EXPECT_EQ(Names(img->attributes), (std::vector<std::string>{"src", "width", "height"}));
    RemoveAttribute(doc, img, img->attributes->next);  // the middle
    EXPECT_EQ(Names(img->attributes), (std::vector<std::string>{"src", "height"}));
    // Appending after a removal from the middle shows that the end of the list is still known
    // correctly.
    AppendAttribute(img, CreateAttributeWithValue(doc, "title", "t", '"'));
    EXPECT_EQ(Names(img->attributes), (std::vector<std::string>{"src", "height", "title"}));
    ReleaseNodeChain(doc, img);
}

TEST_F(NodeTest, ManyAttributesAppendWithoutWalkingTheList) {
    constexpr int kCount = 200000;
    Node* div = Element("div");
    AttrValue* head = nullptr;
    AttrValue* last = nullptr;
    const testing::CpuStopwatch cpu;
    for (int i = 0; i < kCount; ++i) {
        AttrValue* a = CreateAttribute(doc);
        // The quote field is borrowed as a serial number, so that the order can be checked without
        // creating names or values.
        a->quote = static_cast<Char>(i);
        // The caller passes the last entry back in and gets the new one returned. That lets the
        // append go straight to the end; walking there each time would take about 200000 * 200000
        // / 2, or 20 billion, steps.
        last = AppendAttributeToList(&head, a, last);
    }
    double seconds = cpu.Seconds();
    // The limit is on processor time, so a busy machine does not easily make the test fail.
    EXPECT_LT(seconds, 5.0);  // a walk per append would take minutes
    int n = 0;
    for (AttrValue* a = head; a != nullptr; a = a->next, ++n) ASSERT_EQ(a->quote, static_cast<Char>(n));
    EXPECT_EQ(n, kCount);
    // The copy must keep the order of the source over the full length.
    AttrValue* dup = DuplicateAttributes(doc, head);
    n = 0;
    for (AttrValue* a = dup; a != nullptr; a = a->next, ++n) ASSERT_EQ(a->quote, static_cast<Char>(n));
    EXPECT_EQ(n, kCount);
    Node* holder = Element("span");
    // From here the two span nodes own the lists. Chaining them behind div through next lets one
    // ReleaseNodeChain call free all three nodes and both lists.
    holder->attributes = head;
    Node* holder2 = Element("span");
    holder2->attributes = dup;
    div->next = holder;
    holder->next = holder2;
    ReleaseNodeChain(doc, div);
}

TEST_F(NodeTest, CloneIsAnIndependentCopyWithoutText) {
    doc->lexer = CreateLexer(doc);
    AppendTextString(doc->lexer, "some text");
    doc->lexer->line = 12;
    doc->lexer->column = 5;
    Node* body = Under(Root(), "body");
    Node* b = Under(body, "b");
    Under(b, "i");
    // These fields get values other than their defaults, so that the checks below can tell what is
    // copied from what is reset.
    b->implied = true;
    b->closed = true;
    b->lineBreakAfter = true;
    b->priorTagId = TagStrong;
    b->textStart = 0;
    b->textEnd = 4;
    b->line = 1;
    AppendAttribute(b, CreateAttributeWithValue(doc, "class", "x", '"'));
    AttrValue* server = CreateAttribute(doc);
    // This entry has no name or value; its content is the text range of a node of its own.
    server->aspNode = CreateNode(doc, nullptr);
    server->aspNode->type = AspTag;
    server->aspNode->textStart = 0;
    server->aspNode->textEnd = 4;
    AppendAttribute(b, server);

    Node* copy = CloneElement(doc, b);
    EXPECT_EQ(copy->line, 12u);
    EXPECT_EQ(copy->column, 5u);
    // The text range is empty and sits at the end of the buffer, although the source has the range
    // 0 to 4.
    EXPECT_EQ(copy->textStart, doc->lexer->textSize);
    EXPECT_EQ(copy->textStart, copy->textEnd);
    // The parent pointer is copied, yet the clone is not among the children of body. The caller
    // has to insert it or, as here, release it.
    EXPECT_EQ(copy->parent, body);
    EXPECT_EQ(copy->tag, b->tag);
    EXPECT_TRUE(copy->implied);
    EXPECT_TRUE(copy->closed);
    // From here on come the things a clone starts without: the line break mark, the earlier tag
    // id, children and a next sibling.
    EXPECT_FALSE(copy->lineBreakAfter);
    EXPECT_EQ(copy->priorTagId, 0);
    EXPECT_EQ(copy->firstChild, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    // The name has storage of its own with the same letters, so releasing or renaming one element
    // leaves the other intact.
    EXPECT_NE(copy->elementName, b->elementName);
    EXPECT_STREQ(copy->elementName, "b");
    ASSERT_EQ(Names(copy->attributes), (std::vector<std::string>{"class", "(server)"}));
    EXPECT_NE(copy->attributes, b->attributes);
    // Writing through the copy shows that the attribute values are separate strings too.
    copy->attributes->value[0] = 'y';
    EXPECT_STREQ(b->attributes->value, "x");
    // The server-script entry's copy is a node of its own with the same
    // code: a re-opened element must not print "<%%>" for it.
    Node* asp = copy->attributes->next->aspNode;
    ASSERT_NE(asp, nullptr);
    EXPECT_NE(asp, server->aspNode);
    EXPECT_EQ(asp->type, AspTag);
    // The script node is duplicated, but its range still points at the same bytes of the lexer's
    // text.
    EXPECT_EQ(asp->textStart, 0u);
    EXPECT_EQ(asp->textEnd, 4u);
    ReleaseNodeChain(doc, copy);
}

TEST_F(NodeTest, ReleaseFollowsNextFromTheGivenNode) {
    Node* ul = Under(Root(), "ul");
    Node* first = Under(ul, "li");
    Node* second = Under(ul, "li");
    Under(second, "b");
    Under(ul, "li");
    // Without unlinking, the second and every later child go.
    first->next = nullptr;
    ul->lastChild = first;
    ReleaseNodeChain(doc, second);
    EXPECT_EQ(ul->firstChild, first);
    // Releasing the root frees what is below it and clears its child pointers, but the root node
    // itself stays usable.
    ReleaseNodeChain(doc, Root());
    EXPECT_EQ(Root()->firstChild, nullptr);
    EXPECT_EQ(Root()->lastChild, nullptr);
    EXPECT_EQ(Root()->type, RootNode);
    ReleaseNodeChain(doc, nullptr);
}

// A release that called itself for each level would need a million stack frames and overflow the
// stack, so the tree has to be taken down without such recursion.
TEST_F(NodeTest, AMillionLevelsDeepTreeIsReleased) {
    constexpr int kDepth = 1000000;
    Node* parent = Root();
    for (int i = 0; i < kDepth; ++i) {
        Node* n = CreateNode(doc, nullptr);
        n->type = StartTag;
        Append(parent, n);
        // At every thousandth level the new node gets an attribute and a sibling after it, 1000 of
        // each. The release thus has to handle attributes and return to later siblings, not just
        // go straight down.
        if (i % 1000 == 0) {
            Node* sibling = CreateNode(doc, nullptr);
            AppendAttribute(n, CreateAttributeWithValue(doc, "title", "t", '"'));
            Append(parent, sibling);
        }
        // Moves down after the sibling was added, so the sibling sits beside n and not beneath it.
        parent = n;
    }
    ReleaseNodeChain(doc, Root());
    EXPECT_EQ(Root()->firstChild, nullptr);
}

TEST_F(NodeTest, ReleasingAnElementsAttributesDropsItsAnchors) {
    Node* a = Under(Root(), "a");
    AppendAttribute(a, CreateAttributeWithValue(doc, "name", "top", '"'));
    // The test enters the anchor itself, since it builds the elements by hand.
    AddAnchor(doc, "top", a);
    // The id check records ids of every element, so a span's anchor must go
    // with its attributes too: the list may never keep a released Node.
    Node* span = Under(Root(), "span");
    AppendAttribute(span, CreateAttributeWithValue(doc, "id", "side", '"'));
    AddAnchor(doc, "side", span);
    ASSERT_EQ(GetNodeByAnchor(doc, "top"), a);
    // Drops the anchors of this element alone: the lookup of top then fails while side is still
    // found.
    ReleaseAttributes(doc, a);
    EXPECT_EQ(a->attributes, nullptr);
    EXPECT_EQ(GetNodeByAnchor(doc, "top"), nullptr);
    EXPECT_EQ(GetNodeByAnchor(doc, "side"), span);
    Node* p = Under(Root(), "p");
    AppendAttribute(p, CreateAttributeWithValue(doc, "id", "para", '"'));
    AddAnchor(doc, "para", p);
    ReleaseAttributes(doc, span);
    EXPECT_EQ(GetNodeByAnchor(doc, "side"), nullptr);
    ReleaseNodeChain(doc, Root());  // the tree's release drops p's anchor as well
    EXPECT_EQ(GetNodeByAnchor(doc, "para"), nullptr);
}

TEST_F(NodeTest, Predicates) {
    doc->lexer = CreateLexer(doc);
    AppendTextString(doc->lexer, " \t\n x");
    Node* blank = CreateNode(doc, nullptr);
    // The buffer holds a space, a tab, a newline, a space and an x. The range 0 to 3 is white
    // space only, while 0 to 5 reaches the x at offset 4.
    blank->textStart = 0;
    blank->textEnd = 3;
    Node* visible = CreateNode(doc, nullptr);
    visible->textStart = 0;
    visible->textEnd = 5;
    EXPECT_FALSE(HasVisibleText(doc, blank));
    EXPECT_TRUE(HasVisibleText(doc, visible));
    // Without a document there is no text to look at, and the answer is false.
    EXPECT_FALSE(HasVisibleText(nullptr, visible));
    EXPECT_TRUE(IsTextNode(blank));
    EXPECT_FALSE(IsTextNode(nullptr));
    EXPECT_TRUE(CarriesBufferText(blank));

    Node* h3 = Element("h3");
    Node* br = Element("br", StartEndTag);
    Node* span = Element("span");
    Node* custom = Element("custom");
    EXPECT_EQ(HeadingLevel(h3), 3u);
    EXPECT_TRUE(IsHeading(h3));
    // Level 0 stands for anything that is not a heading, null included.
    EXPECT_EQ(HeadingLevel(span), 0u);
    EXPECT_EQ(HeadingLevel(nullptr), 0u);
    EXPECT_TRUE(IsElement(br));
    EXPECT_FALSE(IsElement(blank));
    EXPECT_TRUE(IsEmptyElement(br));
    EXPECT_TRUE(IsInlineElement(span));
    EXPECT_TRUE(IsBlockElement(h3));
    // An element with an unknown name has no definition to make it a block, yet it is still
    // expected to hold content.
    EXPECT_FALSE(IsBlockElement(custom));
    EXPECT_TRUE(ExpectsContent(span));
    EXPECT_TRUE(ExpectsContent(custom));  // unknown elements may hold content
    EXPECT_FALSE(ExpectsContent(br));
    // None of these nodes was linked into the tree, so each is released by itself.
    for (Node* n : {blank, visible, h3, br, span, custom}) ReleaseNodeChain(doc, n);
}

TEST_F(NodeTest, Finders) {
    // The finders must answer null on an empty tree.
    EXPECT_EQ(FindHtmlElement(doc), nullptr);
    EXPECT_EQ(FindBodyElement(doc), nullptr);
    Node* dt = Under(Root(), "");
    // The helper creates a start tag, so the type is changed afterwards to make the node a
    // doctype.
    dt->type = DocTypeTag;
    Node* html = Under(Root(), "html");
    Node* head = Under(html, "head");
    Node* title = Under(head, "title");
    Node* frameset = Under(html, "frameset");
    EXPECT_EQ(FindDoctypeNode(doc), dt);
    EXPECT_EQ(FindXmlDeclNode(doc), nullptr);
    EXPECT_EQ(FindHtmlElement(doc), html);
    EXPECT_EQ(FindHeadElement(doc), head);
    EXPECT_EQ(FindTitleElement(doc), title);
    // In a frameset page the body is found through html, frameset, noframes and body. The tree is
    // built one step at a time, and the result stays null until the last of them is there.
    EXPECT_EQ(FindBodyElement(doc), nullptr);  // frameset without noframes
    Node* noframes = Under(frameset, "noframes");
    EXPECT_EQ(FindBodyElement(doc), nullptr);  // noframes without body
    Node* body = Under(noframes, "body");
    EXPECT_EQ(FindBodyElement(doc), body);
    Node* p = Under(body, "p");
    Node* b = Under(p, "b");
    Node* i = Under(b, "i");
    // The search climbs from i past b, which is inline, and stops at p without going on to body.
    EXPECT_EQ(FindBlockAncestor(i), p);
    EXPECT_EQ(FindBlockAncestor(nullptr), nullptr);
}

}  // namespace
}  // namespace plume
