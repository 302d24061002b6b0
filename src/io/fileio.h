// Standard buffered file stream as byte source (with its own push-back) and
// as byte sink.
#pragma once
#include <cstdio>
#include <plume/io.h>
#include "base/forward.h"

namespace plume {

// File source record: the stream and a Buffer used as a stack of bytes given
// back (allocated through the given allocator).
struct FileSource {
    FILE* file;
    Buffer unget;
};

// Fill `source` with a file source over an open file: 0, or -1 when the
// record cannot be allocated (source untouched).
int NewFileSource(Allocator* allocator, InputSource* source, FILE* file);
// Close the file when asked and present; free the push-back Buffer and the
// record. The source must have been filled by NewFileSource.
void ReleaseFileSource(InputSource* source, bool closeFile);

// File sink: putByte writes the byte to the file stream (InitFileSink is
// in <plume/io.h>).

// Callback shapes (data is the FileSource / the FILE).
int FileSourceGetByte(void* data);
void FileSourceUngetByte(void* data, uint8_t byte);
bool FileSourceAtEnd(void* data);
void FileSinkPutByte(void* data, uint8_t byte);

}  // namespace plume
