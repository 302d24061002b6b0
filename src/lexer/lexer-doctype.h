// Document type: the doctype table, the version the document is taken to be,
// the DOCTYPE fix-up for HTML and XHTML output, the html element's namespace,
// the generator meta element and the XML declaration.
#pragma once
#include "base/forward.h"
#include "dict/tags.h"

namespace plume {

struct DoctypeRow {
    uint32_t score;          // lower is preferred
    Versions versions;
    const char* name;        // null in the terminating row
    const char* publicId;
    const char* systemId;    // null where the version has none
};
extern const DoctypeRow DoctypeTable[];   // 17 rows and a terminating row
inline constexpr uint32_t DoctypeRowCount = 17;

// The namespace name XHTML 1.0 publishes.
extern const char* const XhtmlNamespace;

Versions BestMatchingVersion(Document* doc);
Versions DocumentVersion(Document* doc);
const char* VersionName(Versions versions);
const char* PublicIdForVersion(Versions versions);
const char* SystemIdForVersion(Versions versions);
Versions VersionFromPublicId(const char* publicId);

Node* CreateDoctypeNode(Document* doc);
void FixHtmlDoctype(Document* doc);
void FixXhtmlDoctype(Document* doc);
bool EmittedDoctypeLacksSystemId(Document* doc);
void ReportDocumentVersion(Document* doc);
void SetHtmlNamespaceForOutput(Document* doc, bool xhtmlOutput);
bool AddGeneratorMeta(Document* doc);
void FixXmlDeclaration(Document* doc);

}  // namespace plume
