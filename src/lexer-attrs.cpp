// Attribute lists of start tags (and the pseudo-attributes of an XML
// declaration): names, values with their quote and white-space repairs,
// server-script values and blocks standing where attributes would stand.
#include <cassert>
#include <cstring>
#include "attrs.h"
#include "buffio.h"
#include "config.h"
#include "document.h"
#include "lexer-scan.h"
#include "lexer.h"
#include "localize.h"
#include "node.h"
#include "streamio.h"
#include "strings.h"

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

bool AtEndOfInput(Document* doc) {
    assert(doc->docIn != nullptr && "doc->docIn != NULL");
    if (doc->lexer && doc->lexer->textOverflow) return true;
    StreamIn* in = doc->docIn;
    if (in->hasPushed || in->tabSpaces > 0 || in->byteBackCount > 0 || in->hasPendingRaw) {
        return false;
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
    if (lexer->textSize > start) text = DupTextN(doc, lexer->text + start, lexer->textSize - start);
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

// Appends and takes the plain bytes of a value at the read position, as the
// character loop of ReadValue would, up to the first byte that needs that
// loop: a reference, a backslash, anything not printable ASCII, in quotes a
// space that the repair drops with a report, or the end of the value. True
// when the value ended there: at its closing quote or, for a bare value, at
// a space (both read) or a '>' (left for the tag). `delimiter` is the
// quote, 0 for a bare value.
bool TakeValueRun(Document* doc, Char delimiter, bool repair, bool urlAttribute, bool foldCase,
                  uint32_t start) {
    const ScanWindow w = OpenScanWindow(doc);
    if (w.next == nullptr) return false;
    Lexer* lexer = doc->lexer;
    const uint32_t room = ScanTextRoom(lexer);
    if (room == 0) return false;
    const uint8_t bits = delimiter == '"'    ? ScanValueDouble
                         : delimiter == '\'' ? ScanValueSingle
                                             : ScanValueBare;
    char* const base = lexer->text;
    char* out = base + lexer->textSize;
    char* const limit = out + room;
    const uint8_t* p = w.next;
    bool ended = false;
    for (; p < w.end; ++p) {
        const uint8_t b = *p;
        if ((ScanClasses[b] & bits) != 0) {
            if (out == limit) break;
            *out++ = static_cast<char>(foldCase ? ScanLower[b] : b);
            continue;
        }
        if (b == ' ' && delimiter != 0) {
            // Inside quotes the repair keeps one space of a run.
            if (repair && out > base + start && out[-1] == ' ') {
                if (urlAttribute) break;  // reported by the character loop
                continue;
            }
            if (out == limit) break;
            *out++ = ' ';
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

char* ParseAttributeName(Document* doc, bool* isEmpty, Node** asp, Node** php) {
    Lexer* lexer = doc->lexer;
    const bool xml = cfgBool(doc, OptInputXml);
    *asp = nullptr;
    *php = nullptr;
    Char c;
    for (;;) {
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

    const uint32_t start = lexer->textSize;
    for (;;) {
        if (c == '=' || c == '>' || c == '<' || c == EndOfStream) {
            LexUngetChar(doc, c);
            break;
        }
        if (IsWhiteChar(c)) break;
        if (IsQuote(c) && lexer->textSize > start && lexer->text[lexer->textSize - 1] == '-') {
            TruncateText(lexer, lexer->textSize - 1);
            LexUngetChar(doc, c);
            break;
        }
        AppendTextChar(lexer, xml ? c : ScanFoldChar(c));
        // The rest of a plain name in one run; a '=', '>' or '<' after it is
        // left unread instead of read and given back, a space after it is
        // read with it.
        const ScanStop stop = TakeScanRun(doc, ScanAttrName, xml ? nullptr : ScanLower.data(),
                                          [](uint8_t b) { return b == ' '; });
        if (stop.taken) break;  // the space after the name, read
        if (stop.byte == '=' || stop.byte == '>' || stop.byte == '<') break;
        c = LexReadChar(doc);
    }
    return TakeText(doc, start);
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
// need not look the same name up again.
char* ReadValue(Document* doc, const char* name, bool foldCase, bool* isEmpty, Char* quote,
                const AttrDef** def, bool* looked) {
    Lexer* lexer = doc->lexer;
    const bool repair = !cfgBool(doc, OptLiteralAttributes);
    *quote = '"';

    Char c;
    do {
        c = LexReadChar(doc);
    } while (IsWhiteChar(c));
    Char delimiter = 0;
    if (c == '=') {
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
    } else if (IsQuote(c)) {
        // A quote right after the name: the '=' is missing.
        delimiter = c;
    } else {
        LexUngetChar(doc, c);
        return nullptr;
    }

    const AttrDef* entry = LookupAttribute(doc, name);
    *def = entry;
    *looked = true;
    const bool urlAttribute = entry != nullptr && entry->valueCheck == CheckUrlValue;
    const uint32_t start = lexer->textSize;
    uint32_t suspicious = 0;  // line feeds, '<' and '>' inside the quotes
    bool sawGreater = false;
    for (;;) {
        if (TakeValueRun(doc, delimiter, repair, urlAttribute, foldCase, start)) break;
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
                if (next == '>' && !urlAttribute) {
                    LexUngetChar(doc, next);
                    *isEmpty = true;
                    break;
                }
                LexUngetChar(doc, next);
                AppendTextChar(lexer, c);
                continue;
            }
            if (IsWhiteChar(c)) break;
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
            ReadEntityReference(doc, LexModeSkipSpace);
            if (repair) {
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
            if (repair) {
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
        if (repair && !KeepsOuterWhite(name)) {
            while (end > first && IsWhiteChar(static_cast<uint8_t>(lexer->text[end - 1]))) --end;
            while (first < end && IsWhiteChar(static_cast<uint8_t>(lexer->text[first]))) ++first;
        }
        // A quoted empty value is an empty text, not an absent one: alt=""
        // says the image needs no alternative text (DupTextN gives absent
        // for a length of 0).
        result = end > first ? DupTextN(doc, lexer->text + first, end - first) : DupText(doc, "");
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
    return ReadValue(doc, name, foldCase, isEmpty, quote, &def, &looked);
}

AttrValue* ParseAttributes(Document* doc, bool* isEmpty) {
    const bool xml = cfgBool(doc, OptInputXml);
    AttrValue* list = nullptr;
    AttrValue* last = nullptr;
    *isEmpty = false;
    while (!AtEndOfInput(doc)) {
        Node* asp = nullptr;
        Node* php = nullptr;
        char* name = ParseAttributeName(doc, isEmpty, &asp, &php);
        if (name == nullptr) {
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
        char* value = ReadValue(doc, name, false, isEmpty, &quote, &def, &looked);
        AttrValue* attr = CreateAttribute(doc);
        attr->name = name;
        attr->value = value;
        attr->quote = quote;
        const bool valid = xml ? IsValidXmlId(name) : IsValidAttributeName(name);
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
