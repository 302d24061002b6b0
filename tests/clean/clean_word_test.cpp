// Word 2000 and 2003 clean-up: recognising Word pages, conditional sections,
// stripping Word markup into plain lists and preformatted blocks, the tree
// dump and the Word 2003 paragraph pass (small Word-like pages in, output
// out).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>
#include <plume/trace.h>

#include "clean/clean.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "page_run.h"
#include "parser/parser.h"
#include "report_capture.h"
#include "dict/tags.h"

namespace plume {
namespace {

using testing::DocumentTest;
using Opt = testing::OptionByKey;

// The head and body of a page that declares the Office namespace.
std::string WordPage(const std::string& body) {
    // The body is wrapped as given, so a case can hold unclosed or conditional markup. The
    // namespace on html is what lets the stripping run; no generator meta is added, so pages built
    // here are told apart by the namespace alone.
    return "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><title>t</title></head><body>" +
           body + "</body></html>";
}

// Tests go in through Run when they compare printed output, or through Parse when they need the
// tree itself. Both turn word-2000 on, so a test of another option still has it set.
class WordTest : public DocumentTest {
protected:
    std::vector<std::string> reports;
    // Holds the address of reports, so it must stay declared after it: members are destroyed in
    // reverse order, and the collector then goes before the vector it points to.
    testing::CollectMessages collecting{&reports};

    void TearDown() override {
        // The flags are set without naming a Document, so they would carry over into the next test
        // if a failed assertion left a test before its own reset.
        SetTraceFlags(0);
        DocumentTest::TearDown();
    }

    // Parses as a Word 2000 page.
    void Parse(Document* d, const std::string& html, const std::vector<Opt>& options) {
        // The test's own options are appended after this one, so they reach ParsePage later in the
        // list.
        std::vector<Opt> all = {{"word-2000", "yes"}};
        all.insert(all.end(), options.begin(), options.end());
        testing::ParsePage(d, html, all);
    }

    // The body's content after the whole pipeline.
    std::string Run(Document* d, const std::string& html, const std::vector<Opt>& options = {}) {
        // Limits the output to what stands inside the body, so the expected texts need no doctype,
        // head or html tags although whole pages are parsed.
        SetOptionByKeyText(d, "show-body-only", "yes");
        Parse(d, html, options);
        return testing::WithoutFinalBlankLine(testing::CleanAndSave(d));
    }
    std::string Run(const std::string& html, const std::vector<Opt>& options = {}) {
        return Run(doc, html, options);
    }
    size_t Reported(const std::string& part) const { return testing::CountContaining(reports, part); }
};

// Either mark is enough by itself: an Office namespace on html, or a generator meta whose content
// starts with Microsoft. Case matters in neither the meta's name nor its content, and the same
// content under the name author does not count.
TEST_F(WordTest, RecognisesWordPages) {
    struct Case {
        const char* page;
        bool word;
    } cases[] = {
        {"<html xmlns:o=\"urn:o\"><head><title>t</title></head><body><p>x</p></body></html>", true},
        {"<html><head><meta name=generator content=\"microsoft word 9\"><title>t</title></head><p>x", true},
        {"<html><head><meta name=GENERATOR content=\"Microsoft FrontPage\"><title>t</title></head><p>x", true},
        {"<html><head><meta name=generator content=\"Plume\"><title>t</title></head><p>x", false},
        {"<html><head><meta name=author content=\"Microsoft\"><title>t</title></head><p>x", false},
        {"<p>x", false},
    };
    for (const Case& c : cases) {
        Document* d = NewDocument();
        // Only parsed, not cleaned: the question is put to the tree while the namespace and the
        // meta are still in it.
        Parse(d, c.page, {});
        EXPECT_EQ(LooksLikeWord2000(d), c.word) << c.page;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

// The body is wrapped by WordPage before the run, and output is the complete printed text,
// compared exactly, line breaks included.
struct PageCase {
    const char* name;
    std::string body;
    std::vector<Opt> options;
    const char* output;
};

// Conditional sections: for !vml only the markers go and g stays, while other conditions lose
// their content up to the matching endif. In the nested case the first endif closes y and the
// second closes x, leaving "ae". A block with no endif ends with its parent, so the next paragraph
// survives. A supportEmptyParas block in a cell turns into one no-break space whatever it held (x
// is replaced too), but outside a table it vanishes.
TEST_F(WordTest, StripsWordMarkup) {
    // Neighbouring paragraphs of one kind share a list or a pre, and a change of kind starts a new
    // one: three bullets, a number and an mso-list style give ul, ol, ul. A pre by margins needs
    // both top and bottom at zero in whatever unit, so 0.5in stays a paragraph. Code paragraphs
    // get plain spaces for no-break ones, and the class must be the whole word: Code2 is kept as
    // it is. Width is dropped from a cell but kept on a table.
    const PageCase cases[] = {
        {"vml section alone, conditional block whole",
         "<p>a<![if gte vml 1]>b<![endif]>c</p><p>f<![if !vml]>g<![endif]>h</p>", {},
         "<p>ac</p>\n<p>fgh</p>\n"},
        {"nested blocks end at their own endif", "<p>a<![if x]>b<![if y]>c<![endif]>d<![endif]>e</p>", {},
         "<p>ae</p>\n"},
        {"block without endif takes the rest", "<p>a<![if x]>b</p><p>c</p>", {}, "<p>a</p>\n<p>c</p>\n"},
        {"empty paragraph marker in a cell",
         "<table><tr><td>c<![if !supportEmptyParas]>&nbsp;<![endif]></td><td>d<![if "
         "!supportEmptyParas]>x<![endif]>e</td></tr></table><p>p<![if !supportEmptyParas]>&nbsp;<![endif]></p>",
         {},
         "<table>\n<tr>\n<td>c&nbsp;</td>\n<td>d&nbsp;e</td>\n</tr>\n</table>\n<p>p</p>\n"},
        {"list paragraphs",
         "<p class=MsoListBullet>1</p><p class=MsoListBullet>2</p><p class=msolistbullet>3</p>"
         "<p class=MsoListNumber>4</p><p style='mso-list:l0 level1 lfo1'>5</p>",
         {},
         // The list class is recognised in any case, but only "Mso" itself
         // marks a class for removal.
         "<ul>\n<li>1</li>\n<li>2</li>\n<li class=\"msolistbullet\">3</li>\n</ul>\n<ol>\n<li>4</li>\n</ol>\n"
         "<ul>\n<li>5</li>\n</ul>\n"},
        {"zero margins make one pre",
         "<p style='margin-top: 0in; margin-bottom: 0in'>one</p><p style='MARGIN-TOP: 0; margin-bottom: 0pt'>two</p>"
         "<p style='margin-top: 0.5in; margin-bottom: 0in'>three</p>",
         {}, "<pre>\none\ntwo\n</pre>\n<p>three</p>\n"},
        {"a list does not continue past a pre",
         "<p class=MsoListBullet>1</p><p style='margin-top: 0in; margin-bottom: 0in'>pre</p>"
         "<p class=MsoListBullet>2</p>",
         {}, "<ul>\n<li>1</li>\n</ul>\n<pre>\npre\n</pre>\n<ul>\n<li>2</li>\n</ul>\n"},
        {"code paragraphs", "<p class=Code>a&nbsp;b</p><p class=code>c&nbsp;&nbsp;d</p><p>e</p>", {},
         "<pre>\na b\nc  d\n</pre>\n<p>e</p>\n"},
        {"attributes",
         "<p class=MsoNormal style='color: red' lang=EN-US>a</p><p class=Code2>b</p><p class=mso>c</p>"
         "<table width=200 x:num=1><tr height=2><td width=100 v:ext=x class=MsoTable>d</td></tr></table>",
         {},
         "<p>a</p>\n<p class=\"Code2\">b</p>\n<p class=\"mso\">c</p>\n<table width=\"200\">\n<tr>\n"
         "<td>d</td>\n</tr>\n</table>\n"},
        {"spans, fonts and o:p go, their content stays",
         "<p><span style='font-size:10pt'>a<font face=Arial>b</font></span><o:p>c</o:p><o:p></o:p></p>", {},
         "<p>abc</p>\n"},
        {"paragraph of one no-break space", "<p>x</p><p class=MsoNormal>&nbsp;</p><p>y</p>", {},
         "<p>x</p>\n&nbsp;\n<p>y</p>\n"},
        {"empty paragraphs", "<p>x</p><p></p><p>y</p>", {{"drop-empty-paras", "yes"}}, "<p>x</p>\n<p>y</p>\n"},
    };
    for (const PageCase& c : cases) {
        Document* d = NewDocument();
        // A Document of its own for each case keeps options such as drop-empty-paras from reaching
        // the cases after it.
        EXPECT_EQ(Run(d, WordPage(c.body), c.options), c.output) << c.name;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

TEST_F(WordTest, ReportsEachParagraphReplaced) {
    Run(WordPage("<p class=MsoListBullet>1</p><p class=MsoListBullet>2</p>"
                 "<p style='margin-top: 0in; margin-bottom: 0in'>pre</p>"));
    // Counted by paragraph, not by list: the two bullets end up in one ul and still give two
    // messages.
    EXPECT_EQ(Reported("replacing unexpected <p> by <li>"), 2u);
    EXPECT_EQ(Reported("replacing unexpected <p> by <pre>"), 1u);
}

TEST_F(WordTest, HeadMarkupGoes) {
    std::string page =
        "<html xmlns:o=\"urn:o\"><head><meta name=Generator content=\"Microsoft Word 9\">"
        "<link rel=File-List href=\"f.xml\"><link rel=Edit-Time-Data href=\"e.mso\"><link rel=stylesheet href=s.css>"
        "<style>p.MsoNormal {margin:0}</style><!--[if gte mso 9]><xml>x</xml><![endif]--><title>t</title></head>"
        "<body lang=EN-US><p>x</p></body></html>";
    Parse(doc, page, {});
    // Called without saving, so the checks below read the repaired tree directly.
    EXPECT_GE(CleanAndRepair(doc), 0);
    Node* head = FindHeadElement(doc);
    ASSERT_NE(head, nullptr);
    std::string left;
    // A node without an element name adds "?", so a conditional comment left in the head would
    // show in the string as well as a left-over meta or style.
    for (Node* n = head->firstChild; n; n = n->next) left += std::string(n->elementName ? n->elementName : "?") + " ";
    EXPECT_EQ(left, "link title ");
    // A null list means that nothing at all is left: xmlns:o has gone from html and lang from
    // body.
    EXPECT_EQ(FindHtmlElement(doc)->attributes, nullptr);
    EXPECT_EQ(FindBodyElement(doc)->attributes, nullptr);
}

// The generator meta alone gets a page recognised as Word's, but word-2000 then leaves its markup
// as it is. With bare on, the class and the style go even without the namespace.
TEST_F(WordTest, WithoutTheOfficeNamespaceNothingIsStripped) {
    std::string page =
        "<html><head><meta name=generator content=\"Microsoft Word\"><title>t</title></head>"
        "<body><p class=MsoNormal style=\"color: red\">x</p></body></html>";
    EXPECT_EQ(Run(page), "<p class=\"MsoNormal\" style=\"color: red\">x</p>\n");
    Document* d = NewDocument();
    EXPECT_EQ(Run(d, page, {{"bare", "yes"}}), "<p>x</p>\n");
    ReleaseDocument(d);
    ForgetDocument(d);
}

TEST_F(WordTest, FixtureBecomesAPlainPage) {
    // The data directory is a string literal from the build, joined to the path at compile time.
    // Binary mode hands the parser the file's bytes with line ends unchanged.
    std::ifstream file(PLUME_TEST_DATA "/clean/word2000.html", std::ios::binary);
    // Stops here if the file cannot be opened; going on would compare the output of an empty page.
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    std::string out = Run(text.str());
    EXPECT_EQ(out,
              "<div class=\"Section1\">\n<p>Plain text</p>\n<ul>\n<li>First</li>\n<li>Second</li>\n"
              "<li>Third</li>\n</ul>\n<ol>\n<li>Counted</li>\n</ol>\n<pre>\ncode line one\ncode line two\n"
              "</pre>\n<p>not zero</p>\n<pre>\na b\nc  d\n</pre>\n&nbsp;\n<table>\n<tr>\n<td>cell&nbsp;</td>\n"
              "</tr>\n</table>\n<table width=\"200\">\n<tr>\n<td>x</td>\n</tr>\n</table>\n"
              "<p class=\"Keep\">kept class</p>\n</div>\n");
}

TEST_F(WordTest, TreeDumpOnlyWhileTraced) {
    const std::string page = WordPage("<p>a</p>");
    ::testing::internal::CaptureStdout();
    Run(page);
    // Reading the text also ends the capture, which has to happen before the second one can begin.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    Document* d = NewDocument();
    SetTraceFlags(TraceWordTree);
    ::testing::internal::CaptureStdout();
    Run(d, page);
    std::string dump = ::testing::internal::GetCapturedStdout();
    SetTraceFlags(0);
    // The letter tells how the walk got to the line: C down to a first child, N across to the next
    // sibling, E back up. The blanks after it grow by one with each level, so body, reached by N,
    // stands in the same column as head.
    EXPECT_EQ(dump,
              "Calling _test_show ...\n"
              "RootNode     = <=blank=>\n"
              " C  StartTag     = <html>\n"
              " C   StartTag     = <head>\n"
              " C    StartTag     = <title>\n"
              " C     TextNode     = <=t=>\n"
              " E    X\n"
              " E   X\n"
              " N   StartTag     = <body>\n"
              " C    StartTag     = <p>\n"
              " C     TextNode     = <=a=>\n"
              " E    X\n"
              " E   X\n"
              " E  X\n"
              " E X\n"
              " E X\n");
    ReleaseDocument(d);
    ForgetDocument(d);
}

// Word's attributes are unlinked where they stand among the kept ones: an
// element of very many attributes is stripped in one pass over them (each
// looked for from the head of the list, the time grew with the square of
// their number).
TEST_F(WordTest, AGreatManyAttributesAreStrippedInOnePass) {
    constexpr int kCount = 200000;
    // Word's at the head, one among the kept ones, and the second half with
    // Word's style last.
    std::string attrs, kept;
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        // Picks 0 and 1 at the head, 50000 alone among kept ones, and everything from 100000 on.
        // That leaves 99997 attributes to keep, and covers unlinking at the start, in the middle
        // and through to the end of the list.
        if (i < 2 || i == kCount / 4 || i >= kCount / 2) {
            // The number is part of each name, so no two attributes are duplicates that the parser
            // might drop or join.
            attrs += (i % 2 ? " v:b" : " x:a") + n + "=1";
        } else {
            attrs += " k" + n + "=1";
            kept += " k" + n + "=\"1\"";
        }
    }
    const std::string out =
        Run(WordPage("<p" + attrs + " style='color: red'>x</p>"), {{"show-warnings", "no"}});
    // Compared inside EXPECT_TRUE with a short prefix as the message, because EXPECT_EQ would
    // print both texts, about a megabyte each, on a failure.
    EXPECT_TRUE(out == "<p" + kept + ">x</p>\n") << out.substr(0, 80);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
}

// Far deeper than any parsed tree: the stripping keeps its own work stack.
TEST_F(WordTest, DeepTreesCostNoCallStack) {
    Parse(doc, WordPage("<p>x</p>"), {});
    Node* p = FindBodyElement(doc)->firstChild;
    ASSERT_TRUE(HasCleanTag(p, TagP));
    Node* text = p->firstChild;
    // The text is taken out first and put back at the innermost span, so that it has to come up
    // through every level.
    UnlinkNode(text);
    Node* parent = p;
    for (int i = 0; i < 200000; ++i) {
        Node* span = CreateImpliedElement(doc, TagSpan);
        InsertLastChild(parent, span);
        parent = span;
    }
    InsertLastChild(parent, text);
    // Called directly on the root, so that no other pass has to cope with the 200000 levels or
    // could remove the spans instead.
    StripWordMarkup(doc, doc->root);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    // First and last child being the same text shows that the whole chain of spans was unwrapped
    // and left nothing beside it.
    EXPECT_EQ(p->firstChild, text);
    EXPECT_EQ(p->lastChild, text);
}

// ---- Word 2003 -------------------------------------------------------------------

TEST_F(WordTest, Word2003NeedsBare) {
    Parse(doc, "<p>a</p><p>b</p>", {});
    ::testing::internal::CaptureStdout();
    // Tracing is on so that the empty capture below proves the pass turned back before its first
    // trace line, not merely that it changed nothing.
    SetTraceFlags(TraceWord2003);
    EXPECT_EQ(CleanWord2003(doc, doc->root), 0);
    SetTraceFlags(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(WordTest, Word2003DropsBlankParagraphsAndJoinsTheRest) {
    // Both kinds of blank are here, a no-break space and an ordinary one, along with a paragraph
    // of mixed content and one inside a div.
    Parse(doc, "<p>a</p><p>&nbsp;</p><p>b</p><p>c<i>d</i></p><p> </p><div><p>e</p></div>", {{"bare", "yes"}});
    Node* body = FindBodyElement(doc);
    ASSERT_NE(body, nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CleanWord2003(doc, doc->root), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    // b follows a blank paragraph and stays; "c" (its first child) joins b
    // after a break, the rest stays where the paragraph was.
    std::string shape;
    for (Node* n = body->firstChild; n; n = n->next) {
        shape += n->elementName ? std::string("<") + n->elementName.get() + ">" : std::string("text");
        shape += "(";
        // The comma puts both appends into the loop body, so each child adds its name and then a
        // blank.
        for (Node* c = n->firstChild; c; c = c->next) shape += c->elementName ? c->elementName : "text", shape += " ";
        shape += ") ";
    }
    // Neither blank paragraph leaves a trace. The i, second child of the third paragraph, now
    // stands directly in the body, and the paragraph in the div is not joined to those outside it.
    EXPECT_EQ(shape, "<p>(text ) <p>(text br text ) <i>(text ) <div>(p ) ");
}

// An Allocator that answers no request: the paragraph table cannot be had,
// the pass answers 0 and leaves the tree as it was.
TEST_F(WordTest, Word2003WithoutMemoryForTheTableChangesNothing) {
    Parse(doc, "<p>a</p><p>&nbsp;</p><p>b</p><p>c</p>", {{"bare", "yes"}});
    // Requests for new or resized memory get null and frees are ignored. The last entry throws, so
    // a pass that treated the refusal as fatal would fail the test instead of answering 0.
    static const AllocatorVtbl refusing = {
        [](Allocator*, size_t) -> void* { return nullptr; },
        [](Allocator*, void*, size_t) -> void* { return nullptr; },
        [](Allocator*, void*) {},
        [](Allocator*, const char* message) { throw testing::AllocatorPanic(message); },
    };
    Allocator none{&refusing};
    Node* body = FindBodyElement(doc);
    ASSERT_NE(body, nullptr);
    Allocator* own = doc->allocator;
    // Swapped in only after parsing, which needs real memory, and taken out right after the call:
    // the tree came from the document's own allocator and must be released through it.
    doc->allocator = &none;
    const int answer = CleanWord2003(doc, doc->root);
    doc->allocator = own;
    EXPECT_EQ(answer, 0);
    size_t paragraphs = 0;
    // NodeHasTag counts as 0 or 1 here. All four must remain, the blank one included; a pass that
    // had begun its work would leave fewer.
    for (Node* n = body->firstChild; n; n = n->next) paragraphs += NodeHasTag(n, TagP);
    EXPECT_EQ(paragraphs, 4u);
}

TEST_F(WordTest, Word2003TraceLines) {
    Parse(doc, "<p>a</p>", {{"bare", "yes"}});
    // Set after the parse, so that the capture holds lines of this pass alone.
    SetTraceFlags(TraceWord2003);
    ::testing::internal::CaptureStdout();
    // Started at the body, so the listing begins there and not at the root.
    CleanWord2003(doc, FindBodyElement(doc));
    std::string trace = ::testing::internal::GetCapturedStdout();
    SetTraceFlags(0);
    // The tree is walked twice, first to count the paragraphs and then to fill the table, which is
    // why the same three nodes are listed under both headings before the joining begins.
    EXPECT_EQ(trace,
              "Calling Clean2003_CountParas ...\n"
              "StartTag     = <body>\nStartTag     = <p>\nTextNode     = <=a=>\n"
              "Calling Clean2003_SetParas ...\n"
              "StartTag     = <body>\nStartTag     = <p>\nTextNode     = <=a=>\n"
              "Calling CleanWord2003 ...\n");
}

}  // namespace
}  // namespace plume
