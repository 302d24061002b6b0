// Presentation tables of the style cleaner: what a physical emphasis or
// decoration element and a font size attribute mean as CSS.
#include "dict/styles.h"

#include <plume/tags.h>

namespace plume {

// element, property, decoration (becomes a span of its own)
const TagStyleRow TagStyleTable[N_TAG_STYLES] = {
    {TagB, "font-weight: bold", false},
    {TagI, "font-style: italic", false},
    {TagS, "text-decoration: line-through", true},
    {TagStrike, "text-decoration: line-through", true},
    {TagU, "text-decoration: underline", true},
};

// size digit:                                   0       1       2       3        4       5       6
const char* const FontSizePlain[N_FONT_SIZES] = {"60%", "70%", "80%", nullptr, "120%", "150%", "200%"};
const char* const FontSizeSmaller[N_FONT_SIZES] = {"100%", "80%", "64%", "51%", "40%", "32%", "26%"};
const char* const FontSizeLarger[N_FONT_SIZES] = {"100%", "120%", "144%", "172%", "207%", "248%", "298%"};

const TagStyleRow* FindTagStyle(uint32_t tagId) {
    for (const TagStyleRow& row : TagStyleTable)
        if (row.tagId == tagId) return &row;
    return nullptr;
}

namespace {

bool IsSizeDigit(char c) { return c >= '0' && c <= '6'; }

}  // namespace

const char* FontSizeValue(const char* size) {
    if (!size || !*size) return nullptr;
    if (IsSizeDigit(size[0])) return FontSizePlain[size[0] - '0'];
    if (size[0] == '-') return IsSizeDigit(size[1]) ? FontSizeSmaller[size[1] - '0'] : "smaller";
    return IsSizeDigit(size[1]) ? FontSizeLarger[size[1] - '0'] : "larger";
}

}  // namespace plume
