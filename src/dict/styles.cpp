// Style toolkit: property texts, style attributes, generated class rules.
#include "dict/styles.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/document.h"
#include "base/list-sort.h"
#include "dict/node.h"

namespace plume {

namespace {

// One declaration of a property list being merged.
struct StyleProp {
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

// Appends a declaration at the end of the list; the list is put in order
// once it holds every declaration of the merge (SortProps).
void AppendProp(Document* doc, StyleProp*** tail, const char* name, size_t nameLen, const char* value,
                size_t valueLen) {
    StyleProp* prop = static_cast<StyleProp*>(DocAlloc(doc, sizeof(StyleProp)));
    prop->name = CopyRange(doc, name, nameLen);
    prop->value = valueLen ? CopyRange(doc, value, valueLen) : nullptr;
    prop->next = nullptr;
    **tail = prop;
    *tail = &prop->next;
}

void ReadProps(Document* doc, StyleProp*** tail, const char* text) {
    if (!text) return;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char* colon = std::strchr(p, ':');
        if (!colon) break;
        const char* name = p;
        size_t nameLen = static_cast<size_t>(colon - p);
        const char* value = colon + 1;
        while (*value == ' ') ++value;
        const char* end = std::strchr(value, ';');
        size_t valueLen = end ? static_cast<size_t>(end - value) : std::strlen(value);
        AppendProp(doc, tail, name, nameLen, value, valueLen);
        if (!end) break;
        p = end + 1;
    }
}

// Ascending byte order of the names, declarations of one name keeping the
// order they were read in; the first of them stays, the later ones are
// released. A merge sort of the list, so that a style attribute of a great
// many declarations costs no time by the square of their number.
StyleProp* SortProps(Document* doc, StyleProp* list) {
    list = SortList(list, [](const StyleProp* a, const StyleProp* b) { return std::strcmp(a->name, b->name) < 0; });
    for (StyleProp* prop = list; prop && prop->next;) {
        StyleProp* later = prop->next;
        if (std::strcmp(later->name, prop->name) != 0) {
            prop = later;
            continue;
        }
        prop->next = later->next;
        DocFree(doc, later->name);
        if (later->value) DocFree(doc, later->value);
        DocFree(doc, later);
    }
    return list;
}

char* WriteProps(Document* doc, const StyleProp* list) {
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

AttrValue* FindAttr(Node* node, const char* name) {
    for (AttrValue* a = node->attributes; a; a = a->next)
        if (a->name && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
}

// ---- The index of the class rules ----------------------------------------------------

constexpr size_t FirstStyleBuckets = 64;

// FNV-1a over the element name, a zero byte and the property text.
size_t HashStyleRule(const char* tag, const char* properties) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* p = tag;; ++p) {
        hash = (hash ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
        if (!*p) break;
    }
    for (const char* p = properties; *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

void PutInBucket(StyleRule** buckets, size_t bucketCount, StyleRule* rule) {
    StyleRule** bucket = &buckets[rule->hash & (bucketCount - 1)];
    rule->sameBucket = *bucket;
    *bucket = rule;
}

// Gives the index a table of at least as many buckets as rules (doubling
// from FirstStyleBuckets) holding every rule of the list; answers whether
// the rules were put in anew. A table whose size cannot double any more
// stays as it is and its chains grow longer.
bool FitBuckets(Document* doc, StyleRuleIndex* index, StyleRule* rules) {
    size_t count = index->buckets ? index->bucketCount : FirstStyleBuckets;
    while (count < index->ruleCount) {
        size_t twice = 0, bytes = 0;
        if (!CheckedMul(count, 2, &twice) || !CheckedMul(twice, sizeof(StyleRule*), &bytes)) break;
        count = twice;
    }
    if (index->buckets && count == index->bucketCount) return false;
    StyleRule** buckets = static_cast<StyleRule**>(DocAlloc(doc, count * sizeof(StyleRule*)));
    for (size_t i = 0; i < count; ++i) buckets[i] = nullptr;
    for (StyleRule* rule = rules; rule; rule = rule->next) PutInBucket(buckets, count, rule);
    if (index->buckets) DocFree(doc, index->buckets);
    index->buckets = buckets;
    index->bucketCount = count;
    return true;
}

// The index of the list, made from its rules when its head holds none (or
// one whose table was never had).
StyleRuleIndex* IndexOfRules(Document* doc, StyleRule* rules) {
    StyleRuleIndex* index = rules->index;
    if (index && index->buckets) return index;
    if (!index) {
        index = static_cast<StyleRuleIndex*>(DocAlloc(doc, sizeof(StyleRuleIndex)));
        index->buckets = nullptr;
        index->bucketCount = 0;
        index->ruleCount = 0;
        rules->index = index;
        for (StyleRule* rule = rules; rule; rule = rule->next) {
            rule->hash = HashStyleRule(rule->tag, rule->properties);
            ++index->ruleCount;
        }
    }
    FitBuckets(doc, index, rules);
    return index;
}

}  // namespace

void FreeStyleRules(Document* doc, StyleRule* rules) {
    while (rules) {
        StyleRule* next = rules->next;
        if (rules->index) {
            if (rules->index->buckets) DocFree(doc, rules->index->buckets);
            DocFree(doc, rules->index);
        }
        DocFree(doc, rules->tag);
        DocFree(doc, rules->className);
        DocFree(doc, rules->properties);
        DocFree(doc, rules);
        rules = next;
    }
}

char* JoinStyleTexts(Document* doc, const char* base, const char* added) {
    StyleProp* list = nullptr;
    StyleProp** tail = &list;
    ReadProps(doc, &tail, base);
    ReadProps(doc, &tail, added);
    list = SortProps(doc, list);
    char* text = WriteProps(doc, list);
    FreeProps(doc, list);
    return text;
}

void AddInlineStyle(Document* doc, Node* node, const char* property) {
    AttrValue* style = FindAttr(node, "style");
    if (!style) {
        AppendAttribute(node, CreateAttributeWithValue(doc, "style", property, '"'));
    } else if (style->value) {
        char* joined = JoinStyleTexts(doc, style->value, property);
        DocFree(doc, style->value);
        style->value = joined;
    } else {
        style->value = CopyString(doc, property);
    }
}

char* MakeClassName(Document* doc) {
    const char* prefix = cfgStr(doc, OptCssPrefix);
    if (!prefix || !*prefix) prefix = "c";
    ++doc->styleClassCounter;
    // The prefix is a value read from the options: kept whole, however long.
    char number[16];
    int digits = std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(doc->styleClassCounter));
    size_t have = std::strlen(prefix);
    char* name = static_cast<char*>(DocAlloc(doc, have + static_cast<size_t>(digits) + 1));
    std::memcpy(name, prefix, have);
    std::memcpy(name + have, number, static_cast<size_t>(digits) + 1);
    return name;
}

const char* LookupStyleRule(Document* doc, const char* tag, const char* properties) {
    Lexer* lexer = doc->lexer;
    if (!tag) tag = "";
    const size_t hash = HashStyleRule(tag, properties);
    StyleRuleIndex* index = lexer->styles ? IndexOfRules(doc, lexer->styles) : nullptr;
    if (index) {
        for (StyleRule* rule = index->buckets[hash & (index->bucketCount - 1)]; rule; rule = rule->sameBucket)
            if (rule->hash == hash && std::strcmp(rule->tag, tag) == 0 &&
                std::strcmp(rule->properties, properties) == 0)
                return rule->className;
    }
    StyleRule* rule = static_cast<StyleRule*>(DocAlloc(doc, sizeof(StyleRule)));
    rule->tag = CopyString(doc, tag);
    rule->properties = CopyString(doc, properties);
    rule->className = MakeClassName(doc);
    rule->hash = hash;
    rule->sameBucket = nullptr;
    rule->index = nullptr;
    rule->next = lexer->styles;
    lexer->styles = rule;
    if (!index) {
        IndexOfRules(doc, rule);
        return rule->className;
    }
    // The index goes with the head of the list.
    rule->index = index;
    rule->next->index = nullptr;
    ++index->ruleCount;
    if (index->ruleCount <= index->bucketCount || !FitBuckets(doc, index, rule))
        PutInBucket(index->buckets, index->bucketCount, rule);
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
