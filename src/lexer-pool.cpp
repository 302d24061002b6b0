// Record pools for Node and AttrValue: blocks of records from the Document's
// allocator, a free list of records given back, and the blocks returned when
// the pool's last record comes back.
#include <cassert>
#include <cstddef>
#include "alloc.h"
#include "document.h"
#include "node.h"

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

void* TakePoolRecordSlow(Document* doc, RecordPool* pool, size_t size) {
    assert(size >= sizeof(void*) && "a pool record holds the free-list link");
#if PLUME_POOL_RECORDS
    // Records follow each other at pointer alignment, all that Node and
    // AttrValue need (lexer-nodes.cpp checks it).
    constexpr size_t align = alignof(void*);
    size = (size + align - 1) / align * align;
    void* record;
    if (pool->freeList != nullptr) {
        record = pool->freeList;
        pool->freeList = *static_cast<void**>(record);
    } else {
        if (static_cast<size_t>(pool->carveEnd - pool->carve) < size) {
            auto* block = static_cast<RecordPoolBlock*>(
                DocAlloc(doc, offsetof(RecordPoolBlock, records) + size * PoolBlockRecords));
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
    (void)pool;
    return DocAlloc(doc, size);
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
    (void)pool;
    DocFree(doc, record);
#endif
}

}  // namespace plume
