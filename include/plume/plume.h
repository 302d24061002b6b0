// Plume: markup repair library.
//
// Naming rule: everything lives in namespace plume. Operations are CamelCase
// verbs (CreateDocument, ParseFile); record fields are camelCase (docIn,
// rootNode); enumerators of the interface carry the product word or their
// family prefix (PlumeInteger, N_PLUME_OPTIONS, TagA, CM_BLOCK, VersHTML40Strict);
// option keys are lower case with hyphens ("indent-spaces").
//
// Ownership rule: a Document owns everything it allocates; texts handed in are
// copied, texts handed out stay owned by the Document and live until the next
// parse or the release of the Document. All allocation goes through the
// Document's Allocator.
//
// Threads: Documents are independent of each other, and different threads
// may each create, process and release Documents of their own at the same
// time (one Document is used by one thread at a time). What the library keeps
// for the whole process is written only through the calls that say so: the
// trace switch (SetTraceFlags) and the default allocator's hooks
// (Set*Hook). Make those calls before any thread starts processing
// documents, never while one does. Documents that report to the default
// report stream (standard error) on several threads at once may have their
// lines interleaved: give each its own sink (SetErrorSink, SetErrorBuffer)
// to keep them apart.
#pragma once
#include <plume/export.h>
#include <cstddef>
#include <cstdint>

namespace plume {

struct Document;  // opaque handle; one per document being processed

// ---- Allocator ------------------------------------------------------------
// A record of four operations, each receiving the allocator first. Allocate
// and Reallocate must return a usable block or call Panic. The tree's blocks
// of one Document (its nodes and attributes) must lie within 4 GB of each
// other: one beyond that is given back and taken as memory refused.
struct Allocator;
struct AllocatorVtbl {
    void* (*Allocate)(Allocator* self, size_t size);
    void* (*Reallocate)(Allocator* self, void* block, size_t size);
    void (*Free)(Allocator* self, void* block);
    void (*Panic)(Allocator* self, const char* message);
};
struct Allocator {
    const AllocatorVtbl* vtbl;
};

// Process-wide hooks of the default allocator; null restores the heap or the
// standard panic. Each returns true.
using AllocateHook = void* (*)(size_t size);
using ReallocateHook = void* (*)(void* block, size_t size);
using FreeHook = void (*)(void* block);
using PanicHook = void (*)(const char* message);
PLUME_API bool SetAllocateHook(AllocateHook fn);
PLUME_API bool SetReallocateHook(ReallocateHook fn);
PLUME_API bool SetFreeHook(FreeHook fn);
PLUME_API bool SetPanicHook(PanicHook fn);
PLUME_API Allocator* DefaultAllocator();

// ---- Document lifecycle -----------------------------------------------------
PLUME_API Document* CreateDocument();
PLUME_API Document* CreateDocumentWithAllocator(Allocator* allocator);
PLUME_API void ReleaseDocument(Document* doc);
PLUME_API void SetClientData(Document* doc, void* data);
PLUME_API void* GetClientData(Document* doc);
PLUME_API const char* ReleaseDate();

}  // namespace plume

// The rest of the interface, one header per concern.
#include <plume/trace.h>
#include <plume/tags.h>
#include <plume/options.h>
#include <plume/io.h>
#include <plume/report.h>
#include <plume/tree.h>
#include <plume/query.h>
#include <plume/pipeline.h>
