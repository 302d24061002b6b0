// Accessibility checks at three priority levels, run once per parse on the
// tree as parsed (before anything is implied or cleaned), when
// "accessibility-check" is 1, 2 or 3. The checks only look: they never
// change the tree. Each finding is an Access report (codes 1001-1131),
// positioned at the element examined.
//
// access.cpp: the driver, the per-element dispatch, the level gates and the
// shared text operations. access-checks*.cpp: the element checks, by family.
// access-table.cpp: which check raises which code at which level, the
// dispatch rows, and the file-name and colour tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/forward.h"
#include "base/state.h"

namespace plume {

// The frameset parser sets this accessFlags bit when it discards an anchor
// met directly inside a frameset; the frameset check reports it and clears it.
inline constexpr uint32_t AccessAnchorInFrameset = 0x40;

// ---- Driver and dispatch ----------------------------------------------------------
// The whole run: state reset, heading, whole-tree checks, then CheckNodeAccess
// on the root. The document parser calls it when "accessibility-check" is not 0.
void RunAccessibilityChecks(Document* doc);
// The checks of the node's element, then of every node below it, in tree
// order (no recursion: the walk follows the links).
void CheckNodeAccess(Document* doc, Node* node);
// Frees what a run allocated in the state.
void ReleaseAccessState(Document* doc);

// ---- Level gates ----------------------------------------------------------------
// A stored level above 3 opens no gate.
bool AtLevel1(Document* doc);
bool AtLevel2(Document* doc);
bool AtLevel3(Document* doc);
bool AtAccessLevel(Document* doc, uint32_t level);   // level 1, 2 or 3

// ---- Text and value operations ----------------------------------------------------
// Absent, empty or only white space.
bool IsWhiteText(const char* text);
// The attribute exists and its value is not blank.
bool HasVisibleValue(const AttrValue* attr);
// At most 127 bytes of the node's text range, in the state's nodeText; the
// empty text for an absent node. Valid until the next call.
const char* AccessNodeText(Document* doc, const Node* node);
// From the last "." after the first character to the end, cut to 19 bytes,
// into `extension` (AccessExtensionSize bytes); empty when a "/" or "\"
// comes first or there is no such ".".
const char* FileExtension(const char* text, char* extension);
// The decimal prefix of a value (leading white space, optional sign,
// digits); 0 for an absent value or no digits; saturates at the int32 range.
int32_t AccessNumber(const char* value);
// A node that has no TagDef (in practice a text node).
bool IsTextChild(const Node* node);
// The node is a text child whose text is not blank.
bool IsVisibleTextChild(Document* doc, const Node* node);
// First attribute with that id, or null.
AttrValue* AccessAttr(const Node* node, uint32_t attrId);
// The node's tag id; TagUnknown for a node without TagDef.
uint32_t AccessTagId(const Node* node);
// The node is an element (start or empty-element tag) with that tag id.
bool IsAccessElement(const Node* node, uint32_t tagId);
// The attribute's id; AttrUnknown for an attribute the dictionary lacks.
uint32_t AccessAttrId(const AttrValue* attr);
// The node after `node` in tree order within the subtree of `top`, or null.
Node* NextAccessNode(Node* node, Node* top);

// ---- The code-to-level table ------------------------------------------------------
// The checks of the table of codes; a code can be raised by two checks at two
// levels (1050: a table without content, and the header scans).
enum AccessCheckId : uint32_t {
    AccessCheckImage = 0,        // img: alt, long description, d-link, ismap
    AccessCheckImageButton,      // input of type image
    AccessCheckApplet,
    AccessCheckObject,
    AccessCheckSound,            // anchor to a sound file
    AccessCheckMultimedia,       // anchor or embed of a multimedia file
    AccessCheckFrame,
    AccessCheckFrameSource,      // frame or iframe src
    AccessCheckArea,
    AccessCheckScript,
    AccessCheckAsciiArt,
    AccessCheckSkipLink,
    AccessCheckClientMap,
    AccessCheckColourUse,
    AccessCheckColourContrast,
    AccessCheckDocType,
    AccessCheckStyleSheets,
    AccessCheckHeading,
    AccessCheckEmphasis,
    AccessCheckList,
    AccessCheckLanguage,
    AccessCheckTableContent,
    AccessCheckTableHeaders,
    AccessCheckTableSpans,
    AccessCheckTableLayout,
    AccessCheckTableSummary,
    AccessCheckHeaderCell,
    AccessCheckStyleLink,
    AccessCheckStyleElement,
    AccessCheckStyleAttribute,
    AccessCheckTextEquivalents,
    AccessCheckObjectsTesting,
    AccessCheckObjectsAccessible,
    AccessCheckFlicker,
    AccessCheckFrameset,
    AccessCheckBlink,
    AccessCheckMetadata,
    AccessCheckKeyboard,
    AccessCheckTarget,
    AccessCheckDeprecated,
    AccessCheckLabel,
    AccessCheckLinkText,
    AccessCheckCount
};

struct AccessCodeLevel {
    uint32_t code;
    AccessCheckId check;
    uint32_t level;   // 1, 2 or 3: the gate the finding needs
};
extern const AccessCodeLevel AccessCodeLevels[];
extern const size_t AccessCodeLevelCount;

// The row of that code and check, or null.
const AccessCodeLevel* FindAccessCodeLevel(uint32_t code, AccessCheckId check);
// Reports the code at the node when its gate is open; answers whether it did.
bool RaiseAccessFinding(Document* doc, Node* node, AccessCheckId check, uint32_t code);

// ---- Dispatch rows -----------------------------------------------------------------
using AccessCheckFn = void (*)(Document* doc, Node* node);
inline constexpr size_t AccessChecksPerElement = 7;
struct AccessDispatchRow {
    uint32_t tagId;
    AccessCheckFn checks[AccessChecksPerElement];   // in order; the rest null
};
extern const AccessDispatchRow AccessDispatchRows[];
extern const size_t AccessDispatchRowCount;
const AccessDispatchRow* FindAccessDispatchRow(uint32_t tagId);

// ---- File-name and colour tables ----------------------------------------------------
extern const char* const AccessImageExtensions[];       // ".jpg" ... ".bmp"
extern const size_t AccessImageExtensionCount;
extern const char* const AccessPageExtensions[];        // ".htm" ... ".smil"
extern const size_t AccessPageExtensionCount;
struct AccessSoundExtension {
    const char* extension;
    uint32_t code;
};
extern const AccessSoundExtension AccessSoundExtensions[];   // ".wav" 1015 ... ".rm" 1020
extern const size_t AccessSoundExtensionCount;
extern const char* const AccessMultimediaExtensions[];  // ".mpg" ... ".wmv"
extern const size_t AccessMultimediaExtensionCount;
struct AccessColour {
    const char* name;
    uint8_t red, green, blue;
};
extern const AccessColour AccessColours[];
extern const size_t AccessColourCount;

// Whether the extension is one of the table's (ASCII case ignored).
bool IsListedExtension(const char* extension, const char* const* table, size_t count);
// The code of a sound-file extension, or 0.
uint32_t SoundExtensionCode(const char* extension);

// ---- Element checks (access-checks*.cpp), as the dispatch rows name them ------------
// Images, maps, links, programmatic objects, frames.
void AccessColourUse(Document* doc, Node* node);
void AccessFlicker(Document* doc, Node* node);
void AccessImage(Document* doc, Node* node);
void AccessImageButton(Document* doc, Node* node);
void AccessArea(Document* doc, Node* node);
void AccessClientMap(Document* doc, Node* node);
void AccessAnchor(Document* doc, Node* node);
void AccessTextEquivalents(Document* doc, Node* node);
void AccessObjectsTesting(Document* doc, Node* node);
void AccessObjectsAccessible(Document* doc, Node* node);
void AccessApplet(Document* doc, Node* node);
void AccessObject(Document* doc, Node* node);
void AccessScript(Document* doc, Node* node);
void AccessEmbed(Document* doc, Node* node);
void AccessFrameset(Document* doc, Node* node);
void AccessFrame(Document* doc, Node* node);
void AccessIframe(Document* doc, Node* node);
// Tables and forms.
void AccessHeaderCell(Document* doc, Node* node);
void AccessTable(Document* doc, Node* node);
void AccessLabel(Document* doc, Node* node);
void AccessInputId(Document* doc, Node* node);
// Text structure.
void AccessHeading(Document* doc, Node* node);
void AccessParagraphEmphasis(Document* doc, Node* node);
void AccessListUsage(Document* doc, Node* node);
void AccessAsciiArt(Document* doc, Node* node);
void AccessBlink(Document* doc, Node* node);
void AccessMarquee(Document* doc, Node* node);
void AccessDeprecated(Document* doc, Node* node);
// Document level.
void AccessLanguage(Document* doc, Node* node);
void AccessMetadata(Document* doc, Node* node);
void AccessStyleSheetLink(Document* doc, Node* node);
void AccessStyleElement(Document* doc, Node* node);
void AccessColourContrast(Document* doc, Node* node);
void AccessKeyboardEvents(Document* doc, Node* node);

// Reads a colour value: a colour-table name containing it, or "#" and six
// hexadecimal digits. Answers whether it is a colour.
bool ReadAccessColour(const char* value, uint8_t rgb[3]);
// Enough brightness and colour difference between the two colours.
bool HasSufficientContrast(const uint8_t a[3], const uint8_t b[3]);

}  // namespace plume
