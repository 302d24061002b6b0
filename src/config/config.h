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
#include "base/option-block.h"

namespace plume {

// The tag kind (TagKindInline ..., tags.h) a tag-list option declares, 0 for
// any other option.
uint32_t TagKindOfOption(uint32_t optId);

// ---- Table access ---------------------------------------------------------------
const OptionDef* FindOptionByKey(const char* key);    // ASCII case ignored; null if none
// Steps an option iteration (ids 1 to 92, then 0).
const OptionDef* NextOption(OptionIterator* iter);
// Steps a pick-list iteration (1-based; 0 ends). Null option: null, iter 0.
const char* NextPick(const OptionDef* option, OptionIterator* iter);

uint32_t GetAutoBoolValue(Document* doc, uint32_t optId);

// ---- Setting values (no implications, no reports; the integer and boolean
// setters: base/option-block.h) -------------------------------------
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

// Html5Profile(doc) and BrowserTree(doc): base/option-block.h.

// Class prefix check of "css-prefix".
bool IsCssIdentifier(const char* word);

}  // namespace plume
