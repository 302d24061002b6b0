// Element parsers of the HTML5 profile: content kept as written (template,
// and the elements a browser reads as raw text), media elements with their
// sources and tracks, details with its summary.
#include "base/document.h"
#include "config/config.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "lexer/lexer.h"
#include "parser/parser.h"
#include "report/localize.h"

namespace plume {

void ParseKeptContent(Document* doc, Node* element, LexMode mode) {
    // The raw-text reader ends at the element's own end tag and keeps
    // every other tag, comment and reference inside as text.
    ParseScriptContent(doc, element, mode);
}

void ParseRcdataContent(Document* doc, Node* element, LexMode mode) {
    ParseScriptContent(doc, element, mode);
    // The references are characters; whatever looks like markup stays text.
    if (element->firstChild && element->firstChild->type == TextNode)
        ReadTextReferences(doc, element->firstChild);
    // A title is one line of words: its runs of white space are single
    // spaces and its ends have none, as the title shown is. Kept as read,
    // the indentation a wrapped title is printed with would join its text
    // and grow on every run.
    Node* text = element->firstChild;
    Lexer* lexer = doc->lexer;
    if (!NodeHasTag(element, TagTitle) || !text || text->type != TextNode || !lexer || !lexer->text) return;
    char* t = lexer->text;
    uint32_t to = text->textStart;
    bool white = false;
    for (uint32_t from = text->textStart; from < text->textEnd; ++from) {
        const char c = t[from];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            white = true;
            continue;
        }
        if (white && to > text->textStart) t[to++] = ' ';
        white = false;
        t[to++] = c;
    }
    text->textEnd = to;
}

bool IsMediaElement(const Node* element) {
    return element && element->tag && element->tag->parser == ParseMediaContent;
}

bool TakeMediaSource(Document* doc, Node* element, Node* token) {
    if (!NodeHasTag(token, TagSource) && !NodeHasTag(token, TagTrack)) return false;
    // A picture takes sources; audio and video take sources and tracks.
    // A browser builds a stray one where it stands, where it draws nothing.
    const bool fits = (IsMediaElement(element) && (NodeHasTag(token, TagSource) || !NodeHasTag(element, TagPicture))) ||
                      Html5Profile(doc);
    if (fits && IsElement(token)) {
        InsertLastChild(element, token);
    } else {
        ReportStructureWarning(doc, element, token, 8);
        ReleaseToken(doc, token);
    }
    return true;
}

void ParseMediaContent(Document* doc, Node* element, LexMode mode) {
    // Sources, tracks and the fallback content for a reader without the
    // media all stand in the element; ParseBlockContent knows the first two.
    ParseBlockContent(doc, element, mode);
}

void ParseDetailsContent(Document* doc, Node* details, LexMode mode) {
    ParseBlockContent(doc, details, mode);
    // The summary is the disclosure's label: it goes first.
    for (Node* child = details->firstChild; child; child = child->next) {
        if (!NodeHasTag(child, TagSummary)) continue;
        if (child != details->firstChild) {
            UnlinkNode(child);
            InsertFirstChild(details, child);
        }
        break;
    }
}

}  // namespace plume
