// Accessibility checks of images, image maps, links, programmatic objects
// (applets, objects, scripts, embedded media) and frames.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/access.h"
#include "base/alloc.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// The caller passes the length it has already measured, so the text is not scanned again. The
// length test must come before memcmp, because a text shorter than the tail would make the start
// pointer fall before the text. With "12 bytes" and "bytes", 8 - 5 = 3, so the comparison starts
// at offset 3 and matches. Case matters.
bool EndsWith(const char* text, size_t length, const char* tail) {
    size_t n = strlen(tail);
    return length >= n && memcmp(text + length - n, tail, n) == 0;
}

// The extension of the attribute's value, when the value is visible.
const char* VisibleExtension(const AttrValue* attr, char* extension) {
    // The buffer is emptied before the visibility test because the callers here ignore the
    // returned pointer and read the buffer. An absent or blank attribute then looks like a name
    // without an extension. The buffer must hold AccessExtensionSize characters.
    extension[0] = '\0';
    if (!HasVisibleValue(attr)) return extension;
    return FileExtension(attr->value, extension);
}

// An anchor whose first child is a text child reading exactly "d" or "D".
bool IsDLink(Document* doc, const Node* node) {
    // Callers pass sibling pointers, which are null at the end of a list, so the element test has
    // to stand before the read of firstChild.
    if (!IsAccessElement(node, TagA) || !IsTextChild(node->firstChild)) return false;
    const char* text = AccessNodeText(doc, node->firstChild);
    return strcmp(text, "d") == 0 || strcmp(text, "D") == 0;
}

// A text sibling and then a d-link after `node`.
bool HasDLinkAfterText(Document* doc, const Node* node) {
    // Exactly one text sibling must lie between the node and the d-link. The type test on that
    // sibling also guards the read of its next pointer.
    const Node* text = node ? node->next.get() : nullptr;
    return IsTextChild(text) && IsDLink(doc, text->next);
}

// Three layouts count: the d-link directly after the image, a text and then the d-link, or another
// anchor, a text and then the d-link. The last covers an image followed by an ordinary link, as in
// image, "Details" link, space, "D" link. A d-link further along or inside another element is not
// found.
bool ImageHasDLink(Document* doc, const Node* image) {
    if (IsDLink(doc, image->next)) return true;
    if (HasDLinkAfterText(doc, image)) return true;
    return IsAccessElement(image->next, TagA) && HasDLinkAfterText(doc, image->next);
}

// The text of the node's first child when it is a text child, else of the
// first child's first child when that is one; null when neither is.
const char* FirstChildText(Document* doc, const Node* node) {
    // The search goes down two levels and follows first children alone, so a paragraph that opens
    // the element is read, but text behind an earlier empty element is not.
    const Node* first = node->firstChild;
    if (IsTextChild(first)) return AccessNodeText(doc, first);
    if (first && IsTextChild(first->firstChild)) return AccessNodeText(doc, first->firstChild);
    return nullptr;
}

// An empty string counts as a value here; an attribute with a null value does not. When the
// attribute is repeated, one occurrence with a value is enough.
bool HasAttrWithValue(const Node* node, uint32_t attrId) {
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next)
        if (AccessAttrId(attr) == attrId && attr->value != nullptr) return true;
    return false;
}

// This is stricter than HasAttrWithValue, since the value must also pass HasVisibleValue. Repeated
// attributes are tried until one passes.
bool HasVisibleAttr(const Node* node, uint32_t attrId) {
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next)
        if (AccessAttrId(attr) == attrId && HasVisibleValue(attr)) return true;
    return false;
}

// "_new" and "_blank" open new windows without warning.
void CheckTarget(Document* doc, Node* node, const AttrValue* attr) {
    // An attribute without a value names no window, and the comparisons below need a string. Other
    // targets, such as "_top", raise nothing.
    if (attr->value == nullptr) return;
    if (CompareTextNoCase(attr->value, "_new") == 0)
        RaiseAccessFinding(doc, node, AccessCheckTarget, 1099);
    else if (CompareTextNoCase(attr->value, "_blank") == 0)
        RaiseAccessFinding(doc, node, AccessCheckTarget, 1100);
}

// The value must not be null, so callers test HasVisibleValue first. An empty extension is not in
// the list and therefore gives false.
bool IsPageFile(const AttrValue* src) {
    char extension[AccessExtensionSize];
    FileExtension(src->value, extension);
    return IsListedExtension(extension, AccessPageExtensions, AccessPageExtensionCount);
}

// Calls `visit` for each visible href of the page's anchors; an anchor is
// not searched inside.
template <typename Visit>
void ForEachAnchorHref(Document* doc, Visit visit) {
    // The walk is preorder and uses parent links instead of recursion, so deep nesting costs no
    // stack. The root itself is not offered to the visitor, and its siblings are outside the walk.
    Node* root = doc->root;
    Node* node = root->firstChild;
    while (node) {
        bool anchor = IsAccessElement(node, TagA);
        if (anchor) {
            // The loop does not stop at the first match, so an anchor with a repeated href
            // contributes each visible one.
            for (const AttrValue* attr = node->attributes; attr; attr = attr->next)
                if (AccessAttrId(attr) == AttrHref && HasVisibleValue(attr)) visit(attr->value);
        }
        // An anchor falls through to the sibling step even when it has children; other nodes with
        // children are entered first.
        if (!anchor && node->firstChild) {
            node = node->firstChild;
            continue;
        }
        while (node != root && node->next == nullptr) node = node->parent;
        // The climb ends at the root or at a node that has a next sibling. Reaching the root means
        // that the whole tree is done, and null ends the outer loop.
        node = node == root ? nullptr : node->next.get();
    }
}

// The tree is walked twice, once to count and once to fill an array of exactly that size. Both
// walks must see the same tree, or the second would write past the array or leave slots unfilled.
void BuildAnchorIndex(Document* doc) {
    AccessState& state = doc->accessState;
    // The flag is set before the early return below, so a page without usable links is not walked
    // again at every lookup.
    state.anchorHrefsBuilt = true;
    size_t count = 0;
    ForEachAnchorHref(doc, [&](const char*) { ++count; });
    size_t bytes = 0;
    // Nothing is allocated for zero links. The count must also fit the 32-bit index used for
    // filling, and the byte size must not overflow.
    if (count == 0 || count > UINT32_MAX || !CheckedMul(count, sizeof(const char*), &bytes)) return;
    // The array stores pointers to the attribute values, not copies, so those strings must stay
    // alive and unchanged while the index is in use.
    state.anchorHrefs = static_cast<const char**>(DocAlloc(doc, bytes));
    uint32_t n = 0;
    ForEachAnchorHref(doc, [&](const char* href) { state.anchorHrefs[n++] = href; });
    state.anchorHrefCount = n;
    // The order must be the same strcmp order that the binary search in DocumentLinksTo uses.
    // Duplicates stay in the array; a lookup needs just one of them.
    std::sort(state.anchorHrefs, state.anchorHrefs + n, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// Some anchor of the page has a visible href equal to `href`, byte for byte.
bool DocumentLinksTo(Document* doc, const char* href) {
    AccessState& state = doc->accessState;
    // The index is built at the first lookup and then kept, so an href changed or added after that
    // is not seen.
    if (!state.anchorHrefsBuilt) BuildAnchorIndex(doc);
    const char** end = state.anchorHrefs + state.anchorHrefCount;
    const char** at = std::lower_bound(state.anchorHrefs, end, href,
                                       [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    // The search yields the first entry that is not less than the href, which need not be equal to
    // it. With "a.htm" and "c.htm" indexed, "b.htm" lands on "c.htm", and this comparison turns it
    // down.
    return at != end && strcmp(*at, href) == 0;
}

// A noframes section without content: no first child, blank text, or an
// element with nothing in it. An element carries no text of its own, so a
// body full of content is not taken for an empty one.
bool IsBlankNoFramesContent(Document* doc, const Node* first) {
    if (first == nullptr) return true;
    // One child is enough to count as content, even if that child is blank. A noframes section
    // holding just an empty paragraph is blank.
    if (IsElement(first)) return first->firstChild == nullptr;
    return IsWhiteText(AccessNodeText(doc, first));
}

}  // namespace

// ---- Images -------------------------------------------------------------------------

void AccessColourUse(Document* doc, Node* node) {
    // Nothing about the element is examined: its tag alone picks the code. Tags outside the switch
    // return early, so the initial 0 is not raised as a code.
    uint32_t code = 0;
    switch (AccessTagId(node)) {
        case TagImg: code = 1028; break;
        case TagApplet: code = 1029; break;
        case TagObject: code = 1030; break;
        case TagScript: code = 1031; break;
        case TagInput: code = 1032; break;
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckColourUse, code);
}

void AccessFlicker(Document* doc, Node* node) {
    // Scripts, objects, embeds and applets are reported on their tag alone; images must pass a
    // further test.
    uint32_t code = 0;
    switch (AccessTagId(node)) {
        case TagScript: code = 1080; break;
        case TagObject: code = 1081; break;
        case TagEmbed: code = 1082; break;
        case TagApplet: code = 1083; break;
        case TagImg: {
            // Only an animated image can flicker; a GIF may be one.
            char extension[AccessExtensionSize];
            // A missing or blank src leaves the extension empty, which differs from ".gif" and so
            // ends the check without a finding.
            VisibleExtension(AccessAttr(node, AttrSrc), extension);
            if (CompareTextNoCase(extension, ".gif") != 0) return;
            code = 1084;
            break;
        }
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckFlicker, code);
}

// One pass over the attributes gathers facts, and the findings that combine them come after the
// loop, so the order in which the attributes are written does not matter. The alt findings are the
// exception: they are raised on the spot.
void AccessImage(Document* doc, Node* node) {
    bool hasAlt = false, wide = false, narrow = false, isShort = false, longdesc = false, serverMap = false;
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
        switch (AccessAttrId(attr)) {
            case AttrAlt: {
                const char* v = attr->value;
                // An alt without a value leaves hasAlt false, so 1001 follows after the loop. An
                // empty string is different: its length 0 passes the first test below and counts
                // as alternative text.
                if (v == nullptr) break;
                size_t n = strlen(v);
                char extension[AccessExtensionSize];
                // The alt text is treated as if it were a file name, to catch images whose
                // alternative text just repeats the name of the picture file.
                FileExtension(v, extension);
                bool imageFile = IsListedExtension(extension, AccessImageExtensions, AccessImageExtensionCount);
                bool placeholder = strstr(v, "image") || strstr(v, "photo");
                bool fileSize = EndsWith(v, n, "bytes");
                // The branches are exclusive, so one alt gives at most one of the codes below, and
                // their order decides which. "photo.jpg" is both a file name and a placeholder,
                // and gets 1002 because that test comes before the one for 1004. These branches
                // set hasAlt, so 1001 is not added to a finding about the wording.
                if (n < 150 && !placeholder && !strstr(v, "object") && !fileSize && !imageFile) {
                    hasAlt = true;
                } else if (n > 150) {
                    RaiseAccessFinding(doc, node, AccessCheckImage, 1005);
                    hasAlt = true;
                } else if (imageFile) {
                    RaiseAccessFinding(doc, node, AccessCheckImage, 1002);
                    hasAlt = true;
                } else if (placeholder) {
                    RaiseAccessFinding(doc, node, AccessCheckImage, 1004);
                    hasAlt = true;
                } else if (fileSize) {
                    RaiseAccessFinding(doc, node, AccessCheckImage, 1003);
                    hasAlt = true;
                }
                break;
            }
            case AttrWidth:
                if (HasVisibleValue(attr)) {
                    // Widths from 30 to 150 set neither flag: 200 is wide, 10 is narrow and 100 is
                    // neither.
                    int32_t width = AccessNumber(attr->value);
                    if (width > 150) wide = true;
                    else if (width < 30) narrow = true;
                }
                break;
            case AttrHeight:
                if (HasVisibleValue(attr) && AccessNumber(attr->value) < 30) isShort = true;
                break;
            case AttrLongdesc:
                // A description address of a single character is treated as if it were missing.
                if (HasVisibleValue(attr) && strlen(attr->value) > 1) longdesc = true;
                break;
            case AttrIsmap:
                // The presence of the attribute is enough; its value is not read.
                serverMap = true;
                break;
            default:
                break;
        }
    }

    if (!hasAlt) RaiseAccessFinding(doc, node, AccessCheckImage, 1001);

    // Short images that are very wide or very narrow are bullets and rules:
    // they need no long description.
    bool decoration = !longdesc && isShort && (wide || narrow);
    // A rule 400 wide and 5 high without a longdesc is skipped, while an image 100 wide and 20
    // high is not. The others need both a longdesc and a d-link: 1010 means that the longdesc is
    // missing, 1009 the d-link, and 1008 both. Having both raises nothing.
    if (!decoration) {
        bool dlink = ImageHasDLink(doc, node);
        if (dlink && !longdesc) RaiseAccessFinding(doc, node, AccessCheckImage, 1010);
        else if (longdesc && !dlink) RaiseAccessFinding(doc, node, AccessCheckImage, 1009);
        else if (!longdesc && !dlink) RaiseAccessFinding(doc, node, AccessCheckImage, 1008);
    }
    // A server-side map gets both codes, whether or not the image was taken for decoration.
    if (serverMap) {
        RaiseAccessFinding(doc, node, AccessCheckImage, 1092);
        RaiseAccessFinding(doc, node, AccessCheckImage, 1025);
    }
}

void AccessImageButton(Document* doc, Node* node) {
    const AttrValue* type = AccessAttr(node, AttrType);
    // Inputs of other types leave here, as does an input without a visible type.
    if (!HasVisibleValue(type) || CompareTextNoCase(type->value, "image") != 0) return;
    // Unlike for an area, an empty alt does not satisfy this check, because the value must be
    // visible.
    if (!HasVisibleAttr(node, AttrAlt)) RaiseAccessFinding(doc, node, AccessCheckImageButton, 1012);
}

// ---- Image maps -------------------------------------------------------------------------

void AccessArea(Document* doc, Node* node) {
    // An empty alt is still alternative text: the area is meant to be skipped.
    if (!HasAttrWithValue(node, AttrAlt)) RaiseAccessFinding(doc, node, AccessCheckArea, 1022);
    // The target codes 1099 and 1100 belong to priority 2 in the code table, so the alt test above
    // has to stay ahead of this return.
    if (!AtLevel2(doc)) return;
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next)
        if (AccessAttrId(attr) == AttrTarget) CheckTarget(doc, node, attr);
}

void AccessClientMap(Document* doc, Node* node) {
    // Returning here also spares the page walk that the first DocumentLinksTo call would start.
    if (!AtLevel3(doc)) return;
    for (Node* area = node->firstChild; area; area = area->next) {
        // Areas are looked for among the direct children of the map; those nested deeper are not
        // examined.
        if (!IsAccessElement(area, TagArea)) continue;
        for (const AttrValue* attr = area->attributes; attr; attr = attr->next) {
            if (AccessAttrId(attr) != AttrHref || !HasVisibleValue(attr)) continue;
            // The finding is placed on the map, not on the area, and is raised for each unmatched
            // href. Three areas of which one has a matching text link give two findings.
            if (!DocumentLinksTo(doc, attr->value)) RaiseAccessFinding(doc, node, AccessCheckClientMap, 1027);
        }
    }
}

// ---- Links --------------------------------------------------------------------------------

void AccessAnchor(Document* doc, Node* node) {
    // The result is kept outside the loop so that a repeated href does not look for the transcript
    // again once it has been found.
    bool hasTranscript = false;
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
        uint32_t id = AccessAttrId(attr);
        if (id == AttrHref && HasVisibleValue(attr)) {
            char extension[AccessExtensionSize];
            FileExtension(attr->value, extension);
            if (IsListedExtension(extension, AccessMultimediaExtensions, AccessMultimediaExtensionCount))
                RaiseAccessFinding(doc, node, AccessCheckMultimedia, 1026);
            size_t length = strlen(extension);
            // The longest extension in the sound table, ".aiff", has five characters, so this
            // range covers the whole table. "talk.wav" gives 1015. The sound and multimedia lists
            // share no entry, so one href gets at most one of the two kinds of finding.
            uint32_t sound = length >= 1 && length <= 5 ? SoundExtensionCode(extension) : 0;
            if (sound != 0) {
                // A transcript is the text right after the link.
                if (!hasTranscript) hasTranscript = IsVisibleTextChild(doc, node->next);
                if (!hasTranscript) RaiseAccessFinding(doc, node, AccessCheckSound, sound);
            }
        } else if (id == AttrTarget && AtLevel2(doc)) {
            CheckTarget(doc, node, attr);
        }
    }

    if (!AtLevel2(doc)) return;
    // A link with no content gets 1123 and nothing else, and the return keeps the code below from
    // reading a missing first child.
    if (node->firstChild == nullptr) {
        RaiseAccessFinding(doc, node, AccessCheckLinkText, 1123);
        return;
    }
    // A link that begins with an image or another element is not judged on its wording, even if
    // text follows.
    if (!IsVisibleTextChild(doc, node->firstChild)) return;
    const char* text = AccessNodeText(doc, node->firstChild);
    size_t length = strlen(text);
    // The match is exact, including case. The phrase has 10 characters, so it cannot also draw one
    // of the length findings below.
    if (strcmp(text, "click here") == 0) RaiseAccessFinding(doc, node, AccessCheckLinkText, 1125);
    // "more" is spared although it has 4 characters; "home", equally short, gets 1122. The lengths
    // are in bytes.
    if (length < 6 && strcmp(text, "more") != 0) RaiseAccessFinding(doc, node, AccessCheckLinkText, 1122);
    if (length > 60) RaiseAccessFinding(doc, node, AccessCheckLinkText, 1124);
}

// ---- Programmatic objects ----------------------------------------------------------------

void AccessTextEquivalents(Document* doc, Node* node) {
    // Embeds have no case here, and their dispatch row accordingly leaves this check out.
    uint32_t code = 0;
    switch (AccessTagId(node)) {
        case TagApplet: code = 1069; break;
        case TagScript: code = 1070; break;
        case TagObject: code = 1071; break;
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckTextEquivalents, code);
}

void AccessObjectsTesting(Document* doc, Node* node) {
    // The tag alone picks the code. A tag that is given this check in the dispatch table also
    // needs a case here, or the call does nothing.
    uint32_t code = 0;
    switch (AccessTagId(node)) {
        case TagScript: code = 1072; break;
        case TagObject: code = 1073; break;
        case TagEmbed: code = 1074; break;
        case TagApplet: code = 1075; break;
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckObjectsTesting, code);
}

void AccessObjectsAccessible(Document* doc, Node* node) {
    // This follows the same pattern as AccessObjectsTesting for the same four tags, but the codes
    // pair with the tags in another order, so neither set can be computed from the other.
    uint32_t code = 0;
    switch (AccessTagId(node)) {
        case TagScript: code = 1088; break;
        case TagObject: code = 1089; break;
        case TagApplet: code = 1090; break;
        case TagEmbed: code = 1091; break;
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckObjectsAccessible, code);
}

void AccessApplet(Document* doc, Node* node) {
    // An empty alt is accepted. Without one, nonblank text in the first child, or in that child's
    // first child, still satisfies the check.
    if (HasAttrWithValue(node, AttrAlt)) return;
    const char* text = FirstChildText(doc, node);
    if (text != nullptr && !IsWhiteText(text)) return;
    RaiseAccessFinding(doc, node, AccessCheckApplet, 1013);
}

void AccessObject(Document* doc, Node* node) {
    const Node* first = node->firstChild;
    if (first != nullptr) {
        // The presence of the alt attribute on the first child is enough here, even if it has no
        // value.
        if (IsElement(first) && AccessAttr(first, AttrAlt) != nullptr) return;
        if (IsVisibleTextChild(doc, first)) return;
        // The last chance is text one level down, such as a paragraph inside the object. Later
        // children are not examined, so content behind an unhelpful first child does not count.
        const Node* inner = first->firstChild;
        if (IsTextNode(inner) && !IsWhiteText(AccessNodeText(doc, inner))) return;
    }
    RaiseAccessFinding(doc, node, AccessCheckObject, 1014);
}

void AccessScript(Document* doc, Node* node) {
    // The noscript must be the very next sibling; a node in between, even a text node, leads to
    // the finding.
    if (!IsAccessElement(node->next, TagNoscript)) RaiseAccessFinding(doc, node, AccessCheckScript, 1023);
}

void AccessEmbed(Document* doc, Node* node) {
    char extension[AccessExtensionSize];
    // Without a visible src the extension stays empty, which the list lookup rejects, so such an
    // embed gets no multimedia finding.
    VisibleExtension(AccessAttr(node, AttrSrc), extension);
    if (IsListedExtension(extension, AccessMultimediaExtensions, AccessMultimediaExtensionCount))
        RaiseAccessFinding(doc, node, AccessCheckMultimedia, 1026);
}

// ---- Frames ---------------------------------------------------------------------------------

void AccessFrameset(Document* doc, Node* node) {
    if (!AtLevel1(doc)) return;
    // The flag is cleared once reported, so a later frameset of the same page does not repeat 1079
    // unless the flag is set again.
    if (doc->accessFlags & AccessAnchorInFrameset) {
        RaiseAccessFinding(doc, node, AccessCheckFrameset, 1079);
        doc->accessFlags &= ~AccessAnchorInFrameset;
    }
    bool sawNoFrames = false;
    for (Node* child = node->firstChild; child; child = child->next) {
        if (!IsAccessElement(child, TagNoframes)) continue;
        // This is set even when the section turns out blank, so 1076 is kept for framesets with no
        // noframes child at all.
        sawNoFrames = true;
        Node* first = child->firstChild;
        // The expected nesting is a noframes section, an element such as the body, a paragraph and
        // its text, so the paragraph is the grandchild.
        Node* inner = first ? first->firstChild.get() : nullptr;
        if (IsAccessElement(inner, TagP) && IsTextNode(inner->firstChild) &&
            strstr(AccessNodeText(doc, inner->firstChild), "browser")) {
            // "Your browser does not support frames" says nothing of the content.
            RaiseAccessFinding(doc, inner, AccessCheckFrameset, 1078);
        } else if (IsBlankNoFramesContent(doc, first)) {
            RaiseAccessFinding(doc, child, AccessCheckFrameset, 1077);
        }
    }
    if (!sawNoFrames) RaiseAccessFinding(doc, node, AccessCheckFrameset, 1076);
}

void AccessFrame(Document* doc, Node* node) {
    AccessState& state = doc->accessState;
    // The counters live in the document's state and carry over from frame to frame. This one
    // advances before the level test, so it does not depend on the level.
    ++state.frameCount;
    if (!AtLevel1(doc)) return;
    bool titleFinding = false, visibleTitle = false;
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
        switch (AccessAttrId(attr)) {
            case AttrLongdesc:
                if (HasVisibleValue(attr) && strlen(attr->value) > 1) ++state.longdescFrameCount;
                break;
            case AttrSrc:
                // A frame without a visible src is not reported here; one that names something
                // other than a page, such as "logo.gif", is.
                if (HasVisibleValue(attr) && !IsPageFile(attr))
                    RaiseAccessFinding(doc, node, AccessCheckFrameSource, 1068);
                break;
            case AttrTitle:
                // After a usable title, further title attributes are ignored. A blank one that
                // comes earlier is still reported.
                if (visibleTitle) break;
                // Null and empty titles share 1117, while a title made of white space gets 1118.
                if (attr->value == nullptr || attr->value[0] == '\0') {
                    RaiseAccessFinding(doc, node, AccessCheckFrame, 1117);
                    titleFinding = true;
                } else if (IsWhiteText(attr->value)) {
                    RaiseAccessFinding(doc, node, AccessCheckFrame, 1118);
                    titleFinding = true;
                } else {
                    visibleTitle = true;
                }
                break;
            default:
                break;
        }
    }
    // A title attribute sets one of the two flags, so 1116 is raised just when the frame has no
    // title attribute.
    if (!titleFinding && !visibleTitle) RaiseAccessFinding(doc, node, AccessCheckFrame, 1116);
    // Every third frame is judged on the long descriptions seen so far.
    if (state.frameCount == 3 && state.longdescFrameCount < 3) {
        state.frameCount = 0;
        RaiseAccessFinding(doc, node, AccessCheckFrame, 1021);
    }
}

// An inline frame is judged on its source alone: its title is not checked, and it does not advance
// the frame counters.
void AccessIframe(Document* doc, Node* node) {
    const AttrValue* src = AccessAttr(node, AttrSrc);
    if (HasVisibleValue(src) && !IsPageFile(src)) RaiseAccessFinding(doc, node, AccessCheckFrameSource, 1068);
}

}  // namespace plume
