// Processing interface: parse, clean and repair, diagnose, save, redirect
// reports. Every operation returns a status: 2 errors were reported, 1 warnings
// or accessibility findings only, 0 neither, or a negative error number
// (-2 a file cannot be opened, -5 a save could not write its bytes, -12 no
// memory or no room, -22 a bad or absent argument).
//
// SaveFile writes a file beside the target and puts it in the target's place
// only once it is whole, so a failed save (-5, reported with the path and
// the system's reason) leaves the old file as it was; the target is the file
// the path names through symbolic links, and keeps its permissions. A path
// that names a device or a pipe is written in place. SaveStdout reports a
// failed write to standard output the same way.
#pragma once
#include <plume/export.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace plume {

struct Document;
struct Buffer;
struct InputSource;
struct OutputSink;

PLUME_API int ParseFile(Document* doc, const char* path);
PLUME_API int ParseStdin(Document* doc);
PLUME_API int ParseStringValue(Document* doc, const char* text);
PLUME_API int ParseBuffer(Document* doc, Buffer* buffer);
PLUME_API int ParseSource(Document* doc, InputSource* source);

PLUME_API int CleanAndRepair(Document* doc);
PLUME_API int RunDiagnostics(Document* doc);

PLUME_API int SaveFile(Document* doc, const char* path);
PLUME_API int SaveStdout(Document* doc);
PLUME_API int SaveString(Document* doc, char* block, uint32_t* size);
PLUME_API int SaveBuffer(Document* doc, Buffer* buffer);
PLUME_API int SaveSink(Document* doc, OutputSink* sink);

PLUME_API FILE* SetErrorFile(Document* doc, const char* path);
PLUME_API int SetErrorBuffer(Document* doc, Buffer* buffer);
PLUME_API int SetErrorSink(Document* doc, OutputSink* sink);

PLUME_API int LoadConfig(Document* doc, const char* path);
PLUME_API int LoadConfigEnc(Document* doc, const char* path, const char* encoding);

PLUME_API int SetCharEncoding(Document* doc, const char* name);
PLUME_API int SetInCharEncoding(Document* doc, const char* name);
PLUME_API int SetOutCharEncoding(Document* doc, const char* name);

PLUME_API int Status(Document* doc);
PLUME_API void WriteErrorSummary(Document* doc);
PLUME_API void WriteGeneralInfo(Document* doc);

}  // namespace plume
