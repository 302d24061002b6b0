// Standard buffered file stream as byte source and sink, and whole-file
// saves. Bytes given back to a file source are kept on a stack of its own,
// so any number can be given back and they return last-in, first-out before
// the file continues.
#include "io/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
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

// ---- Whole-file saves -----------------------------------------------------------

namespace {

// Links a save follows before it gives up, as the system does.
constexpr int MaxLinkHops = 40;

char* CopyText(Allocator* allocator, const char* text, size_t length) {
    char* copy = static_cast<char*>(IoAlloc(allocator, length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// The length of the folder part of a path, its final '/' included (0 for a
// bare name).
size_t FolderLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
}

// What a symbolic link names, read whole: null with *error set on failure.
char* ReadLink(Allocator* allocator, const char* path, size_t hint, int* error) {
    size_t size = hint + 1 > 64 ? hint + 1 : 64;
    for (;;) {
        char* text = static_cast<char*>(IoAlloc(allocator, size));
        if (text == nullptr) {
            *error = ENOMEM;
            return nullptr;
        }
        const ssize_t n = readlink(path, text, size);
        if (n < 0) {
            *error = errno;
            IoFree(allocator, text);
            return nullptr;
        }
        if (static_cast<size_t>(n) < size) {
            text[n] = 0;
            return text;
        }
        // The link grew since it was measured (or the system gave no size).
        IoFree(allocator, text);
        if (size > (SIZE_MAX >> 1)) {
            *error = ENAMETOOLONG;
            return nullptr;
        }
        size *= 2;
    }
}

// The file a path names through its symbolic links: a relative link is read
// from the folder of the link. Null with *error set on failure.
char* ResolveLinks(Allocator* allocator, const char* path, int* error) {
    char* current = CopyText(allocator, path, std::strlen(path));
    if (current == nullptr) {
        *error = ENOMEM;
        return nullptr;
    }
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(current, &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        if (hops == MaxLinkHops) {
            *error = ELOOP;
            break;
        }
        char* link = ReadLink(allocator, current, static_cast<size_t>(st.st_size), error);
        if (link == nullptr) break;
        const size_t folder = link[0] == '/' ? 0 : FolderLength(current);
        const size_t linkLength = std::strlen(link);
        char* next = static_cast<char*>(IoAlloc(allocator, folder + linkLength + 1));
        if (next == nullptr) {
            IoFree(allocator, link);
            *error = ENOMEM;
            break;
        }
        std::memcpy(next, current, folder);
        std::memcpy(next + folder, link, linkLength + 1);
        IoFree(allocator, link);
        IoFree(allocator, current);
        current = next;
    }
    IoFree(allocator, current);
    return nullptr;
}

// A name for the temporary file that no other save in this or another
// process is likely to pick at once; creation with O_EXCL settles the rest.
uint32_t TemporaryNumber() {
    static std::atomic<uint32_t> counter{0};
    const uint32_t n = counter.fetch_add(1, std::memory_order_relaxed);
    return (static_cast<uint32_t>(getpid()) * 2654435761u) ^ (n * 40503u) ^
           static_cast<uint32_t>(std::time(nullptr));
}

// Creates the temporary file beside the target: ".NAME.XXXXXXXX", or a short
// ".plume-XXXXXXXX" when the target's name leaves no room. The descriptor,
// or -1 with *error set.
int CreateTemporary(Allocator* allocator, const char* target, char** temporary, int* error) {
    const size_t folder = FolderLength(target);
    const char* name = target + folder;
    const size_t size = folder + std::strlen(name) + 16;
    char* path = static_cast<char*>(IoAlloc(allocator, size));
    if (path == nullptr) {
        *error = ENOMEM;
        return -1;
    }
    bool shortName = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (shortName) {
            std::snprintf(path, size, "%.*s.plume-%08x", static_cast<int>(folder), target, TemporaryNumber());
        } else {
            std::snprintf(path, size, "%.*s.%s.%08x", static_cast<int>(folder), target, name, TemporaryNumber());
        }
        // The umask decides a new file's permissions, as for any other file.
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *temporary = path;
            return fd;
        }
        if (errno == ENAMETOOLONG && !shortName) {
            shortName = true;
            continue;
        }
        if (errno != EEXIST) break;
    }
    *error = errno;
    IoFree(allocator, path);
    return -1;
}

}  // namespace

int BeginFileSave(Allocator* allocator, const char* path, FileSave* save) {
    assert(allocator != nullptr && path != nullptr && save != nullptr);
    *save = FileSave{allocator, nullptr, nullptr, nullptr};
    int error = 0;
    char* target = ResolveLinks(allocator, path, &error);
    if (target == nullptr) return error;
    struct stat st;
    const bool exists = stat(target, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        FILE* file = std::fopen(target, "wb");
        if (file == nullptr) {
            error = errno;
            IoFree(allocator, target);
            return error;
        }
        save->file = file;
        save->target = target;
        return 0;
    }
    char* temporary = nullptr;
    const int fd = CreateTemporary(allocator, target, &temporary, &error);
    if (fd < 0) {
        IoFree(allocator, target);
        return error;
    }
    if (exists) {
        // The owner first: changing it may clear the set-id bits the mode
        // then puts back. A process that may not give the file away keeps it.
        if (st.st_uid != geteuid() || st.st_gid != getegid()) {
            [[maybe_unused]] const int owned = fchown(fd, st.st_uid, st.st_gid);
        }
        if (fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    }
    FILE* file = error == 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (error == 0) error = errno;
        close(fd);
        unlink(temporary);
        IoFree(allocator, temporary);
        IoFree(allocator, target);
        return error;
    }
    save->file = file;
    save->target = target;
    save->temporary = temporary;
    return 0;
}

int FinishFileSave(FileSave* save) {
    assert(save != nullptr && save->file != nullptr);
    int error = 0;
    // A write that failed on the way (a full disk) left the stream's error
    // mark; the flush writes what is left and may fail itself.
    if (std::fflush(save->file) != 0 || std::ferror(save->file)) error = errno != 0 ? errno : EIO;
    if (error == 0 && save->temporary != nullptr && fsync(fileno(save->file)) != 0) error = errno;
    if (std::fclose(save->file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    save->file = nullptr;
    if (save->temporary != nullptr) {
        if (error == 0 && std::rename(save->temporary, save->target) != 0) error = errno;
        if (error != 0) unlink(save->temporary);
        IoFree(save->allocator, save->temporary);
        save->temporary = nullptr;
    }
    return error;
}

void ReleaseFileSave(FileSave* save) {
    if (save == nullptr || save->allocator == nullptr) return;
    if (save->file != nullptr) {
        std::fclose(save->file);
        save->file = nullptr;
        if (save->temporary != nullptr) unlink(save->temporary);
    }
    IoFree(save->allocator, save->temporary);
    IoFree(save->allocator, save->target);
    save->temporary = nullptr;
    save->target = nullptr;
}

}  // namespace plume
