// Byte input and output records and the growable byte Buffer.
//
// Streams never touch files or memory directly: they read bytes through an
// InputSource and write bytes through an OutputSink, two records of callbacks
// with a context that an application may fill with its own functions. The
// Buffer is the growable byte store used for in-memory input and output.
//
// A byte read is an int from 0 to 255, or EndOfStream (-1) at the end; bytes
// handed to un-get and put are 8 bits.
#pragma once
#include <plume/export.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace plume {

struct Allocator;

// ---- Encodings ----------------------------------------------------------------
// Ids of the fourteen encodings; they are also the stored values of the
// "char-encoding", "input-encoding" and "output-encoding" options.
enum EncodingId : int32_t {
    EncRaw = 0,
    EncAscii = 1,
    EncLatin0 = 2,
    EncLatin1 = 3,
    EncUtf8 = 4,
    EncIso2022 = 5,
    EncMac = 6,
    EncWin1252 = 7,
    EncIbm858 = 8,
    EncUtf16le = 9,
    EncUtf16be = 10,
    EncUtf16 = 11,
    EncBig5 = 12,
    EncShiftjis = 13,
};
inline constexpr int32_t EncodingCount = 14;
// The "input-encoding" value that reads each document in the encoding it
// declares (byte-order mark, meta element, XML declaration), or in UTF-8
// or windows-1252 as its bytes allow; the encodings of the web beyond the
// fourteen are read through the C library's iconv. Never a stream's own
// encoding: the stream is set to the encoding chosen.
inline constexpr int32_t EncodingAuto = 14;

// Newline styles: the values of the "newline" option ("LF", "CRLF", "CR").
enum NewlineStyle : int32_t {
    NewlineLF = 0,
    NewlineCRLF = 1,
    NewlineCR = 2,
};

// ---- Byte sources and sinks -------------------------------------------------------
inline constexpr int ByteEndOfStream = -1;

using SourceGetByteFn = int (*)(void* data);                  // next byte or -1
using SourceUngetByteFn = void (*)(void* data, uint8_t byte);  // give the last byte back
using SourceAtEndFn = bool (*)(void* data);                   // no byte left
using SinkPutByteFn = void (*)(void* data, uint8_t byte);

struct InputSource {
    void* data;                    // the endpoint's own record, passed to every callback
    SourceGetByteFn getByte;
    SourceUngetByteFn ungetByte;
    SourceAtEndFn atEnd;
};

struct OutputSink {
    void* data;
    SinkPutByteFn putByte;
};

// Fill the record only when the record and every value are given; otherwise
// false and the record is left untouched.
PLUME_API bool InitInputSource(InputSource* source, void* data, SourceGetByteFn getByte,
                     SourceUngetByteFn ungetByte, SourceAtEndFn atEnd);
PLUME_API bool InitOutputSink(OutputSink* sink, void* data, SinkPutByteFn putByte);

// ---- Buffer -----------------------------------------------------------------------
// Invariant after any growth: length < capacity (a terminating zero always
// fits) and the bytes from length to capacity are zero.
struct Buffer {
    Allocator* allocator;  // used for bp; the default allocator when none is given
    uint8_t* bp;           // storage, or null
    uint32_t length;       // bytes held
    uint32_t capacity;     // bytes at bp
    uint32_t next;         // read position of BufferGetByte / BufferUngetByte
    bool attached;         // bp is the caller's memory (BufferAttach): never
                           // reallocated or freed; the first growth copies it
};

// Status of the growing operations: 0, or -12 when the room cannot be had
// (size beyond 32 bits, or the allocator refused); the Buffer is then unchanged.
PLUME_API void BufferInit(Buffer* buffer);
PLUME_API void BufferInitWithAllocator(Buffer* buffer, Allocator* allocator);
PLUME_API int BufferAlloc(Buffer* buffer, uint32_t size);
PLUME_API int BufferAllocWithAllocator(Buffer* buffer, Allocator* allocator, uint32_t size);
PLUME_API void BufferFree(Buffer* buffer);
PLUME_API void BufferClear(Buffer* buffer);
// Grow so that capacity >= size + 1, doubling from the current capacity (or
// from chunk, 0 meaning 256, when there is none).
PLUME_API int BufferReserve(Buffer* buffer, size_t size, uint32_t chunk);
PLUME_API void BufferAttach(Buffer* buffer, void* bytes, uint32_t count);
PLUME_API void BufferDetach(Buffer* buffer);
PLUME_API int BufferAppend(Buffer* buffer, const void* bytes, uint32_t count);
PLUME_API int BufferPutByte(Buffer* buffer, uint8_t byte);
PLUME_API int BufferPopByte(Buffer* buffer);
PLUME_API int BufferGetByte(Buffer* buffer);
PLUME_API bool BufferAtEnd(Buffer* buffer);
PLUME_API void BufferUngetByte(Buffer* buffer, uint8_t byte);

// A Buffer as byte source (reading from its `next`) and as byte sink (appending).
PLUME_API void InitBufferSource(InputSource* source, Buffer* buffer);
PLUME_API void InitBufferSink(OutputSink* sink, Buffer* buffer);
// A standard file stream as byte sink. The streams recognise it and hand it
// whole blocks (one fwrite each) where any other sink takes a call per byte.
PLUME_API void InitFileSink(OutputSink* sink, FILE* file);

}  // namespace plume
