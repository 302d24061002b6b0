// Tag dictionary: the constant table, the name hash, lookups, declared tags.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "parser/parser.h"
#include "dict/foreign.h"
#include "dict/tags.h"

namespace plume {
namespace {

using testing::DocumentTest;

const TagDef* Row(size_t index) { return GetTagTable() + index; }

size_t RowOf(const TagDef* tag) { return static_cast<size_t>(tag - GetTagTable()); }

TEST(TagTable, ShapeAndIds) {
    const TagDef* table = GetTagTable();
    ASSERT_EQ(table, tag_defs);
    size_t rows = 0;
    while (table[rows].name) ++rows;
    EXPECT_EQ(rows, 153u);
    EXPECT_EQ(rows, static_cast<size_t>(N_TAGS));
    EXPECT_STREQ(table[0].name, "unknown!");
    EXPECT_EQ(table[0].id, TagUnknown);
    EXPECT_EQ(table[0].parser, nullptr);

    // Ids are a permutation of 0 to 152, alphabetical by name except nextid,
    // then the elements of the HTML5 profile, alphabetical again.
    std::vector<const TagDef*> byId(N_TAGS, nullptr);
    for (size_t i = 0; i < rows; ++i) {
        ASSERT_LT(table[i].id, static_cast<uint32_t>(N_TAGS)) << table[i].name;
        EXPECT_EQ(byId[table[i].id], nullptr) << "id used twice: " << table[i].id;
        byId[table[i].id] = &table[i];
    }
    for (uint32_t id = 2; id < TagNextid; ++id) {
        EXPECT_LT(std::strcmp(byId[id - 1]->name, byId[id]->name), 0) << byId[id]->name;
    }
    EXPECT_STREQ(byId[TagNextid]->name, "nextid");
    for (uint32_t id = TagArticle + 1; id < N_TAGS; ++id) {
        EXPECT_LT(std::strcmp(byId[id - 1]->name, byId[id]->name), 0) << byId[id]->name;
    }

    for (size_t i = 1; i < rows; ++i) {
        const TagDef& row = table[i];
        SCOPED_TRACE(row.name);
        std::string lower = row.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_EQ(lower, row.name);
        EXPECT_NE(row.parser, nullptr);
        EXPECT_EQ(row.next, nullptr);
        EXPECT_EQ(row.attrVersions, nullptr);
        // Rows 1 to 101 are the standard elements, 102 to 119 the proprietary
        // ones, either kind marked VersHTML5 where HTML5 kept it; 120 on are
        // the elements only the HTML5 profile knows, in id order.
        if (i <= 101) {
            EXPECT_NE(row.versions & VersAll, 0u);
            EXPECT_EQ(row.versions & ~(VersAll | VersHTML5), 0u);
        } else if (i <= 119) {
            EXPECT_EQ(row.versions & ~(VersProprietary | VersHTML5), 0u);
            EXPECT_EQ(row.attrCheck, nullptr);
        } else {
            EXPECT_EQ(row.versions, VersHTML5);
            EXPECT_EQ(row.id, TagArticle + (i - 120));
            // svg and math give their attributes the case of their own
            // namespace instead of an HTML check.
            if (row.id == TagSvg || row.id == TagMath)
                EXPECT_EQ(row.attrCheck, CheckForeignAttributes);
            else
                EXPECT_EQ(row.attrCheck, nullptr);
        }
    }
}

TEST(TagTable, RepresentativeRows) {
    struct Case {
        size_t row;
        uint32_t id;
        const char* name;
        Versions versions;
        ContentModel model;
        ParserFn parser;
        bool hasChecker;
    };
    const Case cases[] = {
        {1, TagA, "a", 0x21FFF, CM_INLINE, ParseInlineContent, false},
        {5, TagApplet, "applet", 0x06DA, CM_INLINE | CM_OBJECT | CM_PARAM | CM_IMG, ParseBlockContent, false},
        {6, TagArea, "area", 0x20FFE, CM_EMPTY | CM_BLOCK, ParseEmptyContent, true},
        {13, TagBody, "body", 0x21FFF, CM_HTML | CM_OPT | CM_OMITST, ParseBodyContent, false},
        {21, TagColgroup, "colgroup", 0x20FFC, CM_TABLE | CM_OPT, ParseColumnGroup, false},
        {43, TagHtml, "html", 0x21FFF, CM_HTML | CM_OPT | CM_OMITST, ParseHtmlContent, true},
        {61, TagObject, "object", 0x21FFC, CM_HEAD | CM_INLINE | CM_OBJECT | CM_PARAM | CM_IMG,
         ParseBlockContent, false},
        {64, TagOption, "option", 0x21FFF, CM_FIELD | CM_OPT, ParsePlainTextContent, false},
        {78, TagScript, "script", 0x20FFE, CM_HEAD | CM_BLOCK | CM_INLINE | CM_MIXED, ParseScriptContent,
         true},
        {87, TagTable, "table", 0x21FFE, CM_BLOCK, ParseTableContent, true},
        {95, TagTr, "tr", 0x21FFE, CM_TABLE | CM_OPT, ParseTableRow, false},
        {100, TagXmp, "xmp", 0x0003, CM_BLOCK | CM_OBSOLETE, ParsePreformatted, false},
        {101, TagNextid, "nextid", 0x0001, CM_EMPTY | CM_HEAD, ParseEmptyContent, false},
        {102, TagAlign, "align", 0x4000, CM_BLOCK, ParseBlockContent, false},
        {104, TagBlink, "blink", 0xE000, CM_INLINE, ParseInlineContent, false},
        {116, TagServer, "server", 0x4000, CM_HEAD | CM_BLOCK | CM_INLINE | CM_MIXED, ParseScriptContent,
         false},
        {119, TagWbr, "wbr", 0x2E000, CM_EMPTY | CM_INLINE, ParseEmptyContent, false},
        {120, TagArticle, "article", 0x20000, CM_BLOCK, ParseBlockContent, false},
        {122, TagAudio, "audio", 0x20000, CM_INLINE | CM_OBJECT | CM_IMG, ParseMediaContent, false},
        {127, TagDetails, "details", 0x20000, CM_BLOCK, ParseDetailsContent, false},
        {136, TagMath, "math", 0x20000, CM_INLINE | CM_BLOCK | CM_MIXED, ParseForeignContent, true},
        {144, TagSelectedcontent, "selectedcontent", 0x20000, CM_INLINE, ParseInlineContent, false},
        {146, TagSource, "source", 0x20000, CM_EMPTY, ParseEmptyContent, false},
        {148, TagSvg, "svg", 0x20000, CM_INLINE | CM_BLOCK | CM_MIXED, ParseForeignContent, true},
        {149, TagTemplate, "template", 0x20000, CM_HEAD | CM_BLOCK | CM_INLINE | CM_MIXED, ParseKeptContent, false},
        {152, TagVideo, "video", 0x20000, CM_INLINE | CM_OBJECT | CM_IMG, ParseMediaContent, false},
    };
    for (const Case& c : cases) {
        const TagDef* row = Row(c.row);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row->id, c.id);
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->versions, c.versions);
        EXPECT_EQ(row->model, c.model);
        EXPECT_EQ(row->parser, c.parser);
        EXPECT_EQ(row->attrCheck != nullptr, c.hasChecker);
    }
    EXPECT_EQ(Row(153)->name, nullptr);
}

// Each bit's carriers, as the content models describe them.
TEST(TagTable, ModelBitCarriers) {
    struct Case {
        ContentModel bit;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {CM_HEAD, {"base", "link", "meta", "style", "title", "script", "object", "nextid", "bgsound", "server",
                   "template"}},
        {CM_HTML, {"html", "head", "body", "frameset"}},
        {CM_OMITST, {"html", "head", "body"}},
        {CM_OBSOLETE, {"dir", "listing", "menu", "plaintext", "xmp"}},
        {CM_NO_INDENT, {"dd", "dt", "li", "td", "th"}},
        {CM_MIXED, {"del", "ins", "noscript", "script", "server", "nolayer", "math", "svg", "template"}},
        {CM_IMG, {"img", "input", "embed", "applet", "object", "servlet", "audio", "canvas", "picture", "video"}},
        {CM_ROWGP, {"tbody", "tfoot", "thead"}},
        {CM_ROW, {"td", "th"}},
        {CM_FIELD, {"option", "optgroup", "select", "textarea", "datalist"}},
        {CM_HEADING, {"h1", "h2", "h3", "h4", "h5", "h6"}},
        {CM_FRAMES, {"frame", "frameset", "noframes"}},
        {CM_LIST, {"li"}},
        {CM_DEFLIST, {"dt", "dd"}},
        {CM_NEW, {}},
    };
    for (const Case& c : cases) {
        std::set<std::string> found;
        for (const TagDef* row = Row(1); row->name; ++row) {
            if (row->model & c.bit) found.insert(row->name);
        }
        EXPECT_EQ(found, c.names) << "bit " << std::hex << c.bit;
    }
    // No row carries a bit above CM_OMITST.
    for (const TagDef* row = Row(0); row->name; ++row) EXPECT_EQ(row->model & ~0x3FFFFFu, 0u) << row->name;
}

TEST(TagHash, SignedBytesAndBuckets) {
    EXPECT_EQ(HashTagName(""), 0u);
    EXPECT_EQ(HashTagName("a"), 97u);
    EXPECT_EQ(HashTagName("table"), 6u);
    EXPECT_EQ(HashTagName("blockquote"), 61u);
    EXPECT_EQ(HashTagName("\xC9"), 79u);  // (2^32 - 55) mod 178
}

TEST_F(DocumentTest, XmlTagDef) {
    const TagDef* xml = doc->tagDict.xmlTags;
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->id, 0u);
    EXPECT_EQ(xml->name, nullptr);
    EXPECT_EQ(xml->versions, VersXML);
    EXPECT_EQ(xml->model, CM_BLOCK);
    EXPECT_EQ(xml->parser, nullptr);
    EXPECT_EQ(xml->attrCheck, nullptr);
    EXPECT_EQ(xml->attrVersions, nullptr);
    EXPECT_EQ(doc->tagDict.declaredTags, nullptr);
    for (const TagHashEntry* bucket : doc->tagDict.tagHash) EXPECT_EQ(bucket, nullptr);
}

TEST_F(DocumentTest, LookupIsExactAndCached) {
    EXPECT_EQ(LookupTag(doc, "TABLE"), nullptr);
    EXPECT_EQ(LookupTag(doc, "Table"), nullptr);
    EXPECT_EQ(LookupTag(doc, "unknown!"), nullptr);  // row 0 is never searched by name
    EXPECT_EQ(LookupTag(doc, nullptr), nullptr);
    EXPECT_EQ(LookupTag(doc, ""), nullptr);
    EXPECT_EQ(LookupTag(doc, "tab"), nullptr);
    // Misses are not cached.
    for (const TagHashEntry* bucket : doc->tagDict.tagHash) EXPECT_EQ(bucket, nullptr);

    const TagDef* table = LookupTag(doc, "table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RowOf(table), 87u);
    const TagHashEntry* entry = doc->tagDict.tagHash[HashTagName("table")];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tag, table);
    EXPECT_EQ(entry->next, nullptr);
    const size_t blocks = alloc.LiveBlocks();
    EXPECT_EQ(LookupTag(doc, "table"), table);  // from the hash: no new entry
    EXPECT_EQ(alloc.LiveBlocks(), blocks);

    // Every table name finds its own row; a row of the HTML5 profile only
    // while the profile is on.
    for (const TagDef* row = Row(1); row->name; ++row)
        EXPECT_EQ(LookupTag(doc, row->name), row->versions == VersHTML5 ? nullptr : row) << row->name;
    // isindex is the one name the profile reads as another row: an element
    // with content, its id kept.
    SetOptionInt(doc, OptHtml5, AutoYes);
    for (const TagDef* row = Row(1); row->name; ++row)
        EXPECT_EQ(LookupTag(doc, row->name), row->id == TagIsindex ? &isindex_html5_row : row) << row->name;
    EXPECT_EQ(isindex_html5_row.id, TagIsindex);
    EXPECT_FALSE(isindex_html5_row.model & CM_EMPTY);
    SetOptionInt(doc, OptHtml5, AutoNo);
    EXPECT_TRUE(LookupTag(doc, "isindex")->model & CM_EMPTY);
}

// A name of the HTML5 profile is unknown while the profile is off, even
// after a lookup with the profile on entered its row in the hash, and a tag
// declared under that name serves then as it does without the row.
TEST_F(DocumentTest, Html5RowsAreRefusedWithTheProfileOff) {
    SetOptionInt(doc, OptHtml5, AutoYes);
    const TagDef* section = LookupTag(doc, "section");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->id, TagSection);
    SetOptionInt(doc, OptHtml5, AutoNo);
    EXPECT_EQ(LookupTag(doc, "section"), nullptr);
    EXPECT_EQ(LookupTagN(doc, "section>xxxxxxxx", 7, 16), nullptr);
    DeclareTag(doc, TagKindBlock, "section");
    const TagDef* declared = LookupTag(doc, "section");
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->id, TagUnknown);
    EXPECT_TRUE(DeclaredTagIsOfKind(declared, TagKindBlock));
    // The profile's row comes first once the profile is on again.
    SetOptionInt(doc, OptHtml5, AutoYes);
    EXPECT_EQ(LookupTag(doc, "section"), section);
}

// Which names are custom element names, read in place as the tokeniser
// hands them over (the length, not a zero byte, ends the name).
TEST(CustomElementName, ValidAndInvalid) {
    struct Case {
        const char* name;
        bool valid;
    } const cases[] = {
        {"my-card", true}, {"x-foo-bar", true}, {"a-", true}, {"language-id", true}, {"x-1.2_3", true},
        {"math-\xC3\xA9l\xC3\xA8ve", true},     // e-acute, e-grave
        {"emoji-\xF0\x9F\x98\x80", true},      // U+1F600, beyond the basic plane
        {"x-\xF3\xA0\x80\x80", true},          // U+E0000 inside them
        {"x-\xC3", false},                      // cut-off sequence
        {"x-\xC0\xAD", false},                 // over-long hyphen
        {"x-\xED\xA0\x80", false},            // a surrogate
        {"x-\xE2\x80\x8C", true},             // zero-width non-joiner
        {"x-\xC3\x97", false},                 // the multiplication sign
        {"span", false}, {"-x", false}, {"1-x", false}, {"My-card", false}, {"my-Card", false},
        {"my card", false}, {"my-card!", false}, {"x", false}, {"", false}, {"my:card", false},
        {"annotation-xml", false}, {"color-profile", false}, {"font-face", false}, {"font-face-src", false},
        {"font-face-uri", false}, {"font-face-format", false}, {"font-face-name", false}, {"missing-glyph", false},
        {"font-face-x", true}, {"font-fac", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsCustomElementName(c.name, std::strlen(c.name)), c.valid) << c.name;
    // A zero byte inside the bytes ends no custom name early.
    EXPECT_FALSE(IsCustomElementName("my-\0card", 8));
    EXPECT_TRUE(IsCustomElementName("my-card>rest", 7));
}

// Under the profile a custom name gets one row per Document, after the
// declared tags; without the profile it stays unknown.
TEST_F(DocumentTest, CustomElementRows) {
    SetOptionInt(doc, OptHtml5, AutoNo);
    EXPECT_EQ(LookupTag(doc, "my-card"), nullptr);
    SetOptionInt(doc, OptHtml5, AutoYes);
    const TagDef* card = LookupTag(doc, "my-card");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(IsCustomElementTag(card));
    EXPECT_STREQ(card->name, "my-card");
    EXPECT_EQ(LookupTagN(doc, "my-card xxxxxxxx", 7, 16), card);
    EXPECT_EQ(LookupTag(doc, "my-long-custom-name"), LookupTag(doc, "my-long-custom-name"));
    EXPECT_NE(LookupTag(doc, "my-long-custom-name"), card);
    EXPECT_EQ(LookupTag(doc, "font-face"), nullptr);
    EXPECT_EQ(LookupTag(doc, "mycard"), nullptr);
    // Rows of the table stay themselves; a declared name wins over the custom row.
    EXPECT_FALSE(IsCustomElementTag(LookupTag(doc, "section")));
    DeclareTag(doc, TagKindBlock, "my-card");
    const TagDef* declared = LookupTag(doc, "my-card");
    ASSERT_NE(declared, nullptr);
    EXPECT_NE(declared, card);
    EXPECT_TRUE(DeclaredTagIsOfKind(declared, TagKindBlock));
    // Off again: the custom row is no answer, the declared tag still is.
    SetOptionInt(doc, OptHtml5, AutoNo);
    EXPECT_EQ(LookupTag(doc, "my-long-custom-name"), nullptr);
    EXPECT_EQ(LookupTag(doc, "my-card"), declared);
}

// A name read in place, with or without room to read it a word at a time,
// answers as the zero-terminated name does: at the word's boundary (eight
// bytes), past it, cut short by a zero byte, followed by other bytes, and
// for declared tags.
TEST_F(DocumentTest, LookupInPlaceAgreesWithTerminatedName) {
    DeclareTag(doc, TagKindInline, "foo");
    DeclareTag(doc, TagKindBlock, "longcustomname");
    struct Case {
        const char* bytes;  // the name, then what follows it in the buffer
        size_t length;
        const char* expected;  // the name looked up as a terminated text
    };
    const Case cases[] = {
        {"a>xxxxxxxxxxxxxxxx", 1, "a"},
        {"table class", 5, "table"},
        {"tablexxx", 5, "table"},
        {"basefont/xxxxxxxx", 8, "basefont"},      // eight bytes: the whole word
        {"blockquote>xxxxxxx", 10, "blockquote"},  // past the word
        {"blockquotx>xxxxxxx", 10, "blockquotx"},
        {"blockquote", 9, "blockquot"},
        {"frameset", 7, "framese"},
        {"foo xxxxxxxxx", 3, "foo"},
        {"longcustomname xx", 14, "longcustomname"},
        {"longcustomnam xxx", 13, "longcustomnam"},
        {"tab", 3, "tab"},
        {"TABLE", 5, "TABLE"},
        {"b\0xxxxxxxxxxxxxx", 3, "b"},         // a zero byte ends the name
        {"fo\0oxxxxxxxxxxxx", 4, "fo"},
        {"foo\0xxxxxxxxxxxx", 5, "foo"},
        {"blockquo\0texxxxx", 10, "blockquo"},
        {"\0able xxxxxxxxxx", 5, ""},
    };
    for (const Case& c : cases) {
        const TagDef* expected = LookupTag(doc, c.expected);
        // The bytes in a buffer of their own, its room past them filled.
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        const size_t size = std::min(sizeof buffer, c.length + std::strlen(c.bytes + c.length));
        std::memcpy(buffer, c.bytes, size);
        for (size_t readable : {c.length, c.length + 1, size_t{8}, sizeof buffer}) {
            if (readable < c.length) continue;
            EXPECT_EQ(LookupTagN(doc, buffer, c.length, readable), expected)
                << c.expected << " length " << c.length << " readable " << readable;
        }
    }
    EXPECT_EQ(LookupTagN(doc, nullptr, 3, 16), nullptr);
    EXPECT_EQ(LookupTagN(doc, "table", 0, 16), nullptr);
    // Every table name, followed by more name bytes that must not count.
    SetOptionInt(doc, OptHtml5, AutoYes);
    for (const TagDef* row = Row(1); row->name; ++row) {
        const TagDef* expected = row->id == TagIsindex ? &isindex_html5_row : row;
        const std::string padded = std::string(row->name) + "zzzzzzzzzzzzzzzz";
        EXPECT_EQ(LookupTagN(doc, padded.data(), std::strlen(row->name), padded.size()), expected) << row->name;
        EXPECT_EQ(LookupTagN(doc, padded.data(), std::strlen(row->name)), expected) << row->name;
    }
}

// The word-wide reading enters a table row in the hash once, as the
// terminated lookup does.
TEST_F(DocumentTest, LookupInPlaceCachesOnce) {
    const char bytes[] = "td xxxxxxxxxxxxxx";
    const TagDef* td = LookupTagN(doc, bytes, 2, sizeof bytes);
    ASSERT_NE(td, nullptr);
    EXPECT_STREQ(td->name, "td");
    const TagHashEntry* entry = doc->tagDict.tagHash[HashTagName("td")];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tag, td);
    const size_t blocks = alloc.LiveBlocks();
    EXPECT_EQ(LookupTagN(doc, bytes, 2, sizeof bytes), td);
    EXPECT_EQ(LookupTag(doc, "td"), td);
    EXPECT_EQ(alloc.LiveBlocks(), blocks);
}

TEST(TagById, RowsFromOne) {
    EXPECT_EQ(FindTagById(TagUnknown), nullptr);
    EXPECT_EQ(FindTagById(N_TAGS), nullptr);
    EXPECT_EQ(FindTagById(0xFFFFFFFFu), nullptr);
    for (uint32_t id = 1; id < N_TAGS; ++id) {
        const TagDef* tag = FindTagById(id);
        ASSERT_NE(tag, nullptr) << id;
        EXPECT_EQ(tag->id, id);
    }
    EXPECT_STREQ(FindTagById(TagTable)->name, "table");
    EXPECT_EQ(RowOf(FindTagById(TagAlign)), 102u);
}

TEST_F(DocumentTest, FindTagForNode) {
    // Nodes of the Document's: their names are records of its pool.
    Node& node = *CreateNode(doc, nullptr);
    const char* p = "p";
    const char* nope = "nope";
    SetElementName(doc, &node, p);
    EXPECT_TRUE(FindTagForNode(doc, &node));
    EXPECT_EQ(node.tag, FindTagById(TagP));
    EXPECT_EQ(FindParserForNode(doc, &node), ParseInlineContent);

    // Unknown or missing names leave the TagDef as it was.
    SetElementName(doc, &node, nope);
    EXPECT_FALSE(FindTagForNode(doc, &node));
    EXPECT_EQ(node.tag, FindTagById(TagP));
    EXPECT_EQ(FindParserForNode(doc, &node), nullptr);
    SetElementName(doc, &node, nullptr);
    EXPECT_FALSE(FindTagForNode(doc, &node));
    EXPECT_EQ(FindParserForNode(doc, &node), nullptr);

    // With "input-xml" every element, known or not, gets the XML TagDef.
    doc->config.values[OptInputXml].v = 1;
    for (const char* name : {p, nope}) {
        Node& element = *CreateNode(doc, nullptr);
        SetElementName(doc, &element, name);
        EXPECT_TRUE(FindTagForNode(doc, &element));
        EXPECT_EQ(element.tag, doc->tagDict.xmlTags);
        ReleaseNodeChain(doc, &element);
    }
    doc->config.values[OptInputXml].v = 0;
    ReleaseNodeChain(doc, &node);
}

std::vector<std::string> Declared(Document* doc, uint32_t kind) {
    std::vector<std::string> names;
    const TagDef* iter = doc->tagDict.declaredTags;
    while (const char* name = NextDeclaredTag(kind, &iter)) names.push_back(name);
    EXPECT_EQ(iter, nullptr);
    return names;
}

TEST_F(DocumentTest, DeclaredTagsAccumulate) {
    DeclareTag(doc, TagKindBlock, "table");  // built-in: unchanged
    EXPECT_EQ(doc->tagDict.declaredTags, nullptr);
    EXPECT_EQ(FindTagById(TagTable)->model, CM_BLOCK);
    DeclareTag(doc, TagKindBlock, nullptr);
    DeclareTag(doc, 3, "bar");  // not a kind
    DeclareTag(doc, 0, "bar");
    EXPECT_EQ(doc->tagDict.declaredTags, nullptr);

    DeclareTag(doc, TagKindInline, "foo");
    const TagDef* foo = LookupTag(doc, "foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->id, 0u);
    EXPECT_EQ(foo->versions, VersProprietary);
    EXPECT_EQ(foo->model, CM_INLINE | CM_NO_INDENT | CM_NEW);
    EXPECT_EQ(foo->parser, ParseInlineContent);
    DeclareTag(doc, TagKindBlock, "foo");
    EXPECT_EQ(LookupTag(doc, "foo"), foo);
    EXPECT_EQ(foo->model, CM_BLOCK | CM_INLINE | CM_NO_INDENT | CM_NEW);
    EXPECT_EQ(foo->parser, ParseBlockContent);
    EXPECT_EQ(foo->attrCheck, nullptr);
    EXPECT_EQ(foo->attrVersions, nullptr);

    // The name is an owned copy, kept as the option gave it.
    char name[] = "My-Tag";
    DeclareTag(doc, TagKindEmpty, name);
    name[0] = 'x';
    const TagDef* mine = LookupTag(doc, "My-Tag");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->model, CM_EMPTY | CM_NO_INDENT | CM_NEW);
    EXPECT_EQ(mine->parser, ParseBlockContent);
    EXPECT_EQ(LookupTag(doc, "my-tag"), nullptr);

    DeclareTag(doc, TagKindPre, "verbatim");
    const TagDef* verbatim = LookupTag(doc, "verbatim");
    ASSERT_NE(verbatim, nullptr);
    EXPECT_EQ(verbatim->model, CM_BLOCK | CM_NO_INDENT | CM_NEW);
    EXPECT_EQ(verbatim->parser, ParsePreformatted);

    // Most recent first; a kind matches by model (and parser for block/pre).
    using Names = std::vector<std::string>;
    EXPECT_EQ(Declared(doc, TagKindInline), (Names{"foo"}));
    EXPECT_EQ(Declared(doc, TagKindBlock), (Names{"foo"}));
    EXPECT_EQ(Declared(doc, TagKindEmpty), (Names{"My-Tag"}));
    EXPECT_EQ(Declared(doc, TagKindPre), (Names{"verbatim"}));
    EXPECT_EQ(Declared(doc, 0), (Names{}));
    EXPECT_EQ(Declared(doc, TagKindBlock | TagKindInline), (Names{}));
}

TEST_F(DocumentTest, FreeingDeclaredTagsByKind) {
    for (const char* name : {"b1", "b2", "b3"}) DeclareTag(doc, TagKindBlock, name);
    for (const char* name : {"i1", "i2"}) DeclareTag(doc, TagKindInline, name);
    DeclareTag(doc, TagKindPre, "p1");
    for (const char* name : {"b1", "b2", "i1", "p1"}) ASSERT_NE(LookupTag(doc, name), nullptr);

    // A tag-list option set again: its own kind goes, the others stay.
    FreeDeclaredTags(doc, TagKindBlock);
    DeclareTag(doc, TagKindBlock, "b4");
    using Names = std::vector<std::string>;
    EXPECT_EQ(Declared(doc, TagKindBlock), (Names{"b4"}));
    EXPECT_EQ(Declared(doc, TagKindInline), (Names{"i2", "i1"}));
    EXPECT_EQ(Declared(doc, TagKindPre), (Names{"p1"}));
    // Their hash entries went with them.
    EXPECT_EQ(LookupTag(doc, "b1"), nullptr);
    EXPECT_EQ(LookupTag(doc, "b2"), nullptr);
    EXPECT_NE(LookupTag(doc, "i1"), nullptr);

    FreeDeclaredTags(doc, 0);
    EXPECT_EQ(doc->tagDict.declaredTags, nullptr);
    EXPECT_EQ(LookupTag(doc, "i1"), nullptr);
    EXPECT_EQ(LookupTag(doc, "b4"), nullptr);
    // Table rows stay cached; nothing else is.
    EXPECT_NE(LookupTag(doc, "table"), nullptr);
}

TEST_F(DocumentTest, TwoNamesInOneBucket) {
    // Find two short names (not tag names) that share a bucket.
    std::string first;
    std::string second;
    std::vector<std::string> seen(TAG_HASH_SIZE);
    for (char a = 'a'; a <= 'z' && second.empty(); ++a) {
        for (char b = 'a'; b <= 'z' && second.empty(); ++b) {
            const std::string name = std::string("x") + a + b;
            std::string& other = seen[HashTagName(name.c_str())];
            if (other.empty()) {
                other = name;
            } else {
                first = other;
                second = name;
            }
        }
    }
    ASSERT_FALSE(second.empty());
    DeclareTag(doc, TagKindInline, first.c_str());
    DeclareTag(doc, TagKindBlock, second.c_str());
    const TagDef* one = LookupTag(doc, first.c_str());
    const TagDef* two = LookupTag(doc, second.c_str());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(LookupTag(doc, first.c_str()), one);  // both found through the shared bucket
    EXPECT_EQ(LookupTag(doc, second.c_str()), two);
    FreeDeclaredTags(doc, TagKindBlock);
    EXPECT_EQ(LookupTag(doc, second.c_str()), nullptr);
    EXPECT_EQ(LookupTag(doc, first.c_str()), one);
}

TEST_F(DocumentTest, DetachedTagsOutliveTheDictionary) {
    DeclareTag(doc, TagKindInline, "keep");
    DeclareTag(doc, TagKindBlock, "go1");
    DeclareTag(doc, TagKindBlock, "go2");
    const TagDef* go2 = LookupTag(doc, "go2");
    TagDef* detached = DetachDeclaredTags(doc, TagKindBlock);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached, go2);  // former order: most recent first
    ASSERT_NE(detached->next, nullptr);
    EXPECT_STREQ(detached->next->name, "go1");
    EXPECT_EQ(detached->next->next, nullptr);
    EXPECT_EQ(LookupTag(doc, "go1"), nullptr);
    EXPECT_NE(LookupTag(doc, "keep"), nullptr);
    EXPECT_STREQ(go2->name, "go2");  // still readable
    FreeTagDefList(doc, detached);
}

TEST_F(DocumentTest, RefusalsWhileDeclaringReachPanic) {
    for (uint64_t n = 1; n <= 2; ++n) {  // the TagDef, then its name
        alloc.RefuseRequest(n);
        EXPECT_THROW(DeclareTag(doc, TagKindInline, ("t" + std::to_string(n)).c_str()),
                     testing::AllocatorPanic)
            << n;
    }
    alloc.RefuseRequest(0);
    ReleaseAfterPanic();
}

}  // namespace
}  // namespace plume
