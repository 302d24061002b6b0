// What a printer writes, as a string: the Document's output stream is
// pointed at a buffer (LF line ends, the encoding chosen) for the length of
// one print, and the line the print buffer still holds is flushed at the end.
//
//   std::string s = CapturePrinted(doc, EncUtf8, [&] { PrintTree(doc, 0, 0, node); });
#pragma once
#include <functional>
#include <string>

#include <plume/plume.h>

#include "io/streamio.h"

namespace plume::testing {

// Runs `print` with doc->docOut on a fresh buffer (made with the Document's
// allocator), then FlushLine(doc, 0); docOut is null again afterwards.
std::string CapturePrinted(Document* doc, EncodingId encoding, const std::function<void()>& print);

}  // namespace plume::testing
