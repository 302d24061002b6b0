// The HTML5 profile's obsolete attributes: the lookup and the report.
#include "dict/attrs-obsolete.h"

#include <algorithm>
#include <cstring>

#include "base/document.h"
#include "dict/attrs.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "report/localize.h"

namespace plume {

namespace {

// The answers for the tag table's rows (by tag id) and the attribute table's
// rows (by attribute id), built once for the process: every element with
// attributes asks, so a known pair costs one load instead of a search.
struct ObsoleteLayout {
    static constexpr uint32_t kTags = N_TAGS + 1;
    bool obsolete[kTags][N_ATTRIBS] = {};
    // The same answers as IsObsoleteInHtml5, with each attribute searched
    // once: every process builds this, and a short run should not pay for
    // a search per pair.
    ObsoleteLayout() {
        const ObsoleteAttribute* begin = ObsoleteHtml5Attributes;
        const ObsoleteAttribute* end = begin + N_OBSOLETE_HTML5_ATTRIBUTES;
        for (uint32_t attr = 1; attr < N_ATTRIBS; ++attr) {
            const char* name = AttrTable[attr].name;
            if (!name) continue;
            const ObsoleteAttribute* row = std::lower_bound(begin, end, name, [](const ObsoleteAttribute& r, const char* a) {
                return std::strcmp(r.attribute, a) < 0;
            });
            for (; row != end && std::strcmp(row->attribute, name) == 0; ++row) {
                const bool every = std::strcmp(row->element, "*") == 0;
                for (uint32_t id = 1; id < kTags; ++id) {
                    const TagDef* tag = FindTagById(id);
                    if (tag && tag->name && (every || std::strcmp(tag->name, row->element) == 0))
                        obsolete[id][attr] = true;
                }
            }
        }
    }
};

const ObsoleteLayout& Layout() {
    static const ObsoleteLayout layout;
    return layout;
}

}  // namespace

bool IsObsoleteInHtml5(const char* element, const char* attribute) {
    if (!element || !attribute) return false;
    const ObsoleteAttribute* begin = ObsoleteHtml5Attributes;
    const ObsoleteAttribute* end = begin + N_OBSOLETE_HTML5_ATTRIBUTES;
    const ObsoleteAttribute* row = std::lower_bound(begin, end, attribute, [](const ObsoleteAttribute& r, const char* a) {
        return std::strcmp(r.attribute, a) < 0;
    });
    for (; row != end && std::strcmp(row->attribute, attribute) == 0; ++row) {
        if (std::strcmp(row->element, "*") == 0 || std::strcmp(row->element, element) == 0) return true;
    }
    return false;
}

void ReportObsoleteAttributes(Document* doc, Node* element) {
    // Only the HTML elements of the table: a declared or foreign element's
    // attributes are its own.
    const TagDef* tag = element->tag;
    if (!tag || tag->id == TagUnknown || !tag->name) return;
    const bool tableTag = tag->id < ObsoleteLayout::kTags && FindTagById(tag->id) == tag;
    const ObsoleteLayout* layout = tableTag ? &Layout() : nullptr;
    for (AttrValue* attr = element->attributes; attr; attr = attr->next) {
        if (!attr->name) continue;
        // A table row was looked up by the attribute's name and answers for
        // it; any other name is searched.
        const AttrDef* def = attr->def;
        const bool obsolete = layout && def && def->id < N_ATTRIBS && def == &AttrTable[def->id]
                                  ? layout->obsolete[tag->id][def->id]
                                  : IsObsoleteInHtml5(tag->name, attr->name);
        if (obsolete) ReportAttributeProblem(doc, element, attr, MessageObsoleteAttributeInHtml5);
    }
}

}  // namespace plume
