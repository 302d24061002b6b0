// Token trace: one line on standard output for every token the parsers read.
#include "lexer/lexer-dbg.h"
#include <cstdio>
#include <cstring>
#include <plume/trace.h>
#include "base/document.h"
#include "lexer/lexer.h"
#include "dict/node.h"

namespace plume {

namespace {

constexpr size_t ExcerptLimit = 64;     // bytes shown of a short text
constexpr size_t ExcerptLongCut = 60;   // bytes shown of a longer one
// '=', every byte possibly written as two characters, and "..." or '='.
// One of each per thread: the texts handed out live until the thread's next
// call, whatever other threads trace meanwhile.
thread_local char excerptBuffer[1 + 2 * ExcerptLimit + 3 + 1];
thread_local char typeNameBuffer[16];

// Indexed directly by a node's type value, so the order here must follow the numbering of the node
// types; a name put in the wrong place mislabels each type after it.
const char* const NodeTypeNames[] = {
    "RootNode", "DocTypeTag", "CommentTag", "ProcInsTag", "TextNode", "StartTag", "EndTag",
    "StartEndTag", "CDATATag", "SectionTag", "AspTag", "JsteTag", "PhpTag", "XmlDecl",
};
constexpr uint32_t NodeTypeCount = sizeof NodeTypeNames / sizeof NodeTypeNames[0];

}  // namespace

// Pads the name to 12 columns so that trace lines align; the longest, "StartEndTag", has 11
// characters and fits the buffer. A null node or a type beyond the table gets a fixed text
// instead.
const char* NodeTypeName(const Node* node) {
    if (node == nullptr || node->type >= NodeTypeCount) return "<uncased>";
    std::snprintf(typeNameBuffer, sizeof typeNameBuffer, "%-12s", NodeTypeNames[node->type]);
    return typeNameBuffer;
}

const char* TokenTextExcerpt(Document* doc, const Node* node) {
    char* out = excerptBuffer;
    *out++ = '=';
    size_t written = 1;
    // The node holds offsets into the lexer's text, not a copy, so the range is checked against
    // the current text size before reading. An empty or out-of-range text comes out as "==".
    if (doc && doc->lexer && doc->lexer->text && node && node->textEnd > node->textStart &&
        node->textEnd <= doc->lexer->textSize) {
        size_t length = node->textEnd - node->textStart;
        if (length > ExcerptLimit) length = ExcerptLongCut;
        const uint8_t* text =
            reinterpret_cast<const uint8_t*>(doc->lexer->text) + node->textStart;
        for (size_t i = 0; i < length; ++i) {
            // Control bytes are shown in caret form to keep the trace on one line: a line feed,
            // 10, becomes '^' and 74, 'J'.
            if (text[i] < 32) {
                *out++ = '^';
                *out++ = static_cast<char>(text[i] + 64);
                written += 2;
            } else {
                *out++ = static_cast<char>(text[i]);
                ++written;
            }
        }
    }
    if (written > ExcerptLimit) {
        std::memcpy(out, "...", 3);
        out += 3;
    } else {
        *out++ = '=';
    }
    *out = 0;
    return excerptBuffer;
}

// Infers the source from the lexer's state alone, so it must run before the token is read. The
// tests go by precedence: a waiting token first, then a reopening insert, and the mode only when
// neither applies.
const char* TokenSourceName(Document* doc, LexMode mode) {
    const Lexer* lexer = doc->lexer;
    if (lexer == nullptr) return "FromStream";
    const bool reopening = lexer->insertCursor != nullptr || lexer->insertNode != nullptr;
    if (lexer->pushed && lexer->itoken) return "itoken pushed";
    if (lexer->pushed || lexer->itoken) {
        if (lexer->token && lexer->token->type == TextNode && reopening) {
            return "itoken:InsertedToken";
        }
        return "lexer->token";
    }
    if (reopening) return "token:InsertedToken";
    if (mode == LexModeRawText) return "GetCDATA";
    return "FromStream";
}

void DumpToken(Document* doc, Node* node, const char* source) {
    if (!TraceOn(TraceTokens)) return;
    if (node == nullptr) {
        std::printf("NULL node ... ... ... ... src=%s\n", source ? source : "???");
        return;
    }
    // An element name wins over buffer text. The excerpt and the type name sit in separate
    // buffers, so one printf can use both.
    const char* shown = node->elementName;
    if (shown == nullptr) shown = CarriesBufferText(node) ? TokenTextExcerpt(doc, node) : "=blank=";
    const char* slash = node->type == EndTag ? "/" : "";
    if (source) {
        std::printf("%s = <%s%s>, src=%s\n", NodeTypeName(node), slash, shown, source);
    } else {
        std::printf("%s = <%s%s>\n", NodeTypeName(node), slash, shown);
    }
}

Node* NextTokenTraced(Document* doc, LexMode mode) {
    // Untraced, as almost always, the token goes straight through.
    if (!TraceOn(TraceTokens)) return NextToken(doc, mode);
    // Taken before NextToken, which may change the state the answer depends on.
    const char* source = TokenSourceName(doc, mode);
    Node* node = NextToken(doc, mode);
    DumpToken(doc, node, source);
    return node;
}

}  // namespace plume
