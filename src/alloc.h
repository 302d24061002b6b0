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
[[noreturn]] void DocPanic(Document* doc, const char* message);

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
