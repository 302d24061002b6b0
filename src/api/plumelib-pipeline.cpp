// The processing interface: parse from every kind of source, clean and
// repair, diagnose, save to every kind of target, redirect reports. Each
// operation builds the stream it needs, runs the steps in their fixed order
// and answers a status computed from the Document's counters.
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plume/plume.h>

#include "base/alloc.h"
#include "dict/attrs.h"
#include "clean/clean.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/foreign.h"
#include "io/fileio.h"
#include "lexer/lexer-doctype.h"
#include "lexer/lexer.h"
#include "report/localize.h"
#include "report/localize-summary.h"
#include "io/mappedio.h"
#include "dict/node.h"
#include "parser/parser.h"
#include "api/pipeline.h"
#include "print/pprint.h"
#include "io/sniff.h"
#include "io/streamio.h"
#include "base/strings.h"

namespace plume {

// The XML document parser (parser-xml.cpp).
void ParseXmlDocument(Document* doc);

namespace {

EncodingId OptionEncoding(Document* doc, uint32_t optId) {
    return static_cast<EncodingId>(cfg(doc, optId));
}

NewlineStyle OptionNewline(Document* doc) {
    return static_cast<NewlineStyle>(cfg(doc, OptNewline));
}

// Releases everything the previous parse left: lexer, anchors, tree, the
// declared tags that only that tree could still use, the DOCTYPE copy.
void DiscardPreviousParse(Document* doc) {
    ReleaseLexer(doc);
    FreeAnchors(doc);
    ReleaseNodeChain(doc, doc->root);
    ResetRootNode(doc->root);
    FreeRetiredTags(doc);
    DocFree(doc, doc->declaredDoctype);
    doc->declaredDoctype = nullptr;
}

}  // namespace

int Status(Document* doc) {
    if (!doc) return -22;
    if (doc->errorCount > 0) return 2;
    if (doc->warningCount > 0 || doc->accessReportCount > 0) return 1;
    return 0;
}

// A walk of the whole tree after every parse: kept where faults are looked
// for (debug, sanitizer and test builds), left out of a Release build, whose
// parsers the tests have held to the same links.
void CheckTreeIntegrity(Document* doc) {
#if defined(PLUME_VERIFY_TREE)
    if (!VerifyTreeLinks(doc->root)) DocPanic(doc, "\nPanic - tree has lost its integrity\n");
#else
    (void)doc;
#endif
}

int ParseStream(Document* doc, StreamIn* in) {
    assert(doc != NULL && in != NULL);
    assert(doc->docIn == NULL);
    const bool xmlInput = cfgBool(doc, OptInputXml);
    doc->docIn = in;
    SaveSnapshot(doc);
    DiscardPreviousParse(doc);

    doc->lexer = CreateLexer(doc);
    doc->root->line = doc->lexer->line;
    doc->root->column = doc->lexer->column;
    doc->inputBomSeen = false;

    // Warnings count afresh for each HTML parse; the byte-order-mark warning
    // belongs to this parse, so the count is cleared before it can be raised.
    if (!xmlInput) doc->warningCount = 0;
    // "auto": the page's own declaration (or its bytes) decides, and the
    // option is back to "auto" for the next parse.
    doc->inputSniffed = cfg(doc, OptInputEncoding) == static_cast<uint32_t>(EncodingAuto);
    if (doc->inputSniffed) {
        if (PrepareSniffedInput(doc, in) != 0) {
            FinishSniffedInput(doc, in);
            SetIntValue(doc, OptInputEncoding, static_cast<uint32_t>(EncodingAuto));
            doc->docIn = nullptr;
            return -12;
        }
    } else {
        int32_t bom = DetectByteOrderMark(in);
        if (bom != static_cast<int32_t>(EndOfStream)) {
            in->encoding = static_cast<EncodingId>(bom);
            ForgetPlainWindow(in);
            SetIntValue(doc, OptInputEncoding, static_cast<uint32_t>(bom));
            doc->inputBomSeen = true;
        }
    }

    if (xmlInput)
        ParseXmlDocument(doc);
    else
        ParseHtmlInput(doc);
    CheckTreeIntegrity(doc);

    if (doc->inputSniffed) {
        FinishSniffedInput(doc, in);
        SetIntValue(doc, OptInputEncoding, static_cast<uint32_t>(EncodingAuto));
    }
    doc->docIn = nullptr;
    // A document whose text does not fit the lexer's buffer was cut short:
    // that is no room, not a result.
    if (doc->lexer->textOverflow) return -12;
    return Status(doc);
}

// ---- Sources ------------------------------------------------------------------

int ParseFile(Document* doc, const char* path) {
    if (!doc || !path) return -22;
    return ParseMappedFile(doc, path);
}

int ParseStdin(Document* doc) {
    if (!doc) return -22;
    StreamIn* in = NewFileStreamIn(doc, stdin, OptionEncoding(doc, OptInputEncoding));
    if (!in) return -12;
    int status = ParseStream(doc, in);
    ReleaseFileSource(&in->source, false);
    DeleteStreamIn(in);
    return status;
}

int ParseBuffer(Document* doc, Buffer* buffer) {
    if (!doc || !buffer) return -22;
    StreamIn* in = NewBufferStreamIn(doc, buffer, OptionEncoding(doc, OptInputEncoding));
    if (!in) return -12;
    int status = ParseStream(doc, in);
    DeleteStreamIn(in);
    return status;
}

int ParseStringValue(Document* doc, const char* text) {
    if (!doc || !text) return -22;
    size_t length = std::strlen(text);
    if (length >= UINT32_MAX) return -12;
    // The Buffer only borrows the caller's text (with its terminating zero);
    // it is detached before it could be freed.
    Buffer buffer;
    BufferInitWithAllocator(&buffer, doc->allocator);
    BufferAttach(&buffer, const_cast<char*>(text), static_cast<uint32_t>(length + 1));
    int status = ParseBuffer(doc, &buffer);
    BufferDetach(&buffer);
    return status;
}

int ParseSource(Document* doc, InputSource* source) {
    if (!doc || !source) return -22;
    StreamIn* in = NewSourceStreamIn(doc, source, OptionEncoding(doc, OptInputEncoding));
    if (!in) return -12;
    int status = ParseStream(doc, in);
    DeleteStreamIn(in);
    return status;
}

// ---- Clean and repair, diagnostics --------------------------------------------------

int CleanAndRepair(Document* doc) {
    if (!doc) return -22;
    if (cfgBool(doc, OptInputXml)) return Status(doc);

    // [clean-up] DropRepeatedEmphasis, ListToBlockquote, BlockquoteToDiv;
    // "logical-emphasis"; "word-2000"; "clean" / "drop-font-tags";
    // the charset meta rewrite.
    Node* root = doc->root;
    TidyEmphasisAndLists(doc, root);
    if (cfgBool(doc, OptLogicalEmphasis)) EmphasisToLogical(doc, root);
    if (cfgBool(doc, OptWord2000) && LooksLikeWord2000(doc)) {
        DropWordSections(doc, root);
        StripWordMarkup(doc, root);
        _test_show(doc, root);
        PruneEmptyElements(doc, root);
    }
    if (cfgBool(doc, OptClean) || cfgBool(doc, OptDropFontTags)) {
        ConvertPresentation(doc);
        // An element the conversion left without attributes or content is
        // one the next read would drop: it goes now.
        if (SettlesInOneRun(doc) && root->firstChild) PruneEmptyElements(doc, root->firstChild);
    }
    const EncodingId outEncoding = OptionEncoding(doc, OptOutputEncoding);
    if (outEncoding != EncRaw && outEncoding != EncIso2022) FixCharsetMeta(doc, nullptr);
    DeclareOutputCharset(doc);

    CheckTreeIntegrity(doc);

    Node* doctype = FindDoctypeNode(doc);
    if (doctype) {
        for (AttrValue* av = doctype->attributes; av; av = av->next) {
            if (av->name && av->value && CompareText(av->name, "PUBLIC") == 0) {
                DocFree(doc, doc->declaredDoctype);
                doc->declaredDoctype = DupText(doc->allocator, av->value);
                break;
            }
        }
    }

    if (doc->root->firstChild) {
        // [document type] XHTML input written as HTML loses its DOCTYPE; the
        // DOCTYPE is then fixed for the output kind.
        const bool htmlOut = cfgBool(doc, OptOutputHtml);
        if (htmlOut && doc->lexer && doc->lexer->isXhtml) {
            if (Node* old = FindDoctypeNode(doc)) DiscardNode(doc, old);
        }
        const bool xhtmlOut = cfgBool(doc, OptOutputXhtml) && !htmlOut;
        if (xhtmlOut)
            FixXhtmlDoctype(doc);
        else
            FixHtmlDoctype(doc);
        // The namespace of html goes first: the anchor pass never looks at
        // html, and xmlns keeps its place before an xml:lang added to html.
        SetHtmlNamespaceForOutput(doc, xhtmlOut);
        if (xhtmlOut) SetForeignNamespacesForOutput(doc);
        // [clean-up] PairAnchorNames (name and id both wanted) and
        // PairLanguageAttributes (xml:lang wanted for XHTML output, lang
        // always), in one walk.
        PairAnchorsAndLanguages(doc, doc->root, true, true, xhtmlOut, true);
        // [document type] the generator meta element.
        if (cfgBool(doc, OptPlumeMark)) AddGeneratorMeta(doc);
    }
    // [document type] the XML declaration for "output-xml" + "add-xml-decl".
    if (cfgBool(doc, OptOutputXml) && cfgBool(doc, OptAddXmlDecl)) FixXmlDeclaration(doc);
    return Status(doc);
}

void ReportDiagnostics(Document* doc) {
    assert(doc != nullptr && "doc != NULL");
    if (!cfgBool(doc, OptQuiet)) {
        ReportDocumentVersion(doc);
        ReportCounts(doc);
    }
    if (doc->errorCount > 0 && !cfgBool(doc, OptForceOutput)) ReportErrorsRemain(doc);
}

int RunDiagnostics(Document* doc) {
    if (!doc) return -22;
    ReportDiagnostics(doc);
    return Status(doc);
}

void WriteErrorSummary(Document* doc) {
    if (!doc) return;
    PrintErrorSummary(doc);
}

void WriteGeneralInfo(Document* doc) {
    if (!doc) return;
    PrintGeneralInfo(doc);
}

// ---- Saving -------------------------------------------------------------------

namespace {

bool BodyOnly(Document* doc) {
    uint32_t mode = cfgAutoBool(doc, OptShowBodyOnly);
    if (mode == AutoYes) return true;
    if (mode == AutoAuto) {
        Node* body = FindBodyElement(doc);
        return body && body->implied;
    }
    return false;
}

// Every save ends by giving back the options the application set, as the
// parse (or the application) saved them; before any snapshot they are left
// as they stand (RestoreSnapshot).
int FinishSave(Document* doc) {
    RestoreSnapshot(doc);
    return Status(doc);
}

// Saves through a stream made for this call and deletes it; a stream that
// could not be made is no room, and the snapshot is still restored.
int SaveThrough(Document* doc, StreamOut* out) {
    if (!out) {
        RestoreSnapshot(doc);
        return -12;
    }
    int status = SaveStream(doc, out);
    DeleteStreamOut(doc, out);
    return status;
}

}  // namespace

int SaveStream(Document* doc, StreamOut* out) {
    // [clean-up] save-time passes: "escape-cdata", "hide-comments", fonts and
    // wbr under "clean", typographic characters, no-break spaces.
    Node* root = doc->root;
    if (cfgBool(doc, OptEscapeCdata)) TurnCdataIntoText(doc, root);
    if (cfgBool(doc, OptHideComments)) RemoveComments(doc, root);
    if (cfgBool(doc, OptClean)) {
        UnwrapFontElements(doc, root);
        // HTML5 has wbr: only the older versions need it spelt as a space.
        if (!Html5Profile(doc)) ReplaceWbrBySpace(doc, root);
    }
    const bool bare = cfgBool(doc, OptBare);
    if ((cfgBool(doc, OptClean) && cfgBool(doc, OptAsciiChars)) || bare) PlainPunctuation(doc, root);
    // With keep-inline-spaces a no-break space of preformatted text stays
    // one: it is text a browser shows and copies as it is.
    if (bare)
        ReplaceNbspBySpace(doc->lexer, root);
    else if (!BrowserTree(doc) && !cfgBool(doc, OptKeepInlineSpaces))
        PlainSpacesInPre(doc, root);

    uint32_t sortRule = cfg(doc, OptSortAttributes);
    if (sortRule != SortNone) SortAttributes(doc->root, sortRule);

    if (cfgBool(doc, OptMarkup) && (doc->errorCount == 0 || cfgBool(doc, OptForceOutput))) {
        uint32_t bomMode = cfgAutoBool(doc, OptOutputBom);
        if (bomMode == AutoYes || (bomMode == AutoAuto && doc->inputBomSeen))
            WriteByteOrderMark(out);
        doc->docOut = out;
        if (cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml))
            PrintXmlTree(doc, 0, 0, doc->root);
        else if (BodyOnly(doc))
            PrintBody(doc);
        else
            PrintTree(doc, 0, 0, doc->root);
        FlushLine(doc, 0);
        doc->docOut = nullptr;
    }
    return FinishSave(doc);
}

int SaveFile(Document* doc, const char* path) {
    if (!doc || !path) return -22;
    if (doc->errorCount > 0 && cfgBool(doc, OptWriteBack) && !cfgBool(doc, OptForceOutput))
        return FinishSave(doc);
    // The page goes to a file of its own beside the target, which takes the
    // target's place only once it is whole: a save that fails half-way (a
    // full disk) leaves the old page as it was.
    FileSave save;
    if (BeginFileSave(doc->allocator, path, &save) != 0) {
        ReportCannotOpen(doc, path, LevelError);
        RestoreSnapshot(doc);
        return -2;
    }
    // The standard file sink, which the stream hands whole lines; the save,
    // not the stream, closes the file, so that it can tell a failed close.
    OutputSink sink;
    InitFileSink(&sink, save.file);
    StreamOut* out = NewSinkStreamOut(doc, &sink, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc));
    if (!out) {
        ReleaseFileSave(&save);
        RestoreSnapshot(doc);
        return -12;
    }
    errno = 0;
    int status = SaveStream(doc, out);
    DeleteStreamOut(doc, out);
    const int error = FinishFileSave(&save);
    if (error != 0) {
        ReportCannotWrite(doc, path, std::strerror(error));
        ReleaseFileSave(&save);
        return -5;
    }
    if (doc->savedFileTimes[0] != 0) {
        struct timespec times[2];
        times[0].tv_sec = static_cast<time_t>(doc->savedFileTimes[0]);
        times[0].tv_nsec = 0;
        times[1].tv_sec = static_cast<time_t>(doc->savedFileTimes[1]);
        times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, save.target, times, 0);
        doc->savedFileTimes[0] = doc->savedFileTimes[1] = 0;
    }
    ReleaseFileSave(&save);
    return status;
}

int SaveStdout(Document* doc) {
    if (!doc) return -22;
    // POSIX streams never translate line ends, so the untranslated mode the
    // save needs is the only mode; both streams are flushed around the save so
    // that reports and output keep their order.
    std::fflush(stderr);
    std::fflush(stdout);
    // A failure of the application's own earlier writes is not this save's.
    const bool failedBefore = std::ferror(stdout) != 0;
    // The standard file sink: it puts each byte on stdout like any sink, and
    // the stream recognises it and hands it whole lines with one fwrite.
    OutputSink sink;
    InitFileSink(&sink, stdout);
    errno = 0;
    int status =
        SaveThrough(doc, NewSinkStreamOut(doc, &sink, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc)));
    const bool failed = std::fflush(stdout) != 0 || (!failedBefore && std::ferror(stdout) != 0);
    const int error = errno != 0 ? errno : EIO;
    std::fflush(stderr);
    if (failed && status >= 0) {
        ReportCannotWrite(doc, "standard output", std::strerror(error));
        return -5;
    }
    return status;
}

int SaveBuffer(Document* doc, Buffer* buffer) {
    if (!doc || !buffer) return -22;
    return SaveThrough(doc,
                       NewBufferStreamOut(doc, buffer, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc)));
}

int SaveString(Document* doc, char* block, uint32_t* size) {
    if (!doc || !size) return -22;
    Buffer buffer;
    BufferInitWithAllocator(&buffer, doc->allocator);
    int status = SaveBuffer(doc, &buffer);
    if (status >= 0) {
        uint32_t produced = buffer.length;
        if (!block || *size < produced) {
            status = -12;
        } else if (produced > 0) {
            std::memcpy(block, buffer.bp, produced);
        }
        *size = produced;
    }
    BufferFree(&buffer);
    return status;
}

int SaveSink(Document* doc, OutputSink* sink) {
    if (!doc || !sink) return -22;
    return SaveThrough(doc, NewSinkStreamOut(doc, sink, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc)));
}

// ---- Report redirection ------------------------------------------------------------

namespace {

void ReplaceReportStream(Document* doc, StreamOut* out) {
    DeleteStreamOut(doc, doc->reportOut);
    doc->reportOut = out;
}

}  // namespace

FILE* SetErrorFile(Document* doc, const char* path) {
    if (!doc || !path) return nullptr;
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        ReportCannotOpen(doc, path, LevelError);
        return nullptr;
    }
    StreamOut* out = NewFileStreamOut(doc, file, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc));
    if (!out) {
        std::fclose(file);
        return nullptr;
    }
    ReplaceReportStream(doc, out);
    return file;
}

int SetErrorBuffer(Document* doc, Buffer* buffer) {
    if (!doc || !buffer) return -22;
    StreamOut* out = NewBufferStreamOut(doc, buffer, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc));
    if (!out) return -12;
    ReplaceReportStream(doc, out);
    return 0;
}

int SetErrorSink(Document* doc, OutputSink* sink) {
    if (!doc || !sink) return -22;
    StreamOut* out = NewSinkStreamOut(doc, sink, OptionEncoding(doc, OptOutputEncoding), OptionNewline(doc));
    if (!out) return -12;
    ReplaceReportStream(doc, out);
    return 0;
}

// ---- Encodings -----------------------------------------------------------------

namespace {

int SetEncodingOption(Document* doc, const char* name, uint32_t optId, const char* reportName) {
    if (!doc) return -22;
    int32_t id = name ? EncodingIdFromWord(name) : -1;
    if (id < 0 && name && optId == OptInputEncoding && CompareTextNoCase(name, "auto") == 0) id = EncodingAuto;
    bool ok = id >= 0;
    if (ok) {
        if (optId == OptCharEncoding)
            ok = ApplyCharEncoding(doc, static_cast<uint32_t>(id));
        else
            ok = SetIntValue(doc, optId, static_cast<uint32_t>(id));
    }
    if (!ok) {
        ReportMalformedOptionValue(doc, reportName);
        return -22;
    }
    return 0;
}

}  // namespace

int SetCharEncoding(Document* doc, const char* name) {
    return SetEncodingOption(doc, name, OptCharEncoding, "char-encoding");
}

int SetInCharEncoding(Document* doc, const char* name) {
    return SetEncodingOption(doc, name, OptInputEncoding, "in-char-encoding");
}

int SetOutCharEncoding(Document* doc, const char* name) {
    return SetEncodingOption(doc, name, OptOutputEncoding, "out-char-encoding");
}

}  // namespace plume
