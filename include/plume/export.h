// Marks the public interface of the library.
//
// A shared build compiles everything hidden (-fvisibility=hidden) and gives
// back default visibility only to what carries PLUME_API, so that the
// library's internal functions stay out of its dynamic symbol table and a
// program cannot come to depend on them. A static build needs no marking;
// the macro still expands to the attribute there, which changes nothing for
// an archive.
#pragma once

#if defined(_WIN32)
#if defined(PLUME_SHARED_BUILD)
#define PLUME_API __declspec(dllexport)
#elif defined(PLUME_SHARED)
#define PLUME_API __declspec(dllimport)
#else
#define PLUME_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define PLUME_API __attribute__((visibility("default")))
#else
#define PLUME_API
#endif
