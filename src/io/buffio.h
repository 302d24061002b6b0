// Buffer byte source and sink, and the calls through which the streams reach
// any InputSource or OutputSink. The Buffer record and its operations are
// public (<plume/io.h>).
#pragma once
#include <cstdint>
#include <plume/io.h>
#include "base/forward.h"

namespace plume {

// The streams call the members only through these, passing the record's data.
inline int SourceGetByte(InputSource* source) { return source->getByte(source->data); }
inline void SourceUngetByte(InputSource* source, uint8_t byte) { source->ungetByte(source->data, byte); }
inline bool SourceAtEnd(InputSource* source) { return source->atEnd(source->data); }
inline void SinkPutByte(OutputSink* sink, uint8_t byte) { sink->putByte(sink->data, byte); }

// Callback shapes of the Buffer endpoints (data is the Buffer).
int BufferSourceGetByte(void* data);
void BufferSourceUngetByte(void* data, uint8_t byte);
bool BufferSourceAtEnd(void* data);
void BufferSinkPutByte(void* data, uint8_t byte);

// Allocation through an Allocator record (Buffers and sources carry one,
// not a Document). Allocate/Reallocate may return null when a panic hook let
// the refusal return; callers treat that as -12.
void* IoAlloc(Allocator* allocator, size_t size);
void* IoRealloc(Allocator* allocator, void* block, size_t size);
void IoFree(Allocator* allocator, void* block);

}  // namespace plume
