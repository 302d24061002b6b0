// The growable byte Buffer, the InputSource / OutputSink records, and the
// Buffer as byte source and sink.
#include "io/buffio.h"

#include <cassert>
#include <cstring>
#include <plume/plume.h>

#include "base/alloc.h"

namespace plume {

// ---- Allocation through an Allocator record -----------------------------------------

void* IoAlloc(Allocator* allocator, size_t size) {
    assert(allocator != nullptr);
    return TryAllocateBlock(allocator, size);
}

// The block passed may be null, as it is when a Buffer reserves its first storage. On a null
// return, BufferReserve keeps the old pointer in the record.
void* IoRealloc(Allocator* allocator, void* block, size_t size) {
    assert(allocator != nullptr);
    return TryReallocateBlock(allocator, block, size);
}

// Null blocks are skipped here, so a Buffer that never got storage can go through BufferFree like
// any other.
void IoFree(Allocator* allocator, void* block) {
    assert(allocator != nullptr);
    if (block != nullptr) allocator->vtbl->Free(allocator, block);
}

// ---- Records ------------------------------------------------------------------------

bool InitInputSource(InputSource* source, void* data, SourceGetByteFn getByte,
                     SourceUngetByteFn ungetByte, SourceAtEndFn atEnd) {
    // Everything is checked before the first store, so a refused call leaves the record as it was.
    if (source == nullptr || data == nullptr || getByte == nullptr || ungetByte == nullptr ||
        atEnd == nullptr)
        return false;
    source->data = data;
    source->getByte = getByte;
    source->ungetByte = ungetByte;
    source->atEnd = atEnd;
    return true;
}

bool InitOutputSink(OutputSink* sink, void* data, SinkPutByteFn putByte) {
    if (sink == nullptr || data == nullptr || putByte == nullptr) return false;
    sink->data = data;
    sink->putByte = putByte;
    return true;
}

// ---- Buffer -----------------------------------------------------------------------------

void BufferInit(Buffer* buffer) { BufferInitWithAllocator(buffer, nullptr); }

// Overwrites the record without looking at it, so it works on raw memory but frees nothing the
// Buffer may have held.
void BufferInitWithAllocator(Buffer* buffer, Allocator* allocator) {
    assert(buffer != nullptr);
    std::memset(buffer, 0, sizeof *buffer);
    buffer->allocator = allocator != nullptr ? allocator : DefaultAllocator();
}

int BufferAlloc(Buffer* buffer, uint32_t size) { return BufferAllocWithAllocator(buffer, nullptr, size); }

// The length stays 0 and only capacity is made ready: a size of 1000 needs 1001 bytes, so 256
// doubles to 1024.
int BufferAllocWithAllocator(Buffer* buffer, Allocator* allocator, uint32_t size) {
    BufferInitWithAllocator(buffer, allocator);
    int status = BufferReserve(buffer, size, 0);
    buffer->next = 0;
    return status;
}

void BufferFree(Buffer* buffer) {
    assert(buffer != nullptr);
    // Caller memory taken with BufferAttach is the caller's to free.
    if (!buffer->attached) IoFree(buffer->allocator, buffer->bp);
    // The allocator is passed by value before the record is zeroed, so it survives and the Buffer
    // can be used again. With bp now null, a second call frees nothing.
    BufferInitWithAllocator(buffer, buffer->allocator);
}

void BufferClear(Buffer* buffer) {
    assert(buffer != nullptr);
    if (buffer->attached) {
        // Never write into the caller's memory: an attached Buffer that is
        // cleared simply lets go of it.
        BufferDetach(buffer);
        return;
    }
    // Storage and capacity are kept for reuse; the whole capacity is zeroed, not just the used
    // length.
    if (buffer->bp != nullptr) {
        std::memset(buffer->bp, 0, buffer->capacity);
        buffer->length = 0;
    }
    buffer->next = 0;
}

// Makes room for size bytes plus one, and is the one place where storage grows or attached memory
// becomes owned. On failure the record is unchanged. Growth may move bp, so pointers into the old
// block must not be kept across a call.
int BufferReserve(Buffer* buffer, size_t size, uint32_t chunk) {
    assert(buffer != nullptr);
    if (size >= UINT32_MAX) return -12;  // capacity is 32 bits and must hold size + 1
    const uint32_t need = static_cast<uint32_t>(size) + 1;
    const bool hasStorage = buffer->bp != nullptr && buffer->capacity > 0;
    // Attached caller memory is read only to us: any write needs an own copy.
    if (hasStorage && !buffer->attached && need <= buffer->capacity) return 0;

    // Growth doubles from the current capacity, or from chunk for a first block: 256 bytes with a
    // need of 600 go to 512, then 1024. Where doubling would overflow 32 bits, exactly the needed
    // size is taken.
    uint32_t amount = hasStorage ? buffer->capacity : (chunk == 0 ? 256u : chunk);
    while (amount < need) amount = amount > UINT32_MAX / 2 ? need : amount * 2;

    const uint32_t oldCapacity = hasStorage ? buffer->capacity : 0;
    uint8_t* bytes;
    if (buffer->attached) {
        bytes = static_cast<uint8_t*>(IoAlloc(buffer->allocator, amount));
        if (bytes == nullptr) return -12;
        if (oldCapacity > 0) std::memcpy(bytes, buffer->bp, oldCapacity);
    } else {
        bytes = static_cast<uint8_t*>(IoRealloc(buffer->allocator, buffer->bp, amount));
        if (bytes == nullptr) return -12;
    }
    // Only the new tail is zeroed; the bytes before oldCapacity were carried over by the copy or
    // the reallocation.
    std::memset(bytes + oldCapacity, 0, amount - oldCapacity);
    buffer->bp = bytes;
    buffer->capacity = amount;
    buffer->attached = false;
    return 0;
}

// Borrows the bytes without copying, so they must stay valid while attached. Storage already in bp
// is not freed here. A null pointer gives an empty, unattached Buffer whatever the count.
void BufferAttach(Buffer* buffer, void* bytes, uint32_t count) {
    assert(buffer != nullptr);
    if (buffer->allocator == nullptr) buffer->allocator = DefaultAllocator();
    buffer->bp = static_cast<uint8_t*>(bytes);
    buffer->length = bytes != nullptr ? count : 0;
    buffer->capacity = buffer->length;
    buffer->next = 0;
    buffer->attached = bytes != nullptr;
}

// Forgets the bytes without freeing them, owned or attached; whoever still needs the block must
// have saved bp first.
void BufferDetach(Buffer* buffer) {
    assert(buffer != nullptr);
    BufferInitWithAllocator(buffer, buffer->allocator);
}

int BufferAppend(Buffer* buffer, const void* bytes, uint32_t count) {
    assert(buffer != nullptr);
    if (bytes == nullptr || count == 0) return 0;
    const size_t total = static_cast<size_t>(buffer->length) + count;
    // Catches a sum that wraps where size_t is 32 bits; with a wider size_t, BufferReserve refuses
    // totals that are too large.
    if (total < count) return -12;
    if (int status = BufferReserve(buffer, total, 0); status != 0) return status;
    std::memcpy(buffer->bp + buffer->length, bytes, count);
    buffer->length = static_cast<uint32_t>(total);
    return 0;
}

int BufferPutByte(Buffer* buffer, uint8_t byte) {
    assert(buffer != nullptr);
    if (int status = BufferReserve(buffer, static_cast<size_t>(buffer->length) + 1, 0); status != 0)
        return status;
    buffer->bp[buffer->length++] = byte;
    return 0;
}

// Takes from the end, so with BufferPutByte the Buffer works as a stack, as the file source uses
// it. The read position is not moved.
int BufferPopByte(Buffer* buffer) {
    assert(buffer != nullptr);
    if (buffer->length == 0) return ByteEndOfStream;
    return buffer->bp[--buffer->length];
}

int BufferGetByte(Buffer* buffer) {
    assert(buffer != nullptr);
    // The test is not for equality, because BufferPopByte can bring length below next.
    if (buffer->next >= buffer->length) return ByteEndOfStream;
    return buffer->bp[buffer->next++];
}

bool BufferAtEnd(Buffer* buffer) {
    assert(buffer != nullptr);
    return buffer->next >= buffer->length;
}

// Only steps the read position back and never stores the byte, so attached memory stays untouched.
// At position 0 it does nothing.
void BufferUngetByte(Buffer* buffer, uint8_t byte) {
    assert(buffer != nullptr);
    if (buffer->next == 0) return;
    --buffer->next;
    assert(buffer->bp[buffer->next] == byte && "byte given back differs from the byte read");
    (void)byte;
}

// ---- Buffer endpoints ------------------------------------------------------------------

int BufferSourceGetByte(void* data) { return BufferGetByte(static_cast<Buffer*>(data)); }
void BufferSourceUngetByte(void* data, uint8_t byte) { BufferUngetByte(static_cast<Buffer*>(data), byte); }
bool BufferSourceAtEnd(void* data) { return BufferAtEnd(static_cast<Buffer*>(data)); }
// The callback returns nothing, so the status is dropped: when growth is refused, the byte is lost
// and the Buffer keeps its earlier contents.
void BufferSinkPutByte(void* data, uint8_t byte) { (void)BufferPutByte(static_cast<Buffer*>(data), byte); }

void InitBufferSource(InputSource* source, Buffer* buffer) {
    assert(source != nullptr && buffer != nullptr);
    source->data = buffer;
    // The decoder compares this pointer to recognise a Buffer and copy its bytes in bulk, so a
    // wrapper function here would send it to the byte-by-byte path.
    source->getByte = BufferSourceGetByte;
    source->ungetByte = BufferSourceUngetByte;
    source->atEnd = BufferSourceAtEnd;
}

// Bytes are appended at length while a source reads at next, so one Buffer can be filled through a
// sink and then read back. The sink only points to the Buffer, which must outlive it.
void InitBufferSink(OutputSink* sink, Buffer* buffer) {
    assert(sink != nullptr && buffer != nullptr);
    sink->data = buffer;
    sink->putByte = BufferSinkPutByte;
}

}  // namespace plume
