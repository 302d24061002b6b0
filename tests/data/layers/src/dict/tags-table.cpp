#include "dict/tags.h"
#include "parser/parser.h"
