// The iconv decoder: reads the bytes of an encoding the built-in decoders
// do not know and hands the stream their characters as UTF-8, a block at a
// time, so that the lexer sees them as it sees any UTF-8 page.
//
// The stream reads the decoded block in place, as it reads a Buffer; only
// at the end of a block does it come back here for the next one. A byte
// the encoding cannot decode becomes U+FFFD; each run of such bytes is
// reported once, with the offset of its first byte in the input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <plume/io.h>
#include <plume/report.h>
#include "base/forward.h"

namespace plume {

// Input bytes decoded per call to iconv, and decoded bytes per block.
inline constexpr uint32_t DecodeInputBlock = 8192;
inline constexpr uint32_t DecodeOutputBlock = 16384;

struct InputDecoder {
    // First: a stream reading the decoded bytes has this Buffer as its
    // source's data (the in-place readers treat it as any Buffer).
    Buffer decoded;
    Document* doc;
    InputSource from;          // where the encoded bytes come from
    void* cd;                  // the iconv state (iconv_t), open while the decoder is
    bool utf8;                 // the input is UTF-8 (bad units are maximal subparts)
    bool inputDone;            // every byte of `from` is in the staging area or decoded
    uint8_t* staging;          // encoded bytes waiting for iconv
    uint32_t stagingCap;
    uint32_t stagedBegin;
    uint32_t stagedEnd;
    uint32_t inputBlock;       // bytes taken from `from` per top-up
    uint64_t offset;           // input offset of staging[stagedBegin]
    uint64_t badRunEnd;        // input offset just past the last bad unit (run test)
    bool anyBad;               // a bad unit was met
    const char* encodingName;  // for reports
    bool declared;             // the page declared this encoding (bad bytes are errors)
    const char* declaredBy;    // "byte-order mark", "meta element", ... (null: not declared)
    uint64_t startOffset;      // input offset of the first byte decoded (after a mark)
};

// The findings of the sniffer and the decoder (codes 2010-2019) go up to
// the reports through the Document's hook: texts for the code's format.
void TellEncodingFinding(Document* doc, int32_t level, uint32_t code, const char* a, const char* b = nullptr,
                         const char* c = nullptr);

// Makes a decoder over `from` for the iconv encoding `iconvName`: 0; -1
// when iconv has no such encoding, -12 when memory is refused (nothing is
// left allocated either way). `inputBlock` 0 means DecodeInputBlock; the
// tests use small ones to put sequences across block edges.
int NewInputDecoder(Document* doc, const InputSource* from, const char* iconvName, uint32_t inputBlock,
                    InputDecoder** decoder);
// Closes the iconv state and frees the blocks and the record.
void DeleteInputDecoder(InputDecoder* decoder);
// Turns `source` into the reader of the decoder's blocks.
void InitDecodedSource(InputSource* source, InputDecoder* decoder);
// Decodes the next block: false at the end of the input.
bool RefillDecoded(InputDecoder* decoder);

}  // namespace plume
