// Structural repairs: logical emphasis, objects in the head, the charset of
// a Content-Type meta, name/id and lang/xml:lang agreement, and the repairs
// made at saving (page in, output out).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/query.h>

#include "clean/clean.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "page_run.h"
#include "parser/parser.h"
#include "report_capture.h"
#include "dict/tags.h"
#include "tree_dump.h"

namespace plume {

namespace {

using testing::DocumentTest;
using Opt = testing::OptionByKey;

// Run parses a page under the given options, cleans and saves it, and answers the saved text; the
// tree stays in the document for tests that look at nodes. Messages gather in reports, which Run
// does not clear.
class RepairTest : public DocumentTest {
protected:
    // Declared before collecting, which is handed its address: members are built in this order and
    // destroyed in reverse, so the list outlives its user.
    std::vector<std::string> reports;
    testing::CollectMessages collecting{&reports};

    std::string Run(Document* d, const std::string& html, const std::vector<Opt>& options) {
        testing::ParsePage(d, html, options);
        return testing::WithoutFinalBlankLine(testing::CleanAndSave(d));
    }
    std::string Run(const std::string& html, const std::vector<Opt>& options = {}) {
        return Run(doc, html, options);
    }
    bool Reported(const std::string& part) const { return testing::CountContaining(reports, part) > 0; }
};

struct PageCase {
    const char* name;
    const char* input;
    std::vector<Opt> options;
    const char* output;  // "show-body-only" output
};

// The first four rows save one page under different options, so a difference between their outputs
// comes from the options. ASCII output cannot hold the punctuation itself: the dash is written as
// &#8212; unless bare, or clean with ascii-chars, turns it into a hyphen.
TEST_F(RepairTest, SaveTimeRepairsAndEmphasis) {
    const char* page =
        "<p>a&mdash;b&nbsp;c &#x2018;q&#x2019; &#x201E;d&#x201D;</p><pre>x&nbsp;y</pre>"
        "<![CDATA[a<b]]><!-- c --><p>w<wbr>x</p>";
    const std::vector<Opt> ascii = {{"show-body-only", "yes"}, {"output-encoding", "ascii"}};
    auto with = [&](std::vector<Opt> more) {
        std::vector<Opt> all = ascii;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // In all four page rows the no-break space inside pre becomes a plain one; in the paragraph
    // only bare replaces it. The word break turns into a space only in the row with clean.
    const PageCase cases[] = {
        {"defaults: nbsp plain only in pre", page, ascii,
         "<p>a&#8212;b&nbsp;c &#8216;q&#8217; &#8222;d&#8221;</p>\n<pre>\nx y\n</pre>\n<![CDATA[a<b]]>\n"
         "<!-- c -->\n<p>w<wbr>x</p>\n"},
        {"bare: punctuation and every nbsp", page, with({{"bare", "yes"}}),
         "<p>a-b c 'q' \"d\"</p>\n<pre>\nx y\n</pre>\n<![CDATA[a<b]]>\n<!-- c -->\n<p>w<wbr>x</p>\n"},
        {"escape-cdata and hide-comments", page, with({{"escape-cdata", "yes"}, {"hide-comments", "yes"}}),
         "<p>a&#8212;b&nbsp;c &#8216;q&#8217; &#8222;d&#8221;</p>\n<pre>\nx y\n</pre>\na&lt;b\n<p>w<wbr>x</p>\n"},
        {"clean with ascii-chars", page, with({{"clean", "yes"}, {"ascii-chars", "yes"}}),
         "<p>a-b&nbsp;c 'q' \"d\"</p>\n<pre>\nx y\n</pre>\n<![CDATA[a<b]]>\n<!-- c -->\n<p>w x</p>\n"},
        {"logical emphasis", "<p><b>x <i>y</i></b></p>", with({{"logical-emphasis", "yes"}}),
         "<p><strong>x <em>y</em></strong></p>\n"},
        {"no logical emphasis", "<p><b>x <i>y</i></b></p>", ascii, "<p><b>x <i>y</i></b></p>\n"},
    };
    for (const PageCase& c : cases) {
        Document* d = NewDocument();
        EXPECT_EQ(Run(d, c.input, c.options), c.output) << c.name;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

TEST_F(RepairTest, ContentTypeMetaNamesTheOutputEncoding) {
    // Only an existing charset is rewritten: "text/html" gains none. In the third row the leading
    // spaces and the empty part between the two semicolons go, while b after the charset stays.
    // With raw and iso2022 the content is left as it was.
    struct Case {
        const char* encoding;
        const char* content;
        const char* after;
    } cases[] = {
        {"utf8", "text/html; charset=iso-8859-1", "text/html; charset=utf-8"},
        {"utf8", "text/html; CHARSET=latin1", "text/html; charset=utf-8"},
        {"latin1", "  text/html;; charset=x ; b", "text/html; charset=iso-8859-1; b"},
        {"utf8", "text/html", "text/html"},
        {"raw", "text/html; charset=iso-8859-1", "text/html; charset=iso-8859-1"},
        {"iso2022", "text/html; charset=x", "text/html; charset=x"},
    };
    for (const Case& c : cases) {
        Document* d = NewDocument();
        std::string page = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"") + c.content +
                           "\"><title>t</title></head><body><p>x</p></body></html>";
        Run(d, page, {{"output-encoding", c.encoding}});
        Node* meta = FindHeadElement(d)->firstChild;
        ASSERT_TRUE(NodeHasTag(meta, TagMeta));
        EXPECT_STREQ(NodeAttrByName(meta, "content")->value, c.after) << c.encoding << ": " << c.content;
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

// A page with characters beyond ASCII, written in UTF-8 without saying so,
// would be read by a browser in its own guess of the encoding.
TEST_F(RepairTest, UndeclaredEncodingIsDeclaredUnderTheHtml5Profile) {
    struct Case {
        const char* name;
        const char* head;
        const char* body;
        std::vector<Opt> options;
        bool added;
    } cases[] = {
        {"text beyond ASCII", "", "<p>caf\xC3\xA9</p>", {{"html5", "yes"}}, true},
        {"a reference read as such", "", "<p>&Gopf;</p>", {{"html5", "yes"}}, true},
        {"only an attribute", "", "<p title=\"\xC3\xA9\">x</p>", {{"html5", "yes"}}, true},
        {"ASCII only", "", "<p>x</p>", {{"html5", "yes"}}, false},
        {"declared already", "<meta charset=\"utf-8\">", "<p>\xC3\xA9</p>", {{"html5", "yes"}}, false},
        {"declared by content type", "<meta http-equiv=\"Content-Type\" content=\"text/html\">", "<p>\xC3\xA9</p>",
         {{"html5", "yes"}}, false},
        {"ASCII output writes references", "", "<p>\xC3\xA9</p>", {{"html5", "yes"}, {"output-encoding", "ascii"}},
         false},
        {"without the profile", "", "<p>\xC3\xA9</p>", {{"html5", "no"}}, false},
    };
    for (Case& c : cases) {
        Document* d = NewDocument();
        c.options.push_back({"input-encoding", "utf8"});
        // A row with html5 alone has two options by now and is given UTF-8 output; the ASCII row
        // already has three and keeps its own encoding.
        if (c.options.size() < 3) c.options.push_back({"output-encoding", "utf8"});
        Run(d, std::string("<!DOCTYPE html><html><head>") + c.head + "<title>t</title></head><body>" + c.body +
                   "</body></html>",
            c.options);
        // The declaration stands first, and once: the page's own or the added one.
        int metas = 0;
        for (Node* n = FindHeadElement(d)->firstChild; n; n = n->next) metas += NodeHasTag(n, TagMeta);
        // The condition groups as (c.added || *c.head) ? 1 : 0. A row whose head text is not empty
        // brings its own meta, so one is expected there too.
        EXPECT_EQ(metas, c.added || *c.head ? 1 : 0) << c.name;
        Node* first = FindHeadElement(d)->firstChild;
        // Stays null if the title comes first, which is what an added declaration placed too late
        // would give.
        const AttrValue* charset = NodeHasTag(first, TagMeta) ? NodeAttrByName(first, "charset") : nullptr;
        if (c.added) {
            ASSERT_NE(charset, nullptr) << c.name;
            EXPECT_STREQ(charset->value, "utf-8") << c.name;
        }
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

TEST_F(RepairTest, AnchorNamesAndIds) {
    // The first anchor gets an id equal to its name, the last a name equal to its id. "1x" starts
    // with a digit and is not copied, and the img keeps its two different values; these two cases
    // are reported.
    std::string out =
        Run("<p><a name=top>t</a><a name=\"1x\">u</a><img name=x id=y src=a alt=b><a id=z>v</a></p>",
            {{"show-body-only", "yes"}});
    EXPECT_EQ(out,
              "<p><a name=\"top\" id=\"top\">t</a><a name=\"1x\">u</a><img name=\"x\" id=\"y\" src=\"a\" "
              "alt=\"b\"><a id=\"z\" name=\"z\">v</a></p>\n");
    EXPECT_TRUE(Reported("<a> cannot copy name attribute to id"));
    EXPECT_TRUE(Reported("<img> id and name attribute value mismatch"));
}

TEST_F(RepairTest, IdIsNotCopiedWhereTheVersionsLackIt) {
    Run("<p><a name=top>t</a></p>");
    Node* a = FindBodyElement(doc)->firstChild->firstChild;
    ASSERT_TRUE(NodeHasTag(a, TagA));
    // Run has already copied the name to an id. Taking it away gives the next calls something to
    // copy or to leave.
    RemoveAttribute(doc, a, NodeAttrByName(a, "id"));
    // Only HTML 3.2 left possible: it has no id on a.
    doc->lexer->versions = VersHTML32;
    PairAnchorNames(doc, doc->root, true, true);
    EXPECT_EQ(NodeAttrByName(a, "id"), nullptr);
    doc->lexer->versions = VersHTML401Loose;
    // The same call on the same tree now adds the id, so the versions left in the lexer alone
    // decide.
    PairAnchorNames(doc, doc->root, true, true);
    ASSERT_NE(NodeAttrByName(a, "id"), nullptr);
    EXPECT_STREQ(NodeAttrByName(a, "id")->value, "top");
    // Neither wanted: both go, and so does the anchor entry.
    PairAnchorNames(doc, doc->root, false, false);
    // name and id were the only attributes, so the list must be empty. A stale anchor entry would
    // still lead from "top" to a node that no longer bears it.
    EXPECT_EQ(a->attributes, nullptr);
    EXPECT_EQ(GetNodeByAnchor(doc, "top"), nullptr);
}

TEST_F(RepairTest, LanguageAttributesFollowTheOutput) {
    const char* page = "<p xml:lang=fr>f</p><p lang=en>e</p>";
    // Each paragraph has one of the two attributes. XHTML output adds the missing one after it
    // with the same value; HTML output below keeps lang only, so the fr of xml:lang moves into
    // lang.
    EXPECT_EQ(Run(page, {{"show-body-only", "yes"}, {"output-xhtml", "yes"}}),
              "<p xml:lang=\"fr\" lang=\"fr\">f</p>\n<p lang=\"en\" xml:lang=\"en\">e</p>\n");
    Document* d = NewDocument();
    EXPECT_EQ(Run(d, page, {{"show-body-only", "yes"}, {"output-html", "yes"}}),
              "<p lang=\"fr\">f</p>\n<p lang=\"en\">e</p>\n");
    ReleaseDocument(d);
    ForgetDocument(d);
}

TEST_F(RepairTest, ObjectsShowingContentMoveToTheBody) {
    // Object a holds nothing but a param and may stay in the head; b holds text, which shows, and
    // must move.
    Run("<html><head><title>t</title><object id=a><param name=p value=1></object>"
        "<object id=b>text</object></head><body><p>x</p></body></html>");
    Node* head = FindHeadElement(doc);
    Node* body = FindBodyElement(doc);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(body, nullptr);
    // Set anew for each object in the head, so the last one decides: b left behind after a would
    // make it false again.
    bool paramsStay = false;
    for (Node* n = head->firstChild; n; n = n->next)
        if (NodeHasTag(n, TagObject)) paramsStay = std::strcmp(NodeAttrByName(n, "id")->value, "a") == 0;
    EXPECT_TRUE(paramsStay);
    ASSERT_TRUE(NodeHasTag(body->firstChild, TagObject));
    EXPECT_STREQ(NodeAttrByName(body->firstChild, "id")->value, "b");
}

// The pairing of name / id and of lang / xml:lang in one walk, after the
// html namespace, leaves the same tree (attributes in the same order) and
// the same reports as the passes one after the other around it.
TEST_F(RepairTest, PairingInOneWalkMatchesThePassesInTurn) {
    const char* pages[] = {
        "<html lang=en><body><p><a name=top>t</a><a name=\"1x\">u</a></p></body></html>",
        "<html xml:lang=de xmlns=\"http://www.w3.org/1999/xhtml\"><body><p lang=fr>f</p></body></html>",
        "<p><img name=x id=y src=a alt=b><a id=z lang=en>v</a><map name=m id=m xml:lang=it></map></p>",
        "<p lang=en xml:lang=en><a name=n id=n>x</a><form name=f lang=nl><p>y</p></form></p>",
        "<p>no anchors, no languages</p>",
    };
    for (const char* page : pages) {
        for (bool xhtmlOut : {false, true}) {
            std::string trees[2];
            std::vector<std::string> seen[2];
            for (int oneWalk = 0; oneWalk < 2; ++oneWalk) {
                Document* d = NewDocument();
                SetReportFilter(d, testing::CollectReportMessage);
                EXPECT_GE(ParseStringValue(d, page), 0);
                // Parsing makes messages too; clearing here leaves only those of the pairing to
                // compare.
                reports.clear();
                if (oneWalk) {
                    SetHtmlNamespaceForOutput(d, xhtmlOut);
                    PairAnchorsAndLanguages(d, d->root, true, true, xhtmlOut, true);
                } else {
                    // In both branches the namespace is set before the languages are paired; only
                    // the anchors change their place around it.
                    PairAnchorNames(d, d->root, true, true);
                    SetHtmlNamespaceForOutput(d, xhtmlOut);
                    PairLanguageAttributes(d, d->root, xhtmlOut, true);
                }
                trees[oneWalk] = testing::DumpChildren(d, d->root);
                seen[oneWalk] = reports;
                ReleaseDocument(d);
                ForgetDocument(d);
            }
            EXPECT_EQ(trees[1], trees[0]) << page << (xhtmlOut ? " (xhtml)" : "");
            EXPECT_EQ(seen[1], seen[0]) << page;
        }
    }
}

// The rewriting starts at the first byte a replacement can start with: the
// cases put that byte first, last, alone at the end, after a long plain run,
// and nowhere.
TEST_F(RepairTest, RewritingStartsAtTheFirstCandidate) {
    Run("<p>x</p>");
    Lexer* lexer = doc->lexer;
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: in "\xA0ab" the a and b would belong to the escape.
    struct Case {
        const char* bytes;
        const char* afterNbsp;
        const char* afterPunctuation;
    } cases[] = {
        {"\xC2\xA0" "ab", " ab", "\xC2\xA0" "ab"},
        {"ab\xC2\xA0", "ab ", "ab\xC2\xA0"},
        {"ab\xC2", "ab\xC2", "ab\xC2"},
        {"ab\xE2\x80", "ab\xE2\x80", "ab\xE2\x80"},
        {"plain plain plain plain plain\xE2\x80\x94\xC2\xA0z", "plain plain plain plain plain\xE2\x80\x94 z",
         "plain plain plain plain plain-\xC2\xA0z"},
        {"nothing to do", "nothing to do", "nothing to do"},
    };
    Node* p = FindBodyElement(doc)->firstChild;
    for (const Case& c : cases) {
        for (bool nbsp : {true, false}) {
            Node* text = CreateNode(doc, lexer);
            // A text is a range of offsets into the lexer's buffer, from textStart up to but not
            // including textEnd. The bytes must therefore be appended between the two assignments.
            text->textStart = lexer->textSize;
            for (const char* b = c.bytes; *b; ++b) AppendTextByte(lexer, static_cast<uint8_t>(*b));
            text->textEnd = lexer->textSize;
            // For "ab\xC2" this byte would complete a no-break space, C2 A0, if the rewriting read
            // past textEnd; the expected text still ends in C2.
            AppendTextByte(lexer, 0xA0);  // a byte after the range is not the text's
            InsertLastChild(p, text);
            if (nbsp)
                ReplaceNbspBySpace(lexer, text);
            else
                PlainPunctuation(doc, text);
            // The range is read again here because a replacement shortens it: "ab" with C2 A0 goes
            // from 4 bytes to 3, and textEnd moves with it.
            EXPECT_EQ(std::string(lexer->text + text->textStart, text->textEnd - text->textStart),
                      nbsp ? c.afterNbsp : c.afterPunctuation)
                << c.bytes;
        }
    }
}

// The in-place rewriting never writes more than it read: malformed
// sequences go through unchanged, next to replaced characters.
TEST_F(RepairTest, RewritingKeepsMalformedBytes) {
    Run("<p>x</p>");
    Lexer* lexer = doc->lexer;
    // FF, the lone C2, the cut E2 80 and the F0 before a full sequence must stay. The dash and
    // both quotes become one byte each, so 16 bytes shrink to 10, and the no-break space makes it
    // 9.
    const char bytes[] = "\xFF" "\xE2\x80\x94" "\xC2" "\xE2\x80\x9C" "\xE2\x80" "\xC2\xA0" "\xF0\xE2\x80\x99";
    Node* text = CreateNode(doc, lexer);
    text->textStart = lexer->textSize;
    for (const char* p = bytes; *p; ++p) AppendTextByte(lexer, static_cast<uint8_t>(*p));
    text->textEnd = lexer->textSize;
    Node* p = FindBodyElement(doc)->firstChild;
    InsertLastChild(p, text);
    PlainPunctuation(doc, text);
    ReplaceNbspBySpace(lexer, text);
    EXPECT_EQ(std::string(lexer->text + text->textStart, text->textEnd - text->textStart),
              "\xFF-\xC2\"\xE2\x80 \xF0'");
}

TEST_F(RepairTest, FontsUnwrapAndWordBreaksBecomeSpaces) {
    Run("<p><font color=red>a<font size=2>b</font></font>c<wbr>d</p>");
    Node* p = FindBodyElement(doc)->firstChild;
    UnwrapFontElements(doc, doc->root);
    ReplaceWbrBySpace(doc, doc->root);
    // Both passes take nodes out and put others in their place, so the links between parents and
    // siblings are checked before the walk relies on them.
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    std::string texts;
    for (Node* n = p->firstChild; n; n = n->next) {
        ASSERT_EQ(n->type, TextNode);
        texts += std::string(doc->lexer->text + n->textStart, n->textEnd - n->textStart) + "|";
    }
    // The bar marks the node borders: a comes from the outer font, b from the inner one, and the
    // wbr between c and d is now a text node of one space. Neighbouring texts are not merged.
    EXPECT_EQ(texts, "a|b|c| |d|");
}

}  // namespace
}  // namespace plume
