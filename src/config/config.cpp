// Option values of a Document: defaults, get and set, snapshot and restore,
// copying between Documents, the rules that keep dependent options
// consistent, and the option accessors of the library interface.
#include "config/config.h"

#include <cstring>

#include "base/alloc.h"
#include "base/document.h"
#include "base/strings.h"
#include "dict/tags.h"

namespace plume {

namespace {

// The tag-list options in the order their declared tags are rebuilt.
struct TagListOption {
    // Indexes both option_defs and the value arrays of the option block.
    uint32_t optId;
    // Serves as one bit of a mask, so each row needs a kind that shares no bits with the others.
    uint32_t kind;
};
// TagKindOfOption, ChangedTagKinds and RebuildDeclaredTags all walk this list. A tag-list option
// left out of it would have its text copied or restored without its tags being declared again.
constexpr TagListOption TagListOptions[] = {
    {OptNewInlineTags, TagKindInline},
    {OptNewBlocklevelTags, TagKindBlock},
    {OptNewEmptyTags, TagKindEmpty},
    {OptNewPreTags, TagKindPre},
};

// The text default goes into the slot uncopied. That is sound because FreeOptionValue compares the
// pointer with textDefault and leaves a default alone, which is also why the const can be cast
// away here.
OptionValue DefaultValue(const OptionDef* option) {
    OptionValue v;
    if (option->type == PlumeString)
        v.p = const_cast<char*>(option->textDefault);
    else
        v.v = option->intDefault;
    return v;
}

// strcmp needs two real strings, so null is settled first: two unset texts are equal, while an
// unset and a set text differ even when the set one is empty.
bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

// Kind bits of the tag-list options whose texts differ between a and b.
uint32_t ChangedTagKinds(const OptionValue* a, const OptionValue* b) {
    uint32_t mask = 0;
    for (const TagListOption& t : TagListOptions)
        if (!SameText(a[t.optId].p, b[t.optId].p)) mask |= t.kind;
    return mask;
}

// Declares the tags of every tag-list option in the mask again from the
// option's current text.
void RebuildDeclaredTags(Document* doc, uint32_t mask) {
    // The old tags of a kind leave the dictionary before the new text is parsed, so names that are
    // no longer listed do not linger.
    for (const TagListOption& t : TagListOptions) {
        if ((mask & t.kind) == 0) continue;
        RetireDeclaredTags(doc, t.kind);
        const char* text = doc->config.values[t.optId].p;
        if (text == nullptr) continue;  // an unset list declares nothing; nothing to report
        // The text being parsed belongs to the very slot that is being set. A setter such as
        // SetTextValue frees the slot's string first, so parsing works from a separate copy.
        char* copy = DupText(doc, text);
        SetOptionFromText(doc, t.optId, copy);
        DocFree(doc, copy);
    }
}

}  // namespace

// The 0 for other options must not be passed on to RetireDeclaredTags, where 0 stands for all
// kinds.
uint32_t TagKindOfOption(uint32_t optId) {
    for (const TagListOption& t : TagListOptions)
        if (t.optId == optId) return t.kind;
    return 0;
}

// ---- Table access ---------------------------------------------------------------------

const OptionDef* FindOptionByKey(const char* key) {
    if (key == nullptr) return nullptr;
    // The first byte, folded as the comparison folds it, passes over nearly
    // every other key without a call.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const char first = fold(key[0]);
    // Row 0 is searched too, so "unknown!" finds OptUnknown. The loop has to stop before the
    // closing row, whose name is null.
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id)
        if (fold(option_defs[id].name[0]) == first && CompareTextNoCase(option_defs[id].name, key) == 0)
            return &option_defs[id];
    return nullptr;
}

const OptionDef* NextOption(OptionIterator* iter) {
    assert(iter != NULL);
    OptionIterator i = *iter;
    // The iterator holds the id to hand out next. Row 0 is never handed out, and the last option
    // sets the iterator to 0, which ends the iteration. The -1 that FirstOption gives for a null
    // Document fails this test as well.
    if (i >= 1 && i < N_PLUME_OPTIONS) {
        *iter = i + 1 < N_PLUME_OPTIONS ? i + 1 : 0;
        return &option_defs[i];
    }
    *iter = 0;
    return nullptr;
}

// Also the library interface's pick iteration: an absent option or
// iterator answers none instead of stopping the program.
const char* NextPick(const OptionDef* option, OptionIterator* iter) {
    if (iter == nullptr) return nullptr;
    OptionIterator i = *iter;
    // Positions count from 1 here, unlike the stored values, which count from 0. On YesNoPicks, 1
    // yields "no" and moves to 2, then 2 yields "yes" and sets 0.
    if (option != nullptr && option->picks != nullptr && i >= 1 && i <= 15) {
        // The lists are shorter than 15 words: walk up to the position so
        // that an iterator beyond a list's end never reads past it.
        const char* const* word = option->picks;
        for (OptionIterator k = 1; k < i && *word != nullptr; ++k) ++word;
        if (*word == nullptr) {
            *iter = 0;
            return nullptr;
        }
        *iter = word[1] != nullptr ? i + 1 : 0;
        return *word;
    }
    *iter = 0;
    return nullptr;
}

// ---- Reading values ---------------------------------------------------------------------

uint32_t GetAutoBoolValue(Document* doc, uint32_t optId) {
    const OptionDef* opt = OptionById(optId);
    // The type is checked by assertion only, so a caller with an arbitrary id has to test the row
    // first, as GetOptionBool does.
    assert(opt && opt->type == PlumeInteger && opt->parser == ParseAutoBool);
    return static_cast<uint32_t>(doc->config.values[opt->id].v);
}

// ---- Setting values ---------------------------------------------------------------------

bool SetTextValue(Document* doc, uint32_t optId, const char* text) {
    if (optId >= N_PLUME_OPTIONS) return false;
    const OptionDef* option = &option_defs[optId];
    assert(option->id == optId && option->type == PlumeString);
    OptionValue* slot = &doc->config.values[optId];
    // The old string is freed before the new one is duplicated, so text must not point into this
    // option's own slot.
    FreeOptionValue(doc, option, slot);
    slot->p = text != nullptr ? DupText(doc, text) : nullptr;
    return true;
}

// ---- Slot ownership -------------------------------------------------------------------------

void FreeOptionValue(Document* doc, const OptionDef* option, OptionValue* slot) {
    // A slot owns its string unless it is null or the table's default. Clearing the pointer after
    // the free keeps a second call harmless.
    if (option->type == PlumeString && slot->p != nullptr && slot->p != option->textDefault) {
        DocFree(doc, slot->p);
        slot->p = nullptr;
    }
}

// The destination is oldval. A set text is duplicated so that each slot owns its own string;
// integers, null and default texts are copied as they are.
void CopyOptionValue(Document* doc, const OptionDef* option, OptionValue* oldval,
                     const OptionValue* newval) {
    assert(oldval != NULL);
    // Copy the source word first: the source may be the destination itself.
    OptionValue source = *newval;
    char* copy = nullptr;
    bool owned = option->type == PlumeString && source.p != nullptr &&
                 source.p != option->textDefault;
    // The duplicate is made before the old value is freed, since both may be the same string when
    // source and destination are one slot.
    if (owned) copy = DupText(doc, source.p);
    FreeOptionValue(doc, option, oldval);
    if (owned)
        oldval->p = copy;
    else
        *oldval = source;
}

// ---- Defaults, snapshot, copying ------------------------------------------------------------

void InitOptions(Document* doc) {
    // RestoreAllDefaults frees whatever text the slots hold, so they must be null before it runs.
    // Clearing also drops old pointers without freeing them, so call this only on a block that
    // owns no texts.
    std::memset(&doc->config, 0, sizeof doc->config);
    doc->config.cur = EndOfStream;
    RestoreAllDefaults(doc);
}

void ReleaseOptions(Document* doc) {
    // Restoring the defaults frees the current texts, and saving them as the snapshot then frees
    // the snapshot's texts. In the opposite order the snapshot would be left holding fresh copies.
    RestoreAllDefaults(doc);
    SaveSnapshot(doc);
    // The tree has been released before the options: nothing points at the
    // retired tags any more.
    FreeRetiredTags(doc);
}

bool RestoreDefault(Document* doc, uint32_t optId) {
    if (optId < 1 || optId >= N_PLUME_OPTIONS) return false;
    const OptionDef* option = &option_defs[optId];
    assert(optId == option->id);
    OptionValue dflt = DefaultValue(option);
    CopyOptionValue(doc, option, &doc->config.values[optId], &dflt);
    return true;
}

void RestoreAllDefaults(Document* doc) {
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id) {
        const OptionDef* option = &option_defs[id];
        OptionValue dflt = DefaultValue(option);
        CopyOptionValue(doc, option, &doc->config.values[id], &dflt);
    }
    // The tag-list options are now unset, so no declared tag may remain. The tags are retired and
    // not freed because the tree may still use them.
    RetireDeclaredTags(doc, 0);
}

void SaveSnapshot(Document* doc) {
    // Runs before the copy, so that current and saved values agree afterwards. A "wrap" of 0, for
    // example, becomes 0x7FFFFFFF in both.
    ApplyOptionImplications(doc);
    OptionBlock& c = doc->config;
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id)
        CopyOptionValue(doc, &option_defs[id], &c.savedValues[id], &c.values[id]);
    c.snapshotTaken = true;
}

void RestoreSnapshot(Document* doc) {
    OptionBlock& c = doc->config;
    // Before any snapshot the saved values are the cleared block: restoring
    // them would set every option to 0 ("markup" off, "wrap" 0, output raw).
    if (!c.snapshotTaken) return;
    // Has to be computed before the copy, after which the texts no longer differ. The rebuild
    // comes last because it reads the restored texts.
    uint32_t mask = ChangedTagKinds(c.values, c.savedValues);
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id)
        CopyOptionValue(doc, &option_defs[id], &c.values[id], &c.savedValues[id]);
    if (mask != 0) RebuildDeclaredTags(doc, mask);
}

void CopyOptions(Document* to, Document* from) {
    if (to == from) return;
    uint32_t mask = ChangedTagKinds(to->config.values, from->config.values);
    // Keeps the target's previous values, so RestoreSnapshot can undo the copy. It replaces any
    // earlier snapshot of the target.
    SaveSnapshot(to);
    // Passing the target as the Document makes it the owner of the duplicated texts, independent
    // of the source.
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id)
        CopyOptionValue(to, &option_defs[id], &to->config.values[id], &from->config.values[id]);
    if (mask != 0) RebuildDeclaredTags(to, mask);
    ApplyOptionImplications(to);
}

bool OptionDiffersFromDefault(Document* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS);
    const OptionDef* option = &option_defs[optId];
    const OptionValue& v = doc->config.values[optId];
    // Compares pointers, not content: a set text is an allocated copy, so it never equals the
    // default pointer.
    if (option->type == PlumeString) return v.p != option->textDefault;
    return v.v != option->intDefault;
}

bool DiffersFromDefault(Document* doc) {
    // Skips row 0 and ends at the closing row, the one with a null name.
    for (uint32_t id = 1; option_defs[id].name != nullptr; ++id)
        if (OptionDiffersFromDefault(doc, id)) return true;
    return false;
}

// Texts compare by content: the snapshot holds copies of its own, so
// comparing pointers would call every set text changed.
bool DiffersFromSnapshot(Document* doc) {
    const OptionBlock& c = doc->config;
    for (uint32_t id = 0; id < N_PLUME_OPTIONS; ++id) {
        if (option_defs[id].type == PlumeString) {
            if (!SameText(c.values[id].p, c.savedValues[id].p)) return true;
        } else if (c.values[id].v != c.savedValues[id].v) {
            return true;
        }
    }
    return false;
}

// The rules run in sequence and later ones read what earlier ones wrote, so their order matters.
// Running them again on settled values changes no value.
void ApplyOptionImplications(Document* doc) {
    OptionValue* v = doc->config.values;
    if (v[OptEncloseBlockText].v) v[OptEncloseText].v = 1;
    // With the table defaults, "indent" 0 turns "indent-spaces" from 2 into 0.
    if (v[OptIndent].v == AutoNo) v[OptIndentSpaces].v = 0;
    if (v[OptWrap].v == 0) v[OptWrap].v = 0x7FFFFFFF;
    if (v[OptWord2000].v) {
        doc->config.declaredKinds |= TagKindInline;
        DeclareTag(doc, TagKindInline, "o:p");
    }
    // Comes before the XHTML rule, so that XML input does not also switch off the uppercase
    // options. XML output is still set further down.
    if (v[OptInputXml].v) v[OptOutputXhtml].v = 0;
    if (v[OptOutputXhtml].v) {
        v[OptOutputXml].v = 1;
        v[OptUppercaseTags].v = 0;
        v[OptUppercaseAttributes].v = 0;
    }
    if (v[OptInputXml].v) {
        v[OptOutputXml].v = 1;
        v[OptAssumeXmlProcins].v = 1;
    }
    uintptr_t out = v[OptOutputEncoding].v;
    bool unicodeOrAscii = out == EncRaw || out == EncAscii || out == EncUtf8 ||
                          out == EncUtf16le || out == EncUtf16be || out == EncUtf16;
    // Needs the final "output-xml" value, hence its place after the rules that set it. XML without
    // a declaration is read as UTF-8 or UTF-16, so output in latin1, for example, has to name its
    // encoding.
    if (!unicodeOrAscii && v[OptOutputXml].v) v[OptAddXmlDecl].v = 1;
    // XML requires a byte order mark for UTF-16, escaped ampersands and explicit end tags, so
    // these override what the user chose.
    if (v[OptOutputXml].v) {
        if (out == EncUtf16le || out == EncUtf16be || out == EncUtf16) v[OptOutputBom].v = AutoYes;
        v[OptQuoteAmpersand].v = 1;
        v[OptHideEndtags].v = 0;
    }
}

bool ApplyCharEncoding(Document* doc, uint32_t encodingId) {
    // Refused before any value is written, so a bad id leaves all three encoding options as they
    // were.
    if (encodingId > EncShiftjis) return false;
    uint32_t in = encodingId;
    uint32_t out = encodingId;
    // Some encodings are split: EncAscii reads as latin1 and writes ascii, while EncWin1252 reads
    // as itself and writes ascii. The rest, such as EncUtf8, use one id for both directions.
    switch (encodingId) {
        case EncAscii: in = EncLatin1; break;
        case EncLatin0:
        case EncMac:
        case EncWin1252:
        case EncIbm858: out = EncAscii; break;
        default: break;
    }
    OptionValue* v = doc->config.values;
    v[OptCharEncoding].v = encodingId;
    v[OptInputEncoding].v = in;
    v[OptOutputEncoding].v = out;
    return true;
}

// ---- Declared tags kept alive for the tree ----------------------------------------------------

void RetireDeclaredTags(Document* doc, uint32_t kind) {
    TagDef* list = DetachDeclaredTags(doc, kind);
    if (list == nullptr) return;
    // The detached list goes in front of the tags already waiting: A, B joined to a retired C
    // gives A, B, C. Overwriting the head without this link would lose C.
    TagDef* last = list;
    while (last->next != nullptr) last = last->next;
    last->next = doc->config.retiredTags;
    doc->config.retiredTags = list;
}

void FreeRetiredTags(Document* doc) {
    TagDef* list = doc->config.retiredTags;
    doc->config.retiredTags = nullptr;
    FreeTagDefList(doc, list);
}

// ---- The option accessors of the library interface ----------------------------------------------
// Each checks its object and id and answers the neutral value otherwise;
// a type that does not fit the accessor is refused the same way.

uint32_t OptionIdForKey(const char* key) {
    const OptionDef* opt = FindOptionByKey(key);
    // N_PLUME_OPTIONS means "not found"; it is one past the last id, so the accessors' range
    // checks refuse it.
    return opt != nullptr ? opt->id : static_cast<uint32_t>(N_PLUME_OPTIONS);
}

OptionIterator FirstOption(Document* doc) { return doc != nullptr ? 1 : -1; }

const OptionDef* NextOption(Document* doc, OptionIterator* iter) {
    if (iter == nullptr) return nullptr;
    if (doc == nullptr) {
        *iter = 0;
        return nullptr;
    }
    return NextOption(iter);
}

const OptionDef* OptionForId(Document* doc, uint32_t id) {
    return doc != nullptr ? OptionById(id) : nullptr;
}

const OptionDef* OptionForKey(Document* doc, const char* key) {
    return doc != nullptr ? FindOptionByKey(key) : nullptr;
}

uint32_t OptionId(const OptionDef* opt) {
    return opt != nullptr ? opt->id : static_cast<uint32_t>(N_PLUME_OPTIONS);
}
const char* OptionKey(const OptionDef* opt) { return opt != nullptr ? opt->name : nullptr; }
int OptionType(const OptionDef* opt) { return opt != nullptr ? static_cast<int>(opt->type) : -1; }
int OptionCategory(const OptionDef* opt) {
    return opt != nullptr ? static_cast<int>(opt->category) : -1;
}
const char* OptionDefaultText(const OptionDef* opt) {
    return opt != nullptr && opt->type == PlumeString ? opt->textDefault : nullptr;
}
long OptionDefaultInt(const OptionDef* opt) {
    if (opt == nullptr || opt->type == PlumeString) return -1;
    return static_cast<long>(opt->intDefault);
}
bool OptionDefaultBool(const OptionDef* opt) {
    // Integer options count too: "wrap" with its default 68 answers true.
    return opt != nullptr && opt->type != PlumeString && opt->intDefault != 0;
}
bool OptionIsReadOnly(const OptionDef* opt) { return opt == nullptr || opt->parser == nullptr; }

OptionIterator FirstPick(const OptionDef* opt) {
    // A null option gives -1, an option without picks 0; NextPick ends at once on either.
    if (opt == nullptr) return -1;
    return opt->picks != nullptr ? 1 : 0;
}

const char* GetOptionText(Document* doc, uint32_t id) {
    if (doc == nullptr || id >= N_PLUME_OPTIONS || option_defs[id].type != PlumeString)
        return nullptr;
    // This is the slot's own string: the caller must not free it, and it becomes invalid once the
    // option is set, reset or restored.
    return doc->config.values[id].p;
}

bool SetOptionText(Document* doc, uint32_t id, const char* text) {
    if (doc == nullptr) return false;
    return SetOptionFromText(doc, id, text);
}

bool SetOptionByKeyText(Document* doc, const char* key, const char* text) {
    if (doc == nullptr || key == nullptr) return false;
    return SetOptionByKey(doc, key, text);
}

uintptr_t GetOptionInt(Document* doc, uint32_t id) {
    if (doc == nullptr || id >= N_PLUME_OPTIONS || option_defs[id].type == PlumeString) return 0;
    return doc->config.values[id].v;
}

bool SetOptionInt(Document* doc, uint32_t id, uintptr_t value) {
    if (doc == nullptr || id >= N_PLUME_OPTIONS || option_defs[id].type != PlumeInteger)
        return false;
    // Without this test the cast would cut off the high bits where uintptr_t is wider, turning
    // 0x100000001 into 1.
    if (value > 0xFFFFFFFFu) return false;  // the option holds 32 bits
    return SetIntValue(doc, id, static_cast<uint32_t>(value));
}

bool GetOptionBool(Document* doc, uint32_t id) {
    if (doc == nullptr || id >= N_PLUME_OPTIONS) return false;
    const OptionDef* opt = &option_defs[id];
    // A yes/no/auto option answers from its stored value too: "no" alone is false.
    if (opt->type == PlumeInteger && opt->parser == ParseAutoBool) return GetAutoBoolValue(doc, id) != AutoNo;
    if (opt->type != PlumeBoolean) return false;
    return GetBoolValue(doc, id);
}

bool SetOptionBool(Document* doc, uint32_t id, bool value) {
    // Yes/no/auto options are of integer type and are refused here, though GetOptionBool reads
    // them; SetOptionInt sets them.
    if (doc == nullptr || id >= N_PLUME_OPTIONS || option_defs[id].type != PlumeBoolean)
        return false;
    return SetBoolValue(doc, id, value);
}

const char* GetOptionCurrentPick(Document* doc, uint32_t id) {
    if (doc == nullptr || id >= N_PLUME_OPTIONS) return nullptr;
    const char* const* picks = option_defs[id].picks;
    if (picks == nullptr) return nullptr;
    uintptr_t v = doc->config.values[id].v;
    uintptr_t i = 0;
    while (picks[i] != nullptr && i < v) ++i;
    return picks[i];
}

int SaveOptionsToFile(Document* doc, const char* path) {
    if (doc == nullptr || path == nullptr) return -22;
    return WriteConfigFile(doc, path);
}

int SaveOptionsToSink(Document* doc, OutputSink* sink) {
    if (doc == nullptr || sink == nullptr) return -22;
    return WriteConfigToSink(doc, sink);
}

bool SnapshotOptions(Document* doc) {
    if (doc == nullptr) return false;
    // Saving also applies the implications, so current values may change.
    SaveSnapshot(doc);
    return true;
}

bool RestoreOptionsFromSnapshot(Document* doc) {
    if (doc == nullptr) return false;
    RestoreSnapshot(doc);
    return true;
}

bool ResetAllOptions(Document* doc) {
    if (doc == nullptr) return false;
    // The snapshot is left alone, so the earlier settings can still be restored from it.
    RestoreAllDefaults(doc);
    return true;
}

bool ResetOption(Document* doc, uint32_t id) {
    if (doc == nullptr) return false;
    return RestoreDefault(doc, id);
}

bool OptionsDifferFromDefault(Document* doc) { return doc != nullptr && DiffersFromDefault(doc); }
bool OptionsDifferFromSnapshot(Document* doc) {
    return doc != nullptr && DiffersFromSnapshot(doc);
}

bool CopyAllOptions(Document* target, Document* source) {
    if (target == nullptr || source == nullptr) return false;
    // Overwrites the target's snapshot as well as its values; the source is only read.
    CopyOptions(target, source);
    return true;
}

}  // namespace plume
