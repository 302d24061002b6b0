// Catching what the library reports, two ways:
//
// - The messages alone: while a CollectMessages lives, every report that
//   reaches a Document whose filter is CollectReportMessage adds its message
//   text (no level word, no position) to the list it names, in order.
//
//     std::vector<std::string> reports;
//     testing::CollectMessages collecting{&reports};   // e.g. a fixture member
//     doc->reportFilter = testing::CollectReportMessage;
//
//   With no CollectMessages alive the filter drops the reports. Either way
//   it answers false, so the library goes on counting them as it would.
//
// - The report stream as written: ReportStreamTest points the Document's
//   report stream at the string `out` (the encoding and line ends chosen),
//   so a test sees the very characters a user's console would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <plume/plume.h>

#include "counting_allocator.h"
#include "io/streamio.h"

namespace plume::testing {

// Report filter: adds the message to the list of the innermost live
// CollectMessages (none: drops it); answers false.
bool CollectReportMessage(Document* doc, int32_t level, uint32_t line, uint32_t column, const char* message);

class CollectMessages {
public:
    explicit CollectMessages(std::vector<std::string>* into);
    ~CollectMessages();  // the list collected before this one is current again
    CollectMessages(const CollectMessages&) = delete;
    CollectMessages& operator=(const CollectMessages&) = delete;

private:
    std::vector<std::string>* previous_;
};

// How many of the messages contain `part`.
size_t CountContaining(const std::vector<std::string>& messages, const std::string& part);

// DocumentTest whose Document writes its reports into `out`.
class ReportStreamTest : public DocumentTest {
protected:
    // Replaces the Document's report stream by one that appends to `out`.
    void RedirectReports(EncodingId encoding, NewlineStyle newline);
    // What reached `out` since the last Take; empties it.
    std::string Take();

    std::string out;
};

}  // namespace plume::testing
