// Document creation and release. A Document is one block from its Allocator
// holding every per-document part inline; creation sets the parts up and
// release frees what they gathered, in the reverse order.
#include "api/plumelib.h"
#include <plume/version.h>

#include <cassert>
#include <cstring>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "access/access.h"
#include "lexer/lexer.h"
#include "report/localize.h"

namespace plume {

Document* CreateDocument() { return CreateDocumentWithAllocator(DefaultAllocator()); }

Document* CreateDocumentWithAllocator(Allocator* allocator) {
    if (!allocator) allocator = DefaultAllocator();
    Document* doc = static_cast<Document*>(AllocateBlock(allocator, sizeof(Document)));
    std::memset(static_cast<void*>(doc), 0, sizeof *doc);
    doc->allocator = allocator;
    doc->hooks = DocumentHooks{PlaceLexerAt, ReportBadChar, ReportEncodingMismatch, ReportEncodingFinding,
                               RunAccessibilityChecks};

    InitCharClasses();
    InitTagDictionary(doc);
    InitAttrDictionary(doc);
    InitOptions(doc);
    InitPrintBuffer(doc);
    doc->root = CreateNode(doc, nullptr);
    doc->root->type = RootNode;
    doc->reportOut = StdErrStreamOut();
    return doc;
}

void ReleaseDocument(Document* doc) {
    if (!doc) return;
    assert(doc->docIn == NULL);
    assert(doc->docOut == NULL);

    // The shared standard streams survive; a stream of our own is closed.
    DeleteStreamOut(doc, doc->reportOut);
    doc->reportOut = nullptr;

    FreePrintBuffer(doc);
    ReleaseLexer(doc);

    // The anchors go first and all at once: the tree released after them
    // then finds no anchor of its nodes to give up one by one.
    FreeAnchors(doc);
    ReleaseDocumentTree(doc);

    DocFree(doc, doc->declaredDoctype);
    doc->declaredDoctype = nullptr;

    ReleaseOptions(doc);
    FreeAttrDictionary(doc);
    FreeTagDictionary(doc);

    Allocator* allocator = doc->allocator;
    ReleaseTextSlab(doc);
    FreeBlock(allocator, doc);
}

void SetClientData(Document* doc, void* data) {
    if (doc) doc->clientData = data;
}

void* GetClientData(Document* doc) { return doc ? doc->clientData : nullptr; }

const char* ReleaseDate() { return PlumeReleaseDate; }

const char* LibraryVersion() { return PLUME_VERSION_STRING; }

int LibraryVersionNumber() { return PLUME_VERSION; }

}  // namespace plume
