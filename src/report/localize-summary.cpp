// The closing texts of a run: counts line, errors-remain notice, explanatory
// summary, general information, the accessibility heading and table-header
// help; and the option documentation accessors of the query interface.
#include "report/localize-summary.h"

#include <cassert>
#include <cstdint>

#include <plume/plume.h>

#include "base/document.h"
#include "report/localize.h"

namespace plume {

namespace {

// Addresses the summary and the general information point to.
constexpr const char* PlumeSite = "https://plume-html.org/";
constexpr const char* PlumeTracker = "https://plume-html.org/issues/";
constexpr const char* PlumeQuestions = "plume-users@plume-html.org";
constexpr const char* AccessGuidelinesUrl = "https://www.w3.org/WAI/standards-guidelines/wcag/";
constexpr const char* AccessChecksUrl = "https://plume-html.org/access-checks.html";
constexpr const char* AccessServiceUrl = "https://wave.webaim.org/";
constexpr const char* W3cUrl = "https://www.w3.org/";
constexpr const char* W3cMembershipUrl = "https://www.w3.org/membership/";

// Writes fixed lines as they are: a text is never used as a format.
void WriteLines(Document* doc, const char* const* lines) {
    // The array must end in nullptr, which is the loop's only stop; an array without it would be
    // read past its end. Passing the line as an argument to "%s" keeps a '%' in a text literal.
    for (; *lines; ++lines) WriteReportText(doc, "%s", *lines);
}

// Continues the sentence after the encoding word, hence the leading space: "MacRoman" is followed
// by " character encoding, instead you are recommended to".
const char* const VendorCharsTail[] = {
    " character encoding, instead you are recommended to\n",
    "use named entities, e.g. &trade;.\n\n",
    nullptr,
};

// Stops in the middle of a sentence. PrintEncodingParagraphs adds the encoding word and the rest
// of the sentence, so this array can't be printed by itself.
const char* const InvalidCodesHead[] = {
    "Character codes 128 to 159 (U+0080 to U+009F) are not allowed in HTML;\n",
    "even if they were, they would likely be unprintable control characters.\n",
    "Plume assumed you wanted to refer to a character with the same byte value in the \n",
    nullptr,
};

const char* const InvalidUtf8Text[] = {
    "Character codes for UTF-8 must be in the range: U+0000 to U+10FFFF.\n",
    "The definition of UTF-8 in Annex D of ISO/IEC 10646-1:2000 also\n",
    "allows for the use of five- and six-byte sequences to encode\n",
    "characters that are outside the range of the Unicode character set;\n",
    "those five- and six-byte sequences are illegal for the use of\n",
    "UTF-8 as a transformation of Unicode characters. ISO/IEC 10646\n",
    "does not allow mapping of unpaired surrogates, nor U+FFFE and U+FFFF\n",
    "(but it does allow other noncharacters). For more information please refer to\n",
    "https://www.unicode.org/versions/latest/ and https://www.rfc-editor.org/rfc/rfc3629\n\n",
    nullptr,
};

const char* const InvalidUtf16Text[] = {
    "Character codes for UTF-16 must be in the range: U+0000 to U+10FFFF.\n",
    "The definition of UTF-16 in Annex C of ISO/IEC 10646-1:2000 does not allow the\n",
    "mapping of unpaired surrogates. For more information please refer to\n",
    "https://www.unicode.org/faq/utf_bom.html and https://www.rfc-editor.org/rfc/rfc2781\n\n",
    nullptr,
};

const char* const InvalidUriText[] = {
    "URIs must be properly escaped, they must not contain unescaped\n",
    "characters below U+0021 including the space character and not\n",
    "above U+007E. Plume escapes the URI for you as recommended by\n",
    "HTML 4.01 section B.2.1 and XML 1.0 section 4.2.2. Some user agents\n",
    "use another algorithm to escape such URIs and some server-sided\n",
    "scripts depend on that. If you want to depend on that, you must\n",
    "escape the URI by your own. For more information please refer to\n",
    "https://www.w3.org/TR/charmod-resid/\n\n",
    nullptr,
};

const char* const MisplacedFormText[] = {
    "You may need to move one or both of the <form> and </form>\n",
    "tags. HTML elements should be properly nested and form elements\n",
    "are no exception. For instance you should not place the <form>\n",
    "in one table cell and the </form> in another. If the <form> is\n",
    "placed before a table, the </form> cannot be placed inside the\n",
    "table! Note that one form can't be nested inside another!\n\n",
    nullptr,
};

const char* const TableSummaryText[] = {
    "The table summary attribute should be used to describe\n",
    "the table structure. It is very helpful for people using\n",
    "non-visual browsers. The scope and headers attributes for\n",
    "table cells are useful for specifying which headers apply\n",
    "to each table cell, enabling non-visual browsers to provide\n",
    "a meaningful context for each cell.\n\n",
    nullptr,
};

const char* const ImageAltText[] = {
    "The alt attribute should be used to give a short description\n",
    "of an image; longer descriptions should be given with the\n",
    "longdesc attribute which takes a URL linked to the description.\n",
    "These measures are needed for people using non-graphical browsers.\n\n",
    nullptr,
};

const char* const ServerImageMapText[] = {
    "Use client-side image maps in preference to server-side image\n",
    "maps as the latter are inaccessible to people using non-\n",
    "graphical browsers. In addition, client-side maps are easier\n",
    "to set up and provide immediate feedback to users.\n\n",
    nullptr,
};

const char* const AreaAltText[] = {
    "For hypertext links defined using a client-side image map, you\n",
    "need to use the alt attribute to provide a textual description\n",
    "of the link for people using non-graphical browsers.\n\n",
    nullptr,
};

const char* const FramesText[] = {
    "Pages designed using frames presents problems for\n",
    "people who are either blind or using a browser that\n",
    "doesn't support frames. A frames-based page should always\n",
    "include an alternative layout inside a NOFRAMES element.\n\n",
    nullptr,
};

const char* const LayerText[] = {
    "The Cascading Style Sheets (CSS) Positioning mechanism\n",
    "is recommended in preference to the proprietary <LAYER>\n",
    "element due to limited vendor support for LAYER.\n\n",
    nullptr,
};

const char* const SpacerText[] = {
    "You are recommended to use CSS for controlling white\n",
    "space (e.g. for indentation, margins and line spacing).\n",
    "The proprietary <SPACER> element has limited vendor support.\n\n",
    nullptr,
};

const char* const FontText[] = {
    "You are recommended to use CSS to specify the font and\n",
    "properties such as its size and color. This will reduce\n",
    "the size of HTML files and make them easier to maintain\n",
    "compared with using <FONT> elements.\n\n",
    nullptr,
};

const char* const NobrText[] = {
    "You are recommended to use CSS to control line wrapping.\n",
    "Use \"white-space: nowrap\" to inhibit wrapping in place\n",
    "of inserting <NOBR>...</NOBR> into the markup.\n\n",
    nullptr,
};

const char* const BodyColoursText[] = {
    "You are recommended to use CSS to specify page and link colors\n",
    nullptr,
};

const char* const TableHeaderHelpText[] = {
    " \n",
    "      - First, search left from the cell's position to find row header cells.\n",
    "      - Then search upwards to find column header cells.\n",
    "      - The search in a given direction stops when the edge of the table is\n",
    "        reached or when a data cell is found after a header cell.\n",
    "      - Row headers are inserted into the list in the order they appear in\n",
    "        the table. \n",
    "      - For left-to-right tables, headers are inserted from left to right.\n",
    "      - Column headers are inserted after row headers, in \n",
    "        the order they appear in the table, from top to bottom. \n",
    "      - If a header cell has the headers attribute set, then the headers \n",
    "        referenced by this attribute are inserted into the list and the \n",
    "        search stops for the current direction.\n",
    "        TD cells that set the axis attribute are also treated as header cells.\n",
    " \n",
    nullptr,
};

// Prints one paragraph for each kind of finding, however often it occurred, since ReportBadChar
// just sets a bit per kind. A word holding nothing but bit 0x10, which ReportEncodingMismatch
// sets, gets here too but matches none of the tests and prints nothing.
void PrintEncodingParagraphs(Document* doc) {
    const uint32_t flags = doc->encodingFlags;
    if (flags & SummaryVendorChars) {
        WriteReportText(doc, "%s", "It is unlikely that vendor-specific, system-dependent encodings\n");
        WriteReportText(doc, "%s", "work widely enough on the World Wide Web; you should avoid using the \n");
        WriteReportText(doc, "%s", SummaryEncodingWord(doc));
        WriteLines(doc, VendorCharsTail);
    }
    // Two message codes share this paragraph: ReportBadChar sets 0x2 for code 77 and 0x40 for code
    // 82. With both set (0x42) the text still comes out once.
    if (flags & (SummaryInvalidCharCodes | SummaryInvalidCharRefs)) {
        WriteLines(doc, InvalidCodesHead);
        WriteReportText(doc, "%s", SummaryEncodingWord(doc));
        WriteReportText(doc, "%s", " encoding and replaced that reference with the Unicode equivalent.\n\n");
    }
    if (flags & SummaryInvalidUtf8) WriteLines(doc, InvalidUtf8Text);
    if (flags & SummaryInvalidUtf16) WriteLines(doc, InvalidUtf16Text);
    if (flags & SummaryInvalidUri) WriteLines(doc, InvalidUriText);
}

// At level 0 the paragraphs are picked by the finding bits. Above 0 those are skipped, and just
// the closing advice is printed, with a second address. The closing advice needs no particular
// bit: the caller enters whenever accessFlags is nonzero, so the bit ReportAccessFinding sets
// (0x80000000) is enough to bring it out.
void PrintAccessParagraphs(Document* doc) {
    const uint32_t flags = doc->accessFlags;
    const uint32_t level = cfg(doc, OptAccessibilityCheck);
    if (level == 0) {
        if (flags & SummaryTableWithoutSummary) WriteLines(doc, TableSummaryText);
        if (flags & SummaryImageWithoutAlt) WriteLines(doc, ImageAltText);
        if (flags & SummaryServerImageMap) WriteLines(doc, ServerImageMapText);
        if (flags & SummaryAreaWithoutAlt) WriteLines(doc, AreaAltText);
        // Frames count as a finding only while the noframes bit is absent. PrintErrorSummary has
        // already cleared both bits when a noframes alternative was seen.
        if ((flags & SummaryFramesUsed) && !(flags & SummaryNoFramesPresent)) WriteLines(doc, FramesText);
    }
    WriteReportText(doc, "%s", "For further advice on how to make your pages accessible\n");
    WriteReportText(doc, "see %s", AccessGuidelinesUrl);
    // The sentence is assembled from pieces without a line break, so the second address has to be
    // written before the full stop that follows.
    if (level > 0) WriteReportText(doc, " and %s", AccessChecksUrl);
    WriteReportText(doc, "%s", ".\n");
    WriteReportText(doc, "%s", ". You may also want to try\n");
    WriteReportText(doc, "\"%s\" which is a free Web-based\n", AccessServiceUrl);
    WriteReportText(doc, "%s", "service for checking URLs for accessibility.\n\n");
}

// The order of the paragraphs is the order of these tests, not of the bit values: layoutFlags 0x3
// prints the LAYER text (0x2) before the SPACER text (0x1).
void PrintLayoutParagraphs(Document* doc) {
    const uint32_t flags = doc->layoutFlags;
    if (flags & SummaryLayer) WriteLines(doc, LayerText);
    if (flags & SummarySpacer) WriteLines(doc, SpacerText);
    if (flags & SummaryFont) WriteLines(doc, FontText);
    if (flags & SummaryNobr) WriteLines(doc, NobrText);
    if (flags & SummaryBodyColours) WriteLines(doc, BodyColoursText);
}

}  // namespace

// The word is placed inside running sentences, so it carries no spaces or punctuation of its own,
// and the default still reads well there: "the specified character encoding". The result is a
// string literal, which the caller must not free.
const char* SummaryEncodingWord(Document* doc) {
    switch (cfg(doc, OptCharEncoding)) {
        case EncWin1252: return "Windows-1252";
        case EncMac: return "MacRoman";
        case EncIbm858: return "ibm858";
        case EncLatin0: return "latin0";
        default: return "specified";
    }
}

// The totals come from CountReport, which counts a report before deciding whether it is written,
// so they include reports that were held back.
void ReportCounts(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    // Counters only grow from 0; a negative one would be a broken Document.
    const uint32_t warnings = doc->warningCount > 0 ? static_cast<uint32_t>(doc->warningCount) : 0;
    const uint32_t errors = doc->errorCount > 0 ? static_cast<uint32_t>(doc->errorCount) : 0;
    // Only warnings and errors matter here. Info, config, access and document reports have
    // counters of their own, so this text can follow a run that did print some of those.
    if (warnings == 0 && errors == 0) {
        WriteReportText(doc, "%s", "No warnings or errors were found.\n\n");
        return;
    }
    // Zero takes the plural: 1 warning and 0 errors give "1 warning, 0 errors were found!". The
    // line is left open, because its ending depends on the test below.
    WriteReportText(doc, "%u %s, %u %s were found!", warnings, warnings == 1 ? "warning" : "warnings", errors,
                    errors == 1 ? "error" : "errors");
    // The comparison is >= because ReportWouldShow tests the error count before the new error is
    // added. With a limit of 6, the sixth error sees a count of 5 and passes, while the seventh
    // sees 6 and does not; so 6 errors meet this condition and 7 fail it.
    const bool allShown = cfg(doc, OptShowErrors) >= errors && cfgBool(doc, OptShowWarnings);
    WriteReportText(doc, "%s", allShown ? "\n\n" : " Not all warnings/errors were shown.\n\n");
}

// Does not look at errorCount itself; the caller decides when the notice applies.
void ReportErrorsRemain(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    WriteReportText(doc, "%s", "This document has errors that must be fixed before\n");
    WriteReportText(doc, "%s", "Plume can write a repaired version of it.\n\n");
}

// Each flag word opens its own group of paragraphs, and the groups always come in the order
// encoding, forms, accessibility, layout. A Document whose words are all 0 prints nothing.
void PrintErrorSummary(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    // A frameset with its noframes alternative needs no advice; only frames
    // without one keep their bit.
    const uint32_t frames = SummaryFramesUsed | SummaryNoFramesPresent;
    // This must run before accessFlags is tested below. Frames with noframes (0x30) or noframes
    // alone (0x20) become 0, so such a document does not get the accessibility advice; 0x10 stays,
    // and 0x31 becomes 0x1. The bits are cleared in the Document itself, so the change outlasts
    // this call and is made under "quiet" too.
    if ((doc->accessFlags & frames) != 0 && (doc->accessFlags & frames) != SummaryFramesUsed)
        doc->accessFlags &= ~frames;

    if (doc->encodingFlags != 0) PrintEncodingParagraphs(doc);
    // formFlags is used as a plain yes or no here. The same word also makes ReportStructureWarning
    // raise code 8 as an error instead of a warning.
    if (doc->formFlags != 0) WriteLines(doc, MisplacedFormText);
    if (doc->accessFlags != 0) PrintAccessParagraphs(doc);
    if (doc->layoutFlags != 0) PrintLayoutParagraphs(doc);
}

void PrintGeneralInfo(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    WriteReportText(doc, "To learn more about Plume see %s\n", PlumeSite);
    WriteReportText(doc, "Please file problem reports and queries through the tracker at %s\n", PlumeTracker);
    WriteReportText(doc, "Questions and comments may be sent to %s\n", PlumeQuestions);
    WriteReportText(doc, "The latest HTML and CSS specifications are published at %s\n", W3cUrl);
    WriteReportText(doc, "Invite your company to join the W3C, which publishes them: see %s\n", W3cMembershipUrl);
}

void PrintAccessHeading(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    WriteReportText(doc, "%s", "\nAccessibility Checks: Version 0.1\n\n");
}

void PrintTableHeaderHelp(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    WriteLines(doc, TableHeaderHelpText);
}

// ---- Option documentation -------------------------------------------------------------

const OptionDocRow* FindOptionDoc(uint32_t optId) {
    // A linear scan that stops at the end row before comparing it, so asking for N_PLUME_OPTIONS
    // itself yields null rather than the end row. The end row must stay last in the table, or the
    // scan would run past it. The result points into the table and is not to be freed.
    for (const OptionDocRow* row = OptionDocTable; row->optId != N_PLUME_OPTIONS; ++row) {
        if (row->optId == optId) return row;
    }
    return nullptr;
}

const char* OptionDocText(uint32_t optId) {
    const OptionDocRow* row = FindOptionDoc(optId);
    return row ? row->description : nullptr;
}

const uint32_t* OptionDocRelated(uint32_t optId) {
    const OptionDocRow* row = FindOptionDoc(optId);
    // An empty list, whose first entry is already the ending 0, is reported as null just like a
    // missing one, so a caller that gets a pointer can rely on at least one id.
    return row && row->related && row->related[0] != 0 ? row->related : nullptr;
}

// A related-option iterator names its documentation row and the position in
// that row's list: ((row index + 1) << 8) | position. It is never 0, and one
// handed in by an application can be checked against the table before use.
namespace {

constexpr intptr_t RelatedRowShift = 8;
constexpr intptr_t RelatedPositionMask = 0xFF;

// Row 2, position 1 gives (3 << 8) | 1 = 769, and RelatedAt takes it apart again as 769 >> 8 = 3,
// less 1 = row 2, and 769 & 0xFF = position 1. The position must not exceed 255, or it would spill
// into the row bits.
intptr_t RelatedIterator(size_t rowIndex, size_t position) {
    return static_cast<intptr_t>(((rowIndex + 1) << RelatedRowShift) | position);
}

// The id at the iterator, or 0 when the iterator names no list entry.
uint32_t RelatedAt(intptr_t iter, size_t* rowIndex, size_t* position) {
    if (iter <= 0) return 0;
    const intptr_t row = (iter >> RelatedRowShift) - 1;
    const intptr_t pos = iter & RelatedPositionMask;
    // Iterators from 1 to 255 have no row part and give row -1. The upper bound also leaves out
    // the end row: 92 << 8 = 23552 gives row 91, which is refused because the last valid row is
    // 90.
    if (row < 0 || static_cast<size_t>(row) >= OptionDocRowCount) return 0;
    const uint32_t* list = OptionDocTable[row].related;
    if (!list) return 0;
    // Walks up to the position instead of indexing straight to it, since the list's length is
    // known only from its ending 0. For the list {5, 9, 0}, position 3 is refused on meeting the 0
    // at index 2, and position 2 passes the loop but returns that 0, which also means no entry.
    for (intptr_t i = 0; i < pos; ++i) {
        if (list[i] == 0) return 0;
    }
    *rowIndex = static_cast<size_t>(row);
    *position = static_cast<size_t>(pos);
    return list[pos];
}

}  // namespace

// The Document is only checked for null; the text comes from the shared table and does not depend
// on the Document's settings.
const char* OptionDescription(Document* doc, const OptionDef* opt) {
    if (!doc || !opt) return nullptr;
    return OptionDocText(opt->id);
}

// Returns 0 when there is nothing to iterate, which NextRelatedOption accepts and answers with
// null. Otherwise the iterator stands at the first entry.
OptionIterator FirstRelatedOption(Document* doc, const OptionDef* opt) {
    if (!doc || !opt) return 0;
    const OptionDocRow* row = FindOptionDoc(opt->id);
    if (!row || !row->related || row->related[0] == 0) return 0;
    // FindOptionDoc returns a pointer into OptionDocTable, so the subtraction gives the row's
    // index.
    return RelatedIterator(static_cast<size_t>(row - OptionDocTable), 0);
}

// Returns the option at the iterator and moves the iterator on to the next. For row 2 with the
// list {5, 9, 0}: 768 returns option 5 and becomes 769, 769 returns option 9 and becomes 0, and a
// further call returns null.
const OptionDef* NextRelatedOption(Document* doc, OptionIterator* iter) {
    if (!iter) return nullptr;
    size_t rowIndex = 0;
    size_t position = 0;
    const uint32_t id = doc ? RelatedAt(*iter, &rowIndex, &position) : 0;
    // A null Document, a finished iterator and one that names no entry all end here. Resetting the
    // iterator to 0 makes a loop that tests it stop.
    if (id == 0) {
        *iter = 0;
        return nullptr;
    }
    // The nonzero id proves that the list exists and that its ending 0 lies further on, so reading
    // position + 1 stays inside it.
    const uint32_t* list = OptionDocTable[rowIndex].related;
    *iter = list[position + 1] != 0 ? RelatedIterator(rowIndex, position + 1) : 0;
    return OptionById(id);
}

}  // namespace plume
