// The default allocator (process heap, four process-wide hooks) and the
// Document-bound allocation helpers.
#include "base/alloc.h"

#include <cstdio>
#include <cstdlib>

#include "base/document.h"

namespace plume {

namespace {

AllocateHook allocateHook = nullptr;
ReallocateHook reallocateHook = nullptr;
FreeHook freeHook = nullptr;
PanicHook panicHook = nullptr;

constexpr const char* kOutOfMemory = "Out of memory!";

[[noreturn]] void FatalExit(const char* message) {
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::fflush(stderr);
    std::exit(2);
}

void DefaultPanic(Allocator*, const char* message) {
    if (panicHook) {
        panicHook(message);
        return;
    }
    FatalExit(message);
}

void* DefaultAllocate(Allocator* self, size_t size) {
    // The heap may answer a zero-byte request with null; callers expect a
    // usable block for every request, so ask for at least one byte.
    void* block = allocateHook ? allocateHook(size) : std::malloc(size ? size : 1);
    if (!block) DefaultPanic(self, kOutOfMemory);
    return block;
}

void* DefaultReallocate(Allocator* self, void* block, size_t size) {
    if (!block) return DefaultAllocate(self, size);
    void* moved = reallocateHook ? reallocateHook(block, size) : std::realloc(block, size ? size : 1);
    if (!moved) DefaultPanic(self, kOutOfMemory);
    return moved;
}

void DefaultFree(Allocator*, void* block) {
    if (!block) return;
    if (freeHook) {
        freeHook(block);
    } else {
        std::free(block);
    }
}

const AllocatorVtbl kDefaultVtbl = {DefaultAllocate, DefaultReallocate, DefaultFree, DefaultPanic};
Allocator defaultAllocator = {&kDefaultVtbl};

// A panic hook (or a custom Panic) that returns leaves the request unmet;
// going on with a null block would only crash later and further from the
// cause, so the process ends here as the standard panic ends it.
void* Satisfied(void* block) {
    if (!block) FatalExit(kOutOfMemory);
    return block;
}

}  // namespace

bool SetAllocateHook(AllocateHook fn) {
    allocateHook = fn;
    return true;
}
bool SetReallocateHook(ReallocateHook fn) {
    reallocateHook = fn;
    return true;
}
bool SetFreeHook(FreeHook fn) {
    freeHook = fn;
    return true;
}
bool SetPanicHook(PanicHook fn) {
    panicHook = fn;
    return true;
}

Allocator* DefaultAllocator() { return &defaultAllocator; }

void* AllocateBlock(Allocator* allocator, size_t size) {
    return Satisfied(allocator->vtbl->Allocate(allocator, size));
}

void* ReallocateBlock(Allocator* allocator, void* block, size_t size) {
    return Satisfied(allocator->vtbl->Reallocate(allocator, block, size));
}

void FreeBlock(Allocator* allocator, void* block) {
    if (block) allocator->vtbl->Free(allocator, block);
}

void* TryAllocateBlock(Allocator* allocator, size_t size) { return allocator->vtbl->Allocate(allocator, size); }

void* TryReallocateBlock(Allocator* allocator, void* block, size_t size) {
    if (block == nullptr) return allocator->vtbl->Allocate(allocator, size);
    return allocator->vtbl->Reallocate(allocator, block, size);
}

// DocAlloc, DocRealloc and DocFree: alloc-text.cpp (they know the text slab).


void DocPanic(Document* doc, const char* message) {
    Allocator* allocator = doc->allocator;
    allocator->vtbl->Panic(allocator, message);
    // Panic is not expected to return; when it does, the state that made the
    // library panic cannot be carried on from.
    FatalExit(message);
}

}  // namespace plume
