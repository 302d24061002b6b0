// Character streams: StreamIn turns the bytes of one input into characters
// (decoding by one of the fourteen encodings, expanding tabs, folding CR and
// CR LF into LF, dropping control characters, keeping line and column, with
// push-back); StreamOut encodes characters onto a sink with the chosen
// newline style. Also the encoding table and the single-byte code-page maps.
//
// Characters are 32-bit: Unicode code points for the Unicode and single-byte
// encodings; lead * 256 + trail for big5 / shiftjis double-byte characters;
// bytes (top bit set inside a double-byte run) for iso2022.
#pragma once
#include <cstdint>
#include <cstdio>
#include <plume/io.h>
#include "forward.h"

namespace plume {

// What a stream reads from or writes to. IoFile: a standard buffered file
// stream or a mapped file (for a StreamOut: a file the stream owns).
enum IoKind : int32_t {
    IoFile = 0,
    IoBuffer = 1,
    IoUser = 2,
};

// ISO-2022 escape tracking, shared by input and output.
enum IsoState : int32_t {
    IsoAscii = 0,
    IsoEsc = 1,
    IsoEscDollar = 2,
    IsoEscDollarParen = 3,
    IsoEscParen = 4,
    IsoNonAscii = 5,
};

inline constexpr uint32_t StreamColumnRingSize = 64;
inline constexpr uint32_t StreamInitialPushCap = 5;
// Bytes the stream itself can give back ahead of its source: room for the
// three bytes of a byte-order-mark check and the byte the UTF-8 decoder
// gives back, with room to spare.
inline constexpr uint32_t StreamByteBackCap = 8;

struct StreamIn {
    IsoState isoState;
    bool hasPushed;             // pushBuf holds characters
    Allocator* allocator;       // the Document's; record and push-back array
    Char* pushBuf;              // push-back stack of characters
    uint32_t bufpos;            // characters in pushBuf
    uint32_t pushCap;           // capacity of pushBuf
    int32_t tabSpaces;          // spaces still owed for the tab being expanded
    int32_t colRing[StreamColumnRingSize];  // columns of the last characters read
    uint16_t ringTop;
    uint16_t ringBottom;
    int32_t column;             // column of the next character, 1-based
    int32_t line;               // current line, 1-based
    EncodingId encoding;
    IoKind ioKind;
    InputSource source;         // copy of the byte source record
    Document* doc;
    // Bytes given back to the stream itself (byte-order-mark check, UTF-8
    // decoder), read before the source; a stack.
    uint8_t byteBack[StreamByteBackCap];
    uint32_t byteBackCount;
    // The character read after a lone CR: it goes through the whole
    // delivery (maps, C1 rule, surrogates, filtering, counting) next time.
    bool hasPendingRaw;
    Char pendingRaw;
};

struct StreamOut {
    EncodingId encoding;
    IsoState isoState;
    NewlineStyle newline;
    IoKind ioKind;              // IoFile: the stream owns its FILE and closes it
    OutputSink sink;
    FILE* file;                 // the owned file of an IoFile stream, else null
};

// ---- Encoding table -------------------------------------------------------------
struct EncodingRow {
    EncodingId id;
    const char* charsetName;   // null for iso2022 and raw
    const char* optionWord;
};
extern const EncodingRow EncodingTable[EncodingCount];   // streamio-table.cpp, row order

const char* EncodingCharsetName(int32_t id);   // null when none
const char* EncodingOptionWord(int32_t id);    // null when none
int32_t EncodingIdFromWord(const char* word);  // case-insensitive; -1 when unknown
// The charset name, or "unknown" where the table has none (messages, listings).
const char* EncodingDisplayName(int32_t id);

// ---- Single-byte maps ---------------------------------------------------------------
// Decoders: a code point; values outside the map pass unchanged; 0 for the
// undefined Windows-1252 positions.
Char Win1252ToUnicode(Char c);
Char MacRomanToUnicode(Char c);
Char Ibm858ToUnicode(Char c);
Char Latin0ToUnicode(Char c);
// The generated tables (streamio-codepages.cpp).
extern const Char Win1252Map[32];    // bytes 0x80-0x9F
extern const Char MacRomanMap[128];  // bytes 0x80-0xFF
extern const Char Ibm858Map[128];    // bytes 0x80-0xFF

// Encoders: write the character's byte to the stream's sink, or nothing.
void UnicodeToWin1252(Char c, StreamOut* out);
void UnicodeToMacRoman(Char c, StreamOut* out);
void UnicodeToIbm858(Char c, StreamOut* out);
void UnicodeToLatin0(Char c, StreamOut* out);

// ---- StreamIn -------------------------------------------------------------------------
// The record and its push-back array come from the Document's allocator.
// Releasing a StreamIn never releases its source: whoever made the stream
// releases it (ReleaseFileSource / ReleaseMappedSource on &stream->source).
StreamIn* NewStreamIn(Document* doc, EncodingId encoding);
StreamIn* NewFileStreamIn(Document* doc, FILE* file, EncodingId encoding);   // null on failure
StreamIn* NewMappedStreamIn(Document* doc, int file, EncodingId encoding);   // null on failure
StreamIn* NewBufferStreamIn(Document* doc, Buffer* buffer, EncodingId encoding);
StreamIn* NewSourceStreamIn(Document* doc, const InputSource* source, EncodingId encoding);
void DeleteStreamIn(StreamIn* stream);

Char ReadStreamChar(StreamIn* stream);            // character or EndOfStream
void UngetStreamChar(Char c, StreamIn* stream);   // EndOfStream is ignored
// Reads and consumes a byte-order mark: the encoding it names, or
// EndOfStream (as int32_t -1) when there is none (bytes given back).
int32_t DetectByteOrderMark(StreamIn* stream);

// ---- StreamOut ------------------------------------------------------------------------
StreamOut* NewStreamOut(Document* doc, EncodingId encoding, NewlineStyle newline);
// Owns `file` from then on: DeleteStreamOut closes it.
StreamOut* NewFileStreamOut(Document* doc, FILE* file, EncodingId encoding, NewlineStyle newline);
StreamOut* NewBufferStreamOut(Document* doc, Buffer* buffer, EncodingId encoding, NewlineStyle newline);
StreamOut* NewSinkStreamOut(Document* doc, const OutputSink* sink, EncodingId encoding,
                            NewlineStyle newline);
// Nothing for null or a shared stream; else closes an owned file and frees.
// (Declared in forward.h too.)
void DeleteStreamOut(Document* doc, StreamOut* stream);

// The shared standard streams: ascii, CRLF, IoFile over stderr / stdout,
// filled in at first use, never freed.
StreamOut* StdErrStreamOut();
StreamOut* StdOutStreamOut();
bool IsSharedStreamOut(const StreamOut* stream);

void WriteStreamChar(Char c, StreamOut* stream);
// U+FEFF for utf8, utf16le, utf16be, utf16; nothing for other encodings.
void WriteByteOrderMark(StreamOut* stream);
// Each byte of a UTF-8 text decoded to characters and written (reports,
// configuration writer).
void WriteStreamText(const char* text, StreamOut* stream);

}  // namespace plume
