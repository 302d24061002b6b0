// The tokeniser reads plain bytes of a Buffer or a mapped file in bulk, and
// every other source one byte at a time through its callbacks. Both must
// give the same document, the same reports and the same positions: each
// page here is read both ways and everything compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <plume/plume.h>

#include "counting_allocator.h"
#include "io/buffio.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"

namespace plume {
namespace {

using testing::DocumentTest;

// A source that hands out one byte per call, so no reader can take bytes
// in place.
struct ByteSource {
    std::string bytes;
    size_t next = 0;
};
int SourceGet(void* data) {
    auto* s = static_cast<ByteSource*>(data);
    return s->next < s->bytes.size() ? static_cast<uint8_t>(s->bytes[s->next++]) : -1;
}
void SourceUnget(void* data, uint8_t) { --static_cast<ByteSource*>(data)->next; }
bool SourceAtEnd(void* data) {
    auto* s = static_cast<ByteSource*>(data);
    return s->next >= s->bytes.size();
}

struct Result {
    int status = 0;
    std::string output;
    std::string reports;
};

bool AddReport(Document* doc, int32_t level, uint32_t line, uint32_t column, const char* message) {
    *static_cast<std::string*>(GetClientData(doc)) += std::to_string(level) + " " + std::to_string(line) +
                                                      ":" + std::to_string(column) + " " + message + "\n";
    return false;
}

class TokenPaths : public DocumentTest {
protected:
    Result Run(const std::string& page, const std::vector<std::pair<const char*, const char*>>& options,
               bool inPlace) {
        Document* d = NewDocument();
        Result r;
        SetClientData(d, &r.reports);
        SetReportFilter(d, AddReport);
        for (const auto& [key, value] : options) EXPECT_TRUE(SetOptionByKeyText(d, key, value)) << key;
        Buffer in{};
        ByteSource source{page};
        if (inPlace) {
            BufferInitWithAllocator(&in, d->allocator);
            BufferAttach(&in, const_cast<char*>(page.data()), static_cast<uint32_t>(page.size()));
            r.status = ParseBuffer(d, &in);
        } else {
            InputSource src{};
            InitInputSource(&src, &source, SourceGet, SourceUnget, SourceAtEnd);
            r.status = ParseSource(d, &src);
        }
        if (r.status >= 0) r.status = CleanAndRepair(d);
        Buffer out{};
        BufferInitWithAllocator(&out, d->allocator);
        if (r.status >= 0) SaveBuffer(d, &out);
        r.output.assign(reinterpret_cast<const char*>(out.bp), out.length);
        BufferFree(&out);
        BufferDetach(&in);
        ForgetDocument(d);
        ReleaseDocument(d);
        return r;
    }
};

TEST_F(TokenPaths, BulkAndByteReadingAgree) {
    const std::string longWord(300, 'w');
    const std::string pages[] = {
        "<p>plain words and more words</p>",
        "<p>  lead\n\n   and   trail  \n</p>\n\n  <p>\n\ttab\tbetween\r\ncr\rlf</p>",
        "<p>" + longWord + " " + longWord + "\n" + longWord + "<b>x</b></p>",
        "<pre>  kept   spaces\n  and\n\n lines  </pre><textarea>  a  b\n c </textarea>",
        "<p>a &amp; b &copy c &#233; d &bogus; e & f</p><p>caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 x</p>",
        "<title>t</title><p>x <!-- a -- comment --> y <![CDATA[z]]> <?php echo 1 ?> w</p>",
        "<p>line one\n<p>line two\n\n\n<b>bold <i>both</b> italic</i>\n<table><tr><td>c\n d</td></tr></table>",
        "<p title='a  b' class=\"c\n d\" id=x>t</p><img src=\"a b.png\"   alt = \"\" >",
        "<script>if (a < b && c) { x = \"</p>\"; }</script><style>p { a: b }</style>\n  <p>s",
        "<p>x\x01y\x7fz\t\t<b>\xff\xfe bad</b>",
        "text  at\n the end   ",
        "<p>ends inside a word",
        // A line end after an inline start tag, before text, markup, or
        // control bytes the stream drops ahead of markup.
        std::string("<p>a<b>\nx</b><i>\n<u>y</u></i><em>\n\x01\x02<b>z</b></em>\n", 50),
        // Text read sixteen bytes at a time: single spaces at either end of
        // a block, two spaces across its end, markup, references, DEL and
        // bytes beyond ASCII at its last place, in text and in pre.
        "<p>x abcdefghijklmno pqrstuvwxyzabcd  efghijklmnopqrs\x7ftuvwxyzabcdefg<b>h</b>ijklmnopqrstuvw&amp;"
        "xyzabcdefghijkl\xc3\xa9mnop</p><pre>x abcdefghijklmno pqrstuvwxyzabcd  efghijklmnopqrs   t</pre>",
        // Tags right after text, read in place from their '<': start and
        // end tags, unknown ones and stray ends whose findings give their
        // positions, the space an inline element's end gives to what
        // follows, a '<' before no letter, and tags cut off by the end.
        "<p>a<b>b</b>c</i>d</bogus x=1>e<q>f</q> g <em>h </em><b>i </b></p>j< k<1 l</ m</p>",
        "<p>cut</b",
        "<p>cut <b",
        "<ul><li>one<li>two </ul>x</p>",
        // Long runs over many lines, then findings whose line and column
        // follow from them.
        "<p>" + std::string(40, 'a') + "\n" + std::string(70, 'b') + "\n\n" + std::string(100, ' ') +
            "\n c &bogus; <b>" + std::string(130, 'd') + "\n" + std::string(3, 'e') + "&zz; </p>",
    };
    const std::vector<std::vector<std::pair<const char*, const char*>>> optionSets = {
        {},
        {{"indent", "auto"}, {"wrap", "30"}},
        {{"char-encoding", "utf8"}, {"output-xhtml", "yes"}},
        {{"input-encoding", "latin1"}, {"tab-size", "3"}},
    };
    for (const std::string& page : pages) {
        for (const auto& options : optionSets) {
            SCOPED_TRACE(page);
            const Result bulk = Run(page, options, true);
            const Result bytes = Run(page, options, false);
            EXPECT_GE(bulk.status, 0);
            EXPECT_NE(bulk.output.find("</html>"), std::string::npos) << bulk.output;
            EXPECT_EQ(bulk.status, bytes.status);
            EXPECT_EQ(bulk.output, bytes.output);
            EXPECT_EQ(bulk.reports, bytes.reports);
        }
    }
}

}  // namespace
}  // namespace plume
