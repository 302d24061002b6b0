// Library interface: Document creation and release, client data, the release
// date (plumelib.cpp); the processing pipeline lives in plumelib-pipeline.cpp.
#pragma once
#include <plume/plume.h>
#include "base/forward.h"

namespace plume {

// The release date text of the library.
inline constexpr const char* PlumeReleaseDate = "6 November 2007";

}  // namespace plume
