// The Allocator record, the process-wide default allocator and its hooks, and
// the Document-bound helpers through which every library allocation goes.
#pragma once
#include <cstddef>
#include <new>
#include <plume/plume.h>
#include "forward.h"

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
