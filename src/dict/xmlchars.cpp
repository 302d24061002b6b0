// XML name characters: binary search in the generated range tables.
#include "dict/xmlchars.h"

namespace plume {

namespace {

bool InRanges(const XmlCharRange* ranges, size_t rows, Char c) {
    size_t lo = 0;
    size_t hi = rows;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (c < ranges[mid].first) {
            hi = mid;
        } else if (c > ranges[mid].last) {
            lo = mid + 1;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsXmlLetterChar(Char c) { return InRanges(XmlLetterRanges, XmlLetterRangesRows, c); }

bool IsXmlNameCharacter(Char c) {
    return InRanges(XmlNameCharRanges, XmlNameCharRangesRows, c);
}

}  // namespace plume
