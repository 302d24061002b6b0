// Accessibility checks of the document as a whole: language, metadata,
// style sheets, colour contrast and keyboard access to event handlers.
#include <cstdlib>
#include <cstring>

#include "access/access.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// Auto-refresh and auto-redirect take control away from the reader.
bool CheckMeta(Document* doc, Node* meta) {
    // The answer says whether this meta counts as metadata, not whether it passed:
    // http-equiv="refresh" with content="5" raises 1086 and then 1130, and still answers true.
    const AttrValue* httpEquiv = AccessAttr(meta, AttrHttpEquiv);
    const AttrValue* content = AccessAttr(meta, AttrContent);
    bool refresh = HasVisibleValue(httpEquiv) && CompareTextNoCase(httpEquiv->value, "refresh") == 0;
    bool redirect = HasVisibleValue(content) && strncmp(content->value, "http:", 5) == 0;
    if (refresh) RaiseAccessFinding(doc, meta, AccessCheckMetadata, 1086);
    if (redirect) RaiseAccessFinding(doc, meta, AccessCheckMetadata, 1087);
    if (refresh || redirect) RaiseAccessFinding(doc, meta, AccessCheckMetadata, 1130);
    return HasVisibleValue(httpEquiv) || HasVisibleValue(content);
}

// Other things in the head that describe the page.
bool IsOtherMetadata(Document* doc, const Node* node) {
    switch (AccessTagId(node)) {
        case TagAddress:
            return IsAccessElement(node->firstChild, TagA);
        case TagTitle:
            return IsVisibleTextChild(doc, node->firstChild);
        // A style sheet link is about presentation, so it does not count as a description of the
        // page; a link with any other rel, or with none, does.
        case TagLink: {
            const AttrValue* rel = AccessAttr(node, AttrRel);
            return rel == nullptr || rel->value == nullptr || FindTextNoCase(rel->value, "stylesheet") == nullptr;
        }
        default:
            return false;
    }
}

// One row ties a mouse event to its keyboard twin and to the code raised when only one of the two
// is present.
struct KeyboardPair {
    uint32_t mouse;
    uint32_t key;    // AttrUnknown: the mouse event has no keyboard counterpart
    uint32_t code;
};

// AccessKeyboardEvents keeps one counter per row under the same index, and raises its findings in
// this order rather than in the order of the attributes.
const KeyboardPair KeyboardPairs[] = {
    {AttrOnmousedown, AttrOnkeydown, 1093},
    {AttrOnmouseup, AttrOnkeyup, 1094},
    {AttrOnclick, AttrOnkeypress, 1095},
    {AttrOnmouseover, AttrUnknown, 1096},
    {AttrOnmouseout, AttrOnblur, 1097},
    {AttrOnmousemove, AttrUnknown, 1098},
};

}  // namespace

// ---- Language ---------------------------------------------------------------------------

void AccessLanguage(Document* doc, Node* node) {
    // A missing lang and a blank one are told apart: 1048 for no attribute, 1049 for one without a
    // visible value.
    const AttrValue* lang = AccessAttr(node, AttrLang);
    if (lang == nullptr) RaiseAccessFinding(doc, node, AccessCheckLanguage, 1048);
    else if (!HasVisibleValue(lang)) RaiseAccessFinding(doc, node, AccessCheckLanguage, 1049);
}

// ---- Metadata -----------------------------------------------------------------------------

void AccessMetadata(Document* doc, Node* node) {
    if (!AtLevel2(doc)) return;
    bool found = false;
    // The walk goes on after metadata is found, because CheckMeta must still see each later meta
    // to raise its refresh and redirect findings. The other elements raise nothing, so they are
    // looked at only until something is found.
    for (Node* at = node; at; at = NextAccessNode(at, node)) {
        if (IsAccessElement(at, TagMeta)) {
            if (CheckMeta(doc, at)) found = true;
        } else if (!found && IsElement(at) && IsOtherMetadata(doc, at)) {
            found = true;
        }
    }
    if (!found) RaiseAccessFinding(doc, node, AccessCheckMetadata, 1128);
}

// ---- Style sheets ---------------------------------------------------------------------------

void AccessStyleSheetLink(Document* doc, Node* node) {
    const AttrValue* rel = AccessAttr(node, AttrRel);
    // The finding needs both a rel that contains "stylesheet", in any case, and a visible type.
    if (HasVisibleValue(rel) && FindTextNoCase(rel->value, "stylesheet") &&
        HasVisibleValue(AccessAttr(node, AttrType)))
        RaiseAccessFinding(doc, node, AccessCheckStyleLink, 1065);
}

void AccessStyleElement(Document* doc, Node* node) { RaiseAccessFinding(doc, node, AccessCheckStyleElement, 1066); }

// ---- Colour contrast ---------------------------------------------------------------------------

bool ReadAccessColour(const char* value, uint8_t rgb[3]) {
    // Colour names are tried first, in table order, then the form #rrggbb. On false, rgb keeps
    // what the caller had in it.
    if (value == nullptr) return false;
    for (size_t i = 0; i < AccessColourCount; ++i) {
        if (strstr(AccessColours[i].name, value)) {
            rgb[0] = AccessColours[i].red;
            rgb[1] = AccessColours[i].green;
            rgb[2] = AccessColours[i].blue;
            return true;
        }
    }
    if (strlen(value) != 7 || value[0] != '#') return false;
    // The digits are gathered here first, so that a bad digit in a later pair cannot leave rgb
    // half overwritten.
    uint8_t read[3];
    for (int pair = 0; pair < 3; ++pair) {
        int n = 0;
        for (int k = 0; k < 2; ++k) {
            // Pair 0 reads characters 1 and 2, pair 1 reads 3 and 4, pair 2 reads 5 and 6.
            // "#ff8000" gives 15 * 16 + 15 = 255, then 128, then 0.
            char c = value[1 + 2 * pair + k];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return false;
            n = n * 16 + digit;
        }
        read[pair] = static_cast<uint8_t>(n);
    }
    memcpy(rgb, read, 3);
    return true;
}

// Both limits must be exceeded, and reaching one exactly is not enough. Red (255, 0, 0) on white
// has brightness 76 against 255, a gap of 179, so it fails although its colour difference of 510
// is above 500. The bytes widen to int, so the sums do not overflow and the differences may be
// negative before abs.
bool HasSufficientContrast(const uint8_t a[3], const uint8_t b[3]) {
    int brightnessA = (299 * a[0] + 587 * a[1] + 114 * a[2]) / 1000;
    int brightnessB = (299 * b[0] + 587 * b[1] + 114 * b[2]) / 1000;
    int difference = abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]);
    return abs(brightnessA - brightnessB) > 180 && difference > 500;
}

void AccessColourContrast(Document* doc, Node* node) {
    if (!AtLevel3(doc)) return;
    // White stands in for a bgcolor that is missing or blank, so the text colours are still judged
    // then.
    uint8_t background[3] = {255, 255, 255};
    const AttrValue* bgcolor = AccessAttr(node, AttrBgcolor);
    // An unreadable background cannot be compared with.
    if (HasVisibleValue(bgcolor) && !ReadAccessColour(bgcolor->value, background)) return;
    static const struct {
        uint32_t attr;
        uint32_t code;
    } colours[] = {{AttrText, 1033}, {AttrLink, 1034}, {AttrAlink, 1035}, {AttrVlink, 1036}};
    for (const auto& colour : colours) {
        const AttrValue* attr = AccessAttr(node, colour.attr);
        uint8_t foreground[3];
        // A colour that is missing or cannot be read is passed over on its own; the other colours
        // of the element are still compared.
        if (!HasVisibleValue(attr) || !ReadAccessColour(attr->value, foreground)) continue;
        if (!HasSufficientContrast(foreground, background))
            RaiseAccessFinding(doc, node, AccessCheckColourContrast, colour.code);
    }
}

// ---- Keyboard events -----------------------------------------------------------------------------

void AccessKeyboardEvents(Document* doc, Node* node) {
    int32_t counts[sizeof KeyboardPairs / sizeof KeyboardPairs[0]] = {};
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
        uint32_t id = AccessAttrId(attr);
        // Rows without a keyboard twin hold AttrUnknown as their key. Without this skip, an
        // unrecognised attribute would match those rows and raise their counters.
        if (id == AttrUnknown) continue;
        // With both handlers of a pair a row reaches 2 and stays silent; with neither it stays 0.
        // An onmouseover has no twin to bring it to 2, so on its own it leaves 1 and raises 1096.
        for (size_t i = 0; i < sizeof KeyboardPairs / sizeof KeyboardPairs[0]; ++i)
            if (id == KeyboardPairs[i].mouse || id == KeyboardPairs[i].key) ++counts[i];
    }
    // A mouse handler without its keyboard twin (or a twin without the
    // mouse handler) leaves keyboard users out.
    for (size_t i = 0; i < sizeof KeyboardPairs / sizeof KeyboardPairs[0]; ++i)
        if (counts[i] == 1) RaiseAccessFinding(doc, node, AccessCheckKeyboard, KeyboardPairs[i].code);
}

}  // namespace plume
