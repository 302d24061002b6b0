// The constant tables of the accessibility checks: which check raises which
// code at which priority level, which checks each element gets, and the
// file-name and colour tables the checks compare with.
#include "access/access.h"

#include <plume/tags.h>

#include "base/strings.h"

namespace plume {

// Code, the check that raises it, and the priority level it needs; in the
// order of the checks. 1050 appears twice: a table without content is a
// priority 3 finding, a data table without headers a priority 1 finding.
// Ascii art is detected from priority 1 on, but its finding (1024) is a
// priority 2 one.
const AccessCodeLevel AccessCodeLevels[] = {
    {1001, AccessCheckImage,              1},
    {1002, AccessCheckImage,              1},
    {1003, AccessCheckImage,              1},
    {1004, AccessCheckImage,              1},
    {1005, AccessCheckImage,              1},
    {1008, AccessCheckImage,              1},
    {1009, AccessCheckImage,              1},
    {1010, AccessCheckImage,              1},
    {1025, AccessCheckImage,              1},
    {1092, AccessCheckImage,              1},
    {1012, AccessCheckImageButton,        1},
    {1013, AccessCheckApplet,             1},
    {1014, AccessCheckObject,             1},
    {1015, AccessCheckSound,              1},
    {1016, AccessCheckSound,              1},
    {1017, AccessCheckSound,              1},
    {1018, AccessCheckSound,              1},
    {1019, AccessCheckSound,              1},
    {1020, AccessCheckSound,              1},
    {1026, AccessCheckMultimedia,         1},
    {1021, AccessCheckFrame,              1},
    {1116, AccessCheckFrame,              1},
    {1117, AccessCheckFrame,              1},
    {1118, AccessCheckFrame,              1},
    {1068, AccessCheckFrameSource,        1},
    {1022, AccessCheckArea,               1},
    {1023, AccessCheckScript,             1},
    {1024, AccessCheckAsciiArt,           2},
    {1131, AccessCheckSkipLink,           3},
    {1027, AccessCheckClientMap,          3},
    {1028, AccessCheckColourUse,          1},
    {1029, AccessCheckColourUse,          1},
    {1030, AccessCheckColourUse,          1},
    {1031, AccessCheckColourUse,          1},
    {1032, AccessCheckColourUse,          1},
    {1033, AccessCheckColourContrast,     3},
    {1034, AccessCheckColourContrast,     3},
    {1035, AccessCheckColourContrast,     3},
    {1036, AccessCheckColourContrast,     3},
    {1037, AccessCheckDocType,            2},
    {1038, AccessCheckStyleSheets,        2},
    {1039, AccessCheckHeading,            2},
    {1043, AccessCheckHeading,            2},
    {1040, AccessCheckEmphasis,           2},
    {1041, AccessCheckEmphasis,           2},
    {1042, AccessCheckEmphasis,           2},
    {1044, AccessCheckList,               2},
    {1045, AccessCheckList,               2},
    {1046, AccessCheckList,               2},
    {1048, AccessCheckLanguage,           3},
    {1049, AccessCheckLanguage,           3},
    {1050, AccessCheckTableContent,       3},
    {1050, AccessCheckTableHeaders,       1},
    {1051, AccessCheckTableHeaders,       1},
    {1052, AccessCheckTableHeaders,       1},
    {1053, AccessCheckTableSpans,         1},
    {1054, AccessCheckTableSpans,         1},
    {1055, AccessCheckTableLayout,        2},
    {1056, AccessCheckTableLayout,        2},
    {1061, AccessCheckTableLayout,        2},
    {1057, AccessCheckTableSummary,       3},
    {1058, AccessCheckTableSummary,       3},
    {1059, AccessCheckTableSummary,       3},
    {1060, AccessCheckTableSummary,       3},
    {1062, AccessCheckHeaderCell,         3},
    {1063, AccessCheckHeaderCell,         3},
    {1064, AccessCheckHeaderCell,         3},
    {1065, AccessCheckStyleLink,          1},
    {1066, AccessCheckStyleElement,       1},
    {1067, AccessCheckStyleAttribute,     1},
    {1069, AccessCheckTextEquivalents,    1},
    {1070, AccessCheckTextEquivalents,    1},
    {1071, AccessCheckTextEquivalents,    1},
    {1072, AccessCheckObjectsTesting,     1},
    {1073, AccessCheckObjectsTesting,     1},
    {1074, AccessCheckObjectsTesting,     1},
    {1075, AccessCheckObjectsTesting,     1},
    {1088, AccessCheckObjectsAccessible,  1},
    {1089, AccessCheckObjectsAccessible,  1},
    {1090, AccessCheckObjectsAccessible,  1},
    {1091, AccessCheckObjectsAccessible,  1},
    {1080, AccessCheckFlicker,            1},
    {1081, AccessCheckFlicker,            1},
    {1082, AccessCheckFlicker,            1},
    {1083, AccessCheckFlicker,            1},
    {1084, AccessCheckFlicker,            1},
    {1076, AccessCheckFrameset,           1},
    {1077, AccessCheckFrameset,           1},
    {1078, AccessCheckFrameset,           1},
    {1079, AccessCheckFrameset,           1},
    {1085, AccessCheckBlink,              2},
    {1086, AccessCheckMetadata,           2},
    {1087, AccessCheckMetadata,           2},
    {1128, AccessCheckMetadata,           2},
    {1130, AccessCheckMetadata,           2},
    {1093, AccessCheckKeyboard,           2},
    {1094, AccessCheckKeyboard,           2},
    {1095, AccessCheckKeyboard,           2},
    {1096, AccessCheckKeyboard,           2},
    {1097, AccessCheckKeyboard,           2},
    {1098, AccessCheckKeyboard,           2},
    {1099, AccessCheckTarget,             2},
    {1100, AccessCheckTarget,             2},
    {1106, AccessCheckDeprecated,         2},
    {1107, AccessCheckDeprecated,         2},
    {1108, AccessCheckDeprecated,         2},
    {1109, AccessCheckDeprecated,         2},
    {1110, AccessCheckDeprecated,         2},
    {1111, AccessCheckDeprecated,         2},
    {1112, AccessCheckDeprecated,         2},
    {1113, AccessCheckDeprecated,         2},
    {1114, AccessCheckDeprecated,         2},
    {1115, AccessCheckDeprecated,         2},
    {1119, AccessCheckLabel,              2},
    {1120, AccessCheckLabel,              2},
    {1121, AccessCheckLabel,              2},
    {1122, AccessCheckLinkText,           2},
    {1123, AccessCheckLinkText,           2},
    {1124, AccessCheckLinkText,           2},
    {1125, AccessCheckLinkText,           2},
};
// The count is taken from the array itself, so adding or removing a row needs no second edit. It
// counts rows, not distinct codes. Because 1050 has two rows with different levels, a search by
// code alone would stop at the first of them; the code and the check together identify a row.
const size_t AccessCodeLevelCount = sizeof AccessCodeLevels / sizeof AccessCodeLevels[0];

// The checks of each element, in the order they run.
const AccessDispatchRow AccessDispatchRows[] = {
    {TagBody,     {AccessColourContrast}},
    {TagHead,     {AccessMetadata}},
    {TagA,        {AccessAnchor}},
    {TagImg,      {AccessFlicker, AccessColourUse, AccessImage}},
    {TagMap,      {AccessClientMap}},
    {TagArea,     {AccessArea}},
    {TagApplet,   {AccessDeprecated, AccessObjectsTesting, AccessTextEquivalents, AccessObjectsAccessible, AccessFlicker, AccessColourUse, AccessApplet}},
    {TagObject,   {AccessObjectsTesting, AccessTextEquivalents, AccessObjectsAccessible, AccessFlicker, AccessColourUse, AccessObject}},
    {TagFrame,    {AccessFrame}},
    {TagIframe,   {AccessIframe}},
    {TagScript,   {AccessTextEquivalents, AccessObjectsTesting, AccessObjectsAccessible, AccessFlicker, AccessColourUse, AccessScript}},
    {TagTable,    {AccessColourContrast, AccessTable}},
    {TagPre,      {AccessAsciiArt}},
    {TagXmp,      {AccessAsciiArt}},
    {TagLabel,    {AccessLabel}},
    {TagInput,    {AccessColourUse, AccessInputId, AccessImageButton}},
    {TagFrameset, {AccessFrameset}},
    {TagH1,       {AccessHeading}},
    {TagH2,       {AccessHeading}},
    {TagH3,       {AccessHeading}},
    {TagH4,       {AccessHeading}},
    {TagH5,       {AccessHeading}},
    {TagH6,       {AccessHeading}},
    {TagP,        {AccessParagraphEmphasis}},
    {TagHtml,     {AccessLanguage}},
    {TagBlink,    {AccessBlink}},
    {TagMarquee,  {AccessMarquee}},
    {TagLink,     {AccessStyleSheetLink}},
    {TagStyle,    {AccessColourContrast, AccessStyleElement}},
    {TagEmbed,    {AccessEmbed, AccessObjectsTesting, AccessObjectsAccessible, AccessFlicker}},
    {TagBasefont, {AccessDeprecated}},
    {TagCenter,   {AccessDeprecated}},
    {TagIsindex,  {AccessDeprecated}},
    {TagU,        {AccessDeprecated}},
    {TagFont,     {AccessDeprecated}},
    {TagDir,      {AccessDeprecated}},
    {TagS,        {AccessDeprecated}},
    {TagStrike,   {AccessDeprecated}},
    {TagMenu,     {AccessDeprecated}},
    {TagTh,       {AccessHeaderCell}},
    {TagLi,       {AccessListUsage}},
    {TagOl,       {AccessListUsage}},
    {TagUl,       {AccessListUsage}},
};
// This counts elements, not checks. The applet row is the longest with seven checks, so the row
// type must have room for at least that many. A check may serve several elements: AccessFlicker
// stands in five rows and picks its code from the tag, so putting it in a new row also needs a new
// case in its switch.
const size_t AccessDispatchRowCount = sizeof AccessDispatchRows / sizeof AccessDispatchRows[0];

// The rows are in no sorted order, so the search is linear and stops at the first match. Each tag
// must therefore keep to a single row: the checks in a second row for the same tag would not be
// found. To give an element another check, extend its existing row.
const AccessDispatchRow* FindAccessDispatchRow(uint32_t tagId) {
    // The loop variable must stay a reference. With a copy, the returned address would point to a
    // local that is gone after the return. As it stands, the result points into the constant
    // table, remains valid for the whole run and must not be freed.
    for (const AccessDispatchRow& row : AccessDispatchRows)
        if (row.tagId == tagId) return &row;
    // Null means that the element has no checks of its own, as for a td, so a caller has to test
    // the result before using it.
    return nullptr;
}

// ---- File names ----------------------------------------------------------------------

const char* const AccessImageExtensions[] = {
    ".jpg",
    ".gif",
    ".tif",
    ".pct",
    ".pic",
    ".iff",
    ".dib",
    ".tga",
    ".pcx",
    ".png",
    ".jpeg",
    ".tiff",
    ".bmp",
};
// These extensions are compared with the end of an image's alt text, not with its src: AccessImage
// raises 1002 when the alternative text looks like a picture's file name. The entries carry the
// leading dot because the extensions compared with them carry it too.
const size_t AccessImageExtensionCount = sizeof AccessImageExtensions / sizeof AccessImageExtensions[0];

// These are what a frame or an inline frame may show as its source. An extension outside the list,
// such as ".txt", raises 1068, and so does a visible source with an empty extension. ".smil" also
// stands in the multimedia list, so "show.smil" is accepted as a frame source but draws 1026 as
// the target of a link.
const char* const AccessPageExtensions[] = {
    ".htm",
    ".html",
    ".shtm",
    ".shtml",
    ".cfm",
    ".cfml",
    ".asp",
    ".cgi",
    ".pl",
    ".smil",
};
// IsListedExtension receives its table as a plain pointer, which no longer carries the length, so
// this count has to be passed along with it and must belong to the same table.
const size_t AccessPageExtensionCount = sizeof AccessPageExtensions / sizeof AccessPageExtensions[0];

// Each format has a code of its own, and each of these codes also needs a row under
// AccessCheckSound in the code table. AccessAnchor looks up extensions of one to five characters,
// dot included, and ".aiff" already uses all five. A longer entry would need that limit raised as
// well.
const AccessSoundExtension AccessSoundExtensions[] = {
    {".wav",  1015},
    {".au",   1016},
    {".aiff", 1017},
    {".snd",  1018},
    {".ra",   1019},
    {".rm",   1020},
};
// SoundExtensionCode loops over the array directly and does not use this count.
const size_t AccessSoundExtensionCount = sizeof AccessSoundExtensions / sizeof AccessSoundExtensions[0];

// Links and embeds that name one of these files get 1026, whatever the format. The list shares no
// entry with the sound table. An extension put in both would draw 1026 on a link and, when no
// transcript follows, a sound code as well.
const char* const AccessMultimediaExtensions[] = {
    ".mpg",
    ".mov",
    ".asx",
    ".avi",
    ".ivf",
    ".m1v",
    ".mmm",
    ".mp2v",
    ".mpa",
    ".mpe",
    ".mpeg",
    ".ram",
    ".smi",
    ".smil",
    ".swf",
    ".wm",
    ".wma",
    ".wmv",
};
// The order of the entries does not matter, since the lookup compares whole extensions: ".mpe"
// does not match ".mpeg", and both are listed.
const size_t AccessMultimediaExtensionCount =
    sizeof AccessMultimediaExtensions / sizeof AccessMultimediaExtensions[0];

// The table must hold at least count entries, none of them null. Case is ignored, so ".GIF"
// matches ".gif", but the whole extension has to agree, including the dot.
bool IsListedExtension(const char* extension, const char* const* table, size_t count) {
    // A missing or empty extension is not in any list. AccessEmbed depends on this for embeds
    // without a visible src, and IsPageFile for sources without an extension.
    if (extension == nullptr || *extension == '\0') return false;
    for (size_t i = 0; i < count; ++i)
        if (CompareTextNoCase(extension, table[i]) == 0) return true;
    // This is also the result for a count of zero, when the loop does not run.
    return false;
}

// The result is the finding code itself, ready to be raised, and 0 stands for an extension that is
// not a sound. No row may therefore use 0 as its code. ".AU" gives 1016, while ".ram" gives 0
// because it is not equal to ".ra".
uint32_t SoundExtensionCode(const char* extension) {
    // The null test must come first, since the second test reads the first character.
    if (extension == nullptr || *extension == '\0') return 0;
    for (const AccessSoundExtension& row : AccessSoundExtensions)
        if (CompareTextNoCase(extension, row.extension) == 0) return row.code;
    return 0;
}

// ---- Colours of the contrast check -------------------------------------------------------

const AccessColour AccessColours[] = {
    {"black",   0,   0,   0},
    {"silver",  128, 128, 128},
    {"grey",    192, 192, 192},
    {"white",   255, 255, 255},
    {"maroon",  192, 0,   0},
    {"red",     255, 0,   0},
    {"purple",  128, 0,   128},
    {"fuchsia", 255, 0,   255},
    {"green",   0,   128, 0},
    {"lime",    0,   255, 0},
    {"olive",   128, 128, 0},
    {"yellow",  255, 255, 0},
    {"navy",    0,   0,   128},
    {"blue",    0,   0,   255},
    {"teal",    0,   128, 128},
    {"aqua",    0,   255, 255},
};
// The rows are not sorted by name, so a lookup cannot use a binary search. Each row gives a name
// and three components from 0 to 255.
const size_t AccessColourCount = sizeof AccessColours / sizeof AccessColours[0];

}  // namespace plume
