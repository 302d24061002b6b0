// The inline stack and the re-opening of open inline elements.
#include "istack.h"

#include <cstring>
#include <functional>

#include "alloc.h"
#include "document.h"
#include "lexer.h"
#include "node.h"
#include "strings.h"
#include "parser.h"
#include "tags.h"

namespace plume {

namespace {


// A null text equals only another null, so an attribute with no value differs from one whose value
// is an empty text.
bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// The same attributes, name and value, in the same order.
bool SameAttributes(const AttrValue* a, const AttrValue* b) {
    for (; a && b; a = a->next, b = b->next)
        if (!SameText(a->name, b->name) || !SameText(a->value, b->value)) return false;
    // At least one pointer is null here; they are equal only when both lists ended together, so a
    // list that is merely the start of the other does not match.
    return a == b;
}

// The comparison guards the unsigned subtraction: with a count of 2 and a base of 3 it would wrap
// to a huge number instead of giving 0.
uint32_t Reopenable(const Lexer* lexer) {
    return lexer->inlineCount > lexer->inlineBase ? lexer->inlineCount - lexer->inlineBase : 0;
}

}  // namespace

bool IsStackableInline(const Node* node) {
    return node && node->tag && (node->tag->model & CM_INLINE) && !(node->tag->model & CM_OBJECT);
}

// Searches the whole stack, including entries below inlineBase, and compares tag pointers only, so
// differing attributes still count as open.
bool IsOpenInline(Document* doc, const Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element) return false;
    for (uint32_t i = lexer->inlineCount; i-- > 0;)
        if (lexer->inlineStack[i].tag == element->tag) return true;
    return false;
}

// Implied elements are refused because the tokens from MakeReopenedToken are implied and their
// entries are still on the stack; pushing them again would duplicate those entries.
void PushOpenInline(Document* doc, Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || element->implied || !IsStackableInline(element)) return;
    // Font elements may nest, so they skip this test and are held back only by the two limits
    // below.
    if (!NodeHasTag(element, TagFont) && IsOpenInline(doc, element)) return;

    // Bounds: re-opening costs one node per entry at every block boundary.
    if (lexer->inlineCount >= InlineStackLimit) return;
    // Equal entries need not be adjacent to be counted. With a limit of 3, the push is dropped
    // once a third equal entry is found.
    uint32_t same = 0;
    for (uint32_t i = 0; i < lexer->inlineCount; ++i) {
        const IStack& entry = lexer->inlineStack[i];
        if (entry.tag == element->tag && SameAttributes(entry.attributes, element->attributes) &&
            ++same >= InlineSameEntryLimit)
            return;
    }

    if (lexer->inlineCount == lexer->inlineCapacity) {
        // The starting 6 is doubled at once, so the capacities run 12, 24, 48.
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
    const std::less<const TagDef*> before;  // a total order, unlike < on unrelated pointers
    const bool constantTag = !before(element->tag, tag_defs) && before(element->tag, tag_defs + N_TAGS + 1);
    // The table's name is shared only when the element spells it identically; otherwise the entry
    // keeps its own copy. ownsName records which, so that PopInlineEntry frees only copies.
    if (constantTag && element->elementName && element->tag->name &&
        std::strcmp(element->elementName, element->tag->name) == 0) {
        entry.elementName = element->tag->name;
        entry.ownsName = false;
    } else {
        entry.elementName = DupText(doc, element->elementName);
        entry.ownsName = true;
    }
    // The entry has its own attribute list, which PopInlineEntry releases without touching the
    // element's.
    entry.attributes = DuplicateAttributes(doc, element->attributes);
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
    if (entry.elementName && entry.ownsName) DocFree(doc, const_cast<char*>(entry.elementName));
    entry.tag = nullptr;
    entry.elementName = nullptr;
    entry.ownsName = false;
    entry.attributes = nullptr;
    // A cursor left on a popped entry would re-open released copies.
    if (lexer->insertCursor && lexer->insertCursor >= lexer->inlineStack + lexer->inlineCount)
        lexer->insertCursor = nullptr;
}

// The matching entry is popped too. Without a match the whole stack is emptied, including entries
// below inlineBase.
void PopInlineUntil(Document* doc, uint32_t tagId) {
    Lexer* lexer = doc->lexer;
    while (lexer && lexer->inlineCount > 0) {
        // Read before the pop, which clears the entry's tag.
        const TagDef* tag = lexer->inlineStack[lexer->inlineCount - 1].tag;
        PopInlineEntry(doc);
        if (tag && tag->id == tagId) break;
    }
}

// A null node pops the top entry whatever it is. A stackable node other than an anchor also pops
// just the top, without comparing tags; a node that is not stackable changes nothing.
void PopOpenInline(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    if (node) {
        if (!IsStackableInline(node)) return;
        // With a, b, i on the stack, closing the anchor removes i, b and a.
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

// Creates no nodes; it only sets the cursor for MakeReopenedToken. With a count of 5 and a base of
// 3, the cursor starts at entry 3 and 2 is returned. When nothing can be re-opened, the cursor and
// insertNode stay as they were.
int32_t ScheduleReopen(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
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

// Yields one token per call: first the entries from the cursor up to the top, then the saved
// insertNode once, then null.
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
    // Name and attributes are copied because the entry stays on the stack and may be popped while
    // the node is still in use.
    node->elementName = DupText(doc, entry.elementName);
    node->tag = entry.tag;
    node->attributes = DuplicateAttributes(doc, entry.attributes);
    node->lastAttribute = nullptr;

    // Computed as an index so the end can be tested: with a count of 5, cursor 3 moves to 4, and
    // after that to null.
    ptrdiff_t next = (lexer->insertCursor - lexer->inlineStack) + 1;
    lexer->insertCursor = next < static_cast<ptrdiff_t>(lexer->inlineCount) ? lexer->inlineStack + next : nullptr;
    return node;
}

// Both searches look at the entries above inlineBase only: those are the
// ones the current context may re-open.
bool SwapOpenInlines(Document* doc, Node* element, Node* node) {
    // Succeeds only when an entry for node lies below the topmost entry for element. Whole entries
    // change places, so each name and attribute list stays with its tag and ownsName flag.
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

// Starts at the topmost entry for element instead of at inlineBase, so entries below it are not
// re-opened. With b, i, u above the base and element i, the tokens are i, u and then node.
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

}  // namespace plume
