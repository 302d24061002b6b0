// Raw text of script, style and the like: the whole content up to the
// element's own end tag as one text token, with the script literal rules
// that keep an end tag written inside a string from ending a script.
#include <cstring>
#include "dict/attrs.h"
#include "base/document.h"
#include "base/option-block.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

bool IsJavaScriptContainer(const Node* element) {
    if (element == nullptr) return false;
    if (element->attributes == nullptr) return true;
    for (const AttrValue* attr = element->attributes; attr; attr = attr->next) {
        if (attr->name == nullptr || attr->value == nullptr) continue;
        if (CompareTextNoCase(attr->name, "language") != 0 &&
            CompareTextNoCase(attr->name, "type") != 0) {
            continue;
        }
        if (FindTextNoCase(attr->value, "javascript")) return true;
    }
    return false;
}

// ---- Script literal scan ---------------------------------------------------------------
// The state is carried forward over the raw text as it grows, so each '<'
// costs only the bytes read since the last question.

namespace {

void ResetScriptScan(Lexer* lexer) {
    lexer->scriptScan = ScriptLiteralScan{lexer->textStart, lexer->textStart, ScriptScanCode, 0, 0};
}

void AdvanceScriptScan(Lexer* lexer, uint32_t to) {
    ScriptLiteralScan& s = lexer->scriptScan;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(lexer->text);
    for (; s.pos < to; ++s.pos) {
        uint8_t b = text[s.pos];
        uint8_t prev = s.prev;
        s.prev = b;
        switch (s.state) {
            case ScriptScanCode:
                if (b == '"' || b == '\'') {
                    s.state = ScriptScanString;
                    s.quote = b;
                    s.prev = 0;
                } else if (b == '*' && prev == '/') {
                    s.state = ScriptScanBlockComment;
                    s.prev = 0;
                } else if (b == '/' && prev == '/') {
                    s.state = ScriptScanLineComment;
                    s.prev = 0;
                }
                break;
            case ScriptScanString:
                if ((b == s.quote && prev != '\\') || b == '\n') {
                    s.state = ScriptScanCode;
                    s.prev = 0;
                }
                break;
            case ScriptScanBlockComment:
                if (b == '/' && prev == '*') {
                    s.state = ScriptScanCode;
                    s.prev = 0;
                }
                break;
            case ScriptScanLineComment:
                if (b == '\n') {
                    s.state = ScriptScanCode;
                    s.prev = 0;
                }
                break;
        }
    }
}

bool ScriptScanValid(const Lexer* lexer) {
    const ScriptLiteralScan& s = lexer->scriptScan;
    return s.start == lexer->textStart && s.pos >= lexer->textStart && s.pos <= lexer->textEnd;
}

// InsideScriptLiteral, keeping in `checkpoint` the scan as it stood at the
// '<' at `lt`, so that an escape inserted after it can be scanned again.
bool LiteralAtMarkup(Document* doc, uint32_t lt, ScriptLiteralScan* checkpoint) {
    Lexer* lexer = doc->lexer;
    if (!ScriptScanValid(lexer)) ResetScriptScan(lexer);
    if (lt > lexer->scriptScan.pos && lt <= lexer->textEnd) AdvanceScriptScan(lexer, lt);
    *checkpoint = lexer->scriptScan;
    return InsideScriptLiteral(doc);
}

}  // namespace

bool InsideScriptLiteral(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (lexer->textEnd <= lexer->textStart || lexer->text == nullptr) return false;
    if (!ScriptScanValid(lexer)) ResetScriptScan(lexer);
    AdvanceScriptScan(lexer, lexer->textEnd);
    return lexer->scriptScan.state != ScriptScanCode;
}

// ---- Raw text ------------------------------------------------------------------------------

namespace {

enum RawPart { RawBetween, RawStartTag, RawEndTag };

// The name read at [start, start + length) begins with the container's
// name (compared ignoring case over the length of that name).
bool NameMatches(const Lexer* lexer, uint32_t start, uint32_t length, const char* name,
                 size_t nameLength) {
    return length >= nameLength &&
           CompareTextNoCaseN(lexer->text + start, name, nameLength) == 0;
}

uint32_t ColumnBack3(Document* doc) {
    uint32_t column = StreamColumn(doc);
    return column > 3 ? column - 3 : 1;
}

bool IsAsciiLetter(Char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What may follow a tag name for the tag to count: white space, '/' or '>'.
bool EndsTagName(Char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '/' || c == '>'; }

// Reads ASCII letters into the text; answers the character after them,
// given back to the stream, and in *start the offset of the first letter.
Char ReadTagLetters(Document* doc, Lexer* lexer, uint32_t* start) {
    *start = lexer->textSize;
    for (;;) {
        Char c = LexReadChar(doc);
        if (c == EndOfStream) return c;
        if (!IsAsciiLetter(c)) {
            LexUngetChar(doc, c);
            return c;
        }
        AppendTextChar(lexer, c);
    }
}

bool LettersAre(const Lexer* lexer, uint32_t start, const char* name, size_t nameLength) {
    return lexer->textSize - start == nameLength && CompareTextNoCaseN(lexer->text + start, name, nameLength) == 0;
}

// Script data as a browser reads it: "<!--" opens an escaped run, in which
// "<script" opens a doubly escaped one, where "</script" only steps back to
// the escaped run; "-->" ends either. The element ends at the first
// "</name" followed by white space, '/' or '>' outside a doubly escaped
// run, whatever the script's own language makes of it.
enum BrowserScriptState { ScriptData, ScriptEscaped, ScriptDoubleEscaped };

// Raw text the end of the input cut off is written back with the element's
// end tag after it, on a line of its own: an end tag begun at the very end
// ("</script") would then end the element, and a script still inside
// "<!--<script" would take the end tag as its own and the page after it.
// The unfinished end tag goes (it is the one written), and the open run is
// closed with "-->". Answers whether the text left is blank.
bool SettleUnendedRawText(Lexer* lexer, const char* name, size_t nameLength, bool runOpen) {
    const uint32_t tagLength = static_cast<uint32_t>(nameLength) + 2;
    if (nameLength > 0 && lexer->textSize - lexer->textStart >= tagLength) {
        const char* tail = lexer->text + lexer->textSize - tagLength;
        if (tail[0] == '<' && tail[1] == '/' && CompareTextNoCaseN(tail + 2, name, nameLength) == 0)
            TruncateText(lexer, lexer->textSize - tagLength);
    }
    if (runOpen) {
        AppendTextByte(lexer, '-');
        AppendTextByte(lexer, '-');
        AppendTextByte(lexer, '>');
    }
    for (uint32_t i = lexer->textStart; i < lexer->textSize; ++i)
        if (!IsWhiteChar(static_cast<uint8_t>(lexer->text[i]))) return false;
    return true;
}

// The raw text of script, style and the like up to where a browser ends the
// element, kept as written: nothing is inserted, so that the text written
// back ends in the same place when read again.
Node* ReadBrowserRawText(Document* doc, Node* container, bool isScript) {
    Lexer* lexer = doc->lexer;
    const char* name = container->elementName ? container->elementName : "";
    const size_t nameLength = std::strlen(name);
    SyncLexerPosition(doc, lexer);
    lexer->lastWasWhite = false;
    lexer->textStart = lexer->textEnd = lexer->textSize;
    BrowserScriptState state = ScriptData;
    int32_t dashes = 0;  // '-' just read in an escaped run
    bool empty = true;
    bool endOfInput = true;
    for (;;) {
        Char c = LexReadChar(doc);
        if (c == EndOfStream) break;
        const uint32_t charStart = lexer->textSize;
        AppendTextChar(lexer, c);
        if (!IsWhiteChar(c)) empty = false;
        if (c == '-') {
            if (state != ScriptData) {
                ++dashes;
            } else if (isScript && charStart >= lexer->textStart + 3 &&
                       std::memcmp(lexer->text + charStart - 3, "<!--", 4) == 0) {
                state = ScriptEscaped;
                dashes = 2;  // "<!-->" closes the run at once
            }
            continue;
        }
        const int32_t dashesBefore = dashes;
        dashes = 0;
        if (c == '>') {
            if (dashesBefore >= 2) state = ScriptData;
            continue;
        }
        if (c != '<') continue;
        Char c2 = LexReadChar(doc);
        if (c2 == EndOfStream) break;
        if (c2 == '/') {
            AppendTextChar(lexer, c2);
            uint32_t letters = 0;
            const Char after = ReadTagLetters(doc, lexer, &letters);
            if (!EndsTagName(after) || !LettersAre(lexer, letters, name, nameLength)) continue;
            if (state == ScriptDoubleEscaped) {
                state = ScriptEscaped;
                continue;
            }
            // The end tag is the parser's: give it back whole.
            for (uint32_t i = lexer->textSize; i > letters; --i)
                LexUngetChar(doc, static_cast<uint8_t>(lexer->text[i - 1]));
            LexUngetChar(doc, '/');
            LexUngetChar(doc, '<');
            TruncateText(lexer, charStart);
            endOfInput = false;
            break;
        }
        if (state == ScriptEscaped && IsAsciiLetter(c2)) {
            LexUngetChar(doc, c2);
            uint32_t letters = 0;
            const Char after = ReadTagLetters(doc, lexer, &letters);
            if (EndsTagName(after) && LettersAre(lexer, letters, "script", 6)) state = ScriptDoubleEscaped;
            continue;
        }
        LexUngetChar(doc, c2);
    }
    if (endOfInput && SettlesInOneRun(doc)) empty = SettleUnendedRawText(lexer, name, nameLength, isScript && state != ScriptData);
    if (empty) TruncateText(lexer, lexer->textStart);
    lexer->textEnd = lexer->textSize;
    if (endOfInput) ReportStructureWarning(doc, container, nullptr, 6);
    return CreateTextToken(doc);
}

}  // namespace

Node* ReadRawText(Document* doc, Node* container) {
    Lexer* lexer = doc->lexer;
    const bool hasSrc = NodeAttrByName(container, "src") != nullptr;
    const bool isScript = container->tag && container->tag->id == TagScript;
    const bool isServer = container->tag && container->tag->id == TagServer;
    // The string-literal and comment rules are the script language's, and a
    // server element written in it holds script as a script element does;
    // other raw-text elements (style) end at their end tag whatever precedes it.
    const bool scriptRules = (isScript || isServer) && IsJavaScriptContainer(container);
    // Content kept as written (template, and what a browser reads as raw
    // text) holds markup of its own:
    // the end tags in it are its own business, only the container's ends it.
    const bool keptAsWritten = ReadsMarkupAsText(doc, container);
    if (cfgBool(doc, OptBrowserRawText) && !keptAsWritten) return ReadBrowserRawText(doc, container, isScript);
    const char* name = container->elementName ? container->elementName : "";
    const size_t nameLength = std::strlen(name);

    SyncLexerPosition(doc, lexer);
    lexer->lastWasWhite = false;
    lexer->textStart = lexer->textEnd = lexer->textSize;
    ResetScriptScan(lexer);
    bool empty = true;
    int32_t nested = 0;
    RawPart part = RawBetween;
    uint32_t ltOffset = 0;    // the '<' of the tag being looked at
    uint32_t nameStart = 0;   // its name
    bool escaped = false;     // the end tag was written "<\/"
    bool endOfInput = true;
    ScriptLiteralScan checkpoint{};

    for (;;) {
        Char c = LexReadChar(doc);
        if (c == EndOfStream) break;
        uint32_t charStart = lexer->textSize;
        AppendTextChar(lexer, c);
        lexer->textEnd = lexer->textSize;

        if (part == RawStartTag) {
            if (IsLetterChar(c)) continue;
            if (NameMatches(lexer, nameStart, charStart - nameStart, name, nameLength)) ++nested;
            part = RawBetween;
        } else if (part == RawEndTag) {
            if (IsLetterChar(c)) continue;
            const bool equal =
                NameMatches(lexer, nameStart, charStart - nameStart, name, nameLength);
            if ((empty && !equal && !keptAsWritten) || (equal && nested <= 0)) {
                // The end tag is the parser's: give it back whole.
                LexUngetChar(doc, c);
                for (uint32_t i = charStart; i > nameStart; --i) {
                    LexUngetChar(doc, static_cast<uint8_t>(lexer->text[i - 1]));
                }
                LexUngetChar(doc, '/');
                LexUngetChar(doc, '<');
                TruncateText(lexer, ltOffset);
                lexer->textEnd = lexer->textSize;
                endOfInput = false;
                break;
            }
            if (equal) --nested;
            if (!escaped && !keptAsWritten) {
                LexerPositionScope at(lexer, StreamLine(doc), ColumnBack3(doc));
                if (scriptRules) {
                    ReportStructureWarning(doc, nullptr, nullptr, 88);
                    InsertTextByte(lexer, nameStart - 1, '\\');
                    lexer->scriptScan = checkpoint;
                    lexer->textEnd = lexer->textSize;
                    ++charStart;
                } else {
                    ReportStructureWarning(doc, nullptr, nullptr, 32);
                }
            }
            part = RawBetween;
        }

        // Between tags (also the character that ended a tag name).
        if (c != '<') {
            if (!IsWhiteChar(c)) empty = false;
            continue;
        }
        ltOffset = charStart;
        Char c2 = LexReadChar(doc);
        if (c2 == EndOfStream) break;
        if (IsLetterChar(c2)) {
            if (hasSrc && isScript && empty) {
                // An empty script with src: the raw text is over, the tag is
                // read as markup.
                TruncateText(lexer, lexer->textStart);
                lexer->textEnd = lexer->textSize;
                LexUngetChar(doc, c2);
                LexUngetChar(doc, '<');
                return nullptr;
            }
            AppendTextChar(lexer, c2);
            lexer->textEnd = lexer->textSize;
            empty = false;
            if (scriptRules && !LiteralAtMarkup(doc, ltOffset, &checkpoint)) {
                part = RawStartTag;
                nameStart = lexer->textSize - 1;
            }
            continue;
        }
        if (c2 == '/') {
            AppendTextChar(lexer, c2);
            lexer->textEnd = lexer->textSize;
            Char c3 = LexReadChar(doc);
            LexUngetChar(doc, c3);
            if (!IsLetterChar(c3)) continue;
            if (scriptRules && LiteralAtMarkup(doc, ltOffset, &checkpoint)) {
                if ((BestMatchingVersion(doc) & (VersXHTML10Strict | VersXHTML10Loose)) == 0) {
                    LexerPositionScope at(lexer, StreamLine(doc), ColumnBack3(doc));
                    ReportStructureWarning(doc, nullptr, nullptr, 88);
                    InsertTextByte(lexer, lexer->textSize - 1, '\\');
                    lexer->scriptScan = checkpoint;
                    lexer->textEnd = lexer->textSize;
                }
                continue;  // kept as text
            }
            part = RawEndTag;
            nameStart = lexer->textSize;
            escaped = false;
            continue;
        }
        if (c2 == '\\') {
            AppendTextChar(lexer, c2);
            lexer->textEnd = lexer->textSize;
            Char c3 = LexReadChar(doc);
            if (c3 != '/') {
                LexUngetChar(doc, c3);
                continue;
            }
            AppendTextChar(lexer, c3);
            lexer->textEnd = lexer->textSize;
            Char c4 = LexReadChar(doc);
            LexUngetChar(doc, c4);
            if (IsLetterChar(c4) && scriptRules && !LiteralAtMarkup(doc, ltOffset, &checkpoint)) {
                part = RawEndTag;
                nameStart = lexer->textSize;
                escaped = true;
            }
            continue;
        }
        LexUngetChar(doc, c2);
    }

    if (empty) {
        TruncateText(lexer, lexer->textStart);
        lexer->textEnd = lexer->textStart;
    } else {
        lexer->textEnd = lexer->textSize;
    }
    if (endOfInput) ReportStructureWarning(doc, container, nullptr, 6);
    return CreateTextToken(doc);
}

}  // namespace plume
