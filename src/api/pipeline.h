// The stream-level steps of the processing interface, shared by the parse and
// save operations of every source and target.
#pragma once
#include "base/forward.h"

namespace plume {

// Parses the stream into the Document's tree: snapshot, discard of the
// previous parse, byte-order mark, document parser, integrity check.
int ParseStream(Document* doc, StreamIn* in);
// Save-time passes, then prints the tree through the stream unless errors
// stop it; always restores the option snapshot.
int SaveStream(Document* doc, StreamOut* out);
// Parse the file named by path through a mapped source: -2 (after a
// "Can't open" Error report) when it cannot be opened, -12 when the stream
// cannot be made, else the parse status. With "keep-time" the file's access
// and modification times go to the Document's savedFileTimes.
int ParseMappedFile(Document* doc, const char* path);
// The diagnostics step: unless "quiet", the document-type lines
// (ReportDocumentVersion) and the counts line; then, while errors remain and
// "force-output" is off, the notice that they must be fixed first.
void ReportDiagnostics(Document* doc);
// Panics with the integrity message when the tree's links are broken.
void CheckTreeIntegrity(Document* doc);

}  // namespace plume
