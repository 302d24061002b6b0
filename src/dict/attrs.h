// Attribute dictionary: attribute ids, AttrDef, the per-element
// attribute-version rows, the per-Document AttrDictionary block (name hash and
// anchors), the operations on an element's attribute list, and the value
// checkers that the AttrTable names. (Table: attrs-table.cpp; version rows:
// attrs-versions.cpp, generated; operations: attrs.cpp; value checkers:
// attrs-check.cpp.)
#pragma once
#include "base/forward.h"
#include "base/state.h"
#include "dict/node.h"
#include "dict/tags.h"

namespace plume {

// Attribute ids: the row index of the attribute in AttrTable. The name AttrId
// belongs to the enumerator of the "id" attribute, so the type of an
// attribute id is AttrIdType, a plain 32-bit number. The "value" and
// "version" attributes are AttrValueAttr and AttrVersionAttr, since AttrValue
// and AttrVersion name records.
using AttrIdType = uint32_t;
enum : uint32_t {
    AttrUnknown = 0,
    AttrAbbr = 1,
    AttrAccept = 2,
    AttrAcceptCharset = 3,
    AttrAccesskey = 4,
    AttrAction = 5,
    AttrAddDate = 6,
    AttrAlign = 7,
    AttrAlink = 8,
    AttrAlt = 9,
    AttrArchive = 10,
    AttrAxis = 11,
    AttrBackground = 12,
    AttrBgcolor = 13,
    AttrBgproperties = 14,
    AttrBorder = 15,
    AttrBordercolor = 16,
    AttrBottommargin = 17,
    AttrCellpadding = 18,
    AttrCellspacing = 19,
    AttrChar = 20,
    AttrCharoff = 21,
    AttrCharset = 22,
    AttrChecked = 23,
    AttrCite = 24,
    AttrClass = 25,
    AttrClassid = 26,
    AttrClear = 27,
    AttrCode = 28,
    AttrCodebase = 29,
    AttrCodetype = 30,
    AttrColor = 31,
    AttrCols = 32,
    AttrColspan = 33,
    AttrCompact = 34,
    AttrContent = 35,
    AttrCoords = 36,
    AttrData = 37,
    AttrDatafld = 38,
    AttrDataformatas = 39,
    AttrDatapagesize = 40,
    AttrDatasrc = 41,
    AttrDatetime = 42,
    AttrDeclare = 43,
    AttrDefer = 44,
    AttrDir = 45,
    AttrDisabled = 46,
    AttrEncoding = 47,
    AttrEnctype = 48,
    AttrFace = 49,
    AttrFor = 50,
    AttrFrame = 51,
    AttrFrameborder = 52,
    AttrFramespacing = 53,
    AttrGridx = 54,
    AttrGridy = 55,
    AttrHeaders = 56,
    AttrHeight = 57,
    AttrHref = 58,
    AttrHreflang = 59,
    AttrHspace = 60,
    AttrHttpEquiv = 61,
    AttrId = 62,
    AttrIsmap = 63,
    AttrLabel = 64,
    AttrLang = 65,
    AttrLanguage = 66,
    AttrLastModified = 67,
    AttrLastVisit = 68,
    AttrLeftmargin = 69,
    AttrLink = 70,
    AttrLongdesc = 71,
    AttrLowsrc = 72,
    AttrMarginheight = 73,
    AttrMarginwidth = 74,
    AttrMaxlength = 75,
    AttrMedia = 76,
    AttrMethod = 77,
    AttrMultiple = 78,
    AttrName = 79,
    AttrNohref = 80,
    AttrNoresize = 81,
    AttrNoshade = 82,
    AttrNowrap = 83,
    AttrObject = 84,
    AttrOnafterupdate = 85,
    AttrOnbeforeunload = 86,
    AttrOnbeforeupdate = 87,
    AttrOnblur = 88,
    AttrOnchange = 89,
    AttrOnclick = 90,
    AttrOndataavailable = 91,
    AttrOndatasetchanged = 92,
    AttrOndatasetcomplete = 93,
    AttrOndblclick = 94,
    AttrOnerrorupdate = 95,
    AttrOnfocus = 96,
    AttrOnkeydown = 97,
    AttrOnkeypress = 98,
    AttrOnkeyup = 99,
    AttrOnload = 100,
    AttrOnmousedown = 101,
    AttrOnmousemove = 102,
    AttrOnmouseout = 103,
    AttrOnmouseover = 104,
    AttrOnmouseup = 105,
    AttrOnreset = 106,
    AttrOnrowenter = 107,
    AttrOnrowexit = 108,
    AttrOnselect = 109,
    AttrOnsubmit = 110,
    AttrOnunload = 111,
    AttrProfile = 112,
    AttrPrompt = 113,
    AttrRbspan = 114,
    AttrReadonly = 115,
    AttrRel = 116,
    AttrRev = 117,
    AttrRightmargin = 118,
    AttrRows = 119,
    AttrRowspan = 120,
    AttrRules = 121,
    AttrScheme = 122,
    AttrScope = 123,
    AttrScrolling = 124,
    AttrSelected = 125,
    AttrShape = 126,
    AttrShowgrid = 127,
    AttrShowgridx = 128,
    AttrShowgridy = 129,
    AttrSize = 130,
    AttrSpan = 131,
    AttrSrc = 132,
    AttrStandby = 133,
    AttrStart = 134,
    AttrStyle = 135,
    AttrSummary = 136,
    AttrTabindex = 137,
    AttrTarget = 138,
    AttrText = 139,
    AttrTitle = 140,
    AttrTopmargin = 141,
    AttrType = 142,
    AttrUsemap = 143,
    AttrValign = 144,
    AttrValueAttr = 145,
    AttrValuetype = 146,
    AttrVersionAttr = 147,
    AttrVlink = 148,
    AttrVspace = 149,
    AttrWidth = 150,
    AttrWrap = 151,
    AttrXmlLang = 152,
    AttrXmlSpace = 153,
    AttrXmlns = 154,
    AttrEvent = 155,
    AttrMethods = 156,
    AttrN = 157,
    AttrSdaform = 158,
    AttrSdapref = 159,
    AttrSdasuff = 160,
    AttrUrn = 161,
};
// N_ATTRIBS, the rows of AttrTable before its terminator: base/state.h.

struct AttrDef {
    AttrIdType id;          // equal to the row index
    const char* name;       // lower case
    Versions versions;      // versions in which the attribute exists on some element
    AttrCheckFn valueCheck; // null: any value is accepted
};

// AttrVersion, one pair of an element's attribute-version row, is public
// (<plume/tags.h>); a row ends with a pair whose attribute is AttrUnknown.
static_assert(AttrUnknown == 0, "an attribute-version row ends with attribute 0");

// The constant attribute table: N_ATTRIBS rows and a terminator whose name is
// null (its id holds N_ATTRIBS).
extern const AttrDef AttrTable[N_ATTRIBS + 1];

// The colour names with their values (attrs-check.cpp), in search order;
// ended by a row whose name is null.
struct ColorName {
    const char* name;  // lower case
    const char* hex;   // "#RRGGBB", upper case
};
inline constexpr uint32_t N_COLORS = 16;
extern const ColorName ColorTable[N_COLORS + 1];

// The attribute-version row of a tag id (attrs-versions.cpp, generated); null
// for the proprietary rows, 0 and unknown ids. (Also declared in tags.h.)
const AttrVersion* AttrVersionsForTag(uint32_t tagId);
// Pairs in all the rows together, terminators not counted.
extern const uint32_t AttrVersionPairCount;

// ---- Dictionary ---------------------------------------------------------------
// InitAttrDictionary / FreeAttrDictionary: see forward.h.
uint32_t HashAttrName(const char* name);  // bucket index, 0 .. ATTR_HASH_SIZE-1
const AttrDef* LookupAttribute(Document* doc, const char* name);
const AttrDef* FindAttrDef(Document* doc, const AttrValue* attr);

// ---- Versions -------------------------------------------------------------------
// Versions of the attribute in the element's attribute-version row; 0 when the
// node has no TagDef or row, or the row does not list the attribute.
// (The one-argument AttrVersionsForTag(tagId) of tags.h hands out the row.)
Versions AttrVersionsForTag(const Node* node, AttrIdType id);
// Versions in which the attribute is allowed on this element.
Versions AttributeVersions(const Node* node, const AttrValue* attr);
// A standard element with an attribute that no standard version allows.
bool IsProprietaryAttribute(const Node* node, const AttrValue* attr);

// ---- Checking -------------------------------------------------------------------
const AttrDef* CheckAttribute(Document* doc, Node* node, AttrValue* attr);
void CheckEachAttribute(Document* doc, Node* node);

// ---- Attribute lists ------------------------------------------------------------
AttrValue* NodeAttrById(const Node* node, AttrIdType id);
AttrValue* NodeAttrByName(const Node* node, const char* name);
AttrValue* AppendNewAttribute(Document* doc, Node* node, const char* name, const char* value);
AttrValue* SetAttribute(Document* doc, Node* node, const char* name, const char* value);
void ResolveRepeatedAttributes(Document* doc, Node* node, bool isXml);
// Sorts the attribute list of every node of the chain and of all their
// descendants (iteratively: depth does not cost stack). mode: the
// "sort-attributes" value; only SortAlpha sorts (stable, by CompareText).
void SortAttributes(Node* chain, uint32_t mode);

// ---- Attribute kinds ------------------------------------------------------------
bool IsUrlAttributeName(Document* doc, const char* name);
bool IsScriptAttributeName(Document* doc, const char* name);
bool IsBooleanAttribute(const AttrValue* attr);
// The same, and under the HTML5 profile also the attributes HTML5 makes
// boolean (required, async, ...): the printer writes them as the bare name
// in HTML and as name="name" in XML.
bool IsBooleanAttribute(const Document* doc, const AttrValue* attr);
bool IsEventHandlerAttribute(const AttrValue* attr);
// a, applet, form, frame, iframe, img, map
bool IsAnchorElement(Document* doc, const Node* node);

// ---- Anchors ---------------------------------------------------------------------
void AddAnchor(Document* doc, const char* name, Node* node);
Node* GetNodeByAnchor(Document* doc, const char* name);
// GetNodeByAnchor, then AddAnchor unless another node has the name: the
// other node, or null once `node` has the anchor (the name hashed once).
Node* DefineAnchor(Document* doc, const char* name, Node* node);
void RemoveAnchorForNode(Document* doc, Node* node);
void FreeAnchors(Document* doc);

// ---- Value syntax tests (shared with the structural repairs and the lexer) ------
// An ASCII letter followed only by HTML name characters ("-.:_", digits, letters).
bool IsValidHtmlId(const char* value);
// An XML letter, "_" or ":" followed only by XML name characters (UTF-8).
bool IsValidXmlId(const char* value);
// Every character (UTF-8) an XML name character; true for an empty value.
bool HasOnlyXmlNameChars(const char* value);

// ---- Value checkers (the valueCheck slots of AttrTable) ------------------------
void CheckActionValue(Document* doc, Node* node, AttrValue* attr);
void CheckAlignValue(Document* doc, Node* node, AttrValue* attr);
void CheckBooleanValue(Document* doc, Node* node, AttrValue* attr);
void CheckClearValue(Document* doc, Node* node, AttrValue* attr);
void CheckColorValue(Document* doc, Node* node, AttrValue* attr);
void CheckIdValue(Document* doc, Node* node, AttrValue* attr);
void CheckLangValue(Document* doc, Node* node, AttrValue* attr);
void CheckLengthValue(Document* doc, Node* node, AttrValue* attr);
void CheckMethodValue(Document* doc, Node* node, AttrValue* attr);
void CheckNameValue(Document* doc, Node* node, AttrValue* attr);
void CheckNumberValue(Document* doc, Node* node, AttrValue* attr);
void CheckScopeValue(Document* doc, Node* node, AttrValue* attr);
void CheckScriptValue(Document* doc, Node* node, AttrValue* attr);
void CheckScrollingValue(Document* doc, Node* node, AttrValue* attr);
void CheckShapeValue(Document* doc, Node* node, AttrValue* attr);
void CheckTargetValue(Document* doc, Node* node, AttrValue* attr);
void CheckTextDirValue(Document* doc, Node* node, AttrValue* attr);
void CheckTypeValue(Document* doc, Node* node, AttrValue* attr);
void CheckUrlValue(Document* doc, Node* node, AttrValue* attr);
void CheckValignValue(Document* doc, Node* node, AttrValue* attr);
void CheckValueTypeValue(Document* doc, Node* node, AttrValue* attr);

// ---- Element attribute checkers (the attrCheck slots of TagTable; tags-check.cpp)
// Each runs CheckEachAttribute and then the rules of its element.
void CheckAreaAttributes(Document* doc, Node* node);
void CheckCaptionAttributes(Document* doc, Node* node);
void CheckFormAttributes(Document* doc, Node* node);
void CheckHtmlAttributes(Document* doc, Node* node);
void CheckImageAttributes(Document* doc, Node* node);
void CheckLinkAttributes(Document* doc, Node* node);
void CheckMetaAttributes(Document* doc, Node* node);
void CheckScriptAttributes(Document* doc, Node* node);
void CheckStyleAttributes(Document* doc, Node* node);
void CheckTableAttributes(Document* doc, Node* node);

}  // namespace plume
