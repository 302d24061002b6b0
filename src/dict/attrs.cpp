// The attribute dictionary of a Document: name lookups through the hash,
// attribute versions per element, the check of each attribute, the
// attribute-list operations, repeated attributes, sorting, and anchors.
#include "dict/attrs.h"
#include "dict/attrs-html5.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "base/document.h"
#include "base/list-sort.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// Bytes of a text followed by more text, with checked sizes: a request that
// cannot be had is refused by the allocator's panic, never wrapped.
size_t AddSize(Document* doc, size_t a, size_t b) {
    if (a > static_cast<size_t>(-1) - b) DocPanic(doc, "Out of memory!");
    return a + b;
}

// Case folding of one byte for anchor names: only 'A' to 'Z' change, as
// ToLowerChar folds them.
constexpr std::array<uint8_t, 256> MakeFoldTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return t;
}
constexpr std::array<uint8_t, 256> kFold = MakeFoldTable();

inline uint8_t FoldByte(char c) { return kFold[static_cast<unsigned char>(c)]; }

// The hash of a name as it would be after lower-casing (anchors are kept
// lower-cased; the searched name is folded on the fly), over the folded
// bytes as signed values; *length gets the name's length.
uint32_t HashFolded(const char* name, size_t* length) {
    uint32_t h = 0;
    const char* p = name;
    for (; *p; ++p) h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(FoldByte(*p)))) + 31u * h;
    *length = static_cast<size_t>(p - name);
    return h;
}

// Whether the lower-cased anchor name equals the name folded to lower case.
bool SameFoldedName(const char* anchorName, const char* name) {
    const char* a = anchorName;
    const char* b = name;
    for (;; ++a, ++b) {
        if (static_cast<unsigned char>(*a) != FoldByte(*b)) return false;
        if (*a == '\0') return true;
    }
}

// An index of the constant table by name, built once for the process: the
// names a document uses but the table lacks (custom and misspelt attributes)
// are asked for again and again, and a scan of the whole table for each of
// them cost more than the rest of the lookup. Open addressing over a fixed
// array. A name is keyed by its length and its first eight bytes packed
// into one word, so that most names (eight bytes or fewer) compare in one
// step; longer ones compare their remaining bytes as well. A name that
// occurs twice keeps its first row, as the scan in table order did.
constexpr uint32_t kNameIndexBits = 9;
constexpr uint32_t kNameIndexSize = 1u << kNameIndexBits;  // over twice the rows
static_assert(kNameIndexSize >= 2 * (N_ATTRIBS + 1), "attribute name index too small");
constexpr size_t kKeyBytes = 8;

// The first eight bytes of a zero-terminated name (fewer for a shorter
// name) packed into one word; *length gets their count.
inline uint64_t KeyWordOf(const char* name, size_t* length) {
    uint64_t word = 0;
    size_t i = 0;
    for (; i < kKeyBytes; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == 0) break;
        word |= static_cast<uint64_t>(c) << (8 * i);
    }
    *length = i;
    return word;
}

inline uint32_t SlotOf(uint64_t word, size_t length) {
    const uint64_t mixed = (word ^ (static_cast<uint64_t>(length) << 58)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(mixed >> (64 - kNameIndexBits));
}

struct AttrNameIndex {
    struct Slot {
        uint64_t word;
        uint32_t length;
        uint32_t row;  // row index plus one, 0 for an empty slot
    };
    Slot slot[kNameIndexSize] = {};
    AttrNameIndex() {
        for (uint32_t row = 0; AttrTable[row].name; ++row) {
            const char* name = AttrTable[row].name;
            if (Find(name)) continue;
            size_t head = 0;
            const uint64_t word = KeyWordOf(name, &head);
            const size_t length = std::strlen(name);
            uint32_t h = SlotOf(word, length);
            while (slot[h].row) h = (h + 1) & (kNameIndexSize - 1);
            slot[h] = Slot{word, static_cast<uint32_t>(length), row + 1};
        }
    }
    // The row plus one of a name of at most eight bytes, given as its key;
    // 0 for none.
    uint32_t FindShort(uint64_t word, size_t length) const {
        for (uint32_t h = SlotOf(word, length); slot[h].row; h = (h + 1) & (kNameIndexSize - 1))
            if (slot[h].word == word && slot[h].length == length) return slot[h].row;
        return 0;
    }
    // The same for a name of more than eight bytes, whose first eight are `word`.
    [[gnu::noinline]] uint32_t FindLong(const char* name, uint64_t word) const {
        const size_t length = kKeyBytes + std::strlen(name + kKeyBytes);
        for (uint32_t h = SlotOf(word, length); slot[h].row; h = (h + 1) & (kNameIndexSize - 1))
            if (slot[h].word == word && slot[h].length == length &&
                std::memcmp(AttrTable[slot[h].row - 1].name + kKeyBytes, name + kKeyBytes, length - kKeyBytes) == 0)
                return slot[h].row;
        return 0;
    }
    uint32_t FindRow(const char* name) const {
        size_t length = 0;
        const uint64_t word = KeyWordOf(name, &length);
        if (length < kKeyBytes || name[kKeyBytes] == '\0') return FindShort(word, length);
        return FindLong(name, word);
    }
    const AttrDef* Find(const char* name) const {
        const uint32_t row = FindRow(name);
        return row ? &AttrTable[row - 1] : nullptr;
    }
};

const AttrNameIndex& AttrIndex() {
    static const AttrNameIndex index;
    return index;
}

}  // namespace

// ---- Dictionary ---------------------------------------------------------------------

uint32_t HashAttrName(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p))) + 31u * h;
    return h % ATTR_HASH_SIZE;
}

void InitAttrDictionary(Document* doc) {
    AttrDictionary* block = &doc->attrDict;
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    for (uint32_t ix = 0; ix < N_ATTRIBS; ++ix) {
        const AttrDef* dict = &AttrTable[ix];
        // The ids index the table: a row out of place would give every
        // attribute after it the wrong definition.
        assert(dict->id == ix && "(uint) dict->id == ix");
        (void)dict;
    }
}

void FreeAttrDictionary(Document* doc) {
    AttrDictionary* block = &doc->attrDict;
    for (uint32_t i = 0; i < ATTR_HASH_SIZE; ++i) {
        AttrHashEntry* entry = block->attrHash[i];
        while (entry) {
            AttrHashEntry* next = entry->next;
            DocFree(doc, entry);
            entry = next;
        }
        block->attrHash[i] = nullptr;
    }
    FreeAnchors(doc);
    std::memset(static_cast<void*>(block), 0, sizeof *block);
}

// The first lookup of a table row by this Document enters it in the hash.
[[gnu::noinline]] static const AttrDef* EnterAttrRow(Document* doc, uint32_t row) {
    AttrDictionary* block = &doc->attrDict;
    const AttrDef* def = &AttrTable[row];
    block->hashedRows[row] = true;
    const uint32_t bucket = HashAttrName(def->name);
    auto* entry = static_cast<AttrHashEntry*>(DocAlloc(doc, sizeof(AttrHashEntry)));
    entry->def = def;
    entry->next = block->attrHash[bucket];
    block->attrHash[bucket] = entry;
    return def;
}

// The answer for a row plus one found in the index (0: none).
inline const AttrDef* AnswerRow(Document* doc, uint32_t row) {
    if (!row) return nullptr;  // misses are not cached
    if (!doc->attrDict.hashedRows[row - 1]) return EnterAttrRow(doc, row - 1);
    return &AttrTable[row - 1];
}

// LookupAttribute of a name of more than eight bytes, whose first eight are
// `word`; apart, so that the common lookup makes no call it must come back from.
[[gnu::noinline]] static const AttrDef* LookupLongAttribute(Document* doc, const char* name, uint64_t word) {
    return AnswerRow(doc, AttrIndex().FindLong(name, word));
}

const AttrDef* LookupAttribute(Document* doc, const char* name) {
    if (!name) return nullptr;
    // The hash holds table rows only, so the table's own index answers.
    size_t length = 0;
    const uint64_t word = KeyWordOf(name, &length);
    if (length == kKeyBytes && name[kKeyBytes] != '\0') return LookupLongAttribute(doc, name, word);
    return AnswerRow(doc, AttrIndex().FindShort(word, length));
}

const AttrDef* FindAttrDef(Document* doc, const AttrValue* attr) {
    return attr ? LookupAttribute(doc, attr->name) : nullptr;
}

// ---- Versions ---------------------------------------------------------------------------

namespace {

// The versions of every (tag, attribute) pair of the version rows, laid out
// by ids and built once for the process: each attribute of each element is
// asked for twice in the check (its versions, and whether it is
// proprietary), and the scan of the element's row cost more than the rest
// of the check. A pair that occurs twice keeps its first versions, as the
// scan did. Ids beyond the layout (none as the tables stand) are scanned.
struct PairVersions {
    static constexpr uint32_t kTags = N_TAGS + 1;
    // The versions of the pair in the tag's row, 0 for a pair not there.
    Versions versions[kTags][N_ATTRIBS] = {};
    // AttributeVersions of the pair, for the table's own attribute rows.
    Versions answer[kTags][N_ATTRIBS] = {};
    PairVersions() {
        for (uint32_t tag = 0; tag < kTags; ++tag) {
            const AttrVersion* row = AttrVersionsForTag(tag);
            const bool hasRow = row != nullptr;
            bool has[N_ATTRIBS] = {};
            for (; row && row->attribute != AttrUnknown; ++row) {
                const AttrIdType id = row->attribute;
                if (id >= N_ATTRIBS || has[id]) continue;
                has[id] = true;
                versions[tag][id] = row->versions;
            }
            for (uint32_t id = 0; id < N_ATTRIBS; ++id)
                answer[tag][id] = VersionsOfPair(AttrTable[id].versions, hasRow, has[id], versions[tag][id]);
        }
    }
    // A standard attribute that an element with a row does not have is
    // allowed in no version; a proprietary or XML attribute keeps its own
    // versions, and so does every attribute of an element without a row.
    static Versions VersionsOfPair(Versions own, bool hasRow, bool inRow, Versions inRowVersions) {
        if (!hasRow) return own;
        if (inRow) return inRowVersions;
        return (own & VersAll) ? 0 : own;
    }
};

// The layout once built; asked for twice for every attribute checked, so the
// common case is one load rather than a call past the guard of a static.
std::atomic<const PairVersions*> builtPairs{nullptr};

[[gnu::noinline]] const PairVersions& BuildPairs() {
    static const PairVersions pairs;
    builtPairs.store(&pairs, std::memory_order_release);
    return pairs;
}

inline const PairVersions& Pairs() {
    const PairVersions* pairs = builtPairs.load(std::memory_order_acquire);
    return pairs ? *pairs : BuildPairs();
}

// The versions of the pair in the tag's row: *inRow says whether the pair is
// there, *hasRow whether the tag has a row at all; by a scan of the row, for
// ids beyond the layout.
[[gnu::noinline]] Versions ScanPairVersions(uint32_t tagId, AttrIdType id, bool* hasRow, bool* inRow) {
    const AttrVersion* row = AttrVersionsForTag(tagId);
    *hasRow = row != nullptr;
    *inRow = false;
    if (!row) return 0;
    for (; row->attribute != AttrUnknown; ++row) {
        if (row->attribute == id) {
            *inRow = true;
            return row->versions;
        }
    }
    return 0;
}

}  // namespace

Versions AttrVersionsForTag(const Node* node, AttrIdType id) {
    if (!node || !node->tag) return 0;
    const uint32_t tagId = node->tag->id;
    if (tagId < PairVersions::kTags && id < N_ATTRIBS) return Pairs().versions[tagId][id];
    bool hasRow = false;
    bool inRow = false;
    const Versions v = ScanPairVersions(tagId, id, &hasRow, &inRow);
    return inRow ? v : 0;
}

Versions AttributeVersions(const Node* node, const AttrValue* attr) {
    if (!attr || !attr->def) return 0;
    const AttrDef* def = attr->def;
    if (!node || !node->tag) return def->versions;
    const uint32_t tagId = node->tag->id;
    const AttrIdType id = def->id;
    if (tagId < PairVersions::kTags && id < N_ATTRIBS && def == &AttrTable[id]) return Pairs().answer[tagId][id];
    // A definition that is no table row (none as the code stands), or ids
    // beyond the layout: the row's scan finds the same first versions.
    bool hasRow = false;
    bool inRow = false;
    const Versions v = ScanPairVersions(tagId, id, &hasRow, &inRow);
    return PairVersions::VersionsOfPair(def->versions, hasRow, inRow, v);
}

bool IsProprietaryAttribute(const Node* node, const AttrValue* attr) {
    // Server-script entries stand where an attribute would: they are not
    // attributes and are never taken for proprietary ones.
    if (!node || !node->tag || !attr || !attr->name) return false;
    if (!(node->tag->versions & VersAll)) return false;
    return (AttributeVersions(node, attr) & VersAll) == 0;
}

// ---- Checking -----------------------------------------------------------------------------

namespace {

// CheckAttribute with the attribute's predecessor known; answers whether the
// attribute was removed. html5: the document is read under the HTML5
// profile, where an attribute HTML5 allows on the element is standard too.
bool CheckAttributeAfter(Document* doc, Node* node, AttrValue* prev, AttrValue* attr, bool html5) {
    const AttrDef* def = attr->def;
    // The value checks change neither the attribute's definition nor its
    // name nor the element's tag, so its versions serve both questions.
    Versions versions = AttributeVersions(node, attr);
    if (html5 && node && node->tag) {
        if (Html5AllowsAttribute(node, attr)) {
            versions |= VersHTML5;
        } else if (!(node->tag->versions & VersAll) && (!def || (def->versions & VersAll)) &&
                   IsHtml5ElementName(node->tag->name)) {
            // An element only HTML5 has takes its HTML attributes from HTML5
            // alone: what the older versions allow elsewhere says nothing here.
            versions &= ~static_cast<Versions>(VersAll);
        }
    }
    const Versions standard = html5 ? static_cast<Versions>(VersAll | VersHTML5) : static_cast<Versions>(VersAll);
    if (def) {
        if (def->versions & VersXML) {
            // An XML attribute in the input: the document is XHTML.
            if (doc->lexer) doc->lexer->isXhtml = true;
            if (!cfgBool(doc, OptOutputHtml)) {
                SetBoolValue(doc, OptOutputXhtml, true);
                SetBoolValue(doc, OptOutputXml, true);
            }
        }
        ConstrainVersions(doc, versions);
        if (def->valueCheck) def->valueCheck(doc, node, attr);
    }
    // IsProprietaryAttribute, with the versions known. Under the profile an
    // element only HTML5 has is judged too, unless its attributes are not
    // HTML's (svg, math).
    if (node && node->tag && attr->name && !(versions & standard) &&
        ((node->tag->versions & VersAll) ||
         (html5 && (node->tag->versions & VersHTML5) && IsHtml5ElementName(node->tag->name)))) {
        ReportAttributeProblem(doc, node, attr, 53);
        if (cfgBool(doc, OptDropProprietaryAttributes)) {
            if (prev && prev->next == attr) RemoveAttributeAfter(doc, node, prev, attr);
            else if (!prev && node->attributes == attr) RemoveAttributeAfter(doc, node, nullptr, attr);
            else RemoveAttribute(doc, node, attr);
            return true;
        }
    }
    return false;
}

}  // namespace

const AttrDef* CheckAttribute(Document* doc, Node* node, AttrValue* attr) {
    const AttrDef* def = attr->def;
    CheckAttributeAfter(doc, node, nullptr, attr, Html5Profile(doc));
    return def;
}

void CheckEachAttribute(Document* doc, Node* node) {
    if (!node->attributes) return;
    const bool html5 = Html5Profile(doc);
    AttrValue* prev = nullptr;
    AttrValue* next = nullptr;
    for (AttrValue* attr = node->attributes; attr; attr = next) {
        next = attr->next;  // the check may remove the attribute
        if (!CheckAttributeAfter(doc, node, prev, attr, html5)) prev = attr;
    }
}

// ---- Attribute lists ---------------------------------------------------------------------

AttrValue* NodeAttrById(const Node* node, AttrIdType id) {
    if (!node) return nullptr;
    for (AttrValue* attr = node->attributes; attr; attr = attr->next)
        if (attr->def && attr->def->id == id) return attr;
    return nullptr;
}

AttrValue* NodeAttrByName(const Node* node, const char* name) {
    if (!node || !name) return nullptr;
    for (AttrValue* attr = node->attributes; attr; attr = attr->next)
        if (attr->name && std::strcmp(attr->name, name) == 0) return attr;
    return nullptr;
}

AttrValue* AppendNewAttribute(Document* doc, Node* node, const char* name, const char* value) {
    AttrValue* attr = CreateAttribute(doc);
    attr->quote = '"';
    attr->name = DupText(doc, name);
    attr->value = DupText(doc, value);
    attr->def = LookupAttribute(doc, attr->name);
    AppendAttribute(node, attr);
    return attr;
}

AttrValue* SetAttribute(Document* doc, Node* node, const char* name, const char* value) {
    AttrValue* attr = NodeAttrByName(node, name);
    if (!attr) return AppendNewAttribute(doc, node, name, value);
    char* copy = DupText(doc, value);  // copy first: value may be the old text
    DocFree(doc, attr->value);
    attr->value = copy;
    return attr;
}

// ---- Repeated attributes ------------------------------------------------------------------

namespace {

bool SameAttribute(const AttrValue* a, const AttrValue* b) {
    if (a->def && b->def) return a->def->id == b->def->id;
    if (!a->def && !b->def) return a->name && b->name && std::strcmp(a->name, b->name) == 0;
    return false;
}

bool TakesNoPart(const AttrValue* attr) { return attr->aspNode || attr->phpNode; }

bool IsAttr(const AttrValue* attr, AttrIdType id) { return attr->def && attr->def->id == id; }

// a, one blank, b
char* JoinClassValues(Document* doc, const char* a, const char* b) {
    const size_t la = std::strlen(a);
    const size_t lb = std::strlen(b);
    const size_t size = AddSize(doc, AddSize(doc, la, lb), 2);
    auto* out = static_cast<char*>(DocAlloc(doc, size));
    std::memcpy(out, a, la);
    out[la] = ' ';
    std::memcpy(out + la + 1, b, lb + 1);
    return out;
}

// a ";" -> "a b"; a "}" -> "a { b }"; a empty -> "b"; else "a; b"
char* MergeStyleValues(Document* doc, const char* a, const char* b) {
    const size_t la = std::strlen(a);
    const size_t lb = std::strlen(b);
    if (la == 0) return DupText(doc, b);
    const char* before;
    const char* after = "";
    if (a[la - 1] == ';') {
        before = " ";
    } else if (a[la - 1] == '}') {
        before = " { ";
        after = " }";
    } else {
        before = "; ";
    }
    const size_t lbefore = std::strlen(before);
    const size_t lafter = std::strlen(after);
    const size_t size =
        AddSize(doc, AddSize(doc, AddSize(doc, la, lb), lbefore + lafter), 1);
    auto* out = static_cast<char*>(DocAlloc(doc, size));
    char* p = out;
    std::memcpy(p, a, la);
    p += la;
    std::memcpy(p, before, lbefore);
    p += lbefore;
    std::memcpy(p, b, lb);
    p += lb;
    std::memcpy(p, after, lafter + 1);
    return out;
}

}  // namespace

namespace {

// What became of a pair of repeated attributes.
enum class PairOutcome { LaterGone, FirstGone };

// Handles one repeated pair: join classes or styles into the first, or drop
// one of the two by "repeated-attributes".
PairOutcome ResolvePair(Document* doc, Node* node, AttrValue* first, AttrValue* later, bool isXml,
                        bool keepLast) {
    if (!isXml && IsAttr(first, AttrClass) && cfgBool(doc, OptJoinClasses) && first->value &&
        later->value) {
        char* joined = JoinClassValues(doc, first->value, later->value);
        DocFree(doc, first->value);
        first->value = joined;
        ReportAttributeProblem(doc, node, later, 68);
        RemoveAttribute(doc, node, later);
        return PairOutcome::LaterGone;
    }
    if (!isXml && IsAttr(first, AttrStyle) && cfgBool(doc, OptJoinStyles) && first->value &&
        later->value) {
        char* merged = MergeStyleValues(doc, first->value, later->value);
        DocFree(doc, first->value);
        first->value = merged;
        ReportAttributeProblem(doc, node, later, 68);
        RemoveAttribute(doc, node, later);
        return PairOutcome::LaterGone;
    }
    if (keepLast) {
        ReportAttributeProblem(doc, node, first, 55);
        RemoveAttribute(doc, node, first);
        return PairOutcome::FirstGone;
    }
    ReportAttributeProblem(doc, node, later, 55);
    RemoveAttribute(doc, node, later);
    return PairOutcome::LaterGone;
}

// Lists up to this length are resolved by comparing every pair; longer ones
// through an index, so that a tag with a great many attributes costs
// n log n rather than n squared.
constexpr size_t DirectResolveLimit = 32;

void ResolveByPairs(Document* doc, Node* node, bool isXml, bool keepLast) {
    AttrValue* first = node->attributes;
    while (first) {
        if (TakesNoPart(first)) {
            first = first->next;
            continue;
        }
        bool replaced = false;  // the first of a pair was dropped (keep-last)
        AttrValue* next = nullptr;
        for (AttrValue* later = first->next; later; later = next) {
            next = later->next;
            if (TakesNoPart(later) || !SameAttribute(first, later)) continue;
            AttrValue* successor = first->next;
            if (ResolvePair(doc, node, first, later, isXml, keepLast) == PairOutcome::FirstGone) {
                // The attribute after the dropped one takes its place; it is
                // compared with what follows `later` now, and again from its
                // own successor once this pass ends.
                first = successor;
                replaced = true;
            }
        }
        if (!replaced) first = first->next;
    }
}

using IndexVector = std::vector<uint32_t, DocAllocator<uint32_t>>;

// Union-find over slots: Find(i) is the first live slot at or after i; a
// removed slot points past itself. The last slot of a range is a sentinel
// that never dies.
uint32_t FindLive(IndexVector& parent, uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Equal keys: the same definition, or no definition and the same name.
// Keyless entries (server-script entries, nameless ones) sort first.
int CompareKeys(const AttrValue* a, const AttrValue* b) {
    const int ka = TakesNoPart(a) ? 0 : a->def ? 1 : a->name ? 2 : 0;
    const int kb = TakesNoPart(b) ? 0 : b->def ? 1 : b->name ? 2 : 0;
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 1 && a->def->id != b->def->id) return a->def->id < b->def->id ? -1 : 1;
    if (ka == 2) return std::strcmp(a->name, b->name);
    return 0;
}

// The value of the attribute that repeated classes or styles are being joined
// into, built up in one growing block and stored once, so that joining n
// values costs their total length rather than n times it.
struct JoinedValue {
    Document* doc;
    AttrValue* owner = nullptr;  // the attribute whose value is being built
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;

    void Append(const char* text, size_t n) {
        const size_t need = AddSize(doc, AddSize(doc, length, n), 1);
        if (need > capacity) {
            size_t grown = capacity ? capacity : 64;
            while (grown < need) grown = AddSize(doc, grown, grown);
            data = static_cast<char*>(DocRealloc(doc, data, grown));
            capacity = grown;
        }
        std::memcpy(data + length, text, n);
        length += n;
        data[length] = '\0';
    }
    void Start(AttrValue* attr) {
        owner = attr;
        length = 0;
        Append(attr->value, std::strlen(attr->value));
    }
    // Stores the built value in its attribute.
    void Flush() {
        if (!owner) return;
        DocFree(doc, owner->value);
        owner->value = DupTextN(doc, data, length);
        if (!owner->value) owner->value = DupText(doc, "");
        owner = nullptr;
    }
    void Release() {
        if (data) DocFree(doc, data);
        data = nullptr;
        capacity = length = 0;
        owner = nullptr;
    }
};

// The same walk as ResolveByPairs, in list positions: "the next attribute
// the same as A after position p" comes from A's group of equal keys, and
// attributes are unlinked through their known neighbours.
void ResolveByIndex(Document* doc, Node* node, bool isXml, bool keepLast, uint32_t count) {
    constexpr uint32_t NoGroup = 0xFFFFFFFFu;
    constexpr uint32_t NoPos = 0xFFFFFFFFu;
    DocAllocator<uint32_t> alloc(doc);
    std::vector<AttrValue*, DocAllocator<AttrValue*>> attrs(count, nullptr, DocAllocator<AttrValue*>(doc));
    uint32_t n = 0;
    for (AttrValue* a = node->attributes; a; a = a->next) attrs[n++] = a;

    // Group the positions by key; each group's positions ascend.
    IndexVector order(count, 0, alloc);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const int c = CompareKeys(attrs[x], attrs[y]);
        return c != 0 ? c < 0 : x < y;
    });
    IndexVector group(count, NoGroup, alloc);  // position -> group
    IndexVector slotOf(count, 0, alloc);       // position -> slot in members
    IndexVector members(alloc);                // positions by group, each group ended by a sentinel
    IndexVector groupStart(alloc);
    IndexVector groupEnd(alloc);
    members.reserve(static_cast<size_t>(count) * 2);
    for (uint32_t k = 0; k < count;) {
        uint32_t end = k + 1;
        while (end < count && CompareKeys(attrs[order[k]], attrs[order[end]]) == 0) ++end;
        const AttrValue* a = attrs[order[k]];
        const bool keyless = TakesNoPart(a) || (!a->def && !a->name);
        if (!keyless && end - k > 1) {
            const auto g = static_cast<uint32_t>(groupStart.size());
            groupStart.push_back(static_cast<uint32_t>(members.size()));
            for (uint32_t j = k; j < end; ++j) {
                group[order[j]] = g;
                slotOf[order[j]] = static_cast<uint32_t>(members.size());
                members.push_back(order[j]);
            }
            groupEnd.push_back(static_cast<uint32_t>(members.size()));
            members.push_back(NoGroup);  // sentinel
        }
        k = end;
    }
    order.clear();
    order.shrink_to_fit();
    IndexVector memberLive(members.size(), 0, alloc);
    for (uint32_t i = 0; i < memberLive.size(); ++i) memberLive[i] = i;
    // The list as positions, linked both ways; `count` ends it.
    IndexVector nextPos(count, 0, alloc);
    IndexVector prevPos(count, 0, alloc);
    for (uint32_t i = 0; i < count; ++i) {
        nextPos[i] = i + 1;
        prevPos[i] = i == 0 ? NoPos : i - 1;
    }

    auto remove = [&](uint32_t pos) {
        AttrValue* attr = attrs[pos];
        const uint32_t prev = prevPos[pos];
        const uint32_t next = nextPos[pos];
        AttrValue* after = next < count ? attrs[next] : nullptr;
        if (prev == NoPos) node->attributes = after;
        else attrs[prev]->next = after;
        if (next < count) prevPos[next] = prev;
        if (prev != NoPos) nextPos[prev] = next;
        attr->next = nullptr;
        ReleaseAttribute(doc, attr);
        if (group[pos] != NoGroup) memberLive[slotOf[pos]] = slotOf[pos] + 1;
        attrs[pos] = nullptr;
    };
    // The first live position after `after` with the key of `pos`, or count.
    auto following = [&](uint32_t pos, uint32_t after) -> uint32_t {
        const uint32_t g = group[pos];
        if (g == NoGroup) return count;
        const auto it = std::upper_bound(members.begin() + groupStart[g], members.begin() + groupEnd[g], after);
        const uint32_t slot = FindLive(memberLive, static_cast<uint32_t>(it - members.begin()));
        return members[slot] == NoGroup ? count : members[slot];
    };

    JoinedValue joined{doc};
    const bool joinClasses = !isXml && cfgBool(doc, OptJoinClasses);
    const bool joinStyles = !isXml && cfgBool(doc, OptJoinStyles);
    uint32_t first = 0;
    while (first < count) {
        bool replaced = false;
        for (uint32_t later = following(first, first); later < count; later = following(first, later)) {
            AttrValue* a = attrs[first];
            AttrValue* b = attrs[later];
            const bool values = a->value && b->value;
            if (values && ((joinClasses && IsAttr(a, AttrClass)) || (joinStyles && IsAttr(a, AttrStyle)))) {
                if (joined.owner != a) {
                    joined.Flush();
                    joined.Start(a);
                }
                const size_t lb = std::strlen(b->value);
                if (IsAttr(a, AttrClass)) {
                    joined.Append(" ", 1);
                    joined.Append(b->value, lb);
                } else if (joined.length == 0) {
                    joined.Append(b->value, lb);
                } else if (joined.data[joined.length - 1] == ';') {
                    joined.Append(" ", 1);
                    joined.Append(b->value, lb);
                } else if (joined.data[joined.length - 1] == '}') {
                    joined.Append(" { ", 3);
                    joined.Append(b->value, lb);
                    joined.Append(" }", 2);
                } else {
                    joined.Append("; ", 2);
                    joined.Append(b->value, lb);
                }
                ReportAttributeProblem(doc, node, b, 68);
                remove(later);
            } else if (keepLast) {
                if (joined.owner == a) joined.Flush();  // the report shows the joined value
                ReportAttributeProblem(doc, node, a, 55);
                const uint32_t successor = nextPos[first];
                remove(first);
                first = successor;
                replaced = true;
            } else {
                ReportAttributeProblem(doc, node, b, 55);
                remove(later);
            }
        }
        joined.Flush();
        if (!replaced) first = nextPos[first];
    }
    joined.Release();
}

[[gnu::noinline]] void ResolveRepeatedAttributesOfList(Document* doc, Node* node, bool isXml) {
    const bool keepLast = cfg(doc, OptRepeatedAttributes) == KeepLast;
    size_t count = 0;
    for (const AttrValue* a = node->attributes; a && count <= DirectResolveLimit; a = a->next) ++count;
    if (count <= DirectResolveLimit) {
        ResolveByPairs(doc, node, isXml, keepLast);
        return;
    }
    count = 0;
    for (const AttrValue* a = node->attributes; a; a = a->next) ++count;
    if (count >= 0xFFFFFFFEu) DocPanic(doc, "Out of memory!");
    ResolveByIndex(doc, node, isXml, keepLast, static_cast<uint32_t>(count));
}

}  // namespace

void ResolveRepeatedAttributes(Document* doc, Node* node, bool isXml) {
    // Most tags have no attribute or one: nothing can repeat.
    if (!node->attributes || !node->attributes->next) return;
    ResolveRepeatedAttributesOfList(doc, node, isXml);
}

// ---- Sorting ----------------------------------------------------------------------------

namespace {

// Absent names (server-script entries) sort as empty names.
int CompareAttrNames(const AttrValue* a, const AttrValue* b) {
    return CompareText(a->name ? a->name : "", b->name ? b->name : "");
}

// Stable sort of one attribute list by name.
AttrValue* SortAttrList(AttrValue* list) {
    return SortList(list, [](const AttrValue* a, const AttrValue* b) { return CompareAttrNames(a, b) < 0; });
}

void SortNodeAttributes(Node* node, uint32_t mode) {
    if (mode != SortAlpha || !node->attributes) return;
    node->attributes = SortAttrList(node->attributes);
}

}  // namespace

void SortAttributes(Node* chain, uint32_t mode) {
    if (!chain || mode != SortAlpha) return;
    // Walk the chain and every subtree through the links, without recursion.
    const Node* top = chain->parent;
    Node* node = chain;
    while (node) {
        SortNodeAttributes(node, mode);
        if (node->firstChild) {
            node = node->firstChild;
            continue;
        }
        while (node && node != top && !node->next) node = node->parent;
        if (!node || node == top) break;
        node = node->next;
    }
}

// ---- Attribute kinds -----------------------------------------------------------------------

bool IsUrlAttributeName(Document* doc, const char* name) {
    const AttrDef* def = LookupAttribute(doc, name);
    return def && def->valueCheck == CheckUrlValue;
}

bool IsScriptAttributeName(Document* doc, const char* name) {
    const AttrDef* def = LookupAttribute(doc, name);
    if (def) return def->valueCheck == CheckScriptValue;
    // The event handlers HTML5 adds (oninput, ...) hold script too.
    return name && name[0] == 'o' && name[1] == 'n' && IsHtml5GlobalAttributeName(name) && Html5Profile(doc);
}

bool IsBooleanAttribute(const AttrValue* attr) {
    return attr && attr->def && attr->def->valueCheck == CheckBooleanValue;
}

bool IsBooleanAttribute(const Document* doc, const AttrValue* attr) {
    if (IsBooleanAttribute(attr)) return true;
    return attr && attr->name && IsHtml5BooleanAttributeName(attr->name) && Html5Profile(doc);
}

bool IsEventHandlerAttribute(const AttrValue* attr) {
    return attr && attr->def && attr->def->id >= AttrOnafterupdate && attr->def->id <= AttrOnunload;
}

bool IsAnchorElement(Document* doc, const Node* node) {
    (void)doc;
    if (!node || !node->tag) return false;
    switch (node->tag->id) {
    case TagA:
    case TagApplet:
    case TagForm:
    case TagFrame:
    case TagIframe:
    case TagImg:
    case TagMap:
        return true;
    default:
        return false;
    }
}

// ---- Anchors ------------------------------------------------------------------------------
// The list keeps definition order. Beside it, two indexes of growing size
// (by folded name, and by defining node) keep the "already defined" test and
// the removal of a node's anchor constant in time however many anchors a
// document defines. Each index chain holds its anchors newest first, so the
// first definition is the last match in a chain.

namespace {

uint32_t NodeBucket(const Node* node, uint32_t buckets) {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node) >> 4);
    return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (buckets - 1);
}

void IndexAnchor(AttrDictionary* block, Anchor* anchor) {
    const uint32_t byName = anchor->nameHash & (block->anchorBucketCount - 1);
    anchor->hashNext = block->anchorBuckets[byName];
    block->anchorBuckets[byName] = anchor;
    const uint32_t byNode = NodeBucket(anchor->node, block->anchorBucketCount);
    anchor->nodeNext = block->anchorNodeBuckets[byNode];
    block->anchorNodeBuckets[byNode] = anchor;
}

// Makes room for one more anchor: the indexes hold at most two anchors per
// chain on average.
void GrowAnchorIndex(Document* doc) {
    AttrDictionary* block = &doc->attrDict;
    if (block->anchorBucketCount / 2 >= block->anchorCount + 1) return;
    const uint32_t count = block->anchorBucketCount ? block->anchorBucketCount * 2 : 32;
    if (count > (1u << 28)) return;  // the chains grow longer instead
    auto** names = static_cast<Anchor**>(DocAlloc(doc, sizeof(Anchor*) * count));
    auto** nodes = static_cast<Anchor**>(DocAlloc(doc, sizeof(Anchor*) * count));
    std::memset(static_cast<void*>(names), 0, sizeof(Anchor*) * count);
    std::memset(static_cast<void*>(nodes), 0, sizeof(Anchor*) * count);
    if (block->anchorBuckets) DocFree(doc, block->anchorBuckets);
    if (block->anchorNodeBuckets) DocFree(doc, block->anchorNodeBuckets);
    block->anchorBuckets = names;
    block->anchorNodeBuckets = nodes;
    block->anchorBucketCount = count;
    for (Anchor* a = block->anchors; a; a = a->next) IndexAnchor(block, a);
}

void Unchain(Anchor** link, Anchor* anchor, Anchor* Anchor::*field) {
    for (; *link; link = &((*link)->*field)) {
        if (*link == anchor) {
            *link = anchor->*field;
            return;
        }
    }
}

}  // namespace

namespace {

// The oldest anchor named `name` (folded), whose folded hash is `hash`.
Anchor* FindAnchor(const AttrDictionary* block, const char* name, uint32_t hash) {
    if (!block->anchorBucketCount) return nullptr;
    Anchor* found = nullptr;
    for (Anchor* a = block->anchorBuckets[hash & (block->anchorBucketCount - 1)]; a; a = a->hashNext)
        if (a->nameHash == hash && SameFoldedName(a->name, name)) found = a;  // keep the oldest
    return found;
}

// Defines an anchor for `node`: `name`, of `length` bytes and folded hash
// `hash`, is kept lower-cased.
void AppendAnchor(Document* doc, const char* name, size_t length, uint32_t hash, Node* node) {
    AttrDictionary* block = &doc->attrDict;
    GrowAnchorIndex(doc);
    auto* anchor = static_cast<Anchor*>(TakePoolRecord(doc, &block->anchorPool, sizeof(Anchor)));
    anchor->next = nullptr;
    anchor->node = node;
    char* lowered = DupText(doc, name);
    for (size_t i = 0; i < length; ++i) lowered[i] = static_cast<char>(FoldByte(lowered[i]));
    anchor->name = lowered;
    // Hashed once: every growth of the index places each anchor again.
    anchor->nameHash = hash;
    anchor->prev = block->anchorTail;
    anchor->hashNext = nullptr;
    anchor->nodeNext = nullptr;
    if (block->anchorTail) block->anchorTail->next = anchor;
    else block->anchors = anchor;
    block->anchorTail = anchor;
    ++block->anchorCount;
    IndexAnchor(block, anchor);
}

}  // namespace

void AddAnchor(Document* doc, const char* name, Node* node) {
    if (!name) return;
    size_t length = 0;
    const uint32_t hash = HashFolded(name, &length);
    AppendAnchor(doc, name, length, hash, node);
}

Node* GetNodeByAnchor(Document* doc, const char* name) {
    if (!name) return nullptr;
    size_t length = 0;
    const Anchor* found = FindAnchor(&doc->attrDict, name, HashFolded(name, &length));
    return found ? found->node : nullptr;
}

Node* DefineAnchor(Document* doc, const char* name, Node* node) {
    if (!name) return nullptr;
    size_t length = 0;
    const uint32_t hash = HashFolded(name, &length);
    const Anchor* found = FindAnchor(&doc->attrDict, name, hash);
    if (found && found->node != node) return found->node;
    AppendAnchor(doc, name, length, hash, node);
    return nullptr;
}

void RemoveAnchorForNode(Document* doc, Node* node) {
    AttrDictionary* block = &doc->attrDict;
    if (!block->anchorBucketCount) return;
    const uint32_t byNode = NodeBucket(node, block->anchorBucketCount);
    Anchor* found = nullptr;
    for (Anchor* a = block->anchorNodeBuckets[byNode]; a; a = a->nodeNext)
        if (a->node == node) found = a;  // the node's first anchor
    if (!found) return;
    if (found->prev) found->prev->next = found->next;
    else block->anchors = found->next;
    if (found->next) found->next->prev = found->prev;
    else block->anchorTail = found->prev;
    Unchain(&block->anchorNodeBuckets[byNode], found, &Anchor::nodeNext);
    Unchain(&block->anchorBuckets[found->nameHash & (block->anchorBucketCount - 1)], found,
            &Anchor::hashNext);
    --block->anchorCount;
    DocFree(doc, found->name);
    GivePoolRecord(doc, &block->anchorPool, found);
}

void FreeAnchors(Document* doc) {
    AttrDictionary* block = &doc->attrDict;
    Anchor* a = block->anchors;
    while (a) {
        Anchor* next = a->next;
        DocFree(doc, a->name);
        GivePoolRecord(doc, &block->anchorPool, a);
        a = next;
    }
    if (block->anchorBuckets) DocFree(doc, block->anchorBuckets);
    if (block->anchorNodeBuckets) DocFree(doc, block->anchorNodeBuckets);
    block->anchors = nullptr;
    block->anchorTail = nullptr;
    block->anchorBuckets = nullptr;
    block->anchorNodeBuckets = nullptr;
    block->anchorBucketCount = 0;
    block->anchorCount = 0;
}

}  // namespace plume
