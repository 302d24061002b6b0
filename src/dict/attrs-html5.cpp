// Lookups of the HTML5 profile's attribute tables: binary searches by name,
// and for the rows of the tag and attribute tables a layout built once for
// the process, so that the check of a known attribute on a known element
// costs one load.
#include "dict/attrs-html5.h"

#include <cstring>

#include "dict/attrs.h"
#include "dict/tags.h"

namespace plume {

namespace {

bool InSortedNames(const char* const* names, size_t count, const char* name) {
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = std::strcmp(names[mid], name);
        if (order == 0) return true;
        if (order < 0) low = mid + 1;
        else high = mid;
    }
    return false;
}

int ComparePair(const Html5AttrPair& row, const char* element, const char* attribute) {
    const int order = std::strcmp(row.element, element);
    return order != 0 ? order : std::strcmp(row.attribute, attribute);
}

bool InElementPairs(const char* element, const char* attribute) {
    size_t low = 0;
    size_t high = N_HTML5_ELEMENT_ATTRIBUTES;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = ComparePair(Html5ElementAttributes[mid], element, attribute);
        if (order == 0) return true;
        if (order < 0) low = mid + 1;
        else high = mid;
    }
    return false;
}

// "data-" or "aria-" and at least one character more.
bool HasRulePrefix(const char* name) {
    return (std::strncmp(name, "data-", 5) == 0 || std::strncmp(name, "aria-", 5) == 0) && name[5] != '\0';
}

// The answers for the tag table's rows (by tag id) and the attribute
// table's rows (by attribute id).
struct Html5Layout {
    static constexpr uint32_t kTags = N_TAGS + 1;
    bool judged[kTags] = {};
    bool allowed[kTags][N_ATTRIBS] = {};
    // The same answers as Html5AllowsAttributeNamed, with each name searched
    // once: every process builds this, and a short run should not pay for
    // a search per pair.
    Html5Layout() {
        bool global[N_ATTRIBS] = {};
        for (uint32_t attr = 1; attr < N_ATTRIBS; ++attr)
            global[attr] = IsHtml5GlobalAttributeName(AttrTable[attr].name);
        for (uint32_t id = 1; id < kTags; ++id) {
            const TagDef* tag = FindTagById(id);
            if (!tag || !IsHtml5ElementName(tag->name)) continue;
            judged[id] = true;
            // The element's rows of the pair table (sorted by element).
            size_t first = 0, last = N_HTML5_ELEMENT_ATTRIBUTES;
            while (first < last) {
                const size_t mid = first + (last - first) / 2;
                if (std::strcmp(Html5ElementAttributes[mid].element, tag->name) < 0) first = mid + 1;
                else last = mid;
            }
            last = first;
            while (last < N_HTML5_ELEMENT_ATTRIBUTES && std::strcmp(Html5ElementAttributes[last].element, tag->name) == 0)
                ++last;
            for (uint32_t attr = 1; attr < N_ATTRIBS; ++attr) {
                const char* name = AttrTable[attr].name;
                if (!name) continue;
                bool ok = global[attr];
                for (size_t row = first; !ok && row < last; ++row) {
                    const char* pair = Html5ElementAttributes[row].attribute;
                    ok = pair[0] == name[0] && std::strcmp(pair, name) == 0;
                }
                allowed[id][attr] = ok;
            }
        }
    }
};

const Html5Layout& Layout() {
    static const Html5Layout layout;
    return layout;
}

}  // namespace

bool IsHtml5ElementName(const char* name) {
    return name && InSortedNames(Html5Elements, N_HTML5_ELEMENTS, name);
}

bool IsHtml5GlobalAttributeName(const char* name) {
    if (!name) return false;
    return HasRulePrefix(name) || InSortedNames(Html5GlobalAttributes, N_HTML5_GLOBAL_ATTRIBUTES, name);
}

bool Html5AllowsAttributeNamed(const char* element, const char* attribute) {
    if (!element || !attribute || !IsHtml5ElementName(element)) return false;
    return IsHtml5GlobalAttributeName(attribute) || InElementPairs(element, attribute);
}

bool Html5AllowsAttribute(const Node* node, const AttrValue* attr) {
    if (!node || !node->tag || !attr || !attr->name) return false;
    const TagDef* tag = node->tag;
    const uint32_t id = tag->id;
    if (id > 0 && id < Html5Layout::kTags && FindTagById(id) == tag) {
        const Html5Layout& layout = Layout();
        if (!layout.judged[id]) return false;
        const AttrDef* def = attr->def;
        // A table row was looked up by the attribute's name and answers for
        // it; any other name is searched.
        if (def && def->id < N_ATTRIBS && def == &AttrTable[def->id])
            return layout.allowed[id][def->id];
    }
    return Html5AllowsAttributeNamed(tag->name, attr->name);
}

bool IsHtml5BooleanAttributeName(const char* name) {
    return name && InSortedNames(Html5BooleanAttributes, N_HTML5_BOOLEAN_ATTRIBUTES, name);
}

}  // namespace plume
