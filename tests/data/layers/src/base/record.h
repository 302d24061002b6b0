#pragma once
#include <cstdint>
#include "io/stream.h"
