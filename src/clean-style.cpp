// Style toolkit: property texts, style attributes, generated class rules.
#include "clean-style.h"

#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "config.h"
#include "document.h"
#include "lexer.h"
#include "node.h"

namespace plume {

namespace {

// One declaration of a property list being merged.
struct StyleProp {
    // Both strings are copies owned by this entry, so the list stays valid whatever happens to the
    // text it was read from; FreeProps releases them.
    char* name;
    char* value;   // null when the declaration has none
    StyleProp* next;
};

char* CopyRange(Document* doc, const char* start, size_t n) {
    char* copy = static_cast<char*>(DocAlloc(doc, n + 1));
    std::memcpy(copy, start, n);
    copy[n] = '\0';
    return copy;
}

char* CopyString(Document* doc, const char* text) { return CopyRange(doc, text, std::strlen(text)); }

// Inserts in ascending byte order of the name; a name already present wins.
void InsertProp(Document* doc, StyleProp** list, const char* name, size_t nameLen, const char* value,
                size_t valueLen) {
    // Holding the address of the link, not the node, lets the final store serve the head, middle
    // and end of the list alike.
    StyleProp** at = list;
    while (*at) {
        size_t have = std::strlen((*at)->name);
        int cmp = std::memcmp((*at)->name, name, have < nameLen ? have : nameLen);
        if (cmp == 0 && have == nameLen) return;
        // On an equal prefix the shorter name sorts first: "border" goes in before an existing
        // "border-top", since the 6 shared bytes match and 10 > 6.
        if (cmp > 0 || (cmp == 0 && have > nameLen)) break;
        at = &(*at)->next;
    }
    StyleProp* prop = static_cast<StyleProp*>(DocAlloc(doc, sizeof(StyleProp)));
    prop->name = CopyRange(doc, name, nameLen);
    prop->value = valueLen ? CopyRange(doc, value, valueLen) : nullptr;
    prop->next = *at;
    *at = prop;
}

// Adds the declarations of one text to the list, which may already hold those of an earlier text.
// Null text adds nothing.
void ReadProps(Document* doc, StyleProp** list, const char* text) {
    if (!text) return;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char* colon = std::strchr(p, ':');
        // Also ends the scan after a trailing "; ", where only the terminator is left.
        if (!colon) break;
        const char* name = p;
        size_t nameLen = static_cast<size_t>(colon - p);
        const char* value = colon + 1;
        while (*value == ' ') ++value;
        const char* end = std::strchr(value, ';');
        size_t valueLen = end ? static_cast<size_t>(end - value) : std::strlen(value);
        InsertProp(doc, list, name, nameLen, value, valueLen);
        if (!end) break;
        p = end + 1;
    }
}

char* WriteProps(Document* doc, const StyleProp* list) {
    // Starts at 1 for the terminator. Each entry then counts 2 bytes for a "; " separator, the
    // first one included, so the block is 2 bytes larger than needed when the list is not empty.
    // This sum must cover all that the second loop writes.
    size_t size = 1;
    for (const StyleProp* prop = list; prop; prop = prop->next) {
        size += std::strlen(prop->name) + 2;
        if (prop->value) size += 2 + std::strlen(prop->value);
    }
    char* text = static_cast<char*>(DocAlloc(doc, size));
    char* out = text;
    for (const StyleProp* prop = list; prop; prop = prop->next) {
        if (prop != list) {
            std::memcpy(out, "; ", 2);
            out += 2;
        }
        size_t n = std::strlen(prop->name);
        std::memcpy(out, prop->name, n);
        out += n;
        if (prop->value) {
            std::memcpy(out, ": ", 2);
            out += 2;
            n = std::strlen(prop->value);
            std::memcpy(out, prop->value, n);
            out += n;
        }
    }
    *out = '\0';
    return text;
}

void FreeProps(Document* doc, StyleProp* list) {
    while (list) {
        StyleProp* next = list->next;
        DocFree(doc, list->name);
        if (list->value) DocFree(doc, list->value);
        DocFree(doc, list);
        list = next;
    }
}

// Returns the first attribute with exactly this name, case included, or null.
AttrValue* FindAttr(Node* node, const char* name) {
    for (AttrValue* a = node->attributes; a; a = a->next)
        if (a->name && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
}

}  // namespace

// Class names handed out by LookupStyleRule point into these rules and dangle afterwards. The
// caller's own head pointer is not reset.
void FreeStyleRules(Document* doc, StyleRule* rules) {
    while (rules) {
        StyleRule* next = rules->next;
        DocFree(doc, rules->tag);
        DocFree(doc, rules->className);
        DocFree(doc, rules->properties);
        DocFree(doc, rules);
        rules = next;
    }
}

// Base is read first, and InsertProp keeps the earlier entry, so base wins a conflict: "color:
// red; width: 1px" joined with "color: blue; border: 0" gives "border: 0; color: red; width: 1px".
// The result is a new block that the caller owns.
char* JoinStyleTexts(Document* doc, const char* base, const char* added) {
    StyleProp* list = nullptr;
    ReadProps(doc, &list, base);
    ReadProps(doc, &list, added);
    char* text = WriteProps(doc, list);
    FreeProps(doc, list);
    return text;
}

// A property the element already sets inline keeps its old value; only missing ones are added.
void AddInlineStyle(Document* doc, Node* node, const char* property) {
    AttrValue* style = FindAttr(node, "style");
    if (!style) {
        AppendAttribute(node, CreateAttributeWithValue(doc, "style", property, '"'));
    } else if (style->value) {
        char* joined = JoinStyleTexts(doc, style->value, property);
        // The old value is an input of the join, so it can be freed only now.
        DocFree(doc, style->value);
        style->value = joined;
    } else {
        style->value = CopyString(doc, property);
    }
}

char* MakeClassName(Document* doc) {
    const char* prefix = cfgStr(doc, OptCssPrefix);
    if (!prefix || !*prefix) prefix = "c";
    // Raised on each call, so no number repeats until the counter wraps. From 4, with prefix "c",
    // the name is "c5".
    ++doc->styleClassCounter;
    // The prefix is a value read from the options: kept whole, however long.
    char number[16];
    int digits = std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(doc->styleClassCounter));
    size_t have = std::strlen(prefix);
    char* name = static_cast<char*>(DocAlloc(doc, have + static_cast<size_t>(digits) + 1));
    std::memcpy(name, prefix, have);
    // The extra byte copies the terminator snprintf wrote, which digits does not count.
    std::memcpy(name + have, number, static_cast<size_t>(digits) + 1);
    return name;
}

// Rules are shared by exact tag and property text: "color: red" and "color:red" get separate
// classes, as does the same text on another tag. The returned name belongs to the rule, so callers
// must not free it.
const char* LookupStyleRule(Document* doc, const char* tag, const char* properties) {
    Lexer* lexer = doc->lexer;
    if (!tag) tag = "";
    for (StyleRule* rule = lexer->styles; rule; rule = rule->next)
        if (std::strcmp(rule->tag, tag) == 0 && std::strcmp(rule->properties, properties) == 0)
            return rule->className;
    StyleRule* rule = static_cast<StyleRule*>(DocAlloc(doc, sizeof(StyleRule)));
    rule->tag = CopyString(doc, tag);
    rule->properties = CopyString(doc, properties);
    rule->className = MakeClassName(doc);
    rule->next = lexer->styles;
    lexer->styles = rule;
    return rule->className;
}

void AppendClassName(Document* doc, Node* node, const char* className) {
    AttrValue* cls = FindAttr(node, "class");
    if (!cls) {
        AppendAttribute(node, CreateAttributeWithValue(doc, "class", className, '"'));
        return;
    }
    if (!cls->value) {
        cls->value = CopyString(doc, className);
        return;
    }
    size_t have = std::strlen(cls->value), add = std::strlen(className);
    // The 2 extra bytes are the space and the terminator: "a" and "c5" need 1 + 2 + 2 = 5.
    char* joined = static_cast<char*>(DocAlloc(doc, have + add + 2));
    std::memcpy(joined, cls->value, have);
    joined[have] = ' ';
    std::memcpy(joined + have + 1, className, add + 1);
    DocFree(doc, cls->value);
    cls->value = joined;
}

void AddClassForStyle(Document* doc, Node* node, const char* properties) {
    AppendClassName(doc, node, LookupStyleRule(doc, node->elementName, properties));
}

}  // namespace plume
