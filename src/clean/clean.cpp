// The style cleaner: the tree operations of the clean-up, the passes that
// tidy every HTML document (repeated emphasis, lists standing for
// indentation, implied blockquotes) and the presentation conversion that
// turns presentational elements and attributes into CSS.
#include "clean/clean.h"

#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

// Where a walk goes on after the last node below `parent` was handled.
Node* AfterChildrenOf(Node* parent, const Node* top) {
    return parent == top ? nullptr : NextOutside(parent, top);
}

bool HasOnlyOneChild(const Node* node) {
    return node->firstChild != nullptr && node->firstChild == node->lastChild;
}

bool IsOnlyChild(const Node* node) { return node->parent && !node->prev && !node->next; }

bool IsTagOneOf(const Node* node, uint32_t a, uint32_t b, uint32_t c = TagUnknown) {
    if (!IsCleanElement(node) || !node->tag) return false;
    uint32_t id = node->tag->id;
    return id != TagUnknown && (id == a || id == b || id == c);
}

bool IsBlockStyleable(const Node* node) {
    if (!IsCleanElement(node) || !node->tag) return false;
    if (!(node->tag->model & (CM_BLOCK | CM_LIST | CM_DEFLIST | CM_TABLE))) return false;
    return !IsTagOneOf(node, TagTable, TagTr, TagLi);
}

bool IsInlineStyleable(const Node* node) {
    if (!IsCleanElement(node) || !node->tag || HasCleanTag(node, TagFont)) return false;
    return (node->tag->model & (CM_INLINE | CM_ROW)) != 0;
}

// A property text of a name part and a value, made to measure: values come
// from the document and are kept whole.
char* MakeProperty(Document* doc, const char* name, const char* value) {
    size_t a = std::strlen(name), b = std::strlen(value);
    char* text = static_cast<char*>(DocAlloc(doc, a + b + 1));
    std::memcpy(text, name, a);
    std::memcpy(text + a, value, b + 1);
    return text;
}

void AddProperty(Document* doc, Node* node, const char* name, const char* value) {
    char* property = MakeProperty(doc, name, value);
    AddInlineStyle(doc, node, property);
    DocFree(doc, property);
}

// Releases a node that is already out of the tree, without its children
// (they belong elsewhere now).
void ReleaseBareNode(Document* doc, Node* node) {
    node->firstChild = node->lastChild = nullptr;
    node->next = node->prev = node->parent = nullptr;
    ReleaseNodeChain(doc, node);
}

// ---- Parts of the element rules --------------------------------------------------

// The node's class and style gain the child's (the node's values first).
void MergeClassAndStyle(Document* doc, Node* node, Node* child) {
    AttrValue* from = NodeAttrByName(child, "class");
    if (from && from->value) {
        AttrValue* to = NodeAttrByName(node, "class");
        if (to && to->value) {
            size_t a = std::strlen(to->value), b = std::strlen(from->value);
            char* joined = static_cast<char*>(DocAlloc(doc, a + b + 2));
            std::memcpy(joined, to->value, a);
            joined[a] = ' ';
            std::memcpy(joined + a + 1, from->value, b + 1);
            DocFree(doc, to->value);
            to->value = joined;
        } else if (to) {
            to->value = DupText(doc, from->value);
        } else {
            AppendAttribute(node, CreateAttributeWithValue(doc, "class", from->value, '"'));
        }
    }
    from = NodeAttrByName(child, "style");
    if (from && from->value) {
        AttrValue* to = NodeAttrByName(node, "style");
        if (to && to->value) {
            char* joined = JoinStyleTexts(doc, to->value, from->value);
            DocFree(doc, to->value);
            to->value = joined;
        } else if (to) {
            to->value = DupText(doc, from->value);
        } else {
            AppendAttribute(node, CreateAttributeWithValue(doc, "style", from->value, '"'));
        }
    }
}

bool AttrIs(const AttrValue* attr, AttrIdType id) { return attr->def && attr->def->id == id; }

// face, size and color of a font element as properties of `receiver`; a
// paragraph given a large size becomes a heading instead.
void AddFontProperties(Document* doc, Node* receiver, const AttrValue* attrs) {
    for (const AttrValue* attr = attrs; attr; attr = attr->next) {
        if (!attr->value) continue;
        if (AttrIs(attr, AttrFace)) {
            AddProperty(doc, receiver, "font-family: ", attr->value);
        } else if (AttrIs(attr, AttrSize)) {
            const char* heading = nullptr;
            if (HasCleanTag(receiver, TagP)) {
                if (std::strcmp(attr->value, "6") == 0) heading = "h1";
                else if (std::strcmp(attr->value, "5") == 0) heading = "h2";
                else if (std::strcmp(attr->value, "4") == 0) heading = "h3";
            }
            if (heading) {
                BorrowElementName(doc, receiver, heading);
                FindTagForNode(doc, receiver);
                continue;
            }
            if (const char* size = FontSizeValue(attr->value)) AddProperty(doc, receiver, "font-size: ", size);
        } else if (AttrIs(attr, AttrColor)) {
            AddProperty(doc, receiver, "color: ", attr->value);
        }
    }
}

void ConvertBgcolor(Document* doc, Node* node) {
    AttrValue* attr = NodeAttrById(node, AttrBgcolor);
    if (!attr) return;
    char* property = attr->value ? MakeProperty(doc, "background-color: ", attr->value) : nullptr;
    RemoveAttribute(doc, node, attr);
    if (property) {
        AddInlineStyle(doc, node, property);
        DocFree(doc, property);
    }
}

void ConvertAlign(Document* doc, Node* node) {
    AttrValue* attr = NodeAttrById(node, AttrAlign);
    if (!attr) return;
    DetachAttribute(node, attr);
    if (attr->value) {
        char* property = MakeProperty(doc, "text-align: ", attr->value);
        LowerCaseText(property + std::strlen("text-align: "));
        AddInlineStyle(doc, node, property);
        DocFree(doc, property);
    }
    ReleaseAttribute(doc, attr);
}

// The end of the block and inline style rules: the only child's meaning
// moves to the node, which then takes the child's content.
bool AbsorbStyledChild(Document* doc, Node* node) {
    Node* child = node->firstChild;
    if (!IsCleanElement(child) || !child->tag) return false;
    if (const TagStyleRow* row = FindTagStyle(child->tag->id)) {
        MergeClassAndStyle(doc, node, child);
        AddInlineStyle(doc, node, row->property);
    } else if (child->tag->id == TagFont) {
        MergeClassAndStyle(doc, node, child);
        AddFontProperties(doc, node, child->attributes);
    } else {
        return false;
    }
    AbsorbOnlyChild(doc, node);
    return true;
}

// ---- The element rules -------------------------------------------------------------
// Each answers whether it applied; *next receives the node standing in the
// node's place.

bool DirToDiv(Document* doc, Node* node, Node** next) {
    if (!IsTagOneOf(node, TagDir, TagUl, TagOl) || !HasOnlyOneChild(node)) return false;
    Node* child = node->firstChild;
    if (!HasCleanTag(child, TagLi) || !child->implied) return false;
    RenameElement(doc, node, TagDiv);
    AddInlineStyle(doc, node, "margin-left: 2em");
    AbsorbOnlyChild(doc, node);
    *next = node;
    return true;
}

// *moved tells that the list went into the previous list: the element rules
// then apply to it again in its new place.
bool NestedList(Document* doc, Node* node, Node** next, bool* moved) {
    if (!IsTagOneOf(node, TagUl, TagOl) || !HasOnlyOneChild(node)) return false;
    Node* child = node->firstChild;
    Node* inner = child->firstChild;
    if (!inner || inner->tag != node->tag || inner->next) return false;

    *next = inner;
    inner->parent = node->parent;
    inner->prev = node->prev;
    inner->next = node->next;
    RelinkNode(inner);
    ReleaseBareNode(doc, child);
    ReleaseBareNode(doc, node);

    Node* sibling = inner->prev;
    if (IsTagOneOf(sibling, TagUl, TagOl) && sibling->lastChild) {
        // The list continues the previous one: it nests in its last item.
        sibling->next = inner->next;
        RelinkNode(sibling);
        Node* item = sibling->lastChild;
        inner->parent = item;
        inner->next = nullptr;
        inner->prev = item->lastChild;
        RelinkNode(inner);
        *moved = true;
    }
    return true;
}

bool Center(Document* doc, Node* node, Node** next) {
    if (!HasCleanTag(node, TagCenter) || !IsCleanElement(node)) return false;
    if (!cfgBool(doc, OptDropFontTags)) {
        RenameElement(doc, node, TagDiv);
        AddInlineStyle(doc, node, "text-align: center");
        *next = node;
        return true;
    }
    // Without font tags the centring goes; a line break keeps the content
    // apart from what follows.
    if (node->firstChild) {
        Node* last = node->lastChild;
        UnwrapElement(doc, node, next);
        InsertAfter(last, CreateImpliedElement(doc, TagBr));
        return true;
    }
    Node* prev = node->prev;
    Node* after = node->next;
    Node* parent = node->parent;
    UnwrapElement(doc, node, nullptr);
    Node* br = CreateImpliedElement(doc, TagBr);
    if (after)
        InsertBefore(after, br);
    else if (prev)
        InsertAfter(prev, br);
    else
        InsertFirstChild(parent, br);
    *next = br;
    return true;
}

// Nested div (or span) elements become one.
bool MergeNested(Document* doc, Node* node, Node** next, uint32_t tagId, uint32_t optionId) {
    uint32_t mode = cfgAutoBool(doc, optionId);
    if (mode == AutoNo) return false;
    if (!HasCleanTag(node, tagId) || !IsCleanElement(node) || !HasOnlyOneChild(node)) return false;
    Node* child = node->firstChild;
    if (!HasCleanTag(child, tagId) || !IsCleanElement(child)) return false;
    if (mode == AutoAuto) {
        if (NodeAttrById(node, AttrId) && NodeAttrById(child, AttrId)) return false;
        AttrValue* attr = child->attributes;
        // The node's last attribute, so that a child with a great many
        // attributes is moved over without a walk for each; null when the
        // next append must find it (at first, and when it was the one
        // removed).
        AttrValue* tail = nullptr;
        while (attr) {
            AttrValue* following = attr->next;
            if (!AttrIs(attr, AttrStyle) && !AttrIs(attr, AttrClass)) {
                DetachAttribute(child, attr);
                if (attr->def) {
                    if (AttrValue* old = NodeAttrById(node, attr->def->id)) {
                        if (old == tail) tail = nullptr;
                        RemoveAttribute(doc, node, old);
                    }
                    // The child's anchor entry names the node from now on.
                    if ((attr->def->id == AttrId || attr->def->id == AttrName)) {
                        RemoveAnchorForNode(doc, child);
                        if (attr->value) AddAnchor(doc, attr->value, node);
                    }
                }
                tail = AppendAttributeToList(&node->attributes, attr, tail);
            }
            attr = following;
        }
    }
    MergeClassAndStyle(doc, node, child);
    AbsorbOnlyChild(doc, node);
    *next = node;
    return true;
}

bool BlockStyle(Document* doc, Node* node, Node** next) {
    if (IsTagOneOf(node, TagTable, TagTd, TagTh) || HasCleanTag(node, TagTr)) ConvertBgcolor(doc, node);
    if (!IsBlockStyleable(node)) return false;
    if (!HasCleanTag(node, TagCaption)) ConvertAlign(doc, node);
    if (!HasOnlyOneChild(node) || !AbsorbStyledChild(doc, node)) return false;
    *next = node;
    return true;
}

bool InlineStyle(Document* doc, Node* node, Node** next) {
    if (!IsInlineStyleable(node) || !HasOnlyOneChild(node)) return false;
    if (!AbsorbStyledChild(doc, node)) return false;
    *next = node;
    return true;
}

bool DecorationToSpan(Document* doc, Node* node, Node** next) {
    if (IsOnlyChild(node) && (IsBlockStyleable(node->parent) || IsInlineStyleable(node->parent))) return false;
    if (!IsCleanElement(node) || !node->tag) return false;
    const TagStyleRow* row = FindTagStyle(node->tag->id);
    if (!row || !row->decoration) return false;
    RenameElement(doc, node, TagSpan);
    AddInlineStyle(doc, node, row->property);
    *next = node;
    return true;
}

bool FontToSpan(Document* doc, Node* node, Node** next) {
    if (!HasCleanTag(node, TagFont) || !IsCleanElement(node)) return false;
    if (cfgBool(doc, OptDropFontTags)) {
        UnwrapElement(doc, node, next);
        return true;
    }
    // The block around it takes the properties itself.
    if (IsOnlyChild(node) && IsBlockStyleable(node->parent)) return false;
    AddFontProperties(doc, node, node->attributes);
    AttrValue* attr = node->attributes;
    while (attr) {
        AttrValue* following = attr->next;
        if (!(attr->name && std::strcmp(attr->name, "style") == 0)) RemoveAttribute(doc, node, attr);
        attr = following;
    }
    RenameElement(doc, node, TagSpan);
    *next = node;
    return true;
}

// Answers the node standing in the node's place. *walkFrom receives the node
// after which the walk over the node's siblings goes on: the answer, or,
// when a nested list moved into the list before it, that previous list (the
// moved list has no siblings any more; those it had follow that list now).
Node* ApplyElementRules(Document* doc, Node* node, Node** walkFrom) {
    Node* next = node;
    *walkFrom = nullptr;
    while (IsCleanElement(node)) {
        Node* result = nullptr;
        bool moved = false;
        if (DirToDiv(doc, node, &result)) {
        } else if (NestedList(doc, node, &result, &moved)) {
            // The answer is the list standing in the node's place, after
            // the rules ran on it again where it moved to.
            if (moved && !*walkFrom) *walkFrom = result->parent->parent;
            if (!moved) {
                if (!*walkFrom) *walkFrom = result;
                return result;
            }
        } else if (!(Center(doc, node, &result) || MergeNested(doc, node, &result, TagDiv, OptMergeDivs) ||
                     MergeNested(doc, node, &result, TagSpan, OptMergeSpans) ||
                     BlockStyle(doc, node, &result) || InlineStyle(doc, node, &result) ||
                     DecorationToSpan(doc, node, &result) || FontToSpan(doc, node, &result))) {
            break;
        }
        node = next = result;
    }
    if (!*walkFrom) *walkFrom = next;
    return next;
}

// Children first (each child's subtree, going on after whatever stands in
// its place), then the node itself. The open elements are kept on a work
// stack of the tree's depth instead of the call stack.
Node* CleanSubtree(Document* doc, Node* root) {
    std::vector<Node*, DocAllocator<Node*>> open{DocAllocator<Node*>(doc)};
    open.push_back(root);
    Node* child = root->firstChild;
    for (;;) {
        if (child) {
            open.push_back(child);
            child = child->firstChild;
            continue;
        }
        Node* node = open.back();
        open.pop_back();
        Node* walkFrom = nullptr;
        Node* result = ApplyElementRules(doc, node, &walkFrom);
        if (open.empty()) return result;
        child = walkFrom ? walkFrom->next.get() : nullptr;
    }
}

// ---- Styles to classes and the style element ------------------------------------------

void StylesToClasses(Document* doc, Node* root) {
    // Children before their parent, siblings in order.
    Node* cur = root;
    while (cur->firstChild) cur = cur->firstChild;
    for (;;) {
        Node* node = cur;
        if (node == root) {
            cur = nullptr;
        } else if (node->next) {
            cur = node->next;
            while (cur->firstChild) cur = cur->firstChild;
        } else {
            cur = node->parent;
        }
        if (IsCleanElement(node)) {
            AttrValue* style = NodeAttrByName(node, "style");
            if (style && !style->value) {
                RemoveAttribute(doc, node, style);
            } else if (style) {
                const char* className = LookupStyleRule(doc, node->elementName, style->value);
                if (!NodeAttrByName(node, "class")) {
                    DocFree(doc, style->name);
                    style->name = DupText(doc, "class");
                    style->def = LookupAttribute(doc, style->name);
                    DocFree(doc, style->value);
                    style->value = DupText(doc, className);
                } else {
                    AppendClassName(doc, node, className);
                    RemoveAttribute(doc, node, style);
                }
            }
        }
        if (!cur) break;
    }
}

const uint32_t BodyColourAttrs[] = {AttrBackground, AttrBgcolor, AttrText, AttrLink, AttrVlink, AttrAlink};

bool BodyHasColours(const Node* body) {
    for (uint32_t id : BodyColourAttrs)
        if (NodeAttrById(body, id)) return true;
    return false;
}

// Takes the attribute off the body; answers its value (owned by the caller),
// or null.
char* TakeBodyAttr(Document* doc, Node* body, AttrIdType id) {
    AttrValue* attr = NodeAttrById(body, id);
    if (!attr) return nullptr;
    char* value = attr->value;
    attr->value = nullptr;
    RemoveAttribute(doc, body, attr);
    return value;
}

// Attribute values and property texts are UTF-8 already: their bytes go
// into the text buffer as they are (each byte taken for a character would
// encode every non-ASCII letter twice).
void AppendTextBytes(Lexer* lexer, const char* text) {
    for (const char* p = text; *p; ++p) AppendTextByte(lexer, static_cast<uint8_t>(*p));
}

void WriteBodyColourRules(Document* doc, Node* body) {
    Lexer* lexer = doc->lexer;
    char* values[6];
    for (size_t i = 0; i < 6; ++i) values[i] = TakeBodyAttr(doc, body, BodyColourAttrs[i]);
    if (values[0] || values[1] || values[2]) {
        static const char* const before[3] = {"  background-image: url(", "  background-color: ", "  color: "};
        static const char* const after[3] = {");\n", ";\n", ";\n"};
        AppendTextBytes(lexer, " body {\n");
        for (size_t i = 0; i < 3; ++i) {
            if (!values[i]) continue;
            AppendTextBytes(lexer, before[i]);
            AppendTextBytes(lexer, values[i]);
            AppendTextBytes(lexer, after[i]);
        }
        AppendTextBytes(lexer, " }\n");
    }
    static const char* const selectors[3] = {" :link", " :visited", " :active"};
    for (size_t i = 0; i < 3; ++i) {
        if (!values[3 + i]) continue;
        AppendTextBytes(lexer, selectors[i]);
        AppendTextBytes(lexer, " { color: ");
        AppendTextBytes(lexer, values[3 + i]);
        AppendTextBytes(lexer, " }\n");
    }
    for (char* value : values) DocFree(doc, value);
}

// The head the style element goes into; a document without one gets it
// where the document parser would have put it.
Node* HeadForStyle(Document* doc) {
    if (Node* head = FindHeadElement(doc)) return head;
    Node* html = FindHtmlElement(doc);
    if (!html) {
        html = CreateImpliedElement(doc, TagHtml);
        InsertLastChild(doc->root, html);
    }
    Node* head = CreateImpliedElement(doc, TagHead);
    InsertFirstChild(html, head);
    return head;
}

void EmitStyleElement(Document* doc) {
    Lexer* lexer = doc->lexer;
    Node* body = FindBodyElement(doc);
    if (!lexer->styles) {
        if (!body || !BodyHasColours(body)) return;
        doc->layoutFlags |= 0x10;
    }
    Node* style = CreateImpliedElement(doc, TagStyle);
    AppendAttribute(style, CreateAttributeWithValue(doc, "type", "text/css", '"'));

    const uint32_t start = lexer->textSize;
    if (body) WriteBodyColourRules(doc, body);
    for (const StyleRule* rule = lexer->styles; rule; rule = rule->next) {
        AppendTextBytes(lexer, " ");
        AppendTextBytes(lexer, rule->tag);
        AppendTextBytes(lexer, ".");
        AppendTextBytes(lexer, rule->className);
        AppendTextBytes(lexer, " {");
        AppendTextBytes(lexer, rule->properties);
        AppendTextBytes(lexer, "}\n");
    }
    Node* text = CreateNode(doc, lexer);
    text->textStart = start;
    text->textEnd = lexer->textSize;
    InsertLastChild(style, text);
    InsertLastChild(HeadForStyle(doc), style);
}

}  // namespace

// ---- Tree operations ---------------------------------------------------------------

void RenameElement(Document* doc, Node* node, uint32_t tagId) {
    const TagDef* tag = FindTagById(tagId);
    if (!tag) return;
    node->tag = tag;
    BorrowElementName(doc, node, tag->name);
}

// With keep-inline-spaces an inline element keeps the spaces at its edges;
// once its content stands at the edge of a block instead, they are spaces a
// block does not show, which the next reading drops: they go now.
static void SettleBlockEdges(Document* doc, Node* parent) {
    if (parent && !IsInlineElement(parent) && cfgBool(doc, OptKeepInlineSpaces)) TrimBoundarySpaces(doc, parent);
}

void AbsorbOnlyChild(Document* doc, Node* node) {
    Node* child = node->firstChild;
    if (!child) return;
    node->firstChild = child->firstChild;
    node->lastChild = child->lastChild;
    for (Node* grandchild = child->firstChild; grandchild; grandchild = grandchild->next)
        grandchild->parent = node;
    ReleaseBareNode(doc, child);
    SettleBlockEdges(doc, node);
}

void UnwrapElement(Document* doc, Node* node, Node** next) {
    Node* first = node->firstChild;
    if (!first) {
        Node* after = DiscardNode(doc, node);
        if (next) *next = after;
        return;
    }
    Node* parent = node->parent;
    Node* last = node->lastChild;
    for (Node* child = first; child; child = child->next) child->parent = parent;
    first->prev = node->prev;
    last->next = node->next;
    if (node->prev)
        node->prev->next = first;
    else if (parent)
        parent->firstChild = first;
    if (node->next)
        node->next->prev = last;
    else if (parent)
        parent->lastChild = last;
    ReleaseBareNode(doc, node);
    if (first->prev == nullptr || last->next == nullptr) SettleBlockEdges(doc, parent);
    if (next) *next = first;
}

void RelinkNode(Node* node) {
    if (node->prev)
        node->prev->next = node;
    else if (node->parent)
        node->parent->firstChild = node;
    if (node->next)
        node->next->prev = node;
    else if (node->parent)
        node->parent->lastChild = node;
    for (Node* child = node->firstChild; child; child = child->next) child->parent = node;
}

// ---- Passes for every HTML document ------------------------------------------------------

void DropRepeatedEmphasis(Document* doc, Node* node) {
    // A browser keeps a b in a b as written; so does a repair of its tree.
    if (!node || BrowserTree(doc)) return;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        if (IsTagOneOf(cur, TagB, TagI) && cur->parent && cur->parent->tag == cur->tag) {
            Node* parent = cur->parent;
            Node* next = nullptr;
            UnwrapElement(doc, cur, &next);
            cur = next ? next : AfterChildrenOf(parent, top);
            continue;
        }
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

void ListToBlockquote(Document* doc, Node* node) {
    if (!node) return;
    const Node* top = node->parent;
    // Children before the node: start at the deepest first descendant.
    Node* cur = node;
    while (cur->firstChild) cur = cur->firstChild;
    while (cur) {
        Node* following;
        if (cur->next) {
            following = cur->next;
            while (following->firstChild) following = following->firstChild;
        } else {
            following = cur->parent == top ? nullptr : cur->parent.get();
        }
        if (IsCleanElement(cur) && cur->tag && cur->tag->parser == ParseListItems && HasOnlyOneChild(cur) &&
            cur->firstChild->implied) {
            AbsorbOnlyChild(doc, cur);
            RenameElement(doc, cur, TagBlockquote);
            cur->implied = true;
        }
        cur = following;
    }
}

void BlockquoteToDiv(Document* doc, Node* node) {
    if (!node) return;
    const Node* top = node->parent;
    Node* cur = node;
    while (cur) {
        if (HasCleanTag(cur, TagBlockquote) && IsCleanElement(cur) && cur->implied) {
            int32_t level = 1;
            while (HasOnlyOneChild(cur) && HasCleanTag(cur->firstChild, TagBlockquote) &&
                   IsCleanElement(cur->firstChild)) {
                ++level;
                AbsorbOnlyChild(doc, cur);
            }
            // The children do not look at their parent, so the division can
            // be made before they are handled.
            RenameElement(doc, cur, TagDiv);
            char margin[32];
            FormatText(margin, sizeof margin, "margin-left: %dem", 2 * level);
            AddInlineStyle(doc, cur, margin);
        }
        cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top);
    }
}

namespace {

// Some node of the chain gives DropRepeatedEmphasis, ListToBlockquote or
// BlockquoteToDiv something to do: the conditions each asks of a node.
bool HasEmphasisOrListWork(Node* node) {
    if (!node) return false;
    const Node* top = node->parent;
    for (Node* cur = node; cur; cur = cur->firstChild ? cur->firstChild : NextOutside(cur, top)) {
        if (!IsCleanElement(cur) || !cur->tag) continue;
        if (IsTagOneOf(cur, TagB, TagI) && cur->parent && cur->parent->tag == cur->tag) return true;
        if (cur->tag->parser == ParseListItems && HasOnlyOneChild(cur) && cur->firstChild->implied) return true;
        if (HasCleanTag(cur, TagBlockquote) && cur->implied) return true;
    }
    return false;
}

}  // namespace

// A pass that finds nothing to do changes nothing, so when no node meets
// any of the three conditions none of the passes can find work; that one
// walk stands for the three in most documents.
void TidyEmphasisAndLists(Document* doc, Node* node) {
    if (!HasEmphasisOrListWork(node)) return;
    DropRepeatedEmphasis(doc, node);
    ListToBlockquote(doc, node);
    BlockquoteToDiv(doc, node);
}

// ---- Presentation conversion ------------------------------------------------------------

void ConvertPresentation(Document* doc) {
    if (!doc || !doc->lexer) return;
    CleanSubtree(doc, doc->root);
    if (cfgBool(doc, OptClean)) {
        StylesToClasses(doc, doc->root);
        EmitStyleElement(doc);
    }
}

}  // namespace plume
