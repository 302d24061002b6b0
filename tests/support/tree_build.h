// Building trees by hand for the tests that check one pass over a tree
// (printers, attribute and element checkers) without running the parser:
// nodes are made with the Document's allocator and linked in directly, so
// the Document releases them with its root.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <plume/plume.h>

#include "dict/node.h"

namespace plume::testing {

// Attribute names and values, in order; a null value is an attribute
// without one.
using AttrList = std::vector<std::pair<const char*, const char*>>;

// Links `child` as the last child of `parent` (no other link is checked).
void AppendChild(Node* parent, Node* child);

// An element node of that name made through doc->lexer, not linked and
// with no TagDef looked up (XML elements carry none).
Node* NewElementNode(Document* doc, const char* name, NodeType type = StartTag);

// A node of `type` whose text (appended to doc->lexer's text) is `text`,
// as the last child of `parent`.
Node* AddTextNode(Document* doc, Node* parent, const std::string& text, NodeType type = TextNode);

// A start tag `name` with its TagDef and `attrs` (through AppendNewAttribute,
// so each finds its AttrDef), as the last child of `parent`; made without a
// lexer, as a checker sees an element the parser made.
Node* AddKnownElement(Document* doc, Node* parent, const char* name, const AttrList& attrs = {});

// The node's attributes as "name=value name ...": a name-less attribute
// (an ASP, JSTE or PHP section in a start tag) as <script>.
std::string AttrsText(const Node* node);

// Readies a Document for calling a checker on hand-built elements: gives
// it a lexer (the checkers narrow its versions and read its XHTML flag) and
// CollectReportMessage as its report filter (report_capture.h). Answers doc.
Document* PrepareForCheckers(Document* doc);

// Sets an option by id: a boolean option to value != 0, any other to value.
void SetOptionValue(Document* doc, uint32_t id, uint32_t value);

}  // namespace plume::testing
