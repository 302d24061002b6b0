// The attributes of the HTML5 profile: which attributes an element may have
// when a page is read as HTML5, and which of them are boolean (written as
// the bare name in HTML). The tables (attrs-html5-table.cpp) are generated
// from data packages and sorted, so every lookup by name is a binary search;
// the pairs of the tag table's rows and the attribute table's rows are also
// laid out once for the process, since the check asks about every attribute
// of every element.
#pragma once
#include <cstddef>
#include "base/forward.h"
#include "dict/node.h"

namespace plume {

struct Html5AttrPair {
    const char* element;
    const char* attribute;
};

inline constexpr size_t N_HTML5_ELEMENTS = 147;
inline constexpr size_t N_HTML5_GLOBAL_ATTRIBUTES = 118;
inline constexpr size_t N_HTML5_ELEMENT_ATTRIBUTES = 413;
inline constexpr size_t N_HTML5_BOOLEAN_ATTRIBUTES = 44;

// Each sorted by strcmp (of the element, then the attribute, for the pairs).
extern const char* const Html5Elements[N_HTML5_ELEMENTS];
extern const char* const Html5GlobalAttributes[N_HTML5_GLOBAL_ATTRIBUTES];
extern const Html5AttrPair Html5ElementAttributes[N_HTML5_ELEMENT_ATTRIBUTES];
extern const char* const Html5BooleanAttributes[N_HTML5_BOOLEAN_ATTRIBUTES];

// An element name the profile judges the attributes of (svg and math are
// not: their attributes belong to foreign content).
bool IsHtml5ElementName(const char* name);
// A global attribute: a row of the table, or any data-* or aria-* name.
bool IsHtml5GlobalAttributeName(const char* name);
// Whether the profile allows the attribute on the element, by their
// (lower-case) names; false for an element it does not judge.
bool Html5AllowsAttributeNamed(const char* element, const char* attribute);
// The same for an element and one of its attributes; false for a node
// without a TagDef and an entry without a name.
bool Html5AllowsAttribute(const Node* node, const AttrValue* attr);
// Whether the presence of the attribute alone is its value.
bool IsHtml5BooleanAttributeName(const char* name);

}  // namespace plume
