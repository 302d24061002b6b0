// The document types the system knows, in lookup order. The system
// identifiers are those the published DTDs give for themselves.
#include "lexer/lexer-doctype.h"

namespace plume {

// The table serves three kinds of lookup: by public identifier, by exact version, and by the
// lowest score among the versions a document still fits. Where several rows share a version, a
// lookup by version answers the first, so that row supplies the identifier written out while the
// later ones only help to recognise input. Loops stop at the null name, so the terminating row
// must stay last. A new row also needs DoctypeRowCount raised in the header, and its score places
// it among the others: HTML 4.01 Strict with 3 is chosen before Transitional with 5.
const DoctypeRow DoctypeTable[DoctypeRowCount + 1] = {
    // score  versions              name                      public identifier                           system identifier
    {2,  VersHTML20,          "HTML 2.0",               "-//IETF//DTD HTML 2.0//EN",                nullptr},
    {2,  VersHTML20,          "HTML 2.0",               "-//IETF//DTD HTML//EN",                    nullptr},
    {2,  VersHTML20,          "HTML 2.0",               "-//W3C//DTD HTML 2.0//EN",                 nullptr},
    {1,  VersHTML32,          "HTML 3.2",               "-//W3C//DTD HTML 3.2//EN",                 nullptr},
    {1,  VersHTML32,          "HTML 3.2",               "-//W3C//DTD HTML 3.2 Final//EN",           nullptr},
    {1,  VersHTML32,          "HTML 3.2",               "-//W3C//DTD HTML 3.2 Draft//EN",           nullptr},
    {6,  VersHTML40Strict,    "HTML 4.0 Strict",        "-//W3C//DTD HTML 4.0//EN",                 "http://www.w3.org/TR/REC-html40/strict.dtd"},
    {8,  VersHTML40Loose,     "HTML 4.0 Transitional",  "-//W3C//DTD HTML 4.0 Transitional//EN",    "http://www.w3.org/TR/REC-html40/loose.dtd"},
    {7,  VersHTML40Frameset,  "HTML 4.0 Frameset",      "-//W3C//DTD HTML 4.0 Frameset//EN",        "http://www.w3.org/TR/REC-html40/frameset.dtd"},
    {3,  VersHTML401Strict,   "HTML 4.01 Strict",       "-//W3C//DTD HTML 4.01//EN",                "http://www.w3.org/TR/html4/strict.dtd"},
    {5,  VersHTML401Loose,    "HTML 4.01 Transitional", "-//W3C//DTD HTML 4.01 Transitional//EN",   "http://www.w3.org/TR/html4/loose.dtd"},
    {4,  VersHTML401Frameset, "HTML 4.01 Frameset",     "-//W3C//DTD HTML 4.01 Frameset//EN",       "http://www.w3.org/TR/html4/frameset.dtd"},
    {9,  VersXHTML10Strict,   "XHTML 1.0 Strict",       "-//W3C//DTD XHTML 1.0 Strict//EN",         "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"},
    {11, VersXHTML10Loose,    "XHTML 1.0 Transitional", "-//W3C//DTD XHTML 1.0 Transitional//EN",   "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"},
    {10, VersXHTML10Frameset, "XHTML 1.0 Frameset",     "-//W3C//DTD XHTML 1.0 Frameset//EN",       "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd"},
    {12, VersXHTML11,         "XHTML 1.1",              "-//W3C//DTD XHTML 1.1//EN",                "http://www.w3.org/MarkUp/DTD/xhtml11.dtd"},
    {13, VersXHTMLBasic,      "XHTML Basic 1.0",        "-//W3C//DTD XHTML Basic 1.0//EN",          "http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd"},
    {0,  0,                   nullptr,                  nullptr,                                    nullptr},
};

// A const at namespace scope is private to its source file by default. The extern declaration in
// the included header is what lets other files link to this name, and the same holds for the table
// above.
const char* const XhtmlNamespace = "http://www.w3.org/1999/xhtml";

}  // namespace plume
