// Forward declarations shared by every module, so that headers can name each
// other's records without pulling in their definitions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plume {

struct Document;
struct Allocator;
struct Node;
struct AttrValue;
struct TagDef;
struct AttrDef;
struct OptionDef;
struct Lexer;
struct StreamIn;
struct StreamOut;
struct Buffer;
struct InputSource;
struct OutputSink;
struct IStack;

// Tokeniser mode chosen by a parser for each token it asks for (lexer.h).
enum LexMode : uint32_t {
    LexModeSkipSpace = 0,
    LexModeMixed = 1,
    LexModePre = 2,
    LexModeNoMarkup = 3,
    LexModeRawText = 4,
};

// Element content parser and attribute checker slots of a TagDef.
using ParserFn = void (*)(Document* doc, Node* element, LexMode mode);
using TagCheckFn = void (*)(Document* doc, Node* element);
// Attribute value checker slot of an AttrDef.
using AttrCheckFn = void (*)(Document* doc, Node* element, AttrValue* attr);

// Character value; EndOfStream ends every character and byte read.
using Char = uint32_t;
inline constexpr Char EndOfStream = 0xFFFFFFFFu;

}  // namespace plume

namespace plume {

// Block set-up and release operations that Document creation and release call
// (each defined by its owning module).
void InitCharClasses();                       // chars
void InitTagDictionary(Document* doc);        // tags
void FreeTagDictionary(Document* doc);
void InitAttrDictionary(Document* doc);       // attrs
void FreeAttrDictionary(Document* doc);
void InitOptions(Document* doc);              // config
void ReleaseOptions(Document* doc);
void InitPrintBuffer(Document* doc);          // pprint
void FreePrintBuffer(Document* doc);
StreamOut* StdErrStreamOut();                 // streamio
void DeleteStreamOut(Document* doc, StreamOut* stream);
void ReleaseLexer(Document* doc);                     // lexer
void ReleaseNodeChain(Document* doc, Node* node);     // node model

}  // namespace plume
