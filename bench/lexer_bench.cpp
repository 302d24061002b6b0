// Tokeniser throughput: a text of many tags, and a long script whose every
// '<' asks whether it stands in a string literal. Both must grow linearly
// with the input (see the reported complexity).
#include <benchmark/benchmark.h>

#include <string>

#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "io/streamio.h"
#include <plume/io.h>
#include <plume/plume.h>

namespace {

using namespace plume;

bool Silence(Document*, int32_t, uint32_t, uint32_t, const char*) { return false; }

// Repeats a 79-byte unit until the requested size is reached, so the text ends on a whole unit and
// may overshoot: 1 << 20 gives 13274 units, 1048646 bytes. The extra unit in the reserve covers
// that overshoot without a reallocation.
std::string Tags(size_t bytes) {
    const std::string unit =
        "<p class=\"note\" id=x1>Some text &amp; more</p><!-- c --><br/><a href='u'>l</a>\n";
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

// Builds one script element around the entire text; no closing script tag occurs before the end,
// so the raw content grows with the requested size.
std::string Script(size_t bytes) {
    const std::string unit = "if (a<b) { s = \"<b>x</b>\"; } // c\n";
    std::string out = "<script>";
    while (out.size() < bytes) out += unit;
    out += "</script>";
    return out;
}

// Reads every token of the input; raw text for a script start tag.
size_t Tokenise(const std::string& input) {
    Document* doc = CreateDocument();
    doc->reportFilter = Silence;
    Buffer buffer;
    BufferInitWithAllocator(&buffer, doc->allocator);
    // The Buffer borrows the string's bytes, so the input must outlive the loop, and its size must
    // fit in 32 bits.
    BufferAttach(&buffer, const_cast<char*>(input.data()), static_cast<uint32_t>(input.size()));
    doc->docIn = NewBufferStreamIn(doc, &buffer, EncUtf8);
    doc->lexer = CreateLexer(doc);
    size_t tokens = 0;
    // Raw text mode holds for one call only: each token resets it to mixed, and a script start tag
    // sets it again.
    LexMode mode = LexModeMixed;
    for (Node* token; (token = NextToken(doc, mode)) != nullptr;) {
        ++tokens;
        mode = LexModeMixed;
        if (token->type == StartTag && token->tag && token->tag->id == TagScript) {
            // The start tag stays alive as the lexer's parent while the next token, its content,
            // is read.
            doc->lexer->parent = token;
            mode = LexModeRawText;
            continue;  // released after its content was read
        }
        if (doc->lexer->parent) {
            ReleaseNodeChain(doc, doc->lexer->parent);
            doc->lexer->parent = nullptr;
        }
        ReleaseNodeChain(doc, token);
    }
    // Input that ends right after a script start tag leaves the parent still held here.
    if (doc->lexer->parent) ReleaseNodeChain(doc, doc->lexer->parent);
    // The stream reads from the Buffer, so it goes first; clearing docIn keeps the Document from
    // holding a deleted stream.
    DeleteStreamIn(doc->docIn);
    doc->docIn = nullptr;
    BufferDetach(&buffer);
    ReleaseDocument(doc);
    return tokens;
}

void BM_TagsLinear(benchmark::State& state) {
    const std::string input = Tags(static_cast<size_t>(state.range(0)));
    // Each iteration also times creating and releasing the Document; building the input stays
    // outside.
    for (auto _ : state) benchmark::DoNotOptimize(Tokenise(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TagsLinear)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(50 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ScriptLiteralsLinear(benchmark::State& state) {
    const std::string input = Script(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Tokenise(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.size()));
    state.SetComplexityN(state.range(0));
}
// Sizes grow fourfold, so linear time also grows about fourfold per step, where quadratic time
// would grow sixteenfold.
BENCHMARK(BM_ScriptLiteralsLinear)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
