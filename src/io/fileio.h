// Standard buffered file stream as byte source (with its own push-back) and
// as byte sink, and the save of a whole file.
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

// ---- Whole-file saves -----------------------------------------------------------
// A save that never leaves part of a file where a whole one stood: the text
// goes to a temporary file in the target's folder, which takes the target's
// place only once every byte of it has been written, flushed and closed. The
// target is the file the path names through any symbolic links (the links
// stay), and the new file keeps the old one's permissions, and its owner
// where the process may give it. A path that names something other than a
// regular file (a device, a pipe) is written in place: there is no file to
// put another in the place of.
struct FileSave {
    Allocator* allocator;
    FILE* file;       // where the text goes
    char* target;     // the file written in the end
    char* temporary;  // the file beside it; null when the target is written in place
};

// Opens the file to write: 0, or the system's error number (nothing is left
// open or made then).
int BeginFileSave(Allocator* allocator, const char* path, FileSave* save);
// Flushes the text to the disk and closes the file, then puts the temporary
// file in the target's place: 0, or the error number of the first step that
// failed, which removes the temporary file and leaves the target as it was.
// `target` stays for the caller (ReleaseFileSave).
int FinishFileSave(FileSave* save);
// Closes and removes what BeginFileSave made, if it is still open, and
// frees the paths.
void ReleaseFileSave(FileSave* save);

}  // namespace plume
