// The accessibility run: the driver with its whole-tree checks, the dispatch
// of element checks, the level gates and the text operations every check
// shares.
#include <cassert>
#include <climits>
#include <cstring>

#include "access/access.h"
#include "base/alloc.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "report/localize-summary.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

// ---- Level gates ----------------------------------------------------------------

bool AtAccessLevel(Document* doc, uint32_t level) {
    uint32_t stored = doc->accessState.level;
    // Gates are cumulative: a stored level of 2 opens 1 and 2 but not 3. Without the test on
    // `level`, a request for level 0 would pass even when the stored level is 0.
    return stored <= 3 && level >= 1 && stored >= level;
}

bool AtLevel1(Document* doc) { return AtAccessLevel(doc, 1); }
bool AtLevel2(Document* doc) { return AtAccessLevel(doc, 2); }
bool AtLevel3(Document* doc) { return AtAccessLevel(doc, 3); }

// ---- Text and value operations ----------------------------------------------------

bool IsWhiteText(const char* text) {
    if (text == nullptr) return true;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed. An empty text
    // never enters the loop and so counts as white.
    for (const char* p = text; *p; ++p)
        if (!IsWhiteChar(static_cast<uint8_t>(*p))) return false;
    return true;
}

bool HasVisibleValue(const AttrValue* attr) { return attr != nullptr && !IsWhiteText(attr->value); }

const char* AccessNodeText(Document* doc, const Node* node) {
    char* out = doc->accessState.nodeText;
    // Emptied first, so that each early return below hands back an empty text and not the previous
    // node's.
    out[0] = '\0';
    const Lexer* lexer = doc->lexer;
    if (node == nullptr || lexer == nullptr || lexer->text == nullptr) return out;
    // A range can only be read as far as the buffer holds text.
    uint32_t end = node->textEnd < lexer->textSize ? node->textEnd : lexer->textSize;
    // Covers an empty range and one that starts past the buffer's text; it also keeps the unsigned
    // subtraction below from wrapping round.
    if (node->textStart >= end) return out;
    size_t n = end - node->textStart;
    // One byte is kept for the terminating zero. The cut counts bytes, so it can fall inside a
    // multi-byte character.
    if (n > AccessTextSize - 1) n = AccessTextSize - 1;
    memcpy(out, lexer->text + node->textStart, n);
    out[n] = '\0';
    return out;
}

const char* FileExtension(const char* text, char* extension) {
    extension[0] = '\0';
    if (text == nullptr) return extension;
    size_t length = strlen(text);
    // The first character is never taken as the start of an extension, so
    // ".htaccess" has none; an empty text has no last character to start from.
    for (size_t i = length; i > 1; --i) {
        char c = text[i - 1];
        // A separator met before any dot means that the dots further left belong to a directory:
        // "dir.d/file" has no extension.
        if (c == '/' || c == '\\') return extension;
        if (c == '.') {
            // `i` is one past the dot, so the copy starts at the dot itself: "a.tar.gz" stops at i
            // = 6 and gives ".gz".
            CopyTextN(extension, text + i - 1, AccessExtensionSize);
            return extension;
        }
    }
    return extension;
}

int32_t AccessNumber(const char* value) {
    if (value == nullptr) return 0;
    const char* p = value;
    while (*p && IsWhiteChar(static_cast<uint8_t>(*p))) ++p;
    bool negative = false;
    // The sign is stepped over in both cases, but only "-" sets the flag.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Values come from the page: a long run of digits holds at the limit
    // rather than wrapping round.
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // The limit is 2147483648, one above INT32_MAX, so that negating it gives exactly
        // INT32_MIN. Holding n there also keeps n * 10 well inside 64 bits. "-9999999999" gives
        // -2147483648, while "9999999999" is brought down to 2147483647 by the last line.
        if (n > static_cast<int64_t>(INT32_MAX) + 1) n = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-n);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool IsTextChild(const Node* node) { return node != nullptr && node->tag == nullptr; }

bool IsVisibleTextChild(Document* doc, const Node* node) {
    // For a text child this refills the shared nodeText, so a pointer kept from an earlier
    // AccessNodeText call then shows this node's text.
    return IsTextChild(node) && !IsWhiteText(AccessNodeText(doc, node));
}

AttrValue* AccessAttr(const Node* node, uint32_t attrId) {
    if (node == nullptr) return nullptr;
    return NodeAttrById(node, attrId);
}

uint32_t AccessTagId(const Node* node) { return node && node->tag ? node->tag->id : TagUnknown; }

bool IsAccessElement(const Node* node, uint32_t tagId) { return IsElement(node) && AccessTagId(node) == tagId; }

// Unlike AccessTagId, this needs a non-null argument.
uint32_t AccessAttrId(const AttrValue* attr) { return attr->def ? attr->def->id : AttrUnknown; }

Node* NextAccessNode(Node* node, Node* top) {
    if (node->firstChild) return node->firstChild;
    // Climbs until an ancestor has a next sibling. The test against `top` comes before its sibling
    // is looked at, so the walk stays in the subtree, and a childless `top` ends it at once.
    // `node` must be `top` or lie below it.
    while (node != top) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

// ---- Reporting through the level table ------------------------------------------------

const AccessCodeLevel* FindAccessCodeLevel(uint32_t code, AccessCheckId check) {
    for (size_t i = 0; i < AccessCodeLevelCount; ++i)
        if (AccessCodeLevels[i].code == code && AccessCodeLevels[i].check == check) return &AccessCodeLevels[i];
    return nullptr;
}

bool RaiseAccessFinding(Document* doc, Node* node, AccessCheckId check, uint32_t code) {
    const AccessCodeLevel* row = FindAccessCodeLevel(code, check);
    assert(row != nullptr && "code raised by a check the level table does not list");
    // Where asserts are compiled out, an unlisted pair of code and check ends here with nothing
    // reported.
    if (row == nullptr || !AtAccessLevel(doc, row->level)) return false;
    ReportAccessFinding(doc, node, code);
    return true;
}

// ---- Tree walks -------------------------------------------------------------------------

namespace {

bool IsStyleSheetRel(const AttrValue* attr) {
    return attr->value != nullptr && CompareTextNoCase(attr->value, "stylesheet") == 0;
}

// A page styled in any way the style-sheet check accepts: style, link, font
// or basefont elements, or presentational and style attributes.
bool TreeUsesStyle(Document* doc) {
    Node* root = doc->root;
    for (Node* node = root->firstChild; node; node = NextAccessNode(node, root)) {
        if (node->tag) {
            uint32_t id = node->tag->id;
            // A link element counts whatever its rel says; the rel test below matters for other
            // elements.
            if (id == TagLink || id == TagStyle || id == TagFont || id == TagBasefont) return true;
        }
        for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
            uint32_t id = AccessAttrId(attr);
            if (id == AttrStyle || id == AttrText || id == AttrVlink || id == AttrAlink || id == AttrLink)
                return true;
            if (id == AttrRel && IsStyleSheetRel(attr)) return true;
        }
    }
    return false;
}

void CheckDocType(Document* doc) {
    Node* doctype = FindDoctypeNode(doc);
    if (doctype != nullptr) {
        // The text is cut to nodeText's size, so the search sees only the start of a long DOCTYPE.
        const char* text = AccessNodeText(doc, doctype);
        if (strstr(text, "HTML PUBLIC") || strstr(text, "html PUBLIC")) return;
        // HTML5 declares itself by the root name alone.
        if (Html5Profile(doc) && IsHtml5Doctype(doctype)) return;
    }
    // Reached both without a DOCTYPE and with one that is not accepted; the root stands in as the
    // position when there is none.
    RaiseAccessFinding(doc, doctype ? doctype : doc->root, AccessCheckDocType, 1037);
}

void CheckStyleAttributes(Document* doc) {
    Node* root = doc->root;
    for (Node* node = root->firstChild; node; node = NextAccessNode(node, root)) {
        if (!IsElement(node)) continue;
        for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
            if (AccessAttrId(attr) == AttrStyle && HasVisibleValue(attr)) {
                RaiseAccessFinding(doc, node, AccessCheckStyleAttribute, 1067);
                // One finding per element, even if the attribute is repeated. A blank style does
                // not end the search.
                break;
            }
        }
    }
}

void CheckKeyboardEventsOfTree(Document* doc) {
    Node* root = doc->root;
    for (Node* node = root->firstChild; node; node = NextAccessNode(node, root))
        if (IsElement(node)) AccessKeyboardEvents(doc, node);
}

void CheckOneNode(Document* doc, Node* node) {
    if (!IsElement(node) || node->tag == nullptr) return;
    const AccessDispatchRow* row = FindAccessDispatchRow(node->tag->id);
    if (row == nullptr) return;
    for (AccessCheckFn check : row->checks) {
        // Rows are filled from the front, so the first null ends the list; a full row ends with
        // the array.
        if (check == nullptr) break;
        check(doc, node);
    }
}

}  // namespace

void CheckNodeAccess(Document* doc, Node* node) {
    if (node == nullptr) return;
    // Passing the start node as `top` keeps its siblings out. The next node is found after the
    // checks have run, so they must leave this node's links intact.
    for (Node* at = node; at; at = NextAccessNode(at, node)) CheckOneNode(doc, at);
}

void RunAccessibilityChecks(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    // This clears the level and the anchorHrefs pointer too: the level must be set afterwards, and
    // a list from an earlier run must already be released, as the end of this function does.
    memset(&doc->accessState, 0, sizeof doc->accessState);
    doc->accessState.level = cfg(doc, OptAccessibilityCheck);

    PrintAccessHeading(doc);

    if (AtLevel2(doc)) CheckKeyboardEventsOfTree(doc);
    if (AtLevel1(doc)) CheckStyleAttributes(doc);
    if (AtLevel2(doc)) CheckDocType(doc);
    // The gate is tested first to spare the tree walk when the finding could not be reported.
    if (AtLevel2(doc) && !TreeUsesStyle(doc))
        RaiseAccessFinding(doc, doc->root, AccessCheckStyleSheets, 1038);

    CheckNodeAccess(doc, doc->root);
    ReleaseAccessState(doc);
}

void ReleaseAccessState(Document* doc) {
    AccessState& state = doc->accessState;
    if (state.anchorHrefs) DocFree(doc, state.anchorHrefs);
    // Clearing the pointer, count and flag together lets a second call find nothing to free.
    state.anchorHrefs = nullptr;
    state.anchorHrefCount = 0;
    state.anchorHrefsBuilt = false;
}

}  // namespace plume
