// Structural repair of the head: object elements that hold more than
// parameters are content of the body.
#pragma once
#include "base/forward.h"

namespace plume {

// Moves every object child of the html element's head whose content is not
// only param elements to the start of the body (several end up in reverse
// order). Nothing without both a head and a body.
void MoveHeadObjectsToBody(Document* doc, Node* html);

}  // namespace plume
