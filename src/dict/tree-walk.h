// Walking a chain of nodes and all their descendants in document order
// without recursion, so that the depth of the tree never reaches the stack.
#pragma once
#include "dict/node.h"

namespace plume {

// The node after `node` in document order when its subtree is skipped,
// staying inside the chain that started below `top`; null at the end.
inline Node* NextOutside(Node* node, const Node* top) {
    while (node && !node->next) {
        node = node->parent;
        if (node == top) return nullptr;
    }
    return node ? node->next.get() : nullptr;
}

// Pre-order walk of the node, its following siblings and all their
// descendants. `visit` must not unlink the node it is given.
template <typename Visit>
void WalkChain(Node* node, Visit visit) {
    if (!node) return;
    const Node* top = node->parent;
    for (Node* cur = node; cur;) {
        visit(cur);
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

}  // namespace plume
