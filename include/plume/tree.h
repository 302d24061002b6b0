// Tree and attribute query interface. Nodes and AttrValues handed out are the
// Document's own; they stay valid until the next parse or the release of the
// Document.
#pragma once
#include <plume/export.h>
#include <cstdint>

namespace plume {

// These types are only declared here, so a caller can hold and pass on their pointers but cannot
// read their fields; everything goes through the functions below.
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

PLUME_API Node* GetRoot(Document* doc);
PLUME_API Node* GetHtml(Document* doc);
PLUME_API Node* GetHead(Document* doc);
PLUME_API Node* GetBody(Document* doc);
PLUME_API Node* GetParent(Node* node);
// There is no child count or index, so a walk over the children starts here and follows
// GetNextSibling.
PLUME_API Node* GetFirstChild(Node* node);
PLUME_API Node* GetNextSibling(Node* node);
PLUME_API Node* GetPrevSibling(Node* node);
PLUME_API NodeType GetNodeType(Node* node);
PLUME_API uint32_t GetNodeLine(Node* node);
PLUME_API uint32_t GetNodeColumn(Node* node);
PLUME_API const char* GetNodeName(Node* node);
PLUME_API bool NodeHasText(Document* doc, Node* node);
PLUME_API bool NodeGetText(Document* doc, Node* node, Buffer* buffer);
PLUME_API bool NodeIsProprietary(Document* doc, Node* node);
PLUME_API uint32_t NodeTagId(Node* node);

// Attributes form a chain as well: start here and hand each answer to NextAttribute.
PLUME_API AttrValue* FirstAttribute(Node* node);
PLUME_API AttrValue* NextAttribute(AttrValue* attr);
PLUME_API const char* AttributeName(AttrValue* attr);
PLUME_API const char* AttributeValue(AttrValue* attr);
// The id that the AttrVersion rows of tags.h carry, so it can be looked up in the table from
// TagAttrVersions, where 0 marks the end.
PLUME_API uint32_t AttributeId(AttrValue* attr);
PLUME_API bool AttributeIsProprietary(AttrValue* attr);

}  // namespace plume
