// Report formatting, counting, filtering and writing, and the report
// operations grouped by the shape of their arguments.
#include "report/localize.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/document.h"
#include "io/streamio.h"

namespace plume {

namespace {

const char* OrNull(const char* text) { return text ? text : "NULL"; }

// A node's description for one report, whole: in the frame when it fits
// the area there, else in a block of the Document; empty for no node.
class Description {
public:
    Description(Document* doc, const Node* node) : doc_(doc) {
        area_[0] = 0;
        if (node == nullptr) return;
        const size_t size = DescriptionSize(node);
        char* into = area_;
        if (size > sizeof area_) into = block_ = static_cast<char*>(DocAlloc(doc, size));
        DescribeNode(node, into, size > sizeof area_ ? size : sizeof area_);
    }
    ~Description() {
        if (block_) DocFree(doc_, block_);
    }
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
    const char* Text() const { return block_ ? block_ : area_; }

private:
    Document* doc_;
    char* block_ = nullptr;
    char area_[NodeDescriptionSize];
};

// ---- Bounded formatting ------------------------------------------------------

struct FormatOut {
    char* buffer;
    size_t capacity;  // bytes available for text (size - 1)
    size_t length;
    bool cut;

    void Put(char c) {
        if (length < capacity) {
            buffer[length++] = c;
        } else {
            cut = true;
        }
    }
    // Appends the text, cut to the room left: what the runtime's plain "%s"
    // makes of it, without the runtime's cost, which every report paid
    // several times over.
    void PutText(const char* text) { PutRun(text, std::strlen(text)); }
    void PutRun(const char* text, size_t n) {
        const size_t room = capacity - length;
        if (n > room) {
            std::memcpy(buffer + length, text, room);
            length = capacity;
            cut = true;
        } else {
            std::memcpy(buffer + length, text, n);
            length += n;
        }
    }
    // Appends one conversion formatted by the runtime, cut to the room left.
    template <class T>
    void Conversion(const char* directive, T value) {
        size_t room = capacity - length;
        int n = std::snprintf(buffer + length, room + 1, directive, value);
        if (n < 0) return;
        if (static_cast<size_t>(n) > room) {
            length = capacity;
            cut = true;
        } else {
            length += static_cast<size_t>(n);
        }
    }
};

// Drops a trailing UTF-8 sequence that a cut left incomplete, so that what
// reaches the report stream decodes to whole characters.
size_t TrimPartialSequence(const char* text, size_t length) {
    size_t i = length;
    size_t back = 0;
    while (i > 0 && back < 4 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    if (i == 0) return length;
    unsigned char lead = static_cast<unsigned char>(text[i - 1]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (need > 1 && back + 1 < need) return i - 1;
    return length;
}

// Widths and precisions are clamped so that no conversion asks the runtime
// for more than the work area could ever hold.
constexpr long MaxFieldWidth = 4096;

}  // namespace

namespace {

// FormatReportTextV, telling whether the text was cut.
size_t FormatInto(char* buffer, size_t size, const char* format, va_list args, bool* wasCut) {
    *wasCut = false;
    if (buffer == nullptr || size == 0) return 0;
    FormatOut out{buffer, size - 1, 0, false};
    buffer[0] = 0;
    if (format == nullptr) return 0;

    va_list ap;
    va_copy(ap, args);
    const char* p = format;
    while (*p && !out.cut) {
        if (*p != '%') {
            // The text up to the next conversion, in one piece.
            const char* percent = std::strchr(p, '%');
            const size_t n = percent ? static_cast<size_t>(percent - p) : std::strlen(p);
            out.PutRun(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out.Put('%');
            ++p;
            continue;
        }
        // Rebuild the conversion with any '*' replaced by its number.
        char directive[64];
        size_t s = 0;
        directive[s++] = '%';
        while (*p && std::strchr("-+ #0", *p) && s < 8) directive[s++] = *p++;
        auto number = [&](bool star) {
            long v = 0;
            if (star) {
                v = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    if (v < MaxFieldWidth) v = v * 10 + (*p - '0');
                    ++p;
                }
            }
            if (v < -MaxFieldWidth) v = -MaxFieldWidth;
            if (v > MaxFieldWidth) v = MaxFieldWidth;
            // The number in decimal, as "%ld" writes it (|v| is at most
            // MaxFieldWidth, so the directive has room).
            char digits[8];
            size_t d = 0;
            unsigned long magnitude = v < 0 ? static_cast<unsigned long>(-v) : static_cast<unsigned long>(v);
            do {
                digits[d++] = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (v < 0) directive[s++] = '-';
            while (d > 0) directive[s++] = digits[--d];
        };
        if (*p == '*' || (*p >= '0' && *p <= '9')) number(*p == '*');
        if (*p == '.') {
            directive[s++] = '.';
            ++p;
            if (*p == '*' || (*p >= '0' && *p <= '9')) number(*p == '*');
        }
        int longs = 0;
        bool half = false, sized = false;
        while (*p == 'l' || *p == 'h' || *p == 'z') {
            if (*p == 'l') ++longs;
            if (*p == 'h') half = true;
            if (*p == 'z') sized = true;
            ++p;
        }
        char conv = *p;
        if (conv == 0) {
            // A lone '%' at the end: shown as written.
            for (const char* q = start; *q; ++q) out.Put(*q);
            break;
        }
        ++p;
        switch (conv) {
            case 'd':
            case 'i':
                if (sized) {
                    std::memcpy(directive + s, "zd", 3);
                    out.Conversion(directive, va_arg(ap, ptrdiff_t));
                } else if (longs >= 2) {
                    std::memcpy(directive + s, "lld", 4);
                    out.Conversion(directive, va_arg(ap, long long));
                } else if (longs == 1) {
                    std::memcpy(directive + s, "ld", 3);
                    out.Conversion(directive, va_arg(ap, long));
                } else if (s == 1 && !half) {
                    // A plain "%d", as the line and column of every report.
                    const int v = va_arg(ap, int);
                    char digits[16];
                    char* end = digits + sizeof digits;
                    char* q = end;
                    *--q = 0;
                    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
                    do {
                        *--q = static_cast<char>('0' + magnitude % 10);
                        magnitude /= 10;
                    } while (magnitude);
                    if (v < 0) *--q = '-';
                    out.PutText(q);
                } else {
                    std::memcpy(directive + s, "d", 2);
                    int v = va_arg(ap, int);
                    out.Conversion(directive, half ? static_cast<int>(static_cast<short>(v)) : v);
                }
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                char tail[4] = {conv, 0, 0, 0};
                if (sized) {
                    directive[s] = 'z';
                    std::memcpy(directive + s + 1, tail, 2);
                    out.Conversion(directive, va_arg(ap, size_t));
                } else if (longs >= 2) {
                    std::memcpy(directive + s, "ll", 2);
                    std::memcpy(directive + s + 2, tail, 2);
                    out.Conversion(directive, va_arg(ap, unsigned long long));
                } else if (longs == 1) {
                    directive[s] = 'l';
                    std::memcpy(directive + s + 1, tail, 2);
                    out.Conversion(directive, va_arg(ap, unsigned long));
                } else {
                    std::memcpy(directive + s, tail, 2);
                    unsigned v = va_arg(ap, unsigned);
                    out.Conversion(directive, half ? static_cast<unsigned>(static_cast<unsigned short>(v)) : v);
                }
                break;
            }
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
                char tail[2] = {conv, 0};
                std::memcpy(directive + s, tail, 2);
                out.Conversion(directive, va_arg(ap, double));
                break;
            }
            case 'c':
                std::memcpy(directive + s, "c", 2);
                out.Conversion(directive, va_arg(ap, int));
                break;
            case 's':
                if (s == 1 && longs == 0) {  // a plain "%s"
                    out.PutText(OrNull(va_arg(ap, const char*)));
                    break;
                }
                std::memcpy(directive + s, "s", 2);
                out.Conversion(directive, OrNull(va_arg(ap, const char*)));
                break;
            case 'p':
                std::memcpy(directive + s, "p", 2);
                out.Conversion(directive, va_arg(ap, void*));
                break;
            default:
                // Not a conversion this module knows: shown as written.
                for (const char* q = start; q < p; ++q) out.Put(*q);
                break;
        }
    }
    va_end(ap);
    if (out.cut) out.length = TrimPartialSequence(buffer, out.length);
    buffer[out.length] = 0;
    *wasCut = out.cut;
    return out.length;
}

// The text whole in a block of the Document, trying blocks from `size` up,
// four times larger each time, to the bound.
char* FormatInBlock(Document* doc, size_t size, const char* format, va_list args) {
    for (;;) {
        if (size > ReportTextLimit) size = ReportTextLimit;
        char* text = static_cast<char*>(DocAlloc(doc, size));
        va_list ap;
        va_copy(ap, args);
        bool cut = false;
        const size_t room = size < ReportTextLimit ? size : size - 3;
        const size_t length = FormatInto(text, room, format, ap, &cut);
        va_end(ap);
        if (!cut) return text;
        if (size == ReportTextLimit) {
            std::memcpy(text + length, "...", 4);
            return text;
        }
        DocFree(doc, text);
        size *= 4;
    }
}

// A report text formatted whole: in the caller's frame when it fits the
// area there, as nearly every one does (a page can raise millions of
// reports, and a block from the allocator for each costs more than the
// formatting), else in a block of the Document made to hold it.
template <size_t AreaSize>
class WholeText {
public:
    WholeText(Document* doc, const char* format, va_list args) : doc_(doc) {
        va_list ap;
        va_copy(ap, args);
        bool cut = false;
        FormatInto(area_, AreaSize, format, ap, &cut);
        va_end(ap);
        if (cut) block_ = FormatInBlock(doc, 4 * AreaSize, format, args);
    }
    ~WholeText() {
        if (block_) DocFree(doc_, block_);
    }
    WholeText(const WholeText&) = delete;
    WholeText& operator=(const WholeText&) = delete;
    const char* Text() const { return block_ ? block_ : area_; }

private:
    Document* doc_;
    char* block_ = nullptr;
    char area_[AreaSize];
};

}  // namespace

size_t FormatReportTextV(char* buffer, size_t size, const char* format, va_list args) {
    bool cut = false;
    return FormatInto(buffer, size, format, args, &cut);
}

char* FormatWholeReportText(Document* doc, const char* format, va_list args) {
    return FormatInBlock(doc, ReportMessageSize, format, args);
}

size_t FormatReportText(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = FormatReportTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

// ---- Catalogue ------------------------------------------------------------------

namespace {

// The first catalogue row of each code, by code, built once for the
// process: a page can raise millions of reports, and each looked its code
// up by a scan of the catalogue. A slot holds the row index plus one, 0
// for none; codes beyond the index are scanned for as before.
constexpr uint32_t kIndexedCodes = 2048;

struct MessageRowIndex {
    uint16_t row[kIndexedCodes] = {};
    MessageRowIndex() {
        for (uint32_t i = 0; MessageTable[i].format; ++i) {
            const uint32_t code = MessageTable[i].code;
            if (code < kIndexedCodes && row[code] == 0) row[code] = static_cast<uint16_t>(i + 1);
        }
    }
};

const MessageDef* FindMessageRow(uint32_t code) {
    if (code < kIndexedCodes) {
        static const MessageRowIndex index;
        return index.row[code] ? &MessageTable[index.row[code] - 1] : nullptr;
    }
    for (const MessageDef* m = MessageTable; m->format; ++m) {
        if (m->code == code) return m;
    }
    return nullptr;
}

}  // namespace

const char* FindMessageFormat(uint32_t code) {
    const MessageDef* m = FindMessageRow(code);
    return m ? m->format : nullptr;
}

uint32_t FindMessageCode(const char* format) {
    if (format == nullptr) return 0;
    for (size_t i = 0; i < MessageTableRows; ++i) {
        if (MessageTable[i].format == format) return MessageTable[i].code;
    }
    return 0;
}

ReportLevel FindMessageLevel(uint32_t code) {
    const MessageDef* m = FindMessageRow(code);
    return m ? m->level : LevelInfo;
}

const char* ReportLevelWord(ReportLevel level) {
    switch (level) {
        case LevelInfo: return "Info: ";
        case LevelWarning: return "Warning: ";
        case LevelConfig: return "Config: ";
        case LevelAccess: return "Access: ";
        case LevelError: return "Error: ";
        case LevelDocument: return "Document: ";
        case LevelPanic: return "panic: ";
    }
    return "";
}

// ---- Helpers ----------------------------------------------------------------------

void DescribeNode(const Node* node, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = 0;
    if (node == nullptr) return;
    switch (node->type) {
        case StartTag:
        case StartEndTag: FormatReportText(buffer, size, "<%s>", node->elementName.get()); break;
        case EndTag: FormatReportText(buffer, size, "</%s>", node->elementName.get()); break;
        case DocTypeTag: FormatReportText(buffer, size, "%s", "<!DOCTYPE>"); break;
        case TextNode: FormatReportText(buffer, size, "%s", "plain text"); break;
        case XmlDecl: FormatReportText(buffer, size, "%s", "XML declaration"); break;
        default:
            if (node->elementName) FormatReportText(buffer, size, "%s", node->elementName.get());
            break;
    }
}

namespace {

// "U+" and the value in upper-case hexadecimal, at least four digits, as
// "U+%04X" writes it: a page of stray bytes raises one such report each.
void FormatCodePoint(uint32_t value, char* buffer) {
    static const char hex[] = "0123456789ABCDEF";
    char digits[8];
    size_t n = 0;
    do {
        digits[n++] = hex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < 4) digits[n++] = '0';
    buffer[0] = 'U';
    buffer[1] = '+';
    for (size_t i = 0; i < n; ++i) buffer[2 + i] = digits[n - 1 - i];
    buffer[2 + n] = 0;
}

}  // namespace

size_t DescriptionSize(const Node* node) {
    size_t size = 1;
    if (node == nullptr) return size;
    const char* name = node->elementName.get();
    const size_t nameLength = name ? std::strlen(name) : 0;
    switch (node->type) {
        case StartTag:
        case StartEndTag: return size + nameLength + 2;
        case EndTag: return size + nameLength + 3;
        case DocTypeTag: return size + std::strlen("<!DOCTYPE>");
        case TextNode: return size + std::strlen("plain text");
        case XmlDecl: return size + std::strlen("XML declaration");
        default: return size + nameLength;
    }
}

void FormatDecimal(uint32_t value, char* buffer) {
    char digits[DecimalSize];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
}


// ---- Counting and writing ------------------------------------------------------------

namespace {

// The message number of the reports a coded operation raises while it runs:
// the filter asks for it through ReportCode. Named by the operation, since
// two catalogue rows may share one text.
class CodedReport {
public:
    CodedReport(Document* doc, uint32_t code) : doc_(doc), outer_(doc->reportCode) { doc->reportCode = code; }
    ~CodedReport() { doc_->reportCode = outer_; }
    CodedReport(const CodedReport&) = delete;
    CodedReport& operator=(const CodedReport&) = delete;

private:
    Document* doc_;
    uint32_t outer_;
};

// Whether a report of the level, raised now, would be written (before the
// filter has its say); CountReport's answer, without the counting. The
// callers that must describe nodes for a report ask it first, so that a
// report nobody sees costs no formatting.
bool ReportWouldShow(Document* doc, ReportLevel level) {
    // Compared wide: a "show-errors" beyond the counter's range means no limit.
    bool go = static_cast<int64_t>(doc->errorCount) < static_cast<int64_t>(GetValue(doc, OptShowErrors));
    if (level == LevelWarning) go = go && GetBoolValue(doc, OptShowWarnings);
    return go;
}

}  // namespace

bool CountReport(Document* doc, ReportLevel level) {
    const bool go = ReportWouldShow(doc, level);
    switch (level) {
        case LevelInfo: ++doc->infoCount; break;
        case LevelWarning:
            ++doc->warningCount;
            break;
        case LevelConfig: ++doc->configReportCount; break;
        case LevelAccess: ++doc->accessReportCount; break;
        case LevelError: ++doc->errorCount; break;
        case LevelDocument: ++doc->documentReportCount; break;
        case LevelPanic: break;
    }
    return go;
}

namespace {

// Sends UTF-8 text to the report stream as characters, so that the stream's
// encoder sees the characters themselves, not their bytes.
void SendText(Document* doc, const char* text) {
    if (doc->reportOut == nullptr || text == nullptr) return;
    WriteStreamText(text, doc->reportOut);
}

void LexerPosition(Document* doc, uint32_t* line, uint32_t* column) {
    *line = 0;
    *column = 0;
    if (doc->lexer) {
        *line = static_cast<uint32_t>(doc->lexer->line);
        *column = static_cast<uint32_t>(doc->lexer->column);
    }
}

void NodePosition(Document* doc, const Node* node, uint32_t* line, uint32_t* column) {
    if (node) {
        *line = node->line;
        *column = node->column;
    } else {
        LexerPosition(doc, line, column);
    }
}

}  // namespace

namespace {

void SendPrefix(Document* doc, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const WholeText<ReportPrefixSize> prefix(doc, format, args);
    va_end(args);
    SendText(doc, prefix.Text());
}

}  // namespace

void ReportAt(Document* doc, ReportLevel level, uint32_t line, uint32_t column,
              const char* format, va_list args) {
    assert(doc != nullptr && "doc != NULL");
    bool go = CountReport(doc, level);
    if (!go) return;  // counted, not written: nothing to format
    // The work areas are the caller's frame: a page can raise millions of
    // reports, and two blocks from the allocator for each cost more than
    // the formatting. A longer text still comes out whole.
    const WholeText<ReportMessageSize> formatted(doc, format, args);
    const char* message = formatted.Text();
    if (doc->reportFilter) {
        // The filter may ask for the message number (ReportCode): the one
        // the coded operation named, or else the catalogue row the format
        // came from, looked up only when asked.
        const char* outer = doc->reportFormat;
        doc->reportFormat = format;
        go = doc->reportFilter(doc, level, line, column, message);
        doc->reportFormat = outer;
    }
    if (go) {
        // The whole line reaches the sink as one block where the stream is
        // the Document's own.
        StreamOut* out = doc->reportOut;
        const bool ownBatch = out != nullptr && !IsSharedStreamOut(out) && !out->batching;
        if (ownBatch) BeginStreamBatch(out);
        if (line > 0 && column > 0) {
            const char* file = GetTextValue(doc, OptGnuEmacsFile);
            if (GetBoolValue(doc, OptGnuEmacs) && file && *file) {
                // The file name is the user's and may be of any length.
                SendPrefix(doc, "%s:%d:%d: ", file, static_cast<int>(line), static_cast<int>(column));
            } else {
                // "line %d column %d - ", put together here: every report
                // of a page has one.
                char prefix[ReportPrefixSize];
                char* p = prefix;
                std::memcpy(p, "line ", 5);
                p += 5;
                FormatDecimal(line, p);
                p += std::strlen(p);
                std::memcpy(p, " column ", 8);
                p += 8;
                FormatDecimal(column, p);
                p += std::strlen(p);
                std::memcpy(p, " - ", 4);
                SendText(doc, prefix);
            }
        }
        SendText(doc, ReportLevelWord(level));
        SendText(doc, message);
        if (out) WriteStreamChar('\n', out);
        if (ownBatch) EndStreamBatch(out);
    }
}

void ReportPlain(Document* doc, ReportLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportAt(doc, level, 0, 0, format, args);
    va_end(args);
}

void ReportAtLexer(Document* doc, ReportLevel level, const char* format, ...) {
    uint32_t line, column;
    LexerPosition(doc, &line, &column);
    va_list args;
    va_start(args, format);
    ReportAt(doc, level, line, column, format, args);
    va_end(args);
}

void ReportAtNode(Document* doc, ReportLevel level, Node* node, const char* format, ...) {
    uint32_t line, column;
    NodePosition(doc, node, &line, &column);
    va_list args;
    va_start(args, format);
    ReportAt(doc, level, line, column, format, args);
    va_end(args);
}

void WriteReportText(Document* doc, const char* format, ...) {
    assert(doc != nullptr && "doc != NULL");
    if (GetBoolValue(doc, OptQuiet)) return;
    va_list args;
    va_start(args, format);
    char* text = FormatWholeReportText(doc, format, args);
    va_end(args);
    SendText(doc, text);
    DocFree(doc, text);
}

// ---- Reports without a code ------------------------------------------------------------

void ReportCannotOpen(Document* doc, const char* path, ReportLevel level) {
    ReportPlain(doc, level, CannotOpenFormat, OrNull(path));
}

void ReportCannotWrite(Document* doc, const char* path, const char* reason) {
    const CodedReport coded(doc, MessageCannotWrite);
    ReportPlain(doc, LevelError, FindMessageFormat(MessageCannotWrite), OrNull(path), OrNull(reason));
}

void ReportUnrecognisedOption(Document* doc, const char* key) {
    ReportPlain(doc, LevelConfig, UnrecognisedOptionFormat, OrNull(key));
}

void ReportMalformedOptionValue(Document* doc, const char* key) {
    ReportPlain(doc, LevelConfig, MalformedOptionFormat, OrNull(key));
}

// ---- Character and reference findings ----------------------------------------------------

void ReportEncodingMismatch(Document* doc, uint32_t code, uint32_t detectedEncoding) {
    if (code != 80) return;
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    if (format == nullptr) return;
    // Outside a parse the declared encoding is the "input-encoding" option.
    int32_t declared = doc->docIn ? static_cast<int32_t>(doc->docIn->encoding)
                                  : static_cast<int32_t>(GetValue(doc, OptInputEncoding));
    doc->encodingFlags |= 0x10;
    ReportAtLexer(doc, LevelWarning, format, EncodingDisplayName(declared),
                  EncodingDisplayName(static_cast<int32_t>(detectedEncoding)));
}

void ReportEncodingFinding(Document* doc, int32_t level, uint32_t code, const char* a, const char* b,
                           const char* c) {
    if (code < 2010 || code > 2019) return;
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    if (format == nullptr) return;
    // Found ahead of the lexer (the decoder works a block ahead of it), so
    // without its position; a byte offset says where, when it matters.
    ReportPlain(doc, static_cast<ReportLevel>(level), format, OrNull(a), OrNull(b), OrNull(c));
}

void ReportBadChar(Document* doc, uint32_t code, Char c, bool discarded) {
    uint32_t flag = 0;
    bool hex = false;
    switch (code) {
        case 76: flag = 0x1; break;
        case 77: flag = 0x2; break;
        case 78: flag = 0x4; hex = true; break;
        case 79: flag = 0x8; hex = true; break;
        case 82: flag = 0x40; break;
        default: return;
    }
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    if (format == nullptr) return;
    char value[DecimalSize];
    if (hex) {
        FormatCodePoint(c, value);
    } else {
        FormatDecimal(c, value);
    }
    doc->encodingFlags |= flag;
    ReportAtLexer(doc, LevelWarning, format, discarded ? "discarding" : "replacing", value);
}

void ReportReferenceProblem(Document* doc, uint32_t code, const char* reference, Char c) {
    (void)c;  // the formats name the reference text only
    if (code < 1 || code > 5) return;
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    if (format == nullptr) return;
    ReportAtLexer(doc, LevelWarning, format, OrNull(reference));
}

// ---- Attribute findings ---------------------------------------------------------------------

void ReportAttributeProblem(Document* doc, Node* node, AttrValue* attr, uint32_t code) {
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    assert(format != nullptr && "message code has a catalogue row");
    if (format == nullptr) return;
    // Every finding here is a warning; one that will not be written needs
    // no description.
    const Description description(doc, ReportWouldShow(doc, LevelWarning) ? node : nullptr);
    const char* tag = description.Text();
    const char* name = OrNull(attr ? attr->name : nullptr);
    const char* value = OrNull(attr ? attr->value : nullptr);

    switch (code) {
        case 48: case 49: case 50: case 53: case 57: case 68: case MessageObsoleteAttributeInHtml5:
            ReportAtNode(doc, LevelWarning, node, format, tag, name);
            break;
        case 51: case 72: case 73:
            ReportAtNode(doc, LevelWarning, node, format, tag, name, value);
            break;
        case 54: case 66: case 70: case 71:
            ReportAtNode(doc, LevelWarning, node, format, tag, value);
            break;
        case 55:
            ReportAtNode(doc, LevelWarning, node, format, tag, value, name);
            break;
        case 56:
            doc->accessFlags |= 0x8;
            ReportAtNode(doc, LevelWarning, node, format, tag);
            break;
        case 52: case 58: case 59: case 60: case 61: case 62: case 63: case 64: case 65:
        case 69: case 74: case 87:
            ReportAtNode(doc, LevelWarning, node, format, tag);
            break;
        case 75:
            // The end of input is where the attribute stopped, not where
            // the tag began.
            if (doc->docIn && doc->lexer) {
                doc->lexer->line = static_cast<decltype(doc->lexer->line)>(doc->docIn->line);
                doc->lexer->column = static_cast<decltype(doc->lexer->column)>(doc->docIn->column);
            }
            ReportAtLexer(doc, LevelWarning, format, tag);
            break;
        default:
            break;
    }
}

void ReportMissingAttribute(Document* doc, Node* node, const char* attrName) {
    const CodedReport coded(doc, 86);
    const char* format = FindMessageFormat(86);
    assert(format != nullptr);
    const Description tag(doc, node);
    ReportAtNode(doc, LevelWarning, node, format, tag.Text(), OrNull(attrName));
}

// ---- Accessibility findings ------------------------------------------------------------------

void ReportAccessFinding(Document* doc, Node* node, uint32_t code) {
    if (code < 1001 || code > 1131) return;
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    if (format == nullptr) return;
    doc->accessFlags |= 0x80000000u;
    ReportAtNode(doc, LevelAccess, node, format, "");
}

void ReportAccessWarning(Document* doc, Node* node, uint32_t code) {
    ReportAccessFinding(doc, node, code);
}

void ReportAccessError(Document* doc, Node* node, uint32_t code) {
    ReportAccessFinding(doc, node, code);
}

// ---- Structure findings -------------------------------------------------------------------------

namespace {

// Which operations raise a code.
enum : uint8_t { OpNote = 0x1, OpReplacement = 0x2, OpWarning = 0x4, OpError = 0x8 };
// Where the report is positioned.
enum class At : uint8_t { Node, Element, ElementOrNode };
// What fills each %s of the format.
enum class Arg : uint8_t { None, NodeTag, NodeName, ElementTag, ElementName };

struct StructureShape {
    uint32_t code;
    uint8_t ops;
    At at;
    Arg first;
    Arg second;
};

// One row per structure code, as the catalogue assigns operation, position
// and arguments.
constexpr StructureShape StructureShapes[] = {
    {6, OpWarning, At::ElementOrNode, Arg::ElementName, Arg::None},
    {7, OpWarning, At::ElementOrNode, Arg::ElementName, Arg::NodeTag},
    {8, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {9, OpNote, At::ElementOrNode, Arg::NodeTag, Arg::None},
    {10, OpWarning, At::ElementOrNode, Arg::NodeName, Arg::NodeName},
    {11, OpWarning, At::Node, Arg::NodeTag, Arg::ElementName},
    {12, OpWarning, At::Node, Arg::NodeName, Arg::None},
    {13, OpWarning | OpError, At::Node, Arg::NodeName, Arg::None},
    {14, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {15, OpWarning, At::Node, Arg::NodeName, Arg::None},
    {16, OpError, At::ElementOrNode, Arg::None, Arg::None},
    {17, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {18, OpError, At::ElementOrNode, Arg::None, Arg::None},
    {19, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {20, OpNote, At::ElementOrNode, Arg::ElementTag, Arg::NodeTag},
    {21, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {22, OpError, At::Node, Arg::NodeTag, Arg::None},
    {23, OpReplacement | OpWarning, At::Element, Arg::ElementTag, Arg::None},
    {24, OpWarning, At::ElementOrNode, Arg::NodeName, Arg::NodeName},
    {25, OpWarning, At::Element, Arg::ElementTag, Arg::None},
    {26, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {27, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {28, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {29, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {30, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {31, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {32, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {33, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {34, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {35, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {36, OpWarning, At::Element, Arg::ElementTag, Arg::None},
    {37, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {38, OpWarning, At::Node, Arg::NodeName, Arg::None},
    {39, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {40, OpNote, At::ElementOrNode, Arg::None, Arg::None},
    {41, OpWarning, At::Element, Arg::ElementTag, Arg::None},
    {42, OpWarning, At::Node, Arg::None, Arg::None},
    {44, OpWarning, At::Node, Arg::None, Arg::None},
    {45, OpWarning, At::Node, Arg::None, Arg::None},
    {46, OpWarning, At::Node, Arg::NodeName, Arg::ElementName},
    {47, OpWarning | OpError, At::Node, Arg::NodeName, Arg::ElementName},
    {83, OpReplacement, At::ElementOrNode, Arg::ElementTag, Arg::NodeTag},
    {84, OpWarning, At::ElementOrNode, Arg::ElementTag, Arg::NodeTag},
    {85, OpNote, At::ElementOrNode, Arg::NodeName, Arg::NodeName},
    {88, OpWarning, At::ElementOrNode, Arg::None, Arg::None},
    {MessageTooDeeplyNested, OpWarning, At::Node, Arg::NodeTag, Arg::None},
    {MessageObsoleteInHtml5, OpWarning, At::Node, Arg::NodeTag, Arg::None},
};

// The first shape row of each code, by code, built once (as the catalogue
// index above): row index plus one, 0 for none.
struct ShapeRowIndex {
    static constexpr uint32_t kRows = sizeof StructureShapes / sizeof StructureShapes[0];
    uint8_t row[kIndexedCodes] = {};
    ShapeRowIndex() {
        static_assert(kRows < 255, "shape rows fit the index");
        for (uint32_t i = 0; i < kRows; ++i) {
            const uint32_t code = StructureShapes[i].code;
            if (code < kIndexedCodes && row[code] == 0) row[code] = static_cast<uint8_t>(i + 1);
        }
    }
};

const StructureShape* FindShape(uint32_t code, uint8_t op) {
    if (code < kIndexedCodes) {
        static const ShapeRowIndex index;
        if (index.row[code] == 0) return nullptr;
        const StructureShape& s = StructureShapes[index.row[code] - 1];
        return (s.ops & op) ? &s : nullptr;
    }
    for (const StructureShape& s : StructureShapes) {
        if (s.code == code) return (s.ops & op) ? &s : nullptr;
    }
    return nullptr;
}

const char* ArgText(Arg arg, const Node* element, const Node* node, const char* elementTag,
                    const char* nodeTag) {
    switch (arg) {
        case Arg::None: return "";
        case Arg::NodeTag: return nodeTag;
        case Arg::NodeName: return OrNull(node ? node->elementName.get() : nullptr);
        case Arg::ElementTag: return elementTag;
        case Arg::ElementName: return OrNull(element ? element->elementName.get() : nullptr);
    }
    return "";
}

// Shared by the four structure operations: looks up the code's shape for
// this operation, describes the nodes and reports at the code's position.
void ReportStructure(Document* doc, Node* element, Node* node, uint32_t code, uint8_t op,
                     ReportLevel level) {
    const CodedReport coded(doc, code);
    const char* format = FindMessageFormat(code);
    assert(format != nullptr && "message code has a catalogue row");
    if (format == nullptr) return;
    const StructureShape* shape = FindShape(code, op);
    if (shape == nullptr) return;

    // A report that will not be written is only counted: the descriptions
    // are left empty, as nothing formats them.
    const bool shown = ReportWouldShow(doc, level);
    const Description elementDescription(doc, shown ? element : nullptr);
    const Description nodeDescription(doc, shown ? node : nullptr);
    const char* elementTag = elementDescription.Text();
    const char* nodeTag = nodeDescription.Text();

    Node* at = node;
    if (shape->at == At::Element) at = element;
    if (shape->at == At::ElementOrNode) at = element ? element : node;

    ReportAtNode(doc, level, at, format, ArgText(shape->first, element, node, elementTag, nodeTag),
                 ArgText(shape->second, element, node, elementTag, nodeTag));

    if (op == OpWarning && (code == 11 || code == 46 || code == 47) &&
        GetBoolValue(doc, OptShowWarnings)) {
        const CodedReport mentionedCode(doc, 89);
        const char* mentioned = FindMessageFormat(89);
        Node* where = code == 11 ? element : node;
        ReportAtNode(doc, LevelInfo, where, mentioned,
                     OrNull(element ? element->elementName.get() : nullptr));
    }
}

}  // namespace

void ReportStructureNote(Document* doc, Node* element, Node* node, uint32_t code) {
    ReportStructure(doc, element, node, code, OpNote, LevelWarning);
}

void ReportReplacement(Document* doc, Node* element, Node* node, uint32_t code) {
    ReportStructure(doc, element, node, code, OpReplacement, LevelWarning);
}

void ReportStructureWarning(Document* doc, Node* element, Node* node, uint32_t code) {
    ReportLevel level = (code == 8 && doc->formFlags) ? LevelError : LevelWarning;
    ReportStructure(doc, element, node, code, OpWarning, level);
}

void ReportStructureError(Document* doc, Node* element, Node* node, uint32_t code) {
    ReportStructure(doc, element, node, code, OpError, LevelError);
}

}  // namespace plume
