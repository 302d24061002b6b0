// Closing texts of a run and the option documentation.
//
// After a document has been parsed and repaired the diagnostics step prints
// the document-type lines and the counts line, and a notice when errors
// remain; on request the library prints a longer explanatory summary whose
// paragraphs are picked by the finding flags the reports gathered in the
// Document (accessFlags, layoutFlags, encodingFlags, formFlags), and a few
// lines of general information. The accessibility checks print a heading
// and, for data tables, how header cells are found.
//
// Everything here goes through WriteReportText (no position, no level word,
// not counted, nothing at all under "quiet"), except the document-type
// lines: those are Info reports, written by ReportDocumentVersion
// (lexer-doctype.h), the one operation for them.
//
// The option documentation table holds a description for every option but
// the placeholder row and "doctype-mode": an HTML fragment (it may hold
// <code>, <br /> and links; "<", ">", "&" and the double quote are written
// as the entities &lt; &gt; &amp; &quot;) and the list of related options.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/forward.h"

namespace plume {

// ---- Finding flags the summary reads ------------------------------------------
// accessFlags
inline constexpr uint32_t SummaryImageWithoutAlt = 0x1;
inline constexpr uint32_t SummaryAreaWithoutAlt = 0x2;
inline constexpr uint32_t SummaryTableWithoutSummary = 0x4;
inline constexpr uint32_t SummaryServerImageMap = 0x8;
inline constexpr uint32_t SummaryFramesUsed = 0x10;
inline constexpr uint32_t SummaryNoFramesPresent = 0x20;
inline constexpr uint32_t SummaryAccessFinding = 0x80000000u;
// layoutFlags
inline constexpr uint32_t SummarySpacer = 0x1;
inline constexpr uint32_t SummaryLayer = 0x2;
inline constexpr uint32_t SummaryNobr = 0x4;
inline constexpr uint32_t SummaryFont = 0x8;
inline constexpr uint32_t SummaryBodyColours = 0x10;
// encodingFlags
inline constexpr uint32_t SummaryVendorChars = 0x1;
inline constexpr uint32_t SummaryInvalidCharCodes = 0x2;
inline constexpr uint32_t SummaryInvalidUtf8 = 0x4;
inline constexpr uint32_t SummaryInvalidUtf16 = 0x8;
inline constexpr uint32_t SummaryInvalidUri = 0x20;
inline constexpr uint32_t SummaryInvalidCharRefs = 0x40;

// ---- Closing texts --------------------------------------------------------------
// ReportDiagnostics, the diagnostics step that these texts close: api/pipeline.h.

// "No warnings or errors were found.\n\n", or "%u %s, %u %s were found!"
// with the singular or plural words, followed by "\n\n" when every report
// could be shown, else by " Not all warnings/errors were shown.\n\n".
void ReportCounts(Document* doc);

// Two lines saying the errors must be fixed before a repaired version can be
// written, then an empty line.
void ReportErrorsRemain(Document* doc);

// The explanatory paragraphs chosen by the Document's flag words. Settles the
// frames findings in accessFlags first (frames without noframes is the only
// combination kept).
void PrintErrorSummary(Document* doc);

// Where to learn more, to file reports, to send questions, where the HTML
// and CSS specifications are published.
void PrintGeneralInfo(Document* doc);

// An empty line, "Accessibility Checks: Version 0.1", an empty line.
void PrintAccessHeading(Document* doc);

// How the accessibility checks look for the header cells of a data cell.
void PrintTableHeaderHelp(Document* doc);

// The word the summary uses for the "char-encoding" in force: "Windows-1252",
// "MacRoman", "ibm858", "latin0", or "specified".
const char* SummaryEncodingWord(Document* doc);

// ---- Option documentation -----------------------------------------------------------
struct OptionDocRow {
    uint32_t optId;            // N_PLUME_OPTIONS in the end row
    const char* description;   // HTML fragment; null in the end row
    const uint32_t* related;   // related option ids ended by 0 (OptUnknown), or null
};

// 91 rows, by category (markup, diagnostics, pretty printing, encoding,
// miscellaneous) and key within each, "decorate-inferred-ul" and
// "preserve-entities" last; then the end row.
extern const OptionDocRow OptionDocTable[];
inline constexpr size_t OptionDocRowCount = 91;

// The first row for the option, or null (also for "doctype-mode", the
// placeholder and any id of 93 or more).
const OptionDocRow* FindOptionDoc(uint32_t optId);
// The row's description, or null.
const char* OptionDocText(uint32_t optId);
// The row's related ids, ended by 0; null when the option has none.
const uint32_t* OptionDocRelated(uint32_t optId);

}  // namespace plume
