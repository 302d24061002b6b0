// The tag dictionary as the interface shows it: content-model bits, version
// bits with their named masks, tag ids, the TagDef record and the accessor of
// the constant tag table that every Document shares.
#pragma once
#include <plume/export.h>
#include <cstdint>

namespace plume {

struct Document;
struct Node;
struct AttrVersion;          // a row of an element's attribute versions
enum LexMode : uint32_t;     // tokeniser mode a parser asks for

// Element content parser and attribute checker slots of a TagDef.
using ParserFn = void (*)(Document* doc, Node* element, LexMode mode);
using TagCheckFn = void (*)(Document* doc, Node* element);

// Content-model bits (bit 0 to bit 21).
using ContentModel = uint32_t;
enum : uint32_t {
    CM_UNKNOWN = 0,
    CM_EMPTY = 0x1,          // no content, no end tag
    CM_HTML = 0x2,           // html and its children head, body, frameset
    CM_HEAD = 0x4,           // allowed in head
    CM_BLOCK = 0x8,
    CM_INLINE = 0x10,
    CM_LIST = 0x20,          // li
    CM_DEFLIST = 0x40,       // dt, dd
    CM_TABLE = 0x80,         // table parts
    CM_ROWGP = 0x100,        // tbody, tfoot, thead
    CM_ROW = 0x200,          // td, th
    CM_FIELD = 0x400,        // option, optgroup, select, textarea
    CM_OBJECT = 0x800,       // applet, object, servlet
    CM_PARAM = 0x1000,       // takes param children
    CM_FRAMES = 0x2000,
    CM_HEADING = 0x4000,     // h1 to h6
    CM_OPT = 0x8000,         // end tag may be omitted
    CM_IMG = 0x10000,        // image-like
    CM_MIXED = 0x20000,      // block or inline
    CM_NO_INDENT = 0x40000,  // content printed without indentation
    CM_OBSOLETE = 0x80000,   // replaced by clean-up
    CM_NEW = 0x100000,       // declared through a tag-list option
    CM_OMITST = 0x200000,    // start tag may be omitted
};
inline constexpr uint32_t CM_BIT_COUNT = 22;

// Version bits, one per document type, and the named combinations.
using Versions = uint32_t;
enum : uint32_t {
    VersUnknown = 0,
    VersHTML20 = 0x1,
    VersHTML32 = 0x2,
    VersHTML40Strict = 0x4,
    VersHTML40Loose = 0x8,
    VersHTML40Frameset = 0x10,
    VersHTML401Strict = 0x20,
    VersHTML401Loose = 0x40,
    VersHTML401Frameset = 0x80,
    VersXHTML10Strict = 0x100,
    VersXHTML10Loose = 0x200,
    VersXHTML10Frameset = 0x400,
    VersXHTML11 = 0x800,
    VersXHTMLBasic = 0x1000,
    VersExtSun = 0x2000,
    VersExtNetscape = 0x4000,
    VersExtMicrosoft = 0x8000,
    VersXML = 0x10000,
    VersHTML5 = 0x20000,       // the HTML5 profile ("html5")
    VersAll = 0x1FFF,          // HTML 2.0 to XHTML Basic
    VersFrom40 = 0x1FFC,       // HTML 4.0 Strict onward
    VersXHTML = 0x1F00,
    VersFrameset = 0x490,
    VersStrict = 0x124,
    VersLoose = 0x248,
    VersProprietary = 0xE000,  // the three vendor bits
};

// Tag ids: alphabetical by name, except nextid, which came last, and the
// elements of the HTML5 profile after it.
enum TagId : uint32_t {
    TagUnknown = 0,
    TagA = 1,
    TagAbbr = 2,
    TagAcronym = 3,
    TagAddress = 4,
    TagAlign = 5,
    TagApplet = 6,
    TagArea = 7,
    TagB = 8,
    TagBase = 9,
    TagBasefont = 10,
    TagBdo = 11,
    TagBgsound = 12,
    TagBig = 13,
    TagBlink = 14,
    TagBlockquote = 15,
    TagBody = 16,
    TagBr = 17,
    TagButton = 18,
    TagCaption = 19,
    TagCenter = 20,
    TagCite = 21,
    TagCode = 22,
    TagCol = 23,
    TagColgroup = 24,
    TagComment = 25,
    TagDd = 26,
    TagDel = 27,
    TagDfn = 28,
    TagDir = 29,
    TagDiv = 30,
    TagDl = 31,
    TagDt = 32,
    TagEm = 33,
    TagEmbed = 34,
    TagFieldset = 35,
    TagFont = 36,
    TagForm = 37,
    TagFrame = 38,
    TagFrameset = 39,
    TagH1 = 40,
    TagH2 = 41,
    TagH3 = 42,
    TagH4 = 43,
    TagH5 = 44,
    TagH6 = 45,
    TagHead = 46,
    TagHr = 47,
    TagHtml = 48,
    TagI = 49,
    TagIframe = 50,
    TagIlayer = 51,
    TagImg = 52,
    TagInput = 53,
    TagIns = 54,
    TagIsindex = 55,
    TagKbd = 56,
    TagKeygen = 57,
    TagLabel = 58,
    TagLayer = 59,
    TagLegend = 60,
    TagLi = 61,
    TagLink = 62,
    TagListing = 63,
    TagMap = 64,
    TagMarquee = 65,
    TagMenu = 66,
    TagMeta = 67,
    TagMulticol = 68,
    TagNobr = 69,
    TagNoembed = 70,
    TagNoframes = 71,
    TagNolayer = 72,
    TagNosave = 73,
    TagNoscript = 74,
    TagObject = 75,
    TagOl = 76,
    TagOptgroup = 77,
    TagOption = 78,
    TagP = 79,
    TagParam = 80,
    TagPlaintext = 81,
    TagPre = 82,
    TagQ = 83,
    TagRb = 84,
    TagRbc = 85,
    TagRp = 86,
    TagRt = 87,
    TagRtc = 88,
    TagRuby = 89,
    TagS = 90,
    TagSamp = 91,
    TagScript = 92,
    TagSelect = 93,
    TagServer = 94,
    TagServlet = 95,
    TagSmall = 96,
    TagSpacer = 97,
    TagSpan = 98,
    TagStrike = 99,
    TagStrong = 100,
    TagStyle = 101,
    TagSub = 102,
    TagSup = 103,
    TagTable = 104,
    TagTbody = 105,
    TagTd = 106,
    TagTextarea = 107,
    TagTfoot = 108,
    TagTh = 109,
    TagThead = 110,
    TagTitle = 111,
    TagTr = 112,
    TagTt = 113,
    TagU = 114,
    TagUl = 115,
    TagVar = 116,
    TagWbr = 117,
    TagXmp = 118,
    TagNextid = 119,
    // The elements only the HTML5 profile knows, alphabetical.
    TagArticle = 120,
    TagAside = 121,
    TagAudio = 122,
    TagBdi = 123,
    TagCanvas = 124,
    TagData = 125,
    TagDatalist = 126,
    TagDetails = 127,
    TagDialog = 128,
    TagFigcaption = 129,
    TagFigure = 130,
    TagFooter = 131,
    TagHeader = 132,
    TagHgroup = 133,
    TagMain = 134,
    TagMark = 135,
    TagMath = 136,
    TagMeter = 137,
    TagNav = 138,
    TagOutput = 139,
    TagPicture = 140,
    TagProgress = 141,
    TagSearch = 142,
    TagSection = 143,
    TagSelectedcontent = 144,
    TagSlot = 145,
    TagSource = 146,
    TagSummary = 147,
    TagSvg = 148,
    TagTemplate = 149,
    TagTime = 150,
    TagTrack = 151,
    TagVideo = 152,
    N_TAGS = 153,
};

// One element definition.
struct TagDef {
    uint32_t id;                       // TagId; 0 for declared tags and the XML TagDef
    const char* name;                  // lower case, constant; owned copy for declared tags
    Versions versions;                 // versions in which the element exists
    const AttrVersion* attrVersions;   // null in the constant rows: ask TagAttrVersions
    ContentModel model;
    ParserFn parser;                   // reads the element's content; may be null
    TagCheckFn attrCheck;              // null: every attribute is checked on its own
    TagDef* next;                      // declared-tag list link; null in the table
};

// The constant tag table: N_TAGS rows (row 0 the "unknown!" placeholder) and a
// terminating row whose name is null.
PLUME_API const TagDef* GetTagTable();

// One pair of an element's attribute-version table: an attribute id (as
// AttributeId answers it) and the versions in which the element has that
// attribute. A table ends with a pair whose attribute is 0.
struct AttrVersion {
    uint32_t attribute;
    Versions versions;
};

// The attribute-version table of an element: the table of a standard row of
// GetTagTable (or of a TagDef carrying its id); null for the proprietary
// rows, declared tags and the TagDef of XML elements. The constant rows keep
// their own field null, as the table belongs to the attribute dictionary.
PLUME_API const AttrVersion* TagAttrVersions(const TagDef* tag);

}  // namespace plume
