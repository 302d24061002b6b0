#pragma once
#include "dict/tags.h"
