/*
 * Collects reports by two separate routes. The filter sends bare messages to a thread-local list
 * that CollectMessages objects switch, and the fixture's sink appends the bytes of the report
 * stream to a string.
 */
#include "report_capture.h"

#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"

namespace plume::testing {

namespace {

// The list of the innermost live CollectMessages.
thread_local std::vector<std::string>* currentMessages = nullptr;

void AppendByte(void* data, uint8_t byte) { static_cast<std::string*>(data)->push_back(static_cast<char>(byte)); }

}  // namespace

bool CollectReportMessage(Document*, int32_t, uint32_t, uint32_t, const char* message) {
    if (currentMessages != nullptr && message != nullptr) currentMessages->push_back(message);
    return false;
}

// Nested collectors must end in reverse order of their making, since each puts back the pointer it
// found.
CollectMessages::CollectMessages(std::vector<std::string>* into) : previous_(currentMessages) {
    currentMessages = into;
}

CollectMessages::~CollectMessages() { currentMessages = previous_; }

size_t CountContaining(const std::vector<std::string>& messages, const std::string& part) {
    size_t n = 0;
    // Adds 0 or 1, so a message holding the part twice counts once.
    for (const std::string& m : messages) n += m.find(part) != std::string::npos;
    return n;
}

void ReportStreamTest::RedirectReports(EncodingId encoding, NewlineStyle newline) {
    // The sink is copied into the stream, so it may live on the stack here.
    OutputSink sink{&out, AppendByte};
    // The sink keeps the address of `out`, so Take clears that string in place.
    StreamOut* stream = NewSinkStreamOut(doc, &sink, encoding, newline);
    DeleteStreamOut(doc, doc->reportOut);
    doc->reportOut = stream;
}

std::string ReportStreamTest::Take() {
    std::string s = out;
    out.clear();
    return s;
}

}  // namespace plume::testing
