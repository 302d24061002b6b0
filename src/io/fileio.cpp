// Standard buffered file stream as byte source and sink. Bytes given back to
// a file source are kept on a stack of its own, so any number can be given
// back and they return last-in, first-out before the file continues.
#include "io/fileio.h"

#include <cassert>
#include <cstring>
#include "io/buffio.h"

namespace plume {

int FileSourceGetByte(void* data) {
    FileSource* fs = static_cast<FileSource*>(data);
    if (fs->unget.length > 0) return BufferPopByte(&fs->unget);
    int c = std::fgetc(fs->file);
    return c == EOF ? ByteEndOfStream : c;
}

void FileSourceUngetByte(void* data, uint8_t byte) {
    FileSource* fs = static_cast<FileSource*>(data);
    // A refused growth loses the byte rather than writing past the Buffer.
    (void)BufferPutByte(&fs->unget, byte);
}

bool FileSourceAtEnd(void* data) {
    FileSource* fs = static_cast<FileSource*>(data);
    if (fs->unget.length > 0) return false;
    return std::feof(fs->file) != 0;
}

int NewFileSource(Allocator* allocator, InputSource* source, FILE* file) {
    assert(allocator != nullptr && source != nullptr);
    FileSource* fs = static_cast<FileSource*>(IoAlloc(allocator, sizeof(FileSource)));
    if (fs == nullptr) return -1;
    std::memset(fs, 0, sizeof *fs);
    fs->file = file;
    BufferInitWithAllocator(&fs->unget, allocator);
    source->data = fs;
    source->getByte = FileSourceGetByte;
    source->ungetByte = FileSourceUngetByte;
    source->atEnd = FileSourceAtEnd;
    return 0;
}

void ReleaseFileSource(InputSource* source, bool closeFile) {
    assert(source != nullptr);
    FileSource* fs = static_cast<FileSource*>(source->data);
    if (fs == nullptr) return;
    assert(source->getByte == FileSourceGetByte && "source is not a file source");
    if (closeFile && fs->file != nullptr) std::fclose(fs->file);
    Allocator* allocator = fs->unget.allocator;
    BufferFree(&fs->unget);
    IoFree(allocator, fs);
    source->data = nullptr;
}

void FileSinkPutByte(void* data, uint8_t byte) { std::fputc(byte, static_cast<FILE*>(data)); }

void InitFileSink(OutputSink* sink, FILE* file) {
    assert(sink != nullptr);
    sink->data = file;
    sink->putByte = FileSinkPutByte;
}

}  // namespace plume
