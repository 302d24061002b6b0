// File as byte source, read through a window of a few hundred KiB at a time
// so that no file is ever held in memory whole, and the parse of a file
// named by path.
//
// The window layer sits on the POSIX calls (open, fstat, pread, sysconf):
// `granularity` is a run of system pages unless a test injects a smaller
// window. A window may start anywhere; it is read into a block of the
// source's own, made at the first window.
#pragma once
#include <cstdint>
#include <plume/io.h>
#include "base/forward.h"

namespace plume {

struct MappedSource {
    Allocator* allocator;
    int64_t size;            // file size
    int64_t pos;             // file offset of the current window
    int file;                // file descriptor; -1 when none
    int mapping;             // the descriptor the windows are read from
    const uint8_t* view;     // start of the window, or null
    const uint8_t* cursor;   // next byte to read
    const uint8_t* end;      // just past the window
    uint32_t granularity;    // window size
    void* mapBase;           // the window block (a window, or the file when smaller), or null
    size_t mapLength;        // its length
    bool echo;               // byte echo trace (TraceMappedBytes) taken at creation
};

// Fill `source` with a mapped source over an open descriptor: 0, or -1 when
// the record cannot be allocated, the size cannot be read, or the first
// window cannot be mapped (source untouched). An empty file is an empty
// source, not a failure.
int NewMappedSource(Allocator* allocator, InputSource* source, int file);
// As NewMappedSource with an explicit window size (0: the system's).
int NewMappedSourceWindow(Allocator* allocator, InputSource* source, int file, uint32_t window);
// Unmap the window and close the descriptor when asked and valid; free the record.
void ReleaseMappedSource(InputSource* source, bool closeFile);

// The system's allocation granularity (page size); the default window is
// a whole number of these.
uint32_t MappedGranularity();

// Callback shapes (data is the MappedSource). The stream reads bytes inside
// the window directly and calls MappedSourceGetByte at window ends.
int MappedSourceGetByte(void* data);
void MappedSourceUngetByte(void* data, uint8_t byte);
bool MappedSourceAtEnd(void* data);

// The file offset of the next byte, and a move of the read position to any
// offset (false, position unchanged, when the window cannot be mapped). The
// encoding sniffer reads a file through once and starts again.
int64_t MappedSourceOffset(const InputSource* source);
bool SeekMappedSource(InputSource* source, int64_t offset);

// ParseMappedFile, the parse of a file through a mapped source: api/pipeline.h.

}  // namespace plume
