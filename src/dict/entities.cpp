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

namespace {

// Names to rows, built once for the process: a page may hold tens of
// thousands of references, each of which scanned the older table or took a
// dozen comparisons in the newer one. Open addressing; a slot holds the row
// plus one, 0 for none, and at most half the slots are taken, so that a miss
// soon ends at an empty one. Of two rows of one name the first is kept, as
// the scan found it.
template <size_t Slots>
struct NameIndex {
    static_assert((Slots & (Slots - 1)) == 0, "slot count is a power of two");
    uint16_t slot[Slots] = {};

    static uint32_t Hash(const char* name) {
        uint32_t h = 2166136261u;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
        return h;
    }
    bool usable = false;  // the rows fit, at most half filling the slots

    template <class Row>
    NameIndex(const Row* rows, size_t count) {
        if (count * 2 > Slots) return;
        usable = true;
        for (size_t i = 0; i < count; ++i) {
            for (uint32_t k = Hash(rows[i].name) & (Slots - 1);; k = (k + 1) & (Slots - 1)) {
                if (slot[k] == 0) {
                    slot[k] = static_cast<uint16_t>(i + 1);
                    break;
                }
                if (std::strcmp(rows[slot[k] - 1].name, rows[i].name) == 0) break;
            }
        }
    }
    template <class Row>
    const Row* Find(const Row* rows, const char* name) const {
        for (uint32_t k = Hash(name) & (Slots - 1); slot[k] != 0; k = (k + 1) & (Slots - 1)) {
            const Row* row = &rows[slot[k] - 1];
            if (row->name[0] == name[0] && std::strcmp(row->name, name) == 0) return row;
        }
        return nullptr;
    }
};

static_assert(N_HTML5_ENTITIES * 2 <= 8192, "the index has room for the newer names");

}  // namespace

const EntityDef* FindEntity(const char* name) {
    if (name == nullptr || *name == 0) return nullptr;
    static const NameIndex<1024> index(EntityTable, EntityTableRows);
    if (index.usable) return index.Find(EntityTable, name);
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
    static const NameIndex<8192> index(Html5EntityTable, N_HTML5_ENTITIES);
    return index.Find(Html5EntityTable, name);
}

}  // namespace plume
