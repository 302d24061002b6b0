// Tree and attribute query interface. Nodes and AttrValues handed out are the
// Document's own; they stay valid until the next parse or the release of the
// Document.
#pragma once
#include <cstdint>

namespace plume {

struct Document;
struct Node;
struct AttrValue;
struct Buffer;

enum NodeType : uint32_t {
    RootNode = 0,
    DocTypeTag = 1,
    CommentTag = 2,
    ProcInsTag = 3,
    TextNode = 4,
    StartTag = 5,
    EndTag = 6,
    StartEndTag = 7,
    CDATATag = 8,
    SectionTag = 9,
    AspTag = 10,
    JsteTag = 11,
    PhpTag = 12,
    XmlDecl = 13,
};

Node* GetRoot(Document* doc);
Node* GetHtml(Document* doc);
Node* GetHead(Document* doc);
Node* GetBody(Document* doc);
Node* GetParent(Node* node);
Node* GetFirstChild(Node* node);
Node* GetNextSibling(Node* node);
Node* GetPrevSibling(Node* node);
NodeType GetNodeType(Node* node);
uint32_t GetNodeLine(Node* node);
uint32_t GetNodeColumn(Node* node);
const char* GetNodeName(Node* node);
bool NodeHasText(Document* doc, Node* node);
bool NodeGetText(Document* doc, Node* node, Buffer* buffer);
bool NodeIsProprietary(Document* doc, Node* node);
uint32_t NodeTagId(Node* node);

AttrValue* FirstAttribute(Node* node);
AttrValue* NextAttribute(AttrValue* attr);
const char* AttributeName(AttrValue* attr);
const char* AttributeValue(AttrValue* attr);
uint32_t AttributeId(AttrValue* attr);
bool AttributeIsProprietary(AttrValue* attr);

}  // namespace plume
