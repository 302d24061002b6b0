// Finding the encoding a page is in, the way browsers do: a byte-order
// mark; else the first 1024 bytes looked over for a meta element that names
// a charset (or an http-equiv Content-Type whose content names one); else an
// XML declaration's encoding; else UTF-8 when the bytes are valid UTF-8 and
// windows-1252 when they are not. Also the encodings of the web and their
// labels (encoding-labels-table.cpp), and the set-up of a stream whose input
// encoding is "auto".
#pragma once
#include <cstddef>
#include <cstdint>
#include <plume/io.h>
#include "base/forward.h"

namespace plume {

// ---- Encodings of the web ------------------------------------------------------
struct WebEncodingRow {
    int32_t id;               // equals the row index
    const char* name;         // the encoding's name ("windows-1252", "Shift_JIS")
    const char* iconvName;    // what iconv calls it; null when iconv cannot read it
    int32_t builtin;          // EncodingId whose own decoder reads it alike, or -1
};
inline constexpr int32_t WebEncodingCount = 40;
extern const WebEncodingRow WebEncodingTable[WebEncodingCount];

// Rows the sniffing and the choice of decoder name (checked against the
// table's names by the tests).
enum WebEncodingId : int32_t {
    WebUtf8 = 0,
    WebIso885915 = 13,
    WebMacintosh = 17,
    WebWindows1252 = 21,
    WebBig5 = 31,
    WebIso2022jp = 33,
    WebShiftJis = 34,
    WebReplacement = 36,
    WebUtf16be = 37,
    WebUtf16le = 38,
    WebXUserDefined = 39,
};

struct EncodingLabelRow {
    const char* label;        // lower case
    int32_t encoding;         // WebEncodingId
};
inline constexpr int32_t EncodingLabelCount = 227;
extern const EncodingLabelRow EncodingLabelTable[EncodingLabelCount];  // sorted by label bytes

// The encoding a label names (ASCII white space around it ignored, ASCII
// case ignored), or -1.
int32_t WebEncodingFromLabel(const uint8_t* label, size_t length);

// ---- Sniffing -----------------------------------------------------------------------
// Where the encoding came from.
enum SniffSource : int32_t {
    SniffNone = 0,            // no declaration (the bytes decided)
    SniffBom = 1,
    SniffMeta = 2,
    SniffXmlDeclaration = 3,
    SniffEscapes = 4,         // no declaration; seven-bit bytes with ISO-2022-JP escapes
};

// Bytes of the page the declarations are looked for in.
inline constexpr size_t SniffPrescanBytes = 1024;

// The byte-order mark at the start: UTF-8, UTF-16BE or UTF-16LE with its
// length in *length, or -1.
int32_t SniffByteOrderMark(const uint8_t* bytes, size_t count, uint32_t* length);
// The meta element prescan of the first SniffPrescanBytes bytes: the
// encoding named, or -1. A UTF-16 name reads as UTF-8 (the page could not
// have been prescanned as ASCII if it were UTF-16) and x-user-defined as
// windows-1252.
int32_t PrescanMetaEncoding(const uint8_t* bytes, size_t count);
// The encoding an XML declaration at the very start names, or -1; the
// start of a UTF-16 declaration names UTF-16LE or UTF-16BE.
int32_t XmlDeclarationEncoding(const uint8_t* bytes, size_t count);

// Checks UTF-8 over bytes that come in pieces: a sequence may straddle two.
struct Utf8Check {
    uint32_t need;            // continuation bytes still owed by the open sequence
    uint8_t low, high;        // range of the next continuation byte
    bool valid;
};
void BeginUtf8Check(Utf8Check* check);
void FeedUtf8Check(Utf8Check* check, const uint8_t* bytes, size_t count);
// Valid, with no sequence left open at the end.
bool EndUtf8Check(Utf8Check* check);
// The bytes of a bad UTF-8 unit at bytes[0] that make up one replacement:
// the lead and the continuation bytes that could still have followed it.
uint32_t BadUtf8Length(const uint8_t* bytes, size_t count);

// ---- A stream whose input encoding is "auto" -------------------------------------------
// Decides the encoding of the stream's input, reports it (Info), and sets
// the stream up to read it: a built-in decoder, or the iconv decoder
// (decode.h) that hands the stream UTF-8. A source that cannot be read
// twice is read whole into memory first. 0, or -12 when memory is refused.
int PrepareSniffedInput(Document* doc, StreamIn* in);
// After the parse: the stream reads its own source again and the decoder
// and its iconv state are released.
void FinishSniffedInput(Document* doc, StreamIn* in);

}  // namespace plume
