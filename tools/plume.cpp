// plume: repair HTML, XHTML or XML files from the command line.
//
//   plume [options] [file ...]
//
// Each file (standard input when there is none, or for "-") is parsed,
// cleaned and repaired, diagnosed and written to standard output (or to the
// file named by -o, or back in place with --modify). Reports go to standard
// error. Every library option is available as --KEY VALUE (or --KEY=VALUE).
// Unlike the library, plume reads and writes UTF-8, writes LF line ends and
// reads pages as HTML5 unless they declare an older version (--html5 auto),
// unless told otherwise.
//
// Exit status: the highest library status over all files (0 clean, 1
// warnings, 2 errors); 2 also for errors of use and for files that could not
// be processed.
#include <plume/plume.h>
#include <plume/repair.h>

#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace plume;

namespace {

constexpr const char* kProgram = "plume";

struct OptionSetting {
    std::string key;
    std::string value;
};

struct CommandLine {
    std::vector<OptionSetting> settings;  // in command-line order
    std::vector<std::string> configFiles;
    std::vector<std::string> files;
    std::string outputPath;  // -o, --output-file, or "output-file" in a configuration file
    std::string errorPath;   // --error-file, or "error-file" in a configuration file
    bool modify = false;
    bool showConfig = false;
    bool jsonReports = false;  // --report-format json
    uint32_t traceFlags = 0;
    unsigned jobs = 1;  // --jobs: files repaired at once, each on a thread of its own
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", kProgram, message.c_str(), kProgram);
    return 2;
}

const char* TypeName(int type) {
    switch (type) {
        case 0: return "text";
        case 1: return "integer";
        case 2: return "boolean";
        default: return "?";
    }
}

// The option documentation is an HTML fragment; on a terminal its tags are
// dropped and its character references for the markup characters restored.
std::string PlainText(const char* html) {
    std::string out;
    if (!html) return out;
    bool inTag = false;
    for (const char* p = html; *p; ++p) {
        if (inTag) {
            if (*p == '>') inTag = false;
            continue;
        }
        if (*p == '<') {
            // A line break in the fragment stays a break in the text.
            if (std::strncmp(p, "<br", 3) == 0) out += '\n';
            inTag = true;
            continue;
        }
        if (*p == '&') {
            static const struct { const char* ref; char ch; } refs[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
            bool done = false;
            for (const auto& r : refs) {
                size_t n = std::strlen(r.ref);
                if (std::strncmp(p, r.ref, n) == 0) {
                    out += r.ch;
                    p += n - 1;
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        out += *p;
    }
    return out;
}

// Folds a text into lines of at most `width` columns, each indented.
void PrintWrapped(const std::string& text, const char* indent, size_t width) {
    size_t col = 0;
    size_t i = 0;
    std::fputs(indent, stdout);
    while (i < text.size()) {
        if (text[i] == '\n') {
            std::fputc('\n', stdout);
            std::fputs(indent, stdout);
            col = 0;
            ++i;
            continue;
        }
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n') ++j;
        size_t len = j - i;
        if (col > 0 && col + 1 + len > width) {
            std::fputc('\n', stdout);
            std::fputs(indent, stdout);
            col = 0;
        } else if (col > 0) {
            std::fputc(' ', stdout);
            ++col;
        }
        std::fwrite(text.data() + i, 1, len, stdout);
        col += len;
        i = j;
    }
    std::fputc('\n', stdout);
}

std::string DefaultText(const OptionDef* opt) {
    if (OptionType(opt) == 0) {
        const char* t = OptionDefaultText(opt);
        return t ? t : "(none)";
    }
    long v = OptionDefaultInt(opt);
    OptionIterator pick = FirstPick(opt);
    long index = 0;
    while (pick) {
        const char* word = NextPick(opt, &pick);
        if (!word) break;
        if (index == v) return word;
        ++index;
    }
    if (OptionType(opt) == 2) return v ? "yes" : "no";
    return std::to_string(v);
}

std::string PickList(const OptionDef* opt) {
    std::string words;
    OptionIterator pick = FirstPick(opt);
    while (pick) {
        const char* word = NextPick(opt, &pick);
        if (!word) break;
        if (!words.empty()) words += ", ";
        words += word;
    }
    return words;
}

void PrintOptionHelp(Document* doc, const OptionDef* opt, bool withRelated) {
    std::printf("  --%s  <%s>, default %s\n", OptionKey(opt), TypeName(OptionType(opt)),
                DefaultText(opt).c_str());
    std::string picks = PickList(opt);
    if (!picks.empty()) std::printf("      accepts: %s\n", picks.c_str());
    const char* doc_text = OptionDescription(doc, opt);
    if (doc_text) PrintWrapped(PlainText(doc_text), "      ", 72);
    if (withRelated) {
        OptionIterator rel = FirstRelatedOption(doc, opt);
        std::string list;
        while (rel) {
            const OptionDef* r = NextRelatedOption(doc, &rel);
            if (!r) break;
            if (!list.empty()) list += ", ";
            list += OptionKey(r);
        }
        if (!list.empty()) std::printf("      see also: %s\n", list.c_str());
    }
}

void PrintHelp() {
    std::printf(
        "Usage: %s [options] [file ...]\n"
        "Repairs each HTML, XHTML or XML file (standard input when none is given,\n"
        "or for \"-\") and writes the result to standard output; findings go to\n"
        "standard error.\n\n"
        "Command options:\n"
        "  -o FILE, --output FILE  write the result to FILE (one input only); the\n"
        "                          file is replaced only once the result is whole\n"
        "  --output-file FILE      the same as -o FILE\n"
        "  --error-file FILE       write the findings to FILE instead of standard error\n"
        "  --modify                write each result back to its input file; nothing\n"
        "                          is written while errors remain unless\n"
        "                          --force-output yes\n"
        "  --config FILE           read options from a configuration file (UTF-8); a\n"
        "                          bad option or value in it is an error of use\n"
        "  --show-config           write the configuration in force and exit\n"
        "  --help-option KEY       describe one option and its related options\n"
        "  --report-format FORMAT  text (the default): one line per finding and the\n"
        "                          counts; json: one JSON object per finding and line\n"
        "                          (file, line, column, level, code, message), then\n"
        "                          one with the file's counts and status\n"
        "  --jobs N, -j N          repair N files at once (0: one per core; default 1);\n"
        "                          outputs and reports come out in the order of the\n"
        "                          files, as with one; --modify writes each file as\n"
        "                          soon as it is repaired\n"
        "  --trace LIST            switch on diagnostic traces: tokens, mapped,\n"
        "                          utf8, word, word2003 or all (comma separated);\n"
        "                          traces repair one file at a time\n"
        "  --help, -h              this text\n"
        "  --version               the library's release date\n\n"
        "Library options (--KEY VALUE or --KEY=VALUE). plume's own defaults differ\n"
        "from the library's in eleven places: --char-encoding utf8, --newline LF,\n"
        "--input-encoding auto (each page is read in the encoding its byte-order\n"
        "mark, meta element or XML declaration names, else as UTF-8 when its\n"
        "bytes are valid UTF-8 and windows-1252 when not; an explicit\n"
        "--input-encoding or --char-encoding wins), --html5 auto (pages are\n"
        "read as HTML5 unless they are XML or declare an older HTML or XHTML\n"
        "version; --html5 no gives the library's behaviour), and, so that a\n"
        "browser draws the page as it drew the input, --doctype keep,\n"
        "--browser-raw-text yes, --keep-tabs yes, --keep-drawn-empty yes,\n"
        "--browser-tree yes (the tree is repaired as browsers build it from the\n"
        "page, whatever its version), --repeated-attributes keep-first (of\n"
        "two attributes of one name, the first counts, as in a browser) and\n"
        "--keep-inline-spaces yes (a space at an inline element's edge stays\n"
        "inside it, and lines break only at white space of the text).\n\n",
        kProgram);
    Document* doc = CreateDocument();
    OptionIterator it = FirstOption(doc);
    while (it) {
        const OptionDef* opt = NextOption(doc, &it);
        if (!opt) break;
        if (OptionIsReadOnly(opt)) continue;
        PrintOptionHelp(doc, opt, false);
    }
    ReleaseDocument(doc);
}

bool ParseTraceList(const std::string& list, uint32_t* flags) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string word = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                         : comma - start);
        if (word == "tokens") *flags |= TraceTokens;
        else if (word == "mapped") *flags |= TraceMappedBytes;
        else if (word == "utf8") *flags |= TraceUtf8;
        else if (word == "word") *flags |= TraceWordTree;
        else if (word == "word2003") *flags |= TraceWord2003;
        else if (word == "all") *flags |= TraceAll;
        else if (word == "none") *flags = 0;
        else return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// Where the findings of every file go: standard error, or the file named by
// --error-file, opened once so that each file's findings follow the last's.
FILE* gReports = stderr;

void DiscardByte(void* /*data*/, unsigned char /*byte*/) {}
void WriteStdoutByte(void* /*data*/, unsigned char byte) { putc_unlocked(byte, stdout); }

// ---- Where a file's reports and output go ---------------------------------------------
// With one job they go straight to standard error and standard output. With
// --jobs each worker collects them for the file it repairs, and the main
// thread writes them out in the order of the files on the command line.
struct FileCapture {
    FILE* reports = nullptr;   // the file's reports, in memory
    FILE* output = nullptr;    // its output, when that goes to standard output
    long reportsBeforeSave = -1;  // how much of the reports came before the output
};
thread_local FileCapture* tl_capture = nullptr;

FILE* ReportFile() { return tl_capture ? tl_capture->reports : gReports; }

// The repaired page on standard output, or into the worker's capture; the
// reports written so far come before it, as the flushes of SaveStdout keep
// them when nothing is captured.
int SaveToStandardOutput(Document* doc) {
    if (!tl_capture) return SaveStdout(doc);
    std::fflush(tl_capture->reports);
    tl_capture->reportsBeforeSave = std::ftell(tl_capture->reports);
    OutputSink sink{};
    InitFileSink(&sink, tl_capture->output);
    return SaveSink(doc, &sink);
}

// ---- Reports as JSON Lines ----------------------------------------------------------
// With --report-format json each finding is one object on a line of its own
// on standard error, and each file ends with an object of its counts; the
// free texts of the text reports (counts line, notices) are left out.

// A JSON string of the bytes: UTF-8 passes as it is, the quote, the backslash
// and the control characters are escaped, and a byte that begins no valid
// UTF-8 sequence becomes U+FFFD, so the line stays valid JSON whatever the
// page held.
void AppendJsonString(std::string* out, const char* text, size_t length) {
    static const char hex[] = "0123456789abcdef";
    out->push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            switch (c) {
                case '"': *out += "\\\""; break;
                case '\\': *out += "\\\\"; break;
                case '\n': *out += "\\n"; break;
                case '\r': *out += "\\r"; break;
                case '\t': *out += "\\t"; break;
                case '\b': *out += "\\b"; break;
                case '\f': *out += "\\f"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        *out += "\\u00";
                        out->push_back(hex[c >> 4]);
                        out->push_back(hex[c & 0xf]);
                    } else {
                        out->push_back(static_cast<char>(c));
                    }
            }
            ++p;
            continue;
        }
        // The length of a well-formed sequence starting here, 0 for none
        // (no overlong forms, no surrogates, nothing beyond U+10FFFF).
        size_t n = 0;
        if (c >= 0xc2 && c <= 0xdf) n = 2;
        else if (c >= 0xe0 && c <= 0xef) n = 3;
        else if (c >= 0xf0 && c <= 0xf4) n = 4;
        if (n > 0 && static_cast<size_t>(end - p) >= n) {
            const unsigned char c1 = p[1];
            bool ok = (c1 & 0xc0) == 0x80;
            if (c == 0xe0) ok = ok && c1 >= 0xa0;
            if (c == 0xed) ok = ok && c1 < 0xa0;
            if (c == 0xf0) ok = ok && c1 >= 0x90;
            if (c == 0xf4) ok = ok && c1 < 0x90;
            for (size_t i = 2; i < n; ++i) ok = ok && (p[i] & 0xc0) == 0x80;
            if (ok) {
                out->append(reinterpret_cast<const char*>(p), n);
                p += n;
                continue;
            }
        }
        *out += "\xef\xbf\xbd";
        ++p;
    }
    out->push_back('"');
}

void AppendJsonString(std::string* out, const std::string& text) { AppendJsonString(out, text.data(), text.size()); }

// The file a Document's findings name ("-" for standard input).
struct ReportContext {
    std::string file;
};

void WriteJsonFinding(const std::string& file, uint32_t line, uint32_t column, const char* level, uint32_t code,
                      const char* message) {
    std::string json = "{\"file\":";
    AppendJsonString(&json, file);
    json += ",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) + ",\"level\":";
    AppendJsonString(&json, level, std::strlen(level));
    json += ",\"code\":" + std::to_string(code) + ",\"message\":";
    AppendJsonString(&json, message, std::strlen(message));
    json += "}\n";
    std::fwrite(json.data(), 1, json.size(), ReportFile());
}

bool JsonFinding(Document* doc, int32_t level, uint32_t line, uint32_t column, const char* message) {
    const auto* context = static_cast<const ReportContext*>(GetClientData(doc));
    WriteJsonFinding(context ? context->file : std::string(), line, column, LevelName(level), ReportCode(doc),
                     message ? message : "");
    return false;  // the object stands for the text line
}

// The last object of a file: its counts and its status.
void WriteJsonSummary(const std::string& file, Document* doc, int status) {
    std::string json = "{\"file\":";
    AppendJsonString(&json, file);
    json += ",\"summary\":{";
    if (doc) {
        json += "\"warnings\":" + std::to_string(WarningCount(doc)) + ",\"errors\":" +
                std::to_string(ErrorCount(doc)) + ",\"access\":" + std::to_string(AccessWarningCount(doc)) +
                ",\"config\":" + std::to_string(ConfigErrorCount(doc));
    }
    json += "},\"status\":" + std::to_string(status) + "}\n";
    std::fwrite(json.data(), 1, json.size(), ReportFile());
}

// A file that could not be processed: the text line, or in JSON a finding
// without position followed by the file's summary.
void FileProblem(const CommandLine& cl, const std::string& file, const char* what, Document* doc = nullptr) {
    if (cl.jsonReports) {
        WriteJsonFinding(file, 0, 0, "Error", 0, what);
        WriteJsonSummary(file, doc, 2);
        return;
    }
    std::fprintf(ReportFile(), "%s: %s: %s\n", kProgram, file == "-" ? "standard input" : file.c_str(), what);
}

// Applies plume's defaults, the configuration files and the command-line
// options, in that order, to a fresh Document. Returns false with a message on
// the first setting the library refuses.
bool Configure(Document* doc, const CommandLine& cl, std::string* problem, bool quiet,
               bool* configProblem = nullptr) {
    SetOptionByKeyText(doc, "char-encoding", "utf8");
    // Each page is read in the encoding it declares; an explicit
    // --char-encoding or --input-encoding (or a configuration file's) comes
    // later and wins.
    SetOptionByKeyText(doc, "input-encoding", "auto");
    SetOptionByKeyText(doc, "newline", "LF");
    SetOptionByKeyText(doc, "html5", "auto");
    // What a browser draws from the page stays as it was: the DOCTYPE that
    // picks its layout mode, the places where scripts end, the tabs of
    // preformatted text, the empty cells, items and controls it shows, and
    // the spaces at the edges of links and other inline elements.
    SetOptionByKeyText(doc, "doctype", "keep");
    SetOptionByKeyText(doc, "browser-raw-text", "yes");
    SetOptionByKeyText(doc, "keep-tabs", "yes");
    SetOptionByKeyText(doc, "keep-drawn-empty", "yes");
    SetOptionByKeyText(doc, "keep-inline-spaces", "yes");
    // The tree is repaired as browsers build it from the page, whatever
    // version the page declares.
    SetOptionByKeyText(doc, "browser-tree", "yes");
    // A browser takes the first of two attributes of one name and ignores
    // the second.
    SetOptionByKeyText(doc, "repeated-attributes", "keep-first");
    // Reports go to standard error in UTF-8 with LF line ends, like the output.
    static int sinkTag;
    OutputSink reportSink{};
    if (quiet || cl.jsonReports) InitOutputSink(&reportSink, &sinkTag, DiscardByte);
    else InitFileSink(&reportSink, ReportFile());
    SetErrorSink(doc, &reportSink);
    if (cl.jsonReports && !quiet) SetReportFilter(doc, JsonFinding);
    // Configuration files are read as UTF-8, as the command line is; a
    // value a file gets wrong is an error of use, as it is there, once the
    // rest is in force (--show-config still shows it).
    bool configOk = true;
    for (const auto& path : cl.configFiles) {
        int rc = LoadConfigEnc(doc, path.c_str(), "utf8");
        if (rc < 0) {
            *problem = "cannot read configuration file " + path;
            return false;
        }
        if (rc > 0 && configOk) {
            *problem = "bad option or value in configuration file " + path;
            if (configProblem) *configProblem = true;
            configOk = false;
        }
    }
    for (const auto& s : cl.settings) {
        if (!SetOptionByKeyText(doc, s.key.c_str(), s.value.c_str())) {
            *problem = "bad value for --" + s.key + ": \"" + s.value + "\"";
            return false;
        }
    }
    if (cl.modify) SetOptionByKeyText(doc, "write-back", "yes");
    return configOk;
}


// A byte source over a stream that cannot be mapped (a pipe, a terminal, a
// device such as /dev/stdin), read as it comes. Bytes given back are kept
// here, last in first out, since the C library promises room for one only.
struct StreamSource {
    FILE* file;
    std::vector<uint8_t> given;
    static int Get(void* data) {
        auto* self = static_cast<StreamSource*>(data);
        if (!self->given.empty()) {
            const uint8_t b = self->given.back();
            self->given.pop_back();
            return b;
        }
        const int c = std::getc(self->file);
        return c == EOF ? ByteEndOfStream : c;
    }
    static void Unget(void* data, uint8_t byte) { static_cast<StreamSource*>(data)->given.push_back(byte); }
    static bool AtEnd(void* data) {
        auto* self = static_cast<StreamSource*>(data);
        if (!self->given.empty()) return false;
        const int c = std::getc(self->file);
        if (c == EOF) return true;
        self->given.push_back(static_cast<uint8_t>(c));
        return false;
    }
};

// The library maps regular files; anything else that can be read (a pipe
// named on the command line, /dev/stdin, a shell's process substitution)
// is read as a stream instead.
int ParseStreamFile(Document* doc, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return ParseFile(doc, path.c_str());  // reports "Can't open" and answers -2
    StreamSource data{file, {}};
    InputSource source;
    InitInputSource(&source, &data, StreamSource::Get, StreamSource::Unget, StreamSource::AtEnd);
    const int status = ParseSource(doc, &source);
    std::fclose(file);
    return status;
}

int ProcessFile(const CommandLine& cl, const std::string& path) {
    const bool fromStdin = path.empty() || path == "-";
    bool regular = true;
    if (!fromStdin) {
        // Say plainly what a path is when it cannot be a document.
        struct stat st;
        if (stat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                FileProblem(cl, path, "is a directory");
                return 2;
            }
            regular = S_ISREG(st.st_mode);
            if (!regular && cl.modify) {
                FileProblem(cl, path, "not a regular file, cannot be written back");
                return 2;
            }
        }
    }
    Document* doc = CreateDocument();
    ReportContext context{fromStdin ? std::string("-") : path};
    SetClientData(doc, &context);
    std::string problem;
    if (!Configure(doc, cl, &problem, false)) {
        ReleaseDocument(doc);
        if (cl.jsonReports) {
            FileProblem(cl, context.file, problem.c_str());
        } else {
            std::fprintf(ReportFile(), "%s: %s\n", kProgram, problem.c_str());
        }
        return 2;
    }
    int status = fromStdin ? ParseStdin(doc) : regular ? ParseFile(doc, path.c_str()) : ParseStreamFile(doc, path);
    if (status >= 0) status = CleanAndRepair(doc);
    if (status >= 0) status = RunDiagnostics(doc);
    if (status >= 0) {
        if (cl.modify && !fromStdin) {
            status = SaveFile(doc, path.c_str());
        } else if (!cl.outputPath.empty()) {
            status = SaveFile(doc, cl.outputPath.c_str());
        } else {
            status = SaveToStandardOutput(doc);
        }
    }
    if (status < 0) {
        const char* what = status == -2    ? "cannot open file"
                           : status == -5  ? "could not be written whole (the file there is as it was)"
                           : status == -12 ? "out of memory or room"
                                           : "bad argument";
        FileProblem(cl, context.file, what, doc);
        ReleaseDocument(doc);
        return 2;
    }
    if (cl.jsonReports) WriteJsonSummary(context.file, doc, status);
    ReleaseDocument(doc);
    return status;
}

// ---- Several files at once ---------------------------------------------------------------
// Workers take the files in command-line order, each repairing its file with
// a Document of its own and collecting the file's reports and output; the
// main thread writes each file's share as soon as every file before it has
// been written, so that the streams carry exactly what one job writes.
class JobRunner {
public:
    JobRunner(const CommandLine& cl, unsigned jobs) : cl_(cl), jobs_(jobs), results_(cl.files.size()) {
        for (size_t i = 0; i < cl.files.size(); ++i) {
            if (IsStdin(cl.files[i])) results_[i].stdinTurn = stdinCount_++;
        }
    }

    int Run() {
        std::vector<std::thread> workers;
        workers.reserve(jobs_);
        for (unsigned i = 0; i < jobs_; ++i) workers.emplace_back([this] { Work(); });
        int worst = 0;
        for (size_t i = 0; i < results_.size(); ++i) {
            Result& r = results_[i];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                awaited_ = i;
                ready_.wait(lock, [&] { return r.done; });
            }
            // Reports, the page, then the reports that followed it, each
            // stream flushed between, as a single job leaves them.
            const size_t before = r.reportsBeforeSave < 0 ? r.reports.size
                                                           : static_cast<size_t>(r.reportsBeforeSave);
            std::fwrite(r.reports.bytes, 1, before, gReports);
            std::fflush(gReports);
            if (r.output.size != 0) {
                std::fwrite(r.output.bytes, 1, r.output.size, stdout);
                // A page that did not reach standard output whole is an
                // error, as SaveStdout reports it for one job.
                if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                    const int error = errno != 0 ? errno : EIO;
                    std::clearerr(stdout);
                    std::fprintf(gReports, "Error: can't write \"standard output\": %s\n", std::strerror(error));
                    r.status = 2;
                }
            }
            std::fwrite(r.reports.bytes + before, 1, r.reports.size - before, gReports);
            std::fflush(gReports);
            if (r.status > worst) worst = r.status;
            const size_t held = r.reports.size + r.output.size;
            r.reports.Free();
            r.output.Free();
            bool wake;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                written_ = i + 1;
                heldBytes_ -= held;
                wake = waitingWorkers_ > 0;
            }
            if (wake) room_.notify_all();
        }
        for (auto& w : workers) w.join();
        return worst;
    }

private:
    // A memory stream and, once it is closed, its contents.
    struct MemoryFile {
        char* bytes = nullptr;
        size_t size = 0;
        FILE* file = nullptr;
        bool Open() { return (file = open_memstream(&bytes, &size)) != nullptr; }
        void Close() {
            if (file) std::fclose(file);
            file = nullptr;
            if (!bytes) size = 0;
        }
        void Free() {
            std::free(bytes);
            bytes = nullptr;
            size = 0;
        }
    };

    struct Result {
        MemoryFile reports;
        MemoryFile output;
        long reportsBeforeSave = -1;
        int status = 0;
        size_t stdinTurn = 0;
        bool done = false;
    };

    static bool IsStdin(const std::string& path) { return path.empty() || path == "-"; }

    void Work() {
        for (;;) {
            size_t i;
            {
                // Collected pages wait for the ones before them: the workers
                // stay at most so many files, and so many bytes, ahead of
                // the writer (a large page holds up the writing while the
                // others go on with the small ones after it).
                std::unique_lock<std::mutex> lock(mutex_);
                const auto mayTake = [&] {
                    return next_ >= results_.size() || next_ == written_ ||
                           (next_ < written_ + kFilesAheadPerJob * jobs_ && heldBytes_ < kBytesAhead);
                };
                while (!mayTake()) {
                    ++waitingWorkers_;
                    room_.wait(lock);
                    --waitingWorkers_;
                }
                if (next_ >= results_.size()) return;
                i = next_++;
            }
            Result& r = results_[i];
            const std::string& path = cl_.files[i];
            // Standard input is read by the files that name it in their
            // order, the first taking all it holds, as one job reads it.
            if (IsStdin(path)) {
                std::unique_lock<std::mutex> lock(mutex_);
                stdinReady_.wait(lock, [&] { return stdinTurn_ == r.stdinTurn; });
            }
            MemoryFile& reports = r.reports;
            MemoryFile& output = r.output;
            const bool toStdout = !cl_.modify && cl_.outputPath.empty();
            int status = 2;
            if (reports.Open() && (!toStdout || output.Open())) {
                FileCapture capture{reports.file, output.file, -1};
                tl_capture = &capture;
                status = ProcessFile(cl_, path);
                tl_capture = nullptr;
                r.reportsBeforeSave = capture.reportsBeforeSave;
            } else {
                if (reports.file) std::fprintf(reports.file, "%s: %s: out of memory or room\n", kProgram,
                                               IsStdin(path) ? "standard input" : path.c_str());
            }
            reports.Close();
            output.Close();
            r.status = status;
            bool awaited;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                r.done = true;
                heldBytes_ += r.reports.size + r.output.size;
                awaited = awaited_ == i;
                if (IsStdin(path)) ++stdinTurn_;
            }
            // Only the file the writer waits for wakes it.
            if (awaited) ready_.notify_one();
            if (IsStdin(path)) stdinReady_.notify_all();
        }
    }

    static constexpr size_t kFilesAheadPerJob = 256;
    static constexpr size_t kBytesAhead = size_t{64} << 20;

    const CommandLine& cl_;
    const unsigned jobs_;
    std::vector<Result> results_;
    std::mutex mutex_;
    std::condition_variable ready_;       // a result is done
    std::condition_variable room_;        // a result was written
    std::condition_variable stdinReady_;  // standard input passed to the next file
    size_t next_ = 0;                     // next file to take
    size_t written_ = 0;                  // files written out
    size_t awaited_ = 0;                  // the file the writer waits for
    size_t heldBytes_ = 0;                // collected, not yet written
    size_t waitingWorkers_ = 0;           // workers waiting for room
    size_t stdinCount_ = 0;
    size_t stdinTurn_ = 0;
};

// "--jobs" values: a count, 0 for one per core.
bool ParseJobs(const std::string& text, unsigned* jobs) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned n = static_cast<unsigned>(std::stoul(text));
    if (n == 0) {
        n = std::thread::hardware_concurrency();
        if (n == 0) n = 1;
    }
    *jobs = std::min(n, 1024u);
    return true;
}

// The option table answers without a Document.
bool IsOptionKey(const std::string& key) { return OptionIdForKey(key.c_str()) < N_PLUME_OPTIONS; }

}  // namespace

// One process repairs file after file: memory a page gave back is kept for
// the next instead of being returned to the system and faulted in again
// (the C library would otherwise trim the heap and unmap large blocks after
// every page). The peak stays that of the largest page.
void KeepFreedMemoryForTheNextFile() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

int main(int argc, char** argv) {
    KeepFreedMemoryForTheNextFile();
    CommandLine cl;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            cl.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        auto value = [&](const std::string& name, std::string* out) -> bool {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            (void)name;
            return true;
        };
        if (arg == "--help" || arg == "-h" || arg == "-?") {
            PrintHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s (library released %s)\n", kProgram, ReleaseDate());
            return 0;
        }
        if (arg == "--help-option") {
            std::string key;
            if (!value(arg, &key)) return UsageError("missing value for --help-option");
            Document* doc = CreateDocument();
            const OptionDef* opt = OptionForKey(doc, key.c_str());
            if (!opt) {
                ReleaseDocument(doc);
                return UsageError("unknown option \"" + key + "\"");
            }
            PrintOptionHelp(doc, opt, true);
            ReleaseDocument(doc);
            return 0;
        }
        if (arg == "-o" || arg == "--output") {
            if (!value(arg, &cl.outputPath)) return UsageError("missing value for " + arg);
            continue;
        }
        if (arg == "--modify") {
            cl.modify = true;
            continue;
        }
        if (arg == "--show-config") {
            cl.showConfig = true;
            continue;
        }
        if (arg == "--config") {
            std::string path;
            if (!value(arg, &path)) return UsageError("missing value for --config");
            cl.configFiles.push_back(path);
            continue;
        }
        if (arg == "--report-format") {
            std::string format;
            if (!value(arg, &format)) return UsageError("missing value for --report-format");
            if (format != "json" && format != "text")
                return UsageError("unknown report format \"" + format + "\" (json or text)");
            cl.jsonReports = format == "json";
            continue;
        }
        if (arg == "--jobs" || arg == "-j" || arg.rfind("--jobs=", 0) == 0 ||
            (arg.rfind("-j", 0) == 0 && arg.size() > 2 && arg[2] != '-')) {
            std::string count;
            if (arg == "--jobs" || arg == "-j") {
                if (!value(arg, &count)) return UsageError("missing value for " + arg);
            } else {
                count = arg[1] == 'j' ? arg.substr(2) : arg.substr(7);
            }
            if (!ParseJobs(count, &cl.jobs)) return UsageError("bad value for --jobs: \"" + count + "\"");
            continue;
        }
        if (arg == "--trace") {
            std::string list;
            if (!value(arg, &list)) return UsageError("missing value for --trace");
            if (!ParseTraceList(list, &cl.traceFlags))
                return UsageError("unknown trace \"" + list + "\"");
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::string key = arg.substr(2);
            std::string val;
            size_t eq = key.find('=');
            if (eq != std::string::npos) {
                val = key.substr(eq + 1);
                key = key.substr(0, eq);
            } else if (!value(arg, &val)) {
                if (!IsOptionKey(key)) return UsageError("unknown option \"" + arg + "\"");
                return UsageError("missing value for " + arg);
            }
            if (!IsOptionKey(key)) return UsageError("unknown option \"--" + key + "\"");
            // The library only keeps these two; plume does what they say.
            if (key == "output-file") cl.outputPath = val;
            if (key == "error-file") cl.errorPath = val;
            cl.settings.push_back({key, val});
            continue;
        }
        return UsageError("unknown option \"" + arg + "\"");
    }

    // Refuse bad values before any file is touched; the per-file pass shows
    // the configuration reports, or this one when it is the only pass. A
    // configuration file that names an output or report file counts as the
    // command line would.
    {
        Document* doc = CreateDocument();
        std::string problem;
        bool configProblem = false;
        bool ok = Configure(doc, cl, &problem, !cl.showConfig, &configProblem);
        if ((ok || configProblem) && cl.showConfig) {
            OutputSink out{};
            static int outTag;
            InitOutputSink(&out, &outTag, WriteStdoutByte);
            SaveOptionsToSink(doc, &out);
        }
        if (ok) {
            const char* outputFile = GetOptionText(doc, OptionIdForKey("output-file"));
            const char* errorFile = GetOptionText(doc, OptionIdForKey("error-file"));
            if (cl.outputPath.empty() && outputFile && *outputFile) cl.outputPath = outputFile;
            if (cl.errorPath.empty() && errorFile && *errorFile) cl.errorPath = errorFile;
        }
        ReleaseDocument(doc);
        if (!ok && configProblem && !cl.showConfig) {
            // The file's own reports say what was wrong in it.
            Document* loud = CreateDocument();
            std::string again;
            Configure(loud, cl, &again, false);
            ReleaseDocument(loud);
            std::fflush(stderr);
        }
        if (!ok) return UsageError(problem);
        if (cl.showConfig) return 0;
    }
    if (cl.modify && !cl.outputPath.empty()) return UsageError("--modify and -o exclude each other");
    if (!cl.outputPath.empty() && cl.files.size() > 1)
        return UsageError("-o takes one input file");
    if (!cl.errorPath.empty()) {
        gReports = std::fopen(cl.errorPath.c_str(), "wb");
        if (!gReports) {
            const int error = errno;
            gReports = stderr;
            return UsageError("cannot write report file " + cl.errorPath + ": " + std::strerror(error));
        }
    }

    // Reports arrive a byte at a time; an unbuffered standard error would make
    // each byte a system call. SaveStdout flushes it before the document.
    static char reportBuffer[1 << 16];
    std::setvbuf(gReports, reportBuffer, _IOFBF, sizeof reportBuffer);
    SetTraceFlags(cl.traceFlags);
    if (cl.files.empty()) cl.files.push_back("-");
    // Traces go straight to the process's streams as they happen: with them
    // on, files are repaired one at a time so that the lines stay in order.
    unsigned jobs = cl.traceFlags != 0 ? 1u : cl.jobs;
    if (jobs > cl.files.size()) jobs = static_cast<unsigned>(cl.files.size());
    int worst = 0;
    if (jobs > 1) {
        worst = JobRunner(cl, jobs).Run();
    } else {
        for (const auto& f : cl.files) {
            int rc = ProcessFile(cl, f);
            std::fflush(gReports);
            if (rc > worst) worst = rc;
        }
    }
    // Findings that did not reach their file are a failure like any other.
    if (gReports != stderr && std::fclose(gReports) != 0) {
        std::fprintf(stderr, "%s: cannot write report file %s: %s\n", kProgram, cl.errorPath.c_str(),
                     std::strerror(errno));
        worst = 2;
    }
    return worst;
}
