// The inline stack and the re-opening of open inline elements.
#include "lexer/istack.h"

#include <cstring>
#include <utility>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

namespace {


bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// The same attributes, name and value, in the same order.
bool SameAttributeLists(const AttrValue* a, const AttrValue* b) {
    for (; a && b; a = a->next, b = b->next)
        if (!SameText(a->name, b->name) || !SameText(a->value, b->value)) return false;
    return a == b;
}

const unsigned char* SnapshotBytes(const IStack& entry) {
    return entry.snapshotBlock ? entry.snapshotBlock : entry.local;
}

IStackAttr SnapshotRecord(const unsigned char* bytes, uint32_t i) {
    IStackAttr record;
    std::memcpy(&record, bytes + i * sizeof(IStackAttr), sizeof record);
    return record;
}

const char* SnapshotText(const unsigned char* bytes, uint32_t offset) {
    return offset ? reinterpret_cast<const char*>(bytes + offset) : nullptr;
}

// The entry's attributes, in whichever form it holds them, are the list's.
bool SameAttributes(const IStack& entry, const AttrValue* list) {
    if (entry.packedCount == 0) return SameAttributeLists(entry.attributes, list);
    const unsigned char* bytes = SnapshotBytes(entry);
    uint32_t i = 0;
    for (; i < entry.packedCount && list; ++i, list = list->next) {
        const IStackAttr record = SnapshotRecord(bytes, i);
        if (!SameText(SnapshotText(bytes, record.name), list->name) ||
            !SameText(SnapshotText(bytes, record.value), list->value))
            return false;
    }
    return i == entry.packedCount && list == nullptr;
}

// The lengths of the texts of the first few attributes are kept from the
// sizing pass for the copying pass.
constexpr size_t KeptLengths = 8;

size_t TextSize(const char* text) { return text ? std::strlen(text) + 1 : 0; }

// Copies a text (of `size` bytes with its zero, 0 for none) into the
// snapshot at `*offset`; answers the offset of the copy, 0 for none.
uint32_t PackText(unsigned char* bytes, size_t* offset, const char* text, size_t size) {
    if (!text) return 0;
    const auto at = static_cast<uint32_t>(*offset);
    std::memcpy(bytes + at, text, size);
    *offset += size;
    return at;
}

// Takes the entry's copy of the attributes: a snapshot of records and texts,
// or the deep copy when a server-script part (a chain of nodes) is among them.
// Answers the bytes of their names and values; when these exceed `room`,
// nothing is copied.
size_t SnapshotAttributes(Document* doc, IStack& entry, const AttrValue* list, size_t room) {
    entry.attributes = nullptr;
    entry.snapshotBlock = nullptr;
    entry.packedCount = 0;
    if (!list) return 0;
    size_t count = 0;
    size_t textBytes = 0;
    size_t lengths[2 * KeptLengths];
    for (const AttrValue* a = list; a; a = a->next) {
        if (a->aspNode || a->phpNode) {
            const size_t bytes = AttributeTextBytes(list, static_cast<uint32_t>(room));
            if (bytes <= room) entry.attributes = DuplicateAttributes(doc, list);
            return bytes;
        }
        const size_t nameSize = TextSize(a->name);
        const size_t valueSize = TextSize(a->value);
        if (count < KeptLengths) {
            lengths[2 * count] = nameSize;
            lengths[2 * count + 1] = valueSize;
        }
        ++count;
        if (!CheckedAdd(textBytes, nameSize, &textBytes) || !CheckedAdd(textBytes, valueSize, &textBytes))
            DocPanic(doc, "Out of memory!");
    }
    if (textBytes > room) return textBytes;  // measured only: the entry is refused
    size_t size;
    if (!CheckedMul(count, sizeof(IStackAttr), &size) || !CheckedAdd(size, textBytes, &size) ||
        size > UINT32_MAX)
        DocPanic(doc, "Out of memory!");
    unsigned char* bytes = entry.local;
    if (size > IStackLocalBytes) {
        entry.snapshotBlock = static_cast<unsigned char*>(DocAlloc(doc, size));
        bytes = entry.snapshotBlock;
    }
    size_t offset = count * sizeof(IStackAttr);
    uint32_t i = 0;
    for (const AttrValue* a = list; a; a = a->next, ++i) {
        const size_t nameSize = i < KeptLengths ? lengths[2 * i] : TextSize(a->name);
        const size_t valueSize = i < KeptLengths ? lengths[2 * i + 1] : TextSize(a->value);
        IStackAttr record;
        record.name = PackText(bytes, &offset, a->name, nameSize);
        record.value = PackText(bytes, &offset, a->value, valueSize);
        record.quote = a->quote;
        std::memcpy(bytes + i * sizeof(IStackAttr), &record, sizeof record);
    }
    entry.packedCount = static_cast<uint32_t>(count);
    return textBytes;
}

// The attributes of a re-opened element: owned records made from the
// entry's copy, each with its dictionary entry looked up again by name.
AttrValue* ReopenedAttributes(Document* doc, const IStack& entry) {
    if (entry.packedCount == 0) return DuplicateAttributes(doc, entry.attributes);
    const unsigned char* bytes = SnapshotBytes(entry);
    AttrValue* head = nullptr;
    AttrValue* tail = nullptr;
    for (uint32_t i = 0; i < entry.packedCount; ++i) {
        const IStackAttr record = SnapshotRecord(bytes, i);
        AttrValue* copy = CreateAttribute(doc);
        copy->quote = record.quote;
        copy->name = DupText(doc, SnapshotText(bytes, record.name));
        copy->value = DupText(doc, SnapshotText(bytes, record.value));
        copy->def = FindAttrDef(doc, copy);
        if (tail) tail->next = copy;
        else head = copy;
        tail = copy;
    }
    return head;
}

uint32_t Reopenable(const Lexer* lexer) {
    return lexer->inlineCount > lexer->inlineBase ? lexer->inlineCount - lexer->inlineBase : 0;
}

}  // namespace

uint32_t AttributeTextBytes(const AttrValue* list, uint32_t limit) {
    size_t bytes = 0;
    for (const AttrValue* a = list; a && bytes <= limit; a = a->next) {
        // A server-script part in an attribute's place has no text of its
        // own but is copied all the same: it counts one byte.
        if (!a->name && !a->value) ++bytes;
        if (a->name) bytes += strnlen(a->name, limit - bytes + 1) + 1;
        if (a->value && bytes <= limit) bytes += strnlen(a->value, limit - bytes + 1) + 1;
    }
    return bytes > limit ? limit + 1 : static_cast<uint32_t>(bytes);
}

// A custom element is no formatting element: a browser does not open it
// again past a block, and neither do we.
bool IsStackableInline(const Node* node) {
    return node && node->tag && (node->tag->model & CM_INLINE) && !(node->tag->model & CM_OBJECT) &&
           !IsCustomElementTag(node->tag);
}

bool IsOpenInline(Document* doc, const Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element) return false;
    for (uint32_t i = lexer->inlineCount; i-- > 0;)
        if (lexer->inlineStack[i].tag == element->tag) return true;
    return false;
}

void PushOpenInline(Document* doc, Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || element->implied || !IsStackableInline(element)) return;
    if (!NodeHasTag(element, TagFont) && IsOpenInline(doc, element)) return;

    // Bounds: re-opening costs one node per entry at every block boundary.
    // A refused element is marked, so that its end pops no other's entry.
    if (lexer->inlineCount >= InlineStackLimit) {
        element->unstacked = true;
        return;
    }
    uint32_t stackBytes = 0;
    uint32_t same = 0;
    for (uint32_t i = 0; i < lexer->inlineCount; ++i) {
        const IStack& entry = lexer->inlineStack[i];
        stackBytes += entry.attrBytes;
        if (entry.tag == element->tag && SameAttributes(entry, element->attributes) &&
            ++same >= InlineSameEntryLimit) {
            element->unstacked = true;
            return;
        }
    }

    if (lexer->inlineCount == lexer->inlineCapacity) {
        uint32_t capacity = lexer->inlineCapacity == 0 ? 6 : lexer->inlineCapacity;
        capacity *= 2;
        // The cursor points into the array; keep it across the move.
        ptrdiff_t cursor = lexer->insertCursor ? lexer->insertCursor - lexer->inlineStack : -1;
        lexer->inlineStack =
            static_cast<IStack*>(DocRealloc(doc, lexer->inlineStack, capacity * sizeof(IStack)));
        lexer->inlineCapacity = capacity;
        lexer->insertCursor = cursor >= 0 ? lexer->inlineStack + cursor : nullptr;
    }
    IStack& entry = lexer->inlineStack[lexer->inlineCount++];
    entry.tag = element->tag;
    // Only rows of the constant table are shared: declared tags belong to
    // the options and may outlive no entry.
    const bool constantTag = IsTableRow(element->tag);
    // A name borrowed from the tag itself is the same text without asking.
    if (constantTag && element->elementName && element->tag->name &&
        (element->elementName == element->tag->name ||
         std::strcmp(element->elementName, element->tag->name) == 0)) {
        entry.elementName = element->tag->name;
        entry.ownsName = false;
    } else {
        entry.elementName = DupText(doc, element->elementName);
        entry.ownsName = true;
    }
    // The copy measures the attributes anyway, before it copies them; an
    // element whose attributes would take the stack past its bound is taken
    // off again at once, nothing copied.
    IStack* const cursor = lexer->insertCursor;
    const size_t room = InlineAttrBytesLimit - stackBytes;
    const size_t attrBytes = SnapshotAttributes(doc, entry, element->attributes, room);
    if (attrBytes > room) {
        PopInlineEntry(doc);
        lexer->insertCursor = cursor;
        element->unstacked = true;
        return;
    }
    entry.attrBytes = static_cast<uint32_t>(attrBytes);
}

void PopInlineEntry(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer || lexer->inlineCount == 0) return;
    IStack& entry = lexer->inlineStack[--lexer->inlineCount];
    for (AttrValue* attr = entry.attributes; attr;) {
        AttrValue* next = attr->next;
        ReleaseAttribute(doc, attr);
        attr = next;
    }
    DocFree(doc, entry.snapshotBlock);
    if (entry.elementName && entry.ownsName) DocFree(doc, const_cast<char*>(entry.elementName));
    entry.tag = nullptr;
    entry.elementName = nullptr;
    entry.ownsName = false;
    entry.attributes = nullptr;
    entry.snapshotBlock = nullptr;
    entry.packedCount = 0;
    entry.attrBytes = 0;
    // A cursor left on a popped entry would re-open released copies.
    if (lexer->insertCursor && lexer->insertCursor >= lexer->inlineStack + lexer->inlineCount)
        lexer->insertCursor = nullptr;
}

void PopInlineUntil(Document* doc, uint32_t tagId) {
    Lexer* lexer = doc->lexer;
    while (lexer && lexer->inlineCount > 0) {
        const TagDef* tag = lexer->inlineStack[lexer->inlineCount - 1].tag;
        PopInlineEntry(doc);
        if (tag && tag->id == tagId) break;
    }
}

void PopOpenInline(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    if (node) {
        if (!IsStackableInline(node) || node->unstacked) return;
        if (NodeHasTag(node, TagA)) {
            PopInlineUntil(doc, TagA);
            return;
        }
    }
    if (lexer->inlineCount > 0) {
        PopInlineEntry(doc);
        if (lexer->insertCursor && lexer->insertCursor >= lexer->inlineStack + lexer->inlineCount)
            lexer->insertCursor = nullptr;
    }
}

bool IsTopOpenInline(Document* doc, const Node* element, const Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !node) return false;
    if (element && !IsStackableInline(element)) return false;
    return lexer->inlineCount > 0 && lexer->inlineStack[lexer->inlineCount - 1].tag == node->tag;
}

int32_t ScheduleReopen(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    // A new anchor ends the one left open before the block: a browser does
    // not re-open the old one first, where it would stand empty.
    if (node && node->type == StartTag && node->tag && node->tag->id == TagA && lexer->inlineCount > lexer->inlineBase &&
        lexer->inlineStack[lexer->inlineCount - 1].tag == node->tag && BrowserTree(doc))
        PopInlineEntry(doc);
    uint32_t n = Reopenable(lexer);
    if (n > 0) {
        lexer->insertCursor = lexer->inlineStack + lexer->inlineBase;
        lexer->insertNode = node;
    }
    return static_cast<int32_t>(n);
}

void CancelReopen(Document* doc) {
    Lexer* lexer = doc->lexer;
    lexer->insertCursor = nullptr;
    lexer->insertNode = nullptr;
}

Node* MakeReopenedToken(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer->insertCursor) {
        Node* node = lexer->insertNode;
        lexer->insertNode = nullptr;
        return node;
    }
    if (!lexer->insertNode) SyncLexerPosition(doc, lexer);
    const IStack& entry = *lexer->insertCursor;
    Node* node = CreateNode(doc, lexer);
    node->type = StartTag;
    node->implied = true;
    node->textStart = lexer->textStart;
    node->textEnd = lexer->textEnd;
    node->tag = entry.tag;  // first: a borrowed name of the tag's own row needs no record
    if (entry.ownsName) SetElementName(doc, node, entry.elementName);
    else BorrowElementName(doc, node, entry.elementName);
    node->attributes = ReopenedAttributes(doc, entry);

    ptrdiff_t next = (lexer->insertCursor - lexer->inlineStack) + 1;
    lexer->insertCursor = next < static_cast<ptrdiff_t>(lexer->inlineCount) ? lexer->inlineStack + next : nullptr;
    return node;
}

// Both searches look at the entries above inlineBase only: those are the
// ones the current context may re-open.
bool SwapOpenInlines(Document* doc, Node* element, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element->tag || !node->tag) return false;
    if (!IsOpenInline(doc, element) || !IsOpenInline(doc, node)) return false;
    if (Reopenable(lexer) < 2) return false;
    for (uint32_t i = lexer->inlineCount; i-- > lexer->inlineBase;) {
        if (lexer->inlineStack[i].tag != element->tag) continue;
        for (uint32_t j = i; j-- > lexer->inlineBase;) {
            if (lexer->inlineStack[j].tag == node->tag) {
                IStack swap = lexer->inlineStack[i];
                lexer->inlineStack[i] = lexer->inlineStack[j];
                lexer->inlineStack[j] = swap;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool ScheduleReopenFrom(Document* doc, Node* node, Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element->tag || Reopenable(lexer) == 0) return false;
    for (uint32_t i = lexer->inlineCount; i-- > lexer->inlineBase;) {
        if (lexer->inlineStack[i].tag == element->tag) {
            lexer->insertCursor = lexer->inlineStack + i;
            lexer->insertNode = node;
            return true;
        }
    }
    return false;
}

bool IsFormattingTagId(uint32_t tagId) {
    switch (tagId) {
    case TagA: case TagB: case TagBig: case TagCode: case TagEm: case TagFont: case TagI:
    case TagNobr: case TagS: case TagSmall: case TagStrike: case TagStrong: case TagTt: case TagU:
        return true;
    default:
        return false;
    }
}

Node* ReopenAfterAnchor(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer || lexer->insertCursor || lexer->insertNode || lexer->inlineCount < lexer->inlineBase + 2) return nullptr;
    IStack* stack = lexer->inlineStack;
    const uint32_t top = lexer->inlineCount - 1;
    const TagDef* anchor = stack[top - 1].tag;
    const TagDef* inner = stack[top].tag;
    if (!anchor || anchor->id != TagA || !inner || inner->id == TagA || !IsFormattingTagId(inner->id)) return nullptr;
    // The anchor's entry goes to the top, where it is popped.
    std::swap(stack[top - 1], stack[top]);
    PopInlineEntry(doc);
    return ReopenTopEntry(doc);
}

Node* ReopenTopEntry(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer || lexer->insertCursor || lexer->insertNode || lexer->inlineCount == 0) return nullptr;
    const TagDef* tag = lexer->inlineStack[lexer->inlineCount - 1].tag;
    if (!tag || tag->id == TagA || !IsFormattingTagId(tag->id)) return nullptr;
    lexer->insertCursor = lexer->inlineStack + lexer->inlineCount - 1;
    return MakeReopenedToken(doc);  // the last entry: the cursor is cleared
}

}  // namespace plume
