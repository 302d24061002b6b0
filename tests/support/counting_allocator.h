// The shared test fixture: a counting Allocator and a GoogleTest fixture that
// makes a Document with it and fails the test if any block is still
// allocated when the test ends.
//
//   #include "counting_allocator.h"
//   using plume::testing::DocumentTest;
//
//   TEST_F(DocumentTest, Something) {   // doc is ready: CreateDocumentWithAllocator(&alloc)
//       plume::DocAlloc(doc, 10) ...;    // every block must be freed by the end
//   }
//
// Refusing a request: alloc.RefuseRequest(n) makes the n-th Allocate or
// Reallocate request from now on (1 = the next one) fail. A refused request
// calls the allocator's Panic with "Out of memory!", and this allocator's
// Panic throws plume::testing::AllocatorPanic (so does a Panic the library
// calls itself, e.g. on a broken tree). Catch it with
//
//   EXPECT_THROW(ParseStringValue(doc, text), plume::testing::AllocatorPanic);
//
// After a panic the library may have left blocks behind half-built; call
// alloc.FreeAll() once you are done with them (the Document is then gone
// too: set doc = nullptr first, or use ReleaseAfterPanic()). Leaks found at
// TearDown are reported with their count and sizes and then freed, so a
// failing test does not disturb the next one.
//
// Extra Documents: NewDocument() makes one more with the same allocator; it is
// released at TearDown unless the test released it (then call
// ForgetDocument(d)).
//
// Without the fixture, a CountingAllocator can be used on its own:
//   plume::testing::CountingAllocator a;
//   plume::Document* d = plume::CreateDocumentWithAllocator(&a);
//   ...; plume::ReleaseDocument(d);
//   EXPECT_EQ(a.LiveBlocks(), 0u);
//
// Misuse is caught as a test failure: freeing or reallocating a block this
// allocator did not hand out (or one already freed).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <plume/plume.h>

namespace plume::testing {

// Thrown by CountingAllocator's Panic; what() is the panic message.
struct AllocatorPanic : std::runtime_error {
    explicit AllocatorPanic(const char* message) : std::runtime_error(message ? message : "") {}
};

class CountingAllocator : public Allocator {
public:
    CountingAllocator();
    ~CountingAllocator();  // frees whatever is still allocated
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    // The n-th Allocate/Reallocate request from now (1 = the next) is
    // refused; 0 refuses nothing. A refusal happens once.
    void RefuseRequest(uint64_t n);

    // Counters since construction (or Reset()).
    uint64_t Requests() const { return allocateCalls + reallocateCalls; }
    uint64_t allocateCalls = 0;
    uint64_t reallocateCalls = 0;
    uint64_t freeCalls = 0;     // Free calls with a block (null frees are not counted)
    uint64_t panicCalls = 0;
    std::string lastPanic;      // message of the last Panic

    size_t LiveBlocks() const { return live_.size(); }
    size_t LiveBytes() const;
    bool Owns(const void* block) const { return live_.count(const_cast<void*>(block)) != 0; }
    // Block returned by the first Allocate, and the block of the last Free.
    const void* FirstAllocated() const { return firstAllocated_; }
    const void* LastFreed() const { return lastFreed_; }

    // Frees every live block (after a panic left some behind).
    void FreeAll();
    // Zeroes the counters (not the live blocks).
    void Reset();

private:
    static void* DoAllocate(Allocator* self, size_t size);
    static void* DoReallocate(Allocator* self, void* block, size_t size);
    static void DoFree(Allocator* self, void* block);
    static void DoPanic(Allocator* self, const char* message);
    bool Refuse();

    std::unordered_map<void*, size_t> live_;
    uint64_t refuseAt_ = 0;  // absolute request number to refuse; 0: none
    const void* firstAllocated_ = nullptr;
    const void* lastFreed_ = nullptr;
};

// Fixture: `doc` made with `alloc` in SetUp; released in TearDown, which then
// fails the test if any block of `alloc` is still allocated.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Document* NewDocument();
    void ForgetDocument(Document* d);
    // After a caught AllocatorPanic: drops the Document(s) without releasing
    // them and frees every block the allocator still holds.
    void ReleaseAfterPanic();

    CountingAllocator alloc;
    Document* doc = nullptr;

private:
    std::vector<Document*> extra_;
};

}  // namespace plume::testing
