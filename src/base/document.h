// The Document record: owns the configuration, the per-document dictionary
// blocks, the lexer, the tree, the current streams, the report counters and
// the summary flags. Every allocation goes through `allocator`.
//
// Every part reads and writes its own blocks here, so the record sits at the
// bottom with the records it holds (base/state.h, base/option-block.h,
// base/records.h); the operations on each block are its part's.
#pragma once
#include <plume/plume.h>
#include "base/alloc.h"
#include "base/forward.h"
#include "base/option-block.h"
#include "base/records.h"
#include "base/state.h"

namespace plume {

// Callback types of the report filter and the unknown-option hook.
using ReportFilterFn = bool (*)(Document* doc, int32_t level, uint32_t line, uint32_t column,
                                const char* message);
using OptionHookFn = bool (*)(const char* name, const char* value);

// Calls a part makes into a part above it, filled when the Document is made
// (api/plumelib.cpp), so that the lower part need not name the upper one.
struct DocumentHooks {
    // The character stream tells whoever reads it where it stands, just
    // before it reports a character, so that the report is placed there
    // (the lexer's PlaceLexerAt).
    void (*streamPlace)(Document* doc, uint32_t line, uint32_t column);
    // The stream's findings: a character it could not deliver as it stands
    // (codes 76-79) and a byte-order mark of another encoding than the
    // stream's (code 80); the reports' ReportBadChar, ReportEncodingMismatch.
    void (*badChar)(Document* doc, uint32_t code, Char c, bool discarded);
    void (*encodingMismatch)(Document* doc, uint32_t code, uint32_t detectedEncoding);
    // The encoding sniffer's and the iconv decoder's findings (codes
    // 2010-2019, up to three texts): ReportEncodingFinding.
    void (*encodingFinding)(Document* doc, int32_t level, uint32_t code, const char* a, const char* b,
                            const char* c);
    // The accessibility checks, which the document parser runs on the tree
    // as parsed, before anything is implied (RunAccessibilityChecks).
    void (*checkParsedTree)(Document* doc);
};

struct Document {
    Node* root;                 // tree root, type RootNode, from nodePool; owns the whole tree
    Lexer* lexer;               // owned; null before the first parse
    RecordPool nodePool;        // Node records (lexer-pool.cpp)
    RecordPool attrPool;        // AttrValue records
    RecordPool namePool;        // NameRecords of element names not of a table row
    // The addresses the three pools' blocks cover, so that no block goes
    // beyond PoolRecordSpan of the others (0, 0 before the first).
    uintptr_t recordSpanLow;
    uintptr_t recordSpanHigh;
    TextSlab textSlab;          // short texts (alloc-text.cpp)
    OptionBlock config;         // current and snapshot option values
    TagDictionary tagDict;      // XML TagDef, declared tags, tag hash
    AttrDictionary attrDict;    // anchors, attribute hash
    AccessState accessState;    // accessibility-check level and work areas
    PrintBuffer printBuffer;    // pretty printer line buffer
    StreamIn* docIn;            // set only while a parse runs
    StreamOut* docOut;          // set only while a save runs
    StreamOut* reportOut;       // owned unless one of the shared standard streams
    ReportFilterFn reportFilter;
    const char* reportFormat;   // format of the report being filtered, else null
    uint32_t reportCode;        // number named by the coded operation running, else 0
    OptionHookFn optionHook;
    DocumentHooks hooks;
    int32_t configReportCount;
    int32_t errorCount;
    int32_t warningCount;
    int32_t accessReportCount;
    int32_t infoCount;
    int32_t documentReportCount;
    uint32_t accessFlags;
    uint32_t layoutFlags;
    uint32_t encodingFlags;
    uint32_t formFlags;
    Allocator* allocator;       // not owned; the Document itself came from it
    void* clientData;
    int32_t styleClassCounter;
    bool inputBomSeen;
    bool inputSniffed;          // the last parse read the encoding the page declared ("auto")
    int64_t savedFileTimes[2];  // access, modification (seconds since 1970)
    char* declaredDoctype;      // owned
    // Parser state of the current parse (parser.cpp): element parsers open
    // at once (bounded by MaxParseDepth), whether the depth cap was reported,
    // tokens read by the element parsers and an optional limit on them (0: none).
    uint32_t openDepth;
    bool depthCapReported;
    uint64_t tokenReads;
    uint64_t tokenReadLimit;
};

}  // namespace plume
