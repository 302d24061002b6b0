// Option query interface: options by id and key, option and pick iteration,
// declared tags, documentation, snapshots, callbacks and report counters.
// Accessors return a neutral value for an absent object.
#pragma once
#include <plume/export.h>
#include <cstdint>

namespace plume {

struct Document;
struct OptionDef;
struct OutputSink;

// Iterators are opaque positions: a "first" accessor hands one out, a "next"
// accessor advances it; 0 (or null) is the end.
using OptionIterator = intptr_t;

PLUME_API uint32_t OptionIdForKey(const char* key);
PLUME_API OptionIterator FirstOption(Document* doc);
PLUME_API const OptionDef* NextOption(Document* doc, OptionIterator* iter);
PLUME_API const OptionDef* OptionForId(Document* doc, uint32_t id);
PLUME_API const OptionDef* OptionForKey(Document* doc, const char* key);
PLUME_API uint32_t OptionId(const OptionDef* opt);
PLUME_API const char* OptionKey(const OptionDef* opt);
PLUME_API int OptionType(const OptionDef* opt);
PLUME_API int OptionCategory(const OptionDef* opt);
PLUME_API const char* OptionDefaultText(const OptionDef* opt);
PLUME_API long OptionDefaultInt(const OptionDef* opt);
PLUME_API bool OptionDefaultBool(const OptionDef* opt);
PLUME_API bool OptionIsReadOnly(const OptionDef* opt);
PLUME_API OptionIterator FirstPick(const OptionDef* opt);
PLUME_API const char* NextPick(const OptionDef* opt, OptionIterator* iter);

PLUME_API const char* GetOptionText(Document* doc, uint32_t id);
PLUME_API bool SetOptionText(Document* doc, uint32_t id, const char* text);
PLUME_API bool SetOptionByKeyText(Document* doc, const char* key, const char* text);
PLUME_API uintptr_t GetOptionInt(Document* doc, uint32_t id);
PLUME_API bool SetOptionInt(Document* doc, uint32_t id, uintptr_t value);
PLUME_API bool GetOptionBool(Document* doc, uint32_t id);
PLUME_API bool SetOptionBool(Document* doc, uint32_t id, bool value);
PLUME_API const char* GetOptionEncodingWord(Document* doc, uint32_t id);
PLUME_API const char* GetOptionCurrentPick(Document* doc, uint32_t id);

PLUME_API OptionIterator FirstDeclaredTag(Document* doc);
PLUME_API const char* NextDeclaredTagForOption(Document* doc, uint32_t optId, OptionIterator* iter);

PLUME_API const char* OptionDescription(Document* doc, const OptionDef* opt);
PLUME_API OptionIterator FirstRelatedOption(Document* doc, const OptionDef* opt);
PLUME_API const OptionDef* NextRelatedOption(Document* doc, OptionIterator* iter);

PLUME_API int SaveOptionsToFile(Document* doc, const char* path);
PLUME_API int SaveOptionsToSink(Document* doc, OutputSink* sink);
PLUME_API bool SnapshotOptions(Document* doc);
PLUME_API bool RestoreOptionsFromSnapshot(Document* doc);
PLUME_API bool ResetAllOptions(Document* doc);
PLUME_API bool ResetOption(Document* doc, uint32_t id);
PLUME_API bool OptionsDifferFromDefault(Document* doc);
PLUME_API bool OptionsDifferFromSnapshot(Document* doc);
PLUME_API bool CopyAllOptions(Document* target, Document* source);

using OptionHookCallback = bool (*)(const char* name, const char* value);
using ReportFilterCallback = bool (*)(Document* doc, int32_t level, uint32_t line,
                                      uint32_t column, const char* message);
PLUME_API bool SetOptionHook(Document* doc, OptionHookCallback hook);
PLUME_API bool SetReportFilter(Document* doc, ReportFilterCallback filter);
// Inside a report filter call: the message number of the report being
// filtered (its catalogue code), 0 for a report without one; 0 outside a
// filter call.
PLUME_API uint32_t ReportCode(Document* doc);
PLUME_API int32_t ErrorCount(Document* doc);
PLUME_API int32_t WarningCount(Document* doc);
PLUME_API int32_t AccessWarningCount(Document* doc);
PLUME_API int32_t ConfigErrorCount(Document* doc);

}  // namespace plume
