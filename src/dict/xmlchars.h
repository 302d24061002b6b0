// XML name characters: the Letter and NameChar productions of XML 1.0, which
// the tokeniser reads XML names by and the attribute checks test XML ids
// against (xmlchars.cpp; the ranges: xmlchars-table.cpp, generated).
#pragma once
#include <cstddef>
#include "base/forward.h"

namespace plume {

// The Letter (BaseChar or Ideographic) and NameChar productions of XML 1.0.
bool IsXmlLetterChar(Char c);
bool IsXmlNameCharacter(Char c);
// Their sorted, merged code point ranges (xmlchars-table.cpp, generated
// by tools/gen/xmlchars.py).
struct XmlCharRange {
    Char first;
    Char last;
};
extern const XmlCharRange XmlLetterRanges[];
extern const size_t XmlLetterRangesRows;
extern const XmlCharRange XmlNameCharRanges[];
extern const size_t XmlNameCharRangesRows;

}  // namespace plume
