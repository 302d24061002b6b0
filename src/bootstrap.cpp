// Stand-in definitions until every block of the library exists; delete this
// file then.
//
// Each definition here is weak and does nothing: a module that defines the
// operation for real overrides it at link time (the library's objects are all
// linked whole, so the real definition always wins). This lets a Document be
// created and released, and the tag table name its parsers and checkers,
// before the modules behind them are written.
#include "attrs.h"
#include "forward.h"
#include "parser.h"
#include "strings.h"
#include "tags.h"
#include <plume/query.h>

#define PLUME_STAND_IN __attribute__((weak))

namespace plume {

// Block set-up and release that Document creation and release call.
PLUME_STAND_IN void InitCharClasses() {}
PLUME_STAND_IN void InitAttrDictionary(Document*) {}
PLUME_STAND_IN void FreeAttrDictionary(Document*) {}
PLUME_STAND_IN void InitOptions(Document*) {}
PLUME_STAND_IN void ReleaseOptions(Document*) {}
PLUME_STAND_IN void InitPrintBuffer(Document*) {}
PLUME_STAND_IN void FreePrintBuffer(Document*) {}
PLUME_STAND_IN StreamOut* StdErrStreamOut() { return nullptr; }
PLUME_STAND_IN void DeleteStreamOut(Document*, StreamOut*) {}
PLUME_STAND_IN void ReleaseLexer(Document*) {}
PLUME_STAND_IN void ReleaseNodeChain(Document*, Node*) {}

// Character case of the lexer's character classes.
PLUME_STAND_IN Char ToLowerChar(Char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
PLUME_STAND_IN Char ToUpperChar(Char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Attribute-version rows of the attribute dictionary.
PLUME_STAND_IN const AttrVersion* AttrVersionsForTag(uint32_t) { return nullptr; }

// Element parsers named by the tag table.
PLUME_STAND_IN void ParseBlockContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseInlineContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseListItems(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseDefinitionList(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParsePreformatted(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseEmptyContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseTableContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseRowGroupContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseColumnGroup(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseTableRow(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseSelectContent(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParseOptionGroup(Document*, Node*, LexMode) {}
PLUME_STAND_IN void ParsePlainTextContent(Document*, Node*, LexMode) {}

// Element attribute checkers named by the tag table.
PLUME_STAND_IN void CheckAreaAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckCaptionAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckFormAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckHtmlAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckImageAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckLinkAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckMetaAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckScriptAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckStyleAttributes(Document*, Node*) {}
PLUME_STAND_IN void CheckTableAttributes(Document*, Node*) {}

}  // namespace plume
