// Named character entities: the lexer resolves references through them and
// the HTML printer asks which name may stand for a code point in the version
// being written. The table (entities-table.cpp) is constant and shared.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/forward.h"

namespace plume {

struct EntityDef {
    const char* name;   // without '&' and ';'; null in the end row
    uint32_t versions;  // version bits in which the name is defined
    Char code;          // code point
};

extern const EntityDef EntityTable[];   // 253 rows and an end row
extern const size_t EntityTableRows;    // 253

// Resolves a reference text that starts with '&' and ends before the ';'
// (numeric "&#65", "&#x41", or named "&amp"). Sets code and versions; true
// for every numeric reference and for a known name. A numeric value too large
// for 32 bits gives 0xFFFFFFFF (never a valid code point), not a wrapped one. An unknown name gives
// code 0 and VersXML (XML) or VersProprietary (HTML), result false.
bool FindEntityInfo(const char* reference, bool isXml, Char* code, uint32_t* versions);

// Name of the row holding the code when that row is defined in one of the
// given versions; null otherwise.
const char* FindEntityName(Char code, uint32_t versions);

// The row with exactly this (case-sensitive) name, or null.
const EntityDef* FindEntity(const char* name);

}  // namespace plume
