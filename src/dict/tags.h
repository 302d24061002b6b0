// Tag dictionary: the constant tag table (tags-table.cpp), the per-Document
// tag dictionary block with its name hash, declared tags and the TagDef of
// XML elements, and the lookups (tags.cpp).
//
// Content-model bits, version bits, TagId and TagDef are public: see
// <plume/tags.h>. The parser slots of the table name the element parsers of
// parser.h; the checker slots name the element attribute checkers of attrs.h.
//
// Attribute versions: the constant rows leave `attrVersions` null. The
// attribute-version rows belong to the attribute dictionary, which hands
// each element's row out through AttrVersionsForTag(tagId) (and to a library
// user through TagAttrVersions); everything that
// needs an element's attribute versions asks it, never the TagDef field.
#pragma once
#include <plume/tags.h>
#include "base/forward.h"
#include "base/state.h"

namespace plume {

struct AttrVersion;

// Declared tag kinds (bits of the option block's declaredKinds).
enum TagKind : uint32_t {
    TagKindEmpty = 1,    // "new-empty-tags"
    TagKindInline = 2,   // "new-inline-tags"
    TagKindBlock = 4,    // "new-blocklevel-tags"
    TagKindPre = 8,      // "new-pre-tags"
};

// The constant tag table: N_TAGS rows and the terminator (name null). (The
// name TagTable belongs to the id of the table element.)
extern const TagDef tag_defs[N_TAGS + 1];

// The row the lookups give isindex while the HTML5 profile is on, in place
// of the table's (outside the table: IsTableRow answers no for it).
extern const TagDef isindex_html5_row;

// The attribute-version row of a table element (attribute dictionary);
// null for the proprietary rows, ids out of range and 0.
const AttrVersion* AttrVersionsForTag(uint32_t tagId);

// ---- Dictionary block (InitTagDictionary / FreeTagDictionary: forward.h) ----
// Bucket of a name: h = c + 31 * h over the bytes as signed 8-bit values,
// modulo 2^32, then modulo TAG_HASH_SIZE.
uint32_t HashTagName(const char* name);

// The TagDef of exactly that name (case-sensitive): the hash, then table rows
// 1 to 119, then the declared tags; a find outside the hash is cached.
const TagDef* LookupTag(Document* doc, const char* name);
// The same for the `length` bytes at `name`, which need not be followed by a
// zero byte; a zero byte among them ends the name there, as it would end
// the zero-terminated text. `readable` counts the bytes from `name` that may
// be read, the name's own and any after it (whatever they hold): with eight
// of them a short name is read in one word.
const TagDef* LookupTagN(Document* doc, const char* name, size_t length, size_t readable = 0);
// Sets node->tag (xmlTags when "input-xml" is on); false when the node has
// no element name or the name is unknown (node->tag is then left alone).
bool FindTagForNode(Document* doc, Node* node);
// The table row with that id (rows from 1); null for 0 or an unknown id.
const TagDef* FindTagById(uint32_t tagId);
// The parser of the node's element, or null.
ParserFn FindParserForNode(Document* doc, Node* node);
// iframe, noembed, noframes and xmp: the rows a browser reads as raw text,
// whatever the markup inside (browser-tree reads them so too).
inline bool IsBrowserRawTextTag(const TagDef* tag) {
    if (tag == nullptr) return false;
    switch (tag->id) {
        case TagIframe: case TagNoembed: case TagNoframes: case TagXmp: return true;
        default: return false;
    }
}
// The element keeps its content as one raw text, printed as written.
bool IsKeptAsWritten(const Document* doc, const Node* element);
// The element's markup is text: kept as written, or text with references
// (title and textarea in the HTML5 profile).
bool ReadsMarkupAsText(const Document* doc, const Node* element);
// The parser of the element for the document: its row's, or the one the
// HTML5 profile reads it with (an a among blocks, the raw-text elements).
// (Asked here, where the rows name their parsers.)
// Most rows are read with their own parser whatever the document: the
// reading-varies bits name the table rows that may be read otherwise, so
// that the common answer is one bit test and the row's parser, without a
// call. Rows without a table id (custom and declared elements) take the
// full question.
extern const uint64_t readingVariesBits[(N_TAGS + 63) / 64];
ParserFn Html5ParserForVarying(const Document* doc, const Node* element);
inline ParserFn Html5ParserFor(const Document* doc, const Node* element) {
    const TagDef* tag = element->tag;
    const uint32_t id = tag->id;
    if (id != TagUnknown && id < N_TAGS && !((readingVariesBits[id >> 6] >> (id & 63)) & 1)) return tag->parser;
    return Html5ParserForVarying(doc, element);
}
// The row names the inline content parser: its content is running text.
// (Asked here, where the rows name their parsers, so that the tokeniser
// needs no parser header.)
bool ReadsInlineContent(const TagDef* tag);

// ---- Custom elements ----------------------------------------------------------
// Whether the `length` bytes at `name` (UTF-8) make a valid custom element
// name: an ASCII lower-case letter first, a hyphen somewhere, only name
// characters, and none of the names the SVG and MathML vocabularies took
// before custom elements existed.
bool IsCustomElementName(const char* name, size_t length);
// A name with one prefix ("xyz:abc"), which a browser builds as an element
// of that name; the HTML5 profile keeps it as it keeps a custom element.
bool IsPrefixedElementName(const char* name, size_t length);
// A row made for a custom element name (id 0, HTML5 only, its own name).
bool IsCustomElementTag(const TagDef* tag);

// ---- Declared tags ------------------------------------------------------------
// Declares the name as a user tag of the kind; built-in names are left as
// they are, a name declared under two kinds gets both models and the parser
// of the last declaration.
void DeclareTag(Document* doc, uint32_t kind, const char* name);
// The name of the next declared tag of the kind from *iterator on (start with
// doc->tagDict.declaredTags); advances the iterator; null at the end.
const char* NextDeclaredTag(uint32_t kind, const TagDef** iterator);
// Whether a declared tag belongs to the kind (kind 0: never).
bool DeclaredTagIsOfKind(const TagDef* tag, uint32_t kind);
// Removes the declared tags of the kind (0: all) from the hash and the list
// and frees them with their names.
void FreeDeclaredTags(Document* doc, uint32_t kind);
// Removes the declared tags of the kind (0: all) from the hash and the list
// without freeing them, and hands them back as a list through `next` (in
// their former order), for a caller whose tree may still point at them.
// Free them later with FreeTagDefList.
TagDef* DetachDeclaredTags(Document* doc, uint32_t kind);
// Frees a list of detached TagDefs with their names.
void FreeTagDefList(Document* doc, TagDef* list);

// ---- Versions -------------------------------------------------------------------
// Narrows the versions the document read so far is compatible with (the
// Lexer's `versions`) to `bits`, keeping VersProprietary; nothing without a
// Lexer. The tag and attribute checks and the parsers narrow them.
void ConstrainVersions(Document* doc, Versions bits);

}  // namespace plume
