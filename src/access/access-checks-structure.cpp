// Accessibility checks of tables and their headers, of form labels, and of
// text structure: headings, emphasis used as headings, lists, ascii art,
// blinking text and deprecated elements.
#include <cstring>

#include "access/access.h"
#include "dict/attrs.h"
#include "base/document.h"
#include "report/localize-summary.h"
#include "dict/node.h"
#include "base/strings.h"

namespace plume {

namespace {

// A header cell that names its column or row: a th whose first child is a
// text node with visible text.
bool IsHeaderWithText(Document* doc, const Node* cell) {
    // Only the first child is looked at, so a th whose words sit inside another element, such as a
    // b, does not count as a header with text.
    return IsAccessElement(cell, TagTh) && IsTextNode(cell->firstChild) &&
           !IsWhiteText(AccessNodeText(doc, cell->firstChild));
}

// Spanning header cells make the header search ambiguous; the explanation
// of how headers are found follows each such finding.
void RaiseSpanFinding(Document* doc, Node* node, uint32_t code) {
    // The help follows the answer of RaiseAccessFinding, so it is not printed when that answers
    // false.
    if (RaiseAccessFinding(doc, node, AccessCheckTableSpans, code)) PrintTableHeaderHelp(doc);
}

// Rowspan is checked on the first cell of each row, colspan on each cell of the first row. Every
// hit is raised on the table itself, so three rows that each start with a spanning th give three
// 1054 findings, ahead of any 1053.
void CheckHeaderSpans(Document* doc, Node* table) {
    Node* firstRow = nullptr;
    for (Node* row = table->firstChild; row; row = row->next) {
        // Rows without cells are passed over; this also keeps the cell below from being null and
        // lets firstRow be the first row that has something to check.
        if (!IsAccessElement(row, TagTr) || row->firstChild == nullptr) continue;
        if (firstRow == nullptr) firstRow = row;
        Node* cell = row->firstChild;
        const AttrValue* rowspan = AccessAttr(cell, AttrRowspan);
        // A span of 1 covers just the cell itself, so findings start at 2.
        if (IsAccessElement(cell, TagTh) && AccessNumber(rowspan ? rowspan->value : nullptr) >= 2)
            RaiseSpanFinding(doc, table, 1054);
    }
    if (firstRow == nullptr) return;
    for (Node* cell = firstRow->firstChild; cell; cell = cell->next) {
        const AttrValue* colspan = AccessAttr(cell, AttrColspan);
        if (IsAccessElement(cell, TagTh) && AccessNumber(colspan ? colspan->value : nullptr) >= 2)
            RaiseSpanFinding(doc, table, 1053);
    }
}

// A caption first, holding visible text (the first 127 bytes are looked at).
bool HasCaption(Document* doc, Node* table) {
    AccessState& state = doc->accessState;
    // The text is kept in the Document's state, so it is emptied before the early return;
    // otherwise a table without a caption would leave the previous table's caption there.
    state.captionText[0] = '\0';
    state.captionLength = 0;
    Node* caption = table->firstChild;
    if (!IsAccessElement(caption, TagCaption) || !IsTextNode(caption->firstChild)) return false;
    // CopyTextN answers the room left, not the bytes copied.
    CopyTextN(state.captionText, AccessNodeText(doc, caption->firstChild), AccessTextSize);
    state.captionLength = static_cast<uint32_t>(strlen(state.captionText));
    return !IsWhiteText(state.captionText);
}

// The first row: the tr after a leading caption, or a leading tr.
Node* FirstTableRow(Node* table) {
    // Null when something else leads the table, or follows its caption; AccessTable then skips
    // both header scans.
    Node* first = table->firstChild;
    if (IsAccessElement(first, TagCaption)) first = first->next;
    return IsAccessElement(first, TagTr) ? first : nullptr;
}

// The flags are only ever set here, not cleared, so what one table shows stays in force for the
// tables after it.
void ScanColumnHeaders(Document* doc, Node* row) {
    AccessState& state = doc->accessState;
    ++state.headerScanCount;
    if (!IsAccessElement(row->firstChild, TagTh)) return;
    state.sawHeaderCell = 1;
    int32_t withText = 0;
    bool otherCell = false;
    for (Node* cell = row->firstChild; cell; cell = cell->next) {
        if (!IsAccessElement(cell, TagTh)) otherCell = true;
        else if (IsHeaderWithText(doc, cell)) ++withText;
    }
    // A row of th cells alone needs one with text to count as found. A mixed row needs two: th
    // "A", th "B", td is partial, while th "A", td sets neither flag.
    if (!otherCell && withText > 0) state.columnHeadersFound = 1;
    if (otherCell && withText > 1) state.columnHeadersPartial = 1;
}

// Needs a first row that is not null: with no rows, both counts would be 0 and headers would be
// taken as found.
void ScanRowHeaders(Document* doc, Node* firstRow) {
    AccessState& state = doc->accessState;
    ++state.headerScanCount;
    int32_t rows = 0, withText = 0;
    for (Node* row = firstRow; row; row = row->next) {
        ++rows;
        if (!IsAccessElement(row->firstChild, TagTh)) continue;
        state.sawHeaderCell = 1;
        if (IsHeaderWithText(doc, row->firstChild)) ++withText;
    }
    if (withText == rows) state.rowHeadersFound = 1;
    // Of four rows, four text headers mean found, two or three mean partial, and a single one sets
    // neither flag.
    if (rows > 1 && withText < rows && withText > 1 && state.sawHeaderCell) state.rowHeadersPartial = 1;
}

// Words of a text: its spaces plus one.
int32_t WordCount(const char* text) {
    // An empty text counts as one word, and two spaces in a row count as two breaks, so "a  b"
    // gives 3.
    int32_t words = 1;
    for (const char* p = text; *p; ++p)
        if (*p == ' ') ++words;
    return words;
}

}  // namespace

// ---- Tables -------------------------------------------------------------------------

void AccessHeaderCell(Document* doc, Node* node) {
    if (!AtLevel3(doc)) return;
    bool abbreviated = false;
    for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
        // Any abbr, even a blank one, marks the cell as abbreviated, so a blank value gets its own
        // finding and not the one for a missing abbreviation as well.
        if (AccessAttrId(attr) != AttrAbbr) continue;
        if (attr->value == nullptr || attr->value[0] == '\0') {
            RaiseAccessFinding(doc, node, AccessCheckHeaderCell, 1063);
            abbreviated = true;
        } else if (IsWhiteText(attr->value)) {
            RaiseAccessFinding(doc, node, AccessCheckHeaderCell, 1064);
            abbreviated = true;
        } else {
            abbreviated = true;
        }
    }
    const char* text = AccessNodeText(doc, node->firstChild);
    // The length is counted in bytes: "Total per month" has 15 and passes, one byte more raises
    // 1062.
    if (!abbreviated && !IsWhiteText(text) && strlen(text) > 15)
        RaiseAccessFinding(doc, node, AccessCheckHeaderCell, 1062);
}

void AccessTable(Document* doc, Node* node) {
    AccessState& state = doc->accessState;

    bool summary = false;
    if (AtLevel3(doc)) {
        for (const AttrValue* attr = node->attributes; attr; attr = attr->next) {
            if (AccessAttrId(attr) != AttrSummary) continue;
            summary = true;
            // An existing summary is judged as empty, blank or placeholder, in that order, with at
            // most one finding. The placeholder test wants both words in any case, so "Table
            // summary" raises 1060.
            if (attr->value == nullptr || attr->value[0] == '\0')
                RaiseAccessFinding(doc, node, AccessCheckTableSummary, 1058);
            else if (IsWhiteText(attr->value))
                RaiseAccessFinding(doc, node, AccessCheckTableSummary, 1059);
            else if (FindTextNoCase(attr->value, "summary") && FindTextNoCase(attr->value, "table"))
                RaiseAccessFinding(doc, node, AccessCheckTableSummary, 1060);
        }
        // An empty table ends here at level 3, before the header scans, so it leaves their counter
        // and flags untouched and does not get 1057 either.
        if (node->firstChild == nullptr) {
            RaiseAccessFinding(doc, node, AccessCheckTableContent, 1050);
            return;
        }
    }

    if (AtLevel1(doc)) CheckHeaderSpans(doc, node);

    if (AtLevel2(doc) && !HasCaption(doc, node)) RaiseAccessFinding(doc, node, AccessCheckTableLayout, 1061);

    // The header scans run at every level: later tables are judged on what
    // the earlier ones showed.
    Node* firstRow = FirstTableRow(node);
    if (firstRow != nullptr) ScanColumnHeaders(doc, firstRow);
    // Rows are scanned only while no table so far has shown full column headers. Both scans add to
    // headerScanCount, so a first table without column headers brings it from 0 to 2 in one go.
    if (!state.columnHeadersFound && firstRow != nullptr) ScanRowHeaders(doc, firstRow);

    if (!summary) RaiseAccessFinding(doc, node, AccessCheckTableSummary, 1057);

    if (AtLevel2(doc)) {
        int32_t rows = 0;
        for (Node* child = node->firstChild; child; child = child->next)
            if (IsAccessElement(child, TagTr)) ++rows;
        if (node->firstChild != nullptr && rows == 1) RaiseAccessFinding(doc, node, AccessCheckTableLayout, 1055);
        // The flag may come from an earlier table, as the scans do not clear it.
        if (state.sawHeaderCell) RaiseAccessFinding(doc, node, AccessCheckTableLayout, 1056);
    }

    // The verdict on headers is given only while the count stands at 2; once a further scan moves
    // it past that, later tables raise none of these codes.
    if (AtLevel1(doc) && state.headerScanCount == 2) {
        // 1050 means that no scan so far found headers, complete or partial. Partial ones get 1052
        // for rows and 1051 for columns, unless complete ones of the same kind were found.
        if (!state.rowHeadersFound && !state.columnHeadersFound && !state.rowHeadersPartial &&
            !state.columnHeadersPartial)
            RaiseAccessFinding(doc, node, AccessCheckTableHeaders, 1050);
        if (!state.rowHeadersFound && state.rowHeadersPartial)
            RaiseAccessFinding(doc, node, AccessCheckTableHeaders, 1052);
        if (!state.columnHeadersFound && state.columnHeadersPartial)
            RaiseAccessFinding(doc, node, AccessCheckTableHeaders, 1051);
    }
}

// ---- Forms ---------------------------------------------------------------------------

namespace {

// Labels and inputs are judged in pairs, on what the page showed so far.
void JudgeLabelPairing(Document* doc, Node* node) {
    // The first call of a pair only raises the counter; the second judges and sets it back to 0. A
    // label with for, then an input with id, has both flags set at the second call and raises
    // nothing. The flags are not cleared here, and only their presence counts: the values of for
    // and id are not compared.
    AccessState& state = doc->accessState;
    if (state.labelInputCount == 1) {
        state.labelInputCount = 0;
        if (state.inputHasId && !state.labelHasFor) RaiseAccessFinding(doc, node, AccessCheckLabel, 1120);
        else if (state.labelHasFor && !state.inputHasId) RaiseAccessFinding(doc, node, AccessCheckLabel, 1121);
        else if (!state.labelHasFor && !state.inputHasId) RaiseAccessFinding(doc, node, AccessCheckLabel, 1119);
    } else {
        ++state.labelInputCount;
    }
}

}  // namespace

void AccessLabel(Document* doc, Node* node) {
    if (!AtLevel2(doc)) return;
    // The flag must be set before the pairing is judged, since this label may be the second half
    // of a pair.
    if (HasVisibleValue(AccessAttr(node, AttrFor))) doc->accessState.labelHasFor = 1;
    JudgeLabelPairing(doc, node);
}

void AccessInputId(Document* doc, Node* node) {
    if (!AtLevel2(doc)) return;
    // As in AccessLabel, the flag goes first so that the judgement below already sees this input.
    if (HasVisibleValue(AccessAttr(node, AttrId))) doc->accessState.inputHasId = 1;
    JudgeLabelPairing(doc, node);
}

// ---- Text structure ---------------------------------------------------------------------

void AccessHeading(Document* doc, Node* node) {
    if (!AtLevel2(doc)) return;
    // WordCount counts spaces, so a heading with 20 spaces is at 21 words and raises 1043.
    if (IsTextChild(node->firstChild) && WordCount(AccessNodeText(doc, node->firstChild)) > 20)
        RaiseAccessFinding(doc, node, AccessCheckHeading, 1043);
    uint32_t level = HeadingLevel(node);
    for (Node* sibling = node->next; sibling; sibling = sibling->next) {
        uint32_t next = HeadingLevel(sibling);
        // Siblings with a smaller number than this heading are passed over; the first one at the
        // same level or deeper decides and ends the search. After an h2, an h3 is fine, while an
        // h4 skips a level and raises 1039.
        if (next < level) continue;
        if (next > level + 1) RaiseAccessFinding(doc, node, AccessCheckHeading, 1039);
        break;
    }
}

void AccessParagraphEmphasis(Document* doc, Node* node) {
    if (!AtLevel2(doc) || node->firstChild == nullptr) return;
    // One child that is not an element is enough to make this ordinary text: a paragraph holding
    // only a strong raises 1040, but the same strong followed by plain words raises nothing.
    for (Node* child = node->firstChild; child; child = child->next)
        if (!IsElement(child)) return;
    switch (AccessTagId(node->firstChild)) {
        case TagStrong: RaiseAccessFinding(doc, node, AccessCheckEmphasis, 1040); break;
        case TagU: RaiseAccessFinding(doc, node, AccessCheckEmphasis, 1042); break;
        case TagEm: RaiseAccessFinding(doc, node, AccessCheckEmphasis, 1041); break;
        default: break;
    }
}

void AccessListUsage(Document* doc, Node* node) {
    if (!AtLevel2(doc)) return;
    uint32_t id = AccessTagId(node);
    // A list is judged by its first child, and anything else passed in by its parent. The codes
    // change roles between the two: a list that does not start with li gets 1044 or 1045 and an
    // implied one 1046, while an item outside a list gets 1046 and an implied item the code of its
    // parent's kind.
    if (id == TagOl || id == TagUl) {
        uint32_t code = id == TagOl ? 1045 : 1044;
        if (!IsAccessElement(node->firstChild, TagLi)) RaiseAccessFinding(doc, node, AccessCheckList, code);
        else if (node->implied) RaiseAccessFinding(doc, node, AccessCheckList, 1046);
        return;
    }
    uint32_t parent = AccessTagId(node->parent);
    // HTML5 made menu a list like ul.
    if (parent == TagMenu && Html5Profile(doc)) parent = TagUl;
    if (parent != TagOl && parent != TagUl) RaiseAccessFinding(doc, node, AccessCheckList, 1046);
    else if (node->implied) RaiseAccessFinding(doc, node, AccessCheckList, parent == TagUl ? 1044 : 1045);
}

void AccessAsciiArt(Document* doc, Node* node) {
    if (!AtLevel1(doc) || node->firstChild == nullptr) return;
    const char* text = AccessNodeText(doc, node->firstChild);
    size_t length = strlen(text);
    int32_t lineFeeds = 0;
    bool fiveAlike = false;
    // Text counts as art when it has six line feeds or a run of six equal characters, both counted
    // from the second character on. In "x======" the character at 1 equals the five after it, so
    // same reaches 5. Leaving the loop early cuts the line feed count short, but by then the run
    // alone decides.
    for (size_t i = 1; i < length && !fiveAlike; ++i) {
        if (text[i] == '\n') ++lineFeeds;
        int32_t same = 0;
        for (size_t j = i + 1; j < length && j <= i + 5; ++j)
            if (text[j] == text[i]) ++same;
        fiveAlike = same == 5;
    }
    if (lineFeeds <= 5 && !fiveAlike) return;

    // A skip link is an anchor two places before the art, ideally pointing
    // at an anchor right after it.
    int32_t skipLinks = 0;
    const char* target = nullptr;
    Node* before = node->prev ? node->prev->prev.get() : nullptr;
    if (before != nullptr) {
        for (const AttrValue* attr = before->attributes; attr; attr = attr->next) {
            if (AccessAttrId(attr) != AttrHref || !HasVisibleValue(attr)) continue;
            ++skipLinks;
            target = attr->value;
        }
    }
    // A count of 1 also guarantees that target is set, as both change together above; strstr
    // relies on that.
    if (AtLevel2(doc) && skipLinks == 1 && IsAccessElement(node->next, TagA)) {
        // The name is searched for inside the href, so the leading # does no harm: "#after"
        // matches an anchor named "after".
        for (const AttrValue* attr = node->next->attributes; attr; attr = attr->next)
            if (AccessAttrId(attr) == AttrName && HasVisibleValue(attr) && strstr(target, attr->value)) ++skipLinks;
    }
    RaiseAccessFinding(doc, node, AccessCheckAsciiArt, 1024);
    // Two points are needed to stay silent, normally the link before the art and the matching
    // anchor behind it.
    if (skipLinks < 2) RaiseAccessFinding(doc, node, AccessCheckSkipLink, 1131);
}

void AccessBlink(Document* doc, Node* node) {
    // Only a first child with visible text raises the finding.
    if (IsVisibleTextChild(doc, node->firstChild)) RaiseAccessFinding(doc, node, AccessCheckBlink, 1085);
}

void AccessMarquee(Document* doc, Node* node) {
    // Moving text is reported under the same check and code as blinking text.
    if (IsVisibleTextChild(doc, node->firstChild)) RaiseAccessFinding(doc, node, AccessCheckBlink, 1085);
}

void AccessDeprecated(Document* doc, Node* node) {
    uint32_t code = 0;
    // Tags outside this list return without a finding, so the starting 0 never reaches
    // RaiseAccessFinding.
    switch (AccessTagId(node)) {
        case TagApplet: code = 1106; break;
        case TagBasefont: code = 1107; break;
        case TagCenter: code = 1108; break;
        case TagDir: code = 1109; break;
        case TagFont: code = 1110; break;
        case TagIsindex: code = 1111; break;
        case TagMenu:
            if (Html5Profile(doc)) return;  // a list again in HTML5
            code = 1112;
            break;
        case TagS: code = 1113; break;
        case TagStrike: code = 1114; break;
        case TagU: code = 1115; break;
        default: return;
    }
    RaiseAccessFinding(doc, node, AccessCheckDeprecated, code);
}

}  // namespace plume
