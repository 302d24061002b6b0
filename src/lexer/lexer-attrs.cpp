// Attribute lists of start tags (and the pseudo-attributes of an XML
// declaration): names, values with their quote and white-space repairs,
// server-script values and blocks standing where attributes would stand.
#include <cassert>
#include <cstring>
#include "dict/attrs.h"
#include "io/buffio.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer-scan.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "io/streamio.h"
#include "base/strings.h"

namespace plume {

bool IsValidAttributeName(const char* name) {
    if (name == nullptr) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(name);
    if (!IsLetterChar(*p)) return false;
    for (++p; *p; ++p) {
        if (!IsNameCharacter(*p)) return false;
    }
    return true;
}

namespace {

// A browser takes any run of name characters as an attribute name, one
// starting with a digit too ("123"); HTML output writes it back as read,
// where XML output could not.
bool IsHtml5OnlyName(Document* doc, const char* name) {
    if (!*name || !Html5Profile(doc) || cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputXml)) return false;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(name); *p; ++p)
        if (!IsNameCharacter(*p)) return false;
    return true;
}

}  // namespace

bool AtEndOfInput(Document* doc) {
    assert(doc->docIn != nullptr && "doc->docIn != NULL");
    if (doc->lexer && doc->lexer->textOverflow) return true;
    StreamIn* in = doc->docIn;
    // Bytes left in place where the stream last found them: not at the end.
    if (in->plainKind == PlainMapped) {
        const auto* m = static_cast<const MappedSource*>(in->plainData);
        if (m->cursor < m->end) return false;
    }
    if (in->hasPushed || in->tabSpaces > 0 || in->byteBackCount > 0 || in->hasPendingRaw) {
        return false;
    }
    // Bytes left in the mapped window: not at the end, without the call.
    if (in->source.getByte == MappedSourceGetByte) {
        const auto* m = static_cast<const MappedSource*>(in->source.data);
        if (m->view != nullptr && m->cursor < m->end) return false;
    }
    return SourceAtEnd(&in->source);
}

namespace {

bool IsQuote(Char c) { return c == '"' || c == '\''; }

void ReportForToken(Document* doc, uint32_t code) {
    ReportAttributeProblem(doc, doc->lexer->token, nullptr, code);
}

// Copies [start, textSize) out of the buffer and removes it; null when empty.
char* TakeText(Document* doc, uint32_t start) {
    Lexer* lexer = doc->lexer;
    char* text = nullptr;
    if (lexer->textSize > start) text = DupTextBytes(doc, lexer->text + start, lexer->textSize - start);
    TruncateText(lexer, start);
    return text;
}

bool KeepsOuterWhite(const char* name) {
    // Asked for every value: the first letter picks the one name to compare.
    switch (ScanLower[static_cast<uint8_t>(name[0])]) {
        case 'a': return CompareTextNoCase(name, "alt") == 0;
        case 't': return CompareTextNoCase(name, "title") == 0;
        case 'v': return CompareTextNoCase(name, "value") == 0;
        case 'p': return CompareTextNoCase(name, "prompt") == 0;
        default: return false;
    }
}

// Appends the plain bytes of a value from `p` in the open window `w` on, as
// the character loop of ReadValue would, up to the first byte that needs
// that loop: a reference, a backslash, anything not printable ASCII, in
// quotes a space that the repair drops with a report, or the end of the
// value; then takes the bytes of the window up to there (those before `p`
// included). True when the value ended there: at its closing quote or, for
// a bare value, at a space (both read) or a '>' (left for the tag).
// `delimiter` is the quote, 0 for a bare value.
bool RunValueFrom(Document* doc, const ScanWindow& w, const uint8_t* p, Char delimiter, bool collapse,
                  bool urlAttribute, bool foldCase, uint32_t start) {
    Lexer* lexer = doc->lexer;
    const uint32_t room = ScanTextRoom(lexer);
    if (room == 0) {
        TakeScannedBytes(doc, w, p);
        return false;
    }
    const uint8_t bits = delimiter == '"'    ? ScanValueDouble
                         : delimiter == '\'' ? ScanValueSingle
                                             : ScanValueBare;
    char* const base = lexer->text;
    char* out = base + lexer->textSize;
    // Each byte adds at most one to the text: within `room` bytes of input
    // the text cannot run out of room.
    const uint8_t* const end = static_cast<size_t>(w.end - p) > room ? p + room : w.end;
    const bool blocks = delimiter != 0 && !foldCase;
    bool ended = false;
    for (;;) {
        if (blocks) p = CopyQuotedBlocks(p, end, out, static_cast<uint8_t>(delimiter));
        if (p == end) break;
        const uint8_t b = *p;
        if ((ScanClasses[b] & bits) != 0) {
            *out++ = static_cast<char>(foldCase ? ScanLower[b] : b);
            ++p;
            continue;
        }
        if (b == ' ' && delimiter != 0) {
            // Inside quotes the repair keeps one space of a run.
            if (collapse && out > base + start && out[-1] == ' ') {
                if (urlAttribute) break;  // reported by the character loop
            } else {
                *out++ = ' ';
            }
            ++p;
            continue;
        }
        if (delimiter != 0 ? b == delimiter : b == ' ') {
            ++p;
            ended = true;
        } else if (delimiter == 0 && b == '>') {
            ended = true;
        }
        break;
    }
    lexer->textSize = static_cast<uint32_t>(out - base);
    base[lexer->textSize] = 0;
    TakeScannedBytes(doc, w, p);
    return ended;
}

// RunValueFrom at the read position, in a window opened for it.
bool TakeValueRun(Document* doc, Char delimiter, bool collapse, bool urlAttribute, bool foldCase,
                  uint32_t start) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return false;
    return RunValueFrom(doc, w, w.next, delimiter, collapse, urlAttribute, foldCase, start);
}

// Bytes looked at in a window but not taken yet, handed from one step of
// the attribute list to the next (the end of a name to the start of its
// value) so that both are taken at once. Nothing may read the stream while
// bytes are held: the holder takes them or hands them on.
struct HeldBytes {
    ScanWindow w{nullptr, nullptr};
    const uint8_t* at = nullptr;  // the first byte not looked at
};

// How far the plain-byte start of ParseAttributeName got.
enum NameStart {
    NameNotBegun,  // nothing but spaces taken: the character loops go on
    NameBegun,     // a name begun in the text: its loop goes on
    NameDone,      // a whole name in the text, ended as its loop would end it
    NameTagEnd,    // the '>' that ends the tag, read
};

// The common start of an attribute in one pass over the plain bytes: the
// spaces before it (the character loop skips them), a '>' ending the tag,
// or a name of plain bytes with what ends it: a space (read), or a '=', '>'
// or '<' (left unread where the loop reads and gives it back).
// On NameDone with `hold` given, the bytes stay held there instead of taken.
NameStart TakeNameStart(Document* doc, bool xml, uint32_t* start, HeldBytes* hold) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return NameNotBegun;
    const uint8_t* p = w.next;
    while (p < w.end && *p == ' ') ++p;
    NameStart result = NameNotBegun;
    Lexer* lexer = doc->lexer;
    const uint32_t room = ScanTextRoom(lexer);
    if (p < w.end && *p == '>') {
        ++p;
        result = NameTagEnd;
    } else if (p < w.end && (ScanClasses[*p] & ScanAttrName) != 0 && room > 0) {
        // ('/' is of no run: it starts a name only after the look for "/>".)
        const uint8_t* end = static_cast<size_t>(w.end - p) > room ? p + room : w.end;
        *start = lexer->textSize;
        char* out = lexer->text + lexer->textSize;
        p = AppendRun(xml ? ScanAttrNameMaps.keep : ScanAttrNameMaps.fold, p, end, out);
        lexer->textSize = static_cast<uint32_t>(out - lexer->text);
        lexer->text[lexer->textSize] = 0;
        result = NameBegun;
        if (p < end) {  // stopped at a byte of another class
            if (*p == ' ') {
                ++p;
                result = NameDone;
            } else if (*p == '=' || *p == '>' || *p == '<') {
                result = NameDone;
            }
        }
    }
    if (result == NameDone && hold != nullptr) {
        hold->w = w;
        hold->at = p;
    } else {
        TakeScannedBytes(doc, w, p);
    }
    return result;
}

// How far the plain-byte start of ReadValue got.
enum ValueStart {
    ValueNotBegun,     // nothing but spaces taken
    ValueAfterEquals,  // the '=' and the spaces after it taken
    ValueQuoted,       // up to and with the opening quote, the window left open
    ValueAbsent,       // no '=' or quote follows: the byte is left unread
};

// The common start of a value in one pass over the plain bytes: spaces, the
// '=', spaces, the opening quote. On ValueQuoted the bytes are not taken
// yet: `w` and `after` hand the open window to the value's first run
// (RunValueFrom), which takes them with its own; nothing may read the
// stream in between.
ValueStart TakeValueStart(Document* doc, Char* delimiter, ScanWindow* open, const uint8_t** after,
                          const HeldBytes& held) {
    // Bytes held from the name go on in their window.
    const ScanWindow w = held.w.next != nullptr ? held.w : OpenScanWindow(doc);
    if (w.next == nullptr) return ValueNotBegun;
    const uint8_t* p = held.w.next != nullptr ? held.at : w.next;
    while (p < w.end && *p == ' ') ++p;
    ValueStart result = ValueNotBegun;
    if (p < w.end) {
        const uint8_t b = *p;
        if (b == '=') {
            ++p;
            result = ValueAfterEquals;
            while (p < w.end && *p == ' ') ++p;
            if (p < w.end && IsQuote(*p)) {
                *delimiter = *p++;
                result = ValueQuoted;
            }
        } else if (IsQuote(b)) {
            *delimiter = b;
            ++p;
            result = ValueQuoted;
        } else if (b > 0x20 && b < 0x7F) {
            // The character loop would read it and give it back.
            result = ValueAbsent;
        }
    }
    if (result == ValueQuoted) {
        *open = w;
        *after = p;
    } else {
        TakeScannedBytes(doc, w, p);
    }
    return result;
}

}  // namespace

Node* ParseAttributeServerBlock(Document* doc, Char kind) {
    Lexer* lexer = doc->lexer;
    lexer->textStart = lexer->textSize;
    for (;;) {
        Char c = LexReadChar(doc);
        if (c == EndOfStream) break;
        AppendTextChar(lexer, c);
        if (c == '>' && lexer->textSize - lexer->textStart >= 2 &&
            static_cast<uint8_t>(lexer->text[lexer->textSize - 2]) == kind) {
            TruncateText(lexer, lexer->textSize - 2);
            break;
        }
    }
    lexer->textEnd = lexer->textSize;
    Node* node = nullptr;
    if (lexer->textEnd > lexer->textStart) {
        node = CreateMarkupToken(doc, kind == '%' ? AspTag : PhpTag);
    }
    // The block's text stays below the start of whatever is read next.
    lexer->textStart = lexer->textEnd;
    return node;
}

namespace {

// ParseAttributeName from where TakeNameStart left it (NameNotBegun or
// NameBegun) on, character by character. Out of line: most names are done
// by TakeNameStart alone.
[[gnu::noinline]] char* ReadNameSlowly(Document* doc, bool xml, NameStart begun, uint32_t start,
                                       bool* isEmpty, Node** asp, Node** php) {
    Lexer* lexer = doc->lexer;
    Char c = EndOfStream;
    if (begun == NameBegun) c = LexReadChar(doc);
    for (; begun == NameNotBegun;) {
        c = LexReadChar(doc);
        if (c == '/') {
            Char c2 = LexReadChar(doc);
            if (c2 == '>') {
                *isEmpty = true;
                return nullptr;
            }
            LexUngetChar(doc, c2);
            break;  // the name starts with the '/'
        }
        if (c == '>') return nullptr;
        if (c == '<') {
            Char c2 = LexReadChar(doc);
            if (c2 == '%') {
                *asp = ParseAttributeServerBlock(doc, '%');
                return nullptr;
            }
            if (c2 == '?') {
                *php = ParseAttributeServerBlock(doc, '?');
                return nullptr;
            }
            // The missing '>' is supplied: the tag ends here and the '<'
            // starts the next token.
            LexUngetChar(doc, c2);
            LexUngetChar(doc, '<');
            ReportForToken(doc, 52);
            return nullptr;
        }
        if (c == '=') {
            ReportForToken(doc, 69);
            continue;
        }
        if (IsQuote(c)) {
            ReportForToken(doc, 58);
            continue;
        }
        if (c == EndOfStream) {
            ReportForToken(doc, 75);
            return nullptr;
        }
        if (IsWhiteChar(c)) continue;
        break;
    }
    if (begun == NameNotBegun) start = lexer->textSize;

    for (;;) {
        if (c == '=' || c == '>' || c == '<' || c == EndOfStream) {
            LexUngetChar(doc, c);
            break;
        }
        if (IsWhiteChar(c)) break;
        if (c == '/') {
            // "/>" ends the tag, not the name: <input checked/> keeps its
            // "checked", and the next look for a name finds the "/>".
            const Char next = LexReadChar(doc);
            LexUngetChar(doc, next);
            if (next == '>') {
                LexUngetChar(doc, c);
                break;
            }
        }
        if (IsQuote(c) && lexer->textSize > start && lexer->text[lexer->textSize - 1] == '-') {
            TruncateText(lexer, lexer->textSize - 1);
            LexUngetChar(doc, c);
            break;
        }
        AppendTextChar(lexer, xml ? c : ScanFoldChar(c));
        // The rest of a plain name in one run; a '=', '>' or '<' after it is
        // left unread instead of read and given back, a space after it is
        // read with it.
        const ScanStop stop = TakeScanRun(doc, xml ? ScanAttrNameMaps.keep : ScanAttrNameMaps.fold,
                                          [](uint8_t b) { return b == ' '; });
        if (stop.taken) break;  // the space after the name, read
        if (stop.byte == '=' || stop.byte == '>' || stop.byte == '<') break;
        c = LexReadChar(doc);
    }
    return TakeText(doc, start);
}

// ParseAttributeName; a name ended by the plain-byte start may leave its
// bytes held in `hold` for the value (ReadValue).
char* ReadName(Document* doc, bool* isEmpty, Node** asp, Node** php, HeldBytes* hold) {
    const bool xml = cfgBool(doc, OptInputXml);
    *asp = nullptr;
    *php = nullptr;
    uint32_t start = 0;
    const NameStart begun = TakeNameStart(doc, xml, &start, hold);
    if (begun == NameTagEnd) return nullptr;
    if (begun == NameDone) return TakeText(doc, start);  // (reads no stream)
    return ReadNameSlowly(doc, xml, begun, start, isEmpty, asp, php);
}

}  // namespace

char* ParseAttributeName(Document* doc, bool* isEmpty, Node** asp, Node** php) {
    return ReadName(doc, isEmpty, asp, php, nullptr);
}

Char ParseServerValue(Document* doc) {
    Lexer* lexer = doc->lexer;
    Char answer = '"';
    Char c = LexReadChar(doc);
    if (c == EndOfStream) return answer;
    AppendTextChar(lexer, c);
    const bool rule = c == '%' || c == '?' || c == '@';
    for (;;) {
        c = LexReadChar(doc);
        if (c == EndOfStream) break;
        if (c == '>') {
            if (rule) {
                AppendTextChar(lexer, c);
            } else {
                LexUngetChar(doc, c);
            }
            break;
        }
        if (IsWhiteChar(c) && !rule) break;
        AppendTextChar(lexer, c);
        if (IsQuote(c)) {
            const Char quote = c;
            if (quote == '"') answer = '\'';
            for (;;) {
                c = LexReadChar(doc);
                if (c == EndOfStream) {
                    ReportForToken(doc, 75);
                    return 0;
                }
                if (c == '>') {
                    LexUngetChar(doc, c);
                    ReportForToken(doc, 52);
                    return 0;
                }
                AppendTextChar(lexer, c);
                if (c == quote) break;
            }
        }
    }
    return answer;
}

namespace {

// ParseAttributeValue; also hands out the dictionary entry of the name when
// it was looked up (for a quoted or bare value), so that the attribute list
// need not look the same name up again. Bytes `held` by ReadName are taken
// with the value's.
// `instruction`: the value stands in a processing instruction, where a bare
// value ends before the "?>" that closes it.
char* ReadValue(Document* doc, const char* name, bool foldCase, bool* isEmpty, Char* quote,
                const AttrDef** def, bool* looked, const HeldBytes& held,
                bool instruction = false) {
    Lexer* lexer = doc->lexer;
    const bool repair = !cfgBool(doc, OptLiteralAttributes) && !lexer->foreign;
    // A browser keeps every white-space character of a value in the tree
    // (a title's line break shows in its tooltip, a run of spaces in a
    // link's address is part of it): so does a repair of the browser's tree.
    const bool collapse = repair && !BrowserTree(doc);
    *quote = '"';

    Char c;
    Char delimiter = 0;
    ScanWindow open{nullptr, nullptr};
    const uint8_t* after = nullptr;
    const ValueStart begun = TakeValueStart(doc, &delimiter, &open, &after, held);
    if (begun == ValueAbsent) return nullptr;
    bool equals = begun == ValueAfterEquals;
    if (begun == ValueNotBegun) {
        do {
            c = LexReadChar(doc);
        } while (IsWhiteChar(c));
        if (c == '=') {
            equals = true;
        } else if (IsQuote(c)) {
            // A quote right after the name: the '=' is missing.
            delimiter = c;
        } else {
            LexUngetChar(doc, c);
            return nullptr;
        }
    }
    if (equals) {
        do {
            c = LexReadChar(doc);
        } while (IsWhiteChar(c));
        if (IsQuote(c)) {
            delimiter = c;
        } else if (c == '<') {
            const uint32_t start = lexer->textSize;
            AppendTextChar(lexer, c);
            *quote = ParseServerValue(doc);
            return TakeText(doc, start);
        } else {
            LexUngetChar(doc, c);
        }
    }

    const AttrDef* entry = LookupAttribute(doc, name);
    *def = entry;
    *looked = true;
    const bool urlAttribute = entry != nullptr && entry->valueCheck == CheckUrlValue;
    const uint32_t start = lexer->textSize;
    uint32_t suspicious = 0;  // line feeds, '<' and '>' inside the quotes
    bool sawGreater = false;
    for (;;) {
        if (open.next != nullptr) {
            // The window the quote was found in goes on with the value.
            const ScanWindow w = open;
            open.next = nullptr;
            if (RunValueFrom(doc, w, after, delimiter, collapse, urlAttribute, foldCase, start)) break;
        } else if ((delimiter != 0 || !instruction) &&
                   TakeValueRun(doc, delimiter, collapse, urlAttribute, foldCase, start)) {
            // A bare value in an instruction is read a character at a
            // time: the run would take the '?' of its end.
            break;
        }
        c = LexReadChar(doc);
        if (c == EndOfStream) {
            ReportForToken(doc, 75);
            break;
        }
        if (delimiter == 0) {
            if (c == '>') {
                LexUngetChar(doc, c);
                break;
            }
            if (c == '<') {
                LexUngetChar(doc, '<');
                LexUngetChar(doc, '>');
                ReportForToken(doc, 52);
                break;
            }
            if (IsQuote(c)) {
                ReportForToken(doc, 58);
                Char next = LexReadChar(doc);
                LexUngetChar(doc, next);
                AppendTextChar(lexer, c);
                if (next == '>') break;
                continue;
            }
            if (c == '/') {
                Char next = LexReadChar(doc);
                // As browsers read it, a bare value takes the slash:
                // "cx=12/>" is cx="12/", no empty tag; so it is read in
                // foreign content and in a repair of the browser's tree.
                if (next == '>' && !urlAttribute && !lexer->foreign && !BrowserTree(doc)) {
                    LexUngetChar(doc, next);
                    *isEmpty = true;
                    break;
                }
                LexUngetChar(doc, next);
                AppendTextChar(lexer, c);
                continue;
            }
            if (IsWhiteChar(c)) break;
            if (c == '?' && instruction) {
                Char next = LexReadChar(doc);
                LexUngetChar(doc, next);
                if (next == '>') {
                    LexUngetChar(doc, c);
                    break;
                }
            }
        } else {
            if (c == delimiter) break;
            if (c == '\n' || c == '<' || c == '>') {
                ++suspicious;
                if (c == '>') sawGreater = true;
            }
        }

        if (c == '&') {
            const uint32_t entity = lexer->textSize;
            AppendTextChar(lexer, c);
            ReadEntityReference(doc, LexModeSkipSpace, true);
            if (collapse) {
                for (uint32_t i = entity; i < lexer->textSize; ++i) {
                    if (lexer->text[i] == '\n') lexer->text[i] = ' ';
                }
            }
            continue;
        }
        if (c == '\\') {
            Char next = LexReadChar(doc);
            if (next == '\n') {
                AppendTextChar(lexer, next);  // a script line continuation
                continue;
            }
            LexUngetChar(doc, next);
            AppendTextChar(lexer, c);
            continue;
        }
        if (IsWhiteChar(c)) {
            if (collapse) {
                if (c == '\n' && urlAttribute) {
                    ReportForToken(doc, 65);
                    continue;
                }
                if (lexer->textSize > start && lexer->text[lexer->textSize - 1] == ' ') {
                    if (urlAttribute) ReportForToken(doc, 87);
                    continue;
                }
                c = ' ';
            }
            AppendTextChar(lexer, c);
            continue;
        }
        AppendTextChar(lexer, foldCase ? ScanFoldChar(c) : c);
    }

    const char* value = lexer->text ? lexer->text + start : "";
    if (suspicious > 10 && sawGreater && repair) {
        const bool scriptValue =
            IsScriptAttributeName(doc, name) ||
            (urlAttribute && lexer->textSize - start >= 11 &&
             CompareTextNoCaseN(value, "javascript:", 11) == 0) ||
            (lexer->textSize - start >= 5 && std::strncmp(value, "<xml ", 5) == 0);
        if (!scriptValue) ReportStructureError(doc, nullptr, doc->lexer->token, 16);
    }

    char* result = nullptr;
    if (lexer->textSize > start || delimiter != 0) {
        uint32_t first = start;
        uint32_t end = lexer->textSize;
        // A browser keeps the white space around a value; so may the
        // repair (KeepsValuesAsWritten).
        if (collapse && !KeepsOuterWhite(name) && !KeepsValuesAsWritten(doc)) {
            while (end > first && IsWhiteChar(static_cast<uint8_t>(lexer->text[end - 1]))) --end;
            while (first < end && IsWhiteChar(static_cast<uint8_t>(lexer->text[first]))) ++first;
        }
        // A quoted empty value is an empty text, not an absent one: alt=""
        // says the image needs no alternative text (DupTextBytes gives
        // absent for a length of 0).
        result = end > first ? DupTextBytes(doc, lexer->text + first, end - first) : DupText(doc, "");
    }
    TruncateText(lexer, start);
    if (delimiter != 0) *quote = delimiter;
    return result;
}

}  // namespace

char* ParseAttributeValue(Document* doc, const char* name, bool foldCase, bool* isEmpty,
                          Char* quote) {
    const AttrDef* def = nullptr;
    bool looked = false;
    return ReadValue(doc, name, foldCase, isEmpty, quote, &def, &looked, HeldBytes{});
}

char* ParseInstructionValue(Document* doc, const char* name, bool foldCase, bool* isEmpty,
                            Char* quote) {
    const AttrDef* def = nullptr;
    bool looked = false;
    return ReadValue(doc, name, foldCase, isEmpty, quote, &def, &looked, HeldBytes{}, true);
}

AttrValue* ParseAttributes(Document* doc, bool* isEmpty) {
    const bool xml = cfgBool(doc, OptInputXml);
    AttrValue* list = nullptr;
    AttrValue* last = nullptr;
    *isEmpty = false;
    while (!AtEndOfInput(doc)) {
        Node* asp = nullptr;
        Node* php = nullptr;
        HeldBytes held;
        char* name = ReadName(doc, isEmpty, &asp, &php, &held);
        if (name == nullptr) {
            if (held.w.next != nullptr) TakeScannedBytes(doc, held.w, held.at);
            if (asp == nullptr && php == nullptr) break;
            AttrValue* holder = CreateAttribute(doc);
            holder->aspNode = asp;
            holder->phpNode = php;
            last = AppendAttributeToList(&list, holder, last);
            continue;
        }
        Char quote = '"';
        const AttrDef* def = nullptr;
        bool looked = false;
        char* value = ReadValue(doc, name, false, isEmpty, &quote, &def, &looked, held);
        AttrValue* attr = CreateAttribute(doc);
        attr->name = name;
        attr->value = value;
        attr->quote = quote;
        const bool valid = xml ? IsValidXmlId(name) : IsValidAttributeName(name) || IsHtml5OnlyName(doc, name);
        if (valid) {
            attr->def = looked ? def : FindAttrDef(doc, attr);
            last = AppendAttributeToList(&list, attr, last);
            continue;
        }
        size_t length = std::strlen(name);
        uint32_t code = length > 0 && name[length - 1] == '"' ? 59 : value ? 72 : 50;
        ReportAttributeProblem(doc, doc->lexer->token, attr, code);
        ReleaseAttribute(doc, attr);
    }
    return list;
}

}  // namespace plume
