// The node module: making, naming and releasing Nodes and AttrValues (the
// records: base/records.h), the record pools, the tree editing and the tree
// questions every part asks.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <plume/tags.h>
#include <plume/tree.h>
#include <functional>
#include "base/alloc.h"
#include "base/forward.h"
#include "base/records.h"
#include "dict/tags.h"

namespace plume {

// Whether `tag` is a row of the constant table (not a Document's own TagDef).
inline bool IsTableRow(const TagDef* tag) {
    const std::less<const TagDef*> before;  // a total order, unlike < on unrelated pointers
    return tag != nullptr && !before(tag, tag_defs) && before(tag, tag_defs + N_TAGS + 1);
}

// The whole of TakePoolRecord / GivePoolRecord (lexer-pool.cpp); the inline
// parts below take and give back records through the free list.
void* TakePoolRecordSlow(Document* doc, RecordPool* pool, size_t size);
void GivePoolRecordSlow(Document* doc, RecordPool* pool, void* record);
// Returns every block of the pool at once, whatever records are still out:
// false (nothing done) where records are heap blocks of their own.
bool ReleaseRecordPool(Document* doc, RecordPool* pool);
// A record of `size` bytes (the same for every call on one pool), not
// cleared; null only when the allocator refused and its panic returned.
inline void* TakePoolRecord(Document* doc, RecordPool* pool, size_t size) {
#if PLUME_POOL_RECORDS
    if (void* record = pool->freeList) {
        pool->freeList = *static_cast<void**>(record);
        ++pool->live;
        return record;
    }
    // Then the unused records of the newest block, as the slow path carves
    // them (records follow each other at pointer alignment).
    const size_t step = (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    if (static_cast<size_t>(pool->carveEnd - pool->carve) >= step) {
        void* record = pool->carve;
        pool->carve += step;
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

// ---- Construction (node.cpp) ---------------------------------------
// "The lexer's position" is the Lexer's line and column; "the current token
// range" its [textStart, textEnd). Operations named after the lexer use the
// Document's lexer (doc->lexer), which must exist.

// A zeroed TextNode; line and column from the lexer when one is given.
Node* CreateNode(Document* doc, Lexer* lexer);
// A Document's root made empty again: a RootNode without children, at 0, 0.
void ResetRootNode(Node* root);
// A TextNode over the lexer's current token range.
Node* CreateTextToken(Document* doc);
// CreateNewlineTextNode, CreateLiteralTextNode (new text in the Lexer's
// buffer): lexer/lexer.h.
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
// Releases the Document's tree when the Document itself goes (its anchors
// gone first): the root's children and all they own, and the root.
void ReleaseDocumentTree(Document* doc);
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
