// Option query interface: options by id and key, option and pick iteration,
// declared tags, documentation, snapshots, callbacks and report counters.
// Accessors return a neutral value for an absent object.
#pragma once
#include <cstdint>

namespace plume {

struct Document;
struct OptionDef;
struct OutputSink;

// Iterators are opaque positions: a "first" accessor hands one out, a "next"
// accessor advances it; 0 (or null) is the end.
using OptionIterator = intptr_t;

uint32_t OptionIdForKey(const char* key);
OptionIterator FirstOption(Document* doc);
const OptionDef* NextOption(Document* doc, OptionIterator* iter);
const OptionDef* OptionForId(Document* doc, uint32_t id);
const OptionDef* OptionForKey(Document* doc, const char* key);
uint32_t OptionId(const OptionDef* opt);
const char* OptionKey(const OptionDef* opt);
int OptionType(const OptionDef* opt);
int OptionCategory(const OptionDef* opt);
const char* OptionDefaultText(const OptionDef* opt);
long OptionDefaultInt(const OptionDef* opt);
bool OptionDefaultBool(const OptionDef* opt);
bool OptionIsReadOnly(const OptionDef* opt);
OptionIterator FirstPick(const OptionDef* opt);
const char* NextPick(const OptionDef* opt, OptionIterator* iter);

const char* GetOptionText(Document* doc, uint32_t id);
bool SetOptionText(Document* doc, uint32_t id, const char* text);
bool SetOptionByKeyText(Document* doc, const char* key, const char* text);
uintptr_t GetOptionInt(Document* doc, uint32_t id);
bool SetOptionInt(Document* doc, uint32_t id, uintptr_t value);
bool GetOptionBool(Document* doc, uint32_t id);
bool SetOptionBool(Document* doc, uint32_t id, bool value);
const char* GetOptionEncodingWord(Document* doc, uint32_t id);
const char* GetOptionCurrentPick(Document* doc, uint32_t id);

OptionIterator FirstDeclaredTag(Document* doc);
const char* NextDeclaredTagForOption(Document* doc, uint32_t optId, OptionIterator* iter);

const char* OptionDescription(Document* doc, const OptionDef* opt);
OptionIterator FirstRelatedOption(Document* doc, const OptionDef* opt);
const OptionDef* NextRelatedOption(Document* doc, OptionIterator* iter);

int SaveOptionsToFile(Document* doc, const char* path);
int SaveOptionsToSink(Document* doc, OutputSink* sink);
bool SnapshotOptions(Document* doc);
bool RestoreOptionsFromSnapshot(Document* doc);
bool ResetAllOptions(Document* doc);
bool ResetOption(Document* doc, uint32_t id);
bool OptionsDifferFromDefault(Document* doc);
bool OptionsDifferFromSnapshot(Document* doc);
bool CopyAllOptions(Document* target, Document* source);

using OptionHookCallback = bool (*)(const char* name, const char* value);
using ReportFilterCallback = bool (*)(Document* doc, int32_t level, uint32_t line,
                                      uint32_t column, const char* message);
bool SetOptionHook(Document* doc, OptionHookCallback hook);
bool SetReportFilter(Document* doc, ReportFilterCallback filter);
// Inside a report filter call: the message number of the report being
// filtered (its catalogue code), 0 for a report without one; 0 outside a
// filter call.
uint32_t ReportCode(Document* doc);
int32_t ErrorCount(Document* doc);
int32_t WarningCount(Document* doc);
int32_t AccessWarningCount(Document* doc);
int32_t ConfigErrorCount(Document* doc);

}  // namespace plume
