// Configuration: the constant option table, the per-Document option block
// with current and snapshot values, and the operations on them; the value
// parsers, the configuration-file reader and writer (config-parse.cpp).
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

// The tag kind (TagKindInline ..., tags.h) a tag-list option declares, 0 for
// any other option.
uint32_t TagKindOfOption(uint32_t optId);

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

// ---- Table access ---------------------------------------------------------------
const OptionDef* OptionById(uint32_t optId);          // null for 88 or more
const OptionDef* FindOptionByKey(const char* key);    // ASCII case ignored; null if none
// Steps an option iteration (ids 1 to 87, then 0).
const OptionDef* NextOption(OptionIterator* iter);
// Steps a pick-list iteration (1-based; 0 ends). Null option: null, iter 0.
const char* NextPick(const OptionDef* option, OptionIterator* iter);

// ---- Reading values ----------------------------------------------------------------
uint32_t GetValue(Document* doc, uint32_t optId);
bool GetBoolValue(Document* doc, uint32_t optId);
uint32_t GetAutoBoolValue(Document* doc, uint32_t optId);
const char* GetTextValue(Document* doc, uint32_t optId);

// ---- Setting values (no implications, no reports) -------------------------------------
bool SetIntValue(Document* doc, uint32_t optId, uint32_t value);
bool SetBoolValue(Document* doc, uint32_t optId, bool value);
bool SetTextValue(Document* doc, uint32_t optId, const char* text);

// ---- Defaults, snapshot, copying -------------------------------------------------------
void InitOptions(Document* doc);
void ReleaseOptions(Document* doc);
bool RestoreDefault(Document* doc, uint32_t optId);
void RestoreAllDefaults(Document* doc);
void SaveSnapshot(Document* doc);
void RestoreSnapshot(Document* doc);
void CopyOptions(Document* to, Document* from);
bool DiffersFromDefault(Document* doc);
bool DiffersFromSnapshot(Document* doc);
void ApplyOptionImplications(Document* doc);
bool ApplyCharEncoding(Document* doc, uint32_t encodingId);
// Whether the value differs from the option's default (text: any set text).
bool OptionDiffersFromDefault(Document* doc, uint32_t optId);

// ---- Slot ownership ----------------------------------------------------------------
void CopyOptionValue(Document* doc, const OptionDef* option, OptionValue* oldval,
                     const OptionValue* newval);
void FreeOptionValue(Document* doc, const OptionDef* option, OptionValue* slot);

// ---- Declared tags kept alive for the tree -----------------------------------------------
// Drops the declared tags of the kind (0: all) from the tag dictionary
// without freeing them: they wait on the retired list, since nodes of the
// current tree may still point at them.
void RetireDeclaredTags(Document* doc, uint32_t kind);
// Frees the retired tags. Called when the tree is discarded (the next parse,
// after the old tree is released) and at the release of the Document.
void FreeRetiredTags(Document* doc);

// ---- Setting from text (config-parse.cpp) ------------------------------------------------
bool SetOptionFromText(Document* doc, uint32_t optId, const char* text);
bool SetOptionByKey(Document* doc, const char* key, const char* text);
int ReadConfigFile(Document* doc, const char* path, const char* encodingName);
int WriteConfigFile(Document* doc, const char* path);
int WriteConfigToSink(Document* doc, OutputSink* sink);
// A new text with a leading "~/" replaced by "HOME" (the caller frees it),
// or the path itself.
const char* ExpandHome(Document* doc, const char* path);
bool ConfigFileReadable(Document* doc, const char* path);
// The encoding's charset label ("us-ascii", "utf-8") and its option keyword
// ("ascii", "utf8"); "unknown" where there is none.
const char* EncodingLabel(uint32_t encodingId);
const char* EncodingKeyword(uint32_t encodingId);

// Character reading over cfgStream.
Char NextConfigChar(Document* doc);
Char SkipBlanks(Document* doc);
void SkipToNextLine(Document* doc);

// The value parsers (option_defs parser slots).
bool ParseNumber(Document* doc, const OptionDef* option);
bool ParseYesNo(Document* doc, const OptionDef* option);
bool ParseAutoBool(Document* doc, const OptionDef* option);
bool ParseEncodingName(Document* doc, const OptionDef* option);
bool ParseNewlineKind(Document* doc, const OptionDef* option);
bool ParseDoctypeValue(Document* doc, const OptionDef* option);
bool ParseRepeatRule(Document* doc, const OptionDef* option);
bool ParseSortRule(Document* doc, const OptionDef* option);
bool ParseTextValue(Document* doc, const OptionDef* option);
bool ParseWord(Document* doc, const OptionDef* option);
bool ParseClassPrefix(Document* doc, const OptionDef* option);
bool ParseTagNameList(Document* doc, const OptionDef* option);

// Whether the document is read and written as an HTML5 page: "html5" yes
// always, no never, auto unless the input is XML or the DOCTYPE read names
// one of the older HTML or XHTML versions.
bool Html5Profile(const Document* doc);

// Class prefix check of "css-prefix".
bool IsCssIdentifier(const char* word);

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
inline uint32_t cfgAutoBool(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS && option_defs[optId].type == PlumeInteger &&
           option_defs[optId].parser == ParseAutoBool);
    return static_cast<uint32_t>(doc->config.values[optId].v);
}
template <class D>
inline const char* cfgStr(const D* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS && option_defs[optId].type == PlumeString);
    return doc->config.values[optId].p;
}

}  // namespace plume
