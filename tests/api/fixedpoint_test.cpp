// A second run changes nothing: plume's output, repaired again under the
// same options, must come back byte for byte. Checked in process through the
// facade with plume's own defaults (UTF-8, LF line ends, the HTML5 profile
// unless the page declares an older version, and what keeps a browser's
// drawing: the DOCTYPE read, raw text ended where a browser ends it, tabs,
// empty items a browser draws, the tree a browser builds, the spaces at the
// edges of inline elements, the first of repeated attributes) under the
// option sets people put into their hooks, on the golden pages and the
// tree-construction documents. bench/fixed_point.py runs the same check on a folder of pages
// through the console tool and shrinks each difference.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <plume/repair.h>
#include "test_files.h"

namespace {

using plume::testing::ReadFile;
using plume::testing::ListFiles;
using plume::testing::DataSections;

struct OptionSet {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
};

const std::vector<OptionSet>& OptionSets() {
    static const std::vector<OptionSet> sets = {
        {"default", {}},
        {"indent", {{"indent", "auto"}}},
        {"xhtml", {{"output-xhtml", "yes"}}},
        {"clean", {{"clean", "yes"}}},
        {"wrap0", {{"wrap", "0"}}},
        {"html4", {{"html5", "no"}}},
    };
    return sets;
}

std::string RepairAsPlume(const std::string& page, const OptionSet& set) {
    plume::Settings s;
    s.Set("char-encoding", "utf8");
    s.Set("newline", "LF");
    s.Set("html5", "auto");
    s.Set("doctype", "keep");
    s.Set("browser-raw-text", "yes");
    s.Set("keep-tabs", "yes");
    s.Set("keep-drawn-empty", "yes");
    s.Set("browser-tree", "yes");
    s.Set("keep-inline-spaces", "yes");
    s.Set("repeated-attributes", "keep-first");
    s.Set("force-output", "yes");
    for (const auto& [key, value] : set.settings) s.Set(key, value);
    return plume::Repair(page, s).output;
}

// Empty when the page's first output is a fixed point, else the first line
// where the second run differs, to name the cause.
std::string SecondRunChange(const std::string& page, const OptionSet& set) {
    const std::string first = RepairAsPlume(page, set);
    const std::string second = RepairAsPlume(first, set);
    if (first == second) return {};
    size_t at = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    size_t from = first.rfind('\n', at == 0 ? 0 : at - 1);
    from = from == std::string::npos ? 0 : from + 1;
    auto line = [from](const std::string& t) { return t.substr(from, t.find('\n', from) - from).substr(0, 90); };
    return line(first) + "  ->  " + line(second);
}

// Inputs shrunk from pages whose first output moved on a second run, each
// under the set that showed it.
TEST(FixedPoint, ShrunkCausesComeOutSettledTheFirstTime) {
    const struct {
        const char* set;
        const char* page;
    } cases[] = {
        // A declaration with more strings than identifiers, under the profile.
        {"default", "<!D C \"\"\"h\">"},
        // Script and style content whose first line has fewer blanks than
        // the indentation.
        {"indent", "<script>   }"},
        {"indent", "<style>   t\n  u\n    v</style>"},
        // Spaces at the ends of an inline element closed by the end of the page.
        {"default", "a<code> H"},
        {"default", "<p>x<b>y "},
        {"wrap0", "<strong>s\n<d"},
        // An empty inline element dropped from the start or end of another,
        // on a page of the older versions too.
        {"default", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
                    "<p><span><em></em> <strong>x</strong></span> and <span>a <em></em></span><b>c</b>"},
        // A void element written "/>", on a line long enough to wrap, then
        // a style element in the head.
        {"default", "<link rel=\"canonical\" href=\"file:///usr/share/doc/python3.11/html/includes/wasm-notavail.html\" />"
                    "<style>a</style>"},
        // A comment after a space where the line wraps.
        {"default", "When a matrix with a single row or column is created by a subscripting\n"
                    "operation, e.g., <code>row &lt;- mat[2, ]<!-- /@w -->"},
        // A br ending an inline element whose line break follows it.
        {"indent", "<span class=\"term\"><code class=\"option\"><em class=\"replaceable\"><code>locale</code></em>"
                   "</code><br /></span><span class=\"term\"><code class=\"option\"><em class=\"replaceable\">"
                   "<code></code></em></code><br /></span><span class=\"term\">"},
        // A title long enough to wrap, its text read as written.
        {"indent", "<title>htpasswd - Manage user files for basic authentication - Apache HTTP Server Version "
                   "2.4</title>"},
        // A textarea in running text, its content with and without a line end.
        {"default", "<p>a<textarea>x</textarea>b <textarea>\ny\n</textarea>c"},
        {"indent", "<textarea><!--</textarea>--></textarea>"},
        // A br in preformatted text followed by an empty line.
        {"default", "<pre>a<br>\n\nb</pre>"},
        // Spaces kept at inline edges: a comment's line end before indented
        // text or an end tag, indented media content, an inline element
        // whose content a block takes over.
        {"indent", ")<!---->\na"},
        {"indent", "<p><small>v<!-- a -->\n</small></p>"},
        {"indent", "<p>a<object><b>X</b></object> <audio controls>A song.</audio></p>"},
        {"clean", "<dl><dt><b> B</b></dt></dl><p><b> p </b></p>"},
        // An XHTML page whose content fits none of the XHTML versions keeps
        // the DOCTYPE that holds it to the older element set.
        {"default",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>t</title></head><body><p>x<blink>b</blink></p></body></html>"},
        // A page of frames holding none, and one whose frameset is left in
        // a body.
        {"default", "<frameset>"},
        {"default", "<!doctype html><pre><frameset>"},
        // Content kept as written that starts with line ends.
        {"default", "<iframe>\n\nx\n</iframe><frameset></frameset><noframes>\n\ny</noframes>"},
        // A comment whose end the end of the page cut off.
        {"default", "<p>a<!--x-"},
        {"default", "<p>a<!--x--"},
        // A CR written as a reference, in text and in preformatted text.
        {"default", "FOO&#x000D;ZOO<pre>a&#13;b</pre>"},
        // Raw text the end of the page cut off: an end tag begun, a run of
        // "<!--" and "<script" still open.
        {"default", "<!doctype html><script></SCRIPT"},
        {"default", "<!doctype html><script><!--<script"},
        {"default", "<!doctype html><script><!--<script </script </script"},
        {"default", "<!doctype html><script><!--<script>x"},
        {"default", "<style>a</STYLE"},
        // A comment whose line end the next line's indentation follows,
        // and one where a long line wraps.
        {"indent", ")<!---->\na"},
        {"default", "2<!---->\n\n-"},
        // A space at the end of a link the end of the page closes, after a
        // stray end tag and a line end.
        {"default", "<a>l\n</t>\n"},
        {"default", "<a>l\n</t>\n<"},
        // White space after a '<' that starts no markup.
        {"default", "<  >x<\n\ny<a\n</\n"},
        // An element re-opened as all an element with a class holds, in
        // preformatted text.
        {"default", "<code><PRE class"},
        // A line end in an element re-opened in a block that preformatted
        // text holds; a pre in a pre.
        {"default", "<code><PRE><DIV>\n"},
        {"default", "<PRE><pre"},
        {"default", "<pre>a<pre>b</pre>c</pre><pre><pre></pre>\n"},
        {"indent", "&gt;or the list may be attached at position&amp;p;2<!-- /@w --> of"},
        // A comment between two style elements of the head.
        {"default", "<!doctype html><style>a</style><!-- --><style>b</style>"},
        // Blocks in the HTML a desc holds, after an inline element.
        {"indent", "<!DOCTYPE html><svg><desc><div><b>x</b><div>a</div></div>"},
        // A link in a link, moved there before a table; an element in
        // itself after a word; a font around a lone link the page ended.
        {"default", "<a href=\"blah\">aba<table><a href=\"foo\">br<tr><td></td></tr>x</table>aoe"},
        {"default", "<a href=\"blah\">aba<table><a>br<tr><td></td></tr>x</table>aoe"},
        {"default", "<!DOCTYPE html><body><b><nobr>1<ins><nobr></b><i>2"},
        {"default", "<p><font color=red><a href=x>y</a>"},
        // An element the clean-up leaves empty; spaces of a nobr the
        // clean-up writes as no-break spaces.
        {"clean", "<font color></font>X"},
        {"clean", "<!DOCTYPE html><nobr>a b</nobr>"},
        {"clean", "<!DOCTYPE html><body><b><nobr>1<nobr><ins></b><i><nobr>"},
        // Content after a frameset, for its noframes: an end tag, a body.
        {"default", "<frameset></frameset>\n</div>"},
        {"indent", "<frameset></frameset><body><p>x"},
    };
    for (const auto& c : cases) {
        const OptionSet* set = nullptr;
        for (const auto& s : OptionSets())
            if (std::string(s.name) == c.set) set = &s;
        ASSERT_NE(set, nullptr) << c.set;
        EXPECT_EQ(SecondRunChange(c.page, *set), "") << c.set << ": " << c.page;
    }
}

TEST(FixedPoint, GoldenPagesUnderEveryOptionSet) {
    const auto pages = ListFiles(std::string(PLUME_TEST_DATA) + "/golden", ".html");
    ASSERT_FALSE(pages.empty());
    for (const auto& path : pages) {
        const std::string page = ReadFile(path);
        for (const auto& set : OptionSets()) EXPECT_EQ(SecondRunChange(page, set), "") << path << " with " << set.name;
    }
}

// Every document under every set; the pages still moving on a second run are
// listed by the failure so that a new cause shows which input it came from.
TEST(FixedPoint, TreeConstructionDocumentsUnderEveryOptionSet) {
    const auto files = ListFiles(std::string(PLUME_SHARED_TESTDATA) + "/html5lib-tests/tree-construction", ".dat");
    if (files.empty()) GTEST_SKIP() << "public corpus not present";
    // What the sets still reach short of every document; lowered as causes
    // are fixed.
    const std::vector<std::pair<const char*, size_t>> allowed = {
        {"default", 0}, {"indent", 0}, {"xhtml", 0}, {"clean", 0}, {"wrap0", 0}, {"html4", 84},
    };
    std::vector<std::pair<std::string, std::string>> docs;
    for (const auto& path : files) {
        const std::string name = path.substr(path.rfind('/') + 1);
        int k = 0;
        for (const auto& doc : DataSections(ReadFile(path))) docs.emplace_back(name + "#" + std::to_string(k++), doc);
    }
    for (const auto& set : OptionSets()) {
        std::string listed;
        size_t moving = 0;
        for (const auto& [name, doc] : docs) {
            const std::string change = SecondRunChange(doc, set);
            if (change.empty()) continue;
            ++moving;
            listed += "  " + name + ": " + change + "\n";
        }
        size_t bar = 0;
        for (const auto& [n, count] : allowed)
            if (std::string(n) == set.name) bar = count;
        EXPECT_LE(moving, bar) << set.name << ": " << moving << " of " << docs.size() << " move on a second run\n"
                               << listed;
    }
}

}  // namespace
