// Marks the public interface of the library.
//
// A shared build compiles everything hidden and gives default visibility
// back only to what carries PLUME_API, so that the library's internal
// functions stay out of its dynamic symbol table and no program comes to
// depend on them. In a static build the mark changes nothing.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define PLUME_API __attribute__((visibility("default")))
#else
#define PLUME_API
#endif
