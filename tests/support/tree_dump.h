// Repair harness for the element parsers: parses an HTML fragment as the
// content of a body (inside an implied html with an implied head), through
// the element parsers only, and prints the resulting tree one node per line:
//
//   <p>
//     <b> (implied)
//       "text"
//
// Elements print as <name attr="value">, with " (implied)" when inferred or
// re-opened; text as "..." (line feeds as \n); comments as <!--...-->; an
// empty-element tag as <name/>. Each level indents by two spaces. Reports
// are captured (not printed) as "Warning: message" lines, in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <plume/plume.h>

namespace plume {
struct Node;
}

namespace plume::testing {

struct FragmentOptions {
    bool xhtml = false;          // the Lexer takes the input as XHTML
    bool prune = false;          // run PruneEmptyElements on the body afterwards
    bool dumpHead = false;       // print the head's children before the body's
    bool keepReports = true;     // collect report lines (else only count them)
    uint64_t tokenLimit = 0;     // watchdog: token reads before the parse is cut (0: none)
};

struct ParsedFragment {
    std::string tree;                  // dump of the body's children (and head's, on request)
    std::vector<std::string> reports;  // "Warning: ..." lines
    uint64_t reportCount = 0;
    bool linksHold = false;            // VerifyTreeLinks on the root after the parse
    uint64_t tokenReads = 0;           // tokens the element parsers read
    bool hitTokenLimit = false;        // the watchdog cut the parse
    Node* body = nullptr;              // valid until the Document is released
    Node* head = nullptr;
};

// Parses `html` in `doc` (a fresh Document, or one whose previous fragment is
// to be discarded). The tree and the lexer stay in the Document.
ParsedFragment ParseFragment(Document* doc, const std::string& html, const FragmentOptions& options = {});

// The node's children, one per line, indented from `indent` levels.
std::string DumpChildren(Document* doc, const Node* node, int indent = 0);

// Deepest level below the node (children of the node are level 1), and
// the number of nodes below it; both walk the tree without recursion.
uint32_t SubtreeDepth(const Node* node);
uint64_t SubtreeSize(const Node* node);

}  // namespace plume::testing
