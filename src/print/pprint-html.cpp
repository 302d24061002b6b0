// The HTML/XHTML printer: line breaks and indentation from each element's
// content model and the layout options, character escaping by output
// encoding, attributes with quoting and wrapping, and the special nodes
// (comments, DOCTYPE, processing instructions, XML declaration, CDATA and
// marked sections, server-script blocks, script and style content).
//
// The tree is walked with a work stack of open elements (PrintStack), never
// by recursion, so a deep tree cannot exhaust the call stack.
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/entities.h"
#include "dict/foreign.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "print/pprint.h"
#include "io/streamio.h"
#include "base/strings.h"
#include "io/utf8.h"

namespace plume {

namespace {

// Short names of the print mode bits (two of them share their names with
// operations of this printer).
constexpr uint32_t ModePre = PrintMode::PrintPreformatted;
constexpr uint32_t ModeComment = PrintMode::PrintComment;
constexpr uint32_t ModeAttrValue = PrintMode::PrintAttrValue;
constexpr uint32_t ModeNoWrap = PrintMode::PrintNoWrap;
constexpr uint32_t ModeCData = PrintMode::PrintCData;
constexpr uint32_t ModeStyleSheet = PrintMode::PrintStyleSheet;
constexpr uint32_t ModeAsRead = PrintMode::PrintAsRead;

inline PrintBuffer* PB(Document* doc) { return &doc->printBuffer; }

// CheckWrapIndent, called only when the line has reached the width: that
// is when it acts.
inline void WrapIfReached(Document* doc, uint32_t indent) {
    if (LineReaches(PB(doc), cfg(doc, OptWrap))) CheckWrapIndent(doc, indent);
}

inline const char* LexText(Document* doc) {
    return doc->lexer != nullptr ? doc->lexer->text : nullptr;
}

// Decodes the character at text[i] (never reading past `end`) and answers
// the number of bytes it took.
inline uint32_t DecodeAt(const char* text, uint32_t i, uint32_t end, Char* c) {
    const auto* s = reinterpret_cast<const uint8_t*>(text + i);
    const uint8_t b = s[0];
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    // Most other characters of a page are two or three bytes of a
    // well-formed sequence: decoded here to the value and length the
    // decoder gives them (which refuses an overlong form and U+FFFE and
    // U+FFFF); anything else goes to it.
    if (b >= 0xC2 && b <= 0xDF && end - i >= 2 && (s[1] & 0xC0) == 0x80) {
        *c = (static_cast<Char>(b & 0x1F) << 6) | (s[1] & 0x3Fu);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && end - i >= 3 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
        const Char v = (static_cast<Char>(b & 0x0F) << 12) | (static_cast<Char>(s[1] & 0x3F) << 6) | (s[2] & 0x3Fu);
        if (v >= 0x800 && v != 0xFFFE && v != 0xFFFF) {
            *c = v;
            return 3;
        }
    }
    uint32_t used = static_cast<uint32_t>(GetUtf8Char(text + i, c)) + 1;
    if (used > end - i) {
        *c = ReplacementChar;
        used = end - i;
    }
    return used;
}

// Appends a UTF-8 name, decoding non-ASCII characters; ASCII letters are
// upper-cased on request. Inline where it runs for every attribute.
[[gnu::always_inline]] inline void AppendNameInline(PrintBuffer* pb, const char* name, bool upper) {
    if (name == nullptr) return;
    // Names are nearly always ASCII: those bytes go straight in, and the
    // length is measured only when a multi-byte character needs it.
    // The line's length and block stay in locals while the block has room.
    uint32_t i = 0;
    for (;;) {
        const uint32_t len = pb->lineLength;
        const uint32_t limit = pb->lineCap > 0 ? pb->lineCap - 1 : 0;
        const uint8_t* from = reinterpret_cast<const uint8_t*>(name) + i;
        const uint8_t* p = from;
        Char* to = pb->lineChars + len;
        Char* const stop = len < limit ? pb->lineChars + limit : to;
        // A printable byte, 0x20 to 0x7F: one comparison. Those never make
        // the line mixed.
        if (upper) {
            for (; to < stop && static_cast<uint32_t>(*p) - 0x20u < 0x60u; ++p) {
                const uint8_t b = *p;
                *to++ = static_cast<uint32_t>(b) - 'a' < 26u ? b - ('a' - 'A') : b;
            }
        } else {
            for (; to < stop && static_cast<uint32_t>(*p) - 0x20u < 0x60u; ++p) *to++ = *p;
        }
        i += static_cast<uint32_t>(p - from);
        pb->lineLength = len + static_cast<uint32_t>(p - from);
        uint8_t b = *p;
        if (b == 0) return;
        if (b >= 0x80) break;
        // The block is full, or a control character: AppendChar grows the
        // block or drops the character, and notes a line end.
        if (upper && b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - ('a' - 'A'));
        AppendChar(pb, b);
        ++i;
    }
    uint32_t end = static_cast<uint32_t>(std::strlen(name));
    while (i < end) {
        Char c;
        i += DecodeAt(name, i, end, &c);
        if (upper && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        AppendChar(pb, c);
    }
}

void AppendName(PrintBuffer* pb, const char* name, bool upper) { AppendNameInline(pb, name, upper); }

// The names of the tag table's elements as line characters, lower and
// upper case, each padded with zeros to sixteen: the name of a known
// element, which most start and end tags carry as the row's own text, is
// then copied in four vector moves rather than a byte at a time.
constexpr uint32_t TagFormWidth = 16;
struct TagNameForms {
    const char* names[N_TAGS];   // the rows' names; null where no form is kept
    uint32_t lengths[N_TAGS];
    alignas(16) Char lower[N_TAGS][TagFormWidth];
    alignas(16) Char upper[N_TAGS][TagFormWidth];
};

// One name's forms: false (nothing written) for a name too long for them or
// with a byte outside printable ASCII.
bool FillNameForm(const char* name, Char* lower, Char* upper, uint32_t* length) {
    const size_t n = std::strlen(name);
    if (n >= TagFormWidth) return false;
    for (size_t k = 0; k < n; ++k)
        if (static_cast<uint8_t>(name[k]) - 0x20u >= 0x60u) return false;
    for (size_t k = 0; k < n; ++k) {
        const uint8_t b = static_cast<uint8_t>(name[k]);
        lower[k] = b;
        upper[k] = b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b;
    }
    *length = static_cast<uint32_t>(n);
    return true;
}

TagNameForms MakeTagNameForms() {
    TagNameForms f{};
    // Row 0 is the placeholder of unknown elements: it never names one.
    // The rows are not in the order of their ids.
    for (const TagDef* row = GetTagTable() + 1; row->name != nullptr; ++row) {
        const uint32_t id = row->id;
        if (id == 0 || id >= N_TAGS) continue;
        if (FillNameForm(row->name, f.lower[id], f.upper[id], &f.lengths[id])) f.names[id] = row->name;
    }
    return f;
}

// Made when the program starts, from the constant table: a tag printed
// then reads it without a check for whether it is made yet.
const TagNameForms TagFormsTable = MakeTagNameForms();

inline const TagNameForms& TagForms() { return TagFormsTable; }

// The same for the names of the attribute table's rows, whose index is
// their id. An attribute's own name is a copy, so it is compared with the
// row's before the form stands in for it.
struct AttrNameForms {
    const char* names[N_ATTRIBS];   // the rows' names; null where no form is kept
    uint32_t lengths[N_ATTRIBS];
    alignas(16) Char lower[N_ATTRIBS][TagFormWidth];
    alignas(16) Char upper[N_ATTRIBS][TagFormWidth];
};

AttrNameForms MakeAttrNameForms() {
    AttrNameForms f{};
    for (uint32_t id = 1; id < N_ATTRIBS && AttrTable[id].name != nullptr; ++id) {
        if (AttrTable[id].id != id) continue;
        const char* name = AttrTable[id].name;
        if (*name != 0 && FillNameForm(name, f.lower[id], f.upper[id], &f.lengths[id])) f.names[id] = name;
    }
    return f;
}

const AttrNameForms AttrFormsTable = MakeAttrNameForms();

// An attribute's name: from its row's form when the name is the row's and
// the block has room for the whole form, else as AppendName has it.
[[gnu::always_inline]] inline void AppendAttrName(PrintBuffer* pb, const AttrValue* attr, bool upper) {
    const AttrDef* def = attr->def;
    if (def != nullptr && def->id < N_ATTRIBS) {
        const uint32_t id = def->id;
        const char* name = AttrFormsTable.names[id];
        if (name != nullptr && attr->name != nullptr && (attr->name == name || std::strcmp(attr->name, name) == 0) &&
            (pb->lineLength + TagFormWidth < pb->lineCap || GrowPrintLine(pb, TagFormWidth))) {
            std::memcpy(pb->lineChars + pb->lineLength, upper ? AttrFormsTable.upper[id] : AttrFormsTable.lower[id],
                        sizeof AttrFormsTable.lower[id]);
            pb->lineLength += AttrFormsTable.lengths[id];
            return;
        }
    }
    AppendNameInline(pb, attr->name, upper);
}

[[gnu::noinline]] void AppendTagOpenSlowly(PrintBuffer* pb, const Node* node, bool endTag, bool upper) {
    AppendChar(pb, '<');
    if (endTag) AppendChar(pb, '/');
    AppendName(pb, node->elementName, upper);
}

// '<', then '/' for an end tag, then the element's name: from its tag's
// form when the element carries the row's own name and the block has room
// for the whole form, else a character at a time as AppendName has it.
[[gnu::always_inline]] inline void AppendTagOpen(PrintBuffer* pb, const Node* node, bool endTag, bool upper) {
    const TagDef* tag = node->tag;
    if (tag != nullptr && tag->id < N_TAGS) {
        const TagNameForms& forms = TagForms();
        const uint32_t id = tag->id;
        if (forms.names[id] != nullptr && forms.names[id] == node->elementName &&
            (pb->lineLength + 2 + TagFormWidth < pb->lineCap || GrowPrintLine(pb, 2 + TagFormWidth))) {
            Char* to = pb->lineChars + pb->lineLength;
            to[0] = '<';
            to[1] = '/';
            to += endTag ? 2 : 1;
            std::memcpy(to, upper ? forms.upper[id] : forms.lower[id], sizeof forms.lower[id]);
            pb->lineLength += (endTag ? 2 : 1) + forms.lengths[id];
            return;
        }
    }
    AppendTagOpenSlowly(pb, node, endTag, upper);
}

void AppendReference(PrintBuffer* pb, const char* name, Char c) {
    char area[128];
    if (name != nullptr) std::snprintf(area, sizeof area, "&%s;", name);
    else std::snprintf(area, sizeof area, "&#%u;", static_cast<unsigned>(c));
    AppendText(pb, area);
}

// Whether the document's DOCTYPE is one of an XHTML version.
bool DoctypeDeclaresEntityNames(Document* doc) {
    const Node* doctype = FindDoctypeNode(doc);
    if (doctype == nullptr) return false;
    for (const AttrValue* a = doctype->attributes; a != nullptr; a = a->next)
        if (a->name != nullptr && a->value != nullptr && CompareTextNoCase(a->name, "PUBLIC") == 0)
            return std::strncmp(a->value, "-//W3C//DTD XHTML", 17) == 0;
    return false;
}

// Whether a reader of the output can resolve character entity names beyond
// the five of XML: always in HTML output; in XHTML and XML output only under
// the DOCTYPE of an XHTML version, whose DTD declares them. Anywhere else a
// name would leave the output with an undeclared entity, which is not
// well-formed, so a numeric reference is written instead.
bool EntityNamesResolve(Document* doc) {
    if (!cfgBool(doc, OptOutputXhtml) && !cfgBool(doc, OptOutputXml)) return true;
    PrintBuffer* pb = PB(doc);
    if (pb->inPrint && pb->namesResolve >= 0) return pb->namesResolve != 0;
    const bool resolve = DoctypeDeclaresEntityNames(doc);
    if (pb->inPrint) pb->namesResolve = resolve ? 1 : 0;
    return resolve;
}

// The no-break space as a reference: by name where names are wanted and
// resolve, else by number.
void AppendNbsp(Document* doc) {
    bool numeric = cfgBool(doc, OptNumericEntities) || cfgBool(doc, OptInputXml) || !EntityNamesResolve(doc);
    AppendText(PB(doc), numeric ? "&#160;" : "&nbsp;");
}

// A character outside the output encoding: its entity name when one is
// defined for the document's version and names are wanted (and resolve),
// else a numeric reference.
void AppendEntityOrNumeric(Document* doc, Char c) {
    const char* name = nullptr;
    if (!cfgBool(doc, OptNumericEntities) && EntityNamesResolve(doc)) name = FindEntityName(c, DocumentVersion(doc));
    AppendReference(PB(doc), name, c);
}

bool MapHolds(const Char* map, uint32_t size, Char c) {
    for (uint32_t i = 0; i < size; ++i)
        if (map[i] == c) return true;
    return false;
}

// Whether a single-byte code page of the output (latin0, mac, win1252,
// ibm858) has a byte for the character. What it has no byte for is written
// as a reference by the printer: the output stream would drop it, or write
// a byte that reads back as another character.
bool CodePageCarries(uint32_t encoding, Char c) {
    if (c < 0x80) return true;
    switch (encoding) {
    case EncLatin0:
        if (c >= 0xA0 && c <= 0xFF) return Latin0ToUnicode(c) == c;
        if (c > 0xFF) {
            for (Char b = 0xA0; b <= 0xFF; ++b)
                if (Latin0ToUnicode(b) == c) return true;
        }
        return false;
    case EncWin1252: return (c >= 0xA0 && c <= 0xFF) || MapHolds(Win1252Map, 32, c);
    case EncMac: return MapHolds(MacRomanMap, 128, c);
    case EncIbm858: return MapHolds(Ibm858Map, 128, c);
    default: return true;
    }
}

// Whether the output encoding writes the character as itself: ascii and
// latin1 by their ranges, the other single-byte code pages by their maps;
// the multi-byte encodings (and raw bytes) carry every character.
bool OutputCarries(uint32_t encoding, Char c) {
    switch (encoding) {
    case EncAscii: return c < 0x80;
    case EncLatin1: return c < 0x100;
    case EncLatin0:
    case EncWin1252:
    case EncMac:
    case EncIbm858: return CodePageCarries(encoding, c);
    default: return true;
    }
}

inline bool IsBlank(char b) { return b == ' ' || b == '\t' || b == '\r'; }

// Where the text range [start, end) ends in a newline followed only by
// blanks: the position just after that newline, or `end` when it does not.
uint32_t TrailingNewlineCut(const char* text, uint32_t start, uint32_t end) {
    uint32_t i = end;
    while (i > start && IsBlank(text[i - 1])) --i;
    if (i > start && text[i - 1] == '\n') return i;
    return end;
}

bool EndsWithNewline(Document* doc, const Node* node) {
    const char* text = LexText(doc);
    if (text == nullptr || node == nullptr || node->type != TextNode || node->textEnd <= node->textStart)
        return false;
    return TrailingNewlineCut(text, node->textStart, node->textEnd) != node->textEnd;
}

inline bool IsHeadMember(const Node* node) {
    return HasContentModel(node, CM_HEAD) && !NodeHasTag(node, TagTitle);
}

// The element's content sits on lines of its own: html, noframes and the
// head elements other than title.
inline bool BreaksAroundContent(const Node* node) {
    return HasContentModel(node, CM_HTML) || NodeHasTag(node, TagNoframes) || IsHeadMember(node);
}

bool HasTextChild(const Node* node) {
    for (const Node* c = node->firstChild; c != nullptr; c = c->next)
        if (c->type == TextNode) return true;
    return false;
}

// Whether markup that is no element (a comment, an instruction) stands
// after white space of the input or where a line starts anyway, so that a
// line may break just before it. Markup that touches the word before it,
// or the tag of an inline element around or before it, gets no break:
// the line end would read as a space the input did not have.
bool MarkupFollowsSpace(Document* doc, const Node* node) {
    PrintBuffer* pb = PB(doc);
    const char* text = LexText(doc);
    bool follows = true;
    for (const Node* n = node;;) {
        const Node* prev = n->prev;
        if (prev != nullptr) {
            if (prev->type == TextNode && text != nullptr && prev->textEnd > prev->textStart) {
                const char last = text[prev->textEnd - 1];
                follows = last == ' ' || last == '\n';
                break;
            }
            if (prev->type == TextNode || (prev->tag == nullptr && !IsElement(prev))) {
                // Empty text, or markup before markup: what stands before
                // both decides, as it did for the markup before.
                if (pb->inPrint && prev == pb->markupAsked) {
                    follows = pb->markupFollowsSpace;
                    break;
                }
                n = prev;
                continue;
            }
            follows = !IsInlineElement(prev) || NodeHasTag(prev, TagBr);
            break;
        }
        n = n->parent;
        if (n == nullptr || !IsInlineElement(n)) break;
    }
    if (pb->inPrint) {
        pb->markupAsked = node;
        pb->markupFollowsSpace = follows;
    }
    return follows;
}

// Whether an element is preceded by a space (or a line start), so that a
// line may be broken just after its start tag.
bool FollowsSpace(Document* doc, const Node* element) {
    bool isEmpty = HasContentModel(element, CM_EMPTY);
    const char* text = LexText(doc);
    for (const Node* n = element;;) {
        if (!IsInlineElement(n)) return true;
        const Node* prev = n->prev;
        if (prev != nullptr) {
            if (prev->type == TextNode) {
                if (text == nullptr || prev->textEnd <= prev->textStart) return false;
                char last = text[prev->textEnd - 1];
                return last == ' ' || last == '\n';
            }
            return NodeHasTag(prev, TagBr);
        }
        if (isEmpty && !IsInlineElement(n->parent)) return false;
        n = n->parent;
        if (n == nullptr) return true;
    }
}

inline uint32_t IndentSpaces(Document* doc) { return cfg(doc, OptIndentSpaces); }

// Comment wrappers around the CDATA marker of XHTML script and style content.
struct ScriptWrappers {
    const char* before;
    const char* after;
};

ScriptWrappers PickWrappers(const Node* element) {
    const AttrValue* type = NodeAttrById(element, AttrType);
    const char* value = type != nullptr ? type->value : nullptr;
    if (value != nullptr) {
        if (CompareTextNoCase(value, "text/javascript") == 0) return {"//", ""};
        if (CompareTextNoCase(value, "text/css") == 0) return {"/*", "*/"};
        if (CompareTextNoCase(value, "text/vbscript") == 0) return {"'", ""};
        return {"", ""};
    }
    // Without a type a script is JavaScript and a style sheet CSS: the
    // marker must be hidden in their comments, or it is a syntax error.
    if (NodeHasTag(element, TagScript)) return {"//", ""};
    if (NodeHasTag(element, TagStyle)) return {"/*", "*/"};
    return {"", ""};
}

bool TextContains(Document* doc, const Node* node, const char* what) {
    const char* text = LexText(doc);
    if (text == nullptr || node->textEnd <= node->textStart) return false;
    size_t n = std::strlen(what);
    size_t len = node->textEnd - node->textStart;
    if (len < n) return false;
    const char* p = text + node->textStart;
    for (size_t i = 0; i + n <= len; ++i)
        if (std::memcmp(p + i, what, n) == 0) return true;
    return false;
}

// Whether the text of a script or style child reads the same to an XML
// reader without a CDATA section: no '<', no "]]>", and every '&' starts a
// character or entity reference.
bool IsPlainXmlText(Document* doc, const Node* node) {
    const char* text = LexText(doc);
    if (node->type != TextNode) return false;
    if (text == nullptr || node->textEnd <= node->textStart) return true;
    const char* p = text + node->textStart;
    const size_t len = node->textEnd - node->textStart;
    for (size_t i = 0; i < len; ++i) {
        if (p[i] == '<') return false;
        if (p[i] == ']' && i + 2 < len && p[i + 1] == ']' && p[i + 2] == '>') return false;
        if (p[i] != '&') continue;
        size_t j = i + 1;
        const bool numeric = j < len && p[j] == '#';
        const bool hex = numeric && j + 1 < len && (p[j + 1] == 'x' || p[j + 1] == 'X');
        j += numeric ? (hex ? 2 : 1) : 0;
        const size_t first = j;
        while (j < len && (hex ? IsHexDigit(static_cast<uint8_t>(p[j]))
                               : numeric ? (p[j] >= '0' && p[j] <= '9')
                                         : (IsLetterChar(static_cast<uint8_t>(p[j])) ||
                                            (j > first && p[j] >= '0' && p[j] <= '9')))) {
            ++j;
        }
        if (j == first || j >= len || p[j] != ';') return false;
    }
    return true;
}

// A browser reads script and style text as written, wrapper and all: when
// values are kept as written (KeepsValuesAsWritten) the wrapper is written
// only where an XML reader needs it.
bool NeedsCDataWrapper(Document* doc, const Node* element) {
    if (!KeepsValuesAsWritten(doc)) return true;
    for (const Node* child = element->firstChild; child; child = child->next) {
        if (!IsPlainXmlText(doc, child)) return true;
    }
    return false;
}

// The CDATA marker line of XHTML script content, never wrapped.
void AppendMarkerLine(Document* doc, uint32_t indent, const char* a, const char* b, const char* c) {
    uint32_t saved = SuspendWrap(doc);
    AppendText(PB(doc), a);
    AppendText(PB(doc), b);
    AppendText(PB(doc), c);
    CondFlushLine(doc, indent);
    ResumeWrap(doc, saved);
}

// Ends the content lines of an element whose end tag stands on a line of
// its own. A line that is empty already (the last child filled its line and
// flushed it at the child's indentation) still gets the element's own
// indentation for the end tag.
void EndContentLines(Document* doc, uint32_t indent) {
    CondFlushLine(doc, indent);
    if (PB(doc)->lineLength == 0) PB(doc)->indents[0].spaces = static_cast<int32_t>(indent);
}

// ---- The walk ----------------------------------------------------------------

// Inline forms of printers that run for nearly every node, for the walk;
// the public operations of the same names call them.
[[gnu::always_inline]] inline bool ShouldIndentContentInline(Document* doc, Node* node);
[[gnu::always_inline]] inline void PrintTextInline(Document* doc, uint32_t mode, uint32_t indent, Node* node);
[[gnu::always_inline]] inline void WriteEndTagInline(Document* doc, Node* node);

enum HtmlKind : uint8_t {
    KindRoot,      // children only
    KindPre,       // preformatted element
    KindScript,    // script or style
    KindNobr,      // nobr under "clean": content only
    KindInline,    // inline element
    KindForeign,   // svg, math and the elements inside
    KindBlock,     // every other element
};

struct HtmlFrame {
    Node* node;
    Node* next;            // next child to print
    uint32_t mode;         // the element's own mode
    uint32_t indent;       // the element's own indentation
    uint32_t childMode;
    uint32_t childIndent;
    HtmlKind kind;
    bool indentContent;    // ShouldIndentContent
    bool wrapped;          // script: the CDATA wrapper was written
    bool asRead;           // script: its text is written as read, end tag right after it
    bool foreignInline;    // foreign: content gains no line break
    // Whether text stands among the element's children (HoldsForeignText),
    // asked once for all its foreign children: -1 not yet asked.
    int8_t holdsForeignText;
    ScriptWrappers wrappers;
};

using HtmlStack = PrintStack<HtmlFrame>;

void FillFrame(HtmlFrame& f, Node* node, HtmlKind kind, uint32_t mode, uint32_t indent, uint32_t childMode,
               uint32_t childIndent) {
    f.node = node;
    f.next = node->firstChild;
    f.mode = mode;
    f.indent = indent;
    f.childMode = childMode;
    f.childIndent = childIndent;
    f.kind = kind;
    f.indentContent = false;
    f.wrapped = false;
    f.asRead = false;
    f.foreignInline = false;
    f.holdsForeignText = -1;
    f.wrappers = {nullptr, nullptr};
}

HtmlFrame MakeFrame(Node* node, HtmlKind kind, uint32_t mode, uint32_t indent, uint32_t childMode,
                    uint32_t childIndent) {
    HtmlFrame f;
    FillFrame(f, node, kind, mode, indent, childMode, childIndent);
    return f;
}

// Pushes a new frame for `node`, filled in in place.
[[gnu::always_inline]] inline HtmlFrame& PushFrame(HtmlStack& stack, Node* node, HtmlKind kind, uint32_t mode, uint32_t indent,
                     uint32_t childMode, uint32_t childIndent) {
    HtmlFrame& f = stack.PushEntry();
    FillFrame(f, node, kind, mode, indent, childMode, childIndent);
    return f;
}

// A source or track outside media (the HTML5 profile keeps it where a
// browser does) stands in running text: a line end there is a space.
bool IsStraySource(const Node* node) {
    return (NodeHasTag(node, TagSource) || NodeHasTag(node, TagTrack)) && !IsMediaElement(node->parent);
}

// A head element a browser leaves in the body (a title, meta, link or style
// met there) that stands in running text: beside text, or in an element
// that holds text. A line end around it would be a space between words.
bool HeadElementInText(const Node* node) {
    if (!HasContentModel(node, CM_HEAD) || HasContentModel(node, CM_BLOCK | CM_INLINE)) return false;
    const Node* parent = node->parent;
    if (!parent || !parent->tag || NodeHasTag(parent, TagHead)) return false;
    return (node->prev && node->prev->type == TextNode) || (node->next && node->next->type == TextNode) ||
           IsInlineElement(parent) || ReadsInlineContent(parent->tag);
}

void PrintEmptyElement(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    if (!IsInlineElement(node) && !IsStraySource(node) && !HeadElementInText(node)) CondFlushLine(doc, indent);
    if (NodeHasTag(node, TagBr) && node->prev != nullptr && !NodeHasTag(node->prev, TagBr) &&
        (mode & ModePre) == 0 && cfgBool(doc, OptBreakBeforeBr))
        FlushLine(doc, indent);
    if (NodeHasTag(node, TagHr) && cfgBool(doc, OptVerticalSpace) && node->prev != nullptr)
        FlushLine(doc, indent);
    PrintStartTag(doc, mode, indent, node);
    // Reading drops a line end right after a br: in preformatted text a line
    // end of the text that follows is written twice, so that one remains.
    // With keep-inline-spaces reading keeps it, and it is written once.
    if (SettlesInOneRun(doc) && !cfgBool(doc, OptKeepInlineSpaces) && (mode & ModePre) != 0 &&
        NodeHasTag(node, TagBr) && node->next != nullptr &&
        node->next->type == TextNode && node->next->textEnd > node->next->textStart && LexText(doc) &&
        LexText(doc)[node->next->textStart] == '\n')
        FlushLine(doc, 0);
    if (node->next != nullptr) {
        // A param among an object's params ends its line; a stray one the
        // HTML5 profile keeps in running text adds no space there.
        if ((NodeHasTag(node, TagParam) && (HasContentModel(node->parent, CM_PARAM) || !Html5Profile(doc))) ||
            NodeHasTag(node, TagArea)) {
            CondFlushLine(doc, indent);
        } else if ((NodeHasTag(node, TagBr) && (mode & ModePre) == 0) || NodeHasTag(node, TagHr)) {
            FlushLine(doc, indent);
        }
    }
}

bool InlineTextarea(Document* doc, const Node* node) {
    return NodeHasTag(node, TagTextarea) && (SettlesInOneRun(doc) || cfgBool(doc, OptKeepInlineSpaces));
}

// Prints what comes before the children of a script or style element and
// fills in the frame that prints the rest.
HtmlFrame OpenScriptOrStyle(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    if (HasAncestorTag(node, TagHead)) {
        // A comment before it whose line end was read ended its line
        // already; another line end would add an empty line on every run.
        const Node* prev = node->prev;
        if (SettlesInOneRun(doc) && prev && prev->type == CommentTag && prev->lineBreakAfter)
            CondFlushLine(doc, indent);
        else
            FlushLine(doc, indent);
    }
    PrintStartTag(doc, mode, indent, node);
    uint32_t contentMode = NodeHasTag(node, TagStyle) ? mode | ModeStyleSheet : mode;
    bool wrapped = false;
    ScriptWrappers wrappers{nullptr, nullptr};
    if (cfgBool(doc, OptOutputXhtml) && node->firstChild != nullptr) {
        wrappers = PickWrappers(node);
        Node* first = node->firstChild;
        wrapped = !(first->type == TextNode && TextContains(doc, first, "<![CDATA[")) && NeedsCDataWrapper(doc, node);
    }
    // With keep-inline-spaces the text is the script's or the style
    // sheet's own to its last blank: it follows the start tag on the same
    // line, keeps the blanks its lines start with, and the end tag follows
    // it at once (a script may read its own text, as a template does).
    const bool asRead = !wrapped && cfgBool(doc, OptKeepInlineSpaces);
    if (!asRead) FlushLine(doc, 0);
    else contentMode |= ModeAsRead;
    HtmlFrame f = MakeFrame(node, KindScript, mode, indent, contentMode, asRead ? 0 : indent);
    f.wrappers = wrappers;
    f.asRead = asRead;
    if (wrapped) {
        AppendMarkerLine(doc, indent, f.wrappers.before, "<![CDATA[", f.wrappers.after);
        f.wrapped = true;
    }
    return f;
}

void CloseScriptOrStyle(Document* doc, const HtmlFrame& f) {
    Node* node = f.node;
    if (f.asRead) {
        WriteEndTag(doc, f.mode, f.indent, node);
        if (cfgAutoBool(doc, OptIndent) == 0 && node->next != nullptr && !IsInlineElement(node) &&
            !HeadElementInText(node))
            FlushLine(doc, f.indent);
        return;
    }
    if (!EndsWithNewline(doc, node->lastChild)) CondFlushLine(doc, f.indent);
    if (f.wrapped) {
        AppendMarkerLine(doc, f.indent, f.wrappers.before, "]]>", f.wrappers.after);
    }
    if (node->firstChild != nullptr) PB(doc)->indents[0].spaces = static_cast<int32_t>(f.indent);
    WriteEndTag(doc, f.mode, f.indent, node);
    if (cfgAutoBool(doc, OptIndent) == 0 && node->next != nullptr && !IsInlineElement(node) && !HeadElementInText(node))
        FlushLine(doc, f.indent);
}

// Text among the children; in the HTML content of foreignObject and the
// like, inline HTML counts as text.
bool HoldsForeignText(const Node* element) {
    const bool html = element->tag == &ForeignSvgHtmlTag || element->tag == &ForeignMathHtmlTag;
    for (const Node* child = element->firstChild; child; child = child->next) {
        if (child->type == TextNode || child->type == CDATATag) return true;
        if (html && IsInlineElement(child) && !InForeignNamespace(child)) return true;
    }
    return false;
}

// svg, math and their elements print with their own names. Where text is
// part of the content (the element's own, or its parent's) no line break
// is added, for it would be read as text; elsewhere an element starts a
// line, and one holding only elements indents them as a block does. An
// element without content closes its start tag with "/>", which every
// reader of foreign content takes as its end. The text of style and script
// stays as it is written.
void EnterForeign(Document* doc, HtmlStack& stack, uint32_t mode, uint32_t indent, Node* node) {
    // Printed on its own (PrintTree of the node) nothing stands around it.
    HtmlFrame* parent = stack.Empty() ? nullptr : &stack.Top();
    const bool parentInline = parent != nullptr && parent->foreignInline;
    const bool root = !IsForeignNode(node);
    // The parent's answer is kept in its frame: asked again for each of its
    // children, it would cost time in the square of their number.
    bool holdsText = false;
    if (node->parent != nullptr) {
        if (parent != nullptr && parent->node == node->parent) {
            if (parent->holdsForeignText < 0) parent->holdsForeignText = HoldsForeignText(node->parent) ? 1 : 0;
            holdsText = parent->holdsForeignText != 0;
        } else {
            holdsText = HoldsForeignText(node->parent);
        }
    }
    const bool inlineHere = root ? (holdsText || (parent != nullptr && parent->kind == KindInline))
                                 : (parentInline || holdsText);
    if (!inlineHere) CondFlushLine(doc, indent);
    if (node->firstChild == nullptr) {
        node->type = StartEndTag;
        PrintStartTag(doc, mode, indent, node);
        return;
    }
    if (node->type == StartEndTag) node->type = StartTag;
    PrintStartTag(doc, mode, indent, node);
    const bool contentInline = (!root && parentInline) || HoldsForeignText(node);
    uint32_t childMode = mode;
    const char* name = node->elementName;
    if (!root && name && (std::strcmp(name, "style") == 0 || std::strcmp(name, "script") == 0))
        childMode |= ModePre | ModeNoWrap;
    const bool ic = !contentInline && cfgAutoBool(doc, OptIndent) != 0;
    const uint32_t childIndent = ic ? indent + IndentSpaces(doc) : indent;
    HtmlFrame& f = PushFrame(stack, node, KindForeign, mode, indent, childMode, childIndent);
    f.foreignInline = contentInline;
    f.indentContent = ic;
}

// Prints a node that has no children to walk, or the part of an element
// before its children, pushing a frame for the children and the rest.
void EnterNode(Document* doc, HtmlStack& stack, uint32_t mode, uint32_t indent, Node* node) {
    switch (node->type) {
    case TextNode: PrintText(doc, mode, indent, node); return;
    case CommentTag: PrintComment(doc, indent, node); return;
    case RootNode: PushFrame(stack, node, KindRoot, mode, indent, mode, indent); return;
    case DocTypeTag: PrintDoctype(doc, indent, node); return;
    case ProcInsTag: PrintProcInstr(doc, indent, node); return;
    case XmlDecl: PrintXmlDecl(doc, indent, node); return;
    case CDATATag: PrintCDataSection(doc, indent, node); return;
    case SectionTag: PrintMarkedSection(doc, indent, node); return;
    case AspTag: PrintAspBlock(doc, indent, node); return;
    case JsteTag: PrintJsteBlock(doc, indent, node); return;
    case PhpTag: PrintPhpBlock(doc, indent, node); return;
    default: break;
    }

    if (InForeignNamespace(node)) {
        EnterForeign(doc, stack, mode, indent, node);
        return;
    }

    // An empty-element tag of an element that has content (such as
    // <a name="x"/>) is printed as that element, empty, with both tags, in
    // HTML as in XHTML: in HTML its start tag alone would take in everything
    // that follows it. Only XML output keeps the empty-element form.
    bool xhtml = cfgBool(doc, OptOutputXhtml);
    if (HasContentModel(node, CM_EMPTY) || (node->type == StartEndTag && !xhtml && cfgBool(doc, OptOutputXml))) {
        PrintEmptyElement(doc, mode, indent, node);
        return;
    }
    if (node->type == StartEndTag) node->type = StartTag;

    bool verticalSpace = cfgBool(doc, OptVerticalSpace);
    // An xmp the HTML5 profile reads as raw text is written as read, below.
    if ((node->tag != nullptr && node->tag->parser == ParsePreformatted && !IsKeptAsWritten(doc, node)) ||
        NodeHasTag(node, TagTextarea)) {
        // A textarea stands in running text: a line end around it would be
        // read back as a space that was not there.
        // Nor does a pre inside preformatted text, whose text the line end
        // would join.
        if (!InlineTextarea(doc, node) && !((mode & ModePre) != 0 && SettlesInOneRun(doc))) {
            CondFlushLine(doc, indent);
            CondFlushLine(doc, indent);
            if (verticalSpace && node->prev != nullptr) FlushLine(doc, indent);
        }
        PrintStartTag(doc, mode, indent, node);
        EndLineBeforeVerbatim(doc);
        PushFrame(stack, node, KindPre, mode, indent, mode | ModePre | ModeNoWrap, 0);
        return;
    }
    if (NodeHasTag(node, TagScript) || NodeHasTag(node, TagStyle)) {
        stack.Push(OpenScriptOrStyle(doc, mode | ModePre | ModeNoWrap | ModeCData, indent, node));
        return;
    }
    if (IsKeptAsWritten(doc, node)) {
        // Written back byte for byte, line ends and all.
        PrintStartTag(doc, mode, indent, node);
        PushFrame(stack, node, KindInline, mode, indent, mode | ModePre | ModeNoWrap | ModeCData, 0);
        return;
    }
    if (IsInlineElement(node)) {
        if (cfgBool(doc, OptClean) && NodeHasTag(node, TagNobr)) {
            PushFrame(stack, node, KindNobr, mode, indent, mode | ModeNoWrap, indent);
            return;
        }
        PrintStartTag(doc, mode, indent, node);
        bool ic = ShouldIndentContentInline(doc, node);
        // The line ends and indentation of indented content would be read
        // as white space of the element's own text, which keep-inline-spaces
        // keeps: the content of an object or a video stays in the line. A
        // control's lines (the options of a select) are no text of it.
        if (ic && cfgBool(doc, OptKeepInlineSpaces) && !HasContentModel(node, CM_FIELD)) ic = false;
        uint32_t c = ic ? indent + IndentSpaces(doc) : indent;
        if (ic) CondFlushLine(doc, c);
        HtmlFrame& f = PushFrame(stack, node, KindInline, mode, indent, mode, c);
        f.indentContent = ic;
        return;
    }

    if (((mode & ModePre) != 0 && IsBlockElement(node)) || HeadElementInText(node)) {
        // A block the pre holds (HTML5 nests it there) is part of the
        // preformatted text, and a title kept in running text part of that
        // text: a line end around either would be text too.
        PrintStartTag(doc, mode, indent, node);
        PushFrame(stack, node, KindInline, mode, indent, mode, indent);
        return;
    }
    // Block elements.
    bool ic = ShouldIndentContentInline(doc, node);
    uint32_t c = ic ? indent + IndentSpaces(doc) : indent;
    if (verticalSpace && node->prev != nullptr && !NodeHasTag(node, TagHtml)) FlushLine(doc, indent);
    CondFlushLine(doc, indent);
    if (cfgAutoBool(doc, OptIndent) == 2 && node->prev != nullptr) FlushLine(doc, indent);
    if (!(cfgBool(doc, OptHideEndtags) && HasContentModel(node, CM_OMITST) && node->attributes == nullptr))
        PrintStartTag(doc, mode, indent, node);
    if (ic) {
        if (!(NodeHasTag(node, TagLi) && node->firstChild != nullptr && node->firstChild->type == TextNode))
            CondFlushLine(doc, c);
    } else if (BreaksAroundContent(node)) {
        FlushLine(doc, c);
    }
    HtmlFrame& f = PushFrame(stack, node, KindBlock, mode, indent, mode, c);
    f.indentContent = ic;
}

// Between two children of a block: a block child after text starts a line
// of its own when nothing else would break the line.
void BeforeChild(Document* doc, const HtmlFrame& f, const Node* child) {
    if (f.kind != KindBlock) return;
    if (child->tag != nullptr && (child->tag->model & CM_INLINE) == 0 && child->prev != nullptr &&
        child->prev->type == TextNode && cfgAutoBool(doc, OptIndent) == 0 && !IsStraySource(child) &&
        !HeadElementInText(child))
        FlushLine(doc, f.childIndent);
}

void LeaveNode(Document* doc, const HtmlFrame& f) {
    Node* node = f.node;
    switch (f.kind) {
    case KindRoot:
    case KindNobr: return;
    case KindPre:
        // The content of a textarea in running text ends where it ends: a
        // line end added there would be read as part of it. So does
        // preformatted text when its spaces are kept.
        if (!InlineTextarea(doc, node) && !cfgBool(doc, OptKeepInlineSpaces)) CondFlushLine(doc, 0);
        WriteEndTag(doc, f.mode, f.indent, node);
        // Inside preformatted text (a pre a pre holds) a line end after it
        // would be read as text of the outer one.
        if (cfgAutoBool(doc, OptIndent) == 0 && node->next != nullptr && !InlineTextarea(doc, node) &&
            !((f.mode & ModePre) != 0 && SettlesInOneRun(doc)))
            FlushLine(doc, f.indent);
        return;
    case KindScript: CloseScriptOrStyle(doc, f); return;
    case KindForeign:
        if (!f.foreignInline) EndContentLines(doc, f.indent);
        WriteEndTagInline(doc, node);
        return;
    case KindInline:
        if (f.indentContent) EndContentLines(doc, f.indent);
        WriteEndTagInline(doc, node);
        return;
    case KindBlock: break;
    }

    bool hide = cfgBool(doc, OptHideEndtags);
    bool verticalSpace = cfgBool(doc, OptVerticalSpace);
    bool endTag = !(hide && HasContentModel(node, CM_OPT));
    if (f.indentContent || (!hide && BreaksAroundContent(node))) {
        EndContentLines(doc, f.indent);
        if (endTag) WriteEndTagInline(doc, node);
    } else if (endTag) {
        if (verticalSpace && !HasTextChild(node)) FlushLine(doc, f.indent);
        WriteEndTagInline(doc, node);
    }
    if (cfgAutoBool(doc, OptIndent) == 0 && !hide && !NodeHasTag(node, TagHtml) && !verticalSpace) {
        FlushLine(doc, f.indent);
    } else if (verticalSpace && node->next != nullptr &&
               HasContentModel(node, CM_BLOCK | CM_LIST | CM_DEFLIST | CM_TABLE)) {
        FlushLine(doc, f.indent);
    }
}

void Walk(Document* doc, HtmlStack& stack) {
    while (!stack.Empty()) {
        HtmlFrame& top = stack.Top();
        Node* child = top.next;
        if (child == nullptr) {
            // Nothing that ends an element touches the stack.
            LeaveNode(doc, top);
            stack.Pop();
            continue;
        }
        top.next = child->next;
        // Text, the most common child, straight to its printer: nothing
        // comes before it (BeforeChild acts only for elements).
        if (child->type == TextNode) {
            PrintTextInline(doc, top.childMode, top.childIndent, child);
            continue;
        }
        BeforeChild(doc, top, child);
        // The element's own answer, for its children's attributes.
        PrintBuffer* pb = PB(doc);
        pb->contentOf = top.kind == KindBlock || top.kind == KindInline || top.kind == KindForeign ? top.node : nullptr;
        pb->contentIndented = top.indentContent;
        uint32_t mode = top.childMode;
        uint32_t indent = top.childIndent;
        EnterNode(doc, stack, mode, indent, child);  // may move the stack: top is stale now
    }
}

const AttrValue* DoctypeIdentifier(const Node* node, const char* which) {
    for (const AttrValue* a = node->attributes; a != nullptr; a = a->next)
        if (a->name != nullptr && CompareTextNoCase(a->name, which) == 0) return a;
    return nullptr;
}

inline Char QuoteOf(const AttrValue* attr) { return attr->quote != 0 ? attr->quote : '"'; }

void AppendQuoted(PrintBuffer* pb, const AttrValue* attr) {
    AppendChar(pb, QuoteOf(attr));
    AppendName(pb, attr->value, false);
    AppendChar(pb, QuoteOf(attr));
}

// A server-script or section block: the text between its delimiters, with
// wrapping as its option says.
void PrintDelimitedBlock(Document* doc, uint32_t indent, Node* node, const char* open, const char* close,
                         bool wrap) {
    uint32_t saved = SuspendWrapIf(doc, !wrap);
    AppendText(PB(doc), open);
    PrintText(doc, wrap ? ModeCData : ModeComment, indent, node);
    AppendText(PB(doc), close);
    ResumeWrap(doc, saved);
}

}  // namespace

// ---- Public printers -------------------------------------------------------------

void PrintTree(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    if (node == nullptr) return;
    PrintBatch batch(doc);
    PrintScope scope(PB(doc));
    HtmlStack stack(doc);
    EnterNode(doc, stack, mode, indent, node);
    Walk(doc, stack);
}

void PrintBody(Document* doc) {
    Node* body = FindBodyElement(doc);
    if (body == nullptr) return;
    PrintBatch batch(doc);
    PrintScope scope(PB(doc));
    for (Node* child = body->firstChild; child != nullptr; child = child->next) PrintTree(doc, 0, 0, child);
}

void PrintScriptOrStyle(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    HtmlStack stack(doc);
    stack.Push(OpenScriptOrStyle(doc, mode, indent, node));
    Walk(doc, stack);
}

bool ShouldIndentContent(Document* doc, Node* node) { return ShouldIndentContentInline(doc, node); }

namespace {

inline bool ShouldIndentContentInline(Document* doc, Node* node) {
    uint32_t indent = cfgAutoBool(doc, OptIndent);
    if (indent == 0 || NodeHasTag(node, TagTextarea)) return false;
    if (indent == 2) {
        if (HasContentModel(node, CM_NO_INDENT) && node->firstChild != nullptr) {
            for (const Node* c = node->firstChild; c != nullptr; c = c->next)
                if (HasContentModel(c, CM_BLOCK)) return true;
            return false;
        }
        if (HasContentModel(node, CM_HEADING) || NodeHasTag(node, TagHtml) || NodeHasTag(node, TagP) ||
            NodeHasTag(node, TagTitle))
            return false;
        if (NodeHasTag(node, TagDiv) && NodeHasTag(node->lastChild, TagImg)) return false;
    }
    if (HasContentModel(node, CM_FIELD | CM_OBJECT) || NodeHasTag(node, TagMap)) return true;
    return !IsInlineElement(node) && node->firstChild != nullptr;
}

}  // namespace

namespace {

// The options that decide how a character is escaped, read once for a
// whole text or attribute value rather than once per character: nothing
// that prints one text changes them.
struct EscapeFacts {
    uint32_t encoding;     // "output-encoding"
    bool quoteAmpersand;   // "quote-ampersand" and not "preserve-entities"
    bool quoteMarks;
    bool quoteNbsp;
    bool punctuationWrap;
    bool inputXml;
    bool xmlOut;           // "output-xml" or "output-xhtml"
    bool carriageRef;      // a CR is written as a reference
};

EscapeFacts ReadEscapeFacts(Document* doc) {
    EscapeFacts f;
    f.encoding = cfg(doc, OptOutputEncoding);
    f.quoteAmpersand = cfgBool(doc, OptQuoteAmpersand) && !cfgBool(doc, OptPreserveEntities);
    f.quoteMarks = cfgBool(doc, OptQuoteMarks);
    f.quoteNbsp = cfgBool(doc, OptQuoteNbsp);
    f.punctuationWrap = cfgBool(doc, OptPunctuationWrap);
    f.inputXml = cfgBool(doc, OptInputXml);
    f.xmlOut = cfgBool(doc, OptOutputXml) || cfgBool(doc, OptOutputXhtml);
    // A CR in the tree came from a reference (reading makes every line end
    // a LF); written as itself it would read back as a line end.
    f.carriageRef = SettlesInOneRun(doc);
    return f;
}

void PrintCharWith(Document* doc, const EscapeFacts& facts, Char c, uint32_t mode) {
    PrintBuffer* pb = PB(doc);
    if (c == ' ' && (mode & (ModePre | ModeComment | ModeAttrValue | ModeCData)) == 0) {
        if ((mode & ModeNoWrap) != 0) {
            AppendNbsp(doc);
            return;
        }
        pb->wrapAt = pb->lineLength;
    }
    if ((mode & (ModeComment | ModeCData)) != 0) {
        if ((mode & ModeStyleSheet) != 0 && !OutputCarries(facts.encoding, c)) {
            // A reference means nothing inside a style sheet, and the
            // encoder would write another character in this one's place.
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\%06X", static_cast<unsigned>(c));
            AppendText(pb, escape);
            return;
        }
        AppendChar(pb, c);
        return;
    }
    const uint32_t encoding = facts.encoding;
    // XML has no form for a control character other than TAB, LF and CR,
    // not even a reference, so XML output leaves it out; ESC stays where it
    // steers the iso2022 encoder.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && facts.xmlOut && !(c == 0x1B && encoding == EncIso2022))
        return;
    switch (c) {
    case '\r':
        if (facts.carriageRef) {
            AppendReference(pb, nullptr, c);
            return;
        }
        break;
    case '<': AppendLiteral(pb, "&lt;"); return;
    case '>': AppendLiteral(pb, "&gt;"); return;
    case '&':
        if (facts.quoteAmpersand) {
            AppendLiteral(pb, "&amp;");
            return;
        }
        break;
    case '"':
        if (facts.quoteMarks) {
            AppendLiteral(pb, "&quot;");
            return;
        }
        break;
    case '\'':
        if (facts.quoteMarks) {
            AppendLiteral(pb, "&#39;");
            return;
        }
        break;
    case 0xA0:
        if (encoding != EncRaw) {
            if (facts.quoteNbsp) {
                AppendNbsp(doc);
            } else {
                AppendChar(pb, c);
            }
            return;
        }
        break;
    default: break;
    }

    switch (encoding) {
    case EncRaw:
    case EncIso2022:
    case EncShiftjis: break;
    case EncUtf8:
    case EncUtf16le:
    case EncUtf16be:
    case EncUtf16:
    case EncBig5:
        if (facts.punctuationWrap && (mode & ModePre) == 0) {
            WrapPoint wp = encoding == EncBig5 ? Big5PunctuationWrapPoint(c) : PunctuationWrapPoint(c);
            if (wp == BreakBefore) pb->wrapAt = pb->lineLength;
            else if (wp == BreakAfter) pb->wrapAt = pb->lineLength + 1;
        }
        break;
    case EncLatin1:
        if (c > 255) {
            AppendEntityOrNumeric(doc, c);
            return;
        }
        if (c >= 127 && c <= 159) {
            AppendReference(pb, nullptr, c);
            return;
        }
        break;
    default:
        if (facts.inputXml) {
            if (encoding == EncAscii && c >= 128) {
                AppendReference(pb, nullptr, c);
                return;
            }
        } else if (encoding == EncAscii && (c > 126 || (c < 32 && c != '\t'))) {
            AppendEntityOrNumeric(doc, c);
            return;
        }
        if (!CodePageCarries(encoding, c)) {
            AppendReference(pb, nullptr, c);
            return;
        }
        break;
    }
    AppendChar(pb, c);
}

// How the bulk loops of PrintText and PrintAttrValue treat a byte of the
// text. A plain byte is a character that PrintChar would append as it is,
// whatever the options and the output encoding: no ASCII character is a
// punctuation wrap point (the table starts at U+2000, and Big5 breaks only
// at double-byte characters with lead byte 0xA1), every encoding writes
// these characters as themselves, and none of them is escaped. Anything else takes the full path through PrintChar.
enum ByteKind : uint8_t {
    ByteFull = 0,    // decoded and printed by PrintChar (or a line end)
    BytePlain = 1,   // appended as it is
    ByteSpace = 2,   // a space in text: how it prints depends on the mode
};

struct ByteKinds {
    uint8_t kind[256];
};

// Text and attribute values: printable ASCII other than the characters
// that may be escaped (< > & " ') and DEL, which latin1 and ascii output
// write as references.
constexpr ByteKinds MakeMarkupKinds(uint8_t space) {
    ByteKinds k{};
    for (uint32_t b = 0x21; b < 0x7F; ++b) k.kind[b] = BytePlain;
    const char escaped[] = "<>&\"'";
    for (const char* e = escaped; *e != '\0'; ++e) k.kind[static_cast<uint8_t>(*e)] = ByteFull;
    k.kind[static_cast<uint8_t>(' ')] = space;
    return k;
}

// Comments, CDATA and other literal text: every ASCII character is appended
// as it is except the line end; in attribute values the quotes are not.
constexpr ByteKinds MakeLiteralKinds(bool quotes) {
    ByteKinds k{};
    for (uint32_t b = 0; b < 0x80; ++b) k.kind[b] = BytePlain;
    k.kind[static_cast<uint8_t>('\n')] = ByteFull;
    if (quotes) {
        k.kind[static_cast<uint8_t>('"')] = ByteFull;
        k.kind[static_cast<uint8_t>('\'')] = ByteFull;
    }
    return k;
}

// Markup text: a space is a wrap point, a reference where lines must not
// break, or itself in preformatted text.
constexpr ByteKinds WrapTextKinds = MakeMarkupKinds(ByteSpace);
constexpr ByteKinds NoWrapTextKinds = MakeMarkupKinds(ByteFull);
constexpr ByteKinds PreTextKinds = MakeMarkupKinds(BytePlain);
constexpr ByteKinds LiteralTextKinds = MakeLiteralKinds(false);
// Attribute values: a space is a wrap point of a wrappable value.
constexpr ByteKinds WrapAttrKinds = MakeMarkupKinds(ByteSpace);
constexpr ByteKinds AttrKinds = MakeMarkupKinds(BytePlain);
constexpr ByteKinds LiteralWrapAttrKinds = []() {
    ByteKinds k = MakeLiteralKinds(true);
    k.kind[static_cast<uint8_t>(' ')] = ByteSpace;
    return k;
}();
constexpr ByteKinds LiteralAttrKinds = MakeLiteralKinds(true);

// How many characters the line can take, from `length` on, before the
// block must grow: AppendChar grows it when the next one would fill it.
inline uint64_t GrowthLimit(const PrintBuffer* pb) { return pb->lineCap > 0 ? pb->lineCap - 1u : 0u; }

#if defined(__SSE2__)
// Sixteen bytes of markup text or an attribute value at once: bit masks of
// those that are plain in every markup kinds table (printable ASCII other
// than < > & " ' and DEL) and of the spaces.
struct SixteenBytes {
    __m128i bytes;
    uint32_t plain;
    uint32_t spaces;
};

inline SixteenBytes ClassifyVector(__m128i v) {
    SixteenBytes r;
    r.bytes = v;
    // Signed bytes: 0x80 and above are negative, so they fail the first test.
    __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
    const __m128i escaped =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
    plain = _mm_andnot_si128(escaped, plain);
    r.plain = static_cast<uint32_t>(_mm_movemask_epi8(plain));
    r.spaces = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    return r;
}

inline SixteenBytes ClassifySixteen(const uint8_t* p) {
    return ClassifyVector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The sixteen bytes as sixteen characters.
inline void WidenSixteen(__m128i bytes, Char* to) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    __m128i* out = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
}
#endif

// Appends the run of plain bytes and spaces of a text that starts at
// text[i], each byte as CheckWrapIndent and PrintChar would have it, and
// answers where the run ends. Bytes go straight into the line while it
// neither reaches the width (CheckWrapIndent does nothing then) nor fills
// its block; at that limit one byte takes the single step that makes the
// checks, and the limit is worked out anew.
[[gnu::always_inline]] inline uint32_t AppendTextRun(Document* doc, uint32_t indent, uint32_t width,
                                                     const uint8_t* kinds, bool markup, const char* text,
                                                     uint32_t i, uint32_t end) {
    PrintBuffer* pb = PB(doc);
    for (;;) {
        uint32_t len = pb->lineLength;
        uint64_t limit = GrowthLimit(pb);
        const uint64_t used = static_cast<uint64_t>(LineIndent(pb)) + len;
        // A line that has reached the width with nowhere to break and its
        // indentation set: CheckWrapIndent does nothing however long it
        // gets, until a space notes a wrap point.
        bool idle = false;
        if (used >= width) {
            if (pb->wrapAt == 0 && pb->indents[0].spaces >= 0) idle = true;
            else limit = len;
        } else if (len + (width - used) < limit) {
            limit = len + (width - used);
        }
        const uint64_t left = end - i;
        const uint64_t n = len < limit ? (limit - len < left ? limit - len : left) : 0;
        const uint8_t* from = reinterpret_cast<const uint8_t*>(text) + i;
        Char* to = pb->lineChars + len;
        uint64_t k = 0;
#if defined(__SSE2__)
        // Markup text sixteen bytes at a time while all are plain or spaces
        // the kinds table lets through; a wrap point goes at the last space.
        // Anything else, and a space in an idle stretch, is left to the
        // loop below.
        if (markup) {
            const uint8_t spaceKind = kinds[static_cast<uint8_t>(' ')];
            const uint32_t passing = spaceKind == ByteFull || idle ? 0u : 0xFFFFu;
            while (n - k >= 16) {
                const SixteenBytes b = ClassifySixteen(from + k);
                // The bytes that pass at the front of the block: all of it,
                // or those before the first that needs the loop below.
                const uint32_t pass = b.plain | (b.spaces & passing);
                const uint32_t front = static_cast<uint32_t>(std::countr_zero(~pass | 0x10000u));
                if (front == 0) break;
                const uint32_t spaces = front == 16 ? b.spaces : b.spaces & ((1u << front) - 1);
                if (spaceKind == ByteSpace && spaces != 0)
                    pb->wrapAt = len + static_cast<uint32_t>(k) + static_cast<uint32_t>(std::bit_width(spaces)) - 1;
                // The room holds the whole block; what lies past the front
                // is written again below.
                WidenSixteen(b.bytes, to + k);
                k += front;
                if (front < 16) break;
            }
        }
#endif
        for (; k < n; ++k) {
            const uint8_t b = from[k];
            const uint8_t kind = kinds[b];
            if (kind != BytePlain) {
                if (kind == ByteFull) break;
                pb->wrapAt = len + static_cast<uint32_t>(k);
                to[k] = b;
                if (idle) {
                    ++k;
                    break;
                }
                continue;
            }
            to[k] = b;
        }
        len += static_cast<uint32_t>(k);
        i += static_cast<uint32_t>(k);
        pb->lineLength = len;
        if (i >= end) return i;
        const uint8_t b = static_cast<uint8_t>(text[i]);
        const uint8_t kind = kinds[b];
        if (kind == ByteFull) return i;
        if (len < limit) continue;  // a wrap point ended an idle stretch
        if (LineReaches(pb, width)) CheckWrapIndent(doc, indent);
        if (kind == ByteSpace) pb->wrapAt = pb->lineLength;
        AppendChar(pb, b);
        ++i;
    }
}

// The same for the run of plain bytes of an attribute value quoted with "
// or ' (never plain bytes), as the loop of PrintAttrValue has them: a space
// of a wrappable value is a wrap point (the single step), and once a wrap
// point is noted the line is wrapped when it reaches the width.
[[gnu::always_inline]] inline uint32_t AppendValueRun(Document* doc, uint32_t indent, uint32_t width,
                                                      const uint8_t* kinds, bool markup, bool wrappable,
                                                      const char* value, uint32_t i, uint32_t end) {
    PrintBuffer* pb = PB(doc);
    for (;;) {
        uint32_t len = pb->lineLength;
        uint64_t limit = GrowthLimit(pb);
        if (wrappable && pb->wrapAt > 0) {
            const uint64_t used = static_cast<uint64_t>(LineIndent(pb)) + len;
            if (used >= width) limit = len;
            else if (len + (width - used) < limit) limit = len + (width - used);
        }
        const uint64_t left = end - i;
        const uint64_t n = len < limit ? (limit - len < left ? limit - len : left) : 0;
        const uint8_t* from = reinterpret_cast<const uint8_t*>(value) + i;
        Char* to = pb->lineChars + len;
        uint64_t k = 0;
#if defined(__SSE2__)
        // Sixteen at a time while all are plain (a space only where the
        // value does not wrap).
        if (markup) {
            const uint32_t passing = wrappable ? 0u : 0xFFFFu;
            while (n - k >= 16) {
                const SixteenBytes b = ClassifySixteen(from + k);
                if ((b.plain | (b.spaces & passing)) != 0xFFFFu) break;
                WidenSixteen(b.bytes, to + k);
                k += 16;
            }
        }
#endif
        for (; k < n; ++k) {
            const uint8_t b = from[k];
            const uint8_t kind = kinds[b];
            if (kind != BytePlain) break;
            to[k] = b;
        }
        len += static_cast<uint32_t>(k);
        i += static_cast<uint32_t>(k);
        pb->lineLength = len;
        if (i >= end) return i;
        const uint8_t b = static_cast<uint8_t>(value[i]);
        if (kinds[b] == ByteFull) return i;
        if (wrappable) {
            if (b == ' ') {
                const IndentState& slot = pb->indents[pb->indentSlot];
                MarkAttrWrapPoint(doc, indent, slot.attrValueStart, slot.stringStart);
            }
            if (pb->wrapAt > 0 && LineReaches(pb, width)) WrapAttrValueLine(doc);
        }
        AppendChar(pb, b);
        ++i;
    }
}

}  // namespace

void PrintChar(Document* doc, Char c, uint32_t mode) { PrintCharWith(doc, ReadEscapeFacts(doc), c, mode); }

void PrintText(Document* doc, uint32_t mode, uint32_t indent, Node* node) { PrintTextInline(doc, mode, indent, node); }

namespace {

inline void PrintTextInline(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    assert(node != nullptr && "node != NULL");
    const char* text = LexText(doc);
    if (text == nullptr) return;
    uint32_t start = node->textStart;
    uint32_t end = node->textEnd;
    bool literal = (mode & (ModeComment | ModeCData)) != 0;
    if (literal) {
        if (node->type == TextNode && (mode & ModeAsRead) == 0) end = TrailingNewlineCut(text, start, end);
        if (CarriesBufferText(node)) {
            // Settling in one run, the blanks taken are those the line
            // gets back as indentation: script and style content starts on a
            // line at the margin, and taking its first line's blanks anyway
            // would shift that line left on every run.
            const PrintBuffer* pb = PB(doc);
            uint32_t take = indent;
            if (pb->lineLength == 0 && SettlesInOneRun(doc)) take = pb->indents[0].spaces > 0 ? std::min(indent, static_cast<uint32_t>(pb->indents[0].spaces)) : 0;
            for (uint32_t skipped = 0; start < end && skipped < take && IsBlank(text[start]); ++skipped) ++start;
        }
    } else if ((mode & ModePre) == 0 && start < end && text[start] == ' ' && node->prev != nullptr &&
               node->prev->type == CommentTag && node->prev->lineBreakAfter && cfgBool(doc, OptKeepInlineSpaces)) {
        // The line end written after the comment is this white space
        // already; a space written too would come back from the line's
        // indentation on every run.
        ++start;
    }
    // Read at the first character that takes the full path: most texts
    // have none.
    EscapeFacts facts{};
    bool haveFacts = false;
    const uint32_t width = cfg(doc, OptWrap);
    // A space of markup text: as it is in preformatted text and attribute
    // values, a reference where lines must not break, else a wrap point.
    const uint8_t* kinds = literal                                  ? LiteralTextKinds.kind
                           : (mode & (ModePre | ModeAttrValue)) != 0 ? PreTextKinds.kind
                           : (mode & ModeNoWrap) != 0                ? NoWrapTextKinds.kind
                                                                     : WrapTextKinds.kind;
    for (uint32_t i = start; i < end;) {
        if (kinds[static_cast<uint8_t>(text[i])] != ByteFull) {
            i = AppendTextRun(doc, indent, width, kinds, !literal, text, i, end);
            continue;
        }
        WrapIfReached(doc, indent);
        Char c;
        i += DecodeAt(text, i, end, &c);
        if (c == '\n') {
            FlushLine(doc, indent);
            if (literal) {
                for (uint32_t skipped = 0; i < end && skipped < indent && IsBlank(text[i]); ++skipped) ++i;
            }
        } else {
            if (!haveFacts) {
                facts = ReadEscapeFacts(doc);
                haveFacts = true;
            }
            PrintCharWith(doc, facts, c, mode);
        }
    }
}

}  // namespace

namespace {

// The characters of an attribute value from `i` on that take the full
// path, with the runs of plain bytes between them: the rarer part of a
// value, kept out of the common one, which has only plain bytes.
[[gnu::noinline]] void PrintAttrValueRest(Document* doc, uint32_t indent, const char* value, uint32_t i,
                                          uint32_t end, Char quote, uint32_t mode, bool wrappable,
                                          bool scriptAttr, const uint8_t* kinds) {
    PrintBuffer* pb = PB(doc);
    bool quoteMarks = cfgBool(doc, OptQuoteMarks);
    bool trackLiterals = scriptAttr && cfgBool(doc, OptWrapScriptLiterals);
    // A value read with its white space as written (a repair of the
    // browser's tree keeps it) is written so: no indent after its line ends.
    bool literalAttrs = cfgBool(doc, OptLiteralAttributes) || BrowserTree(doc);
    const EscapeFacts facts = ReadEscapeFacts(doc);
    const uint32_t width = cfg(doc, OptWrap);
    const bool cdata = (mode & ModeCData) != 0;
    const bool runs = quote == '"' || quote == '\'';
    while (i < end) {
        Char c = static_cast<uint8_t>(value[i]);
        if (runs && kinds[c] != ByteFull) {
            i = AppendValueRun(doc, indent, width, kinds, !cdata, wrappable, value, i, end);
            continue;
        }
        // Where the value and the open string literal began, in the line as
        // it stands now (a wrap moves them).
        const IndentState& slot = pb->indents[pb->indentSlot];
        int32_t stringStart = slot.stringStart;
        if (wrappable) {
            if (c == ' ') MarkAttrWrapPoint(doc, indent, slot.attrValueStart, stringStart);
            uint32_t current = pb->indents[0].spaces < 0 ? 0u : static_cast<uint32_t>(pb->indents[0].spaces);
            if (pb->wrapAt > 0 && static_cast<uint64_t>(current) + pb->lineLength >= cfg(doc, OptWrap))
                WrapAttrValueLine(doc);
        }
        if (c == quote) {
            if (quote == '"') AppendLiteral(pb, "&quot;");
            else AppendLiteral(pb, "&#39;");
            ++i;
        } else if (c == '"' || c == '\'') {
            // The other quote kind, inside the value.
            if (c == '"' && quoteMarks) AppendLiteral(pb, "&quot;");
            else if (c == '"') AppendLiteral(pb, "\"");
            else if (quoteMarks) AppendLiteral(pb, "&#39;");
            else AppendLiteral(pb, "'");
            if (trackLiterals) ToggleStringStart(pb);
            ++i;
        } else {
            i += DecodeAt(value, i, end, &c);
            if (c == '\n') FlushLine(doc, (stringStart >= 0 || literalAttrs) ? 0 : indent);
            else PrintCharWith(doc, facts, c, mode);
        }
    }
}

}  // namespace

namespace {

// PrintAttrValue, inline where it runs for every attribute with a value.
[[gnu::always_inline]] inline void PrintAttrValueInline(Document* doc, uint32_t indent, const char* value,
                                                        Char quote, bool wrappable, bool scriptAttr) {
    PrintBuffer* pb = PB(doc);
    if (value == nullptr) value = "";
    uint32_t mode = ModeAttrValue | (wrappable ? 0 : ModePre);
    // A server block written as a value goes out unescaped; XML input has no
    // server blocks, and there such a value is data like any other.
    if (value[0] == '<' && (value[1] == '%' || value[1] == '@' ||
                            (value[1] == '?' && value[2] == 'p' && value[3] == 'h' && value[4] == 'p')) &&
        !cfgBool(doc, OptInputXml))
        mode |= ModeCData;
    if (quote == 0) quote = '"';
    AppendChar(pb, '=');
    if (!(cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml))) {
        MarkWrapPoint(doc, indent);
        WrapIfReached(doc, indent);
    }
    AppendChar(pb, quote);

    BeginAttrValue(pb);
    ClearStringStart(pb);
    // The quotes always take the full path; a space of a wrappable value is
    // a wrap point there.
    const bool cdata = (mode & ModeCData) != 0;
    const uint8_t* kinds = wrappable ? (cdata ? LiteralWrapAttrKinds.kind : WrapAttrKinds.kind)
                                     : (cdata ? LiteralAttrKinds.kind : AttrKinds.kind);
    const uint32_t end = static_cast<uint32_t>(std::strlen(value));
    // Most values are plain bytes from end to end: one run prints them.
    uint32_t i = 0;
    if ((quote == '"' || quote == '\'') && end > 0 && kinds[static_cast<uint8_t>(value[0])] != ByteFull)
        i = AppendValueRun(doc, indent, cfg(doc, OptWrap), kinds, !cdata, wrappable, value, 0, end);
    if (i < end) PrintAttrValueRest(doc, indent, value, i, end, quote, mode, wrappable, scriptAttr, kinds);
    EndAttrValue(pb);
    ClearStringStart(pb);
    AppendChar(pb, quote);
}

}  // namespace

void PrintStartTag(Document* doc, uint32_t mode, uint32_t indent, Node* node) {
    PrintBuffer* pb = PB(doc);
    bool xhtml = cfgBool(doc, OptOutputXhtml);
    AppendTagOpen(pb, node, node->type == EndTag, cfgBool(doc, OptUppercaseTags));
    PrintAttributes(doc, indent, node);
    if (((cfgBool(doc, OptOutputXml) || xhtml) && (node->type == StartEndTag || HasContentModel(node, CM_EMPTY))) ||
        (node->type == StartEndTag && InForeignNamespace(node)))
        AppendLiteral(pb, " /");
    AppendChar(pb, '>');
    // An empty element read as "<link ... />" and written "<link ...>" is
    // laid out as the written form will be when it is read again.
    const bool writtenAsStartTag = SettlesInOneRun(doc) && HasContentModel(node, CM_EMPTY) &&
                                   !cfgBool(doc, OptOutputXml) && !InForeignNamespace(node);
    if ((node->type == StartEndTag && !xhtml && !writtenAsStartTag) || (mode & ModePre) != 0) return;
    WrapIfReached(doc, indent);
    bool isBr = NodeHasTag(node, TagBr);
    // SVG and MathML elements in text are part of it: where the printer
    // breaks lines around them, it does so before they start.
    const bool inText = (IsInlineElement(node) || InForeignNamespace(node)) && !isBr &&
                        cfgBool(doc, OptKeepInlineSpaces);
    if (static_cast<uint64_t>(indent) + pb->lineLength < cfg(doc, OptWrap)) {
        if ((mode & ModeNoWrap) == 0 && (!IsInlineElement(node) || isBr) && !inText && FollowsSpace(doc, node))
            pb->wrapAt = pb->lineLength;
    } else if (inText) {
        // A line end after an inline start tag would be read as a space at
        // the start of the element's text (or, after an image, between it
        // and the word it touches), and after an SVG or MathML tag as text
        // of the drawing: the line waits for white space of the text to
        // break at.
    } else if ((mode & ModeNoWrap) != 0 || isBr || FollowsSpace(doc, node)) {
        CondFlushLine(doc, indent);
    }
}

void WriteEndTag(Document* doc, uint32_t /*mode*/, uint32_t /*indent*/, Node* node) { WriteEndTagInline(doc, node); }

namespace {

inline void WriteEndTagInline(Document* doc, Node* node) {
    PrintBuffer* pb = PB(doc);
    AppendTagOpen(pb, node, true, cfgBool(doc, OptUppercaseTags));
    AppendChar(pb, '>');
}

}  // namespace

namespace {

// ShouldIndentContent of the element, from the walk when it knows it.
inline bool ContentIndented(Document* doc, Node* element) {
    const PrintBuffer* pb = PB(doc);
    if (pb->inPrint && pb->contentOf == element) return pb->contentIndented;
    return ShouldIndentContentInline(doc, element);
}

// PrintAttribute, inline in the loop over an element's attributes.
[[gnu::always_inline]] inline void PrintAttributeInline(Document* doc, uint32_t indent, Node* node, AttrValue* attr) {
    PrintBuffer* pb = PB(doc);
    bool indentAttrs = cfgBool(doc, OptIndentAttributes);
    bool xml = cfgBool(doc, OptOutputXml);
    bool xhtml = cfgBool(doc, OptOutputXhtml);
    bool first = attr == node->attributes;
    uint32_t extra = 0;
    if (indentAttrs) {
        if (node->elementName == nullptr) {
            extra = IndentSpaces(doc);
        } else if (!IsInlineElement(node) || !ContentIndented(doc, node->parent != nullptr ? node->parent : node)) {
            extra = static_cast<uint32_t>(std::strlen(node->elementName)) + 2;
        } else {
            Node* block = FindBlockAncestor(node);
            extra = block != nullptr && block->elementName != nullptr
                        ? static_cast<uint32_t>(std::strlen(block->elementName)) + 2
                        : IndentSpaces(doc);
        }
        if (IsElement(node) && !first) {
            indent += extra;
            CondFlushLine(doc, indent);
        }
    }
    WrapIfReached(doc, indent);

    // Without either wrap option no value of HTML output is wrappable.
    bool wrappable = false;
    if (!xml && !xhtml && attr->def != nullptr &&
        (cfgBool(doc, OptWrapScriptLiterals) || cfgBool(doc, OptWrapAttributes))) {
        if (IsScriptAttributeName(doc, attr->name)) {
            wrappable = cfgBool(doc, OptWrapScriptLiterals);
        } else {
            uint32_t id = attr->def->id;
            wrappable = cfgBool(doc, OptWrapAttributes) && id != AttrContent && id != AttrValueAttr && id != AttrAlt;
        }
    }

    if (!first && !MarkWrapPoint(doc, indent)) FlushLine(doc, indent + extra);
    else if (pb->lineLength > 0) AppendChar(pb, ' ');

    AppendAttrName(pb, attr, cfgBool(doc, OptUppercaseAttributes));
    WrapIfReached(doc, indent);

    if (attr->value != nullptr) {
        // String literals of a script value are tracked so that a break
        // inside one is continued with a backslash, not left to break the
        // script.
        PrintAttrValueInline(doc, indent, attr->value, attr->quote, wrappable,
                             wrappable && IsScriptAttributeName(doc, attr->name));
    } else if (xml) {
        PrintAttrValue(doc, indent, IsBooleanAttribute(doc, attr) ? attr->name : "", attr->quote, false,
                       IsEventHandlerAttribute(attr));
    } else if (!IsBooleanAttribute(doc, attr) && !HasNewContentModel(node)) {
        PrintAttrValue(doc, indent, "", attr->quote, true, IsEventHandlerAttribute(attr));
    } else {
        MarkWrapPoint(doc, indent);
    }
}

}  // namespace

void PrintAttribute(Document* doc, uint32_t indent, Node* node, AttrValue* attr) {
    PrintAttributeInline(doc, indent, node, attr);
}

void PrintAttributes(Document* doc, uint32_t indent, Node* node) {
    if (cfgBool(doc, OptOutputXml) && cfgBool(doc, OptAddXmlSpace) && NodeAttrByName(node, "xml:space") == nullptr &&
        PreservesWhiteSpace(doc, node))
        AppendNewAttribute(doc, node, "xml:space", "preserve");
    for (AttrValue* attr = node->attributes; attr != nullptr; attr = attr->next) {
        if (attr->name != nullptr) {
            PrintAttributeInline(doc, indent, node, attr);
        } else if (attr->aspNode != nullptr) {
            AppendChar(PB(doc), ' ');
            PrintAspBlock(doc, indent, attr->aspNode);
        } else if (attr->phpNode != nullptr) {
            AppendChar(PB(doc), ' ');
            PrintPhpBlock(doc, indent, attr->phpNode);
        }
    }
}

void PrintAttrValue(Document* doc, uint32_t indent, const char* value, Char quote, bool wrappable,
                    bool scriptAttr) {
    PrintAttrValueInline(doc, indent, value, quote, wrappable, scriptAttr);
}

// The markup of a comment, processing instruction or CDATA section alone,
// without the line breaks and break points around it; shared by their
// printers and by PrintMarkupInText.
namespace {

void WriteComment(Document* doc, Node* node) {
    PrintBuffer* pb = PB(doc);
    AppendText(pb, "<!--");
    PrintText(doc, ModeComment, 0, node);
    AppendText(pb, "--");
    AppendChar(pb, '>');
}

void WriteProcInstr(Document* doc, uint32_t indent, Node* node) {
    PrintBuffer* pb = PB(doc);
    AppendText(pb, "<?");
    AppendName(pb, node->elementName, false);
    PrintText(doc, ModeCData, indent, node);
    if (cfgBool(doc, OptOutputXml) || cfgBool(doc, OptOutputXhtml) || node->closed) AppendChar(pb, '?');
    AppendChar(pb, '>');
}

void WriteCDataSection(Document* doc, uint32_t indent, Node* node) {
    PrintBuffer* pb = PB(doc);
    AppendText(pb, "<![CDATA[");
    PrintText(doc, ModeComment, indent, node);
    AppendText(pb, "]]>");
}

}  // namespace

// The line end read right after a comment is written after it again. At the
// end of its parent it is written only where it is text the parent shows
// (an inline element's, preformatted text), and only with
// keep-inline-spaces: elsewhere the end tag takes a line of its own anyway.
bool WritesLineEndAfter(Document* doc, const Node* node) {
    if (!node->lineBreakAfter) return false;
    if (node->next != nullptr) return true;
    const Node* parent = node->parent;
    return parent != nullptr && cfgBool(doc, OptKeepInlineSpaces) &&
           (IsInlineElement(parent) || NodeHasTag(parent, TagPre) || IsInsidePreformatted(node));
}

void PrintComment(Document* doc, uint32_t indent, Node* node) {
    if (MarkupFollowsSpace(doc, node)) MarkWrapPoint(doc, indent);
    WriteComment(doc, node);
    if (WritesLineEndAfter(doc, node)) FlushLine(doc, indent);
}

void PrintDoctype(Document* doc, uint32_t indent, Node* node) {
    PrintBuffer* pb = PB(doc);
    MarkWrapPoint(doc, indent);
    CondFlushLine(doc, indent);
    AppendText(pb, "<!DOCTYPE ");
    MarkWrapPoint(doc, indent);
    AppendName(pb, node->elementName, false);
    const AttrValue* pub = DoctypeIdentifier(node, "PUBLIC");
    const AttrValue* sys = DoctypeIdentifier(node, "SYSTEM");
    bool hasPub = pub != nullptr && pub->value != nullptr;
    bool hasSys = sys != nullptr && sys->value != nullptr;
    if (hasPub) {
        AppendText(pb, " PUBLIC ");
        AppendQuoted(pb, pub);
    }
    if (hasPub && hasSys) {
        // The system identifier goes on a line of its own, aligned a little
        // in when the public identifier leaves room for that.
        int64_t n = static_cast<int64_t>(pb->lineLength) - (static_cast<int64_t>(std::strlen(sys->value)) + 3);
        uint32_t spaces = IndentSpaces(doc) != 0 ? IndentSpaces(doc) : 2;
        bool aligned = n >= 1 && static_cast<uint64_t>(pb->lineLength) - 1 < cfg(doc, OptWrap) &&
                       n <= 2 * static_cast<int64_t>(spaces);
        CondFlushLine(doc, aligned ? static_cast<uint32_t>(n) : 0);
        if (pb->lineLength > 0) AppendChar(pb, ' ');
    } else if (hasSys) {
        AppendText(pb, " SYSTEM ");
    }
    if (hasSys) AppendQuoted(pb, sys);
    // XML allows a public identifier only with a system literal after it;
    // an HTML DOCTYPE kept for XML output gets an empty one.
    if (hasPub && !hasSys && (cfgBool(doc, OptOutputXml) || cfgBool(doc, OptOutputXhtml))) AppendText(pb, " \"\"");
    if (node->firstChild != nullptr) {
        CondFlushLine(doc, indent);
        AppendChar(pb, '[');
        PrintText(doc, ModeCData, 0, node->firstChild);
        AppendChar(pb, ']');
    }
    MarkWrapPoint(doc, 0);
    AppendChar(pb, '>');
    CondFlushLine(doc, indent);
}

void PrintProcInstr(Document* doc, uint32_t indent, Node* node) {
    if (MarkupFollowsSpace(doc, node)) MarkWrapPoint(doc, indent);
    WriteProcInstr(doc, indent, node);
    CondFlushLine(doc, indent);
}

void PrintXmlDecl(Document* doc, uint32_t indent, Node* node) {
    PrintBuffer* pb = PB(doc);
    MarkWrapPoint(doc, indent);
    uint32_t saved = SuspendWrap(doc);
    bool upper = cfgBool(doc, OptUppercaseAttributes);
    SetBoolValue(doc, OptUppercaseAttributes, false);
    AppendText(pb, "<?xml");
    // version, encoding and standalone in that order, whatever the list order.
    // The encoding named is the one the bytes are written in: the input's
    // name would tell a reader to decode the output wrongly.
    const uint32_t output = cfg(doc, OptOutputEncoding);
    const char* written = output != EncRaw && output != EncIso2022
                              ? EncodingCharsetName(static_cast<int32_t>(output))
                              : nullptr;
    static const char* const names[] = {"version", "encoding", "standalone"};
    for (const char* name : names) {
        AttrValue* attr = NodeAttrByName(node, name);
        if (attr == nullptr) continue;
        if (written != nullptr && name == names[1] && (!attr->value || CompareTextNoCase(attr->value, written) != 0)) {
            AppendText(pb, " encoding=\"");
            AppendText(pb, written);
            AppendChar(pb, '"');
            continue;
        }
        PrintAttribute(doc, indent, node, attr);
    }
    SetBoolValue(doc, OptUppercaseAttributes, upper);
    const char* text = LexText(doc);
    bool endsWithQuestion = text != nullptr && node->textEnd > node->textStart && text[node->textEnd - 1] == '?';
    if (!endsWithQuestion) AppendChar(pb, '?');
    AppendChar(pb, '>');
    ResumeWrap(doc, saved);
    FlushLine(doc, indent);
}

void PrintCDataSection(Document* doc, uint32_t indent, Node* node) {
    if (node->parent != nullptr && InForeignNamespace(node->parent)) {
        // Character data of svg or math is text: no line break around it.
        uint32_t saved = SuspendWrap(doc);
        WriteCDataSection(doc, indent, node);
        ResumeWrap(doc, saved);
        return;
    }
    if (!cfgBool(doc, OptIndentCdata)) indent = 0;
    CondFlushLine(doc, indent);
    uint32_t saved = SuspendWrap(doc);
    WriteCDataSection(doc, indent, node);
    CondFlushLine(doc, indent);
    ResumeWrap(doc, saved);
}

void PrintMarkupInText(Document* doc, uint32_t indent, Node* node) {
    const uint32_t saved = SuspendWrap(doc);
    switch (node->type) {
    case CommentTag: WriteComment(doc, node); break;
    case ProcInsTag: WriteProcInstr(doc, 0, node); break;
    case CDATATag: WriteCDataSection(doc, 0, node); break;
    default: assert(false && "markup printed in text is a comment, instruction or CDATA"); break;
    }
    ResumeWrap(doc, saved);
    // The line end that followed a comment in the input is text of its own.
    if (node->type == CommentTag && node->lineBreakAfter && node->next != nullptr) FlushLine(doc, indent);
}

void PrintMarkedSection(Document* doc, uint32_t indent, Node* node) {
    PrintDelimitedBlock(doc, indent, node, "<![", "]>", cfgBool(doc, OptWrapSections));
}

// "wrap-asp" governs ASP blocks and "wrap-jste" JSTE blocks, each alone.
void PrintAspBlock(Document* doc, uint32_t indent, Node* node) {
    PrintDelimitedBlock(doc, indent, node, "<%", "%>", cfgBool(doc, OptWrapAsp));
}

void PrintJsteBlock(Document* doc, uint32_t indent, Node* node) {
    PrintDelimitedBlock(doc, indent, node, "<#", "#>", cfgBool(doc, OptWrapJste));
}

void PrintPhpBlock(Document* doc, uint32_t indent, Node* node) {
    PrintDelimitedBlock(doc, indent, node, "<?", "?>", cfgBool(doc, OptWrapPhp));
}

}  // namespace plume
