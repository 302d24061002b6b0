// The option block of a Document and its readers: every part reads options,
// so the block, the table row type and the plain readers and setters sit
// here, below all of them; the table itself, the value parsers, defaults,
// snapshots and implications are the config part's (config/config.h).
//
// Reading an option is a direct indexed load:
//     cfg(doc, OptWrap)            raw integer value (uint32_t)
//     cfgBool(doc, OptQuiet)       boolean option (asserts the type)
//     cfgAutoBool(doc, OptIndent)  yes/no/auto option: 0, 1 or 2
//     cfgStr(doc, OptAltText)      text option, or null when unset
// They are templates only so that they can be defined here while the
// Document record (document.h) is still incomplete; call them with a
// Document*.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <plume/options.h>
#include "base/forward.h"

namespace plume {

// One option slot, wide enough for a pointer: integers and booleans in
// `v`, texts (owned by the Document, or null when unset) in `p`.
union OptionValue {
    uintptr_t v;
    char* p;
};
static_assert(sizeof(OptionValue) == sizeof(void*), "option slot holds a pointer");

// A value parser reads the value text from the Document's configuration
// stream (`cur` at its first character), stores the value and answers
// whether it stored one.
using OptionParserFn = bool (*)(Document* doc, const OptionDef* option);

// Marks the terminator row's category and type (all bits set).
inline constexpr uint32_t OptionNoneMark = 0xFFFFFFFFu;

struct OptionDef {
    uint32_t id;              // equals the row index
    uint32_t category;        // PlumeConfigCategory
    const char* name;         // the key; null in the terminator row
    uint32_t type;            // PlumeOptionType
    uint32_t intDefault;      // default of integer and boolean options
    OptionParserFn parser;    // null: cannot be set from text
    const char* const* picks; // value words, null-terminated; or null
    const char* textDefault;  // default of text options (null in every row)
};

// 88 rows and the terminator row (id 88, no name).
extern const OptionDef option_defs[N_PLUME_OPTIONS + 1];

struct OptionBlock {
    OptionValue values[N_PLUME_OPTIONS];       // current values, by id
    OptionValue savedValues[N_PLUME_OPTIONS];  // the snapshot
    bool snapshotTaken;                        // savedValues hold a snapshot, not the cleared block
    uint32_t declaredKinds;                    // tag kinds declared through options
    Char cur;                                  // current configuration character; EndOfStream at end
    StreamIn* cfgStream;                       // configuration text being read; null outside a read
    // Declared tags dropped from the tag dictionary while a tree may still
    // point at them; freed when that tree is discarded (FreeRetiredTags).
    TagDef* retiredTags;
};

const OptionDef* OptionById(uint32_t optId);          // null for 88 or more

// ---- Reading and setting values (option-block.cpp; no implications, no reports) ----
uint32_t GetValue(Document* doc, uint32_t optId);
bool GetBoolValue(Document* doc, uint32_t optId);
const char* GetTextValue(Document* doc, uint32_t optId);

bool SetIntValue(Document* doc, uint32_t optId, uint32_t value);
bool SetBoolValue(Document* doc, uint32_t optId, bool value);

// ---- Fast readers -------------------------------------------------------------
template <class D>
inline uint32_t cfg(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS);
    return static_cast<uint32_t>(doc->config.values[optId].v);
}
template <class D>
inline bool cfgBool(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS && option_defs[optId].type == PlumeBoolean);
    return doc->config.values[optId].v != 0;
}
template <class D>
inline const char* cfgStr(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS && option_defs[optId].type == PlumeString);
    return doc->config.values[optId].p;
}

// The value parser of yes/no/auto options (config/config-parse.cpp), which
// cfgAutoBool asserts its option has.
bool ParseAutoBool(Document* doc, const OptionDef* option);
template <class D>
inline uint32_t cfgAutoBool(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS && option_defs[optId].type == PlumeInteger &&
           option_defs[optId].parser == ParseAutoBool);
    return static_cast<uint32_t>(doc->config.values[optId].v);
}


// Whether the document is read and written as an HTML5 page: "html5" yes
// always, no never, auto unless the input is XML or the DOCTYPE read names
// one of the older HTML or XHTML versions (and no element only HTML5 has
// was read since: such a page is an HTML5 page with a stale DOCTYPE).
bool Html5Profile(const Document* doc);
// (It reads only the option block and the Lexer's DOCTYPE version, so every
// part may ask it.)

// Whether the tree is repaired as a browser builds it from the page, whatever
// version the page declares: "browser-tree" yes (but for XML input, which a
// browser reads as XML), or the HTML5 profile. A page held to HTML 4 or
// XHTML 1 by its DOCTYPE is still drawn from the tree a browser builds, so
// the repairs that keep that tree ask this rather than the profile alone.
// (Like Html5Profile it reads only the option block and the Lexer, so the
// tag dictionary asks it too.)
bool BrowserTree(const Document* doc);

// Whether the repairs that leave output a second run would change anyway are
// made in the first: whenever "html5" is not no. With no, the library's
// default, the rules stay as they have always been, byte for byte, even where
// their output is not yet settled.
bool SettlesInOneRun(const Document* doc);

// Whether values a browser reads as written are kept so (the case of words
// and colours, the white space around a value, an address's bytes, an
// anchor without a twin name or id, script text without a CDATA section no
// XML reader needs): whenever "html5" is not no and the input is HTML, for
// a browser reads a page that declares an older version the same way.
bool KeepsValuesAsWritten(const Document* doc);

}  // namespace plume
