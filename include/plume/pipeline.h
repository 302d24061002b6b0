// Processing interface: parse, clean and repair, diagnose, save, redirect
// reports. Every operation returns a status: 2 errors were reported, 1 warnings
// or accessibility findings only, 0 neither, or a negative error number
// (-2 a file cannot be opened, -12 no memory or no room, -22 a bad or absent
// argument).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace plume {

struct Document;
struct Buffer;
struct InputSource;
struct OutputSink;

int ParseFile(Document* doc, const char* path);
int ParseStdin(Document* doc);
int ParseStringValue(Document* doc, const char* text);
int ParseBuffer(Document* doc, Buffer* buffer);
int ParseSource(Document* doc, InputSource* source);

int CleanAndRepair(Document* doc);
int RunDiagnostics(Document* doc);

int SaveFile(Document* doc, const char* path);
int SaveStdout(Document* doc);
int SaveString(Document* doc, char* block, uint32_t* size);
int SaveBuffer(Document* doc, Buffer* buffer);
int SaveSink(Document* doc, OutputSink* sink);

FILE* SetErrorFile(Document* doc, const char* path);
int SetErrorBuffer(Document* doc, Buffer* buffer);
int SetErrorSink(Document* doc, OutputSink* sink);

int LoadConfig(Document* doc, const char* path);
int LoadConfigEnc(Document* doc, const char* path, const char* encoding);

int SetCharEncoding(Document* doc, const char* name);
int SetInCharEncoding(Document* doc, const char* name);
int SetOutCharEncoding(Document* doc, const char* name);

int Status(Document* doc);
void WriteErrorSummary(Document* doc);
void WriteGeneralInfo(Document* doc);

}  // namespace plume
