// Attribute value checkers: each reports a missing or invalid value, may
// repair the value in place (lower case, escaped URI, a "#" before a
// colour), may narrow the candidate versions, and for "name" and "id" keeps
// the Document's anchors. No checker removes an attribute.
#include <cstring>

#include "base/alloc.h"
#include "base/chars.h"
#include "dict/xmlchars.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"
#include "io/utf8.h"

namespace plume {

// The colour names, in the order "replace-color" and the readers search them.
const ColorName ColorTable[N_COLORS + 1] = {
    {"black", "#000000"},
    {"green", "#008000"},
    {"silver", "#C0C0C0"},
    {"lime", "#00FF00"},
    {"gray", "#808080"},
    {"olive", "#808000"},
    {"white", "#FFFFFF"},
    {"yellow", "#FFFF00"},
    {"maroon", "#800000"},
    {"navy", "#000080"},
    {"red", "#FF0000"},
    {"blue", "#0000FF"},
    {"purple", "#800080"},
    {"teal", "#008080"},
    {"fuchsia", "#FF00FF"},
    {"aqua", "#00FFFF"},
    {nullptr, nullptr},
};

namespace {

// Word lists, each ended by a null entry.
const char* const MethodWords[] = {"get", "post", nullptr};
const char* const Html5MethodWords[] = {"dialog", nullptr};
const char* const ShapeWords[] = {"rect", "default", "circle", "poly", nullptr};
const char* const ScopeWords[] = {"row", "rowgroup", "col", "colgroup", nullptr};
const char* const ValueTypeWords[] = {"data", "object", "ref", nullptr};
const char* const ScrollingWords[] = {"no", "auto", "yes", nullptr};
const char* const TextDirWords[] = {"rtl", "ltr", nullptr};
const char* const Html5TextDirWords[] = {"auto", nullptr};
const char* const ClearWords[] = {"none", "left", "right", "all", nullptr};
const char* const TargetWords[] = {"_blank", "_self", "_parent", "_top", nullptr};
const char* const AlignWords[] = {"left", "right", "center", "justify", nullptr};
const char* const ValignWords[] = {"top", "middle", "bottom", "baseline", nullptr};
// Matched by CheckValignValue only after the ordinary words and "left" and "right" have failed. A
// hit narrows the document's versions and is reported as 54 instead of 51.
const char* const ValignProprietaryWords[] = {"texttop", "absmiddle", "absbottom", "textbottom",
                                              nullptr};
const char* const InputTypeWords[] = {"text",  "password", "checkbox", "radio",  "submit",
                                      "reset", "file",     "hidden",   "image", "button",
                                      nullptr};
// The input types HTML5 adds.
const char* const Html5InputTypeWords[] = {"email", "url",  "search", "tel",  "number", "range",
                                           "date",  "time", "datetime-local", "month", "week",
                                           "color", nullptr};
const char* const ButtonTypeWords[] = {"button", "submit", "reset", nullptr};
const char* const UlTypeWords[] = {"disc", "square", "circle", nullptr};
// InWordList ignores case, so "A" and "I" match here too. CheckTypeValue leaves the case of these
// values alone.
const char* const OlTypeWords[] = {"1", "a", "i", nullptr};

// Linear search ignoring case. The value must not be null, and the list must end with a null
// entry, the only thing that stops the loop.
bool InWordList(const char* value, const char* const* words) {
    for (; *words; ++words)
        if (CompareTextNoCase(value, *words) == 0) return true;
    return false;
}

void Report(Document* doc, Node* node, AttrValue* attr, uint32_t code) {
    ReportAttributeProblem(doc, node, attr, code);
}

// False for a document without a lexer, so such a document gets none of the XHTML-only reports.
bool InputIsXhtml(Document* doc) { return doc->lexer && doc->lexer->isXhtml; }

bool IsTag(const Node* node, uint32_t tagId) { return node && node->tag && node->tag->id == tagId; }

// Lets CheckLowerCaseValue leave early, so a value already in lower case is neither reported as 70
// nor rewritten.
bool HasUpperCase(const char* text) {
    for (const char* p = text; *p; ++p)
        if (IsUpperChar(static_cast<unsigned char>(*p))) return true;
    return false;
}

bool IsAttrNamed(const AttrValue* attr, AttrIdType id) { return attr->def && attr->def->id == id; }

// Lower-case repair shared by the checkers of enumerated values.
void CheckLowerCaseValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value || !HasUpperCase(attr->value)) return;
    const bool xhtml = InputIsXhtml(doc);
    // Reported before the test for values kept as written, so XHTML input gets this message even
    // when the value then stays unchanged.
    if (xhtml) Report(doc, node, attr, 70);
    // A browser compares these words ignoring case and keeps the value as
    // written: so does the repair (KeepsValuesAsWritten).
    if (KeepsValuesAsWritten(doc)) return;
    // XHTML input is lowered whatever the option says; for other input OptLowerLiterals decides.
    // The text is changed in place, so its length and its buffer stay the same.
    if (xhtml || cfgBool(doc, OptLowerLiterals)) LowerCaseText(attr->value);
}

// html5Words: the further values of the HTML5 profile (null for none),
// valid only while it is on.
void CheckValueInList(Document* doc, Node* node, AttrValue* attr, const char* const* words,
                      const char* const* html5Words = nullptr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // Runs before the word tests, so a value refused below may already be in lower case: in
    // repaired XHTML input "FOO" gets 70, becomes "foo", then gets 51.
    CheckLowerCaseValue(doc, node, attr);
    if (InWordList(attr->value, words)) return;
    // The profile is asked only once a word has matched the second list. For example
    // method="dialog" passes with the profile on and is reported as 51 with it off.
    if (html5Words && InWordList(attr->value, html5Words) && Html5Profile(doc)) return;
    Report(doc, node, attr, 51);
}

// An HTML5 id: at least one character, none of them ASCII white space.
bool IsValidHtml5Id(const char* value) {
    if (!value || !*value) return false;
    for (const char* p = value; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\f' || *p == '\r') return false;
    return true;
}

// An empty text passes, as the loop meets no character to refuse. A sign is refused, so a caller
// that allows one has to step over it first.
bool IsDigitText(const char* p) {
    for (; *p; ++p)
        if (!IsDigitChar(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Exactly six digits: a shorter text fails at its terminating null, before anything past it is
// read, and a longer one fails the last test. "FF0000" passes, "FFF" and "FF00000" do not.
bool IsSixHexDigits(const char* p) {
    for (int i = 0; i < 6; ++i)
        if (!IsHexDigit(static_cast<unsigned char>(p[i]))) return false;
    return p[6] == '\0';
}

// A URI byte that must be written as a %-escape: controls, space, DEL, every
// byte of a non-ASCII character, and the markup brackets.
constexpr bool NeedsEscape(char byte) {
    // As a signed value each byte from 0x80 up is negative, so the single test against 0x20
    // catches non-ASCII bytes as well as controls and space: 0xC3 becomes -61. The cast gives the
    // same result where plain char is unsigned.
    const auto c = static_cast<signed char>(byte);
    return c == 0x7F || c <= 0x20 || c == '<' || c == '>';
}

// What CheckUrlValue does with each byte of a URI.
enum : uint8_t { UriPlain, UriBackslash, UriEscape, UriEnd };
// Gives each of the 256 byte values one class at compile time, so the scan in CheckUrlValue needs
// one load per byte instead of a chain of comparisons.
struct UriByteTable {
    uint8_t kind[256];
    constexpr UriByteTable() : kind() {
        for (unsigned b = 0; b < 256; ++b) {
            // Zero has to be tested first: NeedsEscape is true for it as well, and classed as
            // UriEscape it would no longer end the scan in CheckUrlValue.
            if (b == 0) kind[b] = UriEnd;
            else if (b == '\\') kind[b] = UriBackslash;
            else kind[b] = NeedsEscape(static_cast<char>(b)) ? UriEscape : UriPlain;
        }
    }
};
constexpr UriByteTable UriByteClasses;

}  // namespace

// ---- Value syntax tests -----------------------------------------------------------------

bool IsValidHtmlId(const char* value) {
    // Works on single bytes without decoding UTF-8, unlike IsValidXmlId. The first byte must be a
    // letter, so an id such as "1st" fails here and can pass only by the HTML5 rule.
    if (!value || !IsLetterChar(static_cast<unsigned char>(value[0]))) return false;
    for (const char* p = value + 1; *p; ++p)
        if (!IsNameCharacter(static_cast<unsigned char>(*p))) return false;
    return true;
}

bool IsValidXmlId(const char* value) {
    if (!value || !*value) return false;
    const char* p = value;
    Char c = 0;
    // GetUtf8Char gives the number of bytes after the first, so adding one steps over the whole
    // character.
    p += GetUtf8Char(p, &c) + 1;
    // The first character has a stricter rule than the rest: a letter, "_" or ":". Those after it
    // need only be XML name characters.
    if (!IsXmlLetterChar(c) && c != '_' && c != ':') return false;
    while (*p) {
        p += GetUtf8Char(p, &c) + 1;
        if (!IsXmlNameCharacter(c)) return false;
    }
    return true;
}

// The answers of IsXmlNameCharacter for the ASCII characters, taken from it
// once: anchor names are nearly always ASCII, and the range search costs
// more per character than the rest of the check.
namespace {
struct AsciiXmlNameChars {
    bool is[0x80] = {};
    AsciiXmlNameChars() {
        for (Char c = 0; c < 0x80; ++c) is[c] = IsXmlNameCharacter(c);
    }
};
}  // namespace

// Looser than IsValidXmlId: the first character has no rule of its own and an empty value passes.
// Only null and characters outside the XML name set are refused.
bool HasOnlyXmlNameChars(const char* value) {
    if (!value) return false;
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even with several threads.
    static const AsciiXmlNameChars ascii;
    for (const char* p = value; *p;) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {  // one byte, standing for itself
            if (!ascii.is[byte]) return false;
            ++p;
            continue;
        }
        Char c = 0;
        p += GetUtf8Char(p, &c) + 1;
        if (!IsXmlNameCharacter(c)) return false;
    }
    return true;
}

// ---- Checkers ------------------------------------------------------------------------------

void CheckUrlValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // A browser escapes these bytes itself when it reads the address, takes
    // a backslash of its path for a slash and keeps one in its fragment, and
    // keeps the value as written: so does the repair (KeepsValuesAsWritten).
    const bool asWritten = KeepsValuesAsWritten(doc);
    // When values are kept as written both repairs are off, but the scan still counts, so the
    // reports are made with the codes for an unrepaired value, 61 and 63.
    const bool fixBackslash = cfgBool(doc, OptFixBackslash) && !asWritten;
    const bool fixUri = cfgBool(doc, OptFixUri) && !asWritten;
    size_t backslashes = 0;
    size_t escapes = 0;
    // Runs of bytes that need nothing are passed over by their class alone.
    for (char* p = attr->value;; ++p) {
        while (UriByteClasses.kind[static_cast<unsigned char>(*p)] == UriPlain) ++p;
        const uint8_t kind = UriByteClasses.kind[static_cast<unsigned char>(*p)];
        if (kind == UriEnd) break;
        if (kind == UriBackslash) {
            // The slash replaces the backslash in place, one byte for one, so the scan can go on
            // in the same buffer and the length taken later is unaffected.
            ++backslashes;
            if (fixBackslash) *p = '/';
        } else {
            ++escapes;
        }
    }
    if (fixUri && escapes) {
        // Each escaped byte grows by two: size for that, checked.
        const size_t length = std::strlen(attr->value);
        // Rearranged so that the test itself cannot overflow: it refuses exactly the sizes for
        // which length + 2 * escapes + 1 would not fit in size_t.
        if (escapes > (static_cast<size_t>(-1) - length - 1) / 2) DocPanic(doc, "Out of memory!");
        // "a b" has length 3 and one escape, so 3 + 2 + 1 = 6 bytes: the five of "a%20b" and the
        // null.
        auto* escaped = static_cast<char*>(DocAlloc(doc, length + 2 * escapes + 1));
        static const char hex[] = "0123456789ABCDEF";
        char* out = escaped;
        for (const char* p = attr->value; *p; ++p) {
            // Must agree with the table that counted the escapes, or the buffer size would be
            // wrong. "%" is not escaped, so an existing "%20" stays as it is and a second run
            // changes nothing.
            if (NeedsEscape(*p)) {
                // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE9 is written as
                // "%E9". A negative char would index outside the digits.
                const auto byte = static_cast<unsigned char>(*p);
                *out++ = '%';
                *out++ = hex[byte >> 4];
                *out++ = hex[byte & 0xF];
            } else {
                *out++ = *p;
            }
        }
        *out = '\0';
        // Freed only now, since the loop above was still reading from it.
        DocFree(doc, attr->value);
        attr->value = escaped;
    }
    // The reports come after the repair, so attr->value is already the new text here. One report
    // covers all the backslashes and another all the escapes.
    if (backslashes) Report(doc, node, attr, fixBackslash ? 62 : 61);
    if (escapes) {
        Report(doc, node, attr, fixUri ? 64 : 63);
        // Set whenever a byte needed escaping, whether or not it was replaced.
        doc->encodingFlags |= 0x20;
    }
}

// A missing value passes silently here, whereas CheckUrlValue would report it as 50.
void CheckActionValue(Document* doc, Node* node, AttrValue* attr) {
    if (attr->value) CheckUrlValue(doc, node, attr);
}

// Accepts any value, a missing one included: nothing is reported or changed.
void CheckScriptValue(Document* doc, Node* node, AttrValue* attr) {
    (void)doc;
    (void)node;
    (void)attr;
}

// The bare attribute name is a normal way to write these, so a missing value is not reported. A
// present value only has its case repaired; it is not compared with the attribute's name.
void CheckBooleanValue(Document* doc, Node* node, AttrValue* attr) {
    if (attr->value) CheckLowerCaseValue(doc, node, attr);
}

void CheckNameValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // On other elements "name" is not an anchor, so its value is neither judged nor registered.
    if (!IsAnchorElement(doc, node)) return;
    if (cfgBool(doc, OptOutputXml) && !HasOnlyXmlNameChars(attr->value)) Report(doc, node, attr, 51);
    // Reached even after the report above, so a name unfit for XML is still passed to
    // DefineAnchor, as CheckIdValue does with an invalid id.
    if (DefineAnchor(doc, attr->value, node)) Report(doc, node, attr, 66);
}

void CheckIdValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // The HTML4 rule is tried first; the looser HTML5 rule counts only with the profile on. "1st"
    // is then accepted, while "a b" fails under both.
    if (!IsValidHtmlId(attr->value) && !(IsValidHtml5Id(attr->value) && Html5Profile(doc))) {
        // In XHTML input an id that is a valid XML name, such as "_a", gets the separate code 71
        // rather than 51.
        if (InputIsXhtml(doc) && IsValidXmlId(attr->value)) Report(doc, node, attr, 71);
        else Report(doc, node, attr, 51);
    }
    if (DefineAnchor(doc, attr->value, node)) Report(doc, node, attr, 66);
}

void CheckMethodValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, MethodWords, Html5MethodWords);
}

void CheckShapeValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, ShapeWords);
}

void CheckScopeValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, ScopeWords);
}

void CheckValueTypeValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, ValueTypeWords);
}

void CheckScrollingValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, ScrollingWords);
}

void CheckTextDirValue(Document* doc, Node* node, AttrValue* attr) {
    CheckValueInList(doc, node, attr, TextDirWords, Html5TextDirWords);
}

// Unlike the other word checkers, this one fills in a missing value.
void CheckClearValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        // A copy from the document's allocator, not the literal itself, because attribute values
        // are edited in place and freed with DocFree elsewhere.
        attr->value = DupText(doc, "none");
        return;
    }
    CheckLowerCaseValue(doc, node, attr);
    if (!InWordList(attr->value, ClearWords)) Report(doc, node, attr, 51);
}

void CheckTargetValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // A value starting with a letter is taken as a frame name of the page's own choosing. Anything
    // else must be one of the reserved words, so "_top" passes, while "_new" and an empty value
    // are reported.
    if (IsLetterChar(static_cast<unsigned char>(attr->value[0]))) return;
    if (!InWordList(attr->value, TargetWords)) Report(doc, node, attr, 51);
}

void CheckAlignValue(Document* doc, Node* node, AttrValue* attr) {
    // On image-like elements "align" takes the words of the vertical check, such as "top" or
    // "middle", so the whole judgement, missing value included, is handed over.
    if (HasContentModel(node, CM_IMG)) {
        CheckValignValue(doc, node, attr);
        return;
    }
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    CheckLowerCaseValue(doc, node, attr);
    if (IsTag(node, TagCaption)) return;  // the caption checker judges its values
    if (InWordList(attr->value, AlignWords)) return;
    // "char" is accepted only on elements with a table or row content model; elsewhere it falls
    // through to 51.
    if (HasContentModel(node, CM_TABLE | CM_ROW) && CompareTextNoCase(attr->value, "char") == 0)
        return;
    Report(doc, node, attr, 51);
}

void CheckValignValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    CheckLowerCaseValue(doc, node, attr);
    const char* value = attr->value;
    if (InWordList(value, ValignWords)) return;
    // These two are valid only for image-like elements, which arrive here through CheckAlignValue.
    // On a table cell valign="left" is reported as 51.
    if (CompareTextNoCase(value, "left") == 0 || CompareTextNoCase(value, "right") == 0) {
        if (!HasContentModel(node, CM_IMG)) Report(doc, node, attr, 51);
        return;
    }
    if (InWordList(value, ValignProprietaryWords)) {
        ConstrainVersions(doc, VersProprietary);
        Report(doc, node, attr, 54);
        return;
    }
    Report(doc, node, attr, 51);
}

void CheckLengthValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // Column widths may be relative, such as "2*", which the digit test below would refuse, so
    // they are not judged. A missing value has already been reported above.
    if (IsAttrNamed(attr, AttrWidth) && (IsTag(node, TagCol) || IsTag(node, TagColgroup))) return;
    const char* p = attr->value;
    // The first character must be a digit, so an empty value, "%" and "-5" are invalid, while "50"
    // and "50%" pass.
    bool valid = IsDigitChar(static_cast<unsigned char>(*p));
    if (valid) {
        for (++p; *p; ++p) {
            if (!IsDigitChar(static_cast<unsigned char>(*p)) && *p != '%') {
                valid = false;
                break;
            }
        }
    }
    if (!valid) Report(doc, node, attr, 51);
}

void CheckNumberValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    // On a frameset these hold lists of lengths such as "20%,*", not a single number, so they are
    // left unjudged.
    if ((IsAttrNamed(attr, AttrCols) || IsAttrNamed(attr, AttrRows)) && IsTag(node, TagFrameset))
        return;
    const char* p = attr->value;
    // A font size may be relative, such as "+1". Only one sign is passed over, so "++1" still
    // fails the digit test.
    if (IsTag(node, TagFont) && (*p == '+' || *p == '-')) ++p;
    // HTML5 takes a negative tabindex out of the tab order.
    else if (*p == '-' && IsDigitChar(static_cast<unsigned char>(p[1])) && IsAttrNamed(attr, AttrTabindex) &&
             Html5Profile(doc))
        ++p;
    if (!IsDigitText(p)) Report(doc, node, attr, 51);
}

void CheckColorValue(Document* doc, Node* node, AttrValue* attr) {
    if (!attr->value) {
        Report(doc, node, attr, 50);
        return;
    }
    bool valid = false;
    // Six hex digits without the "#" count as a colour once it is added: "ff0000" is reported as
    // 73 and becomes "#ff0000".
    if (attr->value[0] != '#' && IsSixHexDigits(attr->value)) {
        Report(doc, node, attr, 73);
        const size_t length = std::strlen(attr->value);
        auto* fixed = static_cast<char*>(DocAlloc(doc, length + 2));
        fixed[0] = '#';
        // Copies length + 1 bytes so that the terminating null comes along; with the "#" that
        // fills the length + 2 bytes allocated.
        std::memcpy(fixed + 1, attr->value, length + 1);
        DocFree(doc, attr->value);
        attr->value = fixed;
        valid = true;
    } else if (attr->value[0] == '#') {
        // Only the six-digit form is valid after "#", so "#FFF" ends in report 51.
        valid = IsSixHexDigits(attr->value + 1);
    }
    // Only hex values reach this search, including one just given its "#". With the option on
    // "#ff0000" becomes "red"; a colour outside the table stays as hex.
    if (valid && cfgBool(doc, OptReplaceColor)) {
        for (const ColorName* color = ColorTable; color->name; ++color) {
            if (CompareTextNoCase(attr->value, color->hex) == 0) {
                // Duplicated because the table's text is constant, while the value may be changed
                // in place below.
                char* name = DupText(doc, color->name);
                DocFree(doc, attr->value);
                attr->value = name;
                break;
            }
        }
    }
    // What is not valid hex can still be a colour name, compared ignoring case.
    if (!valid) {
        for (const ColorName* color = ColorTable; color->name; ++color) {
            if (CompareTextNoCase(attr->value, color->name) == 0) {
                valid = true;
                break;
            }
        }
    }
    if (!valid) {
        Report(doc, node, attr, 51);
        return;
    }
    // Comes after the repairs above, so it holds back only the change of case, not the added "#"
    // or the replacement by a name.
    if (KeepsValuesAsWritten(doc)) return;  // a colour is read ignoring case: kept as written
    // The first character tells the two forms apart: "#ff0000" becomes "#FF0000", while "Red", or
    // a name put in by the replacement, goes to lower case.
    if (attr->value[0] == '#') UpperCaseText(attr->value);
    else LowerCaseText(attr->value);
}

// Only a missing value matters here; the language code itself is not judged. The report is left
// out for xml:lang and whenever the accessibility check is on.
void CheckLangValue(Document* doc, Node* node, AttrValue* attr) {
    if (attr->value || IsAttrNamed(attr, AttrXmlLang)) return;
    if (cfg(doc, OptAccessibilityCheck) != 0) return;
    Report(doc, node, attr, 50);
}

// The same attribute has a different word list on each element, so the tag id picks the list. A
// node without a tag is passed over.
void CheckTypeValue(Document* doc, Node* node, AttrValue* attr) {
    if (!node || !node->tag) return;
    switch (node->tag->id) {
    case TagInput:
        CheckValueInList(doc, node, attr, InputTypeWords, Html5InputTypeWords);
        return;
    case TagButton:
        CheckValueInList(doc, node, attr, ButtonTypeWords);
        return;
    case TagUl:
        CheckValueInList(doc, node, attr, UlTypeWords);
        return;
    case TagOl:
        // "A" and "a" differ in meaning here: no case repair.
        if (!attr->value) Report(doc, node, attr, 50);
        else if (!InWordList(attr->value, OlTypeWords)) Report(doc, node, attr, 51);
        return;
    // A list item takes the words of both list kinds. "DISC" may be lowered as a bullet word, "A"
    // keeps its case because it differs from "a", and "x" is reported as 51.
    case TagLi:
        if (!attr->value) Report(doc, node, attr, 50);
        else if (InWordList(attr->value, UlTypeWords)) CheckLowerCaseValue(doc, node, attr);
        else if (!InWordList(attr->value, OlTypeWords)) Report(doc, node, attr, 51);
        return;
    // On other elements any value passes, a missing one included.
    default:
        return;
    }
}

}  // namespace plume
