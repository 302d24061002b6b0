// Short texts of a Document carved from chunks (see TextSlab in alloc.h), and
// the Document-bound allocation entry points that tell them from heap blocks.
#include <cassert>
#include <cstring>
#include <functional>
#include "base/alloc.h"
#include "base/document.h"
#include "base/strings.h"

namespace plume {

namespace {

// Size class of a block for `bytes` text bytes: the block holds the class
// byte first, and at least a free-list link after it.
[[maybe_unused]] inline uint32_t TextClass(size_t bytes) {
    const size_t total = bytes + 1 < 16 ? 16 : bytes + 1;
    return static_cast<uint32_t>((total + 7) / 8 - 2);
}
inline size_t ClassBlockSize(uint32_t cls) { return (static_cast<size_t>(cls) + 2) * 8; }

// The chunk holding `p`, or -1: a binary search over the chunks in address
// order (std::less: a total order on unrelated pointers).
int64_t ChunkOf(TextSlab& slab, const void* p) {
    const std::less<const void*> before;
    if (slab.lastChunk < slab.chunkCount) {
        const char* base = slab.chunks[slab.lastChunk];
        if (!before(p, base) && before(p, base + TextSlabChunkSize)) return slab.lastChunk;
    }
    uint32_t lo = 0, hi = slab.chunkCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (before(p, slab.chunks[mid])) hi = mid;
        else lo = mid + 1;
    }
    if (lo == 0) return -1;
    const char* base = slab.chunks[lo - 1];
    if (!before(p, base + TextSlabChunkSize)) return -1;
    slab.lastChunk = lo - 1;
    return static_cast<int64_t>(lo - 1);
}

void FreeChunks(Document* doc, TextSlab* slab) {
    for (uint32_t i = 0; i < slab->chunkCount; ++i) FreeBlock(doc->allocator, slab->chunks[i]);
    FreeBlock(doc->allocator, slab->chunks);
    *slab = TextSlab{};
}

[[maybe_unused]] bool AddChunk(Document* doc, TextSlab* slab) {
    if (slab->chunkCount == slab->chunkCapacity) {
        const uint32_t capacity = slab->chunkCapacity == 0 ? 16 : slab->chunkCapacity * 2;
        if (capacity <= slab->chunkCapacity) return false;
        slab->chunks = static_cast<char**>(
            ReallocateBlock(doc->allocator, slab->chunks, static_cast<size_t>(capacity) * sizeof(char*)));
        slab->chunkCapacity = capacity;
    }
    char* chunk = static_cast<char*>(AllocateBlock(doc->allocator, TextSlabChunkSize));
    // Kept in address order for ChunkOf.
    const std::less<const void*> before;
    uint32_t at = slab->chunkCount;
    while (at > 0 && before(chunk, slab->chunks[at - 1])) {
        slab->chunks[at] = slab->chunks[at - 1];
        --at;
    }
    slab->chunks[at] = chunk;
    ++slab->chunkCount;
    slab->carve = chunk;
    slab->carveEnd = chunk + TextSlabChunkSize;
    return true;
}

// Gives a text back when it is one of the slab's: false for heap blocks.
bool GiveSlabText(Document* doc, void* text) {
    TextSlab& slab = doc->textSlab;
    if (slab.chunkCount == 0 || ChunkOf(slab, text) < 0) return false;
    char* block = static_cast<char*>(text) - 1;
    const uint32_t cls = static_cast<uint8_t>(*block);
    assert(cls < TextSlabClasses && "text block with a broken class byte");
    std::memcpy(block + 1, &slab.freeBlocks[cls], sizeof(char*));
    slab.freeBlocks[cls] = block;
    assert(slab.live > 0 && "text given back to a slab that lent none");
    if (--slab.live == 0) FreeChunks(doc, &slab);
    return true;
}

}  // namespace

namespace {

// TakeSlabText, inline where a copy is made in the same step.
[[gnu::always_inline]] inline char* TakeSlabTextHere(Document* doc, size_t bytes) {
#if PLUME_POOL_RECORDS
    if (bytes == 0 || bytes > TextSlabLargest) return nullptr;
    TextSlab& slab = doc->textSlab;
    const uint32_t cls = TextClass(bytes);
    char* block = slab.freeBlocks[cls];
    if (block != nullptr) {
        std::memcpy(&slab.freeBlocks[cls], block + 1, sizeof(char*));
    } else {
        const size_t size = ClassBlockSize(cls);
        if (static_cast<size_t>(slab.carveEnd - slab.carve) < size && !AddChunk(doc, &slab)) return nullptr;
        block = slab.carve;
        slab.carve += size;
    }
    *block = static_cast<char>(cls);
    ++slab.live;
    return block + 1;
#else
    (void)doc;
    (void)bytes;
    return nullptr;
#endif
}

}  // namespace

char* TakeSlabText(Document* doc, size_t bytes) { return TakeSlabTextHere(doc, bytes); }

// (Here, beside TakeSlabText, whose block it takes inline.)
char* DupTextBytes(Document* doc, const char* text, size_t n) {
    if (!text || n == 0) return nullptr;
    char* copy = n < TextSlabLargest ? TakeSlabTextHere(doc, n + 1) : nullptr;
    if (copy == nullptr) {
        copy = static_cast<char*>(AllocateBlock(doc->allocator, n + 1));
        std::memcpy(copy, text, n);
    } else if (n >= 8 && n <= 16) {
        // Most names and values are short: two moves that overlap copy
        // them, without a call.
        uint64_t head, tail;
        std::memcpy(&head, text, 8);
        std::memcpy(&tail, text + n - 8, 8);
        std::memcpy(copy, &head, 8);
        std::memcpy(copy + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t head, tail;
        std::memcpy(&head, text, 4);
        std::memcpy(&tail, text + n - 4, 4);
        std::memcpy(copy, &head, 4);
        std::memcpy(copy + n - 4, &tail, 4);
    } else if (n < 4) {
        copy[0] = text[0];
        copy[n / 2] = text[n / 2];
        copy[n - 1] = text[n - 1];
    } else {
        std::memcpy(copy, text, n);
    }
    copy[n] = '\0';
    return copy;
}

bool IsSlabText(Document* doc, const void* text) {
    TextSlab& slab = doc->textSlab;
    return slab.chunkCount != 0 && ChunkOf(slab, text) >= 0;
}

void ReleaseTextSlab(Document* doc) {
    if (doc->textSlab.chunkCount != 0) FreeChunks(doc, &doc->textSlab);
}

void* DocAlloc(Document* doc, size_t size) { return AllocateBlock(doc->allocator, size); }

void* DocRealloc(Document* doc, void* block, size_t size) {
    TextSlab& slab = doc->textSlab;
    if (block != nullptr && slab.chunkCount != 0 && ChunkOf(slab, block) >= 0) {
        // A text grows (or shrinks) into a heap block of its own.
        const char* text = static_cast<const char*>(block);
        const size_t room = ClassBlockSize(static_cast<uint8_t>(text[-1])) - 1;
        void* moved = AllocateBlock(doc->allocator, size);
        std::memcpy(moved, text, room < size ? room : size);
        GiveSlabText(doc, block);
        return moved;
    }
    return ReallocateBlock(doc->allocator, block, size);
}

void DocFree(Document* doc, void* block) {
    if (block != nullptr && GiveSlabText(doc, block)) return;
    FreeBlock(doc->allocator, block);
}

}  // namespace plume
