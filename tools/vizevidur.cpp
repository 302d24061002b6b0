// vizevidur: print the library's tag dictionary, each element with the names
// of its content-model bits, narrowed by model bits or by tag names.
//
//   vizevidur [OPTIONS] [MODELS]
//
// Arguments come from the command line or from argument files ("@file", one
// item a line, ";" comments). Exit status: 0 done, 1 a name that is no model,
// 3 any other error (with a closing "ABORTING" line on standard error).
//
// The tool keeps its own state (the masks, the show list, argument-file
// contents) on the process heap; only the Document comes from the library.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <plume/plume.h>

#include "base/strings.h"

namespace {

using plume::TagDef;

// Entries of one argument vector built from a file: element 0 (the program
// name), at most 125 items and the terminating null.
constexpr int PLUME_MAX_ARGS = 127;
// Argument files open at once; a file that names itself (directly or through
// others) stops here instead of recursing without bound.
constexpr int kMaxArgFileDepth = 64;

const char* const kModelNames[plume::CM_BIT_COUNT] = {
    "CM_EMPTY",   "CM_HTML",  "CM_HEAD",      "CM_BLOCK",    "CM_INLINE", "CM_LIST",
    "CM_DEFLIST", "CM_TABLE", "CM_ROWGP",     "CM_ROW",      "CM_FIELD",  "CM_OBJECT",
    "CM_PARAM",   "CM_FRAMES", "CM_HEADING",  "CM_OPT",      "CM_IMG",    "CM_MIXED",
    "CM_NO_INDENT", "CM_OBSOLETE", "CM_NEW",  "CM_OMITST",
};

plume::Document* g_doc = nullptr;
const char* g_programName = "vizevidur";
uint32_t g_includeMask = 0;
uint32_t g_excludeMask = 0;
// The show list: names in the order given, each entry with its own copy.
// Plain records on the process heap, kept until the process ends (no
// destructor runs at exit, so the entries stay reachable).
struct ShowEntry {
    ShowEntry* next;
    char* name;  // stored right after the record
};
ShowEntry* g_showHead = nullptr;
ShowEntry** g_showTail = &g_showHead;

[[noreturn]] void ExitTool(plume::Document* doc, int status) {
    plume::ReleaseDocument(doc);
    if (status == 3) std::fprintf(stderr, "ERROR: ABORTING APPLICATION! Error Level 3!\n");
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

[[noreturn]] void Fail(int status) { ExitTool(g_doc, status); }

uint32_t ModelBitFromName(const char* name) {
    for (uint32_t bit = 0; bit < plume::CM_BIT_COUNT; ++bit) {
        if (plume::CompareTextNoCase(name, kModelNames[bit]) == 0) return 1u << bit;
    }
    return 0;
}

// The names of the bits set, each followed by one blank.
std::string ModelNames(uint32_t bits) {
    std::string names;
    for (uint32_t bit = 0; bit < plume::CM_BIT_COUNT; ++bit) {
        if (bits & (1u << bit)) {
            names += kModelNames[bit];
            names += ' ';
        }
    }
    return names;
}

void PrintUsage() {
    std::printf("vizevidur [OPTIONS] [MODELS]\n");
    std::printf("A blank input will show all tags and models in Plume library. Or a model list like -\n");
    std::printf("CM_OBSOLETE        - Will show all tags with this bit set. Can be repeated.\n");
    std::printf("OPTIONS: Preceeded with -- for full type, or optional - for single letter.\n");
    std::printf(" --help (-? or -h) - Show this brief help.\n");
    std::printf(" --tag (-t) model  - Show model(s) for the tag. Can be repeated.\n");
    std::printf(" @filename.txt     - Will be treated as an input file, with line\n");
    std::printf("                     separated items. ';' begins a file comment.\n");
    std::printf("Build date and time: on %s at %s\n", __DATE__, __TIME__);
}

bool IsTableTagName(const char* name) {
    for (const TagDef* row = plume::GetTagTable() + 1; row->name; ++row) {
        if (std::strcmp(row->name, name) == 0) return true;
    }
    return false;
}

void AddToShowList(const char* name) {
    const size_t len = std::strlen(name);
    ShowEntry* entry = static_cast<ShowEntry*>(std::malloc(sizeof(ShowEntry) + len + 1));
    if (!entry) {
        std::fprintf(stderr, "ERROR: MEMORY FAILED!\n");
        ExitTool(nullptr, 3);
    }
    entry->next = nullptr;
    entry->name = reinterpret_cast<char*>(entry + 1);
    std::memcpy(entry->name, name, len + 1);
    *g_showTail = entry;
    g_showTail = &entry->next;
}

void ProcessArguments(int argc, char** argv, int depth);

// Bytes are classified as signed values: from 0x80 upward they count as
// control characters, like the bytes below the blank.
inline bool IsControl(char c) { return static_cast<signed char>(c) < 0x20; }
inline bool IsAboveBlank(char c) { return static_cast<signed char>(c) > 0x20; }
inline bool EndsItem(char c) { return IsControl(c) && c != '\t'; }

struct Range {
    size_t start;
    size_t end;
};

// Splits the file's contents into items (ranges of `text`, which holds size
// bytes and one spare byte). Answers false when there are too many.
bool SplitItems(char* text, size_t size, std::vector<char*>* items) {
    std::vector<Range> ranges;
    const size_t maxItems = PLUME_MAX_ARGS - 2;
    auto add = [&](size_t start, size_t end) {
        if (ranges.size() == maxItems) return false;
        ranges.push_back({start, end});
        return true;
    };
    size_t pos = 0;
    while (pos < size) {
        const char c = text[pos];
        if (c == ';') {  // a comment runs to the next control character other than tab
            while (pos < size && !EndsItem(text[pos])) ++pos;
            continue;
        }
        if (!IsAboveBlank(c)) {
            ++pos;
            continue;
        }
        const size_t start = pos;
        while (pos < size && !EndsItem(text[pos]) && text[pos] != ';') ++pos;
        size_t end = pos;
        while (end > start && !IsAboveBlank(text[end - 1])) --end;

        if (text[start] == '"') {
            // A quoted item loses its opening quote and ends before its last
            // quote; it is never split.
            size_t cut = end;
            for (size_t i = end; i > start + 1; --i) {
                if (text[i - 1] == '"') {
                    cut = i - 1;
                    break;
                }
            }
            if (!add(start + 1, cut)) return false;
        } else if (text[start] == '-' && std::memchr(text + start, ' ', end - start)) {
            // "-t table": the option and its value, split at the first blank.
            const size_t blank = static_cast<size_t>(
                static_cast<const char*>(std::memchr(text + start, ' ', end - start)) - text);
            size_t value = blank + 1;
            while (value < end && !IsAboveBlank(text[value])) ++value;
            if (!add(start, blank)) return false;
            if (!add(value, end)) return false;
        } else {
            if (!add(start, end)) return false;
        }
    }
    // Terminate the items only now: an item's end may be the ";" that the
    // scan still had to see.
    for (const Range& r : ranges) text[r.end] = '\0';
    for (const Range& r : ranges) items->push_back(text + r.start);
    return true;
}

void ProcessArgumentFile(const char* path, int depth) {
    if (depth >= kMaxArgFileDepth) {
        std::fprintf(stderr, "ERROR: Input file \"%s\" nested deeper than %d input files!\n", path,
                     kMaxArgFileDepth);
        Fail(3);
    }
    struct stat info;
    if (stat(path, &info) != 0) {
        std::fprintf(stderr, "ERROR: stat of input file \"%s\" failed!\n", path);
        Fail(3);
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "ERROR: Opening input file \"%s\" failed!\n", path);
        Fail(3);
    }
    // A regular file is read by its size; a pipe or a device (an argument
    // list handed over as "@/dev/stdin" or through a shell's process
    // substitution) has no size to go by and is read to its end.
    const bool sized = S_ISREG(info.st_mode);
    size_t capacity = sized ? static_cast<size_t>(info.st_size) : 4096;
    size_t size = 0;
    char* text = static_cast<char*>(std::malloc(capacity + 1));
    bool readAll = text != nullptr;
    if (text && sized) {
        size = capacity ? std::fread(text, 1, capacity, file) : 0;
        readAll = size == capacity;
    } else if (text) {
        for (;;) {
            if (size == capacity) {
                char* grown = capacity <= (SIZE_MAX - 1) / 2
                                  ? static_cast<char*>(std::realloc(text, capacity * 2 + 1))
                                  : nullptr;
                if (!grown) {
                    std::free(text);
                    text = nullptr;
                    break;
                }
                text = grown;
                capacity *= 2;
            }
            const size_t got = std::fread(text + size, 1, capacity - size, file);
            size += got;
            if (got == 0) {
                readAll = !std::ferror(file);
                break;
            }
        }
    }
    std::fclose(file);
    if (!text) {
        std::fprintf(stderr, "ERROR: memory allocation for input file \"%s\" failed!\n", path);
        Fail(3);
    }
    if (!readAll) {
        std::free(text);
        std::fprintf(stderr, "ERROR: Full read of input file \"%s\" failed!\n", path);
        Fail(3);
    }
    text[size] = '\0';

    std::vector<char*> args;
    args.push_back(const_cast<char*>(g_programName));
    if (!SplitItems(text, size, &args)) {
        std::free(text);
        std::fprintf(stderr,
                     "ERROR: TOO MANY ARGUMENTS IN file \"%s\" failed!\nRECOMPILE increasing PLUME_MAX_ARGS!\n",
                     path);
        Fail(3);
    }
    const int argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    ProcessArguments(argc, args.data(), depth + 1);
    std::free(text);
}

[[noreturn]] void NotAModel(const char* arg) {
    std::printf("ERROR: [%s] does NOT appear to be a MODEL!\n", arg);
    std::printf("Must be one or more of ...\n");
    std::printf("%s\n", ModelNames(~0u).c_str());
    Fail(1);
}

void ProcessArguments(int argc, char** argv, int depth) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        switch (arg[0]) {
            case '-':
                if (std::strcmp(arg, "-?") == 0 || plume::CompareTextNoCase(arg, "-h") == 0 ||
                    plume::CompareTextNoCase(arg, "--help") == 0) {
                    PrintUsage();
                    Fail(0);
                }
                if (plume::CompareTextNoCase(arg, "-t") == 0 ||
                    plume::CompareTextNoCase(arg, "--tag") == 0) {
                    if (i + 1 >= argc || !argv[i + 1]) {
                        std::printf("ERROR: Option %s MUST be followed by argument!\n", arg);
                        Fail(3);
                    }
                    const char* name = argv[++i];
                    if (!IsTableTagName(name)) {
                        std::printf("ERROR: No such TAG name [%s]!\n", name);
                        Fail(3);
                    }
                    AddToShowList(name);
                    break;
                }
                std::printf("ERROR: Unknown command [%s]!\n", arg);
                Fail(3);
            case '@':
                ProcessArgumentFile(arg + 1, depth);
                break;
            case '~': {
                const uint32_t bit = ModelBitFromName(arg + 1);
                if (!bit) NotAModel(arg);
                g_excludeMask |= bit;
                break;
            }
            default: {
                const uint32_t bit = ModelBitFromName(arg);
                if (!bit) NotAModel(arg);
                g_includeMask |= bit;
                break;
            }
        }
    }
}

bool InShowList(const char* name) {
    for (const ShowEntry* e = g_showHead; e; e = e->next) {
        if (plume::CompareTextNoCase(e->name, name) == 0) return true;
    }
    return false;
}

void PrintReport() {
    const uint32_t include = g_includeMask;
    const uint32_t exclude = g_excludeMask;
    const bool showTags = g_showHead != nullptr;

    if (showTags) {
        std::string names;
        for (const ShowEntry* e = g_showHead; e; e = e->next) {
            names += e->name;
            names += ' ';
        }
        std::printf("Show Tags: %s\n", names.c_str());
    } else if (include == 0 && exclude == 0) {
        const std::string all = ModelNames(~0u);
        std::printf("All Models: %s (%u)...\n", all.c_str(), static_cast<unsigned>(all.size()));
    } else if (include == 0) {
        std::printf("These Models: %s (bits %#X)...\n", ModelNames(~exclude).c_str(), ~exclude);
        std::printf("NOT Models: %s (bits %#X)...\n", ModelNames(exclude).c_str(), exclude);
    } else {
        const std::string names = ModelNames(include);
        if (names.empty()) {
            std::printf("NO MODELS WITH %#X bits...\n", include);
            return;
        }
        std::printf("Show Models: %s (bits %#X)...\n", names.c_str(), include);
        if (exclude != 0) {
            std::printf("But NOT Models: %s (bits %#X)...\n", ModelNames(exclude).c_str(), exclude);
        }
    }

    // The column fits the names of the elements the older versions know; a
    // longer name only the HTML5 profile knows runs past it, so that the
    // report of the other rows keeps its layout.
    size_t width = 0;
    for (const TagDef* row = plume::GetTagTable() + 1; row->name; ++row) {
        if (row->versions != plume::VersHTML5) width = std::max(width, std::strlen(row->name));
    }
    width += 10;

    unsigned printed = 0;
    unsigned excluded = 0;
    for (const TagDef* row = plume::GetTagTable() + 1; row->name; ++row) {
        std::string line = "Tag: <";
        line += row->name;
        line += ">,";
        if (line.size() < width) line.append(width - line.size(), ' ');
        if (showTags) {
            if (!InShowList(row->name)) continue;
        } else {
            if (include != 0 && (include & row->model) == 0) continue;
            if (exclude & row->model) {
                ++excluded;
                continue;
            }
        }
        std::printf("%s Model: %s\n", line.c_str(), ModelNames(row->model).c_str());
        ++printed;
    }

    if (printed && excluded) {
        std::printf("Printed %u tags and models, excluded %u ...\n", printed, excluded);
    } else if (printed) {
        std::printf("Printed %u tags and models ...\n", printed);
    } else if (excluded) {
        std::printf("NO tags with this models, but excluded %u ...\n", excluded);
    } else {
        std::printf("NO tags with this models ...\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_doc = plume::CreateDocument();
    if (argc > 0 && argv[0]) g_programName = argv[0];
    ProcessArguments(argc, argv, 0);
    PrintReport();
    ExitTool(g_doc, 0);
}
