/*
 * Parses a fragment inside a hand-made html, head and body, and turns trees into text that tests
 * can compare. ParseFragment clears the Document, swaps in its own input, lexer and report filter,
 * loops over the body content, then checks and dumps the tree before putting the filter back.
 * Reports reach the result through doc->clientData, which points at a Capture for the length of
 * the parse. The dump and the two measuring functions walk by the nodes' links, so a very deep
 * tree costs no call stack.
 */
#include "tree_dump.h"

#include <cstring>

#include "base/document.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "io/streamio.h"
#include "dict/tags.h"

namespace plume::testing {

namespace {

// Lives on ParseFragment's stack, so doc->clientData may point at it only until that function
// restores the old value.
struct Capture {
    ParsedFragment* result;
    bool keep;
};

const char* LevelWord(int32_t level) {
    switch (level) {
    case 0: return "Info: ";
    case 1: return "Warning: ";
    case 2: return "Config: ";
    case 3: return "Access: ";
    case 4: return "Error: ";
    case 5: return "Document: ";
    default: return "panic: ";
    }
}

bool CaptureReport(Document* doc, int32_t level, uint32_t, uint32_t, const char* message) {
    auto* capture = static_cast<Capture*>(doc->clientData);
    if (capture) {
        // Counted even when the lines are not kept, so a test with a huge number of reports can
        // still check how many came without storing them.
        ++capture->result->reportCount;
        if (capture->keep) capture->result->reports.push_back(std::string(LevelWord(level)) + message);
    }
    return false;
}

// Text is read from doc->lexer by the node's offsets, so a tree can be dumped only while the lexer
// that holds its text is still in the Document. Line feeds in text are escaped to keep such a node
// on one line; attribute values are written as they are.
void DescribeLine(Document* doc, const Node* node, std::string& out) {
    const Lexer* lexer = doc->lexer;
    auto text = [&](const char* open, const char* close) {
        out += open;
        for (uint32_t i = node->textStart; i < node->textEnd; ++i) {
            char c = lexer->text[i];
            if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        out += close;
    };
    // The kinds that return here print neither attributes nor the implied mark; the rest go on to
    // the name and attributes below.
    switch (node->type) {
    case TextNode: text("\"", "\""); return;
    case CommentTag: text("<!--", "-->"); return;
    case CDATATag: text("<![CDATA[", "]]>"); return;
    case SectionTag: text("<![", "]>"); return;
    case ProcInsTag: text("<?", ">"); return;
    case AspTag: text("<%", "%>"); return;
    case JsteTag: text("<#", "#>"); return;
    case PhpTag: text("<?php", "?>"); return;
    case DocTypeTag: out += "<!DOCTYPE>"; return;
    case XmlDecl: out += "<?xml?>"; return;
    case EndTag: out += "</"; break;
    default: out += "<"; break;
    }
    out += node->elementName ? node->elementName : "?";
    for (const AttrValue* a = node->attributes; a; a = a->next) {
        out += " ";
        out += a->name ? a->name : "?";
        if (a->value) {
            out += "=\"";
            out += a->value;
            out += "\"";
        }
    }
    out += node->type == StartEndTag ? "/>" : ">";
    if (node->implied) out += " (implied)";
}

}  // namespace

// Prints in document order: a node, then its children, then its next sibling. For
// <p><b>x</b></p><i></i> the depths are p 0, b 1, "x" 2, i 0.
std::string DumpChildren(Document* doc, const Node* node, int indent) {
    std::string out;
    const Node* cur = node->firstChild;
    int depth = indent;
    while (cur) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        DescribeLine(doc, cur, out);
        out += "\n";
        if (cur->firstChild) {
            cur = cur->firstChild;
            ++depth;
            continue;
        }
        // Climbs from a last child to the nearest ancestor with a next sibling, one level less per
        // step. Reaching the start node ends the dump, so that node's own siblings are never
        // printed.
        while (cur && !cur->next) {
            cur = cur->parent;
            --depth;
            if (cur == node) return out;
        }
        if (cur) cur = cur->next;
    }
    return out;
}

// A node without children gives 0; a body holding <p><b>x</b></p> gives 3, as text counts as a
// level.
uint32_t SubtreeDepth(const Node* node) {
    uint32_t depth = 0, deepest = 0;
    const Node* cur = node->firstChild;
    if (cur) depth = 1;
    while (cur) {
        if (depth > deepest) deepest = depth;
        if (cur->firstChild) {
            cur = cur->firstChild;
            ++depth;
            continue;
        }
        while (cur != node && !cur->next) {
            cur = cur->parent;
            --depth;
        }
        if (cur == node) break;
        cur = cur->next;
    }
    return deepest;
}

// The start node is left out of the count: a body holding <p><b>x</b></p> gives 3.
uint64_t SubtreeSize(const Node* node) {
    uint64_t count = 0;
    const Node* cur = node->firstChild;
    while (cur) {
        ++count;
        if (cur->firstChild) {
            cur = cur->firstChild;
            continue;
        }
        while (cur != node && !cur->next) cur = cur->parent;
        if (cur == node) break;
        cur = cur->next;
    }
    return count;
}

ParsedFragment ParseFragment(Document* doc, const std::string& html, const FragmentOptions& options) {
    ParsedFragment result;
    Capture capture{&result, options.keepReports};

    // Discards the previous fragment, so the body and head pointers of an earlier result must not
    // be used after this. The root itself stays in use and is reset to take the new tree.
    ReleaseLexer(doc);
    ReleaseNodeChain(doc, doc->root);
    ResetRootNode(doc->root);

    Buffer buffer;
    BufferInitWithAllocator(&buffer, doc->allocator);
    // The buffer borrows the bytes of `html`, which the string still owns; the BufferDetach at the
    // end lets go of them.
    BufferAttach(&buffer, const_cast<char*>(html.data()), static_cast<uint32_t>(html.size()));
    StreamIn* in = NewBufferStreamIn(doc, &buffer, EncUtf8);
    doc->docIn = in;
    doc->lexer = CreateLexer(doc);
    doc->lexer->isXhtml = options.xhtml;
    doc->openDepth = 0;
    doc->depthCapReported = false;
    // Counting restarts for each fragment, so the limit applies to this parse alone.
    doc->tokenReads = 0;
    doc->tokenReadLimit = options.tokenLimit;
    ReportFilterFn savedFilter = doc->reportFilter;
    void* savedClient = doc->clientData;
    doc->reportFilter = CaptureReport;
    doc->clientData = &capture;

    // The skeleton a document parser would have built: html, head, body.
    Node* root = doc->root;
    Node* htmlNode = CreateImpliedElement(doc, TagHtml);
    InsertLastChild(root, htmlNode);
    Node* head = CreateImpliedElement(doc, TagHead);
    InsertLastChild(htmlNode, head);
    Node* body = CreateImpliedElement(doc, TagBody);
    InsertLastChild(htmlNode, body);
    result.head = head;
    result.body = body;

    // Body content; tokens the body hands back are dropped and it goes on.
    doc->openDepth = 2;
    // ParseBlockContent may return before the input ends. The loop then takes the next token
    // itself and starts again, until no token is left.
    for (;;) {
        ParseBlockContent(doc, body, LexModeSkipSpace);
        Node* token = NextParserToken(doc, LexModeSkipSpace);
        if (!token) break;
        if (IsElement(token)) {
            // As a body would: whatever ended the body's block content is
            // placed in the body and parsed.
            InsertLastChild(body, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        // The report is given the token, so it has to come before the release.
        ReportStructureWarning(doc, body, token, 8);
        ReleaseNodeChain(doc, token);
    }
    doc->openDepth = 0;
    // Reaching the limit exactly counts as a hit: 100 reads under a limit of 100 give true. A
    // limit of 0 never does.
    result.hitTokenLimit = options.tokenLimit != 0 && doc->tokenReads >= options.tokenLimit;
    result.tokenReads = doc->tokenReads;

    // Pruning runs before the link check and the dump, so both see the pruned tree, and while the
    // capture is still installed.
    if (options.prune && body->firstChild) PruneEmptyElements(doc, body->firstChild);
    result.linksHold = VerifyTreeLinks(root);
    // The headings appear only when the head has children; otherwise the body is dumped without
    // indent, even if dumpHead was set.
    if (options.dumpHead && head->firstChild) {
        result.tree += "head:\n" + DumpChildren(doc, head, 1) + "body:\n" + DumpChildren(doc, body, 1);
    } else {
        result.tree = DumpChildren(doc, body);
    }

    // The capture goes out of scope on return, so a later report must not find it.
    doc->reportFilter = savedFilter;
    doc->clientData = savedClient;
    doc->tokenReadLimit = 0;
    doc->docIn = nullptr;
    DeleteStreamIn(in);
    BufferDetach(&buffer);
    return result;
}

}  // namespace plume::testing
