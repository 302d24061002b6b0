// Record pools for Node and AttrValue: blocks of records from the Document's
// allocator, a free list of records given back, and the blocks returned when
// the pool's last record comes back.
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include "base/alloc.h"
#include "base/document.h"
#include "dict/node.h"

namespace plume {


struct RecordPoolBlock {
    RecordPoolBlock* next;
    // Keeps the records after the header aligned for any member.
    alignas(std::max_align_t) char records[1];
};

#if PLUME_POOL_RECORDS
namespace {

// Records a block holds: big enough that requests are rare, small enough
// that a small page wastes little.
constexpr size_t PoolBlockRecords = 128;

void ReleasePool(Document* doc, RecordPool* pool) {
    for (RecordPoolBlock* b = pool->blocks; b != nullptr;) {
        RecordPoolBlock* next = b->next;
        DocFree(doc, b);
        b = next;
    }
    *pool = RecordPool{};
}

}  // namespace
#endif

namespace {

// Admits [block, block + size) to the span of the Document's pools (the
// root is a record of its node pool, so the span holds every record a link
// can name); false when the span would grow beyond a link's reach. The span
// only grows while the Document lives.
bool AdmitToSpan(Document* doc, const void* block, size_t size) {
    const auto low = reinterpret_cast<uintptr_t>(block);
    const uintptr_t high = low + size;
    if (doc->recordSpanLow == 0) {
        doc->recordSpanLow = low;
        doc->recordSpanHigh = high;
    }
    const uintptr_t newLow = low < doc->recordSpanLow ? low : doc->recordSpanLow;
    const uintptr_t newHigh = high > doc->recordSpanHigh ? high : doc->recordSpanHigh;
    if (newHigh - newLow > PoolRecordSpan) return false;
    doc->recordSpanLow = newLow;
    doc->recordSpanHigh = newHigh;
    return true;
}

// A block that cannot be admitted is given back and counts as memory refused.
void* AdmittedBlock(Document* doc, size_t size) {
    void* block = DocAlloc(doc, size);
    if (block != nullptr && !AdmitToSpan(doc, block, size)) {
        DocFree(doc, block);
        DocPanic(doc, "Out of memory!");
    }
    return block;
}

}  // namespace

void RecordLinkOutOfReach() {
    std::fputs("plume: a record link out of reach\n", stderr);
    std::abort();
}

void* TakePoolRecordSlow(Document* doc, RecordPool* pool, size_t size) {
    assert(size >= sizeof(void*) && "a pool record holds the free-list link");
#if PLUME_POOL_RECORDS
    // Records follow each other at pointer alignment, all that Node and
    // AttrValue need (node.cpp checks it).
    constexpr size_t align = alignof(void*);
    size = (size + align - 1) / align * align;
    void* record;
    if (pool->freeList != nullptr) {
        record = pool->freeList;
        pool->freeList = *static_cast<void**>(record);
    } else {
        if (static_cast<size_t>(pool->carveEnd - pool->carve) < size) {
            auto* block = static_cast<RecordPoolBlock*>(
                AdmittedBlock(doc, offsetof(RecordPoolBlock, records) + size * PoolBlockRecords));
            if (block == nullptr) return nullptr;
            block->next = pool->blocks;
            pool->blocks = block;
            pool->carve = block->records;
            pool->carveEnd = block->records + size * PoolBlockRecords;
        }
        record = pool->carve;
        pool->carve += size;
    }
    ++pool->live;
    return record;
#else
    // Every record is a block of one size, whatever the pool's own.
    assert(size <= PoolRecordSize);
    (void)size;
    void* record = AdmittedBlock(doc, PoolRecordSize);
    if (record != nullptr) ++pool->live;
    return record;
#endif
}

bool ReleaseRecordPool(Document* doc, RecordPool* pool) {
#if PLUME_POOL_RECORDS
    ReleasePool(doc, pool);
    return true;
#else
    (void)doc;
    (void)pool;
    return false;
#endif
}

void GivePoolRecordSlow(Document* doc, RecordPool* pool, void* record) {
    if (record == nullptr) return;
#if PLUME_POOL_RECORDS
    assert(pool->live > 0 && "record given back to a pool that lent none");
    *static_cast<void**>(record) = pool->freeList;
    pool->freeList = record;
    if (--pool->live == 0) ReleasePool(doc, pool);
#else
    DocFree(doc, record);
    if (--pool->live == 0) *pool = RecordPool{};
#endif
}

}  // namespace plume
