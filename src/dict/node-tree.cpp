// The node module's tree operations: linking and unlinking nodes, and the
// questions the parsers, the printers, the clean-up and the checks all ask of
// a tree (ancestors, content models, link integrity). They read only the
// nodes and their TagDefs, so every part above the node module may use them.
#include <cassert>

#include "dict/node.h"

namespace plume {

// ---- Tree editing -------------------------------------------------------------------------

Node* UnlinkNode(Node* node) {
    if (!node) return node;
    if (node->prev)
        node->prev->next = node->next;
    else if (node->parent)
        node->parent->firstChild = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else if (node->parent)
        node->parent->lastChild = node->prev;
    node->parent = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    return node;
}

Node* DiscardNode(Document* doc, Node* node) {
    if (!node) return nullptr;
    Node* next = node->next;
    UnlinkNode(node);
    ReleaseNodeChain(doc, node);
    return next;
}

void InsertFirstChild(Node* parent, Node* node) {
    node->parent = parent;
    node->prev = nullptr;
    node->next = parent->firstChild;
    if (parent->firstChild)
        parent->firstChild->prev = node;
    else
        parent->lastChild = node;
    parent->firstChild = node;
}

void InsertLastChild(Node* parent, Node* node) {
    node->parent = parent;
    node->next = nullptr;
    node->prev = parent->lastChild;
    if (parent->lastChild)
        parent->lastChild->next = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
}

void InsertBefore(Node* element, Node* node) {
    Node* parent = element->parent;
    assert(parent != nullptr);
    node->parent = parent;
    node->next = element;
    node->prev = element->prev;
    element->prev = node;
    if (node->prev)
        node->prev->next = node;
    else
        parent->firstChild = node;
}

void InsertAfter(Node* element, Node* node) {
    Node* parent = element->parent;
    node->parent = parent;
    node->prev = element;
    node->next = element->next;
    if (node->next)
        node->next->prev = node;
    else if (parent)
        parent->lastChild = node;
    element->next = node;
}

void WrapInElement(Node* element, Node* wrapper) {
    InsertBefore(element, wrapper);
    UnlinkNode(element);
    InsertLastChild(wrapper, element);
}

// ---- Tree questions ---------------------------------------------------------------------------

bool HasAncestorTag(const Node* node, uint32_t tagId) {
    if (!node) return false;
    for (const Node* p = node->parent; p; p = p->parent)
        if (p->tag && p->tag->id == tagId) return true;
    return false;
}

bool HasAncestorTagDef(const Node* node, const TagDef* tag) {
    if (!node || !tag) return false;
    for (const Node* p = node->parent; p; p = p->parent)
        if (p->tag == tag) return true;
    return false;
}

bool IsEndTagOf(const Node* token, const Node* element) {
    return token->type == EndTag && token->tag &&
           (token->tag == element->tag || MatchesPriorTag(element, token->tag));
}

bool HasNewContentModel(const Node* node) {
    return !node->tag || (node->tag->model & CM_NEW) != 0;
}

// The links of one node: its own sibling and parent links, and the chain of
// its children (each names it as parent, the chain runs from a first child
// without predecessor to the recorded last child).
static bool NodeLinksHold(const Node* node) {
    if (node->prev && node->prev->next != node) return false;
    if (node->next && (node->next == node || node->next->prev != node)) return false;
    if (node->parent) {
        if (!node->prev && node->parent->firstChild != node) return false;
        if (!node->next && node->parent->lastChild != node) return false;
    }
    const Node* child = node->firstChild;
    if (!child) return node->lastChild == nullptr;
    if (child->prev) return false;
    for (;;) {
        if (child->parent != node) return false;
        if (!child->next) return node->lastChild == child;
        if (child->next == child || child->next->prev != child) return false;
        child = child->next;
    }
}

// The node's own links are checked as they stand; below it every link is
// checked once, as the walk is about to follow it: into a first child (no
// predecessor, naming its parent), to a next sibling (pointing back, the same
// parent) and back up from a last child (the parent's recorded last child).
// That is every condition NodeLinksHold asks of each node, and no link is
// followed before it is found sound, so even a broken tree ends the walk.
bool VerifyTreeLinks(const Node* node) {
    if (!node) return true;
    if (!NodeLinksHold(node)) return false;
    const Node* cur = node;
    for (;;) {
        if (const Node* child = cur->firstChild) {
            if (child->prev || child->parent != cur) return false;
            cur = child;
            continue;
        }
        if (cur->lastChild) return false;
        for (;;) {
            if (cur == node) return true;
            const Node* parent = cur->parent;
            if (const Node* next = cur->next) {
                if (next == cur || next->prev != cur || next->parent != parent) return false;
                cur = next;
                break;
            }
            if (parent->lastChild != cur) return false;
            cur = parent;
        }
    }
}

}  // namespace plume
