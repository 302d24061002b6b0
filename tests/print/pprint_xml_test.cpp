// The XML printer over hand-built trees: element-only content on lines of
// its own, mixed content inline, white-space preserving elements, empty
// elements, and a deep tree.
#include <string>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "print/pprint.h"
#include "print_capture.h"
#include "io/streamio.h"
#include "base/strings.h"
#include "tree_build.h"

namespace plume {
namespace {

using testing::DocumentTest;

class XmlPrintTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc->lexer = CreateLexer(doc);
        SetBoolValue(doc, OptOutputXml, true);
        SetIntValue(doc, OptOutputEncoding, EncUtf8);
    }

    Node* Root() { return doc->root; }

    // XML elements carry no HTML TagDef.
    Node* El(Node* parent, const char* name, NodeType type = StartTag) {
        Node* n = testing::NewElementNode(doc, name, type);
        testing::AppendChild(parent, n);
        return n;
    }

    Node* Text(Node* parent, const std::string& text, NodeType type = TextNode) {
        return testing::AddTextNode(doc, parent, text, type);
    }

    std::string Print(Node* node = nullptr) {
        Node* top = node != nullptr ? node : Root();
        return testing::CapturePrinted(doc, EncUtf8, [&] { PrintXmlTree(doc, 0, 0, top); });
    }
};

TEST_F(XmlPrintTest, ElementOnlyContentGoesOnIndentedLines) {
    Node* a = El(Root(), "a");
    Node* b = El(a, "b");
    Text(El(b, "c"), "x");
    El(b, "d", StartEndTag);
    El(a, "e");
    EXPECT_EQ(Print(),
              "<a>\n"
              "  <b>\n"
              "    <c>x</c>\n"
              "    <d />\n"
              "  </b>\n"
              "  <e></e>\n"
              "</a>\n");
    SetIntValue(doc, OptIndentSpaces, 4);
    EXPECT_EQ(Print(b), "<b>\n    <c>x</c>\n    <d />\n</b>\n");
}

TEST_F(XmlPrintTest, MixedContentGetsNoLineBreaksOfItsOwn) {
    Node* doc1 = El(Root(), "doc");
    Node* p = El(doc1, "p");
    Text(p, "some text that is long enough to pass the wrap width of the line, and more");
    Text(p, " words");
    EXPECT_EQ(Print(),
              "<doc>\n"
              "  <p>some text that is long enough to pass the wrap width of the\n"
              "  line, and more words</p>\n"
              "</doc>\n");
    // A child element follows the text as it stands: a line break there
    // would add white space to the content.
    Text(El(p, "em"), "very");
    Text(p, " end");
    EXPECT_EQ(Print(p),
              "<p>some text that is long enough to pass the wrap width of the\n"
              "line, and more words<em>very</em> end</p>\n");
    // Nor inside such a child, even one that holds only elements.
    Node* q = El(Root(), "q");
    Text(q, "un");
    Text(El(El(q, "b"), "i"), "believ");
    Text(q, "able");
    EXPECT_EQ(Print(q), "<q>un<b><i>believ</i></b>able</q>\n");
    // Nor around a comment, an instruction or a CDATA section, nor after the
    // start tag before a word too long for the line.
    Node* r = El(Root(), "r");
    Text(r, "a");
    Text(r, "b", CDATATag);
    Text(r, "c");
    Text(r, "d", CommentTag);
    Node* pi = testing::AddTextNode(doc, r, " x", ProcInsTag);
    SetElementName(doc, pi, "pi");
    Text(r, std::string(80, 'e'));
    EXPECT_EQ(Print(r), "<r>a<![CDATA[b]]>c<!--d--><?pi x?>" + std::string(80, 'e') + "</r>\n");
    // A line end that followed a comment in the input stays.
    Node* s = El(Root(), "s");
    Text(s, "a");
    Text(s, "c", CommentTag)->lineBreakAfter = true;
    Text(s, "b");
    EXPECT_EQ(Print(s), "<s>a<!--c-->\nb</s>\n");
}

TEST_F(XmlPrintTest, EscapesTextAndAttributeValues) {
    Node* a = El(Root(), "a");
    AppendAttribute(a, CreateAttributeWithValue(doc, "q", "1 < 2 & \"3\"", '"'));
    Text(a, "x < y & z");
    EXPECT_EQ(Print(), "<a q=\"1 &lt; 2 &amp; &quot;3&quot;\">x &lt; y &amp; z</a>\n");
}

TEST_F(XmlPrintTest, WhiteSpacePreservingElementsStartAtTheMargin) {
    Node* root = El(Root(), "doc");
    Node* outer = El(root, "outer");
    Node* keep = El(outer, "keep");
    AppendAttribute(keep, CreateAttributeWithValue(doc, "xml:space", "preserve", '"'));
    Node* inner = El(keep, "i");
    Text(inner, "  spaced  ");
    EXPECT_EQ(Print(),
              "<doc>\n"
              "  <outer>\n"
              "<keep xml:space=\"preserve\">\n"
              "<i>  spaced  </i>\n"
              "</keep>\n"
              "  </outer>\n"
              "</doc>\n");

    // Inside, nothing is wrapped and no child starts a line of its own, also
    // where the element stands in mixed content.
    SetIntValue(doc, OptWrap, 20);
    const std::string words = "one two three four five six seven";
    Node* screen = El(Root(), "screen");
    AppendAttribute(screen, CreateAttributeWithValue(doc, "xml:space", "preserve", '"'));
    Text(screen, words + "  ");
    Text(El(screen, "b"), " x ");
    Node* para = El(Root(), "para");
    Text(para, "a ");
    Text(El(para, "pre"), words);
    EXPECT_EQ(Print(screen), "<screen xml:space=\"preserve\">\n" + words + "  <b> x </b>\n</screen>\n");
    EXPECT_EQ(Print(para), "<para>a\n<pre>" + words + "</pre></para>\n");
}

TEST_F(XmlPrintTest, EmptyElementsStartAFreshLineButTheNextSiblingMayFollow) {
    Node* list = El(Root(), "list");
    El(list, "a", StartEndTag);
    Text(El(list, "b"), "x");
    EXPECT_EQ(Print(list), "<list>\n  <a />\n  <b>x</b>\n</list>\n");
    // In mixed content the empty element stays where it stands.
    Node* p = El(Root(), "p");
    Text(p, "a");
    El(p, "br", StartEndTag);
    Text(p, "b");
    EXPECT_EQ(Print(p), "<p>a<br />b</p>\n");
}

TEST_F(XmlPrintTest, SpecialNodesUseTheHtmlPrinters) {
    Node* a = El(Root(), "a");
    Text(a, " note ", CommentTag);
    Text(a, "x < y", CDATATag);
    EXPECT_EQ(Print(), "<a>\n  <!-- note -->\n<![CDATA[x < y]]>\n</a>\n");
}

TEST_F(XmlPrintTest, NothingForNoNodeAndADeepTreeWithoutRecursion) {
    PrintXmlTree(doc, 0, 0, nullptr);
    const int depth = 100000;
    Node* parent = Root();
    for (int i = 0; i < depth; ++i) parent = El(parent, "n");
    SetIntValue(doc, OptIndentSpaces, 0);
    std::string expected;
    for (int i = 0; i < depth; ++i) expected += "<n>\n";
    expected.pop_back();
    expected += "</n>\n";
    for (int i = 1; i < depth; ++i) expected += "</n>\n";
    EXPECT_EQ(Print(), expected);
}

}  // namespace
}  // namespace plume
