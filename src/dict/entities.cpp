// Entity lookups: reference text to code point and versions, code point to
// the name the printer may use.
#include "dict/entities.h"

#include <cassert>
#include <cstring>

#include "dict/tags.h"

namespace plume {

namespace {

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits until the first that is not of the base. A value too large
// for 32 bits stays at 0xFFFFFFFF rather than wrapping, so that the reader
// sees an invalid code point, never a plausible wrapped one.
Char ReadNumber(const char* p, bool hex) {
    uint64_t value = 0;
    const uint64_t base = hex ? 16 : 10;
    for (int d; (d = DigitValue(*p, hex)) >= 0; ++p) {
        value = value * base + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<Char>(value);
}

}  // namespace

const EntityDef* FindEntity(const char* name) {
    if (name == nullptr || *name == 0) return nullptr;
    for (const EntityDef* e = EntityTable; e->name; ++e) {
        if (e->name[0] == name[0] && std::strcmp(e->name, name) == 0) return e;
    }
    return nullptr;
}

bool FindEntityInfo(const char* reference, bool isXml, Char* code, uint32_t* versions) {
    assert(reference != nullptr && reference[0] == '&' && "reference starts with '&'");
    assert(code != nullptr && versions != nullptr && "code and versions are given");
    if (reference[1] == '#') {
        char x = reference[2];
        bool hex = x == 'x' || (x == 'X' && !isXml);
        *code = ReadNumber(reference + (hex ? 3 : 2), hex);
        *versions = VersAll;
        return true;
    }
    if (const EntityDef* e = FindEntity(reference + 1)) {
        *code = e->code;
        *versions = e->versions;
        return true;
    }
    *code = 0;
    *versions = isXml ? VersXML : VersProprietary;
    return false;
}

const char* FindEntityName(Char code, uint32_t versions) {
    const bool html5 = (versions & VersHTML5) != 0;
    if (html5) versions |= VersAll | VersXML;
    for (const EntityDef* e = EntityTable; e->name; ++e) {
        if (e->code != code) continue;
        if (!(e->versions & versions)) return nullptr;
        // An HTML5 reader takes a few older names for other characters:
        // written for it, such a name would change the text.
        if (html5) {
            const Html5EntityDef* now = FindHtml5Entity(e->name);
            if (!now || now->code != code || now->second != 0) return nullptr;
        }
        return e->name;
    }
    return nullptr;
}

const Html5EntityDef* FindHtml5Entity(const char* name) {
    if (name == nullptr || *name == 0) return nullptr;
    size_t low = 0;
    size_t high = N_HTML5_ENTITIES;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = std::strcmp(Html5EntityTable[mid].name, name);
        if (order == 0) return &Html5EntityTable[mid];
        if (order < 0) low = mid + 1;
        else high = mid;
    }
    return nullptr;
}

}  // namespace plume
