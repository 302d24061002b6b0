// Node and AttrValue: every token and every tree node is a Node.
// Node text is a byte range [textStart, textEnd) of the lexer text buffer,
// never a copy; elementName and attribute names/values are owned copies.
#pragma once
#include <plume/tree.h>
#include "forward.h"

namespace plume {

// NodeType is public: see <plume/tree.h>.

struct AttrValue {
    AttrValue* next;        // next attribute of the same element
    const AttrDef* def;     // dictionary entry; null when unknown
    Node* aspNode;          // owned: AspTag chain standing in an attribute's place
    Node* phpNode;          // owned: PhpTag chain standing in an attribute's place
    Char quote;             // '"', '\'' or 0 for unquoted
    char* name;             // owned; null for server-script entries
    char* value;            // owned; entities resolved; null when valueless
};

struct Node {
    Node* parent;
    Node* prev;
    Node* next;
    Node* firstChild;       // owned chain of children
    Node* lastChild;
    AttrValue* attributes;  // owned, source order
    const TagDef* priorTag; // entry before coercion; used to match end tags
    const TagDef* tag;      // null for unknown elements and non-element nodes
    char* elementName;      // owned
    uint32_t textStart;     // offsets into Lexer::text
    uint32_t textEnd;
    NodeType type;
    uint32_t line;
    uint32_t column;
    bool closed;
    bool implied;
    bool lineBreakAfter;
};

}  // namespace plume
