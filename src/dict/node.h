// Node and AttrValue: every token and every tree node is a Node.
// Node text is a byte range [textStart, textEnd) of the lexer text buffer,
// never a copy; an element's name is its table row's or a name-pool record's
// (see NameLink); attribute names and values are owned copies.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <plume/tags.h>
#include <plume/tree.h>
#include <functional>
#include "base/alloc.h"
#include "base/forward.h"
#include "dict/tags.h"

namespace plume {

// A link set to a record out of its reach: never for records of the
// Document's pools. Ends the process rather than keep a wrong link.
[[noreturn]] void RecordLinkOutOfReach();

// NodeType is public: see <plume/tree.h>.

struct AttrValue {
    AttrValue* next;        // next attribute of the same element
    const AttrDef* def;     // dictionary entry; null when unknown
    Node* aspNode;          // owned: AspTag chain standing in an attribute's place
    Node* phpNode;          // owned: PhpTag chain standing in an attribute's place
    Char quote;             // '"', '\'' or 0 for unquoted
    char* name;             // owned; null for server-script entries
    char* value;            // owned; entities resolved; null when valueless
};

// A link from one record of a Document to another (a Node to a Node, a
// Node to its attributes), held in 32 bits: the distance from the link field
// to the target, in 4-byte units, 0 for none. It reads and is assigned as a
// pointer. Every record a link can name comes from one of the Document's
// record pools, which keep all their blocks within the reach of a link
// (PoolRecordSpan), and no link field sits at offset 0 of a Node, so a
// distance of 0 never names a record. A link cannot be copied on its own,
// for a copy held elsewhere would measure from the wrong place: take the
// pointer it holds.
template <typename T>
class RecordLink {
public:
    RecordLink() = default;
    RecordLink(const RecordLink&) = delete;
    RecordLink& operator=(const RecordLink& other) { return *this = other.get(); }
    RecordLink& operator=(T* record) {
        if (record == nullptr) {
            distance_ = 0;
            return *this;
        }
        const intptr_t d = (reinterpret_cast<intptr_t>(record) - reinterpret_cast<intptr_t>(this)) >> 2;
        if (d < INT32_MIN || d > INT32_MAX) RecordLinkOutOfReach();
        distance_ = static_cast<int32_t>(d);
        return *this;
    }
    T* get() const {
        return distance_ == 0 ? nullptr
                              : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) +
                                                     (static_cast<intptr_t>(distance_) * 4));
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    int32_t distance_;
};
using NodeLink = RecordLink<Node>;
using AttrValueLink = RecordLink<AttrValue>;

// An element's name in 32 bits. Odd values name the constant table's row
// (value >> 1), whose name nearly every element carries; even values are the
// distance from the field to a record of the Document's name pool in 2-byte
// units, whose `text` is the name; 0 is none. Names change only through
// SetElementName, BorrowElementName, AdoptElementName and FreeElementName,
// which keep the records.
struct NameRecord {
    char* text;  // owned unless the node's `borrowedName`
};
class NameLink {
public:
    NameLink() = default;
    NameLink(const NameLink&) = delete;
    NameLink& operator=(const NameLink&) = delete;
    // A table row's name is never written through (it is borrowed).
    char* get() const {
        if ((value_ & 1) != 0) return const_cast<char*>(tag_defs[value_ >> 1].name);
        return value_ == 0 ? nullptr : Record()->text;
    }
    operator char*() const { return get(); }
    // The record behind the name, or null for a row's name and for none.
    NameRecord* Record() const {
        if (value_ == 0 || (value_ & 1) != 0) return nullptr;
        return reinterpret_cast<NameRecord*>(reinterpret_cast<intptr_t>(this) +
                                             static_cast<intptr_t>(static_cast<int32_t>(value_)) * 2);
    }
    void SetRow(const TagDef* row) { value_ = static_cast<uint32_t>(row - tag_defs) * 2 + 1; }
    void SetRecord(NameRecord* record) {
        const intptr_t d = (reinterpret_cast<intptr_t>(record) - reinterpret_cast<intptr_t>(this)) >> 1;
        if (d < INT32_MIN || d > INT32_MAX) RecordLinkOutOfReach();
        value_ = static_cast<uint32_t>(static_cast<int32_t>(d));
    }
    void Clear() { value_ = 0; }

private:
    uint32_t value_;
};

// Whether `tag` is a row of the constant table (not a Document's own TagDef).
inline bool IsTableRow(const TagDef* tag) {
    const std::less<const TagDef*> before;  // a total order, unlike < on unrelated pointers
    return tag != nullptr && !before(tag, tag_defs) && before(tag, tag_defs + N_TAGS + 1);
}

// How far apart the records of a Document's pools may lie: within the reach
// of every link (a NameLink's is the shortest), with room for the offset of a
// link field inside its record.
inline constexpr uint64_t PoolRecordSpan = (uint64_t(1) << 32) - (uint64_t(1) << 20);

// Where records are heap blocks of their own (PLUME_POOL_RECORDS off), every
// one is a block of this size, so that the heap keeps them all together.
inline constexpr size_t PoolRecordSize = 64;

struct Node {
    // Every tree walk reads the links, the type and the tag at each node;
    // the whole record is 56 bytes.
    uint32_t textStart;     // offsets into Lexer::text (first: no link at offset 0)
    NodeLink parent;
    NodeLink prev;
    NodeLink next;
    NodeLink firstChild;    // owned chain of children
    NodeLink lastChild;
    uint32_t textEnd;
    NodeType type : 8;
    bool closed : 1;
    bool implied : 1;
    bool lineBreakAfter : 1;
    bool borrowedName : 1;  // elementName's text is not owned (see below)
    uint16_t priorTagId;    // TagId before coercion, 0 for none; used to match end tags
    AttrValueLink attributes;  // owned, source order
    // Owned unless `borrowedName`: then it is the name of a TagDef (a table
    // row, or a declared tag that outlives every tree read with it), which
    // most elements carry unchanged and need not copy; never changed in place
    // while borrowed. See NameLink.
    NameLink elementName;
    uint32_t line;
    uint32_t column;
    const TagDef* tag;      // null for unknown elements and non-element nodes
};
static_assert(sizeof(Node) == 56, "Node layout: one 56-byte record");
static_assert(sizeof(Node) <= PoolRecordSize && sizeof(AttrValue) <= PoolRecordSize &&
                  sizeof(NameRecord) <= PoolRecordSize,
              "pool records hold Nodes, AttrValues and NameRecords");
static_assert(offsetof(Node, parent) != 0, "no link at offset 0 of a Node");

// ---- Record pools (lexer-pool.cpp) ----------------------------------------
// Node and AttrValue records are carved from blocks of many records taken
// through the Document's allocator, and records given back are reused: a
// parse makes and drops a great many of both, and one allocator request per
// record cost more than the rest of their handling. When the last record of
// a pool is given back the pool returns its blocks, so a Document without
// nodes holds none (and its release leaves nothing behind).
struct RecordPoolBlock;
struct RecordPool {
    RecordPoolBlock* blocks;  // every block of the pool, newest first
    void* freeList;           // records given back; each holds the next
    char* carve;              // unused records of the newest block
    char* carveEnd;
    size_t live;              // records handed out and not given back
};

// The whole of TakePoolRecord / GivePoolRecord (lexer-pool.cpp); the inline
// parts below take and give back records through the free list.
void* TakePoolRecordSlow(Document* doc, RecordPool* pool, size_t size);
void GivePoolRecordSlow(Document* doc, RecordPool* pool, void* record);
// A record of `size` bytes (the same for every call on one pool), not
// cleared; null only when the allocator refused and its panic returned.
inline void* TakePoolRecord(Document* doc, RecordPool* pool, size_t size) {
#if PLUME_POOL_RECORDS
    if (void* record = pool->freeList) {
        pool->freeList = *static_cast<void**>(record);
        ++pool->live;
        return record;
    }
#endif
    return TakePoolRecordSlow(doc, pool, size);
}
inline void GivePoolRecord(Document* doc, RecordPool* pool, void* record) {
#if PLUME_POOL_RECORDS
    // The last record back returns the blocks: the slow path.
    if (record != nullptr && pool->live > 1) {
        *static_cast<void**>(record) = pool->freeList;
        pool->freeList = record;
        --pool->live;
        return;
    }
#endif
    GivePoolRecordSlow(doc, pool, record);
}

// ---- Construction (lexer-nodes.cpp) ---------------------------------------
// "The lexer's position" is the Lexer's line and column; "the current token
// range" its [textStart, textEnd). Operations named after the lexer use the
// Document's lexer (doc->lexer), which must exist.

// A zeroed TextNode; line and column from the lexer when one is given.
Node* CreateNode(Document* doc, Lexer* lexer);
// A Document's root made empty again: a RootNode without children, at 0, 0.
void ResetRootNode(Node* root);
// A TextNode over the lexer's current token range.
Node* CreateTextToken(Document* doc);
// Appends a newline to the lexer text; a TextNode spanning exactly it.
Node* CreateNewlineTextNode(Document* doc);
// Appends the bytes of `text` (each byte one character, encoded as UTF-8).
Node* CreateLiteralTextNode(Document* doc, const char* text);
// An implied StartTag of a table row (the id must exist).
Node* CreateImpliedElement(Document* doc, uint32_t tagId);
// A tag node named by the lexer's current token text; StartTag, EndTag and
// StartEndTag are looked up in the tag dictionary.
Node* CreateTagToken(Document* doc, NodeType type);
// A node of `type` spanning the lexer's current token range.
Node* CreateMarkupToken(Document* doc, NodeType type);
// A copy of the element without text, siblings or children, at the lexer's
// position (or 0, 0 without a lexer); attributes are copied.
Node* CloneElement(Document* doc, const Node* element);

// ---- Element names ------------------------------------------------------------
// The name becomes an owned copy of `name` (null clears it).
void SetElementName(Document* doc, Node* node, const char* name);
// The name becomes `name` itself, which must outlive the node (a TagDef's
// name or a literal). Set the node's tag first: the name of its own table
// row needs no record.
void BorrowElementName(Document* doc, Node* node, const char* name);
// The name becomes `text`, a block of the Document's (DupText) that the node
// now owns; null clears the name.
void AdoptElementName(Document* doc, Node* node, char* text);
// Frees an owned name; the node is left without one.
void FreeElementName(Document* doc, Node* node);

// ---- Release ------------------------------------------------------------------
// Releases the node, its subtree and every following sibling; a RootNode is
// kept (only its children go). Works without recursion at any depth.
void ReleaseNodeChain(Document* doc, Node* node);
// Releases the whole attribute list of the node (anchors of id/name on anchor
// elements are removed first).
void ReleaseAttributes(Document* doc, Node* node);
// Releases one attribute with its names, value and server-script chains.
void ReleaseAttribute(Document* doc, AttrValue* attr);
// Unlinks the attribute from the node's list (its `next` is cleared: a
// detached record points into no list); nothing if it is not there.
void DetachAttribute(Node* node, AttrValue* attr);
// DetachAttribute, then ReleaseAttribute.
void RemoveAttribute(Document* doc, Node* node, AttrValue* attr);
// RemoveAttribute with the predecessor in the node's list known (`prev`, null
// for the head): no walk to find it, so a pass that drops many attributes of
// one element stays linear.
void RemoveAttributeAfter(Document* doc, Node* node, AttrValue* prev, AttrValue* attr);

// ---- Attribute lists ----------------------------------------------------------
AttrValue* CreateAttribute(Document* doc);
// Copies of name and value, the quote, and the dictionary entry of the name.
AttrValue* CreateAttributeWithValue(Document* doc, const char* name, const char* value,
                                    Char quote);
// Appends `attr` to the list headed by *head (which may be empty). Passing
// the previous append's result as `last` appends without walking the list;
// answers `attr`, the new last entry.
AttrValue* AppendAttributeToList(AttrValue** head, AttrValue* attr, AttrValue* last = nullptr);
// The same for a node's own list.
AttrValue* AppendAttributeToList(AttrValueLink* head, AttrValue* attr, AttrValue* last = nullptr);
void AppendAttribute(Node* node, AttrValue* attr);
void PrependAttribute(Node* node, AttrValue* attr);
// An independent copy of the whole list, in order.
AttrValue* DuplicateAttributes(Document* doc, const AttrValue* list);

// ---- Predicates (a null node answers no) ------------------------------------------
// The predicates the parsers and printers ask of nearly every node are
// inline.
inline bool IsTextNode(const Node* node) { return node != nullptr && node->type == TextNode; }
bool HasVisibleText(Document* doc, const Node* node);
bool CarriesBufferText(const Node* node);   // node must not be null
inline bool IsElement(const Node* node) {
    return node != nullptr && (node->type == StartTag || node->type == StartEndTag);
}
inline bool HasContentModel(const Node* node, uint32_t bits) {
    return node != nullptr && node->tag != nullptr && (node->tag->model & bits) != 0;
}
inline bool IsBlockElement(const Node* node) { return HasContentModel(node, CM_BLOCK); }
inline bool IsInlineElement(const Node* node) { return HasContentModel(node, CM_INLINE); }
inline bool IsEmptyElement(const Node* node) { return HasContentModel(node, CM_EMPTY); }
// Whether `tag` is the element's tag before it was coerced to another.
inline bool MatchesPriorTag(const Node* element, const TagDef* tag) {
    return element->priorTagId != 0 && tag != nullptr && tag->id == element->priorTagId;
}
bool IsHeading(const Node* node);
uint32_t HeadingLevel(const Node* node);    // 1 to 6 for h1 to h6, else 0
bool ExpectsContent(const Node* node);      // node must not be null

// The node has a TagDef with that id. Inline: every pass and parser asks it
// of nearly every node it meets.
inline bool NodeHasTag(const Node* node, uint32_t tagId) {
    return node && node->tag && node->tag->id == tagId;
}
// Tree questions (node-tree.cpp).
bool HasAncestorTag(const Node* node, uint32_t tagId);
// Some ancestor has exactly that TagDef (declared tags all have id 0).
bool HasAncestorTagDef(const Node* node, const TagDef* tag);
// The token is an end tag of the element: its tag is the element's tag or
// the tag the element had before it was coerced.
bool IsEndTagOf(const Node* token, const Node* element);
// The element has no TagDef or a declared tag's content model.
bool HasNewContentModel(const Node* node);
// The links of the node and of its whole subtree hold (iterative).
bool VerifyTreeLinks(const Node* node);

// ---- Tree editing (node-tree.cpp) ---------------------------------------------
Node* UnlinkNode(Node* node);
Node* DiscardNode(Document* doc, Node* node);   // answers the former next sibling
void InsertFirstChild(Node* parent, Node* node);
void InsertLastChild(Node* parent, Node* node);
void InsertBefore(Node* element, Node* node);
void InsertAfter(Node* element, Node* node);
// The wrapper takes the element's place and the element becomes its only child.
void WrapInElement(Node* element, Node* wrapper);

// ---- Finders from the Document's root -----------------------------------------------
Node* FindDoctypeNode(Document* doc);
Node* FindXmlDeclNode(Document* doc);
Node* FindHtmlElement(Document* doc);
Node* FindHeadElement(Document* doc);
Node* FindTitleElement(Document* doc);
Node* FindBodyElement(Document* doc);   // body, or body inside frameset's noframes
Node* FindBlockAncestor(Node* node);    // nearest ancestor that is not inline

}  // namespace plume
