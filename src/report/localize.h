// Report machinery: the message catalogue, report formatting, counting,
// filtering and the report operations every module calls.
//
// Message codes are plain numbers, exactly as the catalogue lists them
// (message 6 "missing </%s>", 1001 "[1.1.1.1]: <img> missing 'alt' text.");
// a module passes the number to the report operation of its argument shape.
// Codes below 100: markup, character and option findings; 1001-1131:
// accessibility findings; 2001 and up: findings added later, outside both
// ranges (see MessageTooDeeplyNested).
//
// A report line reads: position prefix ("line %d column %d - " or, with
// "gnu-emacs" and a non-empty "gnu-emacs-file", "%s:%d:%d: "; none when the
// position is unknown), the level word ("Warning: "), the message, one line
// end. Every report is formatted whole (in the caller's frame when it fits
// the work area there, else in blocks of the Document's allocator; one
// longer than ReportTextLimit bytes is cut at a character and ends "..."),
// only catalogue and fixed texts of this module are ever used as formats,
// and an absent text argument prints as "NULL". Report text is UTF-8 and is written
// to the report stream character by character, so a redirected report stream
// in any encoding carries the same characters.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <plume/report.h>
#include "base/forward.h"

#if defined(__GNUC__) || defined(__clang__)
#define PLUME_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define PLUME_PRINTF(fmt, first)
#endif

namespace plume {

// ---- Work-area sizes --------------------------------------------------------
// The areas in the frame that hold nearly every report; a longer text goes
// to a block of the Document made to hold it.
inline constexpr size_t ReportMessageSize = 2048;   // one formatted message
inline constexpr size_t ReportPrefixSize = 1024;    // position prefix
inline constexpr size_t NodeDescriptionSize = 256;  // DescribeNode
inline constexpr size_t ReportTextLimit = 64 * 1024;  // the longest report text, its end included
inline constexpr size_t DecimalSize = 32;           // FormatDecimal

// ---- Codes added after the original catalogue -------------------------------
// The parsers cap the tree depth at 512 open elements; an element that would
// open deeper is kept as a child of the element at the cap, reported once per
// document through ReportStructureWarning (element, node = the element kept):
// "too deeply nested: %s kept at nesting depth 512" with the node's tag.
inline constexpr uint32_t MessageTooDeeplyNested = 2001;
// With the HTML5 profile on, an element HTML5 no longer has (center, font,
// frame, ...) is kept and reported at its start tag, through
// ReportStructureWarning (node = the start tag): "%s element is obsolete in
// HTML5" with the node's tag.
inline constexpr uint32_t MessageObsoleteInHtml5 = 2002;
// With the profile on, an attribute HTML5 made obsolete (align, bgcolor,
// border on img, ...) is kept and reported through ReportAttributeProblem:
// "%s attribute "%s" is obsolete in HTML5" with the tag and the name.
inline constexpr uint32_t MessageObsoleteAttributeInHtml5 = 2003;
// A save whose bytes did not all reach their file (a full disk, a device
// that refuses them): "can't write \"%s\": %s" with the path (or "standard
// output") and the system's reason, LevelError, no position, through
// ReportCannotWrite.
inline constexpr uint32_t MessageCannotWrite = 2020;

// ---- Catalogue ----------------------------------------------------------------
// One row of the catalogue (localize-messages.cpp): code, the level the code
// is normally reported at, and the format text.
struct MessageDef {
    uint32_t code;        // 0 in the end row
    ReportLevel level;
    const char* format;   // none in the end row
};
extern const MessageDef MessageTable[];   // ends with {0, LevelInfo, nullptr}
extern const size_t MessageTableRows;     // rows before the end row

// Format of the first row with that code, or null.
const char* FindMessageFormat(uint32_t code);
// Code of the first row whose format this is (the very text of the
// catalogue, compared by address), 0 for any other text. The report filter's
// ReportCode falls back on it for a catalogue text raised by an operation
// that names no code; rows that share a text (24 and 85, 76 and 77) share
// an address too, so the coded operations name their code themselves.
uint32_t FindMessageCode(const char* format);
// Level of the first row with that code; LevelInfo when there is none.
ReportLevel FindMessageLevel(uint32_t code);

// Fixed texts of the operations that do not go through a code.
extern const char* const CannotOpenFormat;          // "Can't open \"%s\"\n"
extern const char* const UnrecognisedOptionFormat;  // "unknown option: %s"
extern const char* const MalformedOptionFormat;     // "missing or malformed argument for option: %s"

// The level word printed before each message ("Warning: ").
const char* ReportLevelWord(ReportLevel level);

// ---- Core -------------------------------------------------------------------------
// The single path by which every report reaches the report stream: count,
// apply "show-errors" / "show-warnings", format, filter, write.
void ReportAt(Document* doc, ReportLevel level, uint32_t line, uint32_t column,
              const char* format, va_list args);
// Without position prefix.
void ReportPlain(Document* doc, ReportLevel level, const char* format, ...) PLUME_PRINTF(3, 4);
// At the Lexer's current line and column (no prefix when there is no Lexer).
void ReportAtLexer(Document* doc, ReportLevel level, const char* format, ...) PLUME_PRINTF(3, 4);
// At the node's line and column; without a node as ReportAtLexer.
void ReportAtNode(Document* doc, ReportLevel level, Node* node, const char* format, ...)
    PLUME_PRINTF(4, 5);
// Unless "quiet": the formatted text as it is, no prefix, no level word, no
// counting, no line end added (summaries and help texts).
void WriteReportText(Document* doc, const char* format, ...) PLUME_PRINTF(2, 3);

// Decide and count one report of this level: returns whether it may be
// printed (errorCount below "show-errors", and "show-warnings" for warnings).
bool CountReport(Document* doc, ReportLevel level);

// Bounded formatting with the standard conversions (flags, width, precision,
// h/l/ll/z lengths; d i u x X o f e g c s p %); an absent %s argument prints as
// "NULL". Always terminates; cuts at size - 1 bytes without splitting a
// UTF-8 sequence. Returns the number of bytes written (without the zero).
size_t FormatReportTextV(char* buffer, size_t size, const char* format, va_list args);
size_t FormatReportText(char* buffer, size_t size, const char* format, ...) PLUME_PRINTF(3, 4);
// The formatted text whole, in a block of the Document (DocFree it): a text
// longer than ReportTextLimit - 1 bytes is cut at a character boundary and
// ends "...".
char* FormatWholeReportText(Document* doc, const char* format, va_list args);

// The node's description for messages: "<p>", "</p>", "<!DOCTYPE>",
// "plain text", "XML declaration", the bare element name, or empty.
void DescribeNode(const Node* node, char* buffer, size_t size);
// The bytes DescribeNode needs for the node's description, its zero included.
size_t DescriptionSize(const Node* node);
// Decimal digits of the value; buffer holds at least DecimalSize bytes.
void FormatDecimal(uint32_t value, char* buffer);
// ReleaseDate() ("6 November 2007") is declared in <plume/plume.h>.

// ---- Report operations by argument shape ------------------------------------------
// Each looks its format up in the catalogue; a code it does not list is ignored.

// "Can't open \"%s\"\n" at the given level, no position (an empty line follows).
void ReportCannotOpen(Document* doc, const char* path, ReportLevel level);
// Code 2020 "can't write \"%s\": %s" with the path and the reason,
// LevelError, no position.
void ReportCannotWrite(Document* doc, const char* path, const char* reason);
// "unknown option: %s", LevelConfig, no position.
void ReportUnrecognisedOption(Document* doc, const char* key);
// "missing or malformed argument for option: %s", LevelConfig, no position.
void ReportMalformedOptionValue(Document* doc, const char* key);
// Code 80: charset names of docIn's encoding (or of "input-encoding" outside
// a parse) and of the detected encoding; LevelWarning at the Lexer.
void ReportEncodingMismatch(Document* doc, uint32_t code, uint32_t detectedEncoding);
// Codes 2010-2019, the encoding a page is read in and the bytes it could
// not be read by: the format takes its texts from a, b, c in order (those
// it has no conversion for are not used); at `level`, without position.
void ReportEncodingFinding(Document* doc, int32_t level, uint32_t code, const char* a, const char* b,
                           const char* c);
// Codes 76, 77, 78, 79, 82: "discarding"/"replacing" and the value;
// LevelWarning at the Lexer; sets the encodingFlags bit of the code.
void ReportBadChar(Document* doc, uint32_t code, Char c, bool discarded);
// Codes 1-5: the reference text ("NULL" when absent); LevelWarning at the Lexer.
void ReportReferenceProblem(Document* doc, uint32_t code, const char* reference, Char c);
// Codes 48-66, 68-75, 87: tag, attribute name and value; LevelWarning at the
// node (75: at the input position).
void ReportAttributeProblem(Document* doc, Node* node, AttrValue* attr, uint32_t code);
// Code 86 "%s lacks \"%s\" attribute"; LevelWarning at the node.
void ReportMissingAttribute(Document* doc, Node* node, const char* attrName);
// Codes 1001-1131, LevelAccess at the node; sets accessFlags 0x80000000.
// Two entry points, one for warnings and one for errors, behave the same.
void ReportAccessFinding(Document* doc, Node* node, uint32_t code);
void ReportAccessWarning(Document* doc, Node* node, uint32_t code);
void ReportAccessError(Document* doc, Node* node, uint32_t code);
// Codes 9, 20, 40, 85; LevelWarning.
void ReportStructureNote(Document* doc, Node* element, Node* node, uint32_t code);
// Codes 23, 83; LevelWarning.
void ReportReplacement(Document* doc, Node* element, Node* node, uint32_t code);
// Codes 6-8, 10-15, 17, 19, 21, 23-39, 41, 42, 44-47, 84, 88, 2001;
// LevelWarning (8: LevelError when formFlags is set; 11, 46, 47 followed by
// Info 89 when "show-warnings" is set).
void ReportStructureWarning(Document* doc, Node* element, Node* node, uint32_t code);
// Codes 13, 16, 18, 22, 47; LevelError.
void ReportStructureError(Document* doc, Node* element, Node* node, uint32_t code);

}  // namespace plume
