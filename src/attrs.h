// Placeholder: the owning module replaces this header with its real records.
#pragma once
#include "forward.h"

namespace plume {

struct AttrDictionary {
    int reserved;
};

}  // namespace plume
