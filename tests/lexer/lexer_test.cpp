// The tokeniser: input text in, the token sequence and the reports out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "io/streamio.h"
#include "dict/tags.h"
#include <plume/io.h>

namespace plume {
namespace {

using testing::DocumentTest;

using OptionSetting = std::pair<uint32_t, uint32_t>;

// clientData is a single pointer, so this pairs the two lists that a report has to reach. It owns
// neither of them.
struct Capture {
    std::vector<std::string>* reports;
    std::vector<std::string>* positions;
};

// Appends one entry to each list per report, so the same index in both belongs to the same report.
// A level other than error or info is written as a warning; the expected texts in the tables carry
// these prefixes.
bool CaptureReport(Document* doc, int32_t level, uint32_t line, uint32_t column,
                   const char* message) {
    auto* capture = static_cast<Capture*>(doc->clientData);
    const char* word = level == LevelError ? "Error: " : level == LevelInfo ? "Info: " : "Warning: ";
    capture->reports->push_back(std::string(word) + message);
    capture->positions->push_back(std::to_string(line) + ":" + std::to_string(column));
    return false;
}

// Writes an attribute with a leading blank, so that attributes can be joined directly after an
// element name. An entry without a name, such as a server block standing alone in a tag, yields
// only its marker. A null value leaves out the '=' part, and '~' stands where no quote was
// recorded.
std::string Quoted(const AttrValue* a) {
    std::string out;
    if (a->aspNode) out += " <%asp%>";
    if (a->phpNode) out += " <?php?>";
    if (a->name == nullptr) return out;
    out += " ";
    out += a->name;
    if (a->value) {
        char q = a->quote ? static_cast<char>(a->quote) : '~';
        out += "=";
        out += q;
        out += a->value;
        out += q;
    }
    return out;
}

// Tokeniser harness: reads the whole input with NextToken and describes each
// token; the tokens are released at the end.
class LexerTest : public DocumentTest {
protected:
    // Options are set before the stream and the lexer are created. The input is copied into a
    // member because the buffer only points at its bytes, and capture_ is a member because
    // clientData keeps its address after this returns.
    void Start(const std::string& input, const std::vector<OptionSetting>& options = {},
               EncodingId encoding = EncUtf8) {
        for (const auto& [id, value] : options) {
            // The two setters take different kinds of option, so the option's own definition
            // decides which one is called.
            if (option_defs[id].type == PlumeBoolean) {
                SetBoolValue(doc, id, value != 0);
            } else {
                SetIntValue(doc, id, value);
            }
        }
        input_ = input;
        BufferInitWithAllocator(&buffer_, doc->allocator);
        BufferAttach(&buffer_, input_.data(), static_cast<uint32_t>(input_.size()));
        doc->docIn = NewBufferStreamIn(doc, &buffer_, encoding);
        doc->lexer = CreateLexer(doc);
        doc->reportFilter = CaptureReport;
        capture_ = {&reports, &positions};
        doc->clientData = &capture_;
    }

    // RandomMarkupAlwaysEnds runs this once per round, and the framework runs it again afterwards,
    // so it must leave the fixture fit for another pass: held_ is emptied so no token is released
    // twice, and docIn is nulled. Tokens go before the Document, and the stream before the buffer
    // it reads.
    void TearDown() override {
        for (Node* n : held_) ReleaseNodeChain(doc, n);
        held_.clear();
        if (doc && doc->docIn) {
            DeleteStreamIn(doc->docIn);
            doc->docIn = nullptr;
        }
        BufferDetach(&buffer_);
        DocumentTest::TearDown();
    }

    // A token stores offsets into the lexer's text and not pointers, because that buffer is
    // replaced as it grows. The text can be fetched only while the lexer exists.
    std::string Text(const Node* n) const {
        const Lexer* lx = doc->lexer;
        return std::string(lx->text + n->textStart, n->textEnd - n->textStart);
    }

    // Turns a token into the notation used by the tables. It is called as soon as the token has
    // been read, and the node itself stays in held_ until teardown.
    std::string Describe(const Node* n) const {
        std::string attrs;
        for (const AttrValue* a = n->attributes; a; a = a->next) attrs += Quoted(a);
        const std::string name = n->elementName ? n->elementName : "";
        switch (n->type) {
            case TextNode: return "\"" + Text(n) + "\"";
            case StartTag: return "<" + name + attrs + ">";
            case StartEndTag: return "<" + name + attrs + "/>";
            case EndTag: return "</" + name + ">";
            // The added mark makes the line break flag visible; without it a comment with a line
            // feed behind it would look the same as one without.
            case CommentTag: return "<!--" + Text(n) + "-->" + (n->lineBreakAfter ? "+nl" : "");
            // The internal subset is a child node of the declaration with a text range of its own,
            // and is shown in brackets.
            case DocTypeTag: {
                std::string subset;
                if (n->firstChild) subset = " [" + Text(n->firstChild) + "]";
                return "<!DOCTYPE " + name + attrs + subset + ">";
            }
            // The bar separates the name from the text, which keeps its leading blank. The ending
            // shows whether the instruction was closed by a question mark.
            case ProcInsTag: return "<?" + name + "|" + Text(n) + (n->closed ? "?>" : ">");
            case XmlDecl: return "<?xml" + attrs + "?>";
            case CDATATag: return "<![CDATA[" + Text(n) + "]]>";
            case SectionTag: return "<![" + Text(n) + "]>";
            case AspTag: return "<%" + Text(n) + "%>";
            case JsteTag: return "<#" + Text(n) + "#>";
            case PhpTag: return "<?" + Text(n) + "?>";
            default: return "?";
        }
    }

    // Reads every token in `mode`; the content of a script, style or server
    // start tag is read as raw text when `rawText` is set.
    std::vector<std::string> Lex(LexMode mode = LexModeMixed, bool rawText = true) {
        // Plays the part of a parser: it reads until null, and after a script, style or server
        // start tag it asks once for raw text. The bound on the loop keeps a tokeniser that never
        // ends from hanging the test; RandomMarkupAlwaysEnds checks that it was not reached.
        std::vector<std::string> out;
        LexMode next = mode;
        for (int guard = 0; guard < 10000; ++guard) {
            Node* token = NextToken(doc, next);
            // The raw mode holds for one read only. Once the text has been delivered, the end tag
            // behind it has to be read as markup.
            next = mode;
            if (token == nullptr) {
                // A raw-text reader that hands a tag back reads on as markup.
                if (last_raw_) {
                    last_raw_ = false;
                    continue;
                }
                break;
            }
            last_raw_ = false;
            held_.push_back(token);
            out.push_back(Describe(token));
            if (rawText && token->type == StartTag &&
                (NodeTagIs(token, TagScript) || NodeTagIs(token, TagStyle) ||
                 NodeTagIs(token, TagServer))) {
                // The raw reader needs to know whose end tag it is looking for, so the parent is
                // set before the next call.
                doc->lexer->parent = token;
                next = LexModeRawText;
                last_raw_ = true;
            }
        }
        return out;
    }

    // An unknown element has no tag entry, so the pointer is tested before the id.
    static bool NodeTagIs(const Node* n, uint32_t id) { return n->tag && n->tag->id == id; }

    std::vector<std::string> reports;
    std::vector<std::string> positions;

private:
    std::string input_;
    Buffer buffer_{};
    Capture capture_{};
    std::vector<Node*> held_;
    bool last_raw_ = false;
};

// One row of a table: an input with all the tokens and all the reports it must give. An empty
// report list is a claim too, since the comparison is exact. Mode and options come last with
// defaults, so that plain rows can leave them out.
struct LexCase {
    const char* name;
    const char* input;
    std::vector<std::string> tokens;
    std::vector<std::string> reports;
    LexMode mode = LexModeMixed;
    std::vector<OptionSetting> options = {};
};

// Found by the test framework when it prints a parameter; a failing case then shows its row name
// and not a dump of the struct's bytes.
void PrintTo(const LexCase& c, std::ostream* os) { *os << c.name; }

class LexCaseTest : public LexerTest, public ::testing::WithParamInterface<LexCase> {};

// The tokens must be read first, because the reports are collected while Lex runs.
TEST_P(LexCaseTest, TokensAndReports) {
    const LexCase& c = GetParam();
    Start(c.input, c.options);
    EXPECT_EQ(Lex(c.mode), c.tokens) << c.input;
    EXPECT_EQ(reports, c.reports) << c.input;
}

// The row name becomes part of the test name, so it has to be unique within its table and made of
// letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<LexCase>& info) { return info.param.name; }

// Text runs and white space by mode.
const LexCase kTextCases[] = {
    {"MixedCollapsesSpaces", "a  b", {"\"a b\""}, {}},
    {"PreKeepsSpaces", "a  b", {"\"a  b\""}, {}, LexModePre},
    {"SkipSpaceDropsLeadingWhite", "  \n a", {"\"a\""}, {}, LexModeSkipSpace},
    {"LineFeedBecomesSpace", "a\nb", {"\"a b\""}, {}},
    {"PreKeepsLineFeed", "a\n\nb", {"\"a\n\nb\""}, {}, LexModePre},
    {"NoMarkupKeepsTagsAndAmpersands", "a <b> &amp;", {"\"a <b> &amp;\""}, {}, LexModeNoMarkup},
    {"NoMarkupEndsAtEndTag", "x<b></pre>", {"\"x<b>\"", "</pre>"}, {}, LexModeNoMarkup},
    {"TrailingSpaceDroppedAtEnd", "a ", {"\"a\""}, {}},
    // The first letter turns skip-space into mixed for the rest of the token,
    // so only a space that was pending before the end tag goes.
    {"SpaceAfterTextBeforeEndTagKeptInSkipSpace", "a </b>", {"\"a \"", "</b>"}, {}, LexModeSkipSpace},
    {"SpaceBeforeEndTagKeptInMixed", "a </b>", {"\"a \"", "</b>"}, {}},
    {"StartTagDropsFollowingLineFeed", "<p>\nx", {"<p>", "\"x\""}, {}},
    {"PreStartTagKeepsLineFeedInPre", "<p>\nx", {"<p>", "\"\nx\""}, {}, LexModePre},
    // Inside running text the line end is the space between two words.
    {"InlineStartTagKeepsLineFeed", "a<b>\nx", {"\"a\"", "<b>", "\" x\""}, {}},
    {"InlineStartTagDropsLineFeedBeforeMarkup", "a<b>\n<i>", {"\"a\"", "<b>", "<i>"}, {}},
    {"TextareaStartTagDropsLineFeed", "<textarea>\nx", {"<textarea>", "\"x\""}, {}},
    {"BrDropsLineFeedEvenInPre", "<br>\nx", {"<br>", "\"x\""}, {}, LexModePre},
    {"LoneLessThanIsText", "a < b", {"\"a < b\""}, {}},
    {"LessThanBeforeEntity", "a<&amp;", {"\"a<&\""}, {}},
    {"NoBreakSpaceInPreIsSpace", "a\xC2\xA0" "b", {"\"a b\""}, {}, LexModePre},
    {"NoBreakSpaceKeptInMixed", "a\xC2\xA0" "b", {"\"a\xC2\xA0" "b\""}, {}},
};
// The rows come in pairs that differ in one point. A blank at the end of the input goes, but one
// before an end tag stays. A line feed after a p start tag is dropped in mixed mode and kept in
// pre mode, whereas after br it is dropped in both. Some literals are split before a letter b
// because a hex escape would otherwise take it in as one more digit.
INSTANTIATE_TEST_SUITE_P(Text, LexCaseTest, ::testing::ValuesIn(kTextCases), CaseName);

// Start and end tags with their attribute repairs.
const LexCase kTagCases[] = {
    {"NamesFolded", "<P CLASS=x>", {"<p class=\"x\">"}, {}},
    {"EmptyElementTag", "<br/>", {"<br/>"}, {}},
    {"EndTagAttributesDropped", "</p class=x>y", {"</p>", "\"y\""}, {}},
    {"SingleQuotedValue", "<p title='a \"b\"'>", {"<p title='a \"b\"'>"}, {}},
    {"ValuelessAttribute", "<input checked>", {"<input checked>"}, {}},
    // "/>" right after a name ends the tag and leaves the name whole; a '/'
    // before anything else stays in the name.
    {"SlashEndsTagAfterValuelessName", "<input checked/>", {"<input checked/>"}, {}},
    {"SlashAfterNameUpperCase", "<INPUT CHECKED/>x", {"<input checked/>", "\"x\""}, {}},
    {"SlashInsideNameKept", "<p a/b>", {"<p>"}, {"Warning: <p> attribute \"a/b\" lacks value"}},
    {"SlashBeforeSpaceKept", "<p a/ >", {"<p>"}, {"Warning: <p> attribute \"a/\" lacks value"}},
    {"QuoteInsideNameDropsIt", "<p class\"x\">", {"<p>"},
     {"Warning: <p> attribute with missing trailing quote mark"}},
    {"QuoteAfterSpaceStandsForEquals", "<p class \"x\">", {"<p class=\"x\">"}, {}},
    {"UnknownElement", "<blink2>", {"<blink2>"}, {"Error: <blink2> is not recognized!"}},
    {"ProprietaryElement", "<marquee>x", {"<marquee>", "\"x\""},
     {"Warning: <marquee> is not approved by W3C"}},
    {"NobrQuietWithClean", "<nobr>", {"<nobr>"}, {}, LexModeMixed, {{OptClean, 1}}},
    {"LessThanInsideTagClosesIt", "<p class=x<b>", {"<p class=\"x\">", "<b>"},
     {"Warning: <p> missing '>' for end of tag"}},
    {"LessThanBetweenAttributes", "<p a=\"1\" <b>", {"<p a=\"1\">", "<b>"},
     {"Warning: <p> missing '>' for end of tag"}},
    {"StrayEqualsBeforeName", "<p =a>", {"<p a>"},
     {"Warning: <p> unexpected '=', expected attribute name"}},
    {"StrayQuoteBeforeName", "<p \"a>", {"<p a>"},
     {"Warning: <p> unexpected or duplicate quote mark"}},
    {"QuoteInUnquotedValueBeforeEnd", "<p a=b\">", {"<p a=\"b\"\">"},
     {"Warning: <p> unexpected or duplicate quote mark"}},
    {"InvalidNameWithoutValue", "<p 1a>", {"<p>"}, {"Warning: <p> attribute \"1a\" lacks value"}},
    {"InvalidNameWithValue", "<p 1a=2>", {"<p>"},
     {"Warning: <p> attribute name \"1a\" (value=\"2\") is invalid"}},
    {"NameEndingInQuote", "<p a\"=1>", {"<p>"},
     {"Warning: <p> attribute with missing trailing quote mark"}},
    {"HyphenQuoteEndsName", "<p a-\"x\">", {"<p a=\"x\">"}, {}},
    {"EndOfInputInsideTag", "<p class=x", {"<p class=\"x\">"},
     {"Warning: <p> end of file while parsing attributes"}},
    {"EndOfInputInsideQuotedValue", "<p title=\"ab", {"<p title=\"ab\">"},
     {"Warning: <p> end of file while parsing attributes"}},
    {"SlashBeforeEndInUnquotedValue", "<img alt=x/>", {"<img alt=\"x\"/>"}, {}},
    {"SlashBelongsToUrlValue", "<a href=x/>", {"<a href=\"x/\">"}, {}},
    {"ValueWhiteCollapsedNotTrimmedForValue", "<input value=\"  a  \">", {"<input value=\" a \">"}, {}},
    {"ValueWhiteTrimmedForClass", "<p class=\"  a  \">", {"<p class=\"a\">"}, {}},
    {"LiteralAttributesKeepWhite", "<p class=\" a\nb \">", {"<p class=\" a\nb \">"}, {},
     LexModeMixed, {{OptLiteralAttributes, 1}}},
    {"LineFeedDroppedFromUrl", "<a href=\"a\nb\">", {"<a href=\"ab\">"},
     {"Warning: <a> discarding newline in URI reference"}},
    {"DoubleSpaceDroppedFromUrl", "<a href=\"a  b\">", {"<a href=\"a b\">"},
     {"Warning: <a> discarding whitespace in URI reference"}},
    {"BackslashLineFeedContinues", "<p onclick=\"a\\\nb\">", {"<p onclick=\"a\nb\">"}, {}},
    {"EntityInValue", "<a title=\"x&amp;y&lt;\">", {"<a title=\"x&y<\">"}, {}},
    {"ServerValue", "<a href=<%=url%>>x", {"<a href=\"<%=url%>\">", "\"x\""}, {}},
    {"ServerValueWithDoubleQuotes", "<a href=<?php echo \"u\" ?>>", {"<a href='<?php echo \"u\" ?>'>"}, {}},
    {"ServerBlockInTag", "<p <% x %> a=1>", {"<p <%asp%> a=\"1\">"}, {}},
    {"NameStoppedByNonAsciiLetter", "<b\xC3\xA9>x", {"<b>", "\"x\""}, {}},
    // U+013E and U+012F have the low bytes of '>' and '/': neither ends the tag.
    {"NonAsciiLetterIsNeverTakenForTagEnd", "<b\xC4\xBE class=x>y<i\xC4\xAF>z",
     {"<b class=\"x\">", "\"y\"", "<i>", "\"z\""}, {}},
    {"EndTagAtEndOfInputDropped", "x</p", {"\"x\""}, {}},
};
// The slash rows belong together: an unquoted alt value ends before "/>" and leaves an empty
// element tag, while an unquoted href keeps the slash as part of its URL and leaves a start tag.
// An attribute that has to go is reported in two ways: 1a alone lacks a value, 1a=2 has an invalid
// name. In QuoteInUnquotedValueBeforeEnd the value is b and a quote mark, and the outer marks come
// from Quoted.
INSTANTIATE_TEST_SUITE_P(Tags, LexCaseTest, ::testing::ValuesIn(kTagCases), CaseName);

// Comments, declarations, instructions, sections and server blocks.
const LexCase kMarkupCases[] = {
    {"Comment", "<!-- x -->", {"<!-- x -->"}, {}},
    {"CommentLineBreakAfter", "<!--x-->\ny", {"<!--x-->+nl", "\"y\""}, {}},
    {"BadHyphensFixed", "<!--a-- b-->", {"<!--a== b-->"}, {"Warning: adjacent hyphens within comment"}},
    {"BadHyphensUnfixed", "<!--a-- b-->", {"<!--a-= b-->"}, {"Warning: adjacent hyphens within comment"},
     LexModeMixed, {{OptFixBadComments, 0}}},
    {"HyphenRunFixed", "<!--a---b-->", {"<!--a===b-->"}, {"Warning: adjacent hyphens within comment"}},
    {"HyphensBeforeEnd", "<!--a--->", {"<!--a=-->"}, {"Warning: adjacent hyphens within comment"}},
    {"CommentAtEndOfInput", "<!--abc", {"<!--abc-->"}, {"Warning: adjacent hyphens within comment"}},
    {"SingleHyphenDeclarationSkipped", "a<!-x>b", {"\"ab\""}, {"Warning: adjacent hyphens within comment"}},
    {"OtherDeclarationVanishes", "a<!ELEMENT x>b", {"\"ab\""}, {}},
    {"TextBeforeCommentFirst", "a<!--c-->", {"\"a\"", "<!--c-->"}, {}},
    {"Doctype", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
     {"<!DOCTYPE html PUBLIC=\"-//W3C//DTD HTML 4.01//EN\">"}, {}},
    {"DoctypeNameOnly", "<!DOCTYPE html>x", {"<!DOCTYPE html>", "\"x\""}, {}},
    {"DoctypeWithoutName", "<!DOCTYPE>x", {"\"x\""}, {"Warning: discarding malformed <!DOCTYPE>"}},
    {"DoctypeSystemOnly", "<!doctype html SYSTEM \"about:x\">",
     {"<!DOCTYPE html SYSTEM=\"about:x\">"}, {}},
    {"DoctypeSubset", "<!DOCTYPE html [<!ENTITY a \"b\">]>",
     {"<!DOCTYPE html [<!ENTITY a \"b\">]>"}, {}},
    {"MalformedDoctypeDiscardedAndReadingGoesOn", "<!DOCTYPE 1html>x<p>",
     {"\"x\"", "<p>"}, {"Warning: discarding malformed <!DOCTYPE>"}},
    {"UnfinishedDoctype", "a<!DOCTYPE html", {"\"a\""}, {"Warning: discarding malformed <!DOCTYPE>"}},
    {"ProcessingInstruction", "<?pi some data>", {"<?pi| some data>"}, {}},
    {"ProcessingInstructionClosed", "<?pi data?>", {"<?pi| data?>"}, {}},
    {"XmlInstructionNeedsQuestionMark", "<?pi a>b?>", {"<?pi| a>b?>"}, {},
     LexModeMixed, {{OptAssumeXmlProcins, 1}}},
    {"XmlInstructionAtEndOfInput", "x<?pi a>b", {"\"x\""}, {"Warning: unexpected end of file "},
     LexModeMixed, {{OptAssumeXmlProcins, 1}}},
    {"PhpBlock", "<?php echo 1; ?>", {"<?php echo 1; ?>"}, {}},
    {"XmlDeclaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
     {"<?xml version=\"1.0\" encoding=\"utf-8\"?>"}, {}},
    // Bare values, as real pages write them, end before the "?>"; a '?'
    // inside a value or a quoted one stays.
    {"XmlDeclarationBareValues", "<?xml version=1.0 encoding=UTF-8 standalone=no?>x",
     {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>", "\"x\""}, {}},
    {"XmlDeclarationBareValueBeforeSpace", "<?xml version=1.0 ?>",
     {"<?xml version=\"1.0\"?>"}, {}},
    {"XmlDeclarationQuestionMarkInsideValues", "<?xml a=b?c d=\"e?\"?>",
     {"<?xml a=\"b?c\" d=\"e?\"?>"}, {}},
    {"CdataSection", "<![CDATA[a]]b]]>", {"<![CDATA[a]]b]]>"}, {}},
    {"OtherSection", "<![if !IE]>", {"<![if !IE]>"}, {}},
    {"AspBlock", "<% a %% b %>", {"<% a %% b %>"}, {}},
    {"JsteBlock", "<# a #>", {"<# a #>"}, {}},
    {"UnfinishedSectionDropped", "a<![CDATA[b", {"\"a\""}, {}},
    {"TextBeforeLoneLessThanKept", "abc<", {"\"abc\""}, {}},
    {"UnfinishedInstructionDropped", "a<?pi x", {"\"a\""}, {}},
    {"UnfinishedSectionOtherDropped", "a<![if x", {"\"a\""}, {}},
    {"UnfinishedAspDropped", "a<% x", {"\"a\""}, {}},
    {"UnfinishedJsteDropped", "a<# x", {"\"a\""}, {}},
    {"UnfinishedPhpDropped", "a<?php x", {"\"a\""}, {}},
    {"UnfinishedXmlDeclarationDropped", "a<?xml version='1.0'", {"\"a\""}, {}},
    {"UnfinishedDeclarationSkipped", "a<!ELEMENT", {"\"a\""}, {}},
    {"TextBeforeLoneEndTagOpenKept", "abc</", {"\"abc\""}, {}},
};
// Most constructs cut off by the end of input vanish and leave only the text before them. A
// comment is the exception: "abc" without its end still becomes a token, with a report. In the
// hyphen rows a---b turns into a===b; with the repair option off, the pair in "a-- b" has only its
// second hyphen replaced. Text before a construct always comes out first, as a token of its own.
INSTANTIATE_TEST_SUITE_P(Markup, LexCaseTest, ::testing::ValuesIn(kMarkupCases), CaseName);

// Entity and numeric references in text.
const LexCase kEntityCases[] = {
    {"NamedEntity", "a&eacute;b", {"\"a\xC3\xA9" "b\""}, {}},
    {"AmpersandResolved", "&amp;", {"\"&\""}, {}},
    {"AmpersandKeptAsReferenceWithoutQuoteAmpersand", "&amp;", {"\"&amp;\""}, {},
     LexModeMixed, {{OptQuoteAmpersand, 0}}},
    {"KnownEntityWithoutSemicolon", "&amp x", {"\"& x\""}, {"Warning: entity \"&amp\" doesn't end in ';'"}},
    {"KnownEntityWithoutSemicolonUnquoted", "&amp x", {"\"&amp; x\""},
     {"Warning: entity \"&amp\" doesn't end in ';'"}, LexModeMixed, {{OptQuoteAmpersand, 0}}},
    {"UnknownEntity", "&bogus;x", {"\"&bogus;x\""}, {"Warning: unescaped & or unknown entity \"&bogus\""}},
    {"LoneAmpersand", "a & b", {"\"a & b\""}, {"Warning: unescaped & which should be written as &amp;"}},
    {"AposOutsideXml", "&apos;", {"\"'\""}, {"Warning: named entity &apos; only defined in XML/XHTML"}},
    {"Decimal", "&#65;", {"\"A\""}, {}},
    {"Hex", "&#x41;", {"\"A\""}, {}},
    {"DecimalWithoutSemicolon", "&#65 ", {"\"A\""}, {"Warning: entity \"&#65\" doesn't end in ';'"}},
    {"Windows1252Replaced", "&#150;", {"\"\xE2\x80\x93\""},
     {"Warning: replacing invalid numeric character reference 150"}},
    {"Windows1252Discarded", "a&#129;b", {"\"ab\""},
     {"Warning: discarding invalid numeric character reference 129"}},
    {"Windows1252WithoutSemicolon", "&#150 ", {"\"\xE2\x80\x93\""},
     {"Warning: numeric character reference \"&#150\" doesn't end in ';'",
      "Warning: replacing invalid numeric character reference 150"}},
    {"NcrOffStaysText", "&#65;", {"\"&#65;\""}, {}, LexModeMixed, {{OptNcr, 0}}},
    {"PreserveEntities", "&eacute;&#65;", {"\"&eacute;&#65;\""}, {}, LexModeMixed, {{OptPreserveEntities, 1}}},
    {"ZeroReferenceIsInvalid", "&#0;", {"\"&#0;\""}, {"Warning: unescaped & or unknown entity \"&#0\""}},
    {"NoDigitsIsInvalid", "&#;", {"\"&#;\""}, {"Warning: unescaped & or unknown entity \"&#\""}},
    {"HexNoDigitsIsInvalid", "&#x;", {"\"&#x;\""}, {"Warning: unescaped & or unknown entity \"&#x\""}},
    {"OverflowIsInvalid", "&#99999999999;", {"\"&#99999999999;\""},
     {"Warning: unescaped & or unknown entity \"&#99999999999\""}},
    {"BeyondUnicodeIsInvalid", "&#x110000;", {"\"&#x110000;\""},
     {"Warning: unescaped & or unknown entity \"&#x110000\""}},
    {"LargeWithoutSemicolon", "&#8212 ", {"\"&#8212\""},
     {"Warning: unescaped & or unknown entity \"&#8212\""}},
    {"NbspEntityInPreIsSpace", "a&nbsp;b", {"\"a b\""}, {}, LexModePre},
};
// Numbers from 128 to 159 are looked up as Windows-1252 bytes: 150 is the en dash there and
// becomes U+2013, 129 is unassigned and is dropped. "&#65 " gives a bare A because the blank
// behind it then ends the input. A reference that cannot be resolved stays in the text as it was
// written, semicolon included.
INSTANTIATE_TEST_SUITE_P(Entities, LexCaseTest, ::testing::ValuesIn(kEntityCases), CaseName);

// The names an HTML5 page knows beyond the older versions' list: unknown
// without the profile, resolved with it (one or two characters); only the
// legacy names may go without the ';', and XML input keeps its own names.
const OptionSetting kHtml5On = {OptHtml5, 1};
const LexCase kHtml5EntityCases[] = {
    {"Html5NameUnknownWithoutProfile", "&Gopf;", {"\"&Gopf;\""},
     {"Warning: unescaped & or unknown entity \"&Gopf\""}},
    {"Html5Name", "a&Gopf;b", {"\"a\xF0\x9D\x94\xBE" "b\""}, {}, LexModeMixed, {kHtml5On}},
    {"Html5NameOfTwoCharacters", "&NotEqualTilde;&nvlt;", {"\"\xE2\x89\x82\xCC\xB8<\xE2\x83\x92\""}, {},
     LexModeMixed, {kHtml5On}},
    {"Html5NameNeedsItsSemicolon", "&sol x", {"\"&sol x\""}, {"Warning: unescaped & or unknown entity \"&sol\""},
     LexModeMixed, {kHtml5On}},
    {"Html5LegacyNameWithoutSemicolon", "&COPY x", {"\"\xC2\xA9 x\""},
     {"Warning: entity \"&COPY\" doesn't end in ';'"}, LexModeMixed, {kHtml5On}},
    {"Html5NamesAreCaseSensitive", "&gopf;&GOPF;", {"\"\xF0\x9D\x95\x98&GOPF;\""},
     {"Warning: unescaped & or unknown entity \"&GOPF\""}, LexModeMixed, {kHtml5On}},
    {"OlderNameOfAnotherCharacterWithoutProfile", "&lang;", {"\"\xE2\x8C\xA9\""}, {}},
    {"OlderNameTakesTheHtml5Character", "&lang;", {"\"\xE2\x9F\xA8\""}, {}, LexModeMixed, {kHtml5On}},
    // In an attribute value a name without ';' before '=' names a query
    // parameter for an HTML5 page.
    {"NameBeforeEqualsInValueWithoutProfile", "<p title=\"?a&copy=1\">", {"<p title=\"?a\xC2\xA9=1\">"},
     {"Warning: entity \"&copy\" doesn't end in ';'"}},
    {"NameBeforeEqualsInValueIsText", "<p title=\"?a&copy=1&amp=2\">", {"<p title=\"?a&copy=1&amp=2\">"},
     {"Warning: unescaped & or unknown entity \"&copy\"", "Warning: unescaped & or unknown entity \"&amp\""},
     LexModeMixed, {kHtml5On}},
    {"NameBeforeOtherInValueResolved", "<p title=\"&copy &amp;=\">", {"<p title=\"\xC2\xA9 &=\">"},
     {"Warning: entity \"&copy\" doesn't end in ';'"}, LexModeMixed, {kHtml5On}},
    {"NameBeforeEqualsInTextResolved", "a&copy=1", {"\"a\xC2\xA9=1\""}, {"Warning: entity \"&copy\" doesn't end in ';'"},
     LexModeMixed, {kHtml5On}},
    {"Html5NamePreserved", "&Gopf;", {"\"&Gopf;\""}, {}, LexModeMixed, {kHtml5On, {OptPreserveEntities, 1}}},
    {"Html5NameNotInXmlInput", "&Gopf;", {"\"&Gopf;\""}, {"Warning: unescaped & or unknown entity \"&Gopf\""},
     LexModeMixed, {kHtml5On, {OptInputXml, 1}}},
};
// Under its own prefix a row name may repeat one from another table without a clash.
INSTANTIATE_TEST_SUITE_P(Html5Entities, LexCaseTest, ::testing::ValuesIn(kHtml5EntityCases), CaseName);

// Raw text of script and style.
const LexCase kRawCases[] = {
    {"ScriptEndsAtItsEndTag", "<script>a<b</script>x", {"<script>", "\"a<b\"", "</script>", "\"x\""}, {}},
    {"EndTagInLiteralEscaped", "<script>s='</p>';</script>",
     {"<script>", "\"s='<\\/p>';\"", "</script>"},
     {"Warning: '<' + '/' + letter not allowed here - inserted escape"}},
    {"EndTagOutsideLiteralEscaped", "<script>a</p>b</script>",
     {"<script>", "\"a<\\/p>b\"", "</script>"},
     {"Warning: '<' + '/' + letter not allowed here - inserted escape"}},
    {"NestedScriptStartNeedsSecondEnd", "<script>a<script>b</script>c</script>",
     {"<script>", "\"a<script>b<\\/script>c\"", "</script>"},
     {"Warning: '<' + '/' + letter not allowed here - inserted escape"}},
    // A line comment is a literal too: the end tag in it is escaped and the
    // script runs to the end of input.
    {"ScriptEndInLineComment", "<script>// '</script>x",
     {"<script>", "\"// '<\\/script>x\""},
     {"Warning: '<' + '/' + letter not allowed here - inserted escape", "Warning: missing </script>"}},
    {"ScriptEndAfterClosedLiterals", "<script>/* ' */ s=\"\\\"\"; // x\n</script>y",
     {"<script>", "\"/* ' */ s=\"\\\"\"; // x\n\"", "</script>", "\"y\""}, {}},
    {"EmptyScriptWithSrcBeforeTag", "<script src=a.js><p>", {"<script src=\"a.js\">", "<p>"}, {}},
    {"EmptyScriptEndTag", "<script></script>", {"<script>", "\"\"", "</script>"}, {}},
    {"ScriptAtEndOfInput", "<script>abc", {"<script>", "\"abc\""}, {"Warning: missing </script>"}},
    {"StyleIgnoresScriptLiterals", "<style>a{b:url(http://x)}</style>y",
     {"<style>", "\"a{b:url(http://x)}\"", "</style>", "\"y\""}, {}},
    {"StyleForeignEndTag", "<style>a</p>b</style>",
     {"<style>", "\"a</p>b\"", "</style>"}, {"Warning: '<' + '/' + letter not allowed here"}},
    {"NonJavaScriptScript", "<script type=\"text/vbscript\">a</b>c</script>",
     {"<script type=\"text/vbscript\">", "\"a</b>c\"", "</script>"},
     {"Warning: '<' + '/' + letter not allowed here"}},
    {"StartTagInLiteralDoesNotNest", "<script>s='<script>';</script>x",
     {"<script>", "\"s='<script>';\"", "</script>", "\"x\""}, {}},
    {"StyleStartTagDoesNotNest", "<style><style></style>",
     {"<style>", "\"<style>\"", "</style>"}, {}},
    {"AlreadyEscapedEndTag", "<script>a<\\/p>b</script>",
     {"<script>", "\"a<\\/p>b\"", "</script>"}, {}},
    // A server element holds script under the same rules when it is
    // written in JavaScript or says nothing about its language.
    {"ServerEndTagInLiteralEscaped", "<server>s='</server>';</server>x",
     {"<server>", "\"s='<\\/server>';\"", "</server>", "\"x\""},
     {"Warning: <server> is not approved by W3C",
      "Warning: '<' + '/' + letter not allowed here - inserted escape"}},
    {"JavaScriptServerNestedStartNeedsSecondEnd",
     "<server language=JavaScript>a<server>b</server>c</server>",
     {"<server language=\"JavaScript\">", "\"a<server>b<\\/server>c\"", "</server>"},
     {"Warning: <server> is not approved by W3C",
      "Warning: '<' + '/' + letter not allowed here - inserted escape"}},
    {"OtherServerEndsAtFirstEndTag", "<server type=text/perl>s='</server>';</server>",
     {"<server type=\"text/perl\">", "\"s='\"", "</server>", "\"';\"", "</server>"},
     {"Warning: <server> is not approved by W3C"}},
};
// Two things keep an end tag from closing a script: standing in a literal or comment, and a nested
// script start tag, which uses up one end tag. In the nested row the end tag after b only balances
// the inner start, so it is escaped and the text runs on to the second one. Style and scripts in
// other languages follow neither rule: a foreign end tag is reported there but left unchanged.
INSTANTIATE_TEST_SUITE_P(RawText, LexCaseTest, ::testing::ValuesIn(kRawCases), CaseName);

// Raw text read as a browser reads it: the script ends at the first end tag
// of its own name outside a run opened by "<!--" and "<script", whatever the
// script's strings hold, and nothing is inserted into the text.
const OptionSetting kBrowserRaw = {OptBrowserRawText, 1};
// Several rows are the counterpart of one in kRawCases. The string s=' no longer shields the end
// tag, so the script stops inside it. In ShortCommentClosesAtOnce the two hyphens of the opening
// also serve for the closing, so the script start tag behind them opens no inner run. In
// EndTagNeedsItsDelimiter "scripts" does not match, because the name must be followed by something
// that ends it, such as the tab in the next tag.
const LexCase kBrowserRawCases[] = {
    {"DoublyEscapedEndTagStaysInScript", "<script><!--<script>a</script>b</script>x",
     {"<script>", "\"<!--<script>a</script>b\"", "</script>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"EscapedRunEndsAtEndTag", "<script><!-- s='</script>' -->",
     {"<script>", "\"<!-- s='\"", "</script>", "\"' -->\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"CommentEndLeavesTheRun", "<script><!-- --><script></script>x",
     {"<script>", "\"<!-- --><script>\"", "</script>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"ShortCommentClosesAtOnce", "<script><!--><script></script>x",
     {"<script>", "\"<!--><script>\"", "</script>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"StringDoesNotHoldTheEndTag", "<script>s='</script>x",
     {"<script>", "\"s='\"", "</script>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"EndTagNeedsItsDelimiter", "<script>a</scripts>b</script\tid=1>c",
     {"<script>", "\"a</scripts>b\"", "</script>", "\"c\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"OtherEndTagsAreText", "<script>a</p>b</script>", {"<script>", "\"a</p>b\"", "</script>"}, {},
     LexModeMixed, {kBrowserRaw}},
    {"SourcedScriptKeepsItsText", "<script src=a.js><p></script>",
     {"<script src=\"a.js\">", "\"<p>\"", "</script>"}, {}, LexModeMixed, {kBrowserRaw}},
    {"DoublyEscapedAtEndOfInput", "<script><!--<script></script>x",
     {"<script>", "\"<!--<script></script>x\""}, {"Warning: missing </script>"}, LexModeMixed, {kBrowserRaw}},
    {"StyleHasNoEscapedRuns", "<style><!--<script></style>x",
     {"<style>", "\"<!--<script>\"", "</style>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
    {"StyleEndsAtItsFirstEndTag", "<style><style></style>x",
     {"<style>", "\"<style>\"", "</style>", "\"x\""}, {}, LexModeMixed, {kBrowserRaw}},
};
// An empty report list in these rows also proves that no escape was reported; only the script that
// never ends gives a report.
INSTANTIATE_TEST_SUITE_P(BrowserRawText, LexCaseTest, ::testing::ValuesIn(kBrowserRawCases), CaseName);

// ---- Behaviour outside the tables -----------------------------------------------

TEST(CharClasses, TableBitsAndFolding) {
    // The test reads the class table directly and creates no Document or lexer first, so it fills
    // the table itself.
    InitCharClasses();
    // The comparison is with the whole value, so a bit too many fails just like one too few. The
    // letter a counts as a hex digit besides being a lower-case letter and a name character.
    EXPECT_EQ(charClassMap[static_cast<int>('a')], ClassLower | ClassNameChar | ClassLetter | ClassHexDigit);
    EXPECT_EQ(charClassMap[static_cast<int>('5')], ClassDigit | ClassNameChar | ClassHexDigit);
    EXPECT_EQ(charClassMap[static_cast<int>('\n')], ClassWhite | ClassNewline);
    EXPECT_EQ(charClassMap[static_cast<int>('-')], ClassNameChar);
    EXPECT_EQ(charClassMap[static_cast<int>('<')], 0);
    EXPECT_EQ(ToLowerChar('Q'), static_cast<Char>('q'));
    EXPECT_EQ(ToUpperChar('q'), static_cast<Char>('Q'));
    // Above 127 nothing is classed or folded.
    EXPECT_FALSE(IsLetterChar(0xC9));
    // The same character is a letter for the XML predicates tested below; these tables cover ASCII
    // alone.
    EXPECT_FALSE(IsNameCharacter(0xC9));
    EXPECT_FALSE(IsWhiteChar(0xA0));
    EXPECT_EQ(ToLowerChar(0xC9), 0xC9u);
    EXPECT_EQ(ToUpperChar(0xE9), 0xE9u);
}

TEST(XmlNameChars, KnownCharacters) {
    // Samples from separate blocks: a Latin letter, the first CJK ideograph, the ideographic zero
    // and the first Hangul syllable. The refused 0xD7 is the multiplication sign, which sits
    // between accented Latin letters and would slip in if their ranges were joined.
    EXPECT_TRUE(IsXmlLetterChar(0xC9));
    EXPECT_TRUE(IsXmlLetterChar(0x4E00));
    EXPECT_TRUE(IsXmlLetterChar(0x3007));
    EXPECT_TRUE(IsXmlLetterChar(0xAC00));
    EXPECT_FALSE(IsXmlLetterChar(0xD7));
    EXPECT_FALSE(IsXmlLetterChar('_'));
    EXPECT_FALSE(IsXmlLetterChar('1'));
    // Name characters take in more than letters: digits of other scripts such as 0x660, the
    // combining mark 0x300 and the middle dot 0xB7. The underscore is accepted here though it is
    // no letter.
    for (Char c : {Char('-'), Char('.'), Char(':'), Char('_'), Char('0'), Char('9'), Char(0xB7),
                   Char(0x300), Char(0x660), Char(0x3005), Char('z')}) {
        EXPECT_TRUE(IsXmlNameCharacter(c)) << std::hex << c;
    }
    for (Char c : {Char(0xD7), Char(0xF7), Char(' '), Char('<'), Char(0x2000), Char(0x10000)}) {
        EXPECT_FALSE(IsXmlNameCharacter(c)) << std::hex << c;
    }
}

TEST(XmlNameChars, TablesAreSortedAndDisjoint) {
    const std::pair<const XmlCharRange*, size_t> tables[] = {
        {XmlLetterRanges, XmlLetterRangesRows}, {XmlNameCharRanges, XmlNameCharRangesRows}};
    for (const auto& [table, rows] : tables) {
        // Without this an empty or badly shortened table would pass, as the loop below would have
        // little or nothing to check.
        ASSERT_GT(rows, 100u);
        for (size_t i = 0; i < rows; ++i) {
            EXPECT_LE(table[i].first, table[i].last);
            if (i > 0) {
                // Requires a gap of at least one code point, not just order. A range ending at
                // 0x5A followed by one starting at 0x5B would fail, since the two should be a
                // single row.
                EXPECT_GT(table[i].first, table[i - 1].last + 1);
            }
        }
    }
}

TEST_F(LexerTest, BufferGrowth) {
    // With empty input nothing but the calls below puts bytes into the lexer's text.
    Start("");
    Lexer* lx = doc->lexer;
    AppendTextByte(lx, 'a');
    // The first byte brings the first allocation. 8190 bytes still fit into 8192, and the next one
    // doubles the buffer, so growth comes before the last bytes are used up and room is left for
    // the terminator.
    EXPECT_EQ(lx->textCapacity, 8192u);
    while (lx->textSize < 8190) AppendTextByte(lx, 'b');
    EXPECT_EQ(lx->textCapacity, 8192u);
    AppendTextByte(lx, 'c');
    EXPECT_EQ(lx->textCapacity, 16384u);
    EXPECT_EQ(lx->text[lx->textSize], 0);
    // A lone surrogate cannot be encoded: U+FFFD instead.
    uint32_t before = lx->textSize;
    AppendTextChar(lx, 0xD800);
    // The string is built up to the terminating zero, so this also checks that the three bytes are
    // followed by one.
    EXPECT_EQ(std::string(lx->text + before), "\xEF\xBF\xBD");
    TruncateText(lx, 0);
    // With no byte to replace the call must change nothing; the size stays 0.
    ReplaceLastTextByte(lx, 'x');
    EXPECT_EQ(lx->textSize, 0u);
}

TEST_F(LexerTest, ConstrainVersionsKeepsProprietaryBits) {
    Start("");
    ConstrainVersions(doc, VersHTML401Strict);
    EXPECT_EQ(doc->lexer->versions, VersHTML401Strict | VersProprietary);
    // Shows that constraining only takes bits away. The Sun bit is cleared by hand, and the next
    // call, which allows no standard version, leaves the other two proprietary bits and does not
    // bring the third back.
    doc->lexer->versions &= ~VersExtSun;
    ConstrainVersions(doc, 0);
    EXPECT_EQ(doc->lexer->versions, VersExtNetscape | VersExtMicrosoft);
}

TEST_F(LexerTest, FullTextBufferEndsTheInput) {
    std::string input(5000, 'x');
    Start(input);
    // The limit is lowered after Start because the lexer has to exist first. The run of 5000
    // letters then ends early: what fitted comes out as one token, the next read gives null
    // although input is left, and the flag tells this apart from a real end.
    doc->lexer->textLimit = 1000;
    auto tokens = Lex();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_TRUE(doc->lexer->textOverflow);
    EXPECT_LE(doc->lexer->textSize, 1000u);
}

TEST_F(LexerTest, PositionsOfTokensAndReports) {
    Start("ab\n  <p>x<!--a--b-->");
    std::vector<uint32_t> lines, columns;
    // The tokens are read by hand, because Lex returns only their descriptions and the positions
    // are fields of the node.
    for (Node* t; (t = NextToken(doc, LexModeMixed)) != nullptr;) {
        lines.push_back(t->line);
        columns.push_back(t->column);
        ReleaseNodeChain(doc, t);
    }
    EXPECT_EQ(lines, (std::vector<uint32_t>{1, 2, 2, 2}));
    // A comment that follows text is a token of its own call and starts
    // after its "<!--".
    EXPECT_EQ(columns, (std::vector<uint32_t>{1, 3, 6, 11}));
    // The hyphen report points at the pair.
    ASSERT_EQ(positions.size(), 1u);
    // On the second line x stands at column 6, the comment opening takes 7 to 10, the letter a is
    // at 11 and the hyphens follow at 12.
    EXPECT_EQ(positions[0], "2:12");
}

TEST_F(LexerTest, EntityReportAtItsColumn) {
    Start("abc &bogus; x");
    Lex();
    ASSERT_EQ(positions.size(), 1u);
    // The position is that of the ampersand, after three letters and a blank, not the place where
    // the name turned out to be unknown.
    EXPECT_EQ(positions[0], "1:5");
}

TEST_F(LexerTest, PushBackReturnsTheSameToken) {
    Start("<p>x");
    Node* p = NextToken(doc, LexModeMixed);
    PushBackToken(doc);
    // The pointers are compared, not the contents: the token comes back as the same node and not
    // as a copy. It is therefore released once only, below, although it was read twice.
    EXPECT_EQ(NextToken(doc, LexModeMixed), p);
    Node* x = NextToken(doc, LexModeMixed);
    EXPECT_EQ(x->type, TextNode);
    EXPECT_EQ(NextToken(doc, LexModeMixed), nullptr);
    ReleaseNodeChain(doc, p);
    ReleaseNodeChain(doc, x);
}

TEST_F(LexerTest, PushedTokenNeverReadAgainIsReleasedWithTheLexer) {
    Start("<p class=a>");
    // The result is dropped on purpose. Once pushed back, the token is released by the lexer, and
    // releasing it here too would free it twice.
    NextToken(doc, LexModeMixed);
    PushBackToken(doc);
    ReleaseLexer(doc);  // the fixture finds no block left behind
    // The pointer has to be cleared, because the fixture's teardown still runs on this Document
    // afterwards.
    EXPECT_EQ(doc->lexer, nullptr);
}

TEST_F(LexerTest, XhtmlDoctypeSetsOutputOptions) {
    // The identifier is written in lower case, yet the token must show it in its standard
    // spelling, so it is recognised without regard to case and then replaced.
    Start("<!DOCTYPE html PUBLIC \"-//w3c//dtd xhtml 1.0 strict//en\">");
    auto tokens = Lex();
    EXPECT_EQ(tokens, (std::vector<std::string>{
                          "<!DOCTYPE html PUBLIC=\"-//W3C//DTD XHTML 1.0 Strict//EN\">"}));
    EXPECT_EQ(doc->lexer->doctypeVersion, VersXHTML10Strict);
    EXPECT_TRUE(doc->lexer->isXhtml);
    // The test never sets this option; reading the declaration alone turns it on.
    EXPECT_TRUE(GetBoolValue(doc, OptOutputXhtml));
}

// A declaration holds any number of quoted strings; each is added at the
// end of its list in one step (a walk to the end for each would take
// minutes here).
TEST_F(LexerTest, DoctypeWithAGreatManyStringsIsReadInOnePass) {
    constexpr int kStrings = 500000;
    std::string input = "<!DOCTYPE html PUBLIC \"p\"";
    // The first string after PUBLIC is the public identifier. Each of the 500000 that follow is
    // stored as a SYSTEM entry, which makes 500001 attributes in all. The different quote marks
    // come back in the expected strings.
    for (int i = 0; i < kStrings; ++i) input += " 's" + std::to_string(i) + "'";
    Start(input + ">x");
    Node* doctype = NextToken(doc, LexModeMixed);
    ASSERT_NE(doctype, nullptr);
    ASSERT_EQ(doctype->type, DocTypeTag);
    // The first two identifiers and the last, in source order.
    std::vector<std::string> seen;
    size_t count = 0;
    for (const AttrValue* a = doctype->attributes; a; a = a->next, ++count) {
        // Keeps entries 0 and 1 and the one with no successor. That is enough to show the source
        // order without holding half a million strings.
        if (count < 2 || a->next == nullptr) seen.push_back(Quoted(a));
    }
    EXPECT_EQ(count, static_cast<size_t>(kStrings) + 1);
    EXPECT_EQ(seen, (std::vector<std::string>{" PUBLIC=\"p\"", " SYSTEM='s0'",
                                              " SYSTEM='s" + std::to_string(kStrings - 1) + "'"}));
    ReleaseNodeChain(doc, doctype);
    // The text behind the declaration shows that reading goes on at the right place after such a
    // long list.
    Node* text = NextToken(doc, LexModeMixed);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Describe(text), "\"x\"");
    ReleaseNodeChain(doc, text);
}

TEST_F(LexerTest, XhtmlStrictKeepsEndTagsInLiterals) {
    Start("<script>s='</p>';</script>");
    // Set by hand after Start, as they are fields of the lexer. The same input without them is the
    // row EndTagInLiteralEscaped, where a backslash is inserted and a warning given.
    doc->lexer->isXhtml = true;
    doc->lexer->versions = VersXHTML10Strict;
    EXPECT_EQ(Lex(), (std::vector<std::string>{"<script>", "\"s='</p>';\"", "</script>"}));
    EXPECT_TRUE(reports.empty());
}

// Reports moved back to the start of a sequence stop at column 1.
TEST_F(LexerTest, RawTextReportColumnNeverBelowOne) {
    Start("<script>/*\n</p>*/</script>");
    Lex();
    ASSERT_EQ(positions.size(), 1u);
    // The end tag that is reported starts its line, so moving the position back over it leaves no
    // column to spare; the result must be 1 and not 0 or a wrapped number.
    EXPECT_EQ(positions[0], "2:1");
}

TEST_F(LexerTest, PendingSpaceStartsTheNextText) {
    Start("<b>x");
    Node* b = NextToken(doc, LexModeMixed);
    // Sets by hand the state in which a blank is still owed to the text that follows. The input
    // has none between the tag and the x, so the blank in the result can only come from this flag.
    doc->lexer->pendingSpace = true;
    Node* x = NextToken(doc, LexModeMixed);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(Describe(x), "\" x\"");
    ReleaseNodeChain(doc, b);
    ReleaseNodeChain(doc, x);
}

TEST_F(LexerTest, AttributeEntitiesAndWindows1252) {
    // References in a value follow the same rules as in text: 150 becomes the en dash and the
    // unknown name stays as written. The expected literal is split before b, which would otherwise
    // be read as a hex digit.
    Start("<p title=\"a&#150;b&zz;\">");
    EXPECT_EQ(Lex(), (std::vector<std::string>{"<p title=\"a\xE2\x80\x93" "b&zz;\">"}));
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "Warning: replacing invalid numeric character reference 150",
                           "Warning: unescaped & or unknown entity \"&zz\""}));
}

TEST_F(LexerTest, QuoteRunawayReportsMissingQuote) {
    // The value does have its closing quote, but it holds 11 line feeds and several angle brackets
    // before it. That is taken as the sign of a forgotten quote mark and reported once, as an
    // error.
    std::string input = "<p title='x";
    for (int i = 0; i < 11; ++i) input += "\n";
    input += "<b>y</b>'>z";
    Start(input);
    Lex();
    EXPECT_EQ(reports, (std::vector<std::string>{"Error: missing quote mark for attribute value"}));
}

// A script value may hold many brackets and line ends: no runaway quote.
// The event handlers HTML5 adds are script only for an HTML5 page.
struct RunawayCase {
    // The fields are the attribute to carry the long value, the setting of the HTML5 option, and
    // whether a report is expected.
    const char* attr;
    uint32_t html5;
    bool runaway;
};

class ScriptValueTest : public LexerTest, public ::testing::WithParamInterface<RunawayCase> {};

TEST_P(ScriptValueTest, IsNoRunawayQuote) {
    const RunawayCase& c = GetParam();
    // The value repeats a bracketed b and a line feed 11 times, the same mixture that counts as a
    // runaway quote in an ordinary attribute.
    std::string value = "f(";
    for (int i = 0; i < 11; ++i) value += "a<b>\n";
    Start(std::string("<p ") + c.attr + "=\"" + value + ")\">z", {{OptHtml5, c.html5}});
    Lex();
    // Any report at all counts as the runaway one, so a row that expects none also fails on an
    // unrelated warning.
    EXPECT_EQ(!reports.empty(), c.runaway) << c.attr << " html5 " << c.html5;
}

// The two oninput rows differ only in the option and must give opposite results. The title row
// shows that the option does not excuse ordinary attributes.
INSTANTIATE_TEST_SUITE_P(Attributes, ScriptValueTest,
                         ::testing::Values(RunawayCase{"onclick", 0, false}, RunawayCase{"oninput", 1, false},
                                           RunawayCase{"oninput", 0, true}, RunawayCase{"title", 1, true}));

TEST_F(LexerTest, XmlInputKeepsCaseAndXmlNames) {
    // For HTML input the element and attribute names would be folded to lower case, as in the row
    // NamesFolded; here prefix, case and value must come back untouched.
    Start("<Foo:Bar Attr=\"V\">", {{OptInputXml, 1}});
    EXPECT_EQ(Lex(), (std::vector<std::string>{"<Foo:Bar Attr=\"V\">"}));
}

// Fragments of every construct, cut and joined at random: every mode must
// end, keep the buffer terminated and leave no block behind.
TEST_F(LexerTest, RandomMarkupAlwaysEnds) {
    const char* const pieces[] = {"<", ">", "/", "!", "-", "--", "<!--", "-->", "<?", "?>", "<%", "%>",
                                  "<#", "#>", "[", "]", "]]>", "<![CDATA[", "&", "&#", "&#x", ";",
                                  "amp", "\"", "'", "=", " ", "\n", "\\", "a", "P", "1",
                                  "<!DOCTYPE ", "<script>", "</script>", "<style>", "</", "<p ",
                                  "\xC3\xA9", "\xE2\x80\x93", "/*", "*/", "//", "<?xml ", "php"};
    // A fixed seed makes each run use the same inputs, so a failure can be repeated. The generator
    // returns bits 16 to 30 of its state, since the low bits of such a generator repeat after
    // short periods.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 400; ++round) {
        std::string input;
        // Between 1 and 60 pieces are joined, so the input is never empty.
        int count = 1 + static_cast<int>(next() % 60);
        for (int i = 0; i < count; ++i) input += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        // The framework has already prepared the Document for round 0. Each later round needs a
        // fresh one, because the round before it ended with a full teardown.
        if (round > 0) DocumentTest::SetUp();
        reports.clear();
        positions.clear();
        std::vector<OptionSetting> options;
        // The remainders by 3, 5 and 4 pick XML input, the instruction option and the mode. These
        // numbers share no factor, so each combination turns up within 60 rounds; round 7, for
        // example, has both options on and mode 3.
        if (round % 3 == 1) options.push_back({OptInputXml, 1});
        if (round % 5 == 2) options.push_back({OptAssumeXmlProcins, 1});
        Start(input, options);
        auto tokens = Lex(static_cast<LexMode>(round % 4));
        // Lex gives up after 10000 reads, so a smaller count means that it stopped because of a
        // null token.
        EXPECT_LT(tokens.size(), 10000u) << input;
        // The text pointer may still be null when a round put no bytes into the buffer, which is
        // why it is tested first.
        EXPECT_EQ(doc->lexer->text ? doc->lexer->text[doc->lexer->textSize] : 0, 0) << input;
        // Called by its class name, since it releases tokens, stream and buffer before the base
        // teardown. It runs in each round, so a block left behind belongs to the input of that
        // round.
        LexerTest::TearDown();
    }
    // The framework runs its own teardown after the test body and needs a Document to take down.
    DocumentTest::SetUp();
}

}  // namespace
}  // namespace plume
