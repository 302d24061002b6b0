// The tokeniser: NextToken with push-back and re-opened inline elements, and
// the state machine that turns the character stream into text runs, tags,
// comments, declarations, instructions, sections and server blocks.
#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "dict/attrs.h"
#include "dict/foreign.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/istack.h"
#include "lexer/lexer-scan.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "base/strings.h"

namespace plume {

Node* NextToken(Document* doc, LexMode mode) {
    Lexer* lexer = doc->lexer;
    assert(lexer != nullptr);
    if (lexer->pushed || lexer->itoken) {
        if (lexer->itoken) {
            if (lexer->pushed) {
                lexer->pushed = false;
                return lexer->itoken;
            }
            lexer->itoken = nullptr;
        }
        lexer->pushed = false;
        // Re-opened inline elements come before a pushed-back text token.
        if (lexer->token == nullptr || lexer->token->type != TextNode ||
            (lexer->insertCursor == nullptr && lexer->insertNode == nullptr)) {
            return lexer->token;
        }
        lexer->itoken = MakeReopenedToken(doc);
        return lexer->itoken;
    }
    assert(!(lexer->pushed || lexer->itoken) && "!(lexer->pushed || lexer->itoken)");
    if (lexer->insertCursor || lexer->insertNode) {
        lexer->token = MakeReopenedToken(doc);
        return lexer->token;
    }
    if (mode == LexModeRawText) {
        assert(lexer->parent != nullptr && "lexer->parent != NULL");
        lexer->token = ReadRawText(doc, lexer->parent);
        return lexer->token;
    }
    return ReadTokenFromStream(doc, mode);
}

void PushBackToken(Document* doc) {
    if (doc->lexer) doc->lexer->pushed = true;
}

namespace {

// ReadTagName from where the run in place could not finish the name: a
// character at a time, with a run in place after each wherever one fits.
// Out of line, so that the common case keeps few registers.
[[gnu::noinline]] Char ReadTagNameSlowly(Document* doc, bool xml) {
    Lexer* lexer = doc->lexer;
    Char c;
    for (;;) {
        c = LexReadChar(doc);
        if (c == EndOfStream) break;
        if (xml ? !IsXmlNameCharacter(c) : !IsNameCharacter(c)) break;
        AppendTextChar(lexer, xml ? c : ScanFoldChar(c));
        // The same name characters for HTML and XML below 0x80: the plain
        // rest of the name goes in one run with the byte that ends it.
        const ScanStop stop = TakeScanRun(doc, xml ? ScanTagNameMaps.keep : ScanTagNameMaps.fold,
                                          [](uint8_t) { return true; });
        if (stop.taken) {
            c = static_cast<Char>(stop.byte);
            break;
        }
    }
    lexer->textEnd = lexer->textSize;
    return c;
}

}  // namespace

Char ReadTagName(Document* doc) {
    Lexer* lexer = doc->lexer;
    const bool xml = cfgBool(doc, OptInputXml);
    if (!xml && lexer->textSize > 0) {
        char* first = lexer->text + lexer->textSize - 1;
        *first = static_cast<char>(ScanLower[static_cast<uint8_t>(*first)]);
    }
    // Most names are plain ASCII in place, with the byte that ends them:
    // the one run below takes them whole.
    const ScanStop stop = TakeScanRun(doc, xml ? ScanTagNameMaps.keep : ScanTagNameMaps.fold,
                                      [](uint8_t) { return true; });
    if (stop.taken) {
        lexer->textEnd = lexer->textSize;
        return static_cast<Char>(stop.byte);
    }
    return ReadTagNameSlowly(doc, xml);
}

namespace {

bool TextEndsInSpace(const Lexer* lexer) {
    return lexer->textSize > lexer->textStart && lexer->text[lexer->textSize - 1] == ' ';
}

// The text collected in this call, [textStart, textEnd), as a TextNode.
Node* ReturnText(Document* doc) {
    Lexer* lexer = doc->lexer;
    lexer->token = CreateTextToken(doc);
    return lexer->token;
}

// After markup was recognised at the end of the text collected so far: hand
// out the text first (the state is kept for the markup), or go on reading
// the markup as a fresh token.
Node* TextBeforeMarkup(Document* doc) {
    Lexer* lexer = doc->lexer;
    lexer->textEnd = lexer->textSize;
    if (lexer->textEnd > lexer->textStart) return ReturnText(doc);
    lexer->textStart = lexer->textSize;
    return nullptr;
}

void FinishMarkup(Lexer* lexer) {
    lexer->state = StateText;
    lexer->lastWasWhite = false;
}

bool IsTagId(const Node* node, uint32_t id) { return node && node->tag && node->tag->id == id; }

// Reads and drops characters up to and including '>' (an end of input is
// given back so that the next read ends the call).
void SkipToTagEnd(Document* doc, Char c) {
    while (c != '>') {
        if (c == EndOfStream) {
            LexUngetChar(doc, c);
            return;
        }
        c = LexReadChar(doc);
    }
}

// The checks made once a start tag has been read.
void CheckStartTag(Document* doc, Node* token) {
    if (doc->lexer->foreign) return;  // the foreign parser judges the tag
    if (token->tag == nullptr) {
        ReportStructureError(doc, nullptr, token, 22);
        return;
    }
    if (cfgBool(doc, OptInputXml)) {
        ResolveRepeatedAttributes(doc, token, true);
        return;
    }
    ConstrainVersions(doc, token->tag->versions);
    // HTML5 names what it keeps: with the profile on, any other element of
    // the table, older versions' and vendors' alike, is obsolete, and the
    // vendors' elements HTML5 adopted (embed, wbr) are standard.
    const Versions versions = token->tag->versions;
    const bool html5 = Html5Profile(doc);
    const bool obsolete = html5 && token->tag->id != TagUnknown && (versions & VersHTML5) == 0;
    const bool proprietary = (versions & VersProprietary) != 0 && !(html5 && (versions & VersHTML5) != 0);
    if (obsolete || proprietary) {
        bool quietlyKept = cfgBool(doc, OptClean) &&
                           (IsTagId(token, TagNobr) || IsTagId(token, TagWbr));
        if (!quietlyKept) {
            ReportStructureWarning(doc, nullptr, token, obsolete ? MessageObsoleteInHtml5 : 21);
            if (IsTagId(token, TagLayer)) doc->layoutFlags |= 2;
            if (IsTagId(token, TagSpacer)) doc->layoutFlags |= 1;
            if (IsTagId(token, TagNobr)) doc->layoutFlags |= 4;
        }
    }
    ResolveRepeatedAttributes(doc, token, false);
}

// An inline element of running text: a line end right after its start tag,
// before its text, is the space between the word before the tag and the
// word inside it ("see<a href=x>" then "link" on the next line), so it is
// kept and the parser moves it in front of the tag as it does any leading
// space. Before markup it separates no words and goes, as after other tags.
bool HoldsInlineText(const Document* doc, const Node* token) {
    return ReadsInlineContent(token->tag) &&
           (token->tag->model & CM_INLINE) != 0 && !cfgBool(doc, OptInputXml);
}

// A byte shown in place that the stream delivers as itself: printable ASCII
// and LF (it drops control bytes and decodes the rest).
inline bool MeansItself(uint8_t b) { return (b >= 0x20 && b < 0x80) || b == '\n'; }

// A character that opens a tag name after "<" or "</": a letter, and in XML
// also "_" and ":" (names such as "_id" are common there). Names that start
// with a letter beyond ASCII are still read as text.
inline bool StartsTagName(const Document* doc, Char c) {
    return IsLetterChar(c) || ((c == '_' || c == ':') && cfgBool(doc, OptInputXml));
}

// A browser ends an element at the slash of "<x/>" only when the element is
// void or foreign; "<p/>", "<a name=x/>" or "<iframe src=x/>" open their
// element, which holds what follows up to its end tag.
// XML output cannot hold the rest of a page as an iframe's raw text (its
// tags would be read as tags): there the slash of an element of raw text
// ends it, as an XML reader reads it.
static bool SlashClosesElement(const Document* doc, const Node* token) {
    if (!BrowserTree(doc) || doc->lexer->foreign || !token->tag) return true;
    if (cfgBool(doc, OptOutputXml) && IsBrowserRawTextTag(token->tag)) return true;
    return (token->tag->model & CM_EMPTY) != 0 || IsForeignRoot(token);
}

// The rest of a start tag whose first letter is the last byte of the text.
Node* ReadStartTagAfterLetter(Document* doc, LexMode mode) {
    Lexer* lexer = doc->lexer;
    lexer->textStart = lexer->textSize - 1;
    Char c = ReadTagName(doc);

    Node* token = CreateTagToken(doc, StartTag);
    lexer->token = token;
    if (c != '>') {
        if (c == '/') LexUngetChar(doc, c);
        bool isEmpty = false;
        AttrValue* attributes = ParseAttributes(doc, &isEmpty);
        token->attributes = attributes;
        if (isEmpty && SlashClosesElement(doc, token)) token->type = StartEndTag;
    }
    // The name and the attribute text leave the buffer; server blocks read
    // inside the tag lie below textStart and stay.
    lexer->textSize = lexer->textEnd = lexer->textStart;
    if (lexer->text) lexer->text[lexer->textSize] = 0;

    // Content kept as written is written back byte for byte, its first line
    // end too: dropped on reading, every run would take one more.
    const bool keptWhole = SettlesInOneRun(doc) && IsKeptAsWritten(doc, token);
    // A pre opened inside preformatted text drops its first line end as
    // any pre does; the printer writes one there.
    const bool preInPre = mode == LexModePre && IsTagId(token, TagPre) && SettlesInOneRun(doc);
    if (((mode != LexModePre && ExpectsContent(token)) || preInPre || IsTagId(token, TagBr) || IsTagId(token, TagHr)) &&
        !keptWhole) {
        // A line end right after the tag is dropped, except after an inline
        // element of running text where text follows it. Where the next
        // bytes can be looked at in place they are read only when they are
        // that line end (a printable byte would only be read and given back).
        const bool inlineText = HoldsInlineText(doc, token);
        const uint8_t* next = nullptr;
        // With keep-inline-spaces the line end after an inline start tag is
        // white space of the element's text even before markup: between
        // "a<b>" and "<i>x" it is all that keeps the words apart. After a
        // script or style start tag it is the first character of the text,
        // and after a br in preformatted text a line of its own, as a
        // browser reads them.
        const bool keepLineEnd = (inlineText || IsTagId(token, TagScript) || IsTagId(token, TagStyle) ||
                                  (mode == LexModePre && IsTagId(token, TagBr))) &&
                                 cfgBool(doc, OptKeepInlineSpaces);
        const uint32_t peeked = !keepLineEnd && !lexer->textOverflow ? PeekPlainBytes(doc->docIn, &next) : 0;
        const int32_t ahead = peeked != 0 ? next[0] : -1;
        if (keepLineEnd || (ahead >= 0x20 && ahead < 0x80)) {
            // Neither LF nor FF: it stays unread.
        } else if (ahead == '\n' && (!inlineText || (peeked >= 2 && MeansItself(next[1])))) {
            if (!inlineText || next[1] == '<') TakeTextBytes(doc->docIn, next, 1);
        } else {
            c = LexReadChar(doc);
            if (c == '\n' || c == '\f') {
                if (inlineText) {
                    const Char after = LexReadChar(doc);
                    LexUngetChar(doc, after);
                    if (after != '<') LexUngetChar(doc, c);
                }
            } else {
                LexUngetChar(doc, c);
            }
        }
        lexer->lastWasWhite = true;
    } else {
        lexer->lastWasWhite = false;
    }
    lexer->state = StateText;
    CheckStartTag(doc, token);
    return token;
}

// The rest of an end tag whose first letter is the last byte of the text:
// its token, or null when the input ends inside it (the tag is dropped).
Node* ReadEndTagAfterLetter(Document* doc) {
    Lexer* lexer = doc->lexer;
    lexer->textStart = lexer->textSize - 1;
    Char d = ReadTagName(doc);
    Node* token = CreateTagToken(doc, EndTag);
    lexer->textSize = lexer->textEnd = lexer->textStart;
    lexer->text[lexer->textSize] = 0;
    // Attributes in end tags are dropped silently.
    while (d != '>' && d != EndOfStream) d = LexReadChar(doc);
    if (d == EndOfStream) {
        ReleaseNodeChain(doc, token);
        return nullptr;
    }
    FinishMarkup(lexer);
    lexer->token = token;
    return token;
}

Node* ReadStartTag(Document* doc, LexMode mode) {
    // The '<' has been read again; the letter follows and takes its place.
    const Char c = LexReadChar(doc);
    ReplaceLastTextByte(doc->lexer, static_cast<uint8_t>(c));
    return ReadStartTagAfterLetter(doc, mode);
}

// Bytes that stand for themselves in text: printable ASCII but the space,
// '<' (markup) and '&' (references). A space between two of them is taken
// too: after a character that is not white space it is kept as it is in
// every mode.
struct PlainTextClass {
    bool plain[256] = {};
    constexpr PlainTextClass() {
        for (int b = 0x21; b <= 0x7F; ++b) plain[b] = b != '<' && b != '&';
    }
};
constexpr PlainTextClass kPlainText;

// Takes the spaces and line feeds that follow in the input where each of
// them would be dropped: answers whether there were any.
bool SkipWhiteRun(Document* doc, Lexer* lexer) {
    if (lexer->pendingSpace) return false;
    const ScanWindow w = OpenScanWindow(doc);
    const uint8_t* p = w.next;
    while (p < w.end && (*p == ' ' || *p == '\n')) ++p;
    if (p == w.next) return false;
    TakeTextBytes(doc->docIn, w.next, static_cast<uint32_t>(p - w.next));
    return true;
}

// After a character of text that was neither white space nor markup, the
// run of plain bytes that follows is copied to the text buffer at once: one
// at a time, each would take the same path through the state machine and
// leave nothing but itself in the text (no references, no markup), and the
// stream's position the same. Where white space folds (`folding`: neither
// preformatted nor unparsed text), a run of spaces and line feeds is taken
// too and leaves one space, as it would one character at a time. Answers
// whether the text now ends in folded white space.
bool TakePlainTextRun(Document* doc, Lexer* lexer, bool folding) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return false;
    const uint8_t* bytes = w.next;
    uint32_t avail = static_cast<uint32_t>(w.end - w.next);
    // Room the buffer has without growing: the text kept is never longer
    // than the bytes taken.
    const uint32_t room = ScanTextRoom(lexer);
    if (avail > room) avail = room;
    char* out = lexer->text + lexer->textSize;
    uint32_t n = 0;
    bool newline = false;
    bool white = false;
    while (n < avail) {
#if defined(__SSE2__)
        // Sixteen bytes at a time: the plain bytes, and each space before
        // one, at the front of the block are kept as they are in every mode
        // (a space is dropped only after white space, and kept where white
        // space is kept only before a plain byte); they are copied at once,
        // and the byte after them, if any, is left to the steps below.
        if (avail - n >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
            // Signed, the bytes from 0x80 up are below 0x20 too.
            const __m128i above = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x20));
            const __m128i markup = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')),
                                                _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
            const uint32_t plain = static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(markup, above)));
            const uint32_t space = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            uint32_t kept = plain | (space & (plain >> 1));
            if (white) kept &= ~(space & 1u);
            const uint32_t k = static_cast<uint32_t>(__builtin_ctz(~kept | 0x10000u));
            if (k > 0) {
                // The room holds the whole block; what lies past the k
                // bytes is not text.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                out += k;
                n += k;
                white = false;  // the last byte copied is a plain one
                if (k == 16) continue;
            }
        }
#endif
        const uint8_t b = bytes[n];
        if (kPlainText.plain[b]) {
            *out++ = static_cast<char>(b);
            white = false;
            ++n;
        } else if (b == ' ' && !folding) {
            // Kept as it is only before a byte of the run (a second space
            // or a line end is not plain where white space is kept).
            if (n + 1 >= avail || !kPlainText.plain[bytes[n + 1]]) break;
            *out++ = ' ';
            ++n;
        } else if ((b == ' ' || b == '\n') && folding) {
            if (!white) *out++ = ' ';
            white = true;
            newline |= b == '\n';
            ++n;
        } else {
            break;
        }
    }
    if (n == 0) return false;
    lexer->textSize = static_cast<uint32_t>(out - lexer->text);
    lexer->text[lexer->textSize] = 0;
    if (newline) TakeTextBytes(doc->docIn, bytes, n);
    else TakePlainBytes(doc->docIn, n);
    return white;
}

// A tag that begins the token in place: "<" and the letter that opens a
// name, or "</" and that letter, with room in the text for the two bytes
// the steps one character at a time would append before they drop them.
// Those steps would read the bytes, append the letter where the '<' stood
// and go on to the name: so does this, without the trips through the
// state machine. `state` is StateText, or StateStartTag when the text
// before the tag has been handed out. Null (nothing read) where that is
// not so, and where an end tag is cut off by the end of the input, whose
// steps the caller then finishes (the state says so).
Node* TagInPlace(Document* doc, Lexer* lexer, LexMode mode) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr || w.end - w.next < 3 || w.next[0] != '<' || ScanTextRoom(lexer) < 2) return nullptr;
    const bool endTag = w.next[1] == '/' && lexer->state == StateText;
    const uint8_t letter = endTag ? w.next[2] : w.next[1];
    if (!StartsTagName(doc, letter)) return nullptr;
    if (!endTag && lexer->state == StateText && mode == LexModeNoMarkup) return nullptr;
    TakeFewPlainBytes(doc->docIn, endTag ? 3 : 2);
    lexer->textEnd = lexer->textSize;
    // (AppendTextByte, with the room known.)
    lexer->text[lexer->textSize++] = static_cast<char>(letter);
    lexer->text[lexer->textSize] = 0;
    if (endTag) {
        lexer->state = StateEndTag;
        return ReadEndTagAfterLetter(doc);
    }
    lexer->state = StateStartTag;
    return ReadStartTagAfterLetter(doc, mode);
}

// Text collected so far that a tag follows in place: "<" and the letter
// that opens a name, or "</" and that letter. One character at a time they
// would be read and given back (a start tag's two, an end tag's letter
// with its "</" left behind a column moved back), and the text handed out;
// the next call would then read them again. Here the text goes out before
// them, as it would have then, and the next call reads the tag from its
// '<' through the same steps: the stream ends every call where it would.
// Null where that is not so (no window, markup read as text, no text).
// Called after a run of text, when no space is owed any more.
Node* TextBeforeTagInPlace(Document* doc, Lexer* lexer, LexMode mode) {
    if (mode == LexModeNoMarkup || lexer->state != StateText) return nullptr;
    // (A space owed before the next character went in with the text.)
    assert(!lexer->pendingSpace && "a space still owed after text was read");
    if (lexer->textSize == lexer->textStart) return nullptr;
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr || w.end - w.next < 3 || w.next[0] != '<') return nullptr;
    const bool endTag = w.next[1] == '/';
    if (!StartsTagName(doc, endTag ? w.next[2] : w.next[1])) return nullptr;
    lexer->textEnd = lexer->textSize;
    if (endTag) {
        if (mode == LexModeSkipSpace && TextEndsInSpace(lexer)) {
            TruncateText(lexer, lexer->textSize - 1);
            lexer->textEnd = lexer->textSize;
        }
    } else {
        lexer->state = StateStartTag;
    }
    return ReturnText(doc);
}

}  // namespace

namespace {

// The tokeniser's state machine, from the start of a token on, once a tag
// in place was looked for there (TagInPlace). Out of line: the tokens that
// open with a tag in place, most of them, need none of its state.
[[gnu::noinline]] Node* ReadTokenSteps(Document* doc, Lexer* lexer, LexMode mode) {
    const bool xhtmlInstructions = cfgBool(doc, OptAssumeXmlProcins) || lexer->isXhtml;
    uint32_t markupStart = lexer->textSize;  // offset of the '<' being looked at
    uint32_t badPairs = 0;                    // bad hyphen pairs in this comment
    uint32_t badLine = 0, badColumn = 0;      // where the first one stood
    AttrValue* declAttributes = nullptr;      // pseudo-attributes of an XML declaration
    AttrValue* declLast = nullptr;
    bool reported36 = false;

    for (bool lookForTag = false;; lookForTag = true) {
        if (lookForTag && lexer->textSize == lexer->textStart && !lexer->pendingSpace &&
            (lexer->state == StateText || lexer->state == StateStartTag)) {
            if (Node* tag = TagInPlace(doc, lexer, mode)) return tag;
        }
        Char c = LexReadChar(doc);
        if (c == EndOfStream) {
            switch (lexer->state) {
                case StateText:
                    lexer->textEnd = lexer->textSize;
                    if (lexer->textEnd > lexer->textStart) {
                        if (TextEndsInSpace(lexer)) {
                            TruncateText(lexer, lexer->textSize - 1);
                            lexer->textEnd = lexer->textSize;
                        }
                        // A lone space gone, nothing is left: handed out,
                        // the empty text would stand last in its element,
                        // where the space before it is not trimmed.
                        if (lexer->textEnd == lexer->textStart && SettlesInOneRun(doc)) return nullptr;
                        return ReturnText(doc);
                    }
                    return nullptr;
                case StateComment: {
                    ReportStructureWarning(doc, nullptr, nullptr, 29);
                    // The hyphens that had begun the comment's end are no
                    // text of it: written back before "-->" they would read
                    // as a bad pair.
                    if (SettlesInOneRun(doc))
                        while (lexer->textSize > lexer->textStart && lexer->text[lexer->textSize - 1] == '-')
                            TruncateText(lexer, lexer->textSize - 1);
                    lexer->textEnd = lexer->textSize;
                    FinishMarkup(lexer);
                    lexer->token = CreateMarkupToken(doc, CommentTag);
                    return lexer->token;
                }
                case StateMarkupOpen:
                    // The '<' (and '/') that began unfinished markup go; the
                    // text before them is kept.
                    TruncateText(lexer, markupStart);
                    lexer->state = StateText;
                    lexer->textEnd = lexer->textSize;
                    if (lexer->textEnd > lexer->textStart) {
                        if (TextEndsInSpace(lexer)) {
                            TruncateText(lexer, lexer->textSize - 1);
                            lexer->textEnd = lexer->textSize;
                        }
                        if (lexer->textEnd == lexer->textStart && SettlesInOneRun(doc)) return nullptr;
                        return ReturnText(doc);
                    }
                    return nullptr;
                case StateProcInstr:
                    if (xhtmlInstructions && !reported36) {
                        ReportStructureWarning(doc, nullptr, nullptr, 36);
                    }
                    lexer->state = StateText;
                    return nullptr;
                default:
                    // An unfinished tag, declaration, section or server block
                    // is dropped; the text before it was handed out already.
                    while (declAttributes) {
                        AttrValue* next = declAttributes->next;
                        ReleaseAttribute(doc, declAttributes);
                        declAttributes = next;
                    }
                    lexer->state = StateText;
                    return nullptr;
            }
        }

        if (lexer->pendingSpace) {
            AppendTextByte(lexer, ' ');
            lexer->lastWasWhite = true;
            lexer->pendingSpace = false;
        }
        // A no-break space in preformatted text stays one where the tree is
        // kept as a browser builds it, and with keep-inline-spaces (a
        // browser neither breaks nor folds it).
        if (mode == LexModePre && c == 0xA0 && !BrowserTree(doc) && !cfgBool(doc, OptKeepInlineSpaces)) c = ' ';
        const uint32_t charStart = lexer->textSize;
        AppendTextChar(lexer, c);

        switch (lexer->state) {
            case StateText: {
                if (IsWhiteChar(c) && mode == LexModeSkipSpace && charStart == lexer->textStart) {
                    // Leading white space: the token starts after it.
                    TruncateText(lexer, charStart);
                    lexer->lastWasWhite = false;
                    SkipWhiteRun(doc, lexer);
                    SyncLexerPosition(doc, lexer);
                    continue;
                }
                if (c == '<') {
                    lexer->state = StateMarkupOpen;
                    markupStart = charStart;
                    continue;
                }
                if (IsWhiteChar(c)) {
                    const bool keepWhite = mode == LexModePre || mode == LexModeNoMarkup;
                    if (lexer->lastWasWhite) {
                        if (!keepWhite) {
                            TruncateText(lexer, charStart);
                            // Nothing kept yet: the token starts after it.
                            if (lexer->textSize == lexer->textStart) SyncLexerPosition(doc, lexer);
                        }
                    } else {
                        lexer->lastWasWhite = true;
                        if (!keepWhite) ReplaceLastTextByte(lexer, ' ');
                    }
                    // The white space that follows would be dropped one
                    // character at a time.
                    if (!keepWhite && SkipWhiteRun(doc, lexer) && lexer->textSize == lexer->textStart)
                        SyncLexerPosition(doc, lexer);
                    if (Node* text = TextBeforeTagInPlace(doc, lexer, mode)) return text;
                    continue;
                }
                if (c == '&' && mode != LexModeNoMarkup) {
                    ReadEntityReference(doc, mode);
                    if (mode == LexModeSkipSpace) mode = LexModeMixed;
                    lexer->lastWasWhite = false;
                    continue;
                }
                if (mode == LexModeSkipSpace) mode = LexModeMixed;
                // Inside a run of text: the plain bytes that follow are
                // taken in one step (see TakePlainTextRun).
                lexer->lastWasWhite =
                    !lexer->pendingSpace &&
                    TakePlainTextRun(doc, lexer, mode != LexModePre && mode != LexModeNoMarkup);
                if (Node* text = TextBeforeTagInPlace(doc, lexer, mode)) return text;
                continue;
            }

            case StateMarkupOpen: {
                if (c == '/') {
                    // No text before it and a letter next in place: read one
                    // character at a time, the letter would be read, given
                    // back and read again, and the column moved back and
                    // forth, which leaves the stream as reading it once.
                    const int32_t next = markupStart == lexer->textStart ? PeekScanByte(doc) : -1;
                    if (next >= 0 && StartsTagName(doc, static_cast<Char>(next))) {
                        const Char letter = LexReadChar(doc);
                        TruncateText(lexer, markupStart);
                        lexer->textEnd = lexer->textSize;
                        lexer->state = StateEndTag;
                        AppendTextChar(lexer, letter);
                        if (Node* token = ReadEndTagAfterLetter(doc)) return token;
                        continue;
                    }
                    Char c2 = LexReadChar(doc);
                    if (c2 == EndOfStream) {
                        LexUngetChar(doc, c2);
                        continue;
                    }
                    AppendTextChar(lexer, c2);
                    if (StartsTagName(doc, c2)) {
                        TruncateText(lexer, markupStart);
                        lexer->textEnd = lexer->textSize;
                        LexUngetChar(doc, c2);
                        lexer->state = StateEndTag;
                        LexMoveStreamColumn(doc, -2);
                        if (lexer->textEnd > lexer->textStart) {
                            if (mode == LexModeSkipSpace && TextEndsInSpace(lexer)) {
                                TruncateText(lexer, lexer->textSize - 1);
                                lexer->textEnd = lexer->textSize;
                            }
                            return ReturnText(doc);
                        }
                        continue;
                    }
                    lexer->lastWasWhite = false;
                    lexer->state = StateText;
                    // As after a lone '<': white space is one space.
                    if (IsWhiteChar(c2) && mode != LexModePre && SettlesInOneRun(doc)) {
                        ReplaceLastTextByte(lexer, ' ');
                        lexer->lastWasWhite = true;
                    }
                    continue;
                }
                if (mode == LexModeNoMarkup) {
                    lexer->lastWasWhite = false;
                    lexer->state = StateText;
                    continue;
                }
                if (c == '!') {
                    // "<!" stays out of the buffer whatever follows.
                    Char c2 = LexReadChar(doc);
                    if (c2 == '-') {
                        Char c3 = LexReadChar(doc);
                        if (c3 == '-') {
                            lexer->state = StateComment;
                            TruncateText(lexer, markupStart);
                            if (Node* text = TextBeforeMarkup(doc)) return text;
                            continue;
                        }
                        ReportStructureWarning(doc, nullptr, nullptr, 29);
                        c2 = c3;
                    } else if (c2 == 'd' || c2 == 'D') {
                        lexer->state = StateDoctype;
                        TruncateText(lexer, markupStart);
                        lexer->textEnd = lexer->textSize;
                        Char d;
                        do {
                            d = LexReadChar(doc);
                        } while (d != EndOfStream && d != '>' && !IsWhiteChar(d));
                        while (IsWhiteChar(d)) d = LexReadChar(doc);
                        LexUngetChar(doc, d);
                        if (lexer->textEnd > lexer->textStart) return ReturnText(doc);
                        continue;
                    } else if (c2 == '[') {
                        TruncateText(lexer, markupStart);
                        lexer->state = StateSection;
                        if (Node* text = TextBeforeMarkup(doc)) return text;
                        continue;
                    }
                    // Any other declaration vanishes without a message.
                    SkipToTagEnd(doc, c2);
                    TruncateText(lexer, markupStart);
                    lexer->state = StateText;
                    continue;
                }
                if (c == '?' || c == '%' || c == '#') {
                    TruncateText(lexer, markupStart);
                    lexer->state = c == '?' ? StateProcInstr : c == '%' ? StateAspBlock : StateJsteBlock;
                    if (Node* text = TextBeforeMarkup(doc)) return text;
                    continue;
                }
                if (StartsTagName(doc, c)) {
                    TruncateText(lexer, markupStart);
                    lexer->textEnd = lexer->textSize;
                    lexer->state = StateStartTag;
                    if (lexer->textEnd == lexer->textStart && !lexer->textOverflow &&
                        static_cast<size_t>(lexer->textSize) + 2 < lexer->textCapacity) {
                        // No text before it (and room for the letter):
                        // reading the '<' and the letter again would leave
                        // the stream where it is now.
                        AppendTextChar(lexer, c);
                        return ReadStartTagAfterLetter(doc, mode);
                    }
                    // The text before the tag goes out first; the tag is
                    // read again from its '<', at its own position.
                    LexUngetChar(doc, c);
                    LexUngetChar(doc, '<');
                    if (lexer->textEnd > lexer->textStart) return ReturnText(doc);
                    continue;
                }
                // The '<' is text after all.
                if (c == '&') {
                    LexUngetChar(doc, c);
                    TruncateText(lexer, charStart);
                }
                lexer->lastWasWhite = false;
                lexer->state = StateText;
                // White space after it is white space of the text, which
                // the next read makes one space.
                if (IsWhiteChar(c) && mode != LexModePre && SettlesInOneRun(doc)) {
                    ReplaceLastTextByte(lexer, ' ');
                    lexer->lastWasWhite = true;
                }
                continue;
            }

            case StateStartTag:
                return ReadStartTag(doc, mode);

            case StateEndTag: {
                LexMoveStreamColumn(doc, 2);
                if (Node* token = ReadEndTagAfterLetter(doc)) return token;
                continue;
            }

            case StateComment: {
                if (c != '-') continue;
                Char c2 = LexReadChar(doc);
                if (c2 == EndOfStream) continue;
                AppendTextChar(lexer, c2);
                if (c2 != '-') continue;
                // "--": either the end of the comment or a bad pair.
                for (;;) {
                    Char c3 = LexReadChar(doc);
                    if (c3 == EndOfStream) break;
                    if (c3 == '>') {
                        if (badPairs > 0) {
                            LexerPositionScope at(lexer, badLine, badColumn);
                            ReportStructureWarning(doc, nullptr, nullptr, 29);
                        }
                        TruncateText(lexer, lexer->textSize - 2);
                        lexer->textEnd = lexer->textSize;
                        FinishMarkup(lexer);
                        Node* token = CreateMarkupToken(doc, CommentTag);
                        Char after = LexReadChar(doc);
                        if (after == '\n') {
                            token->lineBreakAfter = true;
                            // The line end is written back after the
                            // comment with the indentation of the next line:
                            // the white space that follows it (blanks that
                            // open that line, more line ends) is no text.
                            if (mode != LexModePre && SettlesInOneRun(doc)) {
                                do after = LexReadChar(doc);
                                while (after == ' ' || after == '\t' || after == '\n' || after == '\f');
                                LexUngetChar(doc, after);
                            }
                        } else {
                            LexUngetChar(doc, after);
                        }
                        lexer->token = token;
                        return token;
                    }
                    if (badPairs == 0) {
                        badLine = StreamLine(doc);
                        uint32_t column = StreamColumn(doc);
                        badColumn = column > 3 ? column - 3 : 1;
                    }
                    ++badPairs;
                    if (cfgBool(doc, OptFixBadComments)) {
                        lexer->text[lexer->textSize - 2] = '=';
                    }
                    if (c3 == '-') {
                        AppendTextChar(lexer, c3);
                        continue;  // a run of hyphens: look at the next pair
                    }
                    lexer->text[lexer->textSize - 1] = '=';
                    AppendTextChar(lexer, c3);
                    break;
                }
                continue;
            }

            case StateDoctype: {
                LexUngetChar(doc, c);
                TruncateText(lexer, charStart);
                Node* token = ParseDoctypeDeclaration(doc);
                lexer->textEnd = lexer->textSize;
                FinishMarkup(lexer);
                if (token == nullptr) {
                    // A malformed declaration is discarded (reported by the
                    // declaration reader); the document goes on after it.
                    lexer->textStart = lexer->textEnd = lexer->textSize;
                    SyncLexerPosition(doc, lexer);
                    continue;
                }
                if (lexer->doctypeVersion == 0 && !cfgBool(doc, OptInputXml)) {
                    lexer->doctypeVersion = RecordDoctypeVersion(doc, token);
                    if (lexer->doctypeVersion == 0) lexer->html5Doctype = IsHtml5Doctype(token);
                }
                lexer->token = token;
                return token;
            }

            case StateProcInstr: {
                const uint32_t length = lexer->textSize - lexer->textStart;
                const char* body = lexer->text + lexer->textStart;
                if (length == 3 && std::memcmp(body, "php", 3) == 0) {
                    lexer->state = StatePhpBlock;
                    continue;
                }
                if (length == 4 && std::memcmp(body, "xml", 3) == 0 && IsWhiteChar(c)) {
                    lexer->state = StateXmlDecl;
                    declAttributes = declLast = nullptr;
                    continue;
                }
                if (xhtmlInstructions) {
                    if (c != '?') continue;
                    // "??>" still ends the instruction at its last two characters.
                    Char c2;
                    do {
                        c2 = LexReadChar(doc);
                        if (c2 == EndOfStream) break;
                        AppendTextChar(lexer, c2);
                    } while (c2 == '?');
                    if (c2 == EndOfStream) {
                        ReportStructureWarning(doc, nullptr, nullptr, 36);
                        reported36 = true;
                        LexUngetChar(doc, c2);
                        continue;
                    }
                    if (c2 != '>') continue;
                } else if (c != '>') {
                    continue;
                }
                // The ending '>'.
                TruncateText(lexer, lexer->textSize - 1);
                uint32_t targetEnd = lexer->textStart;
                while (targetEnd < lexer->textSize &&
                       !IsWhiteChar(static_cast<uint8_t>(lexer->text[targetEnd]))) {
                    ++targetEnd;
                }
                bool closed = false;
                if (lexer->textSize > targetEnd && lexer->text[lexer->textSize - 1] == '?') {
                    TruncateText(lexer, lexer->textSize - 1);
                    closed = true;
                } else if (lexer->textSize == targetEnd && targetEnd > lexer->textStart &&
                           lexer->text[targetEnd - 1] == '?') {
                    // "<?target?>": the '?' ends the target.
                    TruncateText(lexer, lexer->textSize - 1);
                    targetEnd = lexer->textSize;
                    closed = true;
                }
                char* target = DupTextN(doc, lexer->text + lexer->textStart,
                                        targetEnd - lexer->textStart);
                lexer->textStart = targetEnd;
                lexer->textEnd = lexer->textSize;
                Node* token = CreateMarkupToken(doc, ProcInsTag);
                token->closed = closed;
                AdoptElementName(doc, token, target);
                FinishMarkup(lexer);
                lexer->token = token;
                return token;
            }

            case StateSection: {
                if (c == '[' && lexer->textSize - lexer->textStart == 6 &&
                    std::memcmp(lexer->text + lexer->textStart, "CDATA[", 6) == 0) {
                    TruncateText(lexer, lexer->textStart);
                    lexer->state = StateCdata;
                    continue;
                }
                if (c != ']') continue;
                Char c2 = LexReadChar(doc);
                if (c2 != '>') {
                    LexUngetChar(doc, c2);
                    continue;
                }
                TruncateText(lexer, lexer->textSize - 1);
                lexer->textEnd = lexer->textSize;
                FinishMarkup(lexer);
                lexer->token = CreateMarkupToken(doc, SectionTag);
                return lexer->token;
            }

            case StateCdata: {
                if (c != ']') continue;
                Char c2 = LexReadChar(doc);
                if (c2 != ']') {
                    LexUngetChar(doc, c2);
                    continue;
                }
                Char c3 = LexReadChar(doc);
                if (c3 != '>') {
                    LexUngetChar(doc, c3);
                    LexUngetChar(doc, ']');
                    continue;
                }
                TruncateText(lexer, lexer->textSize - 1);
                lexer->textEnd = lexer->textSize;
                FinishMarkup(lexer);
                lexer->token = CreateMarkupToken(doc, CDATATag);
                return lexer->token;
            }

            case StateAspBlock:
            case StateJsteBlock:
            case StatePhpBlock: {
                const Char closer = lexer->state == StateAspBlock    ? '%'
                                    : lexer->state == StateJsteBlock ? '#'
                                                                     : '?';
                if (c != closer) continue;
                Char c2 = LexReadChar(doc);
                if (c2 != '>') {
                    LexUngetChar(doc, c2);
                    continue;
                }
                const NodeType type = lexer->state == StateAspBlock    ? AspTag
                                      : lexer->state == StateJsteBlock ? JsteTag
                                                                       : PhpTag;
                TruncateText(lexer, lexer->textSize - 1);
                lexer->textEnd = lexer->textSize;
                FinishMarkup(lexer);
                lexer->token = CreateMarkupToken(doc, type);
                return lexer->token;
            }

            case StateXmlDecl: {
                bool ended = false;
                if (IsWhiteChar(c) || c == '?') continue;
                LexUngetChar(doc, c);
                TruncateText(lexer, charStart);
                bool isEmpty = false;
                Node* asp = nullptr;
                Node* php = nullptr;
                char* name = ParseAttributeName(doc, &isEmpty, &asp, &php);
                if (asp) ReleaseNodeChain(doc, asp);
                if (php) ReleaseNodeChain(doc, php);
                if (name == nullptr) {
                    ended = true;
                } else {
                    Char quote = '"';
                    char* value = ParseInstructionValue(doc, name, true, &isEmpty, &quote);
                    AttrValue* attr = CreateAttribute(doc);
                    attr->name = name;
                    attr->value = value;
                    attr->quote = quote;
                    attr->def = FindAttrDef(doc, attr);
                    declLast = AppendAttributeToList(&declAttributes, attr, declLast);
                    Char d = LexReadChar(doc);
                    if (d == '>') {
                        ended = true;
                    } else {
                        LexUngetChar(doc, d);
                    }
                }
                if (!ended) continue;
                // The declaration carries no text.
                TruncateText(lexer, lexer->textStart);
                lexer->textEnd = lexer->textStart;
                FinishMarkup(lexer);
                Node* token = CreateMarkupToken(doc, XmlDecl);
                token->attributes = declAttributes;
                lexer->token = token;
                return token;
            }
        }
    }
}

}  // namespace

Node* ReadTokenFromStream(Document* doc, LexMode mode) {
    Lexer* lexer = doc->lexer;
    assert(lexer != nullptr && doc->docIn != nullptr);
    lexer->token = nullptr;
    SyncLexerPosition(doc, lexer);
    lexer->lastWasWhite = false;
    lexer->textStart = lexer->textEnd = lexer->textSize;
    // As the steps' first look: a tag in place that opens the token.
    if (!lexer->pendingSpace && (lexer->state == StateText || lexer->state == StateStartTag)) {
        if (Node* tag = TagInPlace(doc, lexer, mode)) return tag;
    }
    return ReadTokenSteps(doc, lexer, mode);
}

}  // namespace plume
