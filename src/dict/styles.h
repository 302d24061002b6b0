// Style toolkit of the parsers and the clean-up: merging CSS property texts,
// adding a property to an element's style attribute, generated class names
// and the list of generated class rules (the Lexer's `styles`, newest first),
// a per-document dictionary the Lexer keeps and releases.
#pragma once
#include "base/forward.h"

namespace plume {

struct StyleRuleIndex;

// One generated class rule.
struct StyleRule {
    char* tag;          // owned: the element name the rule was made for
    char* className;    // owned: generated class name
    char* properties;   // owned: property text
    StyleRule* next;
    size_t hash;            // of the element name and the property text
    StyleRule* sameBucket;  // the next rule in this rule's bucket of the index
    StyleRuleIndex* index;  // owned, on the newest rule (the list's head) only
};

// The rules of a list by the hash of their element name and property text,
// so that finding the rule of a style costs the same however many distinct
// styles a page has. The list keeps the rules' order; the index only finds
// them.
struct StyleRuleIndex {
    StyleRule** buckets;  // bucketCount chains through sameBucket
    size_t bucketCount;   // a power of two
    size_t ruleCount;
};

// Releases a whole rule list with its index (ReleaseLexer releases the
// Lexer's `styles`).
void FreeStyleRules(Document* doc, StyleRule* rules);

// A new owned property text: the declarations of `base` and then of `added`
// merged into one list sorted by name; a name in both keeps base's value.
char* JoinStyleTexts(Document* doc, const char* base, const char* added);

// Adds the property text to the node's style attribute (an existing
// property keeps its value).
void AddInlineStyle(Document* doc, Node* node, const char* property);

// A new owned class name ("css-prefix" or "c", then the next number of the
// Document's styleClassCounter).
char* MakeClassName(Document* doc);

// The class name of the rule for this element name and property text, made
// (and put at the front of the Lexer's styles) when there is none yet. The
// name stays owned by the rule.
const char* LookupStyleRule(Document* doc, const char* tag, const char* properties);

// Adds the class name to the node's class attribute.
void AppendClassName(Document* doc, Node* node, const char* className);

// AppendClassName with the rule for the node's name and the properties.
void AddClassForStyle(Document* doc, Node* node, const char* properties);

// ---- Presentation tables (styles-table.cpp) -----------------------------------
// Physical emphasis and decoration elements with the property standing for
// them; decoration rows are the ones that become a span of their own.
struct TagStyleRow {
    uint32_t tagId;
    const char* property;
    bool decoration;
};
inline constexpr size_t N_TAG_STYLES = 5;
extern const TagStyleRow TagStyleTable[N_TAG_STYLES];
// The row of the element, or null.
const TagStyleRow* FindTagStyle(uint32_t tagId);

// The "font-size" values of a font size attribute, by its digit 0 to 6: a
// plain digit, "-" and the digit, another sign and the digit. A null entry
// stands for no property.
inline constexpr size_t N_FONT_SIZES = 7;
extern const char* const FontSizePlain[N_FONT_SIZES];
extern const char* const FontSizeSmaller[N_FONT_SIZES];
extern const char* const FontSizeLarger[N_FONT_SIZES];
// The "font-size" value of a size attribute value, or null for none.
const char* FontSizeValue(const char* size);

}  // namespace plume
