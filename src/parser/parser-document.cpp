// The document skeleton: exactly one html element holding a head and then a
// body or a frameset. ParseHtmlInput is the entry point for HTML input; the
// element parsers here read html, head, title, script-like, body, frameset and
// noframes content, infer what is missing and move misplaced content to where
// it belongs. After the tree is built the whole-document passes run.
#include <cassert>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "parser/parser-head.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "dict/tree-walk.h"

namespace plume {

namespace {

bool IsStartOf(const Node* token, uint32_t tagId) { return IsElement(token) && NodeHasTag(token, tagId); }

bool IsEndOf(const Node* token, uint32_t tagId) { return token->type == EndTag && NodeHasTag(token, tagId); }

bool AccessibilityChecking(Document* doc) { return cfg(doc, OptAccessibilityCheck) > 0; }

// An empty-element tag of a container (<body/>, <noframes/>) still opens
// the element, so that what follows has a place to go.
void OpenAsContainer(Node* element) {
    if (element->type == StartEndTag) element->type = StartTag;
}

// Runs a given parser on the element under the nesting cap, for the places
// where an element is read by another parser than its own.
void RunParserAs(Document* doc, Node* element, ParserFn parser, LexMode mode) {
    if (doc->openDepth >= MaxParseDepth) {
        RunElementParser(doc, element, mode);
        return;
    }
    ++doc->openDepth;
    parser(doc, element, mode);
    --doc->openDepth;
}

// Content of a frameset page outside its frames goes to the noframes, read
// as the markup it is: a noframes whose own content is raw text would take
// the token already read for it as its text, and its end tag for content.
void ParseStrayContent(Document* doc, Node* noframes) {
    if (IsKeptAsWritten(doc, noframes))
        RunParserAs(doc, noframes, ParseNoFramesContent, LexModeSkipSpace);
    else
        ParseChildElement(doc, noframes, LexModeSkipSpace);
}

// The html start tag names the XHTML namespace: the input is XHTML and the
// output follows it unless HTML output was asked for.
void NoteXhtmlNamespace(Document* doc, Node* html) {
    AttrValue* xmlns = NodeAttrByName(html, "xmlns");
    if (!xmlns || !xmlns->value || CompareTextNoCase(xmlns->value, XhtmlNamespace) != 0) return;
    doc->lexer->isXhtml = true;
    const bool htmlOut = cfgBool(doc, OptOutputHtml);
    SetBoolValue(doc, OptOutputXhtml, !htmlOut);
    SetBoolValue(doc, OptOutputXml, !htmlOut);
    if (!htmlOut) {
        SetBoolValue(doc, OptUppercaseTags, false);
        SetBoolValue(doc, OptUppercaseAttributes, false);
    }
}

// A new html element is appended to the root and read.
void StartHtml(Document* doc, Node* html) {
    if (!FindDoctypeNode(doc)) ReportStructureWarning(doc, nullptr, nullptr, 44);
    OpenAsContainer(html);
    InsertLastChild(doc->root, html);
    ParseChildElement(doc, html, LexModeSkipSpace);
}

// Under browser-tree a title met in the body stays there, and a
// browser names the page by the first title in the document: an empty one
// added to the head would take that name away.
bool TitleInBody(Document* doc) {
    if (!BrowserTree(doc)) return false;
    Node* body = FindBodyElement(doc);
    bool found = false;
    if (body && body->firstChild) WalkChain(body->firstChild, [&found](Node* n) { found = found || NodeHasTag(n, TagTitle); });
    return found;
}

Node* FindLastNoframes(Node* frameset) {
    for (Node* child = frameset->lastChild; child; child = child->prev)
        if (NodeHasTag(child, TagNoframes)) return child;
    return nullptr;
}

Node* ImpliedBody(Document* doc) { return CreateImpliedElement(doc, TagBody); }

}  // namespace

// ---- The document -------------------------------------------------------------------

void ParseHtmlInput(Document* doc) {
    Node* root = doc->root;
    doc->openDepth = 0;
    doc->depthCapReported = false;

    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (token->type == XmlDecl) {
            if (FindXmlDeclNode(doc)) {
                ReportStructureWarning(doc, nullptr, token, 8);
                ReleaseToken(doc, token);
                continue;
            }
            if (token->line != 1 || token->column != 1) ReportStructureWarning(doc, nullptr, token, 45);
        }
        if (AcceptMiscNode(doc, root, token)) continue;
        if (AcceptTopDoctype(doc, root, token)) continue;
        if (token->type == EndTag) {
            ReportStructureWarning(doc, nullptr, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        // Anything else starts the document.
        if (IsStartOf(token, TagHtml)) {
            NoteXhtmlNamespace(doc, token);
        } else {
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagHtml);
        }
        StartHtml(doc, token);
        break;
    }

    // The html parser reads to the end of the input; should anything be left
    // over all the same, it is reported rather than silently lost.
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (AcceptMiscNode(doc, root, token)) continue;
        ReportStructureWarning(doc, nullptr, token, 8);
        ReleaseToken(doc, token);
    }

    if (AccessibilityChecking(doc) && doc->hooks.checkParsedTree) doc->hooks.checkParsedTree(doc);

    // An input without any element (empty, blank, only comments) still gets
    // the whole skeleton, and lacks its DOCTYPE like any other document.
    if (!FindHtmlElement(doc)) StartHtml(doc, CreateImpliedElement(doc, TagHtml));

    if (!FindTitleElement(doc) && !TitleInBody(doc)) {
        Node* head = FindHeadElement(doc);
        if (head) {
            ReportStructureWarning(doc, head, nullptr, 17);
            InsertLastChild(head, CreateImpliedElement(doc, TagTitle));
        }
    }

    // The walk that replaces obsolete elements is needed only when the
    // attribute checks met one.
    if (CheckAllAttributesNotingObsolete(doc, root)) ReplaceObsoleteElements(doc, root);
    if (root->firstChild) PruneEmptyElements(doc, root->firstChild);
    if (root->firstChild) SettleInlineNesting(doc, root->firstChild);
    CleanTextSpaces(doc, root);
    if (cfgBool(doc, OptEncloseText)) WrapBodyText(doc);
    if (cfgBool(doc, OptEncloseBlockText)) WrapBlockText(doc, root);
}

void InsertLateDoctype(Document* doc, Node* element, Node* doctype) {
    if (FindDoctypeNode(doc)) {
        ReportStructureWarning(doc, element, doctype, 8);
        ReleaseToken(doc, doctype);
        return;
    }
    Node* html = element;
    while (html && !NodeHasTag(html, TagHtml)) html = html->parent;
    if (!html || !html->parent) {
        ReportStructureWarning(doc, element, doctype, 8);
        ReleaseToken(doc, doctype);
        return;
    }
    ReportStructureWarning(doc, element, doctype, 34);
    InsertBefore(html, doctype);
}

// ---- html ------------------------------------------------------------------------------

void ParseHtmlContent(Document* doc, Node* html, LexMode) {
    SetBoolValue(doc, OptInputXml, false);

    // The head comes first, written or not.
    Node* head = nullptr;
    Node* token;
    while (!head) {
        token = NextParserToken(doc, LexModeSkipSpace);
        if (!token) {
            head = CreateImpliedElement(doc, TagHead);
            break;
        }
        if (NodeHasTag(token, TagHead)) {
            // A stray </head> before any head content stands for the head;
            // as a node of the tree it is the head's start tag.
            if (token->type == EndTag) token->type = StartTag;
            head = token;
            break;
        }
        if (NodeHasTag(token, TagHtml)) {
            ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, html, token)) continue;
        PushBackToken(doc);
        head = CreateImpliedElement(doc, TagHead);
    }
    InsertLastChild(html, head);
    ParseChildElement(doc, head, LexModeSkipSpace);

    Node* frameset = nullptr;
    Node* noframes = nullptr;
    for (;;) {
        token = NextParserToken(doc, LexModeSkipSpace);
        if (!token) {
            if (!frameset) {
                Node* body = ImpliedBody(doc);
                InsertLastChild(html, body);
                ParseChildElement(doc, body, LexModeSkipSpace);
            }
            return;
        }
        if (NodeHasTag(token, TagHtml)) {
            if (token->type == EndTag && !frameset) ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, html, token)) continue;
        if (IsEndOf(token, TagBody)) {
            ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (IsStartOf(token, TagBody)) {
            if (AccessibilityChecking(doc) || !frameset) {
                ConstrainVersions(doc, ~static_cast<Versions>(VersFrameset));
                OpenAsContainer(token);
                InsertLastChild(html, token);
                ParseChildElement(doc, token, LexModeSkipSpace);
                return;
            }
            // A body after a frameset belongs in its noframes.
            PushBackToken(doc);
            if (!noframes) {
                noframes = CreateImpliedElement(doc, TagNoframes);
                InsertLastChild(frameset, noframes);
                ReportStructureWarning(doc, html, noframes, 15);
            }
            OpenAsContainer(noframes);
            ParseStrayContent(doc, noframes);
            continue;
        }
        if (IsEndOf(token, TagFrameset)) {
            ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (IsStartOf(token, TagFrameset)) {
            if (frameset)
                ReportStructureError(doc, html, token, 18);
            else
                frameset = token;
            InsertLastChild(html, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            if (Node* last = FindLastNoframes(token)) noframes = last;
            continue;
        }
        if (IsEndOf(token, TagNoframes)) {
            ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (IsStartOf(token, TagNoframes)) {
            if (!frameset) {
                ReportStructureWarning(doc, html, token, 8);
                ReleaseToken(doc, token);
                Node* body = ImpliedBody(doc);
                InsertLastChild(html, body);
                ParseChildElement(doc, body, LexModeSkipSpace);
                return;
            }
            if (frameset->closed && Html5Profile(doc)) {
                // After the frameset's end a browser builds the noframes
                // beside it, raw text each, as many as were written.
                InsertLastChild(html, token);
                ParseChildElement(doc, token, LexModeSkipSpace);
                continue;
            }
            if (!noframes) {
                noframes = token;
                InsertLastChild(frameset, noframes);
            } else {
                ReleaseToken(doc, token);
            }
            OpenAsContainer(noframes);
            ParseChildElement(doc, noframes, LexModeSkipSpace);
            continue;
        }
        if (IsElement(token) && HasContentModel(token, CM_HEAD)) {
            MoveToHeadElement(doc, html, token);
            continue;
        }
        if (frameset && IsStartOf(token, TagFrame)) {
            ReportStructureWarning(doc, html, token, 8);
            ReleaseToken(doc, token);
            continue;
        }

        // Anything else is body content.
        PushBackToken(doc);
        if (frameset) {
            if (!noframes) {
                noframes = CreateImpliedElement(doc, TagNoframes);
                InsertLastChild(frameset, noframes);
            } else {
                ReportStructureWarning(doc, html, token, 26);
                OpenAsContainer(noframes);
            }
            ConstrainVersions(doc, VersFrameset);
            ParseStrayContent(doc, noframes);
            continue;
        }
        Node* body = ImpliedBody(doc);
        // HTML5 lets a page leave the body start tag out.
        if (!Html5Profile(doc)) ReportStructureWarning(doc, html, body, 15);
        ConstrainVersions(doc, ~static_cast<Versions>(VersFrameset));
        InsertLastChild(html, body);
        ParseChildElement(doc, body, LexModeSkipSpace);
        return;
    }
}

// ---- head -----------------------------------------------------------------------------

void ParseHeadContent(Document* doc, Node* head, LexMode) {
    Lexer* lexer = doc->lexer;
    uint32_t titles = 0;
    uint32_t bases = 0;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, head)) {
            ReleaseToken(doc, token);
            head->closed = true;
            return;
        }
        if (IsStartOf(token, TagHead) || IsStartOf(token, TagHtml)) {
            ReportStructureWarning(doc, head, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (token->type == TextNode) {
            // Text starts the body.
            ReportStructureWarning(doc, head, token, 11);
            PushBackToken(doc);
            return;
        }
        if (token->type == ProcInsTag && token->elementName &&
            CompareText(token->elementName, "xml-stylesheet") == 0) {
            ReportStructureWarning(doc, head, token, 11);
            Node* html = head->parent;
            if (html && html->parent)
                InsertBefore(html, token);
            else
                InsertLastChild(head, token);
            continue;
        }
        if (AcceptMiscNode(doc, head, token)) continue;
        if (token->type == DocTypeTag) {
            InsertLateDoctype(doc, head, token);
            continue;
        }
        if (!token->tag) {
            ReportStructureWarning(doc, head, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        // noscript is kept in the head although it is no head element; so
        // is noframes under the HTML5 profile, whose text a browser reads
        // there as raw text.
        const bool noscript = IsStartOf(token, TagNoscript);
        const bool noframes = IsStartOf(token, TagNoframes) && Html5Profile(doc);
        if (noframes) {
            InsertLastChild(head, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        if (!HasContentModel(token, CM_HEAD) && !noscript) {
            if (lexer->isXhtml) ReportStructureWarning(doc, head, token, 11);
            PushBackToken(doc);
            return;
        }
        if (IsElement(token)) {
            if (NodeHasTag(token, TagTitle) && ++titles > 1) ReportStructureWarning(doc, head, token, 46);
            if (NodeHasTag(token, TagBase) && ++bases > 1) ReportStructureWarning(doc, head, token, 46);
            if (noscript) ReportStructureWarning(doc, head, token, 11);
            InsertLastChild(head, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        ReportStructureWarning(doc, head, token, 8);
        ReleaseToken(doc, token);
    }
}

// ---- title and script-like elements ------------------------------------------------------

void ParseTitleContent(Document* doc, Node* title, LexMode) {
    Node* token;
    while ((token = NextParserToken(doc, LexModeMixed)) != nullptr) {
        if (token->type == StartTag && NodeHasTag(token, TagTitle)) {
            // A second <title> inside the title is its end tag mistyped.
            ReportStructureWarning(doc, title, token, 24);
            token->type = EndTag;
            PushBackToken(doc);
            continue;
        }
        if (IsEndTagOf(token, title)) {
            ReleaseToken(doc, token);
            title->closed = true;
            TrimBoundarySpaces(doc, title);
            return;
        }
        if (token->type == TextNode) {
            if (!title->firstChild) TrimLeadingSpace(doc, title, token);
            if (token->textEnd > token->textStart)
                InsertLastChild(title, token);
            else
                ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, title, token)) continue;
        if (token->tag) {
            ReportStructureWarning(doc, title, token, 7);
            PushBackToken(doc);
            TrimBoundarySpaces(doc, title);
            return;
        }
        ReportStructureWarning(doc, title, token, 8);
        ReleaseToken(doc, token);
    }
    ReportStructureWarning(doc, title, nullptr, 6);
}

void ParseScriptContent(Document* doc, Node* element, LexMode) {
    Lexer* lexer = doc->lexer;
    lexer->parent = element;
    Node* text = NextParserToken(doc, LexModeRawText);
    lexer->parent = nullptr;
    if (!text) {
        ReportStructureWarning(doc, element, nullptr, 6);
        return;
    }
    InsertLastChild(element, text);
    // The raw text reader already reported an end of input inside the
    // element; only a token other than the end tag is left to report.
    Node* token = NextParserToken(doc, LexModeSkipSpace);
    if (!token) return;
    if (token->type == EndTag && token->tag && element->tag && token->tag->id == element->tag->id &&
        (token->tag->id != 0 || token->tag == element->tag)) {
        ReleaseToken(doc, token);
        element->closed = true;
        return;
    }
    ReportStructureWarning(doc, element, token, 6);
    PushBackToken(doc);
}

// ---- body ------------------------------------------------------------------------------

void ParseBodyContent(Document* doc, Node* body, LexMode) {
    Lexer* lexer = doc->lexer;
    if (Node* html = FindHtmlElement(doc)) MoveHeadObjectsToBody(doc, html);

    const bool inNoframes = HasAncestorTag(body, TagNoframes);
    bool checkStack = true;
    LexMode mode = LexModeSkipSpace;
    Node* token;
    while ((token = NextParserToken(doc, mode)) != nullptr) {
        if (token->type == StartTag && NodeHasTag(token, TagBody)) {
            ReportStructureWarning(doc, body, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (NodeHasTag(token, TagHtml)) {
            if (IsElement(token) || lexer->seenHtmlEnd)
                ReportStructureWarning(doc, body, token, 8);
            else if (token->type == EndTag)
                lexer->seenHtmlEnd = true;
            ReleaseToken(doc, token);
            continue;
        }
        if (lexer->seenBodyEnd &&
            (token->type == StartTag || token->type == EndTag || token->type == StartEndTag))
            ReportStructureWarning(doc, body, token, 27);

        if (IsEndTagOf(token, body)) {
            body->closed = true;
            TrimBoundarySpaces(doc, body);
            ReleaseToken(doc, token);
            lexer->seenBodyEnd = true;
            mode = LexModeSkipSpace;
            if (inNoframes) return;
            // Content after the end of the body still joins the body.
            continue;
        }
        if (NodeHasTag(token, TagNoframes)) {
            if (IsElement(token)) {
                InsertLastChild(body, token);
                RunParserAs(doc, token, ParseBlockContent, mode);
                continue;
            }
            if (token->type == EndTag && inNoframes) {
                TrimBoundarySpaces(doc, body);
                PushBackToken(doc);
                return;
            }
        }
        if ((NodeHasTag(token, TagFrame) || NodeHasTag(token, TagFrameset)) && inNoframes) {
            TrimBoundarySpaces(doc, body);
            PushBackToken(doc);
            return;
        }
        if (AcceptMiscNode(doc, body, token)) continue;

        if (token->type == TextNode) {
            if (mode == LexModeSkipSpace && IsBlankText(lexer, token)) {
                ReleaseToken(doc, token);
                continue;
            }
            ConstrainVersions(doc, ~static_cast<Versions>(VersStrict | VersHTML20));
            if (checkStack) {
                checkStack = false;
                if (ScheduleReopen(doc, token) > 0) continue;
            }
            InsertLastChild(body, token);
            mode = LexModeMixed;
            continue;
        }
        if (token->type == DocTypeTag) {
            InsertLateDoctype(doc, body, token);
            continue;
        }
        // A browser builds a stray param where it stands.
        if (!token->tag || (NodeHasTag(token, TagParam) && !(Html5Profile(doc) && IsElement(token)))) {
            ReportStructureWarning(doc, body, token, 8);
            ReleaseToken(doc, token);
            continue;
        }

        if (Html5Profile(doc) && TakeMediaSource(doc, body, token)) continue;
        lexer->excludeBlocks = false;
        const ContentModel model = token->tag->model;
        // A form control needs no form around it in HTML5 (its form
        // attribute may name one elsewhere); the older versions put a
        // lone input in a form.
        const bool loneInput = NodeHasTag(token, TagInput) && !Html5Profile(doc);
        if (loneInput || !(model & (CM_BLOCK | CM_INLINE))) {
            // A list item stands in the body as written, no list inferred
            // around it (a browser builds none).
            const bool itemInPlace =
                ((model & (CM_LIST | CM_DEFLIST)) || NodeHasTag(token, TagOption) || NodeHasTag(token, TagOptgroup)) &&
                Html5Profile(doc);
            if (!(model & CM_HEAD) && !itemInPlace) ReportStructureWarning(doc, body, token, 11);
            if (model & CM_HTML) {
                if (NodeHasTag(token, TagBody) && body->implied && !body->attributes && token->attributes) {
                    body->attributes = token->attributes;
                    token->attributes = nullptr;
                }
                ReleaseToken(doc, token);
                continue;
            }
            if (model & CM_HEAD) {
                MoveToHeadElement(doc, body, token);
                continue;
            }
            if (itemInPlace) {
            } else if (model & CM_LIST) {
                PushBackToken(doc);
                token = CreateImpliedElement(doc, TagUl);
                StyleInferredList(doc, token);
                lexer->excludeBlocks = true;
            } else if (model & CM_DEFLIST) {
                PushBackToken(doc);
                token = CreateImpliedElement(doc, TagDl);
                lexer->excludeBlocks = true;
            } else if (model & (CM_TABLE | CM_ROWGP | CM_ROW)) {
                PushBackToken(doc);
                token = CreateImpliedElement(doc, TagTable);
                lexer->excludeBlocks = true;
            } else if (loneInput) {
                PushBackToken(doc);
                token = CreateImpliedElement(doc, TagForm);
                lexer->excludeBlocks = true;
            } else if ((model & CM_FIELD) || !inNoframes) {
                // Stray form fields, frames and the like: nothing of the
                // document after them may be lost, so the body reads on.
                ReleaseToken(doc, token);
                continue;
            } else {
                PushBackToken(doc);
                return;
            }
        }

        if (token->type == EndTag) {
            if (NodeHasTag(token, TagBr)) {
                token->type = StartTag;
            } else if (NodeHasTag(token, TagP)) {
                TakeStrayParagraphEnd(doc, body, token);
            } else if (IsInlineElement(token)) {
                PopOpenInline(doc, token);
            }
        }

        if (IsElement(token)) {
            if (!IsInlineElement(token) || HasContentModel(token, CM_MIXED)) {
                checkStack = true;
                mode = LexModeSkipSpace;
            } else {
                if (NodeHasTag(token, TagImg))
                    ConstrainVersions(doc, ~static_cast<Versions>(VersStrict));
                else
                    ConstrainVersions(doc, ~static_cast<Versions>(VersStrict | VersHTML20));
                if (checkStack && !token->implied) {
                    checkStack = false;
                    if (ScheduleReopen(doc, token) > 0) continue;
                }
                mode = LexModeMixed;
            }
            if (token->implied) ReportStructureWarning(doc, body, token, 15);
            InsertLastChild(body, token);
            ParseChildElement(doc, token, mode);
            continue;
        }

        ReportStructureWarning(doc, body, token, 8);
        ReleaseToken(doc, token);
    }
}

// ---- noframes and frameset -------------------------------------------------------------------

void ParseNoFramesContent(Document* doc, Node* noframes, LexMode) {
    Lexer* lexer = doc->lexer;
    if (cfg(doc, OptAccessibilityCheck) == 0) doc->accessFlags |= 0x20;
    // The body that content goes to, looked up once and again only after a
    // body was parsed here: finding it walks all the frames before the
    // noframes, and a page of many frames and much content would otherwise
    // pay that walk for every token. Content parsed into the body neither
    // adds a body nor moves one.
    Node* body = nullptr;
    bool bodyKnown = false;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, noframes)) {
            ReleaseToken(doc, token);
            noframes->closed = true;
            TrimBoundarySpaces(doc, noframes);
            return;
        }
        if (NodeHasTag(token, TagFrame) || NodeHasTag(token, TagFrameset)) {
            TrimBoundarySpaces(doc, noframes);
            if (token->type == EndTag) {
                ReportStructureWarning(doc, noframes, token, 8);
                ReleaseToken(doc, token);
            } else {
                ReportStructureWarning(doc, noframes, token, 7);
                PushBackToken(doc);
            }
            return;
        }
        if (NodeHasTag(token, TagHtml)) {
            if (IsElement(token)) ReportStructureWarning(doc, noframes, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (AcceptMiscNode(doc, noframes, token)) continue;
        if (IsStartOf(token, TagBody)) {
            const bool seenBodyEnd = lexer->seenBodyEnd;
            OpenAsContainer(token);
            InsertLastChild(noframes, token);
            ParseChildElement(doc, token, LexModeSkipSpace);
            if (seenBodyEnd && FindBodyElement(doc) != token) {
                CoerceElement(doc, token, TagDiv, false, false);
                MoveToBody(doc, token);
            }
            bodyKnown = false;
            continue;
        }
        // Empty-element tags (<img/>) are content like any start tag.
        if (token->type == TextNode || IsElement(token)) {
            if (!bodyKnown) {
                body = FindBodyElement(doc);
                bodyKnown = true;
            }
            if (body || lexer->seenBodyEnd) {
                if (!body) {
                    ReportStructureWarning(doc, noframes, token, 8);
                    ReleaseToken(doc, token);
                    continue;
                }
                if (token->type == TextNode) {
                    PushBackToken(doc);
                    token = CreateImpliedElement(doc, TagP);
                    ReportStructureWarning(doc, noframes, token, 27);
                }
                InsertLastChild(body, token);
            } else {
                PushBackToken(doc);
                Node* pending = token;
                token = ImpliedBody(doc);
                if (cfgBool(doc, OptOutputXml)) ReportStructureWarning(doc, noframes, token, 15);
                InsertLastChild(noframes, token);
                // Should the implied body hand the token it was made for
                // straight back, the token is discarded rather than a body
                // inferred for it again. Asked right after the body's parse,
                // while the token is still the pushed-back one: a token the
                // body released may lend its record to a later, unrelated one.
                const uint64_t reads = doc->tokenReads;
                ParseChildElement(doc, token, LexModeSkipSpace);
                bodyKnown = false;
                if (TokenLeftUnread(doc, pending, reads)) {
                    Node* again = NextParserToken(doc, LexModeSkipSpace);
                    if (again == pending) {
                        ReportStructureWarning(doc, noframes, again, 8);
                        ReleaseToken(doc, again);
                    } else if (again) {
                        PushBackToken(doc);
                    }
                }
                continue;
            }
            ParseChildElement(doc, token, LexModeSkipSpace);
            continue;
        }
        ReportStructureWarning(doc, noframes, token, 8);
        ReleaseToken(doc, token);
    }
    ReportStructureWarning(doc, noframes, nullptr, 6);
}

void ParseFramesetContent(Document* doc, Node* frameset, LexMode) {
    Lexer* lexer = doc->lexer;
    if (cfg(doc, OptAccessibilityCheck) == 0) doc->accessFlags |= 0x10;
    Node* token;
    while ((token = NextParserToken(doc, LexModeSkipSpace)) != nullptr) {
        if (IsEndTagOf(token, frameset)) {
            ReleaseToken(doc, token);
            frameset->closed = true;
            TrimBoundarySpaces(doc, frameset);
            return;
        }
        if (AcceptMiscNode(doc, frameset, token)) continue;
        if (!token->tag) {
            ReportStructureWarning(doc, frameset, token, 8);
            ReleaseToken(doc, token);
            continue;
        }
        if (IsElement(token) && HasContentModel(token, CM_HEAD)) {
            MoveToHeadElement(doc, frameset, token);
            continue;
        }
        if (NodeHasTag(token, TagBody)) {
            PushBackToken(doc);
            token = CreateImpliedElement(doc, TagNoframes);
            ReportStructureWarning(doc, frameset, token, 15);
        }
        if (token->type == StartTag && HasContentModel(token, CM_FRAMES)) {
            InsertLastChild(frameset, token);
            lexer->excludeBlocks = false;
            ParseChildElement(doc, token, LexModeMixed);
            continue;
        }
        if (token->type == StartEndTag && HasContentModel(token, CM_FRAMES)) {
            InsertLastChild(frameset, token);
            continue;
        }
        if (NodeHasTag(token, TagA)) doc->accessFlags |= 0x40;
        ReportStructureWarning(doc, frameset, token, 8);
        ReleaseToken(doc, token);
    }
    ReportStructureWarning(doc, frameset, nullptr, 6);
}

}  // namespace plume
