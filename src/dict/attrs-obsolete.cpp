// The HTML5 profile's obsolete attributes: the lookup and the report.
#include "dict/attrs-obsolete.h"

#include <algorithm>
#include <cstring>

#include "base/document.h"
#include "dict/node.h"
#include "report/localize.h"

namespace plume {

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
    if (!element->tag || element->tag->id == TagUnknown || !element->tag->name) return;
    for (AttrValue* attr = element->attributes; attr; attr = attr->next) {
        if (attr->name && IsObsoleteInHtml5(element->tag->name, attr->name))
            ReportAttributeProblem(doc, element, attr, MessageObsoleteAttributeInHtml5);
    }
}

}  // namespace plume
