// Options: ids, value types, categories, pick lists and the configuration
// file entry points.
//
// Every behaviour switch of the library is an option, named in configuration
// files and through the interface by its key ("indent-spaces"); the code names
// it by its id (OptIndentSpaces). Row 0 ("unknown!") is a placeholder, so the
// 92 real options have the ids 1 to 92; N_PLUME_OPTIONS (93) stands for "no
// option". The accessors that read, set, reset, snapshot and copy option values
// by id or key are declared in <plume/query.h> (GetOptionInt, SetOptionInt,
// GetOptionBool, SetOptionBool, GetOptionText, SetOptionText,
// SetOptionByKeyText, OptionIdForKey, ResetOption, ...); an id of 93 or more
// is refused there with the neutral result.
#pragma once
#include <plume/export.h>
#include <cstdint>
#include <plume/query.h>

namespace plume {

struct Document;

// Option ids, in table order (the id is the row index).
enum PlumeOptionId : uint32_t {
    OptUnknown = 0,
    OptIndentSpaces = 1,
    OptWrap = 2,
    OptTabSize = 3,
    OptCharEncoding = 4,
    OptInputEncoding = 5,
    OptOutputEncoding = 6,
    OptNewline = 7,
    OptDoctypeMode = 8,
    OptDoctype = 9,
    OptRepeatedAttributes = 10,
    OptAltText = 11,
    OptSlideStyle = 12,
    OptErrorFile = 13,
    OptOutputFile = 14,
    OptWriteBack = 15,
    OptMarkup = 16,
    OptShowWarnings = 17,
    OptQuiet = 18,
    OptIndent = 19,
    OptHideEndtags = 20,
    OptInputXml = 21,
    OptOutputXml = 22,
    OptOutputXhtml = 23,
    OptOutputHtml = 24,
    OptAddXmlDecl = 25,
    OptUppercaseTags = 26,
    OptUppercaseAttributes = 27,
    OptBare = 28,
    OptClean = 29,
    OptLogicalEmphasis = 30,
    OptDropProprietaryAttributes = 31,
    OptDropFontTags = 32,
    OptDropEmptyParas = 33,
    OptFixBadComments = 34,
    OptBreakBeforeBr = 35,
    OptSplit = 36,
    OptNumericEntities = 37,
    OptQuoteMarks = 38,
    OptQuoteNbsp = 39,
    OptQuoteAmpersand = 40,
    OptWrapAttributes = 41,
    OptWrapScriptLiterals = 42,
    OptWrapSections = 43,
    OptWrapAsp = 44,
    OptWrapJste = 45,
    OptWrapPhp = 46,
    OptFixBackslash = 47,
    OptIndentAttributes = 48,
    OptAssumeXmlProcins = 49,
    OptAddXmlSpace = 50,
    OptEncloseText = 51,
    OptEncloseBlockText = 52,
    OptKeepTime = 53,
    OptWord2000 = 54,
    OptPlumeMark = 55,
    OptGnuEmacs = 56,
    OptGnuEmacsFile = 57,
    OptLiteralAttributes = 58,
    OptShowBodyOnly = 59,
    OptFixUri = 60,
    OptLowerLiterals = 61,
    OptHideComments = 62,
    OptIndentCdata = 63,
    OptForceOutput = 64,
    OptShowErrors = 65,
    OptAsciiChars = 66,
    OptJoinClasses = 67,
    OptJoinStyles = 68,
    OptEscapeCdata = 69,
    OptLanguage = 70,
    OptNcr = 71,
    OptOutputBom = 72,
    OptReplaceColor = 73,
    OptCssPrefix = 74,
    OptNewInlineTags = 75,
    OptNewBlocklevelTags = 76,
    OptNewEmptyTags = 77,
    OptNewPreTags = 78,
    OptAccessibilityCheck = 79,
    OptVerticalSpace = 80,
    OptPunctuationWrap = 81,
    OptMergeDivs = 82,
    OptDecorateInferredUl = 83,
    OptPreserveEntities = 84,
    OptSortAttributes = 85,
    OptMergeSpans = 86,
    OptHtml5 = 87,
    OptBrowserRawText = 88,
    OptKeepTabs = 89,
    OptKeepDrawnEmpty = 90,
    OptBrowserTree = 91,
    OptKeepInlineSpaces = 92,
    N_PLUME_OPTIONS = 93,
};

// Value types. Booleans store 0 (no) or 1 (yes); the yes/no/auto options
// ("indent", "show-body-only", "output-bom", "merge-divs", "merge-spans",
// "html5") are
// integers 0 no, 1 yes, 2 auto.
enum PlumeOptionType : uint32_t {
    PlumeString = 0,
    PlumeInteger = 1,
    PlumeBoolean = 2,
};

// Groups options for listing and documentation.
enum PlumeConfigCategory : uint32_t {
    CatMarkup = 0,
    CatDiagnostics = 1,
    CatPrettyPrint = 2,
    CatEncoding = 3,
    CatMisc = 4,
};

// Values of the enumerated integer options.
enum PlumeAutoBool : uint32_t { AutoNo = 0, AutoYes = 1, AutoAuto = 2 };
enum PlumeDoctypeMode : uint32_t {
    DoctypeOmit = 0,
    DoctypeAuto = 1,
    DoctypeStrict = 2,
    DoctypeLoose = 3,   // "transitional"
    DoctypeUser = 4,    // "doctype" holds the public identifier
    DoctypeHtml5 = 5,   // <!DOCTYPE html>
    DoctypeKeep = 6,    // the DOCTYPE read, as written; none when none was read
};
enum PlumeRepeatRule : uint32_t { KeepFirst = 0, KeepLast = 1 };
enum PlumeSortRule : uint32_t { SortNone = 0, SortAlpha = 1 };

// Pick lists: each option with enumerated values names one; the stored value
// is the index of its word. Each list ends with a null entry.
extern PLUME_API const char* const YesNoPicks[];    // "no", "yes"
extern PLUME_API const char* const AutoPicks[];     // "no", "yes", "auto"
extern PLUME_API const char* const RepeatPicks[];   // "keep-first", "keep-last"
extern PLUME_API const char* const AccessPicks[];   // "0 (Plume Classic)" ... "3 (Priority 3 Checks)"
extern PLUME_API const char* const EncodingPicks[]; // "raw" ... "shiftjis" (encoding ids 0-13)
extern PLUME_API const char* const InputEncodingPicks[]; // the same and "auto" (EncodingAuto)
extern PLUME_API const char* const NewlinePicks[];  // "LF", "CRLF", "CR"
extern PLUME_API const char* const DoctypePicks[];  // "omit", "auto", "strict", "transitional", "user", "html5", "keep"
extern PLUME_API const char* const SortPicks[];     // "none", "alpha"

// Reads a configuration file ("key: value" lines) in the "ascii" encoding, or
// in the named encoding. -1 when the file cannot be opened or the encoding
// name is refused, 1 when reading it raised a Config report, 0 otherwise;
// -22 for an absent Document. A leading "~/" in the path is replaced by the
// value of "HOME".
PLUME_API int LoadConfig(Document* doc, const char* path);
PLUME_API int LoadConfigEnc(Document* doc, const char* path, const char* encoding);

}  // namespace plume
