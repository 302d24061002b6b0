/*
 * Lends the Document an output stream over a local buffer while a callback prints, then copies the
 * bytes out.
 */
#include "print_capture.h"

#include <plume/io.h>

#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"

namespace plume::testing {

std::string CapturePrinted(Document* doc, EncodingId encoding, const std::function<void()>& print) {
    Buffer out{};
    BufferInitWithAllocator(&out, doc->allocator);
    doc->docOut = NewBufferStreamOut(doc, &out, encoding, NewlineLF);
    print();
    // Must run before the stream is deleted, or the pending line would be lost.
    FlushLine(doc, 0);
    DeleteStreamOut(doc, doc->docOut);
    doc->docOut = nullptr;
    // The copy has to precede BufferFree.
    std::string s(reinterpret_cast<const char*>(out.bp), out.bp != nullptr ? out.length : 0);
    BufferFree(&out);
    return s;
}

}  // namespace plume::testing
