// The processing interface end to end: the status of every operation, the
// sources and targets, the write-back rule, the memory block that is too
// small, absent arguments, the byte-order-mark switch and its undoing by the
// save, body-only output, missing files, a second parse on one Document, the
// standard streams and "keep-time".
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <plume/plume.h>
#include <plume/pipeline.h>
#include <plume/query.h>
#include <plume/tree.h>

#include "counting_allocator.h"

// Every fclose of this process is counted, so that a test can tell how often
// an operation closed a file, and whether it closed the standard output. A
// second close of a stream that no fopen has handed out again is counted but
// not passed on (it would be undefined behaviour).
namespace {
int fcloseCalls = 0;
int fcloseOfStdout = 0;
int fcloseRepeated = 0;
std::vector<FILE*> closedStreams;

void StartCountingCloses() { fcloseCalls = fcloseOfStdout = fcloseRepeated = 0; }

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    static auto realOpen = Next<FILE* (*)(const char*, const char*)>("fopen");
    FILE* stream = realOpen(path, mode);
    std::erase(closedStreams, stream);
    return stream;
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    static auto realOpen = Next<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* stream = realOpen(path, mode);
    std::erase(closedStreams, stream);
    return stream;
}

extern "C" FILE* fdopen(int fd, const char* mode) {
    static auto realOpen = Next<FILE* (*)(int, const char*)>("fdopen");
    FILE* stream = realOpen(fd, mode);
    std::erase(closedStreams, stream);
    return stream;
}

extern "C" int fclose(FILE* stream) {
    static auto realClose = Next<int (*)(FILE*)>("fclose");
    ++fcloseCalls;
    if (stream == stdout) ++fcloseOfStdout;
    if (std::find(closedStreams.begin(), closedStreams.end(), stream) != closedStreams.end()) {
        ++fcloseRepeated;
        return EOF;
    }
    closedStreams.push_back(stream);
    return realClose(stream);
}

namespace {

using namespace plume;
using plume::testing::DocumentTest;

// No DOCTYPE: one warning, nothing else counted.
const char* const kWarningPage = "<html><head><title>t</title></head><body><p>x</p></body></html>";
// An unknown element: one error (and warnings).
const char* const kErrorPage = "<html><head><title>t</title></head><body><p>x<foo>y</foo></p></body></html>";
// Nothing to report above Info.
const char* const kCleanPage =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
    "<html><head><title>t</title></head><body><p>caf\xc3\xa9</p></body></html>\n";

std::string TempPath(const char* name) {
    return ::testing::TempDir() + "plume_pipeline_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadWhole(const std::string& path, bool* found = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (found) *found = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Text(const Buffer& b) {
    return b.bp ? std::string(reinterpret_cast<const char*>(b.bp), b.length) : std::string();
}

// The Document of the base fixture with its reports going to a Buffer, and
// helpers to run one step at a time.
class Pipeline : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        BufferInit(&reports);
        // The report stream takes the newline style in force when it is made.
        SetOptionByKeyText(doc, "newline", "LF");
        SetOptionByKeyText(doc, "char-encoding", "utf8");
        ASSERT_EQ(SetErrorBuffer(doc, &reports), 0);
    }
    void TearDown() override {
        DocumentTest::TearDown();
        BufferFree(&reports);
        for (const std::string& p : tempFiles) std::remove(p.c_str());
    }

    std::string Temp(const char* name) {
        std::string p = TempPath(name);
        std::remove(p.c_str());
        tempFiles.push_back(p);
        return p;
    }
    std::string Reports() const { return Text(reports); }

    // SaveBuffer into a fresh Buffer; the status goes to *status.
    std::string Saved(int* status = nullptr) {
        Buffer out;
        BufferInit(&out);
        int s = SaveBuffer(doc, &out);
        if (status) *status = s;
        std::string text = Text(out);
        BufferFree(&out);
        return text;
    }

    Buffer reports;
    std::vector<std::string> tempFiles;
};

// ---- Status of every operation and every source -----------------------------------

// Each source reads the same text and gives the same status; a test Buffer,
// a caller's InputSource, a named file and the standard input.
enum class Source { Text, Buffer, InputSource, File, Stdin };

struct StringSource {
    const std::string* text;
    size_t next = 0;
    int back = -1;
};

int ParseFrom(Document* doc, Source source, const std::string& text, const std::string& path) {
    switch (source) {
    case Source::Text:
        return ParseStringValue(doc, text.c_str());
    case Source::Buffer: {
        Buffer b;
        BufferInit(&b);
        BufferAppend(&b, text.data(), static_cast<uint32_t>(text.size()));
        int s = ParseBuffer(doc, &b);
        BufferFree(&b);
        return s;
    }
    case Source::InputSource: {
        StringSource st{&text};
        InputSource src;
        InitInputSource(
            &src, &st,
            [](void* d) -> int {
                auto* s = static_cast<StringSource*>(d);
                if (s->back >= 0) {
                    int b = s->back;
                    s->back = -1;
                    return b;
                }
                return s->next < s->text->size() ? static_cast<unsigned char>((*s->text)[s->next++])
                                                 : ByteEndOfStream;
            },
            [](void* d, uint8_t byte) { static_cast<StringSource*>(d)->back = byte; },
            [](void* d) -> bool {
                auto* s = static_cast<StringSource*>(d);
                return s->back < 0 && s->next >= s->text->size();
            });
        return ParseSource(doc, &src);
    }
    case Source::File:
        WriteWhole(path, text);
        return ParseFile(doc, path.c_str());
    case Source::Stdin: {
        WriteWhole(path, text);
        std::fflush(stdin);
        int saved = dup(0);
        int fd = open(path.c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
        StartCountingCloses();
        int s = ParseStdin(doc);
        // The standard input stays open for the process.
        EXPECT_EQ(fcloseCalls, 0);
        EXPECT_NE(fcntl(0, F_GETFD), -1);
        dup2(saved, 0);
        close(saved);
        clearerr(stdin);
        return s;
    }
    }
    return -100;
}

TEST_F(Pipeline, EverySourceGivesTheStatusOfTheDocument) {
    struct Case {
        const char* page;
        int status;
    };
    const Case cases[] = {{kCleanPage, 0}, {kWarningPage, 1}, {kErrorPage, 2}, {"", 1}};  // "": an empty file maps nothing
    const Source sources[] = {Source::Text, Source::Buffer, Source::InputSource, Source::File, Source::Stdin};
    const std::string path = Temp("source.html");
    for (const Case& c : cases) {
        std::string expectedOutput;
        for (Source source : sources) {
            SCOPED_TRACE(std::string(c.page).substr(0, 40) + " source " + std::to_string(static_cast<int>(source)));
            Document* d = NewDocument();  // errors count for the life of a Document
            SetOptionByKeyText(d, "char-encoding", "utf8");
            SetOptionByKeyText(d, "force-output", "yes");
            Buffer r;
            BufferInit(&r);
            SetErrorBuffer(d, &r);
            EXPECT_EQ(ParseFrom(d, source, c.page, path), c.status);
            EXPECT_EQ(Status(d), c.status);
            Buffer out;
            BufferInit(&out);
            EXPECT_EQ(SaveBuffer(d, &out), c.status);
            if (source == Source::Text)
                expectedOutput = Text(out);
            else
                EXPECT_EQ(Text(out), expectedOutput);
            ReleaseDocument(d);
            ForgetDocument(d);
            BufferFree(&out);
            BufferFree(&r);
        }
    }
}

// A document with one warning and no error: every operation answers 1.
TEST_F(Pipeline, OneWarningMakesEveryOperationAnswerOne) {
    ASSERT_EQ(ParseStringValue(doc, kWarningPage), 1);
    EXPECT_EQ(WarningCount(doc), 1);
    EXPECT_EQ(ErrorCount(doc), 0);
    EXPECT_NE(Reports().find("Warning: missing <!DOCTYPE> declaration"), std::string::npos) << Reports();
    EXPECT_EQ(CleanAndRepair(doc), 1);
    EXPECT_EQ(RunDiagnostics(doc), 1);
    EXPECT_EQ(Status(doc), 1);

    int status = -100;
    std::string buffered = Saved(&status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(buffered.find("<p>x</p>"), std::string::npos) << buffered;

    char block[4096];
    uint32_t size = sizeof block;
    EXPECT_EQ(SaveString(doc, block, &size), 1);
    EXPECT_EQ(std::string(block, size), buffered);

    std::string sunk;
    OutputSink sink;
    InitOutputSink(&sink, &sunk, [](void* d, uint8_t b) { static_cast<std::string*>(d)->push_back(static_cast<char>(b)); });
    EXPECT_EQ(SaveSink(doc, &sink), 1);
    EXPECT_EQ(sunk, buffered);

    const std::string path = Temp("warning.html");
    EXPECT_EQ(SaveFile(doc, path.c_str()), 1);
    EXPECT_EQ(ReadWhole(path), buffered);
}

// ---- Errors, write-back and force-output --------------------------------------------

TEST_F(Pipeline, ErrorsStopTheWriteBackUnlessOutputIsForced) {
    struct Case {
        const char* name;
        bool writeBack;
        bool forceOutput;
        bool fileMade;   // the target file is created (opened for writing)
        bool markup;     // and the document is in it
    };
    const Case cases[] = {
        {"write-back", true, false, false, false},
        {"write-back forced", true, true, true, true},
        {"plain save", false, false, true, false},
        {"plain save forced", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOptionBool(doc, OptWriteBack, c.writeBack);
        SetOptionBool(doc, OptForceOutput, c.forceOutput);
        ASSERT_EQ(ParseStringValue(doc, kErrorPage), 2);
        EXPECT_EQ(CleanAndRepair(doc), 2);
        EXPECT_EQ(RunDiagnostics(doc), 2);
        const std::string path = Temp("errors.html");
        EXPECT_EQ(SaveFile(doc, path.c_str()), 2);
        EXPECT_EQ(Exists(path), c.fileMade);
        std::string written = ReadWhole(path);
        EXPECT_EQ(written.find("<p>x") != std::string::npos, c.markup) << written;
        // What the diagnostics say matches what the save did.
        const bool notice = Reports().find("must be fixed before") != std::string::npos;
        EXPECT_EQ(notice, !c.forceOutput);
        BufferClear(&reports);
    }
}

// ---- The caller's memory block ----------------------------------------------------------

TEST_F(Pipeline, SaveStringIntoATooSmallBlockSaysHowMuchIsNeeded) {
    ASSERT_EQ(ParseStringValue(doc, kCleanPage), 0);
    std::string whole = Saved();
    ASSERT_GT(whole.size(), 10u);

    char block[4096];
    std::memset(block, '#', sizeof block);
    uint32_t size = 10;
    EXPECT_EQ(SaveString(doc, block, &size), -12);
    EXPECT_EQ(size, whole.size());
    EXPECT_EQ(std::string(block, 16), std::string(16, '#'));  // nothing copied

    size = static_cast<uint32_t>(whole.size()) - 1;
    EXPECT_EQ(SaveString(doc, block, &size), -12);
    EXPECT_EQ(size, whole.size());

    // The exact size is enough; no terminating zero is added.
    EXPECT_EQ(SaveString(doc, block, &size), 0);
    EXPECT_EQ(std::string(block, size), whole);
    EXPECT_EQ(block[size], '#');
}

// ---- Absent and refused arguments ------------------------------------------------------

TEST_F(Pipeline, AbsentArgumentsAreRefusedWithoutTouchingTheDocument) {
    ASSERT_EQ(ParseStringValue(doc, kWarningPage), 1);
    Node* body = GetBody(doc);
    ASSERT_NE(body, nullptr);
    const std::string before = Saved();
    const std::string reportsBefore = Reports();
    const uint64_t requests = alloc.Requests();

    Buffer b;
    BufferInit(&b);
    OutputSink sink;
    InitOutputSink(&sink, &sink, [](void*, uint8_t) {});
    uint32_t size = 0;
    char block[8];
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"ParseStringValue(text null)", [&] { return ParseStringValue(doc, nullptr); }},
        {"ParseBuffer(buffer null)", [&] { return ParseBuffer(doc, nullptr); }},
        {"ParseSource(source null)", [&] { return ParseSource(doc, nullptr); }},
        {"ParseFile(path null)", [&] { return ParseFile(doc, nullptr); }},
        {"SaveBuffer(buffer null)", [&] { return SaveBuffer(doc, nullptr); }},
        {"SaveSink(sink null)", [&] { return SaveSink(doc, nullptr); }},
        {"SaveString(size null)", [&] { return SaveString(doc, block, nullptr); }},
        {"SaveFile(path null)", [&] { return SaveFile(doc, nullptr); }},
        {"ParseStringValue(doc null)", [&] { return ParseStringValue(nullptr, "<p>x"); }},
        {"ParseFile(doc null)", [&] { return ParseFile(nullptr, "x.html"); }},
        {"ParseStdin(doc null)", [&] { return ParseStdin(nullptr); }},
        {"ParseBuffer(doc null)", [&] { return ParseBuffer(nullptr, &b); }},
        {"CleanAndRepair(doc null)", [&] { return CleanAndRepair(nullptr); }},
        {"RunDiagnostics(doc null)", [&] { return RunDiagnostics(nullptr); }},
        {"SaveBuffer(doc null)", [&] { return SaveBuffer(nullptr, &b); }},
        {"SaveString(doc null)", [&] { return SaveString(nullptr, block, &size); }},
        {"SaveSink(doc null)", [&] { return SaveSink(nullptr, &sink); }},
        {"SaveStdout(doc null)", [&] { return SaveStdout(nullptr); }},
        {"SaveFile(doc null)", [&] { return SaveFile(nullptr, "x.html"); }},
        {"SetErrorBuffer(doc null)", [&] { return SetErrorBuffer(nullptr, &b); }},
        {"SetErrorBuffer(buffer null)", [&] { return SetErrorBuffer(doc, nullptr); }},
        {"SetErrorSink(sink null)", [&] { return SetErrorSink(doc, nullptr); }},
        {"SetCharEncoding(doc null)", [&] { return SetCharEncoding(nullptr, "utf8"); }},
        {"Status(doc null)", [&] { return Status(nullptr); }},
        {"LoadConfig(doc null)", [&] { return LoadConfig(nullptr, "x.cfg"); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        EXPECT_EQ(call.second(), -22);
    }
    EXPECT_EQ(SetErrorFile(nullptr, "x.txt"), nullptr);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(alloc.Requests(), requests) << "a refused call allocated";
    EXPECT_EQ(Reports(), reportsBefore);
    EXPECT_EQ(WarningCount(doc), 1);
    EXPECT_EQ(ErrorCount(doc), 0);
    EXPECT_EQ(GetBody(doc), body);  // the tree of the last parse is still there
    EXPECT_EQ(Saved(), before);
}

TEST_F(Pipeline, UnknownEncodingNamesAreConfigReports) {
    struct Case {
        int (*set)(Document*, const char*);
        const char* optionName;
    };
    const Case cases[] = {{SetCharEncoding, "char-encoding"},
                          {SetInCharEncoding, "in-char-encoding"},
                          {SetOutCharEncoding, "out-char-encoding"}};
    int32_t configReports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optionName);
        BufferClear(&reports);
        EXPECT_EQ(c.set(doc, "klingon"), -22);
        EXPECT_EQ(Reports(), std::string("Config: missing or malformed argument for option: ") + c.optionName + "\n");
        EXPECT_EQ(ConfigErrorCount(doc), ++configReports);
        EXPECT_EQ(c.set(doc, "latin1"), 0);
    }
    EXPECT_EQ(GetOptionInt(doc, OptInputEncoding), static_cast<uintptr_t>(EncLatin1));
    EXPECT_EQ(GetOptionInt(doc, OptOutputEncoding), static_cast<uintptr_t>(EncLatin1));
    EXPECT_EQ(Status(doc), 0);  // Config reports do not count
}

// ---- Report redirection -----------------------------------------------------------------

// Each redirection replaces the report stream: the earlier target hears no
// more, and the new stream takes the output encoding and newline style in
// force when it is made.
TEST_F(Pipeline, ReportsGoToTheLatestTargetInItsNewlineStyle) {
    Buffer second;
    BufferInit(&second);
    SetOptionByKeyText(doc, "newline", "CRLF");
    ASSERT_EQ(SetErrorBuffer(doc, &second), 0);
    ASSERT_EQ(ParseStringValue(doc, kWarningPage), 1);
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(Text(second), "line 1 column 1 - Warning: missing <!DOCTYPE> declaration\r\n");

    const std::string heard = Text(second);
    std::string sunk;
    OutputSink sink;
    InitOutputSink(&sink, &sunk, [](void* d, uint8_t b) { static_cast<std::string*>(d)->push_back(static_cast<char>(b)); });
    SetOptionByKeyText(doc, "newline", "LF");
    ASSERT_EQ(SetErrorSink(doc, &sink), 0);
    ASSERT_EQ(ParseStringValue(doc, kWarningPage), 1);
    EXPECT_EQ(sunk, "line 1 column 1 - Warning: missing <!DOCTYPE> declaration\n");
    EXPECT_EQ(Text(second), heard);  // nothing more after the switch
    BufferFree(&second);
}

// ---- Missing files --------------------------------------------------------------------

TEST_F(Pipeline, MissingFileIsReportedCountedAndRefused) {
    const std::string path = Temp("does-not-exist.html");
    EXPECT_EQ(ParseFile(doc, path.c_str()), -2);
    EXPECT_EQ(ErrorCount(doc), 1);
    EXPECT_EQ(Status(doc), 2);
    EXPECT_EQ(Reports(), "Error: Can't open \"" + path + "\"\n\n");

    BufferClear(&reports);
    const std::string unwritable = Temp("no-such-dir") + "/out.html";
    EXPECT_EQ(SaveFile(doc, unwritable.c_str()), -2);
    EXPECT_EQ(ErrorCount(doc), 2);
    EXPECT_EQ(Reports(), "Error: Can't open \"" + unwritable + "\"\n\n");
}

// ---- The byte-order mark ---------------------------------------------------------------

TEST_F(Pipeline, ByteOrderMarkSwitchesTheInputEncodingUntilTheSave) {
    SetOptionByKeyText(doc, "input-encoding", "latin1");
    const std::string page = std::string("\xef\xbb\xbf") + kCleanPage;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BufferClear(&reports);
        // The switch is a warning of this parse, and it counts.
        EXPECT_EQ(ParseStringValue(doc, page.c_str()), 1);
        EXPECT_EQ(WarningCount(doc), 1);
        EXPECT_EQ(Reports(),
                  "line 1 column 1 - Warning: specified input encoding (iso-8859-1) does not match actual "
                  "input encoding (utf-8)\n");
        EXPECT_EQ(GetOptionInt(doc, OptInputEncoding), static_cast<uintptr_t>(EncUtf8));
        int status = -100;
        std::string out = Saved(&status);
        EXPECT_EQ(status, 1);
        // Read as UTF-8, written as UTF-8: the letter survives whole.
        EXPECT_NE(out.find("caf\xc3\xa9"), std::string::npos) << out;
        EXPECT_EQ(GetOptionInt(doc, OptInputEncoding), static_cast<uintptr_t>(EncLatin1));
    }
}

// Every way out of a save gives back the options of before the parse, here
// the input encoding that a byte-order mark changed.
TEST_F(Pipeline, EveryPathOutOfASaveRestoresTheOptions) {
    const std::string page = std::string("\xef\xbb\xbf") + kErrorPage;
    struct Case {
        const char* name;
        const char* option;  // set before the parse, "" for none
        std::function<int(Document*, const std::string&)> save;
        int status;
    };
    const std::vector<Case> cases = {
        {"buffer", "", [](Document* d, const std::string&) {
             Buffer b;
             BufferInit(&b);
             int s = SaveBuffer(d, &b);
             BufferFree(&b);
             return s;
         }, 2},
        {"block too small", "force-output", [](Document* d, const std::string&) {
             char block[4];
             uint32_t size = sizeof block;
             return SaveString(d, block, &size);
         }, -12},
        {"sink", "", [](Document* d, const std::string&) {
             OutputSink sink;
             InitOutputSink(&sink, &sink, [](void*, uint8_t) {});
             return SaveSink(d, &sink);
         }, 2},
        {"file", "", [](Document* d, const std::string& path) { return SaveFile(d, path.c_str()); }, 2},
        {"file refused by write-back", "write-back",
         [](Document* d, const std::string& path) { return SaveFile(d, path.c_str()); }, 2},
        {"file that cannot be opened", "", [](Document* d, const std::string& path) {
             return SaveFile(d, (path + ".missing-dir/x.html").c_str());
         }, -2},
        {"standard output, no markup", "markup-off", [](Document* d, const std::string&) { return SaveStdout(d); }, 2},
    };
    const std::string path = Temp("restore.html");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document* d = NewDocument();
        SetOptionByKeyText(d, "input-encoding", "latin1");
        if (std::string(c.option) == "markup-off")
            SetOptionBool(d, OptMarkup, false);
        else if (*c.option)
            SetOptionByKeyText(d, c.option, "yes");
        SetErrorSink(d, [] {
            static OutputSink quiet;
            InitOutputSink(&quiet, &quiet, [](void*, uint8_t) {});
            return &quiet;
        }());
        ASSERT_EQ(ParseStringValue(d, page.c_str()), 2);
        ASSERT_EQ(GetOptionInt(d, OptInputEncoding), static_cast<uintptr_t>(EncUtf8));
        EXPECT_EQ(c.save(d, path), c.status);
        EXPECT_EQ(GetOptionInt(d, OptInputEncoding), static_cast<uintptr_t>(EncLatin1));
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

// Before the first parse there is no snapshot for a save to give back: the
// options the application set stay as they are, and the parse and save
// after it use them.
TEST_F(Pipeline, ASaveBeforeTheFirstParseKeepsTheOptions) {
    ASSERT_TRUE(SetOptionInt(doc, OptWrap, 40));
    EXPECT_EQ(Saved(), "\n");
    EXPECT_EQ(GetOptionInt(doc, OptWrap), 40u);
    EXPECT_TRUE(GetOptionBool(doc, OptMarkup));
    EXPECT_EQ(GetOptionInt(doc, OptOutputEncoding), static_cast<uintptr_t>(EncUtf8));

    ASSERT_EQ(ParseStringValue(doc, kCleanPage), 0);
    const std::string out = Saved();
    EXPECT_NE(out.find("<p>caf\xc3\xa9</p>\n"), std::string::npos) << out;
    EXPECT_EQ(GetOptionInt(doc, OptWrap), 40u);
}

TEST_F(Pipeline, ASnapshotTakenBeforeTheFirstParseIsWhatASaveRestores) {
    // Restoring before any snapshot keeps the options as they stand.
    ASSERT_TRUE(SetOptionInt(doc, OptWrap, 50));
    EXPECT_TRUE(RestoreOptionsFromSnapshot(doc));
    EXPECT_EQ(GetOptionInt(doc, OptWrap), 50u);
    // The application's own snapshot is what a save gives back.
    EXPECT_TRUE(SnapshotOptions(doc));
    ASSERT_TRUE(SetOptionInt(doc, OptWrap, 30));
    EXPECT_EQ(Saved(), "\n");
    EXPECT_EQ(GetOptionInt(doc, OptWrap), 50u);
}

// ---- Output encodings ------------------------------------------------------------------

// A character the output encoding has no byte for is written as a
// reference; one it has is written as its byte. The single-byte code pages
// included: nothing reaches the output stream that it would have to drop or
// write as another character.
TEST_F(Pipeline, CharactersOutsideTheOutputEncodingBecomeReferences) {
    struct Case {
        const char* encoding;
        const char* text;      // UTF-8
        const char* expected;  // the bytes written
    };
    const Case cases[] = {
        {"latin1", "\xc3\xa9", "\xe9"},
        {"latin1", "\xce\xb1", "&#945;"},
        {"latin1", "\xe2\x82\xac", "&#8364;"},  // no entity name in HTML 3.2
        {"ascii", "\xc3\xa9", "&eacute;"},
        {"latin0", "\xe2\x82\xac", "\xa4"},
        {"latin0", "\xc2\xa4", "&#164;"},  // its byte now stands for the euro sign
        {"latin0", "\xc2\xbd", "&#189;"},
        {"latin0", "\xc3\xa9", "\xe9"},
        {"latin0", "\xce\xb1", "&#945;"},
        {"win1252", "\xe2\x82\xac", "\x80"},
        {"win1252", "\xe2\x80\x9c", "\x93"},
        {"win1252", "\xc3\xa9", "\xe9"},
        {"win1252", "\xe6\x97\xa5", "&#26085;"},
        {"mac", "\xc3\xa9", "\x8e"},
        {"mac", "\xc2\xa6", "&#166;"},
        {"mac", "\xce\xb1", "&#945;"},
        {"ibm858", "\xc3\xa9", "\x82"},
        {"ibm858", "\xe2\x82\xac", "\xd5"},
        {"ibm858", "\xe2\x80\x94", "&#8212;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        ASSERT_TRUE(SetOptionByKeyText(doc, "output-encoding", c.encoding));
        SetOptionByKeyText(doc, "show-body-only", "yes");
        ParseStringValue(doc, (std::string("<p>") + c.text + "</p>").c_str());
        EXPECT_EQ(Saved(), std::string("<p>") + c.expected + "</p>\n\n");
    }
}

// XHTML and XML output use entity names only under a DOCTYPE whose DTD
// declares them; without one (no version fits, or XML output) a name would
// be an undeclared entity, so the reference is numeric.
TEST_F(Pipeline, EntityNamesOnlyWhereTheOutputDeclaresThem) {
    struct Case {
        const char* option;    // set to "yes"
        const char* encoding;  // output encoding
        const char* page;
        const char* expected;  // found in the output
    };
    const char* const plain = "<title>t</title><p>a&nbsp;b caf\xc3\xa9</p>";
    const char* const proprietary = "<title>t</title><p><span href=\"x\">a&nbsp;b caf\xc3\xa9</span></p>";
    const Case cases[] = {
        {"output-xhtml", "ascii", plain, "a&nbsp;b caf&eacute;"},
        {"output-xhtml", "ascii", proprietary, "a&#160;b caf&#233;"},
        {"output-xml", "ascii", plain, "a&#160;b caf&#233;"},
        {"output-xml", "utf8", plain, "a&#160;b caf\xc3\xa9"},
        {"output-html", "ascii", proprietary, "a&nbsp;b caf&#233;"},  // no version: no names for letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.encoding + " " + c.page);
        Document* d = NewDocument();
        SetOptionByKeyText(d, "char-encoding", "utf8");
        SetOptionByKeyText(d, "output-encoding", c.encoding);
        SetOptionByKeyText(d, c.option, "yes");
        SetErrorSink(d, [] {
            static OutputSink quiet;
            InitOutputSink(&quiet, &quiet, [](void*, uint8_t) {});
            return &quiet;
        }());
        ParseStringValue(d, c.page);
        CleanAndRepair(d);
        Buffer out;
        BufferInit(&out);
        SaveBuffer(d, &out);
        const std::string text = Text(out);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        BufferFree(&out);
        ReleaseDocument(d);
        ForgetDocument(d);
    }
}

// An HTML DOCTYPE without a system identifier, kept for XML output, gets an
// empty system literal: XML allows a public identifier only with one.
TEST_F(Pipeline, XmlOutputOfAnHtmlDoctypeStaysWellFormed) {
    const char* const page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<title>t</title><p>x</p>";
    const std::pair<const char*, const char*> cases[] = {
        {"output-xml", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\" \"\">\n"},
        {"output-html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"},
    };
    for (const auto& [option, doctype] : cases) {
        SCOPED_TRACE(option);
        SetOptionByKeyText(doc, "output-xml", "no");
        SetOptionByKeyText(doc, "output-html", "no");
        SetOptionByKeyText(doc, option, "yes");
        ParseStringValue(doc, page);
        CleanAndRepair(doc);
        const std::string out = Saved();
        EXPECT_EQ(out.substr(0, std::strlen(doctype)), doctype);
    }
}

// An empty-element tag of an element that has content comes out closed: a
// start tag alone would take in what follows when the output is read again.
TEST_F(Pipeline, EmptyElementTagOfAContainerComesOutClosed) {
    const char* const page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<title>t</title><h3><a name=\"x\"/>Title</h3>";
    const std::pair<const char*, const char*> cases[] = {
        {"output-html", "\"></a>Title</h3>"},
        {"output-xhtml", "\"></a>Title</h3>"},
        {"output-xml", "\" />Title</h3>"},
    };
    for (const auto& [option, expected] : cases) {
        SCOPED_TRACE(option);
        for (const char* o : {"output-html", "output-xhtml", "output-xml"}) SetOptionByKeyText(doc, o, "no");
        SetOptionByKeyText(doc, option, "yes");
        ParseStringValue(doc, page);
        CleanAndRepair(doc);
        const std::string first = Saved();
        EXPECT_NE(first.find(expected), std::string::npos) << first;
        if (std::string(option) == "output-html") {
            ParseStringValue(doc, first.c_str());
            CleanAndRepair(doc);
            EXPECT_EQ(Saved(), first);  // reading it again changes nothing
        }
    }
}

// With "browser-raw-text" a script's text is written as read, so that the
// page written out ends each script where a browser ended it in the page
// read, and the markup after the script stays markup: read again, the
// output comes out the same. ("<!--<script>" opens the run in which a
// "</script>" does not end the script, and one written "<\\/script>" there
// would no longer close that run.)
TEST_F(Pipeline, ScriptsEndWhereTheyEndedInThePageRead) {
    const char* const pages[] = {
        "<title>t</title><script>var a = '<!--<script>';\ndocument.write('</script>');\n</script><p>after</p>",
        "<title>t</title><script><!-- x = '</script>' --></script><p>after</p>",
        "<title>t</title><script>s = '</p>'; t = '</script>';</script><p>after</p>",
    };
    SetOptionByKeyText(doc, "browser-raw-text", "yes");
    SetOptionByKeyText(doc, "doctype", "keep");  // the DOCTYPE the first pass gives stays
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        ParseStringValue(doc, page);
        CleanAndRepair(doc);
        const std::string first = Saved();
        EXPECT_EQ(first.find("<\\/"), std::string::npos) << first;
        EXPECT_NE(first.find("<p>after</p>"), std::string::npos) << first;
        ParseStringValue(doc, first.c_str());
        CleanAndRepair(doc);
        EXPECT_EQ(Saved(), first);
    }
}

// With "keep-inline-spaces" the text of every inline element, preformatted
// block and script is the text that was read: a space at an element's edge
// stays inside it, a line end after a start tag stays white space, and a
// line is broken only at white space. Each page is read with the option off
// too, which keeps the library's moves; read again, the output is the same.
TEST_F(Pipeline, InlineSpacesStayWhereTheyWereRead) {
    struct Case {
        const char* html5;
        const char* page;
        const char* kept;     // in the output with keep-inline-spaces
        const char* library;  // in the output without it
    };
    const Case cases[] = {
        {"no", "<p>see <a href=\"x\">this </a>now", "see <a href=\"x\">this </a>now", "see <a href=\"x\">this</a> now"},
        {"no", "<p>a<b> bold</b>c", "a<b> bold</b>c", "a <b>bold</b>c"},
        {"no", "<p><em>two </em><em>three</em>", "<em>two </em><em>three</em>", "<em>two</em> <em>three</em>"},
        // A line end after an inline start tag keeps the words apart, before
        // markup too.
        {"no", "<p>x<span>\n</span>y", "x<span> </span>y", "<p>xy</p>"},
        {"no", "<p>a<b>\n<i>x</i></b>c", "a<b> <i>x</i></b>c", "a<b><i>x</i></b>c"},
        // Spaces at an inline element's edge stay where a block begins and
        // ends too; at the block's own edge they still go.
        {"no", "<p> <b> x </b> </p>", "<p><b> x </b></p>", "<p><b>x</b></p>"},
        // An a holding blocks starts in running text, and so does text after
        // an inline element that a list holds between its items.
        {"yes", "<div>x<a href=\"x\"> y</a></div>", "x<a href=\"x\"> y</a>", "x<a href=\"x\">y</a>"},
        {"yes", "<ul><li>x</li>The <b>A</b> and more", "<b>A</b> and more", "<b>A</b>and more"},
        // The line end after a comment at an inline element's end is its text.
        {"no", "<p>x <b>y<!-- c -->\n</b>z", "<b>y<!-- c -->\n</b>z", "<b>y<!-- c --></b>z"},
        // Preformatted text: a no-break space, the line end after a br, and
        // no line end added before the end tag.
        {"no", "<pre>a&nbsp;b<br>\nc</pre>", "<pre>\na&nbsp;b<br>\nc</pre>", "<pre>\na b<br>c\n</pre>"},
        // Script text follows its start tag and ends at its end tag.
        {"no", "<p>x<script>f()</script>y", "\">f()</script>y", "\">\nf()\n</script>y"},
        // No line end between a start tag and the word it touches.
        {"no", "<p>word <a href=\"#index-display_002dshell_002dversion-_0028C_002dx-C_002dv_0029xxx\">display</a>",
         "\">display</a>", "\">\ndisplay</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SetOptionByKeyText(doc, "show-body-only", "yes");
        SetOptionByKeyText(doc, "html5", c.html5);
        SetOptionByKeyText(doc, "keep-inline-spaces", "no");
        ParseStringValue(doc, c.page);
        CleanAndRepair(doc);
        const std::string library = Saved();
        EXPECT_NE(library.find(c.library), std::string::npos) << library;
        SetOptionByKeyText(doc, "keep-inline-spaces", "yes");
        ParseStringValue(doc, c.page);
        CleanAndRepair(doc);
        const std::string first = Saved();
        EXPECT_NE(first.find(c.kept), std::string::npos) << first;
        ParseStringValue(doc, first.c_str());
        CleanAndRepair(doc);
        EXPECT_EQ(Saved(), first);
    }
}

// ---- Body-only output -------------------------------------------------------------------

TEST_F(Pipeline, BodyOnlyFollowsTheInputsBodyTag) {
    struct Case {
        const char* showBodyOnly;
        const char* page;
        bool wholeDocument;
    };
    const char* const implied = "<title>t</title><p>x</p>";
    const char* const written = "<html><head><title>t</title></head><body><p>x</p></body></html>";
    const Case cases[] = {
        {"auto", implied, false}, {"auto", written, true}, {"yes", written, false},
        {"yes", implied, false},  {"no", implied, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.showBodyOnly) + " " + c.page);
        ASSERT_TRUE(SetOptionByKeyText(doc, "show-body-only", c.showBodyOnly));
        ParseStringValue(doc, c.page);
        std::string out = Saved();
        if (c.wholeDocument) {
            EXPECT_NE(out.find("<html>"), std::string::npos) << out;
            EXPECT_NE(out.find("<body>\n<p>x</p>\n</body>"), std::string::npos) << out;
        } else {
            // The block's own line end, then the save's closing one.
            EXPECT_EQ(out, "<p>x</p>\n\n");
        }
    }
}

// ---- A second parse -----------------------------------------------------------------------

TEST_F(Pipeline, SecondParseLeavesNothingOfTheFirst) {
    const char* const first =
        "<title>one</title><p><a name=\"here\">a</a> <a name=\"there\">b</a><b><i>open inline</p>"
        "<table><tr><td>cell</table><!-- a comment -->";
    const char* const second = "<title>two</title>\n\n<p><a name=\"here\">again</a></p>";

    // The second page alone, on a Document of its own.
    Document* fresh = NewDocument();
    Buffer freshReports;
    BufferInit(&freshReports);
    SetOptionByKeyText(fresh, "newline", "LF");
    SetOptionByKeyText(fresh, "char-encoding", "utf8");
    SetErrorBuffer(fresh, &freshReports);
    const int freshStatus = ParseStringValue(fresh, second);

    ParseStringValue(doc, first);
    BufferClear(&reports);
    EXPECT_EQ(ParseStringValue(doc, second), freshStatus);
    // Tree, lexer and anchors of a page are gone with the next parse: going
    // through both pages again holds no more blocks (the tag lookup cache
    // is the Document's and stays).
    const size_t held = alloc.LiveBlocks();
    ParseStringValue(doc, first);
    BufferClear(&reports);
    ParseStringValue(doc, second);
    EXPECT_EQ(alloc.LiveBlocks(), held);
    // The same reports: positions from line 1 again, no anchor "already
    // defined" by the first page.
    EXPECT_EQ(Reports(), Text(freshReports));
    EXPECT_EQ(Reports().find("already defined"), std::string::npos) << Reports();

    Buffer freshOut;
    BufferInit(&freshOut);
    SaveBuffer(fresh, &freshOut);
    const std::string out = Saved();
    EXPECT_EQ(out, Text(freshOut));
    EXPECT_EQ(out.find("one"), std::string::npos) << out;
    BufferFree(&freshOut);
    ReleaseDocument(fresh);
    ForgetDocument(fresh);
    BufferFree(&freshReports);
}

// ---- Files and the standard streams ----------------------------------------------------

// A device is written in place, and a write it refuses is reported with the
// path and the system's reason, counted as an error and answered -5.
TEST_F(Pipeline, SaveFileThatCannotWriteSaysWhy) {
    struct stat st;
    if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(ParseStringValue(doc, kCleanPage), 0);
    BufferClear(&reports);
    EXPECT_EQ(SaveFile(doc, "/dev/full"), -5);
    EXPECT_EQ(ErrorCount(doc), 1);
    EXPECT_EQ(Reports(), "Error: can't write \"/dev/full\": No space left on device\n");
}

TEST_F(Pipeline, SaveFileClosesItsFileOnce) {
    ASSERT_EQ(ParseStringValue(doc, kCleanPage), 0);
    const std::string expected = Saved();
    const std::string path = Temp("once.html");
    StartCountingCloses();
    EXPECT_EQ(SaveFile(doc, path.c_str()), 0);
    EXPECT_EQ(fcloseCalls, 1);
    EXPECT_EQ(fcloseRepeated, 0);
    EXPECT_EQ(ReadWhole(path), expected);  // complete on disk once SaveFile returns

    // Nothing is opened, so nothing is closed, when write-back refuses.
    ASSERT_EQ(ParseStringValue(doc, kErrorPage), 2);
    SetOptionBool(doc, OptWriteBack, true);
    StartCountingCloses();
    EXPECT_EQ(SaveFile(doc, path.c_str()), 2);
    EXPECT_EQ(fcloseCalls, 0);

    // A report file belongs to the Document's report stream: closed once,
    // when the Document goes.
    const std::string reportPath = Temp("reports.txt");
    Document* d = NewDocument();
    ASSERT_NE(SetErrorFile(d, reportPath.c_str()), nullptr);
    ParseStringValue(d, kWarningPage);
    StartCountingCloses();
    ReleaseDocument(d);
    ForgetDocument(d);
    EXPECT_EQ(fcloseCalls, 1);
    EXPECT_EQ(fcloseRepeated, 0);
    EXPECT_NE(ReadWhole(reportPath).find("missing <!DOCTYPE>"), std::string::npos);
}

TEST_F(Pipeline, SaveStdoutWritesTheDocumentAndLeavesStandardOutputOpen) {
    ASSERT_EQ(ParseStringValue(doc, kWarningPage), 1);
    const std::string expected = Saved();
    const std::string path = Temp("stdout.txt");
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 1);
    close(fd);
    StartCountingCloses();
    const int first = SaveStdout(doc);
    const int second = SaveStdout(doc);
    const int closes = fcloseCalls, stdoutCloses = fcloseOfStdout;
    std::fputs("still open\n", stdout);
    const bool failed = std::ferror(stdout) != 0;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(stdoutCloses, 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadWhole(path), expected + expected + "still open\n");
}

// ---- "keep-time" ------------------------------------------------------------------------

TEST_F(Pipeline, KeepTimeGivesTheSavedFileTheTimesOfTheInput) {
    const std::string path = Temp("keep.html");
    const std::string other = Temp("keep-other.html");
    const time_t accessed = 1000000000, modified = 1100000000;
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep-time" : "no keep-time");
        WriteWhole(path, kWarningPage);
        struct timespec times[2] = {{accessed, 0}, {modified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        SetOptionBool(doc, OptKeepTime, keep);
        ASSERT_EQ(ParseFile(doc, path.c_str()), 1);
        ASSERT_EQ(SaveFile(doc, path.c_str()), 1);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime == modified, keep);
        if (keep) {
            EXPECT_EQ(st.st_atime, accessed);
        }
        EXPECT_NE(ReadWhole(path).find("<body>\n<p>x</p>"), std::string::npos) << ReadWhole(path);  // rewritten
        // The times are given once: a second save is a new file.
        ASSERT_EQ(SaveFile(doc, other.c_str()), 1);
        ASSERT_EQ(stat(other.c_str(), &st), 0);
        EXPECT_NE(st.st_mtime, modified);
    }
}

}  // namespace
