// The iconv decoder. Encoded bytes are copied from the source into a small
// staging area (a sequence cut by the end of a block waits there for the
// rest of its bytes), iconv turns them into UTF-8 in the decoded block, and
// the stream reads that block in place. Memory comes from the Document's
// Allocator; the iconv state is the decoder's own and is closed with it.
#include "io/decode.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include "base/alloc.h"
#include "base/document.h"
#include "io/buffio.h"
#include "io/mappedio.h"
#include "io/sniff.h"

namespace plume {

void TellEncodingFinding(Document* doc, int32_t level, uint32_t code, const char* a, const char* b,
                         const char* c) {
    if (doc->hooks.encodingFinding != nullptr) doc->hooks.encodingFinding(doc, level, code, a, b, c);
}

namespace {

// The longest sequence any of the encodings has, with room to spare: what
// the staging area keeps beyond a block for a sequence cut at its end.
constexpr uint32_t LongestSequence = 16;
// Room kept free at the end of a decoded block: a replacement character
// and the longest character iconv may write.
constexpr uint32_t OutputReserve = 16;

iconv_t StateOf(const InputDecoder* d) { return static_cast<iconv_t>(d->cd); }

// Moves what is left to the front and tops the staging area up from the
// source, a block at a time; a Buffer or a mapped window is copied whole.
void TopUpStaging(InputDecoder* d) {
    const uint32_t left = d->stagedEnd - d->stagedBegin;
    if (d->stagedBegin > 0 && left > 0) std::memmove(d->staging, d->staging + d->stagedBegin, left);
    d->stagedBegin = 0;
    d->stagedEnd = left;
    uint32_t want = d->inputBlock;
    InputSource* from = &d->from;
    while (want > 0 && !d->inputDone) {
        uint8_t* to = d->staging + d->stagedEnd;
        if (from->getByte == BufferSourceGetByte) {
            Buffer* b = static_cast<Buffer*>(from->data);
            const uint32_t have = b->next < b->length ? b->length - b->next : 0;
            const uint32_t n = have < want ? have : want;
            std::memcpy(to, b->bp + b->next, n);
            b->next += n;
            d->stagedEnd += n;
            want -= n;
            if (n == have) d->inputDone = true;
            continue;
        }
        if (from->getByte == MappedSourceGetByte) {
            MappedSource* m = static_cast<MappedSource*>(from->data);
            if (!m->echo && m->cursor < m->end) {
                const size_t have = static_cast<size_t>(m->end - m->cursor);
                const uint32_t n = have < want ? static_cast<uint32_t>(have) : want;
                std::memcpy(to, m->cursor, n);
                m->cursor += n;
                d->stagedEnd += n;
                want -= n;
                continue;
            }
        }
        // The next window of a mapped file, or a source read by its callbacks.
        if (SourceAtEnd(from)) {
            d->inputDone = true;
            break;
        }
        const int byte = SourceGetByte(from);
        if (byte < 0) {
            d->inputDone = true;
            break;
        }
        *to = static_cast<uint8_t>(byte);
        ++d->stagedEnd;
        --want;
    }
}

void ReportBadRun(InputDecoder* d, uint64_t offset) {
    Document* doc = d->doc;
    if (!d->anyBad && d->declaredBy != nullptr) {
        // Once a page: the declaration and the bytes disagree.
        TellEncodingFinding(doc, LevelWarning, 2013, d->declaredBy, d->encodingName, d->encodingName);
    }
    d->anyBad = true;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(offset));
    TellEncodingFinding(doc, d->declared ? LevelError : LevelWarning, 2014, digits, d->encodingName);
}

// One bad unit at the staging position: `length` bytes become U+FFFD, the
// run they belong to reported when it starts here.
void ReplaceBadUnit(InputDecoder* d, uint32_t length, char** out, size_t* outLeft) {
    const uint64_t at = d->offset;
    if (!d->anyBad || at != d->badRunEnd) ReportBadRun(d, at);
    d->badRunEnd = at + length;
    // The block keeps room for it beyond what iconv was given.
    std::memcpy(*out, "\xEF\xBF\xBD", 3);
    *out += 3;
    *outLeft = *outLeft > 3 ? *outLeft - 3 : 0;
    d->stagedBegin += length;
    d->offset += length;
}

}  // namespace

int NewInputDecoder(Document* doc, const InputSource* from, const char* iconvName, uint32_t inputBlock,
                    InputDecoder** decoder) {
    assert(doc != nullptr && from != nullptr && iconvName != nullptr && decoder != nullptr);
    *decoder = nullptr;
    // Asked without the allocator's panic, and iconv opened last: a refusal
    // leaves nothing behind, not even an open iconv state.
    Allocator* allocator = doc->allocator;
    auto* d = static_cast<InputDecoder*>(IoAlloc(allocator, sizeof(InputDecoder)));
    if (d == nullptr) return -12;
    std::memset(d, 0, sizeof *d);
    d->doc = doc;
    d->from = *from;
    d->utf8 = std::strcmp(iconvName, "UTF-8") == 0;
    d->inputBlock = inputBlock != 0 ? inputBlock : DecodeInputBlock;
    d->stagingCap = d->inputBlock + LongestSequence;
    d->encodingName = iconvName;
    BufferInitWithAllocator(&d->decoded, allocator);
    d->staging = static_cast<uint8_t*>(IoAlloc(allocator, d->stagingCap));
    if (d->staging == nullptr || BufferAllocWithAllocator(&d->decoded, allocator, DecodeOutputBlock) != 0) {
        DeleteInputDecoder(d);
        return -12;
    }
    iconv_t cd = iconv_open("UTF-8", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        DeleteInputDecoder(d);
        return -1;
    }
    d->cd = cd;
    *decoder = d;
    return 0;
}

void DeleteInputDecoder(InputDecoder* d) {
    if (d == nullptr) return;
    if (d->cd != nullptr) iconv_close(StateOf(d));
    BufferFree(&d->decoded);
    Allocator* allocator = d->doc->allocator;
    IoFree(allocator, d->staging);
    IoFree(allocator, d);
}

namespace {
bool DecodedSourceAtEnd(void* data) {
    // The Buffer is the decoder's first member.
    auto* d = static_cast<InputDecoder*>(data);
    if (d->decoded.next < d->decoded.length) return false;
    return !RefillDecoded(d);
}
}  // namespace

void InitDecodedSource(InputSource* source, InputDecoder* decoder) {
    InitBufferSource(source, &decoder->decoded);
    // The stream reads the block in place as a Buffer's bytes (it knows the
    // Buffer reader); the end test is the decoder's, which decodes on: the
    // stream asks it at the end of each block.
    source->atEnd = DecodedSourceAtEnd;
}

bool RefillDecoded(InputDecoder* d) {
    Buffer* block = &d->decoded;
    block->next = 0;
    block->length = 0;
    char* out = reinterpret_cast<char*>(block->bp);
    size_t outLeft = block->capacity - 1 - OutputReserve;
    // Until the block is full or the input has ended.
    for (;;) {
        if (d->stagedEnd - d->stagedBegin < LongestSequence && !d->inputDone) TopUpStaging(d);
        size_t inLeft = d->stagedEnd - d->stagedBegin;
        if (inLeft == 0) {
            // Back to the initial shift state; decoding into UTF-8 writes
            // nothing for it, but the state ends clean.
            iconv(StateOf(d), nullptr, nullptr, &out, &outLeft);
            break;
        }
        char* in = reinterpret_cast<char*>(d->staging + d->stagedBegin);
        const size_t result = iconv(StateOf(d), &in, &inLeft, &out, &outLeft);
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        const uint32_t used = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(in) - (d->staging + d->stagedBegin));
        d->stagedBegin += used;
        d->offset += used;
        if (error == E2BIG) break;
        if (error == EINVAL) {
            // A sequence cut short: by the end of the staged bytes (more
            // follow), or by the end of the input.
            if (!d->inputDone) {
                TopUpStaging(d);
                continue;
            }
            ReplaceBadUnit(d, d->stagedEnd - d->stagedBegin, &out, &outLeft);
        } else if (error != 0) {
            const uint8_t* at = d->staging + d->stagedBegin;
            const uint32_t staged = d->stagedEnd - d->stagedBegin;
            const uint32_t length = d->utf8 ? BadUtf8Length(at, staged) : 1;
            ReplaceBadUnit(d, length, &out, &outLeft);
        }
        if (outLeft == 0) break;
    }
    block->length = static_cast<uint32_t>(out - reinterpret_cast<char*>(block->bp));
    return block->length > 0;
}

}  // namespace plume
