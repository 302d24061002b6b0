// Objects in the head: an object whose content is more than its parameters
// shows something, so it belongs in the body.
#include "parser/parser-head.h"

#include "dict/node.h"
#include "dict/tags.h"

namespace plume {

namespace {

Node* ChildWithTag(Node* parent, uint32_t tagId) {
    for (Node* child = parent ? parent->firstChild.get() : nullptr; child; child = child->next)
        if (NodeHasTag(child, tagId)) return child;
    return nullptr;
}

// The first child that is not a param element decides; a text node counts.
bool HoldsMoreThanParams(const Node* object) {
    for (const Node* child = object->firstChild; child; child = child->next)
        if (!(IsElement(child) && NodeHasTag(child, TagParam))) return true;
    return false;
}

// An object element of the head that shows something.
bool BelongsInBody(const Node* node) {
    return NodeHasTag(node, TagObject) && IsElement(node) && HoldsMoreThanParams(node);
}

}  // namespace

void MoveHeadObjectsToBody(Document*, Node* html) {
    Node* head = ChildWithTag(html, TagHead);
    if (!head) return;
    // Every body's parse asks this: the head's objects are looked at before
    // the body is sought among all of the html element's children, which on
    // a page of many framesets would otherwise be walked for every body.
    Node* first = head->firstChild;
    while (first && !BelongsInBody(first)) first = first->next;
    if (!first) return;
    Node* body = ChildWithTag(html, TagBody);
    if (!body) return;
    Node* child = first;
    while (child) {
        Node* next = child->next;
        if (BelongsInBody(child)) {
            UnlinkNode(child);
            InsertFirstChild(body, child);
        }
        child = next;
    }
}

}  // namespace plume
