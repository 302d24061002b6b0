// The encoding table shared by input and output: one row per encoding, in
// the order the name lookups search it (id, charset name, option word).
#include "io/streamio.h"

namespace plume {

const EncodingRow EncodingTable[EncodingCount] = {
    {EncAscii, "us-ascii", "ascii"},
    {EncLatin0, "iso-8859-15", "latin0"},
    {EncLatin1, "iso-8859-1", "latin1"},
    {EncUtf8, "utf-8", "utf8"},
    {EncMac, "macintosh", "mac"},
    {EncWin1252, "windows-1252", "win1252"},
    {EncIbm858, "ibm00858", "ibm858"},
    {EncUtf16le, "utf-16", "utf16le"},
    {EncUtf16be, "utf-16", "utf16be"},
    {EncUtf16, "utf-16", "utf16"},
    {EncBig5, "big5", "big5"},
    {EncShiftjis, "shift_jis", "shiftjis"},
    {EncIso2022, nullptr, "iso2022"},
    {EncRaw, nullptr, "raw"},
};

}  // namespace plume
