// The parse of a named file through a mapped source: the pipeline opens the
// file, the mapped source (io/mappedio.cpp) reads it in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/pipeline.h"
#include "base/document.h"
#include "io/mappedio.h"
#include "io/streamio.h"
#include "report/localize.h"

namespace plume {

int ParseMappedFile(Document* doc, const char* path) {
    if (doc == nullptr || path == nullptr) return -22;
    // Not blocking: a named pipe or a device would otherwise hold the open
    // until a writer came, only to be refused as unmappable afterwards.
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    doc->savedFileTimes[0] = doc->savedFileTimes[1] = 0;
    if (file >= 0 && cfgBool(doc, OptKeepTime)) {
        struct stat st;
        if (fstat(file, &st) == 0) {
            doc->savedFileTimes[0] = static_cast<int64_t>(st.st_atime);
            doc->savedFileTimes[1] = static_cast<int64_t>(st.st_mtime);
        }
    }
    if (file < 0) {
        ReportCannotOpen(doc, path, LevelError);
        return -2;
    }
    StreamIn* in = NewMappedStreamIn(doc, file, static_cast<EncodingId>(cfg(doc, OptInputEncoding)));
    if (in == nullptr) {
        close(file);
        return -12;
    }
    const int status = ParseStream(doc, in);
    ReleaseMappedSource(&in->source, true);
    DeleteStreamIn(in);
    return status;
}

}  // namespace plume
