// Document type decisions: which version the document fits, which DOCTYPE the
// output gets, the html element's namespace, the generator meta element and
// the XML declaration.
#include "lexer/lexer-doctype.h"

#include "base/alloc.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "base/document.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "dict/node.h"
#include "io/streamio.h"
#include "base/strings.h"

namespace plume {

namespace {

// The project's home page, named in the generator meta element.
constexpr const char* PlumeHomePage = "https://plume-html.org/";
// AddGeneratorMeta knows its own earlier element by this prefix, so it must stay the beginning of
// the content text formatted there; otherwise each run would add another element.
constexpr const char* GeneratorPrefix = "HTML Plume";
// HTML 4.0, HTML 4.01 and XHTML 1.0, which exclude XHTML 1.1 as a target.
constexpr Versions VersHTML40To10 = 0x07FC;
// HTML 2.0, HTML 3.2 and the Transitional and Frameset variants.
constexpr Versions VersTransitionalLike = 0x06DB;

// The match is on the whole value, not on shared bits: a mask of several versions finds no row,
// and neither does 0, since the loop ends before the terminating row is compared.
const DoctypeRow* RowForVersion(Versions versions) {
    for (const DoctypeRow* row = DoctypeTable; row->name; ++row)
        if (row->versions == versions) return row;
    return nullptr;
}

// Accepts a null node, so FixHtmlDoctype can ask about a DOCTYPE the page may not have.
AttrValue* DoctypeAttr(Node* doctype, const char* name) {
    return doctype ? NodeAttrByName(doctype, name) : nullptr;
}

void LowerCaseRootName(Document* doc, Node* doctype) {
    if (doctype->elementName) {
        LowerCaseText(doctype->elementName);
    } else {
        SetElementName(doc, doctype, "html");
    }
}

// The existing DOCTYPE with its root name lower-cased, or a new one before
// the html element; null when the document has no html element.
Node* DoctypeForFixing(Document* doc) {
    Node* doctype = FindDoctypeNode(doc);
    if (doctype) {
        LowerCaseRootName(doc, doctype);
        return doctype;
    }
    return CreateDoctypeNode(doc);
}

// Whether the output gets <!DOCTYPE html>: asked for, or "auto" with the
// HTML5 profile on.
bool WritesHtml5Doctype(Document* doc, uint32_t mode) {
    return mode == DoctypeHtml5 || (mode == DoctypeAuto && Html5Profile(doc));
}

// <!DOCTYPE html>: no public identifier, and a system identifier only when
// the one read was the legacy-compatible one.
// A declaration may carry more strings than identifiers (`<!D C "" "h">`):
// each is removed, or the one left behind would be dropped by the next run.
void SetHtml5Doctype(Document* doc, Node* doctype) {
    while (AttrValue* publicId = DoctypeAttr(doctype, "PUBLIC")) RemoveAttribute(doc, doctype, publicId);
    if (!doc->lexer->html5Doctype) {
        while (AttrValue* systemId = DoctypeAttr(doctype, "SYSTEM")) RemoveAttribute(doc, doctype, systemId);
    }
    // No table row carries this version, so EmittedDoctypeLacksSystemId finds nothing to report
    // for the short declaration.
    doc->lexer->outputVersion = VersHTML5;
}

void DiscardDoctype(Document* doc) {
    Node* doctype = FindDoctypeNode(doc);
    if (doctype) DiscardNode(doc, doctype);
}

void SetIdentifiers(Document* doc, Node* doctype, Versions target) {
    const char* publicId = PublicIdForVersion(target);
    const char* systemId = SystemIdForVersion(target);
    SetAttribute(doc, doctype, "PUBLIC", publicId ? publicId : "");
    SetAttribute(doc, doctype, "SYSTEM", systemId ? systemId : "");
}

// Keeps the DOCTYPE's public identifier and supplies the system identifier
// the version publishes when the node has none.
void KeepWithSystemId(Document* doc, Node* doctype, Versions version) {
    // Only a missing attribute is filled in; a system identifier that was read, such as a local
    // path, stays.
    if (!DoctypeAttr(doctype, "SYSTEM")) {
        const char* systemId = SystemIdForVersion(version);
        SetAttribute(doc, doctype, "SYSTEM", systemId ? systemId : "");
    }
    doc->lexer->outputVersion = version;
}

// "keep": the DOCTYPE read stays as written, and a page read without one
// gets none, since the DOCTYPE (or its absence) decides how a browser lays
// the page out. The output is checked against the version it names, or the
// one the content fits.
bool KeepsDoctypeRead(Document* doc, uint32_t mode) {
    if (mode != DoctypeKeep) return false;
    Lexer* lexer = doc->lexer;
    // Subtracting 1 tests for a single version: 0x08 & 0x07 is 0, so one bit is set, while 0x0C &
    // 0x0B leaves 0x08. A mixed or zero value names no one version, and the content decides
    // instead.
    const Versions dv = lexer->doctypeVersion;
    if (Html5Profile(doc))
        lexer->outputVersion = VersHTML5;
    else if (FindDoctypeNode(doc) && dv != 0 && (dv & (dv - 1)) == 0)
        lexer->outputVersion = dv;
    else
        lexer->outputVersion = DocumentVersion(doc);
    return true;
}

}  // namespace

// Filters the table by output kind, by requested or declared HTML 4 and by what the content still
// fits, then takes the lowest score. The answer is one row's version, or 0 when no row passes.
Versions BestMatchingVersion(Document* doc) {
    Lexer* lexer = doc->lexer;
    const bool xhtml = (cfgBool(doc, OptOutputXml) || (lexer && lexer->isXhtml)) && !cfgBool(doc, OptOutputHtml);
    const uint32_t mode = cfg(doc, OptDoctypeMode);
    const Versions doctypeVersion = lexer ? lexer->doctypeVersion : 0;
    // Without a lexer nothing has narrowed the versions, so every row passes the content test.
    const Versions versions = lexer ? lexer->versions : 0xFFFF;
    const bool html4 = mode == DoctypeStrict || mode == DoctypeLoose || (doctypeVersion & VersFrom40) != 0;

    const DoctypeRow* best = nullptr;
    for (const DoctypeRow* row = DoctypeTable; row->name; ++row) {
        if (xhtml && (row->versions & VersXHTML) == 0) continue;
        if (html4 && (row->versions & VersFrom40) == 0) continue;
        if ((row->versions & versions) == 0) continue;
        // Equal scores keep the earlier row, which changes nothing at present because rows with
        // the same score also have the same version.
        if (!best || row->score < best->score) best = row;
    }
    return best ? best->versions : 0;
}

// XHTML 1.1 and XHTML Basic have the highest scores, 12 and 13, so the best match would pass them
// over wherever another row fits. A page that declares one of them and still fits it is therefore
// answered here first.
Versions DocumentVersion(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (lexer) {
        Versions dv = lexer->doctypeVersion;
        if ((dv == VersXHTML11 || dv == VersXHTMLBasic) && (lexer->versions & dv) != 0) return dv;
    }
    return BestMatchingVersion(doc);
}

const char* VersionName(Versions versions) {
    const DoctypeRow* row = RowForVersion(versions);
    return row ? row->name : nullptr;
}

const char* PublicIdForVersion(Versions versions) {
    const DoctypeRow* row = RowForVersion(versions);
    return row ? row->publicId : nullptr;
}

// Null has two meanings here: the version has no row, or its row publishes no system identifier,
// as with HTML 3.2.
const char* SystemIdForVersion(Versions versions) {
    const DoctypeRow* row = RowForVersion(versions);
    return row ? row->systemId : nullptr;
}

// The whole identifier must match, apart from case; one that is merely similar gives 0.
Versions VersionFromPublicId(const char* publicId) {
    if (!publicId) return 0;
    for (const DoctypeRow* row = DoctypeTable; row->name; ++row)
        if (CompareTextNoCase(row->publicId, publicId) == 0) return row->versions;
    return 0;
}

// The new node has a root name but no identifiers, which the caller adds. Without an html element
// there is no place to insert it, so callers must handle null.
Node* CreateDoctypeNode(Document* doc) {
    Node* html = FindHtmlElement(doc);
    if (!html) return nullptr;
    Node* doctype = CreateNode(doc, doc->lexer);
    doctype->type = DocTypeTag;
    SetElementName(doc, doctype, "html");
    InsertBefore(html, doctype);
    return doctype;
}

void FixXhtmlDoctype(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    // Set before any of the early returns, so they leave a version behind; the branches that
    // settle on another one overwrite it.
    lexer->outputVersion = DocumentVersion(doc);
    const uint32_t mode = cfg(doc, OptDoctypeMode);
    if (KeepsDoctypeRead(doc, mode)) return;
    if (mode == DoctypeOmit) {
        DiscardDoctype(doc);
        return;
    }
    const char* userText = cfgStr(doc, OptDoctype);
    // Must come before DoctypeForFixing, which would already rename the root or insert a new node.
    if (mode == DoctypeUser && !userText) return;

    Node* doctype = DoctypeForFixing(doc);
    if (!doctype) return;
    if (WritesHtml5Doctype(doc, mode)) {
        SetHtml5Doctype(doc, doctype);
        return;
    }

    Versions target = 0;
    const Versions versions = lexer->versions;
    const Versions dv = lexer->doctypeVersion;
    switch (mode) {
        case DoctypeAuto:
            if ((versions & VersXHTML11) && dv == VersXHTML11) {
                KeepWithSystemId(doc, doctype, VersXHTML11);
                return;
            }
            // XHTML 1.1 is chosen for an undeclared page only when no version of the HTML 4.0 to
            // XHTML 1.0 group fits any more.
            if ((versions & VersXHTML11) && (versions & VersHTML40To10) == 0) {
                target = VersXHTML11;
            } else if ((versions & VersXHTMLBasic) && dv == VersXHTMLBasic) {
                KeepWithSystemId(doc, doctype, VersXHTMLBasic);
                return;
            } else if (versions & VersStrict) {
                target = VersXHTML10Strict;
            } else if (versions & VersFrameset) {
                // Has to be tested before the Transitional group, whose mask also contains the
                // Frameset variants and would claim these pages.
                target = VersXHTML10Frameset;
            } else if (versions & VersTransitionalLike) {
                target = VersXHTML10Loose;
            } else if (cfgAutoBool(doc, OptHtml5) == AutoAuto && lexer->doctypeVersion != 0) {
                // Where the declared version decides how the page is read,
                // it stays: without it the output would be read as HTML5.
                return;
            } else {
                // The node may be one that DoctypeForFixing has just created; it goes too, as no
                // listed version describes the content.
                DiscardNode(doc, doctype);
                return;
            }
            break;
        case DoctypeStrict:
            // An explicit request is not checked against the content, unlike the automatic choice
            // above.
            target = VersXHTML10Strict;
            break;
        case DoctypeLoose:
            target = VersXHTML10Loose;
            break;
        case DoctypeUser:
            // The configured text becomes the public identifier, and outputVersion keeps the value
            // worked out from the document at the start.
            SetAttribute(doc, doctype, "PUBLIC", userText);
            SetAttribute(doc, doctype, "SYSTEM", "");
            return;
        default:
            return;
    }
    SetIdentifiers(doc, doctype, target);
    lexer->outputVersion = target;
}

void FixHtmlDoctype(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    const uint32_t mode = cfg(doc, OptDoctypeMode);
    if (KeepsDoctypeRead(doc, mode)) return;
    const Versions dv = lexer->doctypeVersion;
    Node* doctype = FindDoctypeNode(doc);

    if (WritesHtml5Doctype(doc, mode) && !cfgBool(doc, OptOutputXml)) {
        if (doctype) {
            LowerCaseRootName(doc, doctype);
        } else {
            doctype = CreateDoctypeNode(doc);
            if (!doctype) return;
        }
        SetHtml5Doctype(doc, doctype);
        return;
    }
    // A declaration that fits the content is left untouched. An unrecognised one has version 0,
    // shares no bit with the content and goes on to be replaced; an XHTML one is kept only while
    // the document counts as XHTML.
    if (mode == DoctypeAuto && (lexer->versions & dv) != 0 && ((dv & VersXHTML) == 0 || lexer->isXhtml) &&
        doctype) {
        lexer->outputVersion = dv;
        return;
    }
    if (mode == DoctypeOmit) {
        if (doctype) DiscardNode(doc, doctype);
        lexer->outputVersion = DocumentVersion(doc);
        return;
    }
    if (cfgBool(doc, OptOutputXml)) return;

    // Remembered now because the node may be discarded just below, and the answer decides further
    // down whether the new declaration gets a system identifier.
    const bool hadSystemId = DoctypeAttr(doctype, "SYSTEM") != nullptr;
    // An explicit mode starts from a new node, so nothing of the declaration read carries over
    // into it.
    if ((mode == DoctypeStrict || mode == DoctypeLoose) && doctype) {
        DiscardNode(doc, doctype);
        doctype = nullptr;
    }

    Versions target = 0;
    switch (mode) {
        case DoctypeAuto: target = BestMatchingVersion(doc); break;
        case DoctypeStrict: target = VersHTML401Strict; break;
        case DoctypeLoose: target = VersHTML401Loose; break;
        default: target = 0; break;
    }
    lexer->outputVersion = target;
    // No version to declare: the DOCTYPE, if there is one, stays as it is.
    if (target == 0) return;

    if (doctype) {
        LowerCaseRootName(doc, doctype);
    } else {
        doctype = CreateDoctypeNode(doc);
        if (!doctype) return;
    }
    const char* publicId = PublicIdForVersion(target);
    SetAttribute(doc, doctype, "PUBLIC", publicId ? publicId : "");
    // The output has a system identifier only if the input had one. A page declaring just
    // "-//W3C//DTD HTML 4.0//EN" gets, in loose mode, the 4.01 Transitional public identifier
    // alone, which EmittedDoctypeLacksSystemId then detects.
    if (hadSystemId) {
        // A version that publishes no system identifier (HTML 2.0, 3.2) gets
        // none, rather than an empty one or that of the version read.
        const char* systemId = SystemIdForVersion(target);
        if (systemId) {
            SetAttribute(doc, doctype, "SYSTEM", systemId);
        } else if (AttrValue* old = DoctypeAttr(doctype, "SYSTEM")) {
            RemoveAttribute(doc, doctype, old);
        }
    }
}

// Relies on outputVersion, so the answer is meaningful only after the DOCTYPE fix-up has run.
// Versions that publish no system identifier never count as lacking one.
bool EmittedDoctypeLacksSystemId(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer || lexer->isXhtml) return false;
    const DoctypeRow* row = RowForVersion(lexer->outputVersion);
    if (!row || !row->systemId) return false;
    Node* doctype = FindDoctypeNode(doc);
    return doctype && !DoctypeAttr(doctype, "SYSTEM");
}

void ReportDocumentVersion(Document* doc) {
    if (doc->declaredDoctype) ReportPlain(doc, LevelInfo, "Doctype given is \"%s\"", doc->declaredDoctype);
    // For XML input only the declared DOCTYPE is reported, not a guess at an HTML version.
    if (cfgBool(doc, OptInputXml)) return;
    const char* name = Html5Profile(doc) ? "HTML5" : VersionName(DocumentVersion(doc));
    ReportPlain(doc, LevelInfo, "Document content looks like %s", name ? name : "HTML Proprietary");
    if (EmittedDoctypeLacksSystemId(doc)) ReportPlain(doc, LevelInfo, "No system identifier in emitted doctype");
}

void SetHtmlNamespaceForOutput(Document* doc, bool xhtmlOutput) {
    Node* html = FindHtmlElement(doc);
    if (!html) return;
    AttrValue* xmlns = NodeAttrByName(html, "xmlns");
    if (xhtmlOutput) {
        // A namespace that differs only in case is left as written; a missing, empty or different
        // one is replaced.
        if (!xmlns || !xmlns->value || CompareTextNoCase(xmlns->value, XhtmlNamespace) != 0)
            SetAttribute(doc, html, "xmlns", XhtmlNamespace);
    } else if (xmlns) {
        RemoveAttribute(doc, html, xmlns);
    }
}

// Answers true only when a new element was added; refreshing an existing one answers false.
bool AddGeneratorMeta(Document* doc) {
    Node* head = FindHeadElement(doc);
    if (!head) return false;
    char content[256];
    FormatText(content, sizeof content, "HTML Plume for Windows (vers %s), see %s", ReleaseDate(), PlumeHomePage);

    const size_t prefixLength = TextLength(GeneratorPrefix);
    for (Node* node = head->firstChild; node; node = node->next) {
        if (!node->tag || node->tag->id != TagMeta) continue;
        AttrValue* name = NodeAttrByName(node, "name");
        if (!name || !name->value || CompareTextNoCase(name->value, "generator") != 0) continue;
        AttrValue* meta = NodeAttrByName(node, "content");
        // Elements written by other generators fail this test and stay, and the search goes on
        // past them.
        if (!meta || !meta->value || CompareTextNoCaseN(meta->value, GeneratorPrefix, prefixLength) != 0) continue;
        DocFree(doc, meta->value);
        meta->value = DupText(doc, content);
        return false;
    }
    // Placed after the loop, so an accessibility check prevents a new element but an existing one
    // has already been refreshed.
    if (cfg(doc, OptAccessibilityCheck) != 0) return false;

    Node* meta = CreateImpliedElement(doc, TagMeta);
    AppendNewAttribute(doc, meta, "name", "generator");
    AppendNewAttribute(doc, meta, "content", content);
    InsertLastChild(head, meta);
    return true;
}

void FixXmlDeclaration(Document* doc) {
    Node* root = doc->root;
    Node* decl = root->firstChild;
    // Only the root's first child counts, since an XML declaration may stand nowhere but at the
    // very start.
    if (!decl || decl->type != XmlDecl) {
        decl = CreateNode(doc, doc->lexer);
        decl->type = XmlDecl;
        InsertFirstChild(root, decl);
    }
    const uint32_t encoding = cfg(doc, OptOutputEncoding);
    // UTF-8 is what XML assumes when no encoding is named, so it is left out. An encoding already
    // declared is not changed.
    if (!NodeAttrByName(decl, "encoding") && encoding != EncUtf8) {
        const char* charset = EncodingCharsetName(static_cast<int32_t>(encoding));
        if (charset) AppendNewAttribute(doc, decl, "encoding", charset);
    }
    if (!NodeAttrByName(decl, "version")) AppendNewAttribute(doc, decl, "version", "1.0");
}

}  // namespace plume
