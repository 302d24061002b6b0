// The node model: creation of token and tree nodes, attribute lists,
// copying, release, and the small predicates and finders every module uses.
// (The text nodes made of new text, which grows the Lexer's buffer, are the
// lexer's: lexer.cpp.)
// Release works along `next` links without recursion, so the depth of a
// tree never reaches the stack.
#include <cassert>
#include <cstring>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "base/chars.h"
#include "dict/node.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

namespace {

uint32_t TokenStart(const Lexer* lexer) { return lexer != nullptr ? lexer->textStart : 0; }
uint32_t TokenEnd(const Lexer* lexer) { return lexer != nullptr ? lexer->textEnd : 0; }

AttrValue* LastOfChain(AttrValue* attr) {
    while (attr->next != nullptr) attr = attr->next;
    return attr;
}

Node* LastSibling(Node* node) {
    while (node->next != nullptr) node = node->next;
    return node;
}

// Puts the chain `chain` (linked through next) in front of `rest` and
// answers its head.
Node* SpliceBefore(Node* chain, Node* rest) {
    if (chain == nullptr) return rest;
    LastSibling(chain)->next = rest;
    return chain;
}

bool IsAnchorAttribute(const AttrValue* attr) {
    return attr->name != nullptr && attr->def != nullptr &&
           (attr->def->id == AttrId || attr->def->id == AttrName);
}

// A name that is not a table row's becomes a record of the name pool; the
// node has no name yet. Null gives no record.
void GiveNameRecord(Document* doc, Node* node, char* text, bool borrowed) {
    if (text == nullptr) return;
    auto* record = static_cast<NameRecord*>(TakePoolRecord(doc, &doc->namePool, sizeof(NameRecord)));
    record->text = text;
    node->elementName.SetRecord(record);
    node->borrowedName = borrowed;
}

// Frees the node's name record and the text it owns; the link is left as it
// is (the node is going, or is given a name at once).
inline void DropNameRecord(Document* doc, Node* node) {
    if (NameRecord* record = node->elementName.Record()) {
        if (!node->borrowedName) DocFree(doc, record->text);
        GivePoolRecord(doc, &doc->namePool, record);
    }
}

void FreeAttributeRecord(Document* doc, AttrValue* attr) {
    DocFree(doc, attr->name);
    DocFree(doc, attr->value);
    GivePoolRecord(doc, &doc->attrPool, attr);
}

}  // namespace

// ---- Construction --------------------------------------------------------------------

// The record pools place records at pointer alignment.
static_assert(alignof(Node) <= alignof(void*) && alignof(AttrValue) <= alignof(void*),
              "pool records need no more than pointer alignment");

// Every field of a Node, each set in CreateNode: field by field, the
// compiler clears the record with a few wide stores, where a clearing of the
// whole record became a string instruction slower to start than the rest of
// the node's making. A field added to Node changes the size, and must be
// set there too.
static_assert(sizeof(Node) == 4 + 5 * sizeof(NodeLink) + 4 + 4 + sizeof(AttrValueLink) + sizeof(NameLink) + 8 +
                                  sizeof(void*),
              "CreateNode sets every field of Node");

namespace {

[[gnu::always_inline]] inline void ClearNodeFields(Node* node, uint32_t line, uint32_t column) {
    node->textStart = 0;
    node->parent = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    node->firstChild = nullptr;
    node->lastChild = nullptr;
    node->textEnd = 0;
    node->type = TextNode;
    node->closed = false;
    node->implied = false;
    node->lineBreakAfter = false;
    node->borrowedName = false;
    node->unstacked = false;
    node->priorTagId = 0;
    node->tag = nullptr;
    node->attributes = nullptr;
    node->elementName.Clear();
    node->line = line;
    node->column = column;
}

// CreateNode, inline in the token makers: one call for each token.
[[gnu::always_inline]] inline Node* MakeNode(Document* doc, Lexer* lexer) {
    Node* node = static_cast<Node*>(TakePoolRecord(doc, &doc->nodePool, sizeof(Node)));
    ClearNodeFields(node, lexer != nullptr ? lexer->line : 0, lexer != nullptr ? lexer->column : 0);
    return node;
}

}  // namespace

Node* CreateNode(Document* doc, Lexer* lexer) { return MakeNode(doc, lexer); }

void ResetRootNode(Node* root) {
    ClearNodeFields(root, 0, 0);
    root->type = RootNode;
}

Node* CreateTextToken(Document* doc) {
    Lexer* lexer = doc->lexer;
    assert(lexer != NULL);
    Node* node = MakeNode(doc, lexer);
    node->textStart = lexer->textStart;
    node->textEnd = lexer->textEnd;
    return node;
}

Node* CreateImpliedElement(Document* doc, uint32_t tagId) {
    const TagDef* dict = FindTagById(tagId);
    assert(dict != NULL);
    Node* node = CreateNode(doc, doc->lexer);
    node->type = StartTag;
    node->implied = true;
    node->tag = dict;
    BorrowElementName(doc, node, dict->name);
    node->textStart = TokenStart(doc->lexer);
    node->textEnd = TokenEnd(doc->lexer);
    return node;
}

// An end tag read in the HTML content of a foreign element that names an
// open foreign element (in any case: HTML names are lower-cased) takes
// that element's TagDef.
static void TakeForeignEndTag(const Lexer* lexer, Node* node) {
    const char* name = node->elementName;
    if (!name) return;
    for (const ForeignScope* scope = lexer->foreignScope; scope; scope = scope->outer) {
        for (uint32_t i = *scope->depth; i-- > 0;) {
            const Node* open = scope->open[i];
            if (open->elementName && CompareTextNoCase(open->elementName, name) == 0) {
                node->tag = open->tag;
                return;
            }
        }
    }
}

Node* CreateTagToken(Document* doc, NodeType type) {
    Lexer* lexer = doc->lexer;
    assert(lexer != NULL);
    Node* node = MakeNode(doc, lexer);
    node->type = type;
    const bool isTag = type == StartTag || type == EndTag || type == StartEndTag;
    if (lexer->textEnd > lexer->textStart) {
        // A known tag name is the dictionary's own text (lookups are exact),
        // so the element borrows it instead of copying: looked up in place.
        const TagDef* known = nullptr;
        if (isTag && lexer->foreign) {
            // Foreign names keep to themselves: the parser sets the tag.
            GiveNameRecord(doc, node, DupTextN(doc, lexer->text + lexer->textStart, lexer->textEnd - lexer->textStart),
                           false);
            node->textStart = lexer->textStart;
            node->textEnd = lexer->textStart;
            return node;
        }
        if (isTag && doc->config.values[OptInputXml].v == 0)
            known = LookupTagN(doc, lexer->text + lexer->textStart, lexer->textEnd - lexer->textStart,
                               lexer->textCapacity - lexer->textStart);
        if (known != nullptr) {
            // BorrowElementName, on a node that has no name yet.
            node->tag = known;
            if (IsTableRow(known)) {
                node->elementName.SetRow(known);
                node->borrowedName = true;
            } else if (known->name != nullptr) {
                GiveNameRecord(doc, node, const_cast<char*>(known->name), true);
            }
        } else {
            GiveNameRecord(doc, node, DupTextN(doc, lexer->text + lexer->textStart, lexer->textEnd - lexer->textStart),
                           false);
            if (isTag) FindTagForNode(doc, node);
        }
    } else if (isTag) {
        FindTagForNode(doc, node);
    }
    if (type == EndTag && lexer->foreignScope != nullptr) TakeForeignEndTag(lexer, node);
    node->textStart = lexer->textStart;
    node->textEnd = lexer->textStart;
    return node;
}

Node* CreateMarkupToken(Document* doc, NodeType type) {
    Lexer* lexer = doc->lexer;
    Node* node = CreateNode(doc, lexer);
    node->type = type;
    node->textStart = TokenStart(lexer);
    node->textEnd = TokenEnd(lexer);
    return node;
}

Node* CloneElement(Document* doc, const Node* element) {
    Lexer* lexer = doc->lexer;
    Node* node = CreateNode(doc, lexer);
    node->textStart = node->textEnd = lexer != nullptr ? lexer->textSize : 0;
    node->parent = element->parent;
    node->type = element->type;
    node->closed = element->closed;
    node->implied = element->implied;
    node->tag = element->tag;
    if (element->borrowedName) BorrowElementName(doc, node, element->elementName);
    else AdoptElementName(doc, node, DupText(doc, element->elementName));
    node->attributes = DuplicateAttributes(doc, element->attributes);
    return node;
}

// ---- Element names ------------------------------------------------------------

void FreeElementName(Document* doc, Node* node) {
    DropNameRecord(doc, node);
    node->elementName.Clear();
    node->borrowedName = false;
}

void SetElementName(Document* doc, Node* node, const char* name) {
    // Copied before the old name goes: `name` may be the old name itself.
    char* copy = name != nullptr ? DupText(doc, name) : nullptr;
    AdoptElementName(doc, node, copy);
}

void AdoptElementName(Document* doc, Node* node, char* text) {
    FreeElementName(doc, node);
    GiveNameRecord(doc, node, text, false);
}

void BorrowElementName(Document* doc, Node* node, const char* name) {
    if (node->elementName == name) return;
    FreeElementName(doc, node);
    if (name == nullptr) return;
    // Never written through while borrowed (see Node::elementName).
    if (IsTableRow(node->tag) && node->tag->name == name) {
        node->elementName.SetRow(node->tag);
        node->borrowedName = true;
    } else {
        GiveNameRecord(doc, node, const_cast<char*>(name), true);
    }
}

// ---- Release --------------------------------------------------------------------------

namespace {

[[gnu::noinline]] void ReleaseWholeChain(Document* doc, Node* node) {
    Node* pending = node;
    if (node->type == RootNode) {
        // The root is part of the Document: only what hangs from it goes.
        pending = SpliceBefore(node->firstChild, nullptr);
        node->firstChild = nullptr;
        node->lastChild = nullptr;
    }
    // Children and server-script chains are spliced in front of the rest of
    // the chain, so every node is freed after everything it owns has been
    // queued, in one loop.
    while (pending != nullptr) {
        Node* n = pending;
        if (n->type == RootNode) {
            pending = SpliceBefore(n->firstChild, n->next);
            n->firstChild = nullptr;
            n->lastChild = nullptr;
            continue;
        }
        Node* rest = n->next;
        for (AttrValue* a = n->attributes; a != nullptr;) {
            AttrValue* nextAttr = a->next;
            if (IsAnchorAttribute(a)) RemoveAnchorForNode(doc, n);  // see ReleaseAttributes
            rest = SpliceBefore(a->aspNode, rest);
            rest = SpliceBefore(a->phpNode, rest);
            FreeAttributeRecord(doc, a);
            a = nextAttr;
        }
        pending = SpliceBefore(n->firstChild, rest);
        DropNameRecord(doc, n);
        GivePoolRecord(doc, &doc->nodePool, n);
    }
}

}  // namespace

void ReleaseNodeChain(Document* doc, Node* node) {
    if (node == nullptr) return;
    // Most releases are of one token that owns nothing: the chain's loop
    // does no more for it than this.
    if (node->next == nullptr && node->firstChild == nullptr && node->attributes == nullptr &&
        node->type != RootNode) {
        DropNameRecord(doc, node);
        GivePoolRecord(doc, &doc->nodePool, node);
        return;
    }
    ReleaseWholeChain(doc, node);
}

void ReleaseDocumentTree(Document* doc) {
    Node* root = doc->root;
    if (root == nullptr) return;
    doc->root = nullptr;
#if PLUME_POOL_RECORDS
    // When the Document goes, its pools hold nothing but the tree's records
    // (the lexer, the anchors and the tokens went before), and they and the
    // text slab are released whole: each node's own texts are freed where
    // they are blocks of their own, and its records and short texts are not
    // given back one at a time to pools about to go. The walk is
    // ReleaseWholeChain's.
    const auto freeText = [doc](void* text) {
        if (text != nullptr && !IsSlabText(doc, text)) FreeBlock(doc->allocator, text);
    };
    Node* pending = SpliceBefore(root->firstChild, nullptr);
    while (pending != nullptr) {
        Node* n = pending;
        Node* rest = n->next;
        for (AttrValue* a = n->attributes; a != nullptr; a = a->next) {
            rest = SpliceBefore(a->aspNode, rest);
            rest = SpliceBefore(a->phpNode, rest);
            freeText(a->name);
            freeText(a->value);
        }
        pending = SpliceBefore(n->firstChild, rest);
        if (NameRecord* record = n->elementName.Record(); record != nullptr && !n->borrowedName)
            freeText(record->text);
    }
    ReleaseRecordPool(doc, &doc->nodePool);
    ReleaseRecordPool(doc, &doc->attrPool);
    ReleaseRecordPool(doc, &doc->namePool);
#else
    ReleaseNodeChain(doc, root);
    GivePoolRecord(doc, &doc->nodePool, root);
#endif
}

void ReleaseAttribute(Document* doc, AttrValue* attr) {
    if (attr == nullptr) return;
    ReleaseNodeChain(doc, attr->aspNode);
    ReleaseNodeChain(doc, attr->phpNode);
    FreeAttributeRecord(doc, attr);
}

void ReleaseAttributes(Document* doc, Node* node) {
    AttrValue* a = node->attributes;
    node->attributes = nullptr;
    while (a != nullptr) {
        AttrValue* next = a->next;
        // Every element whose id or name was recorded as an anchor gives it
        // up here, not only the anchor elements: the id check records the ids
        // of all elements, and the list must never keep a released Node.
        if (IsAnchorAttribute(a)) RemoveAnchorForNode(doc, node);
        ReleaseAttribute(doc, a);
        a = next;
    }
}

void DetachAttribute(Node* node, AttrValue* attr) {
    if (node == nullptr || attr == nullptr) return;
    AttrValue* prev = nullptr;
    for (AttrValue* a = node->attributes; a != nullptr; prev = a, a = a->next) {
        if (a != attr) continue;
        if (prev != nullptr)
            prev->next = a->next;
        else
            node->attributes = a->next;
        attr->next = nullptr;  // a detached record points into no list
        return;
    }
}

void RemoveAttribute(Document* doc, Node* node, AttrValue* attr) {
    DetachAttribute(node, attr);
    ReleaseAttribute(doc, attr);
}

void RemoveAttributeAfter(Document* doc, Node* node, AttrValue* prev, AttrValue* attr) {
    if (prev) prev->next = attr->next;
    else node->attributes = attr->next;
    attr->next = nullptr;
    ReleaseAttribute(doc, attr);
}

// ---- Attribute lists ----------------------------------------------------------------------

AttrValue* CreateAttribute(Document* doc) {
    AttrValue* attr = static_cast<AttrValue*>(TakePoolRecord(doc, &doc->attrPool, sizeof(AttrValue)));
    std::memset(attr, 0, sizeof *attr);
    return attr;
}

AttrValue* CreateAttributeWithValue(Document* doc, const char* name, const char* value, Char quote) {
    AttrValue* attr = CreateAttribute(doc);
    attr->name = DupText(doc, name);
    attr->value = DupText(doc, value);
    attr->quote = quote;
    attr->def = FindAttrDef(doc, attr);
    return attr;
}

AttrValue* AppendAttributeToList(AttrValue** head, AttrValue* attr, AttrValue* last) {
    assert(head != NULL && attr != NULL);
    if (*head == nullptr) {
        *head = attr;
    } else {
        if (last == nullptr || last->next != nullptr) last = LastOfChain(*head);
        last->next = attr;
    }
    return LastOfChain(attr);
}

AttrValue* AppendAttributeToList(AttrValueLink* head, AttrValue* attr, AttrValue* last) {
    AttrValue* first = *head;
    AttrValue* tail = AppendAttributeToList(&first, attr, last);
    *head = first;
    return tail;
}

void AppendAttribute(Node* node, AttrValue* attr) {
    assert(node != NULL && attr != NULL);
    // Elements have few attributes, and each pass appends at most a few to
    // one element: the walk to the end costs less than a cached tail kept on
    // every node.
    AppendAttributeToList(&node->attributes, attr);
}

void PrependAttribute(Node* node, AttrValue* attr) {
    assert(node != NULL && attr != NULL);
    LastOfChain(attr)->next = node->attributes;
    node->attributes = attr;
}

// A server block standing in a tag is its text: the copy keeps the text
// range (the lexer's buffer outlives every node), or a re-opened or split
// element would print "<%%>" for the code it carried.
static Node* CloneServerNode(Document* doc, const Node* server) {
    Node* copy = CloneElement(doc, server);
    copy->textStart = server->textStart;
    copy->textEnd = server->textEnd;
    return copy;
}

AttrValue* DuplicateAttributes(Document* doc, const AttrValue* list) {
    AttrValue* head = nullptr;
    AttrValue* last = nullptr;
    for (const AttrValue* a = list; a != nullptr; a = a->next) {
        AttrValue* copy = CreateAttribute(doc);
        *copy = *a;
        copy->next = nullptr;
        copy->name = DupText(doc, a->name);
        copy->value = DupText(doc, a->value);
        copy->def = FindAttrDef(doc, copy);
        copy->aspNode = a->aspNode != nullptr ? CloneServerNode(doc, a->aspNode) : nullptr;
        copy->phpNode = a->phpNode != nullptr ? CloneServerNode(doc, a->phpNode) : nullptr;
        last = AppendAttributeToList(&head, copy, last);
    }
    return head;
}

// ---- Predicates ----------------------------------------------------------------------------

bool HasVisibleText(Document* doc, const Node* node) {
    if (doc == nullptr || node == nullptr || doc->lexer == nullptr) return false;
    const Lexer* lexer = doc->lexer;
    uint32_t end = node->textEnd < lexer->textSize ? node->textEnd : lexer->textSize;
    for (uint32_t i = node->textStart; i < end; ++i)
        if (!IsWhiteChar(static_cast<uint8_t>(lexer->text[i]))) return true;
    return false;
}

bool CarriesBufferText(const Node* node) {
    assert(node != NULL);
    switch (node->type) {
        case TextNode: case CDATATag: case SectionTag: case AspTag: case JsteTag: case PhpTag:
            return true;
        default:
            return false;
    }
}


uint32_t HeadingLevel(const Node* node) {
    if (node == nullptr || node->tag == nullptr) return 0;
    uint32_t id = node->tag->id;
    return id >= TagH1 && id <= TagH6 ? id - TagH1 + 1 : 0;
}

bool IsHeading(const Node* node) { return HeadingLevel(node) != 0; }

bool ExpectsContent(const Node* node) {
    assert(node != NULL);
    return node->type == StartTag && (node->tag == nullptr || (node->tag->model & CM_EMPTY) == 0);
}

// ---- Finders ---------------------------------------------------------------------------------

namespace {
Node* FirstChildOfType(Node* parent, NodeType type) {
    for (Node* n = parent != nullptr ? parent->firstChild.get() : nullptr; n != nullptr; n = n->next)
        if (n->type == type) return n;
    return nullptr;
}
Node* FirstChildWithTag(Node* parent, uint32_t tagId) {
    for (Node* n = parent != nullptr ? parent->firstChild.get() : nullptr; n != nullptr; n = n->next)
        if (n->tag != nullptr && n->tag->id == tagId) return n;
    return nullptr;
}
}  // namespace

Node* FindDoctypeNode(Document* doc) {
    return doc != nullptr ? FirstChildOfType(doc->root, DocTypeTag) : nullptr;
}

Node* FindXmlDeclNode(Document* doc) {
    return doc != nullptr ? FirstChildOfType(doc->root, XmlDecl) : nullptr;
}

Node* FindHtmlElement(Document* doc) {
    return doc != nullptr ? FirstChildWithTag(doc->root, TagHtml) : nullptr;
}

Node* FindHeadElement(Document* doc) { return FirstChildWithTag(FindHtmlElement(doc), TagHead); }

Node* FindTitleElement(Document* doc) { return FirstChildWithTag(FindHeadElement(doc), TagTitle); }

Node* FindBodyElement(Document* doc) {
    Node* html = FindHtmlElement(doc);
    if (html == nullptr) return nullptr;
    Node* n = html->firstChild;
    while (n != nullptr && !(n->tag != nullptr && (n->tag->id == TagBody || n->tag->id == TagFrameset)))
        n = n->next;
    if (n == nullptr || n->tag->id == TagBody) return n;
    return FirstChildWithTag(FirstChildWithTag(n, TagNoframes), TagBody);
}

Node* FindBlockAncestor(Node* node) {
    for (Node* p = node != nullptr ? node->parent.get() : nullptr; p != nullptr; p = p->parent)
        if (!IsInlineElement(p)) return p;
    return nullptr;
}

}  // namespace plume
