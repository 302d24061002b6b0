// The Allocator record, the process-wide default allocator and its hooks, and
// the Document-bound helpers through which every library allocation goes.
#pragma once
#include <cstddef>
#include <new>
#include <plume/plume.h>
#include "base/forward.h"

namespace plume {

// Allocation through a Document's Allocator. DocAlloc/DocRealloc never return
// null: a failed request goes to the allocator's Panic.
void* DocAlloc(Document* doc, size_t size);
void* DocRealloc(Document* doc, void* block, size_t size);
void DocFree(Document* doc, void* block);
// Calls the allocator's Panic; should it return, the process ends with
// "Fatal error: %s\n" and status 2.
[[noreturn]] void DocPanic(Document* doc, const char* message);

// The same through an Allocator when no Document is at hand (DupText).
// A null answer (a Panic that returned) ends the process as the standard
// panic does: the library never goes on with a null block.
void* AllocateBlock(Allocator* allocator, size_t size);
void* ReallocateBlock(Allocator* allocator, void* block, size_t size);
void FreeBlock(Allocator* allocator, void* block);
// Asked of the Allocator without its Panic: null when it refuses, for the
// few places that go on without the block (a Buffer that cannot grow, a print
// line, a pass that then changes nothing). A null block is allocated anew.
void* TryAllocateBlock(Allocator* allocator, size_t size);
void* TryReallocateBlock(Allocator* allocator, void* block, size_t size);

// ---- Small records and texts ---------------------------------------------------------
// Node and AttrValue records (node.h) and short texts are carved from
// blocks of many, taken through the Document's allocator. Under
// AddressSanitizer every record and text is a block of its own, so that one
// used after its release is still caught where it happens (a build may
// still choose with -DPLUME_POOL_RECORDS=0 or 1).
#ifndef PLUME_POOL_RECORDS
#if defined(__SANITIZE_ADDRESS__)
#define PLUME_POOL_RECORDS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUME_POOL_RECORDS 0
#endif
#endif
#endif
#ifndef PLUME_POOL_RECORDS
#define PLUME_POOL_RECORDS 1
#endif

// Short texts (names, attribute values) of one Document: a parse copies and
// drops hundreds of thousands of them, and a heap request for each cost more
// than the rest of their handling. A text of up to TextSlabLargest bytes
// (its 0 included) from DupText/DupTextN(Document*) is carved from a chunk;
// each block starts with one byte naming its size class, and blocks given
// back are reused by class. DocFree and DocRealloc tell such a text from a
// heap block by its address, so every owner frees texts as before. When the
// last text comes back the chunks go, so a Document without texts holds none.
inline constexpr size_t TextSlabChunkSize = 32768;
inline constexpr uint32_t TextSlabClasses = 7;     // blocks of 16, 24, ... 64 bytes
inline constexpr size_t TextSlabLargest = 63;
struct TextSlab {
    char** chunks;          // every chunk, in address order (a heap block)
    uint32_t chunkCount;
    uint32_t chunkCapacity;
    char* carve;            // unused bytes of the newest chunk
    char* carveEnd;
    char* freeBlocks[TextSlabClasses];  // blocks given back, by class; each holds the next
    size_t live;            // texts handed out and not given back
    uint32_t lastChunk;     // the chunk a text was last found in (texts come
                            // back much in the order they were made)
};
// Room for `bytes` bytes (at most TextSlabLargest), or null when short
// texts are not carved in this build.
char* TakeSlabText(Document* doc, size_t bytes);
// Whether `text` is one of the slab's texts (not a heap block of its own).
bool IsSlabText(Document* doc, const void* text);
// Every chunk is returned, whatever is still handed out (the Document's
// release, last).
void ReleaseTextSlab(Document* doc);

// Checked size arithmetic for growing work areas: false when the result
// does not fit (the caller refuses the request, -12).
inline bool CheckedAdd(size_t a, size_t b, size_t* sum) { return !__builtin_add_overflow(a, b, sum); }
inline bool CheckedMul(size_t a, size_t b, size_t* product) {
    return !__builtin_mul_overflow(a, b, product);
}

// Minimal standard-library allocator adapter so that containers used inside
// the library also allocate through the Document's Allocator.
template <class T>
struct DocAllocator {
    using value_type = T;
    Document* doc;
    explicit DocAllocator(Document* d) noexcept : doc(d) {}
    template <class U>
    DocAllocator(const DocAllocator<U>& o) noexcept : doc(o.doc) {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) DocPanic(doc, "Out of memory!");
        return static_cast<T*>(DocAlloc(doc, n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept { DocFree(doc, p); }
    template <class U>
    bool operator==(const DocAllocator<U>& o) const noexcept { return doc == o.doc; }
};

}  // namespace plume
