// File byte source on POSIX, read a window at a time into a block of the
// source's own, so that windows of any size (tests use tiny ones) can be
// had.
//
// A byte given back is really given back, also across a window boundary, and
// the end test sees it: the end is reached only when the cursor has passed
// the last byte of the last window.
#include "io/mappedio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <plume/trace.h>
#include "io/buffio.h"
#include "base/document.h"
#include "io/streamio.h"

namespace plume {

// Pages in the default window (64 KiB with 4 KiB pages): a read of that
// many costs little beside the copy, and the block stays small beside the
// rest of a page's memory.
constexpr uint32_t MappedWindowPages = 16;

uint32_t MappedGranularity() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<uint32_t>(page) : 4096u;
}

static void UnmapWindow(MappedSource* m) {
    m->view = m->cursor = m->end = nullptr;
}

// Reads the window at file offset `pos` into the source's window block (made
// at the first window, kept until the source is released); on failure the
// previous window stays. Read, not mapped: a mapping would cost a fault per
// page and a system-wide unmapping per window, which Documents on other
// threads of the process would wait for. A file that shrank while being read
// ends where its bytes end.
static bool MapWindow(MappedSource* m, int64_t pos) {
    assert(pos >= 0 && pos < m->size);
    const int64_t left = m->size - pos;
    const size_t length = left < static_cast<int64_t>(m->granularity) ? static_cast<size_t>(left)
                                                                       : m->granularity;
    if (m->mapBase == nullptr) {
        // No larger than the file: most pages are far smaller than a window.
        const size_t block = m->size < static_cast<int64_t>(m->granularity) ? static_cast<size_t>(m->size)
                                                                             : m->granularity;
        m->mapBase = IoAlloc(m->allocator, block);
        if (m->mapBase == nullptr) return false;
        m->mapLength = block;
    }
    assert(length <= m->mapLength);
    uint8_t* window = static_cast<uint8_t*>(m->mapBase);
    size_t got = 0;
    bool ended = false;
    while (got < length) {
        const ssize_t n =
            pread(m->mapping, window + got, length - got, static_cast<off_t>(pos + static_cast<int64_t>(got)));
        if (n < 0 && errno == EINTR) continue;
        ended = n == 0;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < length && ended) m->size = pos + static_cast<int64_t>(got);
    if (got == 0) return false;
    m->view = window;
    m->cursor = m->view;
    m->end = m->view + got;
    m->pos = pos;
    return true;
}

static inline int Deliver(MappedSource* m) {
    uint8_t b = *m->cursor++;
    // Diagnostic echo of every byte read, straight to standard output.
    if (m->echo) std::fputc(b, stdout);
    return b;
}

int MappedSourceGetByte(void* data) {
    MappedSource* m = static_cast<MappedSource*>(data);
    if (m->cursor < m->end) return Deliver(m);
    if (m->view == nullptr) return ByteEndOfStream;  // empty file
    const int64_t next = m->pos + m->granularity;
    if (next >= m->size || !MapWindow(m, next)) return ByteEndOfStream;
    return Deliver(m);
}

bool MappedSourceAtEnd(void* data) {
    MappedSource* m = static_cast<MappedSource*>(data);
    if (m->view == nullptr) return true;
    return m->cursor >= m->end && m->pos + m->granularity >= m->size;
}

void MappedSourceUngetByte(void* data, uint8_t byte) {
    MappedSource* m = static_cast<MappedSource*>(data);
    if (m->view != nullptr && m->cursor > m->view) {
        --m->cursor;
    } else {
        assert(m->view != nullptr && m->pos >= static_cast<int64_t>(m->granularity) &&
               "un-get at the start of a mapped file");
        if (m->view == nullptr || m->pos < static_cast<int64_t>(m->granularity)) return;
        if (!MapWindow(m, m->pos - m->granularity)) return;
        m->cursor = m->end - 1;
    }
    assert(*m->cursor == byte && "byte given back differs from the byte read");
    (void)byte;
}

int64_t MappedSourceOffset(const InputSource* source) {
    const MappedSource* m = static_cast<const MappedSource*>(source->data);
    return m->view == nullptr ? 0 : m->pos + (m->cursor - m->view);
}

bool SeekMappedSource(InputSource* source, int64_t offset) {
    MappedSource* m = static_cast<MappedSource*>(source->data);
    if (m->view == nullptr) return offset == 0;
    if (offset < 0 || offset > m->size) return false;
    // Within the window: only the cursor moves.
    if (offset >= m->pos && offset <= m->pos + (m->end - m->view)) {
        m->cursor = m->view + (offset - m->pos);
        return true;
    }
    const int64_t window = offset - offset % m->granularity;
    if (window >= m->size) {
        // The very end of a file of whole windows: the last window, read through.
        if (!MapWindow(m, window - m->granularity)) return false;
        m->cursor = m->end;
        return true;
    }
    if (!MapWindow(m, window)) return false;
    m->cursor = m->view + (offset - window);
    return true;
}

int NewMappedSource(Allocator* allocator, InputSource* source, int file) {
    return NewMappedSourceWindow(allocator, source, file, 0);
}

int NewMappedSourceWindow(Allocator* allocator, InputSource* source, int file, uint32_t window) {
    if (allocator == nullptr || source == nullptr || file < 0) return -1;
    MappedSource* m = static_cast<MappedSource*>(IoAlloc(allocator, sizeof(MappedSource)));
    if (m == nullptr) return -1;
    std::memset(m, 0, sizeof *m);
    m->allocator = allocator;
    m->file = file;
    m->mapping = file;
    // The default window is many pages: a window per page would make most
    // of the cost of reading a page the read calls themselves.
    m->granularity = window != 0 ? window : MappedGranularity() * MappedWindowPages;
    m->echo = TraceOn(TraceMappedBytes);

    struct stat st;
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        IoFree(allocator, m);
        return -1;
    }
    m->size = static_cast<int64_t>(st.st_size);
    // An empty file is an empty source: nothing is read and every read ends
    // (also one found empty only when read).
    if (m->size > 0 && !MapWindow(m, 0) && m->size > 0) {
        if (m->mapBase != nullptr) IoFree(allocator, m->mapBase);
        IoFree(allocator, m);
        return -1;
    }
    source->data = m;
    source->getByte = MappedSourceGetByte;
    source->ungetByte = MappedSourceUngetByte;
    source->atEnd = MappedSourceAtEnd;
    return 0;
}

void ReleaseMappedSource(InputSource* source, bool closeFile) {
    assert(source != nullptr);
    MappedSource* m = static_cast<MappedSource*>(source->data);
    if (m == nullptr) return;
    assert(source->getByte == MappedSourceGetByte && "source is not a mapped source");
    // The window is the source's own: it never outlives the record.
    UnmapWindow(m);
    if (m->mapBase != nullptr) IoFree(m->allocator, m->mapBase);
    m->mapBase = nullptr;
    if (closeFile && m->file >= 0) close(m->file);
    IoFree(m->allocator, m);
    source->data = nullptr;
}

}  // namespace plume
