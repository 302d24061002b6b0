// The tree records every part reads: Node and AttrValue, the 32-bit links
// between them, element names, and the record pools they come from. Every
// token and every tree node is a Node. Node text is a byte range
// [textStart, textEnd) of the lexer text buffer, never a copy; an element's
// name is its table row's or a name-pool record's (see NameLink); attribute
// names and values are owned copies. The operations on them are the node
// module's (dict/node.h); the records sit here so that the report machinery,
// below the dictionaries, can read them too.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <plume/tags.h>
#include <plume/tree.h>
#include "base/forward.h"

namespace plume {

// The constant tag table (dict/tags-table.cpp), whose rows' names NameLink reads.
extern const TagDef tag_defs[N_TAGS + 1];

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
    // An inline element the inline stack's bounds gave no entry: its end
    // must pop none, or it would take the entry of an enclosing element.
    bool unstacked : 1;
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

// ---- Record pools (dict/lexer-pool.cpp) ----------------------------------------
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

}  // namespace plume
