// Tag dictionary operations: the per-Document block, name and id lookups,
// declared tags.
#include "dict/tags.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "base/alloc.h"
#include "base/document.h"
// The one include of a part above: the declared tags' rows name their
// element parser, as the table's rows do (tags-table.cpp).
#include "parser/parser.h"
#include "base/strings.h"

namespace plume {

const TagDef* GetTagTable() { return tag_defs; }

const AttrVersion* TagAttrVersions(const TagDef* tag) {
    // Declared tags and the TagDef of XML elements have id 0, which has none.
    return tag ? AttrVersionsForTag(tag->id) : nullptr;
}

uint32_t HashTagName(const char* name) {
    uint32_t h = 0;
    for (const char* s = name; *s; ++s) {
        // Bytes count as signed values, so names with bytes from 0x80 upward
        // land in the same buckets whatever the platform's char signedness.
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s))) + 31u * h;
    }
    return h % TAG_HASH_SIZE;
}

// ---- Custom elements ----------------------------------------------------------

namespace {

// The names SVG and MathML used with a hyphen before custom elements could.
const char* const kReservedCustomNames[] = {
    "annotation-xml", "color-profile",    "font-face",        "font-face-format",
    "font-face-name", "font-face-src",    "font-face-uri",    "missing-glyph",
};

// A character a custom element name may hold past its first letter.
bool IsCustomNameChar(uint32_t c) {
    if (c < 0x80) return c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    return c == 0xB7 || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x203F && c <= 0x2040) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// The character of the well-formed, shortest UTF-8 sequence at s[*i] (and
// *i past it), or 0xFFFFFFFF for a malformed one.
uint32_t NextNameChar(const unsigned char* s, size_t length, size_t* i) {
    const unsigned char b = s[*i];
    size_t extra;
    uint32_t c;
    if (b < 0x80) { ++*i; return b; }
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; c = b & 0x1Fu; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; c = b & 0x0Fu; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; c = b & 0x07u; }
    else return 0xFFFFFFFFu;
    if (length - *i <= extra) return 0xFFFFFFFFu;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char t = s[*i + k];
        if ((t & 0xC0) != 0x80) return 0xFFFFFFFFu;
        c = (c << 6) | (t & 0x3Fu);
    }
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFFFFFFu;
    *i += extra + 1;
    return c;
}

}  // namespace

bool IsCustomElementName(const char* name, size_t length) {
    if (!name || length < 2 || name[0] < 'a' || name[0] > 'z') return false;
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    bool hyphen = false;
    for (size_t i = 1; i < length;) {
        const uint32_t c = NextNameChar(s, length, &i);
        if (!IsCustomNameChar(c)) return false;  // a zero byte or a malformed sequence too
        hyphen = hyphen || c == '-';
    }
    if (!hyphen) return false;
    for (const char* reserved : kReservedCustomNames) {
        if (std::strlen(reserved) == length && std::memcmp(reserved, name, length) == 0) return false;
    }
    return true;
}

bool IsPrefixedElementName(const char* name, size_t length) {
    if (!name || length < 3 || name[0] < 'a' || name[0] > 'z') return false;
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    bool colon = false;
    for (size_t i = 1; i < length;) {
        const uint32_t c = NextNameChar(s, length, &i);
        if (c == ':' && !colon && i < length) {
            colon = true;
            continue;
        }
        if (!IsCustomNameChar(c)) return false;
    }
    return colon;
}

bool IsCustomElementTag(const TagDef* tag) {
    // Table rows have ids, declared tags are proprietary, foreign elements'
    // rows have no name.
    return tag != nullptr && tag->id == TagUnknown && tag->versions == VersHTML5 && tag->name != nullptr;
}

void InitTagDictionary(Document* doc) {
    TagDictionary* dict = &doc->tagDict;
    std::memset(dict, 0, sizeof *dict);
    TagDef* xml = static_cast<TagDef*>(DocAlloc(doc, sizeof(TagDef)));
    std::memset(xml, 0, sizeof *xml);
    xml->versions = VersXML;
    xml->model = CM_BLOCK;
    dict->xmlTags = xml;
}

void FreeTagDictionary(Document* doc) {
    TagDictionary* dict = &doc->tagDict;
    for (uint32_t i = 0; i < TAG_HASH_SIZE; ++i) {
        TagHashEntry* entry = dict->tagHash[i];
        while (entry) {
            TagHashEntry* next = entry->next;
            DocFree(doc, entry);
            entry = next;
        }
        dict->tagHash[i] = nullptr;
    }
    FreeDeclaredTags(doc, 0);
    FreeTagDefList(doc, dict->customTags);
    DocFree(doc, dict->xmlTags);
    std::memset(dict, 0, sizeof *dict);
}

// An index of the constant table by name, built once for the process, so
// that a name costs one probe or two, and names the table lacks (custom and
// misspelt elements, asked for at every start and end tag) cost no scan of
// the whole table. Open addressing over a fixed array. A name is keyed by
// its length and its first eight bytes packed into one word, so that most
// names (eight bytes or fewer) compare in one step; longer ones compare
// their remaining bytes as well. A name that occurs twice keeps its first
// row, as the scan in table order did.
namespace {

constexpr uint32_t kNameIndexBits = 9;
constexpr uint32_t kNameIndexSize = 1u << kNameIndexBits;  // over twice the rows
static_assert(kNameIndexSize >= 2 * (N_TAGS + 1), "tag name index too small");
constexpr size_t kKeyBytes = 8;

// The first bytes of a name (up to eight, none from a zero byte on) packed
// into one word, and the name's length up to its first zero byte.
struct NameKey {
    uint64_t word;
    size_t length;
};

inline NameKey KeyOf(const char* name, size_t length) {
    NameKey key{0, 0};
    const size_t head = length < kKeyBytes ? length : kKeyBytes;
    size_t i = 0;
    for (; i < head; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == 0) break;
        key.word |= static_cast<uint64_t>(c) << (8 * i);
    }
    key.length = i;
    if (i == kKeyBytes && length > kKeyBytes) key.length += strnlen(name + kKeyBytes, length - kKeyBytes);
    return key;
}

inline uint32_t SlotOf(const NameKey& key) {
    const uint64_t mixed = (key.word ^ (static_cast<uint64_t>(key.length) << 58)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(mixed >> (64 - kNameIndexBits));
}

struct TagNameIndex {
    struct Slot {
        uint64_t word;
        uint32_t length;
        uint32_t row;  // 0 for an empty slot (row 0, the unknown entry, is never looked up by name)
    };
    Slot slot[kNameIndexSize] = {};
    // The first row of each id up to N_TAGS; larger ids (none in the table
    // as it stands) are left to the scan.
    const TagDef* byId[N_TAGS + 1] = {};
    TagNameIndex() {
        for (uint32_t row = 1; tag_defs[row].name; ++row) {
            const uint32_t id = tag_defs[row].id;
            if (id <= N_TAGS && !byId[id]) byId[id] = &tag_defs[row];
            const char* name = tag_defs[row].name;
            const NameKey key = KeyOf(name, std::strlen(name));
            if (FindRow(name, key) != 0) continue;
            uint32_t h = SlotOf(key);
            while (slot[h].row) h = (h + 1) & (kNameIndexSize - 1);
            slot[h] = Slot{key.word, static_cast<uint32_t>(key.length), row};
        }
    }
    // The row of the name whose key is `key` (`name` supplies the bytes past
    // the key of a long name); 0 for none.
    uint32_t FindRow(const char* name, const NameKey& key) const {
        for (uint32_t h = SlotOf(key); slot[h].row; h = (h + 1) & (kNameIndexSize - 1)) {
            const Slot& s = slot[h];
            if (s.word != key.word || s.length != key.length) continue;
            if (key.length <= kKeyBytes ||
                std::memcmp(tag_defs[s.row].name + kKeyBytes, name + kKeyBytes, key.length - kKeyBytes) == 0)
                return s.row;
        }
        return 0;
    }
};

const TagNameIndex& TagIndex() {
    static const TagNameIndex index;
    return index;
}

// Bucket of the first `length` bytes of a name, as HashTagName of them.
uint32_t HashTagNameN(const char* name, size_t length) {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i]))) + 31u * h;
    return h % TAG_HASH_SIZE;
}

}  // namespace

static const TagDef* CacheTag(Document* doc, uint32_t bucket, const TagDef* tag) {
    TagHashEntry* entry = static_cast<TagHashEntry*>(DocAlloc(doc, sizeof(TagHashEntry)));
    entry->tag = tag;
    entry->next = doc->tagDict.tagHash[bucket];
    doc->tagDict.tagHash[bucket] = entry;
    return tag;
}

// A name of `length` bytes (no zero byte among them) found nowhere but in
// the Document's own declared tags, entered in the hash when found.
[[gnu::noinline]] static const TagDef* LookupDeclaredTag(Document* doc, const char* name, size_t length) {
    const uint32_t bucket = HashTagNameN(name, length);
    for (const TagHashEntry* e = doc->tagDict.tagHash[bucket]; e; e = e->next) {
        // A table row here was looked up while the HTML5 profile was on; it
        // was refused by name just now, so it is no answer.
        if (IsTableRow(e->tag)) continue;
        // A custom element's row answers only for the profile, after the
        // declared tags (LookupOwnTag).
        if (IsCustomElementTag(e->tag)) continue;
        if (std::strncmp(e->tag->name, name, length) == 0 && e->tag->name[length] == '\0') return e->tag;
    }
    for (const TagDef* tag = doc->tagDict.declaredTags; tag; tag = tag->next) {
        if (std::strncmp(tag->name, name, length) == 0 && tag->name[length] == '\0')
            return CacheTag(doc, bucket, tag);
    }
    return nullptr;
}

// The row of a custom element name under the HTML5 profile: found in the
// hash, or made at the name's first use and kept until the dictionary is
// freed (the trees read with it point at it).
[[gnu::noinline]] static const TagDef* LookupCustomTag(Document* doc, const char* name, size_t length) {
    const uint32_t bucket = HashTagNameN(name, length);
    for (const TagHashEntry* e = doc->tagDict.tagHash[bucket]; e; e = e->next) {
        if (IsCustomElementTag(e->tag) && std::strncmp(e->tag->name, name, length) == 0 &&
            e->tag->name[length] == '\0')
            return e->tag;
    }
    char* own = static_cast<char*>(DocAlloc(doc, length + 1));
    std::memcpy(own, name, length);
    own[length] = '\0';
    TagDef* tag = static_cast<TagDef*>(DocAlloc(doc, sizeof(TagDef)));
    std::memset(tag, 0, sizeof *tag);
    tag->name = own;
    // A custom element is transparent, as a is: phrasing among phrasing,
    // flow where its parent holds flow (Html5ParserFor). As phrasing it
    // closes no p and needs no block around it. No attribute checker: the
    // page's scripts define its attributes.
    tag->versions = VersHTML5;
    tag->model = CM_INLINE;
    tag->parser = ParseInlineContent;
    tag->next = doc->tagDict.customTags;
    doc->tagDict.customTags = tag;
    return CacheTag(doc, bucket, tag);
}

// A name the table lacks: a declared tag, else a custom element under the
// HTML5 profile, else unknown.
static const TagDef* LookupOwnTag(Document* doc, const char* name, size_t length) {
    if (doc->tagDict.declaredTags) {
        if (const TagDef* tag = LookupDeclaredTag(doc, name, length)) return tag;
    }
    // A prefixed name stays only in HTML output: in XML its prefix would be
    // bound to no namespace.
    const bool prefixed = IsPrefixedElementName(name, length) && !cfgBool(doc, OptOutputXhtml) &&
                          !cfgBool(doc, OptOutputXml);
    if (!(IsCustomElementName(name, length) || prefixed) || !Html5Profile(doc)) return nullptr;
    return LookupCustomTag(doc, name, length);
}

// A row only the HTML5 profile knows, asked for while the profile is off:
// the name is then unknown (or a declared tag) exactly as without the row.
// With "html5" auto, a page that uses such an element is an HTML5 page
// whatever older DOCTYPE it declares: the profile is on from there.
inline bool RefusedRow(Document* doc, uint32_t row) {
    if (tag_defs[row].versions != VersHTML5 || Html5Profile(doc)) return false;
    if (cfgAutoBool(doc, OptHtml5) != AutoAuto || cfgBool(doc, OptInputXml) || !doc->lexer) return true;
    doc->lexer->html5Elements = true;
    return false;
}

// The answer for a table row found by name and not refused: the row itself,
// entered in the hash at this Document's first lookup of it, or the row of
// an element the HTML5 profile reads otherwise.
[[gnu::noinline]] static const TagDef* EnterTableRow(Document* doc, uint32_t row);
inline const TagDef* TableRowAnswer(Document* doc, uint32_t row) {
    if (tag_defs[row].id == TagIsindex && Html5Profile(doc)) [[unlikely]]
        return &isindex_html5_row;
    if (!doc->tagDict.hashedRows[row]) return EnterTableRow(doc, row);
    return &tag_defs[row];
}

// The first lookup of a table row by this Document enters it in the hash.
[[gnu::noinline]] static const TagDef* EnterTableRow(Document* doc, uint32_t row) {
    doc->tagDict.hashedRows[row] = true;
    return CacheTag(doc, HashTagName(tag_defs[row].name), &tag_defs[row]);
}

// Every name LookupTagN does not read in one word: long names, names with a
// zero byte, names at the end of what may be read.
[[gnu::noinline]] static const TagDef* LookupTagBytes(Document* doc, const char* name, size_t length) {
    const NameKey key = KeyOf(name, length);
    // The table first: declared tags never take a table name (DeclareTag
    // leaves those as they are), so the order cannot change an answer.
    if (const uint32_t row = TagIndex().FindRow(name, key); row != 0 && !RefusedRow(doc, row))
        return TableRowAnswer(doc, row);
    return LookupOwnTag(doc, name, key.length);
}

const TagDef* LookupTagN(Document* doc, const char* name, size_t length, size_t readable) {
    if (!name) return nullptr;
    if (std::endian::native == std::endian::little && length - 1 < kKeyBytes && readable >= kKeyBytes) {
        // One word holds the name, the bytes past it cleared. A word found in
        // the index is a table name, which has no zero byte; a word not found
        // goes to the byte-wise reading when a zero byte cuts the name short.
        static constexpr uint64_t kMasks[kKeyBytes + 1] = {
            0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull, ~0ull,
        };
        uint64_t word;
        std::memcpy(&word, name, sizeof word);
        const uint64_t mask = kMasks[length];
        word &= mask;
        const TagNameIndex& index = TagIndex();
        for (uint32_t h = SlotOf(NameKey{word, length}); const uint32_t row = index.slot[h].row;
             h = (h + 1) & (kNameIndexSize - 1)) {
            if (index.slot[h].word != word || index.slot[h].length != length) continue;
            if (RefusedRow(doc, row)) break;
            return TableRowAnswer(doc, row);
        }
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        if (((word - kOnes) & ~word & kHighs & mask) == 0) return LookupOwnTag(doc, name, length);
    }
    return LookupTagBytes(doc, name, length);
}

const TagDef* LookupTag(Document* doc, const char* name) {
    if (!name) return nullptr;
    return LookupTagN(doc, name, std::strlen(name));
}

bool FindTagForNode(Document* doc, Node* node) {
    // Every element of XML input shares the one XML TagDef, known or not.
    if (doc->config.values[OptInputXml].v != 0) {
        node->tag = doc->tagDict.xmlTags;
        return true;
    }
    if (!node->elementName) return false;
    const TagDef* tag = LookupTag(doc, node->elementName);
    if (!tag) return false;
    node->tag = tag;
    return true;
}

const TagDef* FindTagById(uint32_t tagId) {
    if (tagId == TagUnknown) return nullptr;
    if (tagId <= N_TAGS) return TagIndex().byId[tagId];
    for (const TagDef* row = tag_defs + 1; row->name; ++row) {
        if (row->id == tagId) return row;
    }
    return nullptr;
}

ParserFn FindParserForNode(Document* doc, Node* node) {
    const TagDef* tag = LookupTag(doc, node->elementName);
    return tag ? tag->parser : nullptr;
}

bool IsKeptAsWritten(const Document* doc, const Node* element) {
    if (!element || !element->tag) return false;
    const TagDef* tag = element->tag;
    // Custom and declared elements, and the rows a browser reads as raw
    // text, take the full question.
    if (tag->id == TagUnknown || IsBrowserRawTextTag(tag)) return Html5ParserFor(doc, element) == ParseKeptContent;
    // Every other row is read with its own parser, or as blocks or as text
    // with references: kept exactly where its row keeps it. The anchors,
    // among the commonest elements, are asked no more.
    return tag->parser == ParseKeptContent;
}

bool ReadsMarkupAsText(const Document* doc, const Node* element) {
    if (!element || !element->tag) return false;
    const ParserFn parser = Html5ParserFor(doc, element);
    return parser == ParseKeptContent || parser == ParseRcdataContent;
}

namespace {

// An element whose content may be blocks: an a in it takes blocks too.
bool HoldsFlowContent(const Node* element) {
    if (!element || !element->tag) return false;
    const ParserFn parser = element->tag->parser;
    if (parser != ParseBlockContent && parser != ParseBodyContent && parser != ParseDetailsContent) return false;
    return !(IsInlineElement(element) && !IsBlockElement(element));
}

// A custom element reads flow where the nearest ancestor that is not
// transparent (a custom element or an a read as flow) holds flow. The walk
// is a loop over ancestors, whose number the parsers' depth cap bounds.
bool CustomHoldsFlow(const Document* doc, const Node* element) {
    const Node* p = element->parent;
    while (p && p->tag && IsCustomElementTag(p->tag)) p = p->parent;
    if (p && p->tag && p->tag->id == TagA) return Html5ParserFor(doc, p) == ParseBlockContent;
    return HoldsFlowContent(p);
}

}  // namespace

namespace {

// The table ids the switch below answers for; isindex for its profile row.
constexpr uint32_t kReadingVaries[] = {TagIframe, TagNoembed, TagNoframes, TagXmp,  TagTitle, TagTextarea,
                                       TagOption, TagOptgroup, TagCaption,  TagSummary, TagA,   TagIsindex};

constexpr std::array<uint64_t, (N_TAGS + 63) / 64> ReadingVariesBits() {
    std::array<uint64_t, (N_TAGS + 63) / 64> bits{};
    for (uint32_t id : kReadingVaries) bits[id >> 6] |= uint64_t{1} << (id & 63);
    return bits;
}

constexpr std::array<uint64_t, (N_TAGS + 63) / 64> kReadingVariesBits = ReadingVariesBits();

}  // namespace

const uint64_t readingVariesBits[(N_TAGS + 63) / 64] = {
    kReadingVariesBits[0], kReadingVariesBits[1], kReadingVariesBits[2]};
static_assert(kReadingVariesBits.size() == 3, "one initialiser a word of the reading-varies bits");

ParserFn Html5ParserForVarying(const Document* doc, const Node* element) {
    const TagDef* tag = element->tag;
    ParserFn parser = tag->parser;
    if (IsCustomElementTag(tag)) return CustomHoldsFlow(doc, element) ? ParseBlockContent : parser;
    // isindex under the profile is an element with content like any
    // unknown one a browser keeps, and as transparent as a custom element.
    if (tag == &isindex_html5_row) return CustomHoldsFlow(doc, element) ? ParseBlockContent : parser;
    // A browser reads these as raw text: markup inside is no markup.
    if (IsBrowserRawTextTag(tag)) return BrowserTree(doc) ? ParseKeptContent : parser;
    switch (tag->id) {
        // Text with references but no markup, to their own end tag.
        case TagTitle: case TagTextarea:
            return BrowserTree(doc) ? ParseRcdataContent : parser;
        // Outside a select or datalist an option or optgroup is an element
        // like any other for a browser, holding what is written in it.
        case TagOption: case TagOptgroup:
            if (!Html5Profile(doc) || HasAncestorTag(element, TagSelect) || HasAncestorTag(element, TagDatalist))
                return parser;
            return ParseBlockContent;
        // A caption and a summary hold flow content: a paragraph in either
        // stays there.
        case TagCaption: case TagSummary:
            return Html5Profile(doc) ? ParseBlockContent : parser;
        // An a is transparent: where blocks may stand, it may hold them.
        case TagA:
            return BrowserTree(doc) && HoldsFlowContent(element->parent) ? ParseBlockContent : parser;
        default: return parser;
    }
}

bool ReadsInlineContent(const TagDef* tag) {
    return tag != nullptr && tag->parser == ParseInlineContent;
}

// ---- Declared tags ------------------------------------------------------------

struct KindRule {
    uint32_t kind;
    ContentModel model;
    ParserFn parser;
};
static const KindRule kKindRules[] = {
    {TagKindEmpty, CM_EMPTY | CM_NO_INDENT | CM_NEW, ParseBlockContent},
    {TagKindInline, CM_INLINE | CM_NO_INDENT | CM_NEW, ParseInlineContent},
    {TagKindBlock, CM_BLOCK | CM_NO_INDENT | CM_NEW, ParseBlockContent},
    {TagKindPre, CM_BLOCK | CM_NO_INDENT | CM_NEW, ParsePreformatted},
};

void DeclareTag(Document* doc, uint32_t kind, const char* name) {
    const KindRule* rule = nullptr;
    for (const KindRule& r : kKindRules) {
        if (r.kind == kind) rule = &r;
    }
    if (!rule || !name) return;

    const TagDef* found = LookupTag(doc, name);
    if (found && found->id != TagUnknown) return;
    // A custom element's row is the profile's default for the name; the
    // declaration takes a row of its own, found before it.
    if (IsCustomElementTag(found)) found = nullptr;  // built-in elements stay as they are
    TagDef* tag;
    if (found) {
        // A TagDef with id 0 found by name is one of this Document's declared
        // tags (the XML TagDef has no name and is never looked up).
        tag = const_cast<TagDef*>(found);
    } else {
        tag = static_cast<TagDef*>(DocAlloc(doc, sizeof(TagDef)));
        std::memset(tag, 0, sizeof *tag);
        tag->name = DupText(doc->allocator, name);
        tag->next = doc->tagDict.declaredTags;
        doc->tagDict.declaredTags = tag;
    }
    tag->versions = VersProprietary;
    tag->model |= rule->model;
    tag->parser = rule->parser;
    tag->attrCheck = nullptr;
    tag->attrVersions = nullptr;
}

bool DeclaredTagIsOfKind(const TagDef* tag, uint32_t kind) {
    switch (kind) {
        case TagKindEmpty: return (tag->model & CM_EMPTY) != 0;
        case TagKindInline: return (tag->model & CM_INLINE) != 0;
        case TagKindBlock: return (tag->model & CM_BLOCK) != 0 && tag->parser == ParseBlockContent;
        case TagKindPre: return (tag->model & CM_BLOCK) != 0 && tag->parser == ParsePreformatted;
        default: return false;
    }
}

const char* NextDeclaredTag(uint32_t kind, const TagDef** iterator) {
    assert(iterator != nullptr);
    for (const TagDef* tag = *iterator; tag; tag = tag->next) {
        if (DeclaredTagIsOfKind(tag, kind)) {
            *iterator = tag->next;
            return tag->name;
        }
    }
    *iterator = nullptr;
    return nullptr;
}

static void UncacheTag(Document* doc, const TagDef* tag) {
    TagHashEntry** link = &doc->tagDict.tagHash[HashTagName(tag->name)];
    while (*link) {
        TagHashEntry* entry = *link;
        if (entry->tag == tag) {
            *link = entry->next;
            DocFree(doc, entry);
            return;
        }
        link = &entry->next;
    }
}

TagDef* DetachDeclaredTags(Document* doc, uint32_t kind) {
    TagDef* detached = nullptr;
    TagDef** tail = &detached;
    TagDef** link = &doc->tagDict.declaredTags;
    while (*link) {
        TagDef* tag = *link;
        if (kind == 0 || DeclaredTagIsOfKind(tag, kind)) {
            UncacheTag(doc, tag);
            *link = tag->next;
            tag->next = nullptr;
            *tail = tag;
            tail = &tag->next;
        } else {
            link = &tag->next;
        }
    }
    return detached;
}

void FreeTagDefList(Document* doc, TagDef* list) {
    while (list) {
        TagDef* next = list->next;
        DocFree(doc, const_cast<char*>(list->name));
        DocFree(doc, list);
        list = next;
    }
}

void FreeDeclaredTags(Document* doc, uint32_t kind) {
    FreeTagDefList(doc, DetachDeclaredTags(doc, kind));
}

// ---- Versions -----------------------------------------------------------------

void ConstrainVersions(Document* doc, Versions bits) {
    if (doc->lexer) doc->lexer->versions &= (bits | VersProprietary);
}

}  // namespace plume
