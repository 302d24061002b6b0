// Clean-up of pages saved by Word 2000 and 2003: conditional sections, Office
// namespaces, "Mso" classes, inline styles and empty paragraphs go; list and
// code paragraphs become lists and preformatted blocks; the Word 2003
// paragraph pass joins and drops paragraphs by their content.
#include <cstdio>
#include <cstring>
#include <vector>

#include <plume/trace.h>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "clean/clean.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer-dbg.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

// The node's text starts with the prefix (case-sensitive).
bool TextStartsWith(const Lexer* lexer, const Node* node, const char* prefix) {
    if (!lexer || node->textEnd < node->textStart) return false;
    size_t length = std::strlen(prefix);
    return node->textEnd - node->textStart >= length &&
           std::memcmp(lexer->text + node->textStart, prefix, length) == 0;
}

bool SectionStartsWith(const Lexer* lexer, const Node* node, const char* prefix) {
    return node->type == SectionTag && TextStartsWith(lexer, node, prefix);
}

const char* AttrValueOf(const Node* node, AttrIdType id) {
    const AttrValue* attr = NodeAttrById(node, id);
    return attr ? attr->value : nullptr;
}

bool IsParagraph(const Node* node) { return IsCleanElement(node) && HasCleanTag(node, TagP); }

bool ValueIs(const char* value, const char* word) { return value && CompareTextNoCase(value, word) == 0; }

// "margin-top: 0" as a zero value: "0", "0in", "0.0pt", but not "0.5in".
bool HasZeroProperty(const char* style, const char* property) {
    const size_t length = std::strlen(property);
    for (const char* p = FindTextNoCase(style, property); p; p = FindTextNoCase(p + 1, property)) {
        const char* q = p + length;
        while (*q == '0' || *q == '.') ++q;
        if (!(*q >= '1' && *q <= '9')) return true;
    }
    return false;
}

bool HasZeroMargins(const Node* node) {
    const char* style = AttrValueOf(node, AttrStyle);
    return style && HasZeroProperty(style, "margin-top: 0") && HasZeroProperty(style, "margin-bottom: 0");
}

// The only child is a text of exactly one space or one no-break space.
bool HoldsOneSpace(const Lexer* lexer, const Node* node) {
    const Node* child = node->firstChild;
    if (!child || child != node->lastChild || child->type != TextNode || !lexer) return false;
    const char* text = lexer->text + child->textStart;
    const uint32_t length = child->textEnd - child->textStart;
    if (child->textEnd < child->textStart) return false;
    return (length == 1 && text[0] == ' ') ||
           (length == 2 && static_cast<uint8_t>(text[0]) == 0xC2 && static_cast<uint8_t>(text[1]) == 0xA0);
}

bool IsAttrNamed(const AttrValue* attr, AttrIdType id, const char* name) {
    if (attr->def) return attr->def->id == id;
    return attr->name && CompareTextNoCase(attr->name, name) == 0;
}

void DropWordAttributes(Document* doc, Node* node) {
    const bool cell = IsCleanElement(node) && (HasCleanTag(node, TagTd) || HasCleanTag(node, TagTr) || HasCleanTag(node, TagTh));
    // The last attribute kept: a dropped one is unlinked after it, not looked
    // for from the head of the list, so an element of very many attributes
    // costs one pass.
    AttrValue* kept = nullptr;
    AttrValue* attr = node->attributes;
    while (attr) {
        AttrValue* following = attr->next;
        bool drop = false;
        if (!attr->name) {
            drop = false;
        } else if (IsAttrNamed(attr, AttrClass, "class")) {
            drop = attr->value && !ValueIs(attr->value, "Code") && std::strncmp(attr->value, "Mso", 3) == 0;
        } else if (IsAttrNamed(attr, AttrStyle, "style") || IsAttrNamed(attr, AttrLang, "lang")) {
            drop = true;
        } else if (cell && (IsAttrNamed(attr, AttrHeight, "height") || IsAttrNamed(attr, AttrWidth, "width"))) {
            drop = true;
        } else if (std::strncmp(attr->name, "x:", 2) == 0 || std::strncmp(attr->name, "v:", 2) == 0) {
            drop = true;
        }
        if (drop) RemoveAttributeAfter(doc, node, kept, attr);
        else kept = attr;
        attr = following;
    }
}

// The list element a list paragraph belongs in, or TagUnknown.
uint32_t ListParagraphTag(const Node* node) {
    const char* cls = AttrValueOf(node, AttrClass);
    const char* style = AttrValueOf(node, AttrStyle);
    if (ValueIs(cls, "MsoListNumber")) return TagOl;
    if (ValueIs(cls, "MsoListBullet") || (style && FindTextNoCase(style, "mso-list:"))) return TagUl;
    return TagUnknown;
}

// What is left to do for an element once the chain of its children has
// been stripped. The stripping of a child chain is one level of the work
// stack; each level keeps the list being filled along its own chain.
enum class AfterChildren : uint8_t {
    PreBlock,      // a: the pre; join the zero-margin paragraphs that follow
    PreJoined,     // a: the pre, b: the paragraph joined into it (unwrap it)
    Unwrap,        // a: the element to unwrap
    ListItem,      // a: the new li; it goes into the chain's list
    CodeLine,      // a: the code paragraph inside the pre, b: its newline
    NextSibling,   // a: the element; go on after it
};

struct StripLevel {
    AfterChildren after;
    Node* list;  // the list or pre the chain was filling
    Node* a;
    Node* b;
};

void StripChains(Document* doc, Node* start) {
    Lexer* lexer = doc->lexer;
    std::vector<StripLevel, DocAllocator<StripLevel>> levels{DocAllocator<StripLevel>(doc)};
    Node* node = start;
    Node* list = nullptr;  // the list or pre being filled along this chain
    // Strips the chain starting at `chain` (possibly none) first; `after`
    // then finishes the element in the chain it came from.
    auto stripChildren = [&](Node* chain, AfterChildren after, Node* a, Node* b) {
        levels.push_back({after, list, a, b});
        node = chain;
        list = nullptr;
    };
    for (;;) {
        if (!node) {
            if (levels.empty()) return;
            const StripLevel level = levels.back();
            levels.pop_back();
            list = level.list;
            switch (level.after) {
            case AfterChildren::PreJoined:
                UnwrapElement(doc, level.b, nullptr);
                [[fallthrough]];
            case AfterChildren::PreBlock: {
                Node* pre = level.a;
                Node* sibling = pre->next;
                if (sibling && IsParagraph(sibling) && HasZeroMargins(sibling)) {
                    UnlinkNode(sibling);
                    InsertLastChild(pre, CreateNewlineTextNode(doc));
                    InsertLastChild(pre, sibling);
                    stripChildren(sibling->firstChild, AfterChildren::PreJoined, pre, sibling);
                } else {
                    // A list before the block is not continued after it:
                    // its items would move ahead of the block.
                    list = nullptr;
                    node = pre->next;
                }
                break;
            }
            case AfterChildren::Unwrap:
                node = level.a->next;
                UnwrapElement(doc, level.a, nullptr);
                break;
            case AfterChildren::ListItem:
                UnlinkNode(level.a);
                InsertLastChild(list, level.a);
                // The list goes on as the chain's node, and the item just
                // added is stripped once more as its child. The items before
                // it had that pass when they were added: going over the whole
                // list again for every item would make a long list cost time
                // by the square of its length.
                DropWordAttributes(doc, list);
                stripChildren(level.a, AfterChildren::NextSibling, list, nullptr);
                break;
            case AfterChildren::CodeLine:
                UnwrapElement(doc, level.a, nullptr);
                InsertLastChild(list, level.b);
                // The next paragraph gets every check: a following code
                // paragraph joins the same block.
                node = list->next;
                break;
            case AfterChildren::NextSibling:
                node = level.a->next;
                break;
            }
            continue;
        }

        if (IsCleanElement(node) && HasCleanTag(node, TagHtml)) {
            // Only a page that declares the Office namespace is stripped:
            // anything else ends this chain.
            if (!NodeAttrByName(node, "xmlns:o") && !cfgBool(doc, OptBare)) {
                node = nullptr;
                continue;
            }
            ReleaseAttributes(doc, node);
        }
        if (IsParagraph(node) && HasZeroMargins(node)) {
            CoerceElement(doc, node, TagPre, false, true);
            DropWordAttributes(doc, node);
            stripChildren(node->firstChild, AfterChildren::PreBlock, node, nullptr);
            continue;
        }
        if (IsCleanElement(node) && HasContentModel(node, CM_BLOCK) && HoldsOneSpace(lexer, node)) {
            stripChildren(node->firstChild, AfterChildren::Unwrap, node, nullptr);
            continue;
        }
        if (node->type == CommentTag ||
            (IsCleanElement(node) && (HasCleanTag(node, TagStyle) || HasCleanTag(node, TagMeta)))) {
            node = DiscardNode(doc, node);
            continue;
        }
        if (IsCleanElement(node) && (HasCleanTag(node, TagSpan) || HasCleanTag(node, TagFont))) {
            stripChildren(node->firstChild, AfterChildren::Unwrap, node, nullptr);
            continue;
        }
        if (IsCleanElement(node) && HasCleanTag(node, TagLink)) {
            const char* rel = AttrValueOf(node, AttrRel);
            if (ValueIs(rel, "File-List") || ValueIs(rel, "Edit-Time-Data")) {
                node = DiscardNode(doc, node);
                continue;
            }
        }
        if (IsCleanElement(node) && node->tag && node->tag->name && std::strcmp(node->tag->name, "o:p") == 0) {
            Node* next = nullptr;
            UnwrapElement(doc, node, &next);
            node = next;
            continue;
        }
        if (IsParagraph(node) && !node->firstChild) {
            node = TrimEmptyElement(doc, node);
            continue;
        }
        if (IsParagraph(node)) {
            if (uint32_t listTag = ListParagraphTag(node)) {
                CoerceElement(doc, node, TagLi, false, true);
                if (!list || !HasCleanTag(list, listTag)) {
                    list = CreateImpliedElement(doc, listTag);
                    InsertBefore(node, list);
                }
                DropWordAttributes(doc, node);
                stripChildren(node->firstChild, AfterChildren::ListItem, node, nullptr);
                continue;
            }
            if (ValueIs(AttrValueOf(node, AttrClass), "Code")) {
                Node* newline = CreateNewlineTextNode(doc);
                ReplaceNbspBySpace(lexer, node->firstChild);
                if (!list || !HasCleanTag(list, TagPre)) {
                    list = CreateImpliedElement(doc, TagPre);
                    InsertBefore(node, list);
                }
                UnlinkNode(node);
                InsertLastChild(list, node);
                stripChildren(node->firstChild, AfterChildren::CodeLine, node, newline);
                continue;
            }
        }
        list = nullptr;
        if (IsCleanElement(node)) DropWordAttributes(doc, node);
        stripChildren(node->firstChild, AfterChildren::NextSibling, node, nullptr);
    }
}

// One node as the token trace describes it, without a source.
void WriteNodeLine(Document* doc, const Node* node) {
    const char* shown = node->elementName
                            ? node->elementName
                            : (CarriesBufferText(node) ? TokenTextExcerpt(doc, node) : "=blank=");
    std::fprintf(stdout, "%s = <%s%s>\n", NodeTypeName(node), node->type == EndTag ? "/" : "", shown);
}

void WriteSpaces(int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::fputc(' ', stdout);
}

// ---- Word 2003 --------------------------------------------------------------------

// Paragraphs of the chain and its descendants in document order; `visit`
// sees every node.
template <typename Visit>
void WalkDocumentOrder(Node* node, Visit visit) {
    if (!node) return;
    const Node* top = node->parent;
    for (Node* cur = node; cur; cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top)) visit(cur);
}

bool IsBlankByte(uint8_t c) { return c == ' ' || IsWhiteChar(c); }

// Whether the paragraph has text that is not blank.
bool ParagraphHasContent(Document* doc, const Node* p) {
    const Lexer* lexer = doc->lexer;
    const Node* cur = p;
    while (cur->firstChild && cur->type != TextNode) cur = cur->firstChild;
    if (cur->type != TextNode) return p->firstChild != nullptr;  // "NOT text content"
    if (!lexer) return false;
    // The characters collected, white space and no-break spaces skipped; a
    // bounded local area is enough to tell blank from content.
    char collected[256];
    size_t count = 0;
    for (const Node* text = cur; text && text->type == TextNode && count < 255; text = text->next) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(lexer->text);
        for (uint32_t i = text->textStart; i < text->textEnd && count < 255; ++i) {
            uint8_t c = bytes[i];
            if (IsBlankByte(c)) continue;
            if (c == 0xC2 && i + 1 < text->textEnd && bytes[i + 1] == 0xA0) {
                ++i;
                continue;
            }
            collected[count++] = static_cast<char>(c);
        }
    }
    collected[count] = '\0';
    if (count == 0) return false;
    // "&nbsp;" written out counts as blank too.
    for (const char* q = collected; *q;) {
        if (std::strncmp(q, "&nbsp;", 6) == 0) {
            q += 6;
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace

bool LooksLikeWord2000(Document* doc) {
    Node* html = FindHtmlElement(doc);
    if (html && NodeAttrByName(html, "xmlns:o")) return true;
    Node* head = FindHeadElement(doc);
    if (!head) return false;
    for (Node* child = head->firstChild; child; child = child->next) {
        if (!IsCleanElement(child) || !HasCleanTag(child, TagMeta)) continue;
        const char* name = AttrValueOf(child, AttrName);
        const char* content = AttrValueOf(child, AttrContent);
        if (ValueIs(name, "generator") && content && FindTextNoCase(content, "Microsoft")) return true;
    }
    return false;
}

void DropWordSections(Document* doc, Node* node) {
    if (!node) return;
    Lexer* lexer = doc->lexer;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        if (cur->type != SectionTag) {
            cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
            continue;
        }
        Node* parent = cur->parent;
        Node* next;
        if (!TextStartsWith(lexer, cur, "if") || TextStartsWith(lexer, cur, "if !vml")) {
            next = DiscardNode(doc, cur);
        } else {
            // The block goes up to its "endif", nested blocks included; the
            // nesting is counted rather than followed by recursion, and the
            // node after each inner "endif" is looked at again.
            uint32_t open = 1;
            next = cur;
            for (;;) {
                if (SectionStartsWith(lexer, next, "if !supportEmptyParas") && HasAncestorTag(next, TagTd))
                    InsertBefore(next, CreateLiteralTextNode(doc, "\xA0"));
                next = DiscardNode(doc, next);
                if (!next) break;
                if (SectionStartsWith(lexer, next, "if")) {
                    ++open;
                } else if (SectionStartsWith(lexer, next, "endif") && --open == 0) {
                    next = DiscardNode(doc, next);
                    break;
                }
            }
        }
        cur = next ? next : (parent == top ? nullptr : NextOutside(parent, top));
    }
}

void StripWordMarkup(Document* doc, Node* node) {
    if (node) StripChains(doc, node);
}

void _test_show(Document* doc, Node* node) {
    if (!TraceOn(TraceWordTree)) return;
    std::fputs("Calling _test_show ...\n", stdout);
    int32_t depth = 0;
    Node* cur = node;
    while (cur) {
        WriteSpaces(depth);
        WriteNodeLine(doc, cur);
        if (cur->firstChild) {
            std::fputs(" C ", stdout);
            cur = cur->firstChild;
            ++depth;
            continue;
        }
        for (;;) {
            if (cur->next) {
                std::fputs(" N ", stdout);
                cur = cur->next;
                break;
            }
            std::fputs(" E ", stdout);
            WriteSpaces(depth - 1);
            std::fputs("X\n", stdout);
            if (depth == 0) {
                cur = nullptr;
                break;
            }
            cur = cur->parent;
            --depth;
        }
    }
}

int CleanWord2003(Document* doc, Node* node) {
    if (!cfgBool(doc, OptBare)) return 0;
    const bool trace = TraceOn(TraceWord2003);
    if (trace) std::fputs("Calling Clean2003_CountParas ...\n", stdout);
    size_t paragraphs = 0;
    WalkDocumentOrder(node, [&](Node* n) {
        if (trace) WriteNodeLine(doc, n);
        if (IsParagraph(n)) ++paragraphs;
    });

    size_t slots = 0, bytes = 0;
    if (!CheckedAdd(paragraphs, 2, &slots) || !CheckedMul(slots, sizeof(int32_t), &bytes)) return 0;
    // Asked of the Allocator itself: a table that cannot be had ends this
    // pass with 0 and the tree untouched, not the process.
    Allocator* allocator = doc->allocator;
    int32_t* table = static_cast<int32_t*>(TryAllocateBlock(allocator, bytes));
    if (!table) return 0;
    table[0] = 0;

    if (trace) std::fputs("Calling Clean2003_SetParas ...\n", stdout);
    WalkDocumentOrder(node, [&](Node* n) {
        if (trace) WriteNodeLine(doc, n);
        if (IsParagraph(n)) {
            int32_t k = ++table[0];
            table[k] = ParagraphHasContent(doc, n) ? 1 : 0;
        }
    });

    table[0] = 0;
    if (trace) std::fputs("Calling CleanWord2003 ...\n", stdout);
    if (node) {
        const Node* top = node->parent;
        Node* cur = node;
        while (cur) {
            if (IsParagraph(cur) && static_cast<size_t>(table[0]) < paragraphs) {
                const int32_t i = table[0]++;
                Node* parent = cur->parent;
                Node* resume = nullptr;
                bool handled = true;
                if (table[i + 1] == 0) {
                    resume = DiscardNode(doc, cur);
                } else if (i > 0 && table[i] == 1 && IsParagraph(cur->prev)) {
                    Node* previous = cur->prev;
                    Node* br = CreateImpliedElement(doc, TagBr);
                    // Only the first of the paragraph's children joins the
                    // previous paragraph; the others stay where it stood.
                    const bool hadChildren = cur->firstChild != nullptr;
                    Node* first = nullptr;
                    UnwrapElement(doc, cur, &first);
                    InsertLastChild(previous, br);
                    if (hadChildren) {
                        UnlinkNode(first);
                        InsertLastChild(previous, first);
                    }
                    resume = previous->next;
                } else {
                    handled = false;
                }
                if (handled) {
                    cur = resume ? resume : (parent == top ? nullptr : NextOutside(parent, top));
                    continue;
                }
            }
            cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
        }
    }
    FreeBlock(allocator, table);
    return 1;
}

}  // namespace plume
