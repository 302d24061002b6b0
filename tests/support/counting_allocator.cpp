/*
 * Serves an allocator's four callbacks from malloc, recording each live block with its size, and
 * builds a document test's set-up and tear-down on that record. Allocations and reallocations
 * share one request count, which decides when a planned refusal fires. Refusals and malloc
 * failures both leave through the panic callback, which throws. Tear-down releases the documents
 * first and counts live blocks afterwards, so whatever remains then is a leak.
 */
#include "counting_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plume::testing {

CountingAllocator::CountingAllocator() {
    static const AllocatorVtbl table = {DoAllocate, DoReallocate, DoFree, DoPanic};
    vtbl = &table;
}

CountingAllocator::~CountingAllocator() { FreeAll(); }

// Turns the relative n into an absolute request number: after 5 requests, n = 2 stores 7, and the
// 7th request is refused.
void CountingAllocator::RefuseRequest(uint64_t n) { refuseAt_ = n ? Requests() + n : 0; }

size_t CountingAllocator::LiveBytes() const {
    size_t total = 0;
    for (const auto& [block, size] : live_) total += size;
    return total;
}

void CountingAllocator::FreeAll() {
    for (auto& [block, size] : live_) std::free(block);
    live_.clear();
}

void CountingAllocator::Reset() {
    allocateCalls = reallocateCalls = freeCalls = panicCalls = 0;
    refuseAt_ = 0;
    lastPanic.clear();
    // With firstAllocated_ null again, the next successful allocation becomes the first.
    firstAllocated_ = lastFreed_ = nullptr;
}

// Call this after counting the current request, because the comparison expects that request to be
// included in the total.
bool CountingAllocator::Refuse() {
    if (refuseAt_ != 0 && Requests() == refuseAt_) {
        refuseAt_ = 0;
        return true;
    }
    return false;
}

void* CountingAllocator::DoAllocate(Allocator* self, size_t size) {
    auto* a = static_cast<CountingAllocator*>(self);
    ++a->allocateCalls;
    if (a->Refuse()) {
        DoPanic(self, "Out of memory!");
        return nullptr;
    }
    // malloc(0) may return null, which would look like exhausted memory. One byte gives an empty
    // request a real address, while live_ still records size 0.
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        DoPanic(self, "Out of memory!");
        return nullptr;
    }
    // Fresh blocks are filled with a pattern, so code that reads what it
    // never wrote shows up.
    std::memset(block, 0xA5, size);
    a->live_[block] = size;
    if (!a->firstAllocated_) a->firstAllocated_ = block;
    return block;
}

void* CountingAllocator::DoReallocate(Allocator* self, void* block, size_t size) {
    auto* a = static_cast<CountingAllocator*>(self);
    if (!block) {
        // Counted as a reallocation request, allocated as a new block.
        ++a->reallocateCalls;
        // DoAllocate adds one to allocateCalls, so it is taken off beforehand. The total then
        // rises by one, not two, and is right when Refuse compares it; from 0 the unsigned count
        // wraps and comes back to 0.
        --a->allocateCalls;
        return DoAllocate(self, size);
    }
    ++a->reallocateCalls;
    auto it = a->live_.find(block);
    if (it == a->live_.end()) {
        ADD_FAILURE() << "Reallocate of a block this allocator does not hold: " << block;
        throw AllocatorPanic("Reallocate of a foreign block");
    }
    // Refusing before anything is moved leaves the old block live and still owned after the throw.
    if (a->Refuse()) {
        DoPanic(self, "Out of memory!");
        return nullptr;
    }
    // Always move the block, so code that keeps a stale pointer shows up.
    void* moved = std::malloc(size ? size : 1);
    if (!moved) {
        DoPanic(self, "Out of memory!");
        return nullptr;
    }
    std::memcpy(moved, block, std::min(size, it->second));
    // Growing from 4 to 10 bytes copies 4 and fills the last 6 with the pattern.
    if (size > it->second) std::memset(static_cast<char*>(moved) + it->second, 0xA5, size - it->second);
    std::free(block);
    // The old entry is erased before the insertion, which may rehash and invalidate the iterator.
    a->live_.erase(it);
    a->live_[moved] = size;
    return moved;
}

void CountingAllocator::DoFree(Allocator* self, void* block) {
    auto* a = static_cast<CountingAllocator*>(self);
    if (!block) return;
    ++a->freeCalls;
    auto it = a->live_.find(block);
    if (it == a->live_.end()) {
        ADD_FAILURE() << "Free of a block this allocator does not hold (double free?): " << block;
        return;
    }
    std::memset(block, 0x5A, it->second);
    std::free(block);
    a->live_.erase(it);
    a->lastFreed_ = block;
}

void CountingAllocator::DoPanic(Allocator* self, const char* message) {
    auto* a = static_cast<CountingAllocator*>(self);
    ++a->panicCalls;
    a->lastPanic = message ? message : "";
    throw AllocatorPanic(message);
}

void DocumentTest::SetUp() { doc = CreateDocumentWithAllocator(&alloc); }

Document* DocumentTest::NewDocument() {
    Document* d = CreateDocumentWithAllocator(&alloc);
    extra_.push_back(d);
    return d;
}

void DocumentTest::ForgetDocument(Document* d) {
    extra_.erase(std::remove(extra_.begin(), extra_.end(), d), extra_.end());
    if (d == doc) doc = nullptr;
}

void DocumentTest::ReleaseAfterPanic() {
    // Dropping the pointers keeps TearDown from releasing documents whose memory is gone.
    doc = nullptr;
    extra_.clear();
    alloc.FreeAll();
}

void DocumentTest::TearDown() {
    for (Document* d : extra_) ReleaseDocument(d);
    extra_.clear();
    ReleaseDocument(doc);
    doc = nullptr;
    if (alloc.LiveBlocks() != 0) {
        ADD_FAILURE() << alloc.LiveBlocks() << " block(s) of " << alloc.LiveBytes()
                      << " byte(s) still allocated at the end of the test";
        alloc.FreeAll();
    }
}

}  // namespace plume::testing
