// The inline stack: inline elements that are open while the parsers read on,
// so that an inline element left open across a block boundary is re-opened
// (as an implied start tag handed out by NextToken) at the start of the next
// block or text. The stack lives in the Lexer: inlineStack, inlineCapacity,
// inlineCount, inlineBase, insertCursor, insertNode.
#pragma once
#include "base/forward.h"

namespace plume {

// One attribute of an entry's snapshot: where its texts lie among the
// snapshot's bytes, which begin with the records themselves, so that no text
// lies at offset 0 and 0 can stand for none.
struct IStackAttr {
    uint32_t name;   // offset of the name; 0 when it has none
    uint32_t value;  // offset of the value; 0 when valueless
    Char quote;
};

// Room for a snapshot inside the entry itself: enough for nearly every
// open inline element's attributes (a link with its address, a class).
inline constexpr uint32_t IStackLocalBytes = 112;

// One open inline element. Entries hold copies, so that re-opening never
// refers to tree nodes that may have been released or moved meanwhile.
struct IStack {
    const TagDef* tag;      // the open element's dictionary entry
    // The name as written: an owned copy, or (ownsName false) the tag's own
    // name when the element was written just as the dictionary spells it,
    // which is nearly always, so that most entries cost no copy.
    const char* elementName;
    // The element's attributes, copied in one of two forms. Most entries are
    // popped again without ever being re-opened, so the usual form is a
    // snapshot: `packedCount` records (IStackAttr) followed by their texts,
    // in `local` when they fit and else in the owned block `snapshotBlock`.
    // Offsets instead of pointers keep a snapshot in `local` valid when the
    // entry is moved (the stack grows, two entries are exchanged). An element
    // with server-script parts among its attributes keeps an owned deep copy
    // in `attributes` instead (and `packedCount` is 0).
    AttrValue* attributes;
    unsigned char* snapshotBlock;
    uint32_t packedCount;
    // Bytes of the attributes' names and values, as the copy measured them;
    // every re-opening copies them again.
    uint32_t attrBytes;
    bool ownsName;
    alignas(IStackAttr) unsigned char local[IStackLocalBytes];
};

// Bounds that keep re-opening linear in the input: at most this many entries
// with the same tag and the same attributes (font may otherwise be stacked
// without limit), at most this many entries in all, and at most this many
// bytes of attribute text in all entries (one long attribute would otherwise
// be copied again at every block boundary). An element refused by a bound is
// parsed as usual, only not re-opened later; it is marked `unstacked`, and
// its end pops nothing.
inline constexpr uint32_t InlineSameEntryLimit = 3;
inline constexpr uint32_t InlineStackLimit = 64;
inline constexpr uint32_t InlineAttrBytesLimit = 4096;

// The bytes of the attributes' names and values, each with its zero, counted
// only up to just past `limit`: a far longer list answers limit + 1 and costs
// no more than that to measure.
uint32_t AttributeTextBytes(const AttrValue* list, uint32_t limit);

// The node has a tag whose content model has CM_INLINE and not CM_OBJECT.
bool IsStackableInline(const Node* node);

// Adds an entry for the element unless it is implied, not stackable, already
// on the stack (except font), or refused by the bounds above.
void PushOpenInline(Document* doc, Node* element);

// With a node: nothing if it is not stackable or was refused an entry; for
// an a, pops down to and including the a entry. Otherwise (and for a null
// node) pops the top entry.
void PopOpenInline(Document* doc, Node* node);

// Removes the top entry, releasing its copies.
void PopInlineEntry(Document* doc);

// Pops entries until the one just popped has the tag id, or the stack is empty.
void PopInlineUntil(Document* doc, uint32_t tagId);

// Some entry (searched from the top) has the element's tag.
bool IsOpenInline(Document* doc, const Node* element);

// The element is null or stackable, the stack is not empty and the top entry
// has the node's tag.
bool IsTopOpenInline(Document* doc, const Node* element, const Node* node);

// Schedules the entries from inlineBase up for re-opening before `node` (or
// before the next token read, for null). Answers the number of entries.
int32_t ScheduleReopen(Document* doc, Node* node);

// Drops any pending re-opening.
void CancelReopen(Document* doc);

// NextToken calls this while insertCursor or insertNode is set: answers the
// next re-opened element (implied start tag), then the held-back node.
Node* MakeReopenedToken(Document* doc);

// Exchanges the entries of the element and the node (the element's above the
// node's). Answers whether the entries were found and exchanged.
bool SwapOpenInlines(Document* doc, Node* element, Node* node);

// Schedules re-opening from the element's entry upward, before `node`.
// Answers whether such an entry was found.
bool ScheduleReopenFrom(Document* doc, Node* node, Node* element);

// The elements a browser re-opens after a block or a misnested end tag (a,
// b, em, code, font, ...); the other inline elements it does not.
bool IsFormattingTagId(uint32_t tagId);

// A new anchor met in an open one, right inside which a formatting element
// (em, code, ...) was open: drops the anchor's entry and answers the
// formatting element re-opened, whose entry it takes. Null, changing
// nothing, when the top two entries are not such a pair or a re-opening is
// pending.
Node* ReopenAfterAnchor(Document* doc);

// The top entry re-opened, when it is a formatting element other than an
// anchor and no re-opening is pending; the entry stays the element's. Null
// otherwise.
Node* ReopenTopEntry(Document* doc);

}  // namespace plume
