// Buffer growth, attach/detach, byte reads and un-gets, the record helpers,
// and the file source and sink.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/counting_allocator.h"
#include <plume/io.h>
#include "io/buffio.h"
#include "io/fileio.h"

using namespace plume;
using plume::testing::CountingAllocator;

namespace {

// An allocator that can be told to return null without panicking (as the
// default one does when a panic hook lets a refusal return).
struct NullingAllocator : Allocator {
    // The table's functions get the base pointer, so the cast recovers the derived object. While
    // not refusing, the call goes on with the address of inner as its self, so the counting
    // allocator sees its own object and keeps the block counts.
    static void* Alloc(Allocator* self, size_t n) {
        auto* a = static_cast<NullingAllocator*>(self);
        return a->refuse ? nullptr : a->inner.vtbl->Allocate(&a->inner, n);
    }
    static void* Realloc(Allocator* self, void* p, size_t n) {
        auto* a = static_cast<NullingAllocator*>(self);
        return a->refuse ? nullptr : a->inner.vtbl->Reallocate(&a->inner, p, n);
    }
    // Ignores refuse, so a block obtained before refusals began can still be given back.
    static void Free(Allocator* self, void* p) {
        auto* a = static_cast<NullingAllocator*>(self);
        a->inner.vtbl->Free(&a->inner, p);
    }
    // Returns instead of stopping the program, which lets a refusal reach the caller as a null
    // pointer and then as an error code.
    static void Panic(Allocator*, const char*) {}
    // The entries are positional and must stay in the member order of AllocatorVtbl.
    static constexpr AllocatorVtbl table{Alloc, Realloc, Free, Panic};
    NullingAllocator() { vtbl = &table; }
    CountingAllocator inner;
    bool refuse = false;
};

// Checks the bytes from the given index up to capacity, not length. With nothing in that range it
// is true without touching bp, so a Buffer with no storage passes.
bool ZeroFrom(const Buffer& b, uint32_t from) {
    for (uint32_t i = from; i < b.capacity; ++i)
        if (b.bp[i] != 0) return false;
    return true;
}

TEST(Buffer, GrowthDoublesFrom256AndKeepsZeroTail) {
    CountingAllocator a;
    Buffer b;
    BufferInitWithAllocator(&b, &a);
    EXPECT_EQ(b.bp, nullptr);
    EXPECT_EQ(BufferPutByte(&b, 'x'), 0);
    EXPECT_EQ(b.capacity, 256u);
    std::string chunk(300, 'y');
    // One byte plus 300 makes 301, which 256 cannot hold, so a single doubling to 512 is enough.
    EXPECT_EQ(BufferAppend(&b, chunk.data(), static_cast<uint32_t>(chunk.size())), 0);
    EXPECT_EQ(b.capacity, 512u);
    EXPECT_EQ(b.length, 301u);
    EXPECT_TRUE(ZeroFrom(b, b.length));
    // Capacity must exceed the size asked for: 1023 needs 1024 bytes and fits after one doubling,
    // while 1024 needs 1025 and so goes on to 2048.
    EXPECT_EQ(BufferReserve(&b, 1023, 0), 0);
    EXPECT_EQ(b.capacity, 1024u);
    EXPECT_EQ(BufferReserve(&b, 1024, 0), 0);
    EXPECT_EQ(b.capacity, 2048u);
    EXPECT_TRUE(ZeroFrom(b, b.length));
    BufferClear(&b);
    EXPECT_EQ(b.length, 0u);
    // Scanning from 0 covers the 301 bytes written earlier as well as the tail.
    EXPECT_TRUE(ZeroFrom(b, 0));
    BufferFree(&b);
    // Freeing drops the storage but keeps the allocator pointer.
    EXPECT_EQ(b.allocator, &a);
    EXPECT_EQ(b.bp, nullptr);
    EXPECT_EQ(a.LiveBlocks(), 0u);

    // A chunk other than 256 is the starting amount.
    BufferInitWithAllocator(&b, &a);
    // Starting at 16, the capacity doubles through 32 to 64, the first value above 40.
    EXPECT_EQ(BufferReserve(&b, 40, 16), 0);
    EXPECT_EQ(b.capacity, 64u);
    BufferFree(&b);
    EXPECT_EQ(BufferAllocWithAllocator(&b, &a, 10), 0);
    EXPECT_EQ(b.capacity, 256u);
    EXPECT_EQ(b.next, 0u);
    BufferFree(&b);
    EXPECT_EQ(a.LiveBlocks(), 0u);
}

TEST(Buffer, ImpossibleGrowthIsRefusedAndLeavesTheBuffer) {
    NullingAllocator a;
    Buffer b;
    BufferInitWithAllocator(&b, &a);
    ASSERT_EQ(BufferAppend(&b, "abc", 3), 0);
    // Remembered so that the checks after the refusals can tell that the block was neither moved
    // nor replaced.
    const uint8_t* before = b.bp;
    // Sizes beyond 32 bits, and the largest 32-bit size (capacity must hold
    // size + 1), are refused without wrapping or looping.
    EXPECT_EQ(BufferReserve(&b, static_cast<size_t>(UINT32_MAX), 0), -12);
    EXPECT_EQ(BufferReserve(&b, SIZE_MAX, 0), -12);
    a.refuse = true;
    // 1000 is above the present capacity of 256, so the request has to reach the allocator, which
    // now returns null.
    EXPECT_EQ(BufferReserve(&b, 1000, 0), -12);
    std::string big(300, 'z');
    // A failed append is all or nothing: length stays 3 and no part of the 300 bytes is counted.
    EXPECT_EQ(BufferAppend(&b, big.data(), 300), -12);
    EXPECT_EQ(b.bp, before);
    EXPECT_EQ(b.length, 3u);
    EXPECT_EQ(b.capacity, 256u);
    a.refuse = false;
    BufferFree(&b);
    EXPECT_EQ(a.inner.LiveBlocks(), 0u);
}

TEST(Buffer, AttachedCallerMemoryIsNeverReallocatedOrWritten) {
    CountingAllocator a;
    char text[100];
    std::memset(text, 'q', sizeof text);
    Buffer b;
    BufferInitWithAllocator(&b, &a);
    BufferAttach(&b, text, sizeof text);
    EXPECT_EQ(b.length, 100u);
    EXPECT_EQ(b.capacity, 100u);
    EXPECT_EQ(BufferGetByte(&b), 'q');
    // The next write grows to 200 in a block of the allocator; the caller's
    // bytes stay as they were.
    EXPECT_EQ(BufferPutByte(&b, '!'), 0);
    EXPECT_EQ(b.capacity, 200u);
    EXPECT_NE(b.bp, reinterpret_cast<uint8_t*>(text));
    // The attached array did not come from the allocator, so growth must allocate and copy;
    // handing the array to Reallocate would be invalid.
    EXPECT_EQ(a.reallocateCalls, 0u);
    EXPECT_EQ(b.bp[99], 'q');
    EXPECT_EQ(b.bp[100], '!');
    // The read position left by the earlier get carries over into the new block.
    EXPECT_EQ(b.next, 1u);
    for (char c : text) ASSERT_EQ(c, 'q');
    BufferFree(&b);
    EXPECT_EQ(a.LiveBlocks(), 0u);

    // Clearing or freeing an attached Buffer lets go of the caller's bytes.
    BufferAttach(&b, text, sizeof text);
    BufferClear(&b);
    EXPECT_EQ(b.bp, nullptr);
    EXPECT_EQ(b.length, 0u);
    BufferAttach(&b, text, sizeof text);
    BufferFree(&b);
    BufferAttach(&b, text, sizeof text);
    BufferDetach(&b);
    EXPECT_EQ(b.bp, nullptr);
    EXPECT_EQ(b.length, 0u);
    EXPECT_TRUE(BufferAtEnd(&b));
    for (char c : text) ASSERT_EQ(c, 'q');
    // The one allocation is the growth for '!'. Attaching, clearing, freeing and detaching since
    // then took no memory.
    EXPECT_EQ(a.allocateCalls, 1u);

    // An empty attachment grows from the chunk instead of doubling zero.
    BufferAttach(&b, text, 0);
    EXPECT_EQ(BufferPutByte(&b, 'a'), 0);
    EXPECT_EQ(b.capacity, 256u);
    BufferFree(&b);
    EXPECT_EQ(a.LiveBlocks(), 0u);
}

TEST(Buffer, ByteReadsAtTheEdges) {
    Buffer b;
    BufferInit(&b);
    EXPECT_EQ(b.allocator, DefaultAllocator());
    EXPECT_EQ(BufferPopByte(&b), ByteEndOfStream);
    EXPECT_EQ(BufferGetByte(&b), ByteEndOfStream);
    EXPECT_TRUE(BufferAtEnd(&b));
    BufferUngetByte(&b, 'x');  // at next 0: nothing
    EXPECT_EQ(b.next, 0u);
    // A null source with a nonzero length counts as nothing to add, not as an error.
    EXPECT_EQ(BufferAppend(&b, nullptr, 5), 0);
    EXPECT_EQ(BufferAppend(&b, "abc", 0), 0);
    EXPECT_EQ(b.bp, nullptr);  // untouched, also without storage

    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape.
    ASSERT_EQ(BufferAppend(&b, "\xFF" "b", 2), 0);
    EXPECT_EQ(BufferGetByte(&b), 0xFF);  // bytes read as 0-255
    BufferUngetByte(&b, 0xFF);
    EXPECT_EQ(BufferGetByte(&b), 0xFF);
    EXPECT_EQ(BufferGetByte(&b), 'b');
    EXPECT_EQ(BufferGetByte(&b), ByteEndOfStream);
    EXPECT_EQ(BufferGetByte(&b), ByteEndOfStream);
    // Gets only advance next, so both bytes are still stored. Pops take them from the end, last
    // byte first.
    EXPECT_EQ(BufferPopByte(&b), 'b');
    EXPECT_EQ(BufferPopByte(&b), 0xFF);
    EXPECT_EQ(BufferPopByte(&b), ByteEndOfStream);
    BufferFree(&b);
}

// The fixed 1 shows later that SourceGetByte really calls through the record.
int DummyGet(void*) { return 1; }
void DummyUnget(void*, uint8_t) {}
bool DummyAtEnd(void*) { return false; }
void DummyPut(void*, uint8_t) {}

TEST(Records, InitNeedsEveryValue) {
    int data = 0;
    InputSource src{};
    EXPECT_FALSE(InitInputSource(&src, &data, DummyGet, nullptr, DummyAtEnd));
    EXPECT_FALSE(InitInputSource(&src, nullptr, DummyGet, DummyUnget, DummyAtEnd));
    EXPECT_FALSE(InitInputSource(nullptr, &data, DummyGet, DummyUnget, DummyAtEnd));
    // The refused calls left the record unwritten, not half filled.
    EXPECT_EQ(src.data, nullptr);
    EXPECT_TRUE(InitInputSource(&src, &data, DummyGet, DummyUnget, DummyAtEnd));
    EXPECT_EQ(SourceGetByte(&src), 1);
    OutputSink sink{};
    EXPECT_FALSE(InitOutputSink(&sink, &data, nullptr));
    EXPECT_EQ(sink.putByte, nullptr);
    EXPECT_TRUE(InitOutputSink(&sink, &data, DummyPut));
    EXPECT_EQ(sink.data, &data);
}

TEST(FileSource, BytesGivenBackReturnLastInFirstOut) {
    CountingAllocator a;
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    // C requires a repositioning or flush between writing and reading the same stream; this also
    // returns to the first byte.
    std::rewind(f);
    InputSource src;
    ASSERT_EQ(NewFileSource(&a, &src, f), 0);
    EXPECT_EQ(SourceGetByte(&src), 'a');
    // Neither 'x' nor 'y' is in the file, so the source has to store what it is given back;
    // stepping the file position back would yield 'a' again.
    SourceUngetByte(&src, 'x');
    SourceUngetByte(&src, 'y');
    EXPECT_FALSE(SourceAtEnd(&src));
    EXPECT_EQ(SourceGetByte(&src), 'y');
    EXPECT_EQ(SourceGetByte(&src), 'x');
    EXPECT_EQ(SourceGetByte(&src), 'b');
    EXPECT_EQ(SourceGetByte(&src), 'c');
    EXPECT_EQ(SourceGetByte(&src), ByteEndOfStream);
    EXPECT_TRUE(SourceAtEnd(&src));
    // A byte given back after the end makes the source readable again, so the end test must look
    // at stored bytes as well as the file.
    SourceUngetByte(&src, 'c');
    EXPECT_FALSE(SourceAtEnd(&src));
    EXPECT_EQ(SourceGetByte(&src), 'c');
    EXPECT_EQ(SourceGetByte(&src), ByteEndOfStream);
    ReleaseFileSource(&src, true);
    EXPECT_EQ(a.LiveBlocks(), 0u);
}

TEST(FileSource, RecordRefusedAndSink) {
    NullingAllocator a;
    a.refuse = true;
    InputSource src{};
    // The refused allocation gives -1, and data keeps the null set by the empty braces above.
    EXPECT_EQ(NewFileSource(&a, &src, stdin), -1);
    EXPECT_EQ(src.data, nullptr);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    OutputSink sink;
    InitFileSink(&sink, f);
    // Both values are above 0x7F, so they would come back negative if handled as signed chars.
    SinkPutByte(&sink, 0xC3);
    SinkPutByte(&sink, 0xA9);
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 0xC3);
    EXPECT_EQ(std::fgetc(f), 0xA9);
    // The sink was set up without an allocator and is not released here, so the test closes the
    // file itself.
    std::fclose(f);
}

}  // namespace
