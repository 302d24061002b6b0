// The plain readers and setters of the option block (base/option-block.h).
#include "base/option-block.h"

#include "base/document.h"

namespace plume {

// The table's extra last row is the terminator, so the bound is the option count: id 88 gets null,
// not that row.
const OptionDef* OptionById(uint32_t optId) {
    if (optId >= N_PLUME_OPTIONS) return nullptr;
    return &option_defs[optId];
}

uint32_t GetValue(Document* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS);
    return static_cast<uint32_t>(doc->config.values[optId].v);
}

bool GetBoolValue(Document* doc, uint32_t optId) {
    const OptionDef* opt = OptionById(optId);
    // A yes/no/auto option is typed PlumeInteger and fails here; cfgAutoBool reads those.
    assert(opt && opt->type == PlumeBoolean);
    return doc->config.values[opt->id].v != 0;
}

const char* GetTextValue(Document* doc, uint32_t optId) {
    assert(optId < N_PLUME_OPTIONS);
    const OptionDef* opt = OptionById(optId);
    assert(opt && opt->type == PlumeString);
    // Hands out the slot's own pointer, which the Document keeps owning.
    return doc->config.values[opt->id].p;
}

bool SetIntValue(Document* doc, uint32_t optId, uint32_t value) {
    if (optId >= N_PLUME_OPTIONS) return false;
    assert(option_defs[optId].type == PlumeInteger);
    doc->config.values[optId].v = value;
    return true;
}

bool SetBoolValue(Document* doc, uint32_t optId, bool value) {
    if (optId >= N_PLUME_OPTIONS) return false;
    assert(option_defs[optId].type == PlumeBoolean);
    doc->config.values[optId].v = value ? 1 : 0;
    return true;
}

bool Html5Profile(const Document* doc) {
    // An explicit yes or no is settled before the XML test, so yes holds even for XML input.
    switch (cfgAutoBool(doc, OptHtml5)) {
        case AutoYes: return true;
        case AutoNo: return false;
        default: break;
    }
    if (cfgBool(doc, OptInputXml)) return false;
    // A page that declares one of the older versions is held to it, unless
    // it uses elements only HTML5 has.
    const Lexer* lexer = doc->lexer;
    // No Lexer exists before the first parse, so auto then answers true for HTML input.
    return lexer == nullptr || (lexer->doctypeVersion & VersAll) == 0 || lexer->html5Elements;
}

bool BrowserTree(const Document* doc) {
    // For XML input "browser-tree" is ignored, yet "html5" yes still answers true through the
    // profile.
    return (cfgBool(doc, OptBrowserTree) && !cfgBool(doc, OptInputXml)) || Html5Profile(doc);
}

bool SettlesInOneRun(const Document* doc) { return cfgAutoBool(doc, OptHtml5) != AutoNo; }

bool KeepsValuesAsWritten(const Document* doc) {
    // XML input overrules even "html5" yes here, unlike in Html5Profile.
    return cfgAutoBool(doc, OptHtml5) != AutoNo && !cfgBool(doc, OptInputXml);
}

}  // namespace plume
