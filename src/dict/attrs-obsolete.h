// The attributes HTML5 made obsolete (attrs-obsolete-table.cpp), which the
// HTML5 profile reports with a warning of their own while keeping them.
#pragma once
#include <cstddef>
#include "base/forward.h"

namespace plume {

struct ObsoleteAttribute {
    const char* attribute;  // lower case
    const char* element;    // lower case; "*" for every element
};

inline constexpr size_t N_OBSOLETE_HTML5_ATTRIBUTES = 108;
extern const ObsoleteAttribute ObsoleteHtml5Attributes[N_OBSOLETE_HTML5_ATTRIBUTES];

// Whether HTML5 made the attribute obsolete on the element (by their
// lower-case names; null never is).
bool IsObsoleteInHtml5(const char* element, const char* attribute);

// With the HTML5 profile on: reports each obsolete attribute of the element
// (warning 2003).
void ReportObsoleteAttributes(Document* doc, Node* element);

}  // namespace plume
