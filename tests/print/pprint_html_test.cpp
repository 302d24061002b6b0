// The HTML/XHTML printer over hand-built trees: escaping by output encoding,
// line breaks and indentation by content model and layout options,
// attributes, special nodes, script and style content, and a deep tree.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dict/attrs.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "access/access.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "print/pprint.h"
#include "print_capture.h"
#include "io/streamio.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "tree_build.h"
#include "io/utf8.h"
#include "cpu_clock.h"

namespace plume {
namespace {

using testing::DocumentTest;

// Builds trees from a small notation and prints them.
//
//   name[attr='v' bare](children)   an element (attributes optional; values
//                                    get the default quote)
//   name/                                     an empty-element tag
//   {text}                                    a text node ("\n" is a newline)
//   !{text}                                   a comment
//   ?name{text}                               a processing instruction
//   %{text}  #{text}  $php{text}  ~{text}  ^{text}
//                                             ASP, JSTE, PHP, CDATA, marked section
//
// Children are separated by white space.
class HtmlPrintTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc->lexer = CreateLexer(doc);
        doc->lexer->versions = VersHTML401Loose;
    }

    Node* Root() { return doc->root; }

    static void Append(Node* parent, Node* child) { testing::AppendChild(parent, child); }

    Node* Element(Node* parent, const char* name, NodeType type = StartTag) {
        Node* n = testing::NewElementNode(doc, name, type);
        FindTagForNode(doc, n);
        Append(parent, n);
        return n;
    }

    Node* Text(Node* parent, const std::string& text, NodeType type = TextNode) {
        return testing::AddTextNode(doc, parent, text, type);
    }

    AttrValue* Attr(Node* element, const char* name, const char* value, Char quote = '"') {
        AttrValue* a = CreateAttributeWithValue(doc, name, value, quote);
        AppendAttribute(element, a);
        return a;
    }

    // Adds the nodes of the notation under `parent`.
    void Build(Node* parent, const std::string& notation) {
        size_t i = 0;
        BuildList(parent, notation, i);
        ASSERT_EQ(i, notation.size()) << "unbalanced notation: " << notation;
    }

    // The tree from `node` (the root by default), in the output encoding.
    std::string Print(Node* node = nullptr, bool xml = false) {
        Node* top = node != nullptr ? node : Root();
        return testing::CapturePrinted(doc, static_cast<EncodingId>(cfg(doc, OptOutputEncoding)), [&] {
            if (xml) PrintXmlTree(doc, 0, 0, top);
            else PrintTree(doc, 0, 0, top);
        });
    }

    std::string PrintPage(const std::string& notation, bool xml = false) {
        Build(Root(), notation);
        return Print(nullptr, xml);
    }

    void Set(uint32_t id, uint32_t value) {
        if (option_defs[id].type == PlumeBoolean) SetBoolValue(doc, id, value != 0);
        else SetIntValue(doc, id, value);
    }

private:
    static void SkipSpace(const std::string& s, size_t& i) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n')) ++i;
    }
    static std::string Braced(const std::string& s, size_t& i) {
        EXPECT_EQ(s[i], '{');
        size_t close = s.find('}', i);
        std::string raw = s.substr(i + 1, close - i - 1);
        i = close + 1;
        std::string text;
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == 'n') {
                text += '\n';
                ++k;
            } else {
                text += raw[k];
            }
        }
        return text;
    }
    void BuildList(Node* parent, const std::string& s, size_t& i) {
        for (SkipSpace(s, i); i < s.size() && s[i] != ')'; SkipSpace(s, i)) BuildOne(parent, s, i);
    }
    void BuildOne(Node* parent, const std::string& s, size_t& i) {
        struct Special {
            char mark;
            NodeType type;
        };
        static const Special specials[] = {{'!', CommentTag}, {'%', AspTag}, {'#', JsteTag},
                                           {'~', CDATATag},   {'^', SectionTag}};
        if (s[i] == '{') {
            Text(parent, Braced(s, i));
            return;
        }
        for (const Special& sp : specials) {
            if (s[i] == sp.mark) {
                ++i;
                Text(parent, Braced(s, i), sp.type);
                return;
            }
        }
        if (s[i] == '?' || s[i] == '$') {
            bool php = s[i] == '$';
            size_t start = ++i;
            while (s[i] != '{') ++i;
            std::string name = s.substr(start, i - start);
            Node* n = Text(parent, Braced(s, i), php ? PhpTag : ProcInsTag);
            if (!php) SetElementName(doc, n, name.c_str());
            return;
        }
        size_t start = i;
        while (i < s.size() && std::strchr(" \n()[]{}/", s[i]) == nullptr) ++i;
        std::string name = s.substr(start, i - start);
        if (name.empty()) {
            ADD_FAILURE() << "bad notation at " << start << ": " << s;
            i = s.size();
            return;
        }
        bool emptyTag = i < s.size() && s[i] == '/';
        if (emptyTag) ++i;
        Node* el = Element(parent, name.c_str(), emptyTag ? StartEndTag : StartTag);
        if (i < s.size() && s[i] == '[') {
            ++i;
            for (SkipSpace(s, i); s[i] != ']'; SkipSpace(s, i)) {
                size_t a = i;
                while (std::strchr(" =]", s[i]) == nullptr) ++i;
                std::string an = s.substr(a, i - a);
                if (s[i] != '=') {
                    Attr(el, an.c_str(), nullptr, 0);
                    continue;
                }
                char q = s[++i];
                size_t close = s.find(q, i + 1);
                std::string v = s.substr(i + 1, close - i - 1);
                i = close + 1;
                Attr(el, an.c_str(), v.c_str(), 0);
            }
            ++i;
        }
        if (i < s.size() && s[i] == '(') {
            ++i;
            BuildList(el, s, i);
            EXPECT_EQ(s[i], ')');
            ++i;
        }
    }
};

// ---- Escaping -----------------------------------------------------------------

struct EscapeCase {
    EncodingId encoding;
    Versions versions;
    bool numericEntities;
    const char* text;
    const char* expected;
};

TEST_F(HtmlPrintTest, EscapesByOutputEncoding) {
    const EscapeCase cases[] = {
        {EncAscii, VersHTML401Loose, false, "\xC3\xA9", "&eacute;"},
        {EncAscii, VersHTML401Loose, false, "\xE2\x82\xAC", "&euro;"},
        {EncAscii, VersHTML32, false, "\xE2\x82\xAC", "&#8364;"},
        {EncAscii, VersHTML401Loose, true, "\xC3\xA9", "&#233;"},
        {EncAscii, VersHTML401Loose, false, "tab\tok\x01", "tab\tok&#1;"},
        {EncLatin1, VersHTML401Loose, false, "\xC3\xA9", "\xE9"},
        {EncLatin1, VersHTML401Loose, false, "\xC2\x80", "&#128;"},
        {EncLatin1, VersHTML401Loose, false, "\xE2\x82\xAC", "&euro;"},
        {EncUtf8, VersHTML401Loose, false, "a<b>&c\xC2\xA0\xC3\xA9\xE2\x82\xAC\"'",
         "a&lt;b&gt;&amp;c&nbsp;\xC3\xA9\xE2\x82\xAC\"'"},
        {EncRaw, VersHTML401Loose, false, "\xC2\xA0", "\xA0"},
    };
    for (const EscapeCase& c : cases) {
        Set(OptOutputEncoding, c.encoding);
        Set(OptNumericEntities, c.numericEntities);
        doc->lexer->versions = c.versions;
        Node* t = Text(Root(), c.text);
        EXPECT_EQ(Print(t), std::string(c.expected) + "\n") << c.text;
        UnlinkNode(t);
        ReleaseNodeChain(doc, t);
    }
}

// Each character of a text as the printer decodes it, shown as a numeric
// reference: two- and three-byte forms, the forms the decoder refuses
// (overlong, U+FFFE and U+FFFF), a four-byte one, and forms cut short.
TEST_F(HtmlPrintTest, DecodesEachCharacterOfATextOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\xC2\x80\xDF\xBF\xC3\xA9", "a&#128;&#2047;&#233;"},
        {"\xE0\xA0\x80\xE2\x82\xAC\xED\x9F\xBF\xEF\xBF\xBD", "&#2048;&#8364;&#55295;&#65533;"},
        {"\xED\xA0\x80|\xEF\xBF\xBE|\xEF\xBF\xBF", "&#55296;|&#65533;|&#65533;"},
        {"\xC0\xAF|\xC1\xBF|\xE0\x80\x80|\xE0\x9F\xBF", "&#65533;|&#65533;|&#65533;|&#65533;"},
        {"\xF0\x9F\x98\x80|\xC3|\xE2\x82|\xE2\x82z|\xC3z", "&#128512;|&#65533;|&#65533;|&#65533;z|&#65533;z"},
    };
    Set(OptOutputEncoding, EncAscii);
    Set(OptNumericEntities, 1);
    for (const auto& [text, expected] : cases) {
        Node* t = Text(Root(), text);
        EXPECT_EQ(Print(t), std::string(expected) + "\n") << text;
        UnlinkNode(t);
        ReleaseNodeChain(doc, t);
    }
}

// XML has no form for most control characters: XML and XHTML output leave
// them out, and keep TAB, LF and CR.
TEST_F(HtmlPrintTest, XmlOutputLeavesOutControlCharacters) {
    for (uint32_t opt : {uint32_t(OptOutputXml), uint32_t(OptOutputXhtml)}) {
        for (EncodingId encoding : {EncAscii, EncUtf8}) {
            Set(opt, 1);
            Set(OptOutputEncoding, encoding);
            Node* t = Text(Root(), "a\x01" "b\x1B" "c\td");
            EXPECT_EQ(Print(t), "abc\td\n");
            UnlinkNode(t);
            ReleaseNodeChain(doc, t);
            Set(opt, 0);
        }
    }
}

TEST_F(HtmlPrintTest, QuoteOptionsChangeTheMarksAndTheNoBreakSpace) {
    Set(OptOutputEncoding, EncUtf8);
    Set(OptQuoteMarks, 1);
    Set(OptQuoteNbsp, 0);
    Set(OptQuoteAmpersand, 0);
    EXPECT_EQ(PrintPage("{\"a\" 'b' & \xC2\xA0}"), "&quot;a&quot; &#39;b&#39; & \xC2\xA0\n");
}

// How often `what` occurs in `text`.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// XHTML output writes entity names only under an XHTML DOCTYPE, which lies
// among the top-level nodes. A page of many such nodes and many characters
// written as references must not look for it again for every character;
// the names still follow the DOCTYPE of each print.
TEST_F(HtmlPrintTest, EntityNamesFollowTheDoctypeOnAPageOfManyTopLevelNodes) {
    Set(OptOutputEncoding, EncAscii);
    Set(OptOutputXhtml, 1);
    constexpr int kNodes = 40000;
    for (int i = 0; i < kNodes; ++i) Text(Root(), "c", CommentTag);
    std::string accents;
    for (int i = 0; i < kNodes; ++i) accents += "\xC3\xA9 ";
    Text(Element(Root(), "p"), accents);
    const testing::CpuStopwatch cpu;
    EXPECT_EQ(CountOf(Print(), "&#233;"), static_cast<size_t>(kNodes));
    Node* doctype = Element(Root(), "html", DocTypeTag);
    Attr(doctype, "PUBLIC", "-//W3C//DTD XHTML 1.0 Strict//EN");
    EXPECT_EQ(CountOf(Print(), "&eacute;"), static_cast<size_t>(kNodes));
    double seconds = cpu.Seconds();
    EXPECT_LT(seconds, 5.0);  // a walk over the top-level nodes per character takes far longer
}

TEST_F(HtmlPrintTest, BodyOnlyPrintOfManyChildrenAsksTheDoctypeOnce) {
    // Each child of the body is a print of its own; the answer holds for all.
    Set(OptOutputEncoding, EncAscii);
    Set(OptOutputXhtml, 1);
    constexpr int kNodes = 50000;
    for (int i = 0; i < kNodes; ++i) Text(Root(), "c", CommentTag);
    Node* body = Element(Element(Root(), "html"), "body");
    for (int i = 0; i < kNodes; ++i) Text(Element(body, "p"), "\xC3\xA9");
    // Last, so that the walk for it passes every other top-level node.
    Node* doctype = Element(Root(), "html", DocTypeTag);
    Attr(doctype, "PUBLIC", "-//W3C//DTD XHTML 1.0 Strict//EN");
    const testing::CpuStopwatch cpu;
    const std::string out = testing::CapturePrinted(doc, EncAscii, [&] { PrintBody(doc); });
    double seconds = cpu.Seconds();
    EXPECT_EQ(CountOf(out, "<p>&eacute;</p>"), static_cast<size_t>(kNodes)) << out.substr(0, 200);
    EXPECT_LT(seconds, 5.0);
}

// ---- Layout -------------------------------------------------------------------

TEST_F(HtmlPrintTest, DefaultLayoutOfASmallPage) {
    EXPECT_EQ(PrintPage("html(head(title({T})) body(p({Hello} b({world})) ul(li({a}) li({b}))))"),
              "<html>\n"
              "<head>\n"
              "<title>T</title>\n"
              "</head>\n"
              "<body>\n"
              "<p>Hello<b>world</b></p>\n"
              "<ul>\n"
              "<li>a</li>\n"
              "<li>b</li>\n"
              "</ul>\n"
              "</body>\n"
              "</html>\n");
}

TEST_F(HtmlPrintTest, IndentAutoIndentsListsButNotParagraphsOrADivEndingInAnImage) {
    Set(OptIndent, 2);
    EXPECT_EQ(PrintPage("body(p({some text}) div({x} img[src='a.png']) ul(li({a}) li({b})))"),
              "<body>\n"
              "  <p>some text</p>\n"
              "\n"
              "  <div>x<img src=\"a.png\"></div>\n"
              "\n"
              "  <ul>\n"
              "    <li>a</li>\n"
              "\n"
              "    <li>b</li>\n"
              "  </ul>\n"
              "</body>\n");
}

TEST_F(HtmlPrintTest, BreakBeforeBrStartsALineBeforeTheFirstBrOnly) {
    Set(OptBreakBeforeBr, 1);
    EXPECT_EQ(PrintPage("p({one} br br {two})"),
              "<p>one\n"
              "<br>\n"
              "<br>\n"
              "two</p>\n"
              "\n");
}

TEST_F(HtmlPrintTest, HideEndtagsDropsOptionalTags) {
    Set(OptHideEndtags, 1);
    EXPECT_EQ(PrintPage("html(head(title({T})) body(p({one}) p[class='x']({two})))"),
              "\n"  // where the html start tag would have ended its line
              "\n"  // the same for head
              "<title>T</title>\n"
              "\n"  // and for body
              "<p>one\n"
              "<p class=\"x\">two\n");
}

TEST_F(HtmlPrintTest, CleanPrintsNobrContentWithoutTagsOrWrapping) {
    Set(OptClean, 1);
    Set(OptWrap, 12);
    // The line is broken after the start tag, never inside the content.
    EXPECT_EQ(PrintPage("p(nobr({do not break here}))"), "<p>\ndo&nbsp;not&nbsp;break&nbsp;here</p>\n\n");
}

TEST_F(HtmlPrintTest, PreKeepsItsLinesAndItsEndTagReturnsToTheElementIndentation) {
    Set(OptIndent, 1);
    EXPECT_EQ(PrintPage("body(div(pre({line one\\n  line two})))"),
              "<body>\n"
              "  <div>\n"
              "    <pre>\n"
              "line one\n"
              "  line two\n"
              "</pre>\n"
              "  </div>\n"
              "</body>\n");
}

// A start tag longer than the line ends its own line: no second line break
// follows it, which would be an empty first line of the content.
TEST_F(HtmlPrintTest, PreWithALongStartTagGainsNoEmptyLine) {
    Set(OptWrap, 20);
    EXPECT_EQ(PrintPage("body(pre[class='aaaaaaaaaaaaaaaaaaaaaaa']({x y}))"),
              "<body>\n"
              "<pre class=\n"
              "\"aaaaaaaaaaaaaaaaaaaaaaa\">\n"
              "x y\n"
              "</pre>\n"
              "</body>\n\n");
}

TEST_F(HtmlPrintTest, WrapsTextAtTheWidthAndIndentsContinuationLines) {
    Set(OptIndent, 2);
    Set(OptWrap, 24);
    EXPECT_EQ(PrintPage("div(p({aaaa bbbb cccc dddd eeee ffff gggg}))"),
              "<div>\n"
              "  <p>aaaa bbbb cccc\n"
              "  dddd eeee ffff\n"
              "  gggg</p>\n"
              "</div>\n");
}

// A line breaks only at white space the input had: markup that touches the
// word before it (directly, through an inline element's tag, or through
// other markup) keeps to its line, where a break would show as a space.
TEST_F(HtmlPrintTest, NoWrapPointBetweenAWordAndMarkupThatTouchesIt) {
    Set(OptWrap, 20);
    const struct {
        const char* page;
        const char* printed;
    } cases[] = {
        {"p({aaaa bbbb position} !{ x } {, and more})", "<p>aaaa bbbb\nposition<!-- x -->,\nand more</p>\n\n"},
        {"p({aaaa bbbb } b({position}) !{ x } {, and})", "<p>aaaa bbbb\n<b>position</b><!-- x -->,\nand</p>\n\n"},
        {"p({aaaa bbbb position} b(!{ x } {y}) {, and})", "<p>aaaa bbbb\nposition<b><!-- x -->y</b>,\nand</p>\n\n"},
        {"p({aaaa bbbb posit} !{ x } !{ y } {, and})", "<p>aaaa bbbb\nposit<!-- x --><!-- y -->,\nand</p>\n\n"},
        {"p({aaaa bbbb position} ?pi{ x} {, and})", "<p>aaaa bbbb\nposition<?pi x>\n, and</p>\n\n"},
        // White space before the markup is a break point, as are the
        // start of a block and the end of a line break.
        {"p({aaaa bbbb position } !{ x } {, and})", "<p>aaaa bbbb\nposition \n<!-- x -->, and</p>\n\n"},
        {"p({aaaa bbbb cccc dddd} br/ !{ x } {, and})", "<p>aaaa bbbb cccc\ndddd<br>\n<!-- x -->, and</p>\n\n"},
    };
    for (const auto& c : cases) {
        Build(Root(), c.page);
        EXPECT_EQ(Print(), c.printed) << c.page;
        while (Node* n = Root()->firstChild) {
            UnlinkNode(n);
            ReleaseNodeChain(doc, n);
        }
    }
}

TEST_F(HtmlPrintTest, PunctuationWrapBreaksBeforeOpeningAndAfterClosingMarks) {
    // Ideographic text without spaces: only the punctuation offers breaks.
    const std::string before = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD"
                               "\xE4\xB8\x83\xE5\x85\xAB";             // eight ideographs
    const std::string open = "\xE3\x80\x8C", close = "\xE3\x80\x8D";   // corner brackets
    const std::string two = "\xE4\xB9\x9D\xE5\x8D\x81";               // two ideographs
    Set(OptOutputEncoding, EncUtf8);
    Set(OptWrap, 10);
    Node* t = Text(Root(), before + open + two + close);
    EXPECT_EQ(Print(t), before + open + two + close + "\n") << "no breaks without the option";
    Set(OptPunctuationWrap, 1);
    EXPECT_EQ(Print(t), before + "\n" + open + two + close + "\n");
    Node* p = Element(Root(), "pre");
    UnlinkNode(t);
    Append(p, t);
    EXPECT_EQ(Print(p), "<pre>\n" + before + open + two + close + "\n</pre>\n") << "never inside pre";
}

// ---- Attributes ---------------------------------------------------------------

TEST_F(HtmlPrintTest, BooleanAttributesStandAloneInHtmlAndRepeatTheirNameInXml) {
    Build(Root(), "input[type='checkbox' checked]");
    EXPECT_EQ(Print(), "<input type=\"checkbox\" checked>\n");
    Set(OptOutputXml, 1);
    EXPECT_EQ(Print(), "<input type=\"checkbox\" checked=\"checked\" />\n");
}

TEST_F(HtmlPrintTest, QuotesInsideAttributeValues) {
    Node* p = Element(Root(), "p");
    Attr(p, "title", "say \"hi\" it's", '"');
    Attr(p, "alt", "it's \"x\"", '\'');
    Attr(p, "id", "plain", 0);
    Set(OptWrap, 200);
    EXPECT_EQ(Print(), "<p title=\"say &quot;hi&quot; it's\" alt='it&#39;s \"x\"' id=\"plain\"></p>\n\n");
    Set(OptQuoteMarks, 1);
    EXPECT_EQ(Print(), "<p title=\"say &quot;hi&quot; it&#39;s\" alt='it&#39;s &quot;x&quot;' id=\"plain\"></p>\n\n");
}

TEST_F(HtmlPrintTest, AttributeValuesEscapeMarkupButKeepServerScript) {
    Node* a = Element(Root(), "a");
    Attr(a, "href", "x?a=1&b=<2>");
    Attr(a, "title", "<%= name %>");
    EXPECT_EQ(Print(), "<a href=\"x?a=1&amp;b=&lt;2&gt;\" title=\"<%= name %>\"></a>\n");
    // XML input has no server blocks: such a value is data.
    Set(OptInputXml, 1);
    EXPECT_EQ(Print(), "<a href=\"x?a=1&amp;b=&lt;2&gt;\" title=\"&lt;%= name %&gt;\"></a>\n");
}

TEST_F(HtmlPrintTest, UppercaseTagsAndAttributes) {
    Set(OptUppercaseTags, 1);
    Set(OptUppercaseAttributes, 1);
    EXPECT_EQ(PrintPage("p[class='c']({x})"), "<P CLASS=\"c\">x</P>\n\n");
}

TEST_F(HtmlPrintTest, WrapAttributesBreaksLongValuesAtSpaces) {
    Set(OptWrapAttributes, 1);
    Set(OptWrap, 30);
    EXPECT_EQ(PrintPage("p[title='one two three four five six seven']"),
              "<p title=\"one two three four \n"
              " five six seven\"></p>\n"
              "\n");
}

// With "wrap-script-literals" a script value may break inside a string
// literal: the break is continued with a backslash, so the script still
// reads the literal whole; breaks outside literals need none.
TEST_F(HtmlPrintTest, WrapScriptLiteralsContinuesBrokenStringsWithABackslash) {
    Set(OptWrapScriptLiterals, 1);
    Set(OptWrap, 24);
    Node* p = Element(Root(), "p");
    Attr(p, "onclick", "f('aaa bbb ccc ddd eee fff ggg hhh'); g(xxxx, yyyy, zzzz)");
    EXPECT_EQ(Print(),
              "<p onclick=\"f('aaa bbb\\\n"
              " ccc ddd eee fff ggg\\\n"
              " hhh'); g(xxxx, yyyy, \n"
              " zzzz)\"></p>\n"
              "\n");
    Set(OptWrapScriptLiterals, 0);
    EXPECT_EQ(Print(), "<p onclick=\n\"f('aaa bbb ccc ddd eee fff ggg hhh'); g(xxxx, yyyy, zzzz)\">\n</p>\n\n")
        << "not wrappable without the option";
}

TEST_F(HtmlPrintTest, LongAttributeListsWrapBetweenAttributes) {
    Set(OptWrap, 30);
    EXPECT_EQ(PrintPage("img[src='picture.png' alt='a picture' width='100']"),
              "<img src=\"picture.png\" alt=\n"
              "\"a picture\" width=\"100\">\n");
}

TEST_F(HtmlPrintTest, IndentAttributesPutsEachAttributeOnItsOwnLine) {
    Set(OptIndentAttributes, 1);
    EXPECT_EQ(PrintPage("div[id='a' class='b' title='c']"),
              "<div id=\"a\"\n"
              "     class=\"b\"\n"
              "     title=\"c\"></div>\n"
              "\n");
}

// An inline element's later attributes line up under its block ancestor's
// name when that ancestor indents its content, else under its own name. A
// cell indents its content when it holds a block, which every attribute of
// every link in the cell asks: a cell of many links must not be read again
// for each of them, not even when lists inside the cell ask the same of
// their items in between, and each element keeps its own answer.
TEST_F(HtmlPrintTest, IndentAttributesOfLinksInCells) {
    Set(OptIndent, 2);
    Set(OptIndentAttributes, 1);
    EXPECT_EQ(PrintPage("table(tr("
                        "td(a[href='x' title='t']({y}) object(ul(li(a[href='x' title='t']({y}))))"
                        "   a[href='x' title='t']({y}))"
                        "td(a[href='x' title='t']({y}) div({z}))))"),
              "<table>\n"
              "  <tr>\n"
              "    <td><a href=\"x\"\n"
              "       title=\"t\">y</a><object>\n"
              "      <ul>\n"
              "        <li><a href=\"x\"\n"
              "           title=\"t\">y</a></li>\n"
              "      </ul>\n"
              "    </object><a href=\"x\"\n"
              "       title=\"t\">y</a></td>\n"
              "\n"
              "    <td>\n"
              "      <a href=\"x\"\n"
              "          title=\"t\">y</a>\n"
              "\n"
              "      <div>\n"
              "        z\n"
              "      </div>\n"
              "    </td>\n"
              "  </tr>\n"
              "</table>\n");

    // A second page: one cell of many links, with a list between them.
    ReleaseNodeChain(doc, Root()->firstChild);
    Root()->firstChild = Root()->lastChild = nullptr;
    constexpr int kLinks = 20000;
    Node* td = Element(Element(Element(Root(), "table"), "tr"), "td");
    auto link = [&](Node* parent) {
        Node* a = Element(parent, "a");
        Attr(a, "href", "x");
        Attr(a, "title", "t");
        Text(a, "y");
    };
    for (int i = 0; i < kLinks; ++i) {
        link(td);
        link(Element(Element(Element(td, "object"), "ul"), "li"));
    }
    const testing::CpuStopwatch cpu;
    const std::string out = Print();
    const std::string xml = Print(nullptr, true);
    double seconds = cpu.Seconds();
    EXPECT_LT(seconds, 15.0);  // reading the cell once per attribute takes minutes
    EXPECT_EQ(CountOf(out, "\n       title=\"t\">y</a>"), static_cast<size_t>(kLinks));
    EXPECT_EQ(CountOf(out, "\n           title=\"t\">y</a></li>"), static_cast<size_t>(kLinks));
    EXPECT_EQ(CountOf(xml, "\n         title=\"t\">y</a>"), static_cast<size_t>(kLinks));
}

TEST_F(HtmlPrintTest, NewlinesInAttributeValuesEndTheLine) {
    Set(OptIndent, 1);
    Node* div = Element(Root(), "div");
    Node* p = Element(div, "p");
    Attr(p, "title", "one\ntwo");
    EXPECT_EQ(Print(), "<div>\n  <p title=\"one\n  two\"></p>\n</div>\n");
    Set(OptLiteralAttributes, 1);
    EXPECT_EQ(Print(), "<div>\n  <p title=\"one\ntwo\"></p>\n</div>\n") << "kept at the margin";
}

TEST_F(HtmlPrintTest, AddXmlSpaceMarksPreservingElementsInXmlOutput) {
    Set(OptOutputXml, 1);
    Set(OptAddXmlSpace, 1);
    Build(Root(), "pre({x})");
    EXPECT_EQ(Print(), "<pre xml:space=\"preserve\">\nx\n</pre>\n");
    EXPECT_EQ(Print(), "<pre xml:space=\"preserve\">\nx\n</pre>\n") << "added once";
}

TEST_F(HtmlPrintTest, VerticalSpaceSeparatesBlocks) {
    Set(OptVerticalSpace, 1);
    EXPECT_EQ(PrintPage("body(p({a}) hr p({b}))"),
              "<body>\n"
              "<p>a</p>\n"
              "\n"
              "<hr>\n"
              "\n"
              "<p>b</p>\n"
              "</body>\n");
}

// ---- Script and style ---------------------------------------------------------

TEST_F(HtmlPrintTest, XhtmlScriptGetsCommentedCDataMarkers) {
    Set(OptOutputXhtml, 1);
    EXPECT_EQ(PrintPage("script[type='text/javascript']({var a = 1 < 2;\\n})"),
              "<script type=\"text/javascript\">\n"
              "//<![CDATA[\n"
              "var a = 1 < 2;\n"
              "//]]>\n"
              "</script>\n");
}

TEST_F(HtmlPrintTest, XhtmlStyleGetsCssCommentMarkers) {
    Set(OptOutputXhtml, 1);
    EXPECT_EQ(PrintPage("style[type='text/css']({p: color red})"),
              "<style type=\"text/css\">\n"
              "/*<![CDATA[*/\n"
              "p: color red\n"
              "/*]]>*/\n"
              "</style>\n");
}

// Style sheet text takes no references: what the output encoding lacks is
// written as the style language's escape, six hex digits that need no
// space after them. Text the encoding carries stays as it is.
TEST_F(HtmlPrintTest, StyleSheetTextEscapesWhatTheEncodingLacks) {
    const struct {
        EncodingId encoding;
        const char* text;
    } cases[] = {
        {EncAscii, "p{content:'\\0000E9'}"},
        {EncLatin1, "p{content:'\xE9'}"},
        {EncUtf8, "p{content:'\xC3\xA9'}"},
    };
    for (const auto& c : cases) {
        Set(OptOutputEncoding, c.encoding);
        Node* style = Element(Root(), "style");
        Text(style, "p{content:'\xC3\xA9'}\n");
        EXPECT_EQ(Print(style), std::string("<style>\n") + c.text + "\n</style>\n") << c.encoding;
        UnlinkNode(style);
        ReleaseNodeChain(doc, style);
    }
}

TEST_F(HtmlPrintTest, ScriptThatAlreadyHasACDataSectionGetsNoMarkers) {
    Set(OptOutputXhtml, 1);
    EXPECT_EQ(PrintPage("script[type='text/javascript']({<![CDATA[ x(); ]]>\\n})"),
              "<script type=\"text/javascript\">\n"
              "<![CDATA[ x(); ]]>\n"
              "</script>\n");
}

TEST_F(HtmlPrintTest, HtmlScriptContentIsPrintedAsIs) {
    EXPECT_EQ(PrintPage("head(script({  if (a < b && c) x();\\n}))"),
              "<head>\n"
              "\n"  // a script in the head starts with a line of its own
              "<script>\n"
              "  if (a < b && c) x();\n"
              "</script>\n"
              "</head>\n"
              "\n");
}

// ---- Special nodes ------------------------------------------------------------

TEST_F(HtmlPrintTest, CommentsKeepTheirTextAndTheLineBreakAfterThem) {
    Build(Root(), "!{ note & <b> } p");
    Root()->firstChild->lineBreakAfter = true;
    EXPECT_EQ(Print(), "<!-- note & <b> -->\n<p></p>\n\n");
}

TEST_F(HtmlPrintTest, DoctypeWithPublicAndSystemIdentifiers) {
    Node* dt = Element(Root(), "html", DocTypeTag);
    dt->tag = nullptr;
    Attr(dt, "PUBLIC", "-//W3C//DTD HTML 4.01//EN");
    Attr(dt, "SYSTEM", "http://www.w3.org/TR/html4/strict.dtd");
    EXPECT_EQ(Print(),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n"
              "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
              "\n");
}

TEST_F(HtmlPrintTest, DoctypeWithOnlyASystemIdentifierAndAnInternalSubset) {
    Node* dt = Element(Root(), "doc", DocTypeTag);
    dt->tag = nullptr;
    Attr(dt, "SYSTEM", "doc.dtd");
    Text(dt, "<!ENTITY e \"x\">");
    EXPECT_EQ(Print(), "<!DOCTYPE doc SYSTEM \"doc.dtd\"\n[<!ENTITY e \"x\">]>\n\n");
}

// A CDATA section is printed at indentation 0 unless "indent-cdata" is set;
// the flush before it finds an empty line, so the line keeps the indentation
// the element's start tag gave it, and only the blanks skipped differ. The
// end tag after it returns to the element's indentation either way.
TEST_F(HtmlPrintTest, IndentCdataSkipsTheIndentationsBlanks) {
    Set(OptIndent, 1);
    Build(Root(), "div(~{ a < b })");
    EXPECT_EQ(Print(), "<div>\n  <![CDATA[ a < b ]]>\n</div>\n");
    Set(OptIndentCdata, 1);
    EXPECT_EQ(Print(), "<div>\n  <![CDATA[a < b ]]>\n</div>\n");
}

TEST_F(HtmlPrintTest, XmlDeclarationPrintsItsAttributesInOrder) {
    Node* decl = Element(Root(), "xml", XmlDecl);
    decl->tag = nullptr;
    Attr(decl, "encoding", "utf-8");
    Attr(decl, "version", "1.0");
    Set(OptOutputEncoding, EncUtf8);
    Set(OptUppercaseAttributes, 1);
    EXPECT_EQ(Print(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n");
    EXPECT_TRUE(cfgBool(doc, OptUppercaseAttributes)) << "restored after the declaration";
}

// The declaration names the encoding the output is written in, whatever the
// input said; raw output writes the input's bytes and keeps its name.
TEST_F(HtmlPrintTest, XmlDeclarationNamesTheOutputEncoding) {
    Node* decl = Element(Root(), "xml", XmlDecl);
    decl->tag = nullptr;
    Attr(decl, "version", "1.0");
    Attr(decl, "encoding", "ISO-8859-1");
    const std::pair<EncodingId, const char*> cases[] = {
        {EncUtf8, "utf-8"}, {EncLatin1, "ISO-8859-1"}, {EncAscii, "us-ascii"}, {EncRaw, "ISO-8859-1"}};
    for (const auto& [encoding, name] : cases) {
        Set(OptOutputEncoding, encoding);
        EXPECT_EQ(Print(), "<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?>\n\n") << name;
    }
}

TEST_F(HtmlPrintTest, ProcessingInstructionGetsItsQuestionMarkWhenClosedOrInXml) {
    Build(Root(), "?php{ echo 1; }");
    EXPECT_EQ(Print(), "<?php echo 1; >\n\n");
    Root()->firstChild->closed = true;
    EXPECT_EQ(Print(), "<?php echo 1; ?>\n\n");
    Root()->firstChild->closed = false;
    Set(OptOutputXhtml, 1);
    EXPECT_EQ(Print(), "<?php echo 1; ?>\n\n");
}

TEST_F(HtmlPrintTest, ServerBlocksAndSections) {
    EXPECT_EQ(PrintPage("%{= x %} #{ y } $php{ echo 1; } ~{ a < b } ^{if IE}"),
              "<%= x %%><# y #><? echo 1; ?>\n"
              "<![CDATA[ a < b ]]>\n"
              "<![if IE]>\n");
}

// Each block kind's wrapping follows its own option alone. Text inside a
// block has no wrap points of its own; what differs is whether the line may
// break at a wrap point before the block while the block is printed (here:
// when the newline inside the block ends the line).
TEST_F(HtmlPrintTest, WrapAspGovernsAspBlocksAndWrapJsteJsteBlocks) {
    struct Case {
        const char* block;
        uint32_t option;
    };
    const Case cases[] = {
        {"%{ aaa bbb ccc\\n}", OptWrapAsp},
        {"#{ aaa bbb ccc\\n}", OptWrapJste},
        {"$php{ aaa bbb ccc\\n}", OptWrapPhp},
    };
    Set(OptWrap, 16);
    for (const Case& c : cases) {
        Node* p = Element(Root(), "p");
        Build(p, std::string("{xx } ") + c.block + " { yy zz}");
        for (uint32_t id : {OptWrapAsp, OptWrapJste, OptWrapPhp}) Set(id, 1);
        std::string wrapped = Print(p);
        EXPECT_EQ(wrapped.substr(0, 6), "<p>xx\n") << c.block;
        // Switching the other two options off changes nothing.
        for (uint32_t id : {OptWrapAsp, OptWrapJste, OptWrapPhp})
            if (id != c.option) Set(id, 0);
        EXPECT_EQ(Print(p), wrapped) << c.block;
        // Switching its own option off keeps the block on the line it began.
        for (uint32_t id : {OptWrapAsp, OptWrapJste, OptWrapPhp}) Set(id, id != c.option);
        std::string whole = Print(p);
        EXPECT_EQ(whole.substr(0, 9), "<p>xx <" + std::string(1, whole[7]) + " ") << c.block << whole;
        EXPECT_EQ(cfg(doc, OptWrap), 16u) << "wrapping resumed";
        UnlinkNode(p);
        ReleaseNodeChain(doc, p);
    }
}

// ---- Body only and depth ------------------------------------------------------

TEST_F(HtmlPrintTest, PrintBodyPrintsOnlyTheBodysChildren) {
    Build(Root(), "html(head(title({T})) body(p({a}) p({b})))");
    EXPECT_EQ(testing::CapturePrinted(doc, EncUtf8, [&] { PrintBody(doc); }), "<p>a</p>\n<p>b</p>\n\n");
}

TEST_F(HtmlPrintTest, AVeryDeepTreePrintsWithoutRecursion) {
    const int depth = 200000;
    Node* parent = Root();
    for (int i = 0; i < depth; ++i) parent = Element(parent, "span");
    Text(parent, "x");
    std::string expected;
    for (int i = 0; i < depth; ++i) expected += "<span>";
    expected += "x";
    for (int i = 0; i < depth; ++i) expected += "</span>";
    Set(OptWrap, 0);
    ApplyOptionImplications(doc);
    EXPECT_EQ(Print(), expected + "\n");
}

// ---- A whole page, checked against a reviewed fixture ---------------------------

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(PLUME_TEST_DATA) + "/pprint/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(HtmlPrintTest, WholePageIndentedAndWrapped) {
    std::string notation = ReadFixture("page.tree");
    ASSERT_FALSE(notation.empty());
    Set(OptIndent, 2);
    Set(OptWrap, 68);
    EXPECT_EQ(PrintPage(notation), ReadFixture("page-indent-auto.html"));
}

// ---- Bulk paths against the character-by-character path ----------------------
//
// PrintText and PrintAttrValue append runs of plain ASCII in bulk. These
// tests print the same text through the loops the printer ran before, one
// character at a time through CheckWrapIndent and PrintChar, and expect the
// same bytes: across wrap points, the width, lines with nowhere to break,
// escapes, non-ASCII, tabs, control characters, line ends, the growth of the
// line block, every print mode and several output encodings.

constexpr uint32_t TextPlainMode = 0;
constexpr uint32_t TextPreMode = PrintMode::PrintPreformatted;
constexpr uint32_t TextNoWrapMode = PrintMode::PrintNoWrap;
constexpr uint32_t TextCommentMode = PrintMode::PrintComment;
constexpr uint32_t TextCDataMode = PrintMode::PrintCData;
constexpr uint32_t TextAttrMode = PrintMode::PrintAttrValue;

// The next character of text[i, end) and the bytes it takes, as the printer
// decodes it.
uint32_t DecodeOne(const char* text, uint32_t i, uint32_t end, Char* c) {
    *c = static_cast<uint8_t>(text[i]);
    if (*c < 0x80) return 1;
    uint32_t used = static_cast<uint32_t>(GetUtf8Char(text + i, c)) + 1;
    if (used > end - i) {
        *c = ReplacementChar;
        used = end - i;
    }
    return used;
}

bool IsBlankByte(char b) { return b == ' ' || b == '\t' || b == '\r'; }

void PrintTextByChar(Document* doc, uint32_t mode, uint32_t indent, const Node* node) {
    const char* text = doc->lexer->text;
    uint32_t start = node->textStart;
    uint32_t end = node->textEnd;
    bool literal = (mode & (PrintMode::PrintComment | PrintMode::PrintCData)) != 0;
    if (literal) {
        uint32_t cut = end;
        while (cut > start && IsBlankByte(text[cut - 1])) --cut;
        if (node->type == TextNode && cut > start && text[cut - 1] == '\n') end = cut;
        if (CarriesBufferText(node)) {
            for (uint32_t skipped = 0; start < end && skipped < indent && IsBlankByte(text[start]); ++skipped) ++start;
        }
    }
    for (uint32_t i = start; i < end;) {
        CheckWrapIndent(doc, indent);
        Char c;
        i += DecodeOne(text, i, end, &c);
        if (c == '\n') {
            FlushLine(doc, indent);
            if (literal) {
                for (uint32_t skipped = 0; i < end && skipped < indent && IsBlankByte(text[i]); ++skipped) ++i;
            }
        } else {
            PrintChar(doc, c, mode);
        }
    }
}

void PrintAttrValueByChar(Document* doc, uint32_t indent, const char* value, Char quote, bool wrappable,
                          bool scriptAttr) {
    PrintBuffer* pb = &doc->printBuffer;
    uint32_t mode = PrintMode::PrintAttrValue | (wrappable ? 0 : PrintMode::PrintPreformatted);
    if ((value[0] == '<' && (value[1] == '%' || value[1] == '@')) || std::strncmp(value, "<?php", 5) == 0)
        mode |= PrintMode::PrintCData;
    if (quote == 0) quote = '"';
    AppendChar(pb, '=');
    if (!(cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml))) {
        MarkWrapPoint(doc, indent);
        CheckWrapIndent(doc, indent);
    }
    AppendChar(pb, quote);
    BeginAttrValue(pb);
    ClearStringStart(pb);
    bool quoteMarks = cfgBool(doc, OptQuoteMarks);
    bool trackLiterals = scriptAttr && cfgBool(doc, OptWrapScriptLiterals);
    bool literalAttrs = cfgBool(doc, OptLiteralAttributes);
    uint32_t end = static_cast<uint32_t>(std::strlen(value));
    for (uint32_t i = 0; i < end;) {
        Char c = static_cast<uint8_t>(value[i]);
        const IndentState& slot = pb->indents[pb->indentSlot];
        int32_t stringStart = slot.stringStart;
        if (wrappable) {
            if (c == ' ') MarkAttrWrapPoint(doc, indent, slot.attrValueStart, stringStart);
            uint32_t current = pb->indents[0].spaces < 0 ? 0u : static_cast<uint32_t>(pb->indents[0].spaces);
            if (pb->wrapAt > 0 && static_cast<uint64_t>(current) + pb->lineLength >= cfg(doc, OptWrap))
                WrapAttrValueLine(doc);
        }
        if (c == quote) {
            AppendText(pb, quote == '"' ? "&quot;" : "&#39;");
            ++i;
        } else if (c == '"' || c == '\'') {
            if (c == '"') AppendText(pb, quoteMarks ? "&quot;" : "\"");
            else AppendText(pb, quoteMarks ? "&#39;" : "'");
            if (trackLiterals) ToggleStringStart(pb);
            ++i;
        } else {
            i += DecodeOne(value, i, end, &c);
            if (c == '\n') FlushLine(doc, (stringStart >= 0 || literalAttrs) ? 0 : indent);
            else PrintChar(doc, c, mode);
        }
    }
    EndAttrValue(pb);
    ClearStringStart(pb);
    AppendChar(pb, quote);
}

class BulkPrintTest : public HtmlPrintTest {
protected:
    // What `print` writes from a fresh print buffer whose line starts with
    // `lead` at indentation `spaces` (-1: not set), up to a final flush.
    template <class F>
    std::string Capture(const char* lead, int32_t spaces, F print) {
        FreePrintBuffer(doc);
        return testing::CapturePrinted(doc, static_cast<EncodingId>(cfg(doc, OptOutputEncoding)), [&] {
            doc->printBuffer.indents[0].spaces = spaces;
            AppendText(&doc->printBuffer, lead);
            print();
        });
    }
};

std::string LongWords(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += (i % 7 == 6) ? "seventh " : "word ";
    return s + "end";
}

const char* const BulkTexts[] = {
    "aaaa bbbb cccc dddd eeee ffff gggg",
    "averyveryverylongwordwithoutanyspacesatall and then some words",
    "x <b> & \"q\" 'a' y\tz caf\xC3\xA9 \xE2\x82\xAC end",
    "ctl\x01 del\x7F nb\xC2\xA0sp  two  spaces",
    "line one\nline two is longer than the width\n  indented\n\tx",
    "trunc\xE2\x82",
};

const uint32_t BulkEncodings[] = {EncUtf8, EncAscii, EncLatin1, EncUtf16le, EncWin1252};

// The name of a known element that carries its tag's own text is copied
// from a form made once per tag, and an attribute's name that is its row's
// from that row's form: the tags must read as the names do, in either case,
// with the line's block about to fill or grow, and a name that only looks
// like its tag's or row's (a copy, another spelling) prints as it is.
TEST_F(BulkPrintTest, KnownNamesPrintAsTheirOwnText) {
    Set(OptWrap, 100000);
    const std::string leads[] = {"<p>", std::string(236, 'x'), std::string(253, 'x'), std::string(254, 'x')};
    const auto upperCase = [](std::string t) {
        for (char& ch : t)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        return t;
    };
    for (const TagDef* row = GetTagTable() + 1; row->name != nullptr; ++row) {
        Node* borrowed = CreateNode(doc, doc->lexer);
        borrowed->type = StartTag;
        borrowed->tag = row;
        BorrowElementName(doc, borrowed, row->name);
        Node* copied = CreateNode(doc, doc->lexer);
        copied->type = StartTag;
        copied->tag = row;
        SetElementName(doc, copied, row->name);
        for (bool upper : {false, true}) {
            Set(OptUppercaseTags, upper);
            const std::string name = upper ? upperCase(row->name) : std::string(row->name);
            for (const std::string& lead : leads) {
                for (Node* node : {borrowed, copied}) {
                    const std::string got = Capture(lead.c_str(), -1, [&] {
                        PrintStartTag(doc, TextPreMode, 0, node);
                        WriteEndTag(doc, 0, 0, node);
                    });
                    ASSERT_EQ(got, lead + "<" + name + "></" + name + ">\n")
                        << row->name << (node == borrowed ? " borrowed" : " copied") << " after " << lead.size();
                }
            }
        }
        ReleaseNodeChain(doc, borrowed);
        ReleaseNodeChain(doc, copied);
    }
    Set(OptUppercaseTags, false);

    Node* a = Element(Root(), "a");
    Attr(a, "href", "x");
    AttrValue* respelled = Attr(a, "title", "y");
    DocFree(doc, respelled->name);
    respelled->name = DupText(doc, "TiTle");  // its row stays that of "title"
    Attr(a, "data-thing", "z");                // no row
    for (bool upper : {false, true}) {
        Set(OptUppercaseAttributes, upper);
        for (const std::string& lead : leads) {
            const std::string got = Capture(lead.c_str(), -1, [&] { PrintStartTag(doc, TextPreMode, 0, a); });
            const std::string want = upper ? "<a HREF=\"x\" TITLE=\"y\" DATA-THING=\"z\">"
                                           : "<a href=\"x\" TiTle=\"y\" data-thing=\"z\">";
            ASSERT_EQ(got, lead + want + "\n") << "upper " << upper << " after " << lead.size();
        }
    }
}

TEST_F(BulkPrintTest, TextPrintsAsCharacterByCharacter) {
    std::vector<Node*> nodes;
    for (const char* t : BulkTexts) nodes.push_back(Text(Root(), t));
    nodes.push_back(Text(Root(), LongWords(80)));  // grows the line block
    const uint32_t modes[] = {TextPlainMode, TextPreMode, TextNoWrapMode, TextPreMode | TextNoWrapMode,
                              TextCommentMode, TextCDataMode, TextAttrMode};
    const uint32_t widths[] = {1, 7, 12, 30, 2147483647u};
    for (uint32_t encoding : BulkEncodings) {
        Set(OptOutputEncoding, encoding);
        for (uint32_t width : widths) {
            Set(OptWrap, width);
            for (uint32_t mode : modes) {
                for (uint32_t indent : {0u, 3u}) {
                    for (size_t n = 0; n < nodes.size(); ++n) {
                        const Node* node = nodes[n];
                        for (int32_t spaces : {-1, 2}) {
                            std::string bulk = Capture("<p>", spaces, [&] { PrintText(doc, mode, indent, nodes[n]); });
                            std::string byChar =
                                Capture("<p>", spaces, [&] { PrintTextByChar(doc, mode, indent, node); });
                            ASSERT_EQ(bulk, byChar) << "text " << n << " encoding " << encoding << " width " << width
                                                    << " mode " << mode << " indent " << indent << " spaces "
                                                    << spaces;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(BulkPrintTest, AttributeValuesPrintAsCharacterByCharacter) {
    const std::string long_value = LongWords(70);
    const char* const values[] = {
        "plain",
        "a b c d e f g h i j k l m n o p",
        "http://example.org/a/very/long/path/without/spaces/index.html?x=1&y=2",
        "say \"hi\" and 'bye' now <b> &amp;",
        "f('one two', \"three four\") + g('five six seven')",
        "caf\xC3\xA9 \xE2\x82\xAC\tx\x01y",
        "first line\nsecond line of the value",
        "<% server code here %>",
        "<?php echo 'x y z'; ?>",
        "",
        long_value.c_str(),
    };
    const uint32_t widths[] = {1, 9, 20, 45, 2147483647u};
    for (uint32_t encoding : {uint32_t{EncUtf8}, uint32_t{EncAscii}, uint32_t{EncLatin1}}) {
        Set(OptOutputEncoding, encoding);
        for (bool options : {false, true}) {
            Set(OptQuoteMarks, options);
            Set(OptWrapScriptLiterals, options);
            Set(OptLiteralAttributes, options);
            for (uint32_t width : widths) {
                Set(OptWrap, width);
                for (const char* value : values) {
                    for (Char quote : {Char{'"'}, Char{'\''}, Char{0}}) {
                        for (int flags = 0; flags < 4; ++flags) {
                            const bool wrappable = (flags & 1) != 0;
                            const bool script = (flags & 2) != 0;
                            for (uint32_t indent : {0u, 4u}) {
                                std::string bulk = Capture("<a href", static_cast<int32_t>(indent), [&] {
                                    PrintAttrValue(doc, indent, value, quote, wrappable, script);
                                });
                                std::string byChar = Capture("<a href", static_cast<int32_t>(indent), [&] {
                                    PrintAttrValueByChar(doc, indent, value, quote, wrappable, script);
                                });
                                ASSERT_EQ(bulk, byChar)
                                    << "value \"" << value << "\" encoding " << encoding << " options " << options
                                    << " width " << width << " quote " << quote << " wrappable " << wrappable
                                    << " script " << script << " indent " << indent;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace plume
