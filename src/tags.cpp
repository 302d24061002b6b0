// Tag dictionary operations: the per-Document block, name and id lookups,
// declared tags.
#include "tags.h"

#include <cassert>
#include <cstring>

#include "alloc.h"
#include "config.h"
#include "document.h"
#include "parser.h"
#include "strings.h"

namespace plume {

const TagDef* GetTagTable() { return tag_defs; }

uint32_t HashTagName(const char* name) {
    uint32_t h = 0;
    for (const char* s = name; *s; ++s) {
        // Bytes count as signed values, so names with bytes from 0x80 upward
        // land in the same buckets whatever the platform's char signedness.
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s))) + 31u * h;
    }
    return h % TAG_HASH_SIZE;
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
    DocFree(doc, dict->xmlTags);
    std::memset(dict, 0, sizeof *dict);
}

// An index of the constant table by name, built once for the process, so
// that names the table lacks (custom and misspelt elements, asked for at
// every start and end tag) cost no scan of the whole table. Open addressing
// over a fixed array; a slot holds a row index, 0 for empty (row 0, the
// unknown entry, is never looked up by name). A name that occurs twice keeps
// its first row, as the scan in table order did.
namespace {

constexpr uint32_t kNameIndexSize = 512;  // a power of two, over twice the rows
static_assert(kNameIndexSize >= 2 * (N_TAGS + 1), "tag name index too small");

uint32_t NameIndexHash(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h & (kNameIndexSize - 1);
}

struct TagNameIndex {
    uint16_t slot[kNameIndexSize] = {};
    // The first row of each id up to N_TAGS; larger ids (none in the table
    // as it stands) are left to the scan.
    const TagDef* byId[N_TAGS + 1] = {};
    TagNameIndex() {
        for (uint32_t row = 1; tag_defs[row].name; ++row) {
            const uint32_t id = tag_defs[row].id;
            if (id <= N_TAGS && !byId[id]) byId[id] = &tag_defs[row];
            uint32_t h = NameIndexHash(tag_defs[row].name);
            bool seen = false;
            for (; slot[h]; h = (h + 1) & (kNameIndexSize - 1))
                if (std::strcmp(tag_defs[slot[h]].name, tag_defs[row].name) == 0) seen = true;
            if (!seen) slot[h] = static_cast<uint16_t>(row);
        }
    }
    const TagDef* Find(const char* name) const {
        for (uint32_t h = NameIndexHash(name); slot[h]; h = (h + 1) & (kNameIndexSize - 1))
            if (std::strcmp(tag_defs[slot[h]].name, name) == 0) return &tag_defs[slot[h]];
        return nullptr;
    }
};

const TagNameIndex& TagIndex() {
    static const TagNameIndex index;
    return index;
}

}  // namespace

static const TagDef* CacheTag(Document* doc, uint32_t bucket, const TagDef* tag) {
    TagHashEntry* entry = static_cast<TagHashEntry*>(DocAlloc(doc, sizeof(TagHashEntry)));
    entry->tag = tag;
    entry->next = doc->tagDict.tagHash[bucket];
    doc->tagDict.tagHash[bucket] = entry;
    return tag;
}

const TagDef* LookupTag(Document* doc, const char* name) {
    if (!name) return nullptr;
    const uint32_t bucket = HashTagName(name);
    for (const TagHashEntry* e = doc->tagDict.tagHash[bucket]; e; e = e->next) {
        if (std::strcmp(e->tag->name, name) == 0) return e->tag;
    }
    if (const TagDef* row = TagIndex().Find(name)) return CacheTag(doc, bucket, row);
    for (const TagDef* tag = doc->tagDict.declaredTags; tag; tag = tag->next) {
        if (std::strcmp(tag->name, name) == 0) return CacheTag(doc, bucket, tag);
    }
    return nullptr;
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
    if (found && found->id != TagUnknown) return;  // built-in elements stay as they are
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

}  // namespace plume
