// Entity and numeric character references in text and attribute values.
#include <cstring>
#include "config/config.h"
#include "base/document.h"
#include "dict/entities.h"
#include "lexer/lexer-scan.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "io/streamio.h"

namespace plume {

namespace {

enum ReferenceKind { NamedReference, DecimalReference, HexReference };

bool FitsReference(ReferenceKind kind, Char c) {
    switch (kind) {
        case NamedReference: return IsNameCharacter(c);
        case DecimalReference: return IsDigitChar(c);
        case HexReference: return IsHexDigit(c);
    }
    return false;
}

}  // namespace

void ReadEntityReference(Document* doc, LexMode mode, bool inAttributeValue) {
    Lexer* lexer = doc->lexer;
    const bool xml = cfgBool(doc, OptInputXml);
    const uint32_t start = lexer->textSize - 1;  // the '&'
    const uint32_t line = StreamLine(doc);
    const uint32_t column = StreamColumn(doc) > 1 ? StreamColumn(doc) - 1 : 1;

    ReferenceKind kind = NamedReference;
    uint32_t read = 0;      // characters after the '&'
    uint32_t digits = 0;
    bool semicolon = false;
    Char following = EndOfStream;  // the character after the reference, left unread
    for (;;) {
        if (kind == NamedReference) {
            // The name characters of a named reference in one run, with the
            // ';' that ends it; any other plain byte after them ends the
            // reference unread (the loop reads it and gives it back), except
            // a '#' right after the '&'.
            const uint32_t before = lexer->textSize;
            const ScanStop stop = TakeScanRun(doc, ScanTagNameMaps.keep, [](uint8_t b) { return b == ';'; });
            read += lexer->textSize - before;
            if (stop.taken) {
                semicolon = true;
                break;
            }
            if (stop.byte >= 0 && (stop.byte != '#' || read > 0)) {
                following = static_cast<Char>(stop.byte);
                break;
            }
        }
        Char c = LexReadChar(doc);
        if (c == ';') {
            semicolon = true;
            break;
        }
        if (read == 0 && c == '#') {
            const uint32_t encoding = cfg(doc, OptInputEncoding);
            if (cfgBool(doc, OptNcr) && encoding != static_cast<uint32_t>(EncBig5) &&
                encoding != static_cast<uint32_t>(EncShiftjis)) {
                AppendTextChar(lexer, c);
                kind = DecimalReference;
                ++read;
                continue;
            }
            // Not a reference: the '&' stays as text.
            LexUngetChar(doc, c);
            return;
        }
        if (read == 1 && kind == DecimalReference && (c == 'x' || (c == 'X' && !xml))) {
            AppendTextChar(lexer, c);
            kind = HexReference;
            ++read;
            continue;
        }
        if (!FitsReference(kind, c)) {
            LexUngetChar(doc, c);
            following = c;
            break;
        }
        AppendTextChar(lexer, c);
        ++read;
        if (kind != NamedReference) ++digits;
    }

    const char* reference = lexer->text + start;
    if (reference[1] == 'a' && std::strcmp(reference, "&apos") == 0 && !cfgBool(doc, OptOutputXml) &&
        !cfgBool(doc, OptOutputXhtml) && !lexer->isXhtml) {
        ReportReferenceProblem(doc, 5, reference, 0);
    }

    Char code = 0;
    Char second = 0;  // the second character of a two-character name
    uint32_t versions = 0;
    bool found = FindEntityInfo(reference, xml, &code, &versions);
    if (kind == NamedReference && !xml && Html5Profile(doc)) {
        // An HTML5 page knows the longer list of names, which holds every
        // older one; where the two differ (lang, rang) its character wins.
        // Of the names the older list lacks, only the legacy ones may stand
        // without the ';'.
        //
        // In an attribute value a name without ';' before '=' is the name
        // of a query parameter (href="?a=1&copy=2"), not a reference.
        const Html5EntityDef* entity = FindHtml5Entity(reference + 1);
        if (!semicolon && inAttributeValue && following == '=') {
            found = false;
            code = 0;
        } else if (entity && (found || semicolon || entity->legacy)) {
            versions = (found ? versions : 0) | VersHTML5;
            found = true;
            code = entity->code;
            second = entity->second;
        }
    }
    // A numeric reference without digits, of 0, or beyond the last code
    // point (including one too large for 32 bits) names no character.
    if (kind != NamedReference && (digits == 0 || code == 0 || code > 0x10FFFF)) {
        found = false;
        code = 0;
    }
    const bool windows1252 = code >= 128 && code <= 159;

    if (found && !windows1252 && (code < 256 || semicolon)) {
        if (!semicolon) {
            LexerPositionScope at(lexer, line, column);
            ReportReferenceProblem(doc, 1, reference, code);
        }
        if (cfgBool(doc, OptPreserveEntities)) {
            AppendTextByte(lexer, ';');
        } else {
            TruncateText(lexer, start);
            // Preformatted text keeps a no-break space where the tree is kept
            // as a browser builds it, and with keep-inline-spaces.
            if (mode == LexModePre && code == 0xA0 && !BrowserTree(doc) && !cfgBool(doc, OptKeepInlineSpaces))
                code = ' ';
            AppendTextChar(lexer, code);
            if (second != 0) AppendTextChar(lexer, second);
            if (code == '&' && !cfgBool(doc, OptQuoteAmpersand)) AppendTextString(lexer, "amp;");
        }
        ConstrainVersions(doc, versions);
        return;
    }

    LexerPositionScope at(lexer, line, column);
    if (read == 0) {
        ReportReferenceProblem(doc, 4, reference, 0);
        return;
    }
    if (windows1252 && found) {
        if (!semicolon) ReportReferenceProblem(doc, 2, reference, code);
        Char mapped = Win1252ToUnicode(code);
        ReportBadChar(doc, 82, code, mapped == 0);
        TruncateText(lexer, start);
        if (mapped != 0) AppendTextChar(lexer, mapped);
        return;
    }
    ReportReferenceProblem(doc, 3, reference, code);
    if (semicolon) AppendTextByte(lexer, ';');
}

}  // namespace plume

namespace plume {

namespace {

bool IsReferenceNameByte(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// A code point a reference may not stand for becomes U+FFFD.
Char UsableCode(Char code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    return code;
}

}  // namespace

void ReadTextReferences(Document* doc, Node* text) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !text || text->type != TextNode || text->textEnd <= text->textStart) return;
    const uint32_t start = text->textStart;
    const uint32_t end = text->textEnd;
    if (!std::memchr(lexer->text + start, '&', end - start)) return;
    // The decoded text goes after everything in the buffer; the raw text
    // before it is read by offset, as the buffer may move while it grows.
    const uint32_t decoded = lexer->textSize;
    constexpr size_t kMaxName = 32;
    char name[kMaxName + 4];
    for (uint32_t i = start; i < end;) {
        const uint8_t b = static_cast<uint8_t>(lexer->text[i]);
        if (b != '&') {
            AppendTextByte(lexer, b);
            ++i;
            continue;
        }
        uint32_t j = i + 1;
        const bool numeric = j < end && lexer->text[j] == '#';
        if (numeric) ++j;
        const bool hex = numeric && j < end && (lexer->text[j] == 'x' || lexer->text[j] == 'X');
        if (hex) ++j;
        const uint32_t nameStart = j;
        while (j < end && j - nameStart < kMaxName && IsReferenceNameByte(static_cast<uint8_t>(lexer->text[j]))) ++j;
        const bool semicolon = j < end && lexer->text[j] == ';';
        Char first = 0, second = 0;
        if (j > nameStart) {
            // "&" and the name (or "#", "#x" and the digits), without ';'.
            const size_t length = j - i;
            std::memcpy(name, lexer->text + i, length);
            name[length] = 0;
            if (numeric) {
                Char code = 0;
                uint32_t versions = 0;
                if (FindEntityInfo(name, false, &code, &versions)) first = UsableCode(code);
            } else if (const Html5EntityDef* e = FindHtml5Entity(name + 1); e && (semicolon || e->legacy)) {
                first = e->code;
                second = e->second;
            }
        }
        if (first == 0) {
            AppendTextByte(lexer, '&');
            ++i;
            continue;
        }
        AppendTextChar(lexer, first);
        if (second) AppendTextChar(lexer, second);
        i = semicolon ? j + 1 : j;
    }
    text->textStart = decoded;
    text->textEnd = lexer->textSize;
}

}  // namespace plume
