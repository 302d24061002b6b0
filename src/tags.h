// Tag dictionary: content-model bits, version bits, tag ids, TagDef, and the
// per-Document tag dictionary block. (Table and operations: tags.cpp.)
#pragma once
#include "forward.h"

namespace plume {

using ContentModel = uint32_t;
enum : uint32_t {
    CM_UNKNOWN = 0,
    CM_EMPTY = 0x1,
    CM_HTML = 0x2,
    CM_HEAD = 0x4,
    CM_BLOCK = 0x8,
    CM_INLINE = 0x10,
    CM_LIST = 0x20,
    CM_DEFLIST = 0x40,
    CM_TABLE = 0x80,
    CM_ROWGP = 0x100,
    CM_ROW = 0x200,
    CM_FIELD = 0x400,
    CM_OBJECT = 0x800,
    CM_PARAM = 0x1000,
    CM_FRAMES = 0x2000,
    CM_HEADING = 0x4000,
    CM_OPT = 0x8000,
    CM_IMG = 0x10000,
    CM_MIXED = 0x20000,
    CM_NO_INDENT = 0x40000,
    CM_OBSOLETE = 0x80000,
    CM_NEW = 0x100000,
    CM_OMITST = 0x200000,
};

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
    VersAll = 0x1FFF,
    VersFrom40 = 0x1FFC,
    VersXHTML = 0x1F00,
    VersFrameset = 0x490,
    VersStrict = 0x124,
    VersLoose = 0x248,
    VersProprietary = 0xE000,
};

struct AttrVersion;  // attribute-version table row (attrs.h)

struct TagDef {
    uint32_t id;                       // TagId; 0 for declared tags and the XML TagDef
    const char* name;                  // constant, or owned copy for declared tags
    Versions versions;
    const AttrVersion* attrVersions;   // null for proprietary rows, declared tags, XML
    ContentModel model;
    ParserFn parser;
    TagCheckFn attrCheck;              // null: CheckEachAttribute applies
    TagDef* next;                      // declared-tag list link
};

// TagId enumerators (TagUnknown, TagA ... TagNextid) and the per-Document
// TagDictionary block follow here; see tags.cpp for the table.
struct TagDictionary {
    // placeholder until the tag dictionary module fills it in
    int reserved;
};

}  // namespace plume
