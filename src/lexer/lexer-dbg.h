// Token trace: every token the parsers read, one line on standard output,
// naming the node type, the tag or a text excerpt, and where the token came
// from. Lines are printed only while the TraceTokens trace is on
// (<plume/trace.h>); the parsers always read through NextTokenTraced.
#pragma once
#include "base/forward.h"

namespace plume {

// TokenSourceName first, then NextToken, then DumpToken; answers the token.
Node* NextTokenTraced(Document* doc, LexMode mode);

// Where the next NextToken takes its token from: "itoken pushed",
// "itoken:InsertedToken", "lexer->token", "token:InsertedToken", "GetCDATA"
// or "FromStream".
const char* TokenSourceName(Document* doc, LexMode mode);

// Prints one trace line for the node (null: the end-of-input line); a null
// source prints as "???". Prints nothing unless TraceOn(TraceTokens).
void DumpToken(Document* doc, Node* node, const char* source);

// The node type's name padded to 12 characters ("<uncased>" outside the
// table). The text stays valid until the next call.
const char* NodeTypeName(const Node* node);

// A printable excerpt of the node's text: "=" then at most 64 bytes (60 of a
// longer text), control bytes as '^' and the byte plus 64, then "..." when
// the excerpt is longer than 64 characters, else "=". Valid until the next
// call.
const char* TokenTextExcerpt(Document* doc, const Node* node);

}  // namespace plume
