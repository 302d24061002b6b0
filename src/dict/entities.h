// Named character entities: the lexer resolves references through them and
// the HTML printer asks which name may stand for a code point in the version
// being written. The tables (entities-table.cpp, the older versions' names;
// entities-html5-table.cpp, the HTML5 profile's) are constant and shared.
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
// given versions; null otherwise. VersHTML5 counts as every version before
// it (HTML5 keeps all the older names), less the names HTML5 gives another
// character (lang, rang).
const char* FindEntityName(Char code, uint32_t versions);

// The row with exactly this (case-sensitive) name, or null.
const EntityDef* FindEntity(const char* name);

// ---- The HTML5 profile's names ---------------------------------------------

struct Html5EntityDef {
    const char* name;  // without '&' and ';'
    Char code;
    Char second;       // the second code point of a two-character name; 0 for none
    bool legacy;       // may also stand without the ';'
};

inline constexpr size_t N_HTML5_ENTITIES = 2125;
// Sorted by strcmp of the name (entities-html5-table.cpp, generated).
extern const Html5EntityDef Html5EntityTable[N_HTML5_ENTITIES];

// The row with exactly this (case-sensitive) name, or null: a binary search.
const Html5EntityDef* FindHtml5Entity(const char* name);

}  // namespace plume
