// Structural repairs of the clean-up: logical emphasis, the charset named by
// a Content-Type meta, name/id and lang/xml:lang agreement, and the repairs
// made just before printing (CDATA, comments, font and wbr elements,
// typographic punctuation, no-break spaces in preformatted text).
#include <cstring>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "clean/clean.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "io/sniff.h"
#include "io/streamio.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

// A walk whose visit may take the node out of the tree: `visit` answers
// true when it did, and sets *resume to the node the walk goes on with (null:
// after the removed node's parent).
template <typename Visit>
void WalkChainRemoving(Node* node, Visit visit) {
    if (!node) return;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        Node* parent = cur->parent;
        Node* resume = nullptr;
        if (visit(cur, &resume)) {
            if (resume)
                cur = resume;
            else
                cur = parent == top ? nullptr : NextOutside(parent, top);
            continue;
        }
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

// Rewrites a text node in place, each replacement no longer than what it
// replaces, so the writer never overtakes the reader. `replace` looks at the
// bytes from `p` (before `end`) and answers how many it consumed (0: none)
// with the replacement byte in *out; it consumes nothing that does not start
// with the byte `lead`. Everything else, malformed sequences included, is
// copied through unchanged. The bytes before the first `lead` would be
// copied onto themselves, so the rewriting starts there.
template <typename Replace>
void RewriteText(Lexer* lexer, Node* node, uint8_t lead, Replace replace) {
    if (!lexer || node->textEnd <= node->textStart) return;
    char* text = lexer->text;
    const uint32_t end = node->textEnd;
    const void* first = std::memchr(text + node->textStart, lead, end - node->textStart);
    if (!first) return;
    const auto start = static_cast<uint32_t>(static_cast<const char*>(first) - text);
    uint32_t read = start, write = start;
    while (read < end) {
        char out = 0;
        uint32_t used = replace(reinterpret_cast<const uint8_t*>(text + read), end - read, &out);
        if (used) {
            text[write++] = out;
            read += used;
        } else {
            text[write++] = text[read++];
        }
    }
    node->textEnd = write;
}

// U+2013 and U+2014 are E2 80 93/94; U+2018 to U+201A E2 80 98 to 9A;
// U+201C to U+201E E2 80 9C to 9E.
uint32_t PlainPunctuationAt(const uint8_t* p, uint32_t left, char* out) {
    if (left < 3 || p[0] != 0xE2 || p[1] != 0x80) return 0;
    switch (p[2]) {
    case 0x93:
    case 0x94:
        *out = '-';
        return 3;
    case 0x98:
    case 0x99:
    case 0x9A:
        *out = '\'';
        return 3;
    case 0x9C:
    case 0x9D:
    case 0x9E:
        *out = '"';
        return 3;
    default:
        return 0;
    }
}

const char* ValueOf(const AttrValue* attr) { return attr ? attr->value : nullptr; }

Versions LexerVersions(Document* doc) { return doc->lexer ? doc->lexer->versions : 0; }

}  // namespace

// ---- Before printing: nbsp, shared with the Word clean-up -----------------------------

void ReplaceNbspBySpace(Lexer* lexer, Node* node) {
    WalkChain(node, [lexer](Node* n) {
        if (n->type != TextNode) return;
        RewriteText(lexer, n, 0xC2, [](const uint8_t* p, uint32_t left, char* out) -> uint32_t {
            if (left < 2 || p[0] != 0xC2 || p[1] != 0xA0) return 0;
            *out = ' ';
            return 2;
        });
    });
}

// ---- Clean and repair ---------------------------------------------------------------------

void EmphasisToLogical(Document* doc, Node* node) {
    WalkChain(node, [doc](Node* n) {
        if (!IsCleanElement(n)) return;
        if (HasCleanTag(n, TagI))
            RenameElement(doc, n, TagEm);
        else if (HasCleanTag(n, TagB))
            RenameElement(doc, n, TagStrong);
    });
}

void FixCharsetMeta(Document* doc, Node* head) {
    const char* label = EncodingCharsetName(static_cast<int32_t>(cfg(doc, OptOutputEncoding)));
    if (!label) return;
    if (!head) head = FindHeadElement(doc);
    if (!head) return;
    for (Node* meta = head->firstChild; meta; meta = meta->next) {
        if (!IsCleanElement(meta) || !HasCleanTag(meta, TagMeta)) continue;
        // A page read in the encoding it declares is written in another one
        // as often as not: its short declaration names what is written too.
        // One that already names it under another label ("utf8") stays.
        AttrValue* charset = doc->inputSniffed ? NodeAttrById(meta, AttrCharset) : nullptr;
        if (charset && charset->value &&
            WebEncodingFromLabel(reinterpret_cast<const uint8_t*>(charset->value), std::strlen(charset->value)) !=
                WebEncodingFromLabel(reinterpret_cast<const uint8_t*>(label), std::strlen(label))) {
            DocFree(doc, charset->value);
            charset->value = DupText(doc, label);
        }
        AttrValue* content = NodeAttrById(meta, AttrContent);
        const char* equiv = ValueOf(NodeAttrById(meta, AttrHttpEquiv));
        if (!content || !content->value || !equiv || CompareTextNoCase(equiv, "Content-Type") != 0) continue;

        // The parts of the value, white space at their start skipped, empty
        // ones dropped; the first charset part names the output encoding.
        const char* value = content->value;
        size_t parts = 0, size = 1;
        bool found = false;
        const size_t labelLength = std::strlen(label);
        for (const char* p = value;;) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
            const char* stop = std::strchr(p, ';');
            size_t length = stop ? static_cast<size_t>(stop - p) : std::strlen(p);
            if (length) {
                if (!found && length >= 7 && CompareTextNoCaseN(p, "charset", 7) == 0) {
                    found = true;
                    length = 8 + labelLength;
                }
                size += length + (parts ? 2 : 0);
                ++parts;
            }
            if (!stop) break;
            p = stop + 1;
        }
        if (!found) continue;
        char* rewritten = static_cast<char*>(DocAlloc(doc, size));
        char* out = rewritten;
        bool replaced = false;
        parts = 0;
        for (const char* p = value;;) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
            const char* stop = std::strchr(p, ';');
            size_t length = stop ? static_cast<size_t>(stop - p) : std::strlen(p);
            if (length) {
                if (parts++) {
                    std::memcpy(out, "; ", 2);
                    out += 2;
                }
                if (!replaced && length >= 7 && CompareTextNoCaseN(p, "charset", 7) == 0) {
                    replaced = true;
                    std::memcpy(out, "charset=", 8);
                    std::memcpy(out + 8, label, labelLength);
                    out += 8 + labelLength;
                } else {
                    std::memcpy(out, p, length);
                    out += length;
                }
            }
            if (!stop) break;
            p = stop + 1;
        }
        *out = '\0';
        DocFree(doc, content->value);
        content->value = rewritten;
    }
}

namespace {

// A character beyond ASCII among the n bytes at p (UTF-8); a no-break space
// counts only when it is written as itself, not as &nbsp;.
bool HasNonAscii(const char* p, size_t n, bool nbspQuoted) {
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80) continue;
        if (nbspQuoted && c == 0xC2 && i + 1 < n && static_cast<unsigned char>(p[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// Whether any text or attribute of the page is beyond ASCII: only then does
// the reader's guess of the encoding matter. A no-break space the printer
// writes as a reference (one it made of a nobr's spaces too) does not count,
// so that the output read again asks for no declaration either.
bool WritesNonAscii(Document* doc) {
    const bool nbspQuoted = cfgBool(doc, OptQuoteNbsp);
    const Lexer* lexer = doc->lexer;
    if (lexer && lexer->text && HasNonAscii(lexer->text, lexer->textSize, nbspQuoted)) return true;
    bool found = false;
    WalkChain(doc->root, [&found, nbspQuoted](Node* n) {
        if (found) return;
        for (AttrValue* a = n->attributes; a && !found; a = a->next)
            if (a->value && HasNonAscii(a->value, std::strlen(a->value), nbspQuoted)) found = true;
    });
    return found;
}

}  // namespace

void DeclareOutputCharset(Document* doc) {
    if (!Html5Profile(doc) || cfgBool(doc, OptOutputXml)) return;
    const int32_t encoding = static_cast<int32_t>(cfg(doc, OptOutputEncoding));
    // ASCII output writes every other character as a reference; UTF-16 is
    // told by its byte-order mark; raw and ISO-2022 name nothing.
    if (encoding == EncRaw || encoding == EncAscii || encoding == EncIso2022 || encoding == EncUtf16 ||
        encoding == EncUtf16le || encoding == EncUtf16be)
        return;
    const char* label = EncodingCharsetName(encoding);
    Node* head = FindHeadElement(doc);
    if (!label || !head) return;
    for (Node* meta = head->firstChild; meta; meta = meta->next) {
        if (!IsCleanElement(meta) || !HasCleanTag(meta, TagMeta)) continue;
        if (NodeAttrById(meta, AttrCharset)) return;
        const char* equiv = ValueOf(NodeAttrById(meta, AttrHttpEquiv));
        if (equiv && CompareTextNoCase(equiv, "Content-Type") == 0) return;
    }
    if (!WritesNonAscii(doc)) return;
    Node* meta = CreateImpliedElement(doc, TagMeta);
    AppendNewAttribute(doc, meta, "charset", label);
    InsertFirstChild(head, meta);
}

namespace {

// The lang / xml:lang agreement of one element.
void PairLanguageOf(Document* doc, Node* n, Versions versions, bool wantXmlLang, bool wantLang) {
    if (!IsCleanElement(n) || !n->attributes) return;
    // The first of each, as NodeAttrById finds them, in one look at the list.
    AttrValue* lang = nullptr;
    AttrValue* xmlLang = nullptr;
    for (AttrValue* attr = n->attributes; attr; attr = attr->next) {
        if (!attr->def) continue;
        if (attr->def->id == AttrLang && !lang) lang = attr;
        else if (attr->def->id == AttrXmlLang && !xmlLang) xmlLang = attr;
    }
    if (!(lang && xmlLang)) {
        if (lang && wantXmlLang && (AttrVersionsForTag(n, AttrXmlLang) & versions))
            xmlLang = SetAttribute(doc, n, "xml:lang", lang->value);
        else if (xmlLang && wantLang && (AttrVersionsForTag(n, AttrLang) & versions))
            lang = SetAttribute(doc, n, "lang", xmlLang->value);
    }
    if (lang && !wantLang) RemoveAttribute(doc, n, lang);
    if (xmlLang && !wantXmlLang) RemoveAttribute(doc, n, xmlLang);
}

// The name / id agreement of one element.
void PairAnchorNamesOf(Document* doc, Node* n, Versions versions, bool wantName, bool wantId) {
    if (!IsCleanElement(n) || !n->tag || !IsAnchorElement(doc, n)) return;
    AttrValue* name = NodeAttrById(n, AttrName);
    AttrValue* id = NodeAttrById(n, AttrId);
    // A browser finds a fragment by either attribute: an anchor may keep
    // the one it was written with, without a twin (KeepsValuesAsWritten).
    const bool pair = !KeepsValuesAsWritten(doc);
    if (name && id) {
        const bool differ = (name->value == nullptr) != (id->value == nullptr) ||
                            (name->value && id->value && std::strcmp(name->value, id->value) != 0);
        if (differ) ReportAttributeProblem(doc, n, name, 60);
    } else if (pair && name && wantId && (AttrVersionsForTag(n, AttrId) & versions)) {
        if (IsValidHtmlId(name->value))
            id = SetAttribute(doc, n, "id", name->value);
        else
            ReportAttributeProblem(doc, n, name, 74);
    } else if (pair && id && wantName && (AttrVersionsForTag(n, AttrName) & versions)) {
        name = SetAttribute(doc, n, "name", id->value);
    }
    if (id && !wantId) {
        RemoveAttribute(doc, n, id);
        id = nullptr;
    }
    if (name && !wantName) {
        RemoveAttribute(doc, n, name);
        name = nullptr;
    }
    if (!name && !id) RemoveAnchorForNode(doc, n);
}

// The walk of both passes, each step taken when asked for; the only caller
// of the two steps, so that both stay inline in it.
void PairWalk(Document* doc, Node* node, bool anchors, bool wantName, bool wantId, bool languages,
              bool wantXmlLang, bool wantLang) {
    const Versions versions = LexerVersions(doc);
    WalkChain(node, [&](Node* n) {
        if (anchors) PairAnchorNamesOf(doc, n, versions, wantName, wantId);
        if (languages) PairLanguageOf(doc, n, versions, wantXmlLang, wantLang);
    });
}

}  // namespace

void PairLanguageAttributes(Document* doc, Node* node, bool wantXmlLang, bool wantLang) {
    PairWalk(doc, node, false, false, false, true, wantXmlLang, wantLang);
}

void PairAnchorNames(Document* doc, Node* node, bool wantName, bool wantId) {
    PairWalk(doc, node, true, wantName, wantId, false, false, false);
}

// Each element's step of the one pass touches only that element's own
// name / id or lang / xml:lang attributes (and its anchor), neither step
// changes the versions, and the language step reports nothing: so the
// steps of both, element by element, leave the tree and the reports just as
// the two passes one after the other.
void PairAnchorsAndLanguages(Document* doc, Node* node, bool wantName, bool wantId, bool wantXmlLang,
                             bool wantLang) {
    PairWalk(doc, node, true, wantName, wantId, true, wantXmlLang, wantLang);
}

// ---- Save-time repairs ------------------------------------------------------------------

void TurnCdataIntoText(Document*, Node* node) {
    WalkChain(node, [](Node* n) {
        if (n->type == CDATATag) n->type = TextNode;
    });
}

void RemoveComments(Document* doc, Node* node) {
    WalkChainRemoving(node, [doc](Node* n, Node** resume) {
        if (n->type != CommentTag) return false;
        *resume = DiscardNode(doc, n);
        return true;
    });
}

void UnwrapFontElements(Document* doc, Node* node) {
    WalkChainRemoving(node, [doc](Node* n, Node** resume) {
        if (!IsCleanElement(n) || !HasCleanTag(n, TagFont)) return false;
        UnwrapElement(doc, n, resume);
        return true;
    });
}

void ReplaceWbrBySpace(Document* doc, Node* node) {
    WalkChainRemoving(node, [doc](Node* n, Node** resume) {
        if (!IsCleanElement(n) || !HasCleanTag(n, TagWbr)) return false;
        Node* space = CreateLiteralTextNode(doc, " ");
        InsertAfter(n, space);
        DiscardNode(doc, n);
        *resume = space;
        return true;
    });
}

void PlainPunctuation(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    WalkChain(node, [lexer](Node* n) {
        if (n->type == TextNode) RewriteText(lexer, n, 0xE2, PlainPunctuationAt);
    });
}

void PlainSpacesInPre(Document* doc, Node* node) {
    if (!node) return;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        if (IsCleanElement(cur) && cur->tag && cur->tag->parser == ParsePreformatted) {
            ReplaceNbspBySpace(doc->lexer, cur->firstChild);
            cur = NextOutside(cur, top);
            continue;
        }
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

}  // namespace plume
