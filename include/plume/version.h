// The library's version: macros for the preprocessor of a program built
// against these headers, and a function for the library actually loaded
// (they differ when a shared library is replaced under a program).
#pragma once
#include <plume/export.h>

#define PLUME_VERSION_MAJOR 1
#define PLUME_VERSION_MINOR 0
#define PLUME_VERSION_PATCH 0
#define PLUME_VERSION_STRING "1.0.0"
// One number that grows with every release: 10000 * major + 100 * minor + patch.
#define PLUME_VERSION (PLUME_VERSION_MAJOR * 10000 + PLUME_VERSION_MINOR * 100 + PLUME_VERSION_PATCH)

namespace plume {

// The version of the library linked in, "major.minor.patch".
PLUME_API const char* LibraryVersion();
// The same as one number, as PLUME_VERSION.
PLUME_API int LibraryVersionNumber();

}  // namespace plume
