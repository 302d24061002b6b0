// The default allocator, its process-wide hooks, and the Document-bound
// helpers: every request is satisfied or the process ends.
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "base/strings.h"

namespace plume {
namespace {

using testing::CountingAllocator;
using testing::DocumentTest;

// Hooks are process-wide: every test puts them back.
struct HookGuard {
    // Runs on each way out of the test, a failed ASSERT included, so no hook outlives the test
    // that set it. Null brings back the built-in behaviour.
    ~HookGuard() {
        SetAllocateHook(nullptr);
        SetReallocateHook(nullptr);
        SetFreeHook(nullptr);
        SetPanicHook(nullptr);
    }
};

int hookAllocations = 0;
int hookReallocations = 0;
int hookFrees = 0;
void* CountingAllocateHook(size_t size) {
    ++hookAllocations;
    // malloc(0) may answer null, which would look like a refusal, so at least one byte is asked
    // for.
    return std::malloc(size ? size : 1);
}
void* CountingReallocateHook(void* block, size_t size) {
    ++hookReallocations;
    return std::realloc(block, size ? size : 1);
}
void CountingFreeHook(void* block) {
    ++hookFrees;
    std::free(block);
}
void* RefusingAllocateHook(size_t) { return nullptr; }
void* RefusingReallocateHook(void*, size_t) { return nullptr; }
void ReturningPanicHook(const char*) {}

TEST(DefaultAllocator, HooksReplaceTheHeap) {
    HookGuard guard;
    hookAllocations = hookReallocations = hookFrees = 0;
    EXPECT_TRUE(SetAllocateHook(CountingAllocateHook));
    EXPECT_TRUE(SetReallocateHook(CountingReallocateHook));
    EXPECT_TRUE(SetFreeHook(CountingFreeHook));
    Allocator* a = DefaultAllocator();
    void* block = a->vtbl->Allocate(a, 16);
    block = a->vtbl->Reallocate(a, block, 64);
    // Reallocating no block is an allocation.
    void* other = a->vtbl->Reallocate(a, nullptr, 8);
    a->vtbl->Free(a, block);
    a->vtbl->Free(a, other);
    a->vtbl->Free(a, nullptr);  // ignored, never reaches the hook
    // The 16-byte request and the reallocation of null make two allocations, the growth from 16 to
    // 64 one reallocation, and the two real blocks two frees.
    EXPECT_EQ(hookAllocations, 2);
    EXPECT_EQ(hookReallocations, 1);
    EXPECT_EQ(hookFrees, 2);

    // A Document made with the default allocator goes through the hooks too,
    // and gives back all it took.
    hookAllocations = hookReallocations = hookFrees = 0;
    Document* doc = CreateDocument();
    EXPECT_EQ(doc->allocator, DefaultAllocator());
    ReleaseDocument(doc);
    // How many blocks a document takes is left open; what counts is that each is given back.
    // Reallocations stay out of the balance, since they replace a block without adding one.
    EXPECT_GE(hookAllocations, 1);
    EXPECT_EQ(hookAllocations, hookFrees);

    // Null hooks restore the heap.
    SetAllocateHook(nullptr);
    SetFreeHook(nullptr);
    hookAllocations = hookFrees = 0;
    a->vtbl->Free(a, a->vtbl->Allocate(a, 4));
    EXPECT_EQ(hookAllocations, 0);
    EXPECT_EQ(hookFrees, 0);
}

TEST(DefaultAllocator, ZeroSizedRequestGivesABlock) {
    Allocator* a = DefaultAllocator();
    void* block = a->vtbl->Allocate(a, 0);
    EXPECT_NE(block, nullptr);
    // Shrinking to zero bytes must not act as a free: the block is still live and has to be freed
    // below.
    block = a->vtbl->Reallocate(a, block, 0);
    EXPECT_NE(block, nullptr);
    a->vtbl->Free(a, block);
}

TEST(DefaultAllocatorDeathTest, OutOfMemoryEndsWithStatus2) {
    // The statement runs in a child process, so the hook it sets never reaches the other tests and
    // needs no guard. The anchored pattern demands that the message is all that stderr holds.
    EXPECT_EXIT(
        {
            SetAllocateHook(RefusingAllocateHook);
            CreateDocument();
        },
        ::testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
    // Only the reallocate hook refuses: the 4-byte block comes from the heap, and the exit must
    // come from growing it to 8.
    EXPECT_EXIT(
        {
            SetReallocateHook(RefusingReallocateHook);
            Allocator* a = DefaultAllocator();
            a->vtbl->Reallocate(a, a->vtbl->Allocate(a, 4), 8);
        },
        ::testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
}

// If CreateDocument returned, the line printed after it would break the anchored pattern.
TEST(DefaultAllocatorDeathTest, PanicHookThatReturnsStillEndsTheProcess) {
    // The library never goes on with a null block.
    EXPECT_EXIT(
        {
            SetAllocateHook(RefusingAllocateHook);
            SetPanicHook(ReturningPanicHook);
            Document* doc = CreateDocument();
            std::fprintf(stderr, "went on with %p\n", static_cast<void*>(doc));
        },
        ::testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
}

std::jmp_buf panicJump;
const char* panicMessage = nullptr;
[[noreturn]] void JumpingPanicHook(const char* message) {
    panicMessage = message;
    // The jump leaves Allocate without unwinding, so no object with a destructor may live in the
    // frames it crosses.
    std::longjmp(panicJump, 1);
}

TEST(DefaultAllocator, PanicHookReceivesTheMessage) {
    HookGuard guard;
    SetAllocateHook(RefusingAllocateHook);
    SetPanicHook(JumpingPanicHook);
    panicMessage = nullptr;
    Allocator* a = DefaultAllocator();
    // setjmp answers 0 on the first pass and 1 when the hook jumps back, which skips the block and
    // goes on to the check. guard and a are set before it and not changed after, so they keep
    // their values.
    if (setjmp(panicJump) == 0) {
        a->vtbl->Allocate(a, 10);
        ADD_FAILURE() << "Allocate returned after a refusal";
    }
    EXPECT_STREQ(panicMessage, "Out of memory!");
}

// A custom allocator whose Panic returns.
struct ReturningPanicAllocator : Allocator {
    static void* Allocate(Allocator*, size_t) { return nullptr; }
    static void* Reallocate(Allocator*, void*, size_t) { return nullptr; }
    static void Free(Allocator*, void*) {}
    static void Panic(Allocator*, const char*) {}
    ReturningPanicAllocator() {
        // The table is static because each instance only points to it. Its order must match the
        // function pointers of AllocatorVtbl.
        static const AllocatorVtbl table = {Allocate, Reallocate, Free, Panic};
        vtbl = &table;
    }
};

TEST(DocAllocDeathTest, CustomAllocatorReturningNullEndsTheProcess) {
    EXPECT_EXIT(
        {
            ReturningPanicAllocator a;
            CreateDocumentWithAllocator(&a);
        },
        ::testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
}

TEST_F(DocumentTest, DocAllocGoesThroughTheDocumentsAllocator) {
    const size_t before = alloc.LiveBlocks();
    void* block = DocAlloc(doc, 10);
    EXPECT_TRUE(alloc.Owns(block));
    block = DocRealloc(doc, block, 1000);
    EXPECT_TRUE(alloc.Owns(block));
    void* fresh = DocRealloc(doc, nullptr, 3);
    EXPECT_TRUE(alloc.Owns(fresh));
    EXPECT_EQ(alloc.LiveBlocks(), before + 2);
    DocFree(doc, block);
    DocFree(doc, fresh);
    DocFree(doc, nullptr);
    EXPECT_EQ(alloc.LiveBlocks(), before);
}

TEST_F(DocumentTest, RefusedRequestReachesPanic) {
    // Counted from here: DocAlloc is request 1 and passes, DocRealloc is request 2 and is refused.
    // This allocator's Panic throws, so the test can go on.
    alloc.RefuseRequest(2);
    void* first = DocAlloc(doc, 4);
    EXPECT_THROW(DocRealloc(doc, first, 8), testing::AllocatorPanic);
    EXPECT_EQ(alloc.lastPanic, "Out of memory!");
    // The refused request left the block as it was.
    DocFree(doc, first);
}

TEST_F(DocumentTest, DocPanicCallsTheAllocatorsPanic) {
    EXPECT_THROW(DocPanic(doc, "\nPanic - tree has lost its integrity\n"), testing::AllocatorPanic);
    EXPECT_EQ(alloc.lastPanic, "\nPanic - tree has lost its integrity\n");
}

TEST_F(DocumentTest, ContainersAllocateThroughTheDocument) {
    {
        std::vector<int, DocAllocator<int>> numbers{DocAllocator<int>(doc)};
        for (int i = 0; i < 1000; ++i) numbers.push_back(i);
        EXPECT_GT(alloc.reallocateCalls + alloc.allocateCalls, 1u);
        EXPECT_EQ(numbers[999], 999);
    }
    // An impossible element count is refused, not wrapped.
    DocAllocator<int64_t> big(doc);
    // With a 64-bit size_t this asks for 2^62 - 1 elements of 8 bytes, which is 2^65 - 8 bytes and
    // more than the type can hold.
    EXPECT_THROW(big.allocate(static_cast<size_t>(-1) / 4), testing::AllocatorPanic);
}

// Short texts of a Document share chunks; they are freed, grown and reused
// like any block, and the chunks go when the last text does.
TEST_F(DocumentTest, ShortTextsShareChunksAndLeaveNothing) {
    const size_t before = alloc.LiveBlocks();
    std::vector<char*> texts;
    // With the ending zero, lengths 14 to 16 need 15 to 17 bytes, and 62 to 64 need 63 to 65: both
    // sides of 16 and of 64.
    for (size_t len : {0u, 1u, 7u, 14u, 15u, 16u, 61u, 62u, 63u, 64u, 200u}) {
        const std::string text(len, 'x');
        char* copy = DupText(doc, text.c_str());
        ASSERT_EQ(std::string(copy), text);
        texts.push_back(copy);
        char* part = DupTextN(doc, (text + "tail").c_str(), len + 2);
        ASSERT_EQ(std::string(part), text + "ta");
        texts.push_back(part);
    }
    // A text grown past its block keeps what it held.
    char* grown = static_cast<char*>(DocRealloc(doc, texts[2], 500));
    // Two texts are stored for each length, so index 2 is the plain copy of length 1.
    EXPECT_EQ(std::string(grown), "x");
    texts[2] = grown;
    // A block given back is reused for a text of its size.
    DocFree(doc, texts[4]);
    // Index 4 held the text of length 7, which takes 8 bytes just as "abcdefg" does, so its block
    // fits.
    char* again = DupText(doc, "abcdefg");
#if PLUME_POOL_RECORDS
    EXPECT_EQ(again, texts[4]);
#endif
    texts[4] = again;
    for (char* t : texts) DocFree(doc, t);
    EXPECT_EQ(alloc.LiveBlocks(), before);
    // Many texts over several chunks, freed out of order.
    texts.clear();
    for (int i = 0; i < 5000; ++i) texts.push_back(DupText(doc, std::to_string(i).c_str()));
    // Even entries go first; the odd ones are read afterwards to show that freeing their
    // neighbours left them whole.
    for (size_t i = 0; i < texts.size(); i += 2) DocFree(doc, texts[i]);
    for (size_t i = 1; i < texts.size(); i += 2) {
        ASSERT_EQ(std::string(texts[i]), std::to_string(i));
        DocFree(doc, texts[i]);
    }
    EXPECT_EQ(alloc.LiveBlocks(), before);
}

TEST(CheckedSize, OverflowIsRefused) {
    size_t out = 0;
    EXPECT_TRUE(CheckedAdd(1, 2, &out));
    EXPECT_EQ(out, 3u);
    EXPECT_FALSE(CheckedAdd(static_cast<size_t>(-1), 1, &out));
    EXPECT_TRUE(CheckedMul(1u << 20, 1u << 10, &out));
    // Half the largest size times 3 passes the limit, while 2^20 * 2^10 = 2^30 above fits even 32
    // bits.
    EXPECT_FALSE(CheckedMul(static_cast<size_t>(-1) / 2, 3, &out));
}

}  // namespace
}  // namespace plume
