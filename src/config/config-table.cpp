// The option table: one row per option, in id order (the id is the row
// index), and the pick lists of the enumerated options. Every row holds id,
// category, key, type, integer default, value parser, pick list and text
// default (none in every row: an unset text is null).
#include "config/config.h"

namespace plume {

// The position of a word in a pick list is the value stored for it, counted from 0, and the null
// entry ends the list. GetOptionCurrentPick steps from the first word up to the stored value, so
// "no" has to stay at 0 and "yes" at 1: "markup" defaults to 1 and shows "yes", "quiet" defaults
// to 0 and shows "no". Without the closing null, that walk and the one in NextPick would run past
// the array. Reordering the words would also change what the integer defaults in the rows mean.
const char* const YesNoPicks[] = {"no", "yes", nullptr};
// The first two words match YesNoPicks, and "auto" adds the value 2. Rows with this list are of
// integer type and are recognized by their ParseAutoBool parser, so list and parser must be
// changed together. "output-bom", "merge-divs" and "merge-spans" start at 2, which is "auto";
// "indent", "show-body-only" and "html5" start at 0. GetOptionBool counts "auto" as true, because
// it tests only for a value other than AutoNo.
const char* const AutoPicks[] = {"no", "yes", "auto", nullptr};
// "repeated-attributes" defaults to 1, which is "keep-last" here. Swapping the two words without
// changing that default would make the same stored 1 show as "keep-first".
const char* const RepeatPicks[] = {"keep-first", "keep-last", nullptr};
// The row that uses these labels is parsed by ParseNumber, so the option is set as a number and
// the labels serve for display. The digit that opens each label has to equal its position: a
// stored 2 makes GetOptionCurrentPick step over two entries and return "2 (Priority 2 Checks)". A
// stored number above 3 stops at the null and has no current pick.
const char* const AccessPicks[] = {"0 (Plume Classic)", "1 (Priority 1 Checks)",
                                   "2 (Priority 2 Checks)", "3 (Priority 3 Checks)", nullptr};
// The order has to follow the encoding ids, since ApplyCharEncoding stores an id directly and
// GetOptionCurrentPick uses that number as a position. There are 14 words, from "raw" at 0 to
// "shiftjis" at 13. "char-encoding" and "output-encoding" both default to 1, "ascii". A new
// encoding inserted in the middle would shift the names after it, so the ids, both encoding lists
// and the integer defaults must stay in step.
const char* const EncodingPicks[] = {"raw", "ascii", "latin0", "latin1", "utf8",
                                     "iso2022", "mac", "win1252", "ibm858", "utf16le",
                                     "utf16be", "utf16", "big5", "shiftjis", nullptr};
// The first 14 words repeat EncodingPicks in the same order, so one id has the same name for input
// and output; "auto" follows at 14 and is offered for input only. The default 3 is "latin1", which
// together with "ascii" for output is the pair ApplyCharEncoding sets for EncAscii. With 15 words
// this list fills the range NextPick accepts, whose iterator counts from 1 to 15. A sixteenth word
// would never be returned unless that limit is raised too.
const char* const InputEncodingPicks[] = {"raw", "ascii", "latin0", "latin1", "utf8",
                                          "iso2022", "mac", "win1252", "ibm858", "utf16le",
                                          "utf16be", "utf16", "big5", "shiftjis", "auto", nullptr};
// "newline" defaults to 1, so an untouched Document shows "CRLF". The value is a position like any
// other: 0 is "LF" and 2 is "CR".
const char* const NewlinePicks[] = {"LF", "CRLF", "CR", nullptr};
// Two rows share this list. "doctype-mode" stores a position in it, and its default 1 is "auto";
// it has no parser, so OptionIsReadOnly answers true for it. "doctype" is a text option, whose
// slot holds a string and not a position, so there the list only supplies the words that NextPick
// hands out. Changing the order affects the meaning of the "doctype-mode" values.
const char* const DoctypePicks[] = {"omit", "auto", "strict", "transitional", "user", "html5", nullptr};
// "sort-attributes" defaults to 0, "none". ParseSortRule fills the row's parser slot, so a word
// added here needs a matching value from that parser, at the same position.
const char* const SortPicks[] = {"none", "alpha", nullptr};

// clang-format off
const OptionDef option_defs[N_PLUME_OPTIONS + 1] = {
    {OptUnknown, CatMisc, "unknown!", PlumeInteger, 0, nullptr, nullptr, nullptr},
    {OptIndentSpaces, CatPrettyPrint, "indent-spaces", PlumeInteger, 2, ParseNumber, nullptr, nullptr},
    {OptWrap, CatPrettyPrint, "wrap", PlumeInteger, 68, ParseNumber, nullptr, nullptr},
    {OptTabSize, CatPrettyPrint, "tab-size", PlumeInteger, 8, ParseNumber, nullptr, nullptr},
    {OptCharEncoding, CatEncoding, "char-encoding", PlumeInteger, 1, ParseEncodingName, EncodingPicks, nullptr},
    {OptInputEncoding, CatEncoding, "input-encoding", PlumeInteger, 3, ParseEncodingName, InputEncodingPicks, nullptr},
    {OptOutputEncoding, CatEncoding, "output-encoding", PlumeInteger, 1, ParseEncodingName, EncodingPicks, nullptr},
    {OptNewline, CatEncoding, "newline", PlumeInteger, 1, ParseNewlineKind, NewlinePicks, nullptr},
    {OptDoctypeMode, CatMarkup, "doctype-mode", PlumeInteger, 1, nullptr, DoctypePicks, nullptr},
    {OptDoctype, CatMarkup, "doctype", PlumeString, 0, ParseDoctypeValue, DoctypePicks, nullptr},
    {OptRepeatedAttributes, CatMarkup, "repeated-attributes", PlumeInteger, 1, ParseRepeatRule, RepeatPicks, nullptr},
    {OptAltText, CatMarkup, "alt-text", PlumeString, 0, ParseTextValue, nullptr, nullptr},
    {OptSlideStyle, CatMisc, "slide-style", PlumeString, 0, ParseWord, nullptr, nullptr},
    {OptErrorFile, CatMisc, "error-file", PlumeString, 0, ParseTextValue, nullptr, nullptr},
    {OptOutputFile, CatMisc, "output-file", PlumeString, 0, ParseTextValue, nullptr, nullptr},
    {OptWriteBack, CatMisc, "write-back", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptMarkup, CatPrettyPrint, "markup", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptShowWarnings, CatDiagnostics, "show-warnings", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptQuiet, CatMisc, "quiet", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptIndent, CatPrettyPrint, "indent", PlumeInteger, 0, ParseAutoBool, AutoPicks, nullptr},
    {OptHideEndtags, CatMarkup, "hide-endtags", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptInputXml, CatMarkup, "input-xml", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptOutputXml, CatMarkup, "output-xml", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptOutputXhtml, CatMarkup, "output-xhtml", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptOutputHtml, CatMarkup, "output-html", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptAddXmlDecl, CatMarkup, "add-xml-decl", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptUppercaseTags, CatMarkup, "uppercase-tags", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptUppercaseAttributes, CatMarkup, "uppercase-attributes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptBare, CatMarkup, "bare", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptClean, CatMarkup, "clean", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptLogicalEmphasis, CatMarkup, "logical-emphasis", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptDropProprietaryAttributes, CatMarkup, "drop-proprietary-attributes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptDropFontTags, CatMarkup, "drop-font-tags", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptDropEmptyParas, CatMarkup, "drop-empty-paras", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptFixBadComments, CatMarkup, "fix-bad-comments", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptBreakBeforeBr, CatPrettyPrint, "break-before-br", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptSplit, CatPrettyPrint, "split", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptNumericEntities, CatMarkup, "numeric-entities", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptQuoteMarks, CatMarkup, "quote-marks", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptQuoteNbsp, CatMarkup, "quote-nbsp", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptQuoteAmpersand, CatMarkup, "quote-ampersand", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapAttributes, CatPrettyPrint, "wrap-attributes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapScriptLiterals, CatPrettyPrint, "wrap-script-literals", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapSections, CatPrettyPrint, "wrap-sections", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapAsp, CatPrettyPrint, "wrap-asp", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapJste, CatPrettyPrint, "wrap-jste", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptWrapPhp, CatPrettyPrint, "wrap-php", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptFixBackslash, CatMarkup, "fix-backslash", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptIndentAttributes, CatPrettyPrint, "indent-attributes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptAssumeXmlProcins, CatMarkup, "assume-xml-procins", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptAddXmlSpace, CatMarkup, "add-xml-space", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptEncloseText, CatMarkup, "enclose-text", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptEncloseBlockText, CatMarkup, "enclose-block-text", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptKeepTime, CatMisc, "keep-time", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptWord2000, CatMarkup, "word-2000", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptPlumeMark, CatMisc, "plume-mark", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptGnuEmacs, CatMisc, "gnu-emacs", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptGnuEmacsFile, CatMisc, "gnu-emacs-file", PlumeString, 0, ParseTextValue, nullptr, nullptr},
    {OptLiteralAttributes, CatMarkup, "literal-attributes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptShowBodyOnly, CatMarkup, "show-body-only", PlumeInteger, 0, ParseAutoBool, AutoPicks, nullptr},
    {OptFixUri, CatMarkup, "fix-uri", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptLowerLiterals, CatMarkup, "lower-literals", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptHideComments, CatMarkup, "hide-comments", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptIndentCdata, CatMarkup, "indent-cdata", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptForceOutput, CatMisc, "force-output", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptShowErrors, CatDiagnostics, "show-errors", PlumeInteger, 6, ParseNumber, nullptr, nullptr},
    {OptAsciiChars, CatEncoding, "ascii-chars", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptJoinClasses, CatMarkup, "join-classes", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptJoinStyles, CatMarkup, "join-styles", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptEscapeCdata, CatMarkup, "escape-cdata", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptLanguage, CatEncoding, "language", PlumeString, 0, ParseWord, nullptr, nullptr},
    {OptNcr, CatMarkup, "ncr", PlumeBoolean, 1, ParseYesNo, YesNoPicks, nullptr},
    {OptOutputBom, CatEncoding, "output-bom", PlumeInteger, 2, ParseAutoBool, AutoPicks, nullptr},
    {OptReplaceColor, CatMarkup, "replace-color", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptCssPrefix, CatMarkup, "css-prefix", PlumeString, 0, ParseClassPrefix, nullptr, nullptr},
    {OptNewInlineTags, CatMarkup, "new-inline-tags", PlumeString, 0, ParseTagNameList, nullptr, nullptr},
    {OptNewBlocklevelTags, CatMarkup, "new-blocklevel-tags", PlumeString, 0, ParseTagNameList, nullptr, nullptr},
    {OptNewEmptyTags, CatMarkup, "new-empty-tags", PlumeString, 0, ParseTagNameList, nullptr, nullptr},
    {OptNewPreTags, CatMarkup, "new-pre-tags", PlumeString, 0, ParseTagNameList, nullptr, nullptr},
    {OptAccessibilityCheck, CatDiagnostics, "accessibility-check", PlumeInteger, 0, ParseNumber, AccessPicks, nullptr},
    {OptVerticalSpace, CatPrettyPrint, "vertical-space", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptPunctuationWrap, CatPrettyPrint, "punctuation-wrap", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptMergeDivs, CatMarkup, "merge-divs", PlumeInteger, 2, ParseAutoBool, AutoPicks, nullptr},
    {OptDecorateInferredUl, CatMarkup, "decorate-inferred-ul", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptPreserveEntities, CatMarkup, "preserve-entities", PlumeBoolean, 0, ParseYesNo, YesNoPicks, nullptr},
    {OptSortAttributes, CatPrettyPrint, "sort-attributes", PlumeInteger, 0, ParseSortRule, SortPicks, nullptr},
    {OptMergeSpans, CatMarkup, "merge-spans", PlumeInteger, 2, ParseAutoBool, AutoPicks, nullptr},
    {OptHtml5, CatMarkup, "html5", PlumeInteger, 0, ParseAutoBool, AutoPicks, nullptr},
    {N_PLUME_OPTIONS, OptionNoneMark, nullptr, OptionNoneMark, 0, nullptr, nullptr, nullptr},
};
// clang-format on

}  // namespace plume
