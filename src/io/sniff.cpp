// Finding a page's encoding from its bytes, and the set-up of a stream whose
// input encoding is "auto". The declarations are looked for the way browsers
// look for them, so that a page reads here as it reads in a browser: only
// the first 1024 bytes count, a meta element counts only when it names a
// known encoding, and comments and other tags are stepped over whole.
#include "io/sniff.h"

#include <cassert>
#include <cstring>
#include "base/alloc.h"
#include "base/document.h"
#include "base/option-block.h"
#include "io/buffio.h"
#include "io/decode.h"
#include "io/mappedio.h"
#include "io/streamio.h"

namespace plume {

// ---- Labels -----------------------------------------------------------------------

namespace {

bool IsAsciiSpace(uint8_t b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20; }
uint8_t Lower(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }

// Byte order of the lower-cased text against a label: <0, 0, >0.
int CompareLabel(const uint8_t* text, size_t length, const char* label) {
    for (size_t i = 0;; ++i) {
        const uint8_t l = static_cast<uint8_t>(label[i]);
        if (i == length) return l == 0 ? 0 : -1;
        if (l == 0) return 1;
        const uint8_t t = Lower(text[i]);
        if (t != l) return t < l ? -1 : 1;
    }
}

}  // namespace

int32_t WebEncodingFromLabel(const uint8_t* label, size_t length) {
    while (length > 0 && IsAsciiSpace(label[0])) ++label, --length;
    while (length > 0 && IsAsciiSpace(label[length - 1])) --length;
    if (length == 0) return -1;
    int32_t low = 0, high = EncodingLabelCount - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int order = CompareLabel(label, length, EncodingLabelTable[mid].label);
        if (order == 0) return EncodingLabelTable[mid].encoding;
        if (order < 0) high = mid - 1;
        else low = mid + 1;
    }
    return -1;
}

// ---- Byte-order mark ------------------------------------------------------------------

int32_t SniffByteOrderMark(const uint8_t* b, size_t n, uint32_t* length) {
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        *length = 3;
        return WebUtf8;
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        *length = 2;
        return WebUtf16be;
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        *length = 2;
        return WebUtf16le;
    }
    *length = 0;
    return -1;
}

// ---- The meta prescan -----------------------------------------------------------------

namespace {

// The prescan's reading position over the first bytes of the page. Running
// off the end ends the prescan with no answer.
struct Prescan {
    const uint8_t* p;
    const uint8_t* end;
    bool AtEnd() const { return p >= end; }
};

// A name or value read by the attribute step; bytes past the room are
// dropped (no label is that long, and a value that long names nothing).
struct ShortText {
    uint8_t bytes[128];
    size_t length = 0;
    bool cut = false;
    void Add(uint8_t b) {
        if (length < sizeof bytes) bytes[length++] = b;
        else cut = true;
    }
    bool Is(const char* word) const {
        const size_t n = std::strlen(word);
        return !cut && n == length && std::memcmp(bytes, word, n) == 0;
    }
};

bool StartsWithNoCase(const uint8_t* p, const uint8_t* end, const char* word) {
    for (; *word != 0; ++p, ++word) {
        if (p >= end || Lower(*p) != static_cast<uint8_t>(*word)) return false;
    }
    return true;
}

// One attribute of a tag: false when the tag ends (or the bytes do) first.
bool GetAttribute(Prescan& s, ShortText& name, ShortText& value) {
    name = ShortText();
    value = ShortText();
    while (!s.AtEnd() && (IsAsciiSpace(*s.p) || *s.p == '/')) ++s.p;
    if (s.AtEnd() || *s.p == '>') return false;
    // The name, up to '=', white space, '/' or '>'.
    for (;;) {
        if (s.AtEnd()) return false;
        const uint8_t b = *s.p;
        if (b == '=' && name.length > 0) {
            ++s.p;
            goto value;
        }
        if (IsAsciiSpace(b)) break;
        if (b == '/' || b == '>') return true;
        name.Add(Lower(b));
        ++s.p;
    }
    while (!s.AtEnd() && IsAsciiSpace(*s.p)) ++s.p;
    if (s.AtEnd()) return false;
    if (*s.p != '=') return true;
    ++s.p;
value:
    while (!s.AtEnd() && IsAsciiSpace(*s.p)) ++s.p;
    if (s.AtEnd()) return false;
    if (*s.p == '"' || *s.p == '\'') {
        const uint8_t quote = *s.p++;
        for (;;) {
            if (s.AtEnd()) return false;
            const uint8_t b = *s.p++;
            if (b == quote) return true;
            value.Add(Lower(b));
        }
    }
    if (*s.p == '>') return true;
    for (;;) {
        if (s.AtEnd()) return false;
        const uint8_t b = *s.p;
        if (IsAsciiSpace(b) || b == '>') return true;
        value.Add(Lower(b));
        ++s.p;
    }
}

// The encoding a Content-Type value names after "charset=", or -1.
int32_t EncodingFromContent(const ShortText& content) {
    const uint8_t* p = content.bytes;
    const uint8_t* end = p + content.length;
    for (;;) {
        // The next "charset" (the value is lower case already).
        const uint8_t* at = nullptr;
        for (const uint8_t* q = p; q + 7 <= end; ++q)
            if (std::memcmp(q, "charset", 7) == 0) {
                at = q;
                break;
            }
        if (at == nullptr) return -1;
        p = at + 7;
        while (p < end && IsAsciiSpace(*p)) ++p;
        if (p >= end) return -1;
        if (*p != '=') continue;
        ++p;
        while (p < end && IsAsciiSpace(*p)) ++p;
        if (p >= end) return -1;
        if (*p == '"' || *p == '\'') {
            const uint8_t quote = *p++;
            const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
            if (close == nullptr) return -1;
            return WebEncodingFromLabel(p, static_cast<size_t>(close - p));
        }
        const uint8_t* stop = p;
        while (stop < end && !IsAsciiSpace(*stop) && *stop != ';') ++stop;
        return WebEncodingFromLabel(p, static_cast<size_t>(stop - p));
    }
}

// The meta element whose name has just been read: its encoding, or -1.
int32_t MetaEncoding(Prescan& s) {
    // Names seen, to take only the first of each (a handful at most count).
    bool seenHttpEquiv = false, seenContent = false, seenCharset = false;
    bool gotPragma = false;
    int needPragma = -1;  // -1 unknown, 0 no, 1 yes
    int32_t charset = -1;
    ShortText name, value;
    while (GetAttribute(s, name, value)) {
        if (name.Is("http-equiv")) {
            if (seenHttpEquiv) continue;
            seenHttpEquiv = true;
            if (value.Is("content-type")) gotPragma = true;
        } else if (name.Is("content")) {
            if (seenContent) continue;
            seenContent = true;
            if (charset < 0) {
                const int32_t found = EncodingFromContent(value);
                if (found >= 0) {
                    charset = found;
                    needPragma = 1;
                }
            }
        } else if (name.Is("charset")) {
            if (seenCharset) continue;
            seenCharset = true;
            charset = value.cut ? -1 : WebEncodingFromLabel(value.bytes, value.length);
            needPragma = 0;
        }
    }
    if (needPragma < 0 || (needPragma == 1 && !gotPragma) || charset < 0) return -1;
    if (charset == WebUtf16be || charset == WebUtf16le) return WebUtf8;
    if (charset == WebXUserDefined) return WebWindows1252;
    return charset;
}

}  // namespace

int32_t PrescanMetaEncoding(const uint8_t* bytes, size_t count) {
    Prescan s{bytes, bytes + (count < SniffPrescanBytes ? count : SniffPrescanBytes)};
    while (!s.AtEnd()) {
        const uint8_t* p = s.p;
        if (*p != '<') {
            ++s.p;
            continue;
        }
        if (StartsWithNoCase(p, s.end, "<!--")) {
            // To the '>' of the first "-->" after the "<!" (so "<!-->" ends it).
            const uint8_t* q = p + 2;
            while (q + 2 < s.end && !(q[0] == '-' && q[1] == '-' && q[2] == '>')) ++q;
            if (q + 2 >= s.end) return -1;
            s.p = q + 3;
            continue;
        }
        if (StartsWithNoCase(p, s.end, "<meta") && p + 5 < s.end && (IsAsciiSpace(p[5]) || p[5] == '/')) {
            s.p = p + 6;
            const int32_t found = MetaEncoding(s);
            if (found >= 0) return found;
            if (s.AtEnd()) return -1;
            ++s.p;
            continue;
        }
        const bool endTag = p + 1 < s.end && p[1] == '/';
        const uint8_t* letter = p + (endTag ? 2 : 1);
        if (letter < s.end && ((*letter | 0x20) >= 'a' && (*letter | 0x20) <= 'z')) {
            // Any other tag: its name, then its attributes, stepped over.
            s.p = letter;
            while (!s.AtEnd() && !IsAsciiSpace(*s.p) && *s.p != '>') ++s.p;
            ShortText name, value;
            while (GetAttribute(s, name, value)) {
            }
            if (s.AtEnd()) return -1;
            ++s.p;
            continue;
        }
        if (p + 1 < s.end && (p[1] == '!' || p[1] == '/' || p[1] == '?')) {
            const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p + 1, '>', static_cast<size_t>(s.end - p - 1)));
            if (close == nullptr) return -1;
            s.p = close + 1;
            continue;
        }
        ++s.p;
    }
    return -1;
}

// ---- The XML declaration --------------------------------------------------------------

int32_t XmlDeclarationEncoding(const uint8_t* bytes, size_t count) {
    const size_t n = count < SniffPrescanBytes ? count : SniffPrescanBytes;
    static const uint8_t utf16le[] = {0x3C, 0, 0x3F, 0, 0x78, 0};
    static const uint8_t utf16be[] = {0, 0x3C, 0, 0x3F, 0, 0x78};
    if (n >= 6 && std::memcmp(bytes, utf16le, 6) == 0) return WebUtf16le;
    if (n >= 6 && std::memcmp(bytes, utf16be, 6) == 0) return WebUtf16be;
    if (n < 5 || std::memcmp(bytes, "<?xml", 5) != 0) return -1;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(bytes, '>', n));
    if (end == nullptr) return -1;
    const uint8_t* p = nullptr;
    for (const uint8_t* q = bytes + 5; q + 8 <= end; ++q)
        if (std::memcmp(q, "encoding", 8) == 0) {
            p = q + 8;
            break;
        }
    if (p == nullptr) return -1;
    while (p < end && *p <= 0x20) ++p;
    if (p >= end || *p != '=') return -1;
    ++p;
    while (p < end && *p <= 0x20) ++p;
    if (p >= end || (*p != '"' && *p != '\'')) return -1;
    const uint8_t quote = *p++;
    const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
    if (close == nullptr) return -1;
    const int32_t found = WebEncodingFromLabel(p, static_cast<size_t>(close - p));
    // As for a meta element: the bytes were read as ASCII to find it.
    if (found == WebUtf16be || found == WebUtf16le) return WebUtf8;
    if (found == WebXUserDefined) return WebWindows1252;
    return found;
}

// ---- UTF-8 check -----------------------------------------------------------------------

namespace {

// The continuation bytes a lead byte needs and the range of the first of
// them; false for a byte that cannot start a sequence.
bool Utf8Lead(uint8_t b, uint32_t* need, uint8_t* low, uint8_t* high) {
    *low = 0x80;
    *high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) *need = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        *need = 2;
        if (b == 0xE0) *low = 0xA0;
        if (b == 0xED) *high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        *need = 3;
        if (b == 0xF0) *low = 0x90;
        if (b == 0xF4) *high = 0x8F;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void BeginUtf8Check(Utf8Check* c) {
    c->need = 0;
    c->low = 0x80;
    c->high = 0xBF;
    c->valid = true;
}

void FeedUtf8Check(Utf8Check* c, const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (c->valid && i < count) {
        if (c->need == 0) {
            // Eight ASCII bytes at a time.
            while (i + 8 <= count) {
                uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & 0x8080808080808080ull) != 0) break;
                i += 8;
            }
            if (i >= count) break;
            const uint8_t b = bytes[i++];
            if (b < 0x80) continue;
            if (!Utf8Lead(b, &c->need, &c->low, &c->high)) c->valid = false;
            continue;
        }
        const uint8_t b = bytes[i++];
        if (b < c->low || b > c->high) {
            c->valid = false;
            break;
        }
        --c->need;
        c->low = 0x80;
        c->high = 0xBF;
    }
}

bool EndUtf8Check(Utf8Check* c) { return c->valid && c->need == 0; }

uint32_t BadUtf8Length(const uint8_t* bytes, size_t count) {
    if (count == 0) return 0;
    uint32_t need;
    uint8_t low, high;
    if (!Utf8Lead(bytes[0], &need, &low, &high)) return 1;
    uint32_t length = 1;
    while (need > 0 && length < count && bytes[length] >= low && bytes[length] <= high) {
        ++length;
        --need;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// ---- A stream whose input encoding is "auto" -------------------------------------------

struct SniffedInput {
    InputSource own;          // the stream's source as it was made
    Buffer whole;             // the input read whole, when it could not be read twice
    InputDecoder* decoder;    // null when a built-in decoder reads
};

namespace {

bool ReadsInPlace(const InputSource* source) {
    if (source->getByte == BufferSourceGetByte && source->atEnd == BufferSourceAtEnd) return true;
    return source->getByte == MappedSourceGetByte && !static_cast<const MappedSource*>(source->data)->echo;
}

// Walks the bytes from the read position to the end, a piece at a time, and
// puts the read position back: `visit` answers whether to go on.
template <class Visit>
void WalkSource(InputSource* source, Visit visit) {
    if (source->getByte == BufferSourceGetByte) {
        const Buffer* b = static_cast<const Buffer*>(source->data);
        if (b->next < b->length) visit(b->bp + b->next, static_cast<size_t>(b->length - b->next));
        return;
    }
    MappedSource* m = static_cast<MappedSource*>(source->data);
    if (m->view == nullptr) return;
    const int64_t start = MappedSourceOffset(source);
    for (;;) {
        if (m->cursor < m->end) {
            const uint8_t* from = m->cursor;
            m->cursor = m->end;
            if (!visit(from, static_cast<size_t>(m->end - from))) break;
        }
        if (MappedSourceAtEnd(m)) break;
        // Maps the next window; its first byte stays to be read.
        if (MappedSourceGetByte(m) < 0) break;
        --m->cursor;
    }
    SeekMappedSource(source, start);
}

void SkipSourceBytes(InputSource* source, uint32_t count) {
    if (source->getByte == BufferSourceGetByte) {
        static_cast<Buffer*>(source->data)->next += count;
        return;
    }
    SeekMappedSource(source, MappedSourceOffset(source) + count);
}

// Reads a source that cannot be read twice into `whole`: 0 or -12.
int ReadWhole(InputSource* source, Buffer* whole) {
    uint8_t piece[4096];
    uint32_t n = 0;
    while (!SourceAtEnd(source)) {
        const int byte = SourceGetByte(source);
        if (byte < 0) break;
        piece[n++] = static_cast<uint8_t>(byte);
        if (n == sizeof piece) {
            if (BufferAppend(whole, piece, n) != 0) return -12;
            n = 0;
        }
    }
    if (n > 0 && BufferAppend(whole, piece, n) != 0) return -12;
    return 0;
}

const char* const SourceWords[] = {"", "byte-order mark", "meta element", "XML declaration", ""};

bool ValidUtf8(InputSource* source) {
    Utf8Check check;
    BeginUtf8Check(&check);
    WalkSource(source, [&](const uint8_t* bytes, size_t count) {
        FeedUtf8Check(&check, bytes, count);
        return check.valid;
    });
    return EndUtf8Check(&check);
}

// Seven-bit bytes that switch to a Japanese character set with the escapes
// only ISO-2022-JP uses: a page that declares nothing reads as ISO-2022-JP
// then, as browsers read it (as UTF-8 its escapes would be bare controls).
bool LooksLikeIso2022jp(InputSource* source) {
    bool sevenBit = true, escapes = false;
    uint32_t state = 0;  // 1 after ESC, 2 after ESC '$', 3 after ESC '('
    WalkSource(source, [&](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const uint8_t b = bytes[i];
            if (b >= 0x80) {
                sevenBit = false;
                return false;
            }
            if (b == 0x1B) state = 1;
            else if (state == 1) state = b == '$' ? 2 : b == '(' ? 3 : 0;
            else if (state == 2 || state == 3) {
                if ((state == 2 && (b == '@' || b == 'B')) || (state == 3 && b == 'J')) escapes = true;
                state = 0;
            }
        }
        return true;
    });
    return sevenBit && escapes;
}

}  // namespace

int PrepareSniffedInput(Document* doc, StreamIn* in) {
    assert(doc != nullptr && in != nullptr && in->sniffed == nullptr);
    auto* sniffed = static_cast<SniffedInput*>(IoAlloc(doc->allocator, sizeof(SniffedInput)));
    if (sniffed == nullptr) return -12;
    std::memset(sniffed, 0, sizeof *sniffed);
    sniffed->own = in->source;
    BufferInitWithAllocator(&sniffed->whole, doc->allocator);
    in->sniffed = sniffed;
    if (!ReadsInPlace(&in->source)) {
        if (ReadWhole(&in->source, &sniffed->whole) != 0) return -12;
        InitBufferSource(&in->source, &sniffed->whole);
    }
    InputSource* source = &in->source;

    // The first bytes, where the declarations must stand.
    uint8_t head[SniffPrescanBytes];
    size_t headLength = 0;
    WalkSource(source, [&](const uint8_t* bytes, size_t count) {
        const size_t take = count < SniffPrescanBytes - headLength ? count : SniffPrescanBytes - headLength;
        std::memcpy(head + headLength, bytes, take);
        headLength += take;
        return headLength < SniffPrescanBytes;
    });

    uint32_t bomLength = 0;
    SniffSource from = SniffBom;
    int32_t web = SniffByteOrderMark(head, headLength, &bomLength);
    if (web < 0) {
        from = SniffMeta;
        web = PrescanMetaEncoding(head, headLength);
    }
    if (web < 0) {
        from = SniffXmlDeclaration;
        web = XmlDeclarationEncoding(head, headLength);
    }
    const EncodingId out = static_cast<EncodingId>(cfg(doc, OptOutputEncoding));
    int32_t builtin = -1;
    const char* iconvName = nullptr;
    if (web >= 0) {
        const WebEncodingRow& row = WebEncodingTable[web];
        builtin = row.builtin;
        iconvName = row.iconvName;
        // The built-in readers of these carry their bytes through undecoded:
        // right only when they are written out in the same encoding.
        if ((builtin == EncBig5 || builtin == EncShiftjis || builtin == EncIso2022) && builtin != out) builtin = -1;
        if (web == WebUtf8) builtin = ValidUtf8(source) ? EncUtf8 : -1;
        if (builtin < 0 && iconvName != nullptr && NewInputDecoder(doc, source, iconvName, 0, &sniffed->decoder) == -12)
            return -12;
        if (builtin < 0 && sniffed->decoder == nullptr) {
            TellEncodingFinding(doc, LevelWarning, 2015, SourceWords[from], row.name);
            web = -1;
            bomLength = 0;
        }
    }
    if (web < 0 && LooksLikeIso2022jp(source)) {
        // Without a declaration: the escapes decide.
        from = SniffEscapes;
        web = WebIso2022jp;
        builtin = out == EncIso2022 ? EncIso2022 : -1;
        if (builtin < 0 && NewInputDecoder(doc, source, WebEncodingTable[web].iconvName, 0, &sniffed->decoder) == -12)
            return -12;
        if (builtin < 0 && sniffed->decoder == nullptr) web = -1;
    }
    if (web < 0) {
        from = SniffNone;
        web = ValidUtf8(source) ? WebUtf8 : WebWindows1252;
        builtin = web == WebUtf8 ? EncUtf8 : EncWin1252;
    }
    const char* name = WebEncodingTable[web].name;
    const uint32_t infoCode = from == SniffEscapes ? 2016 : from != SniffNone ? 2010 : web == WebUtf8 ? 2011 : 2012;
    TellEncodingFinding(doc, LevelInfo, infoCode, name, SourceWords[from]);
    // Bytes the escapes were found in are not a declaration: bad ones are
    // warnings.
    const bool declared = from != SniffNone && from != SniffEscapes;

    // Raw output carries the input's bytes as they are: they are not decoded.
    EncodingId reading = out == EncRaw ? EncRaw : builtin >= 0 ? static_cast<EncodingId>(builtin) : EncUtf8;
    if (sniffed->decoder != nullptr && out != EncRaw) {
        InputDecoder* d = sniffed->decoder;
        d->encodingName = name;
        d->declared = declared;
        d->declaredBy = declared ? SourceWords[from] : nullptr;
        // The decoder reads the same bytes (its copy of the source shares
        // the source's record), from after the mark.
        SkipSourceBytes(&d->from, bomLength);
        d->offset = bomLength;
        InitDecodedSource(source, d);
    } else {
        DeleteInputDecoder(sniffed->decoder);
        sniffed->decoder = nullptr;
        SkipSourceBytes(source, bomLength);
    }
    doc->inputBomSeen = bomLength > 0;
    in->encoding = reading;
    ForgetPlainWindow(in);
    SetIntValue(doc, OptInputEncoding, static_cast<uint32_t>(reading));
    return 0;
}

void FinishSniffedInput(Document* doc, StreamIn* in) {
    SniffedInput* sniffed = in->sniffed;
    if (sniffed == nullptr) return;
    in->source = sniffed->own;
    ForgetPlainWindow(in);
    DeleteInputDecoder(sniffed->decoder);
    BufferFree(&sniffed->whole);
    IoFree(doc->allocator, sniffed);
    in->sniffed = nullptr;
}

}  // namespace plume
