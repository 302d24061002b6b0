// Setting options from text: the character reader over the configuration
// stream, the value parsers, configuration files ("key: value" lines with
// comments and continuation lines) and the configuration writer.
//
// Values have no length limit: words, names and free text grow as long as
// the input runs. Option text given through the library interface is read
// as UTF-8, like all text inside the library; a file is read in the
// encoding its caller names.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "config/config.h"
#include "base/document.h"
#include "io/fileio.h"
#include "report/localize.h"
#include "io/streamio.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "io/utf8.h"

namespace plume {

namespace {

// A growing UTF-8 text built from characters; all storage through the
// Document's allocator, doubling so that a long value costs few requests.
class TextBuilder {
public:
    explicit TextBuilder(Document* doc) : doc_(doc) {}
    ~TextBuilder() { DocFree(doc_, text_); }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void AddChar(Char c) {
        Reserve(4);
        char* end = PutUtf8Char(text_ + length_, c);
        length_ = static_cast<size_t>(end - text_);
        text_[length_] = '\0';
    }
    void AddText(const char* s) {
        size_t n = std::strlen(s);
        Reserve(n);
        std::memcpy(text_ + length_, s, n);
        length_ += n;
        text_[length_] = '\0';
    }
    size_t Length() const { return length_; }
    // The text so far ("" when nothing was added); owned by the builder.
    const char* Text() {
        Reserve(0);
        return text_;
    }
    void Clear() {
        length_ = 0;
        if (text_ != nullptr) text_[0] = '\0';
    }

private:
    void Reserve(size_t more) {
        if (more > SIZE_MAX - length_ - 1) DocPanic(doc_, "Out of memory!");
        size_t need = length_ + more + 1;
        if (need <= capacity_) return;
        size_t cap = capacity_ != 0 ? capacity_ : 64;
        while (cap < need) {
            if (cap > SIZE_MAX / 2) {
                cap = need;
                break;
            }
            cap *= 2;
        }
        text_ = static_cast<char*>(DocRealloc(doc_, text_, cap));
        capacity_ = cap;
        text_[length_] = '\0';
    }

    Document* doc_;
    char* text_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

inline Char Cur(Document* doc) { return doc->config.cur; }

inline bool IsConfigWhite(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
inline bool IsConfigNewline(Char c) { return c == '\r' || c == '\n' || c == '\f'; }

Char AsciiLower(Char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// "Bad argument": the report names the option's key; nothing is stored.
bool BadArgument(Document* doc, const OptionDef* option) {
    ReportMalformedOptionValue(doc, option->name);
    return false;
}

// A word: characters up to the end of the text or a white-space character.
void ReadWord(Document* doc, TextBuilder& word, bool lower) {
    for (Char c = Cur(doc); c != EndOfStream && !IsConfigWhite(c); c = NextConfigChar(doc))
        word.AddChar(lower ? AsciiLower(c) : c);
}

// Free text: an optional opening quote, then characters up to the end of the
// text, a line end or the closing quote; white space before the first other
// character is skipped and every later white-space character becomes one
// space.
void ReadFreeText(Document* doc, TextBuilder& text) {
    Char quote = 0;
    Char c = Cur(doc);
    if (c == '"' || c == '\'') {
        quote = c;
        c = NextConfigChar(doc);
    }
    bool started = false;
    for (; c != EndOfStream && c != '\r' && c != '\n'; c = NextConfigChar(doc)) {
        if (quote != 0 && c == quote) {
            NextConfigChar(doc);
            break;
        }
        if (IsConfigWhite(c)) {
            if (!started) continue;
            c = ' ';
        }
        started = true;
        text.AddChar(c);
    }
}

bool EqualsNoCase(const char* a, const char* b) { return CompareTextNoCase(a, b) == 0; }

// Runs the option's parser over `text` read as UTF-8. The previous stream
// (a file being read) is kept and put back afterwards.
bool ParseFromText(Document* doc, const OptionDef* option, const char* text) {
    size_t length = std::strlen(text);
    if (length > 0xFFFFFFFEu) return BadArgument(doc, option);
    Buffer buffer;
    BufferInitWithAllocator(&buffer, doc->allocator);
    BufferAttach(&buffer, const_cast<char*>(text), static_cast<uint32_t>(length));
    OptionBlock& c = doc->config;
    StreamIn* outerStream = c.cfgStream;
    Char outerCur = c.cur;
    c.cfgStream = NewBufferStreamIn(doc, &buffer, EncUtf8);
    c.cur = ReadStreamChar(c.cfgStream);
    bool ok = option->parser(doc, option);
    DeleteStreamIn(c.cfgStream);
    c.cfgStream = outerStream;
    c.cur = outerCur;
    BufferDetach(&buffer);
    return ok;
}

}  // namespace

// ---- Character reading ----------------------------------------------------------------------

Char NextConfigChar(Document* doc) {
    OptionBlock& c = doc->config;
    if (c.cur != EndOfStream) c.cur = c.cfgStream != nullptr ? ReadStreamChar(c.cfgStream) : EndOfStream;
    return c.cur;
}

Char SkipBlanks(Document* doc) {
    while (Cur(doc) == ' ' || Cur(doc) == '\t') NextConfigChar(doc);
    return Cur(doc);
}

void SkipToNextLine(Document* doc) {
    for (;;) {
        while (Cur(doc) != EndOfStream && Cur(doc) != '\n') NextConfigChar(doc);
        if (Cur(doc) == EndOfStream) return;
        // A following line that starts with white space, or is empty,
        // belongs to this one.
        if (!IsConfigWhite(NextConfigChar(doc))) return;
    }
}

// ---- Value parsers --------------------------------------------------------------------------

bool ParseNumber(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    // The largest value an option takes: the last pick for an option with a
    // pick list, else the largest signed 32-bit number (a larger one would
    // read back as negative wherever the value is used as a count).
    uint64_t limit = 0x7FFFFFFF;
    if (option->picks != nullptr) {
        uint64_t n = 0;
        while (option->picks[n] != nullptr) ++n;
        limit = n - 1;
    }
    uint64_t value = 0;
    bool digits = false;
    bool tooLarge = false;
    for (Char c = Cur(doc); c >= '0' && c <= '9'; c = NextConfigChar(doc)) {
        digits = true;
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            if (value > limit) tooLarge = true;
        }
    }
    if (!digits || tooLarge) return BadArgument(doc, option);
    return SetIntValue(doc, option->id, static_cast<uint32_t>(value));
}

namespace {
// 0 no, 1 yes, 2 auto (when allowed), -1 anything else; only the first
// character counts.
int YesNoAutoChar(Char c, bool allowAuto) {
    switch (c) {
        case '0': case 'F': case 'N': case 'f': case 'n': return 0;
        case '1': case 'T': case 'Y': case 't': case 'y': return 1;
        case 'a': case 'A': return allowAuto ? 2 : -1;
        default: return -1;
    }
}
}  // namespace

bool ParseYesNo(Document* doc, const OptionDef* option) {
    int v = YesNoAutoChar(SkipBlanks(doc), false);
    if (v < 0) return BadArgument(doc, option);
    return SetBoolValue(doc, option->id, v == 1);
}

bool ParseAutoBool(Document* doc, const OptionDef* option) {
    int v = YesNoAutoChar(SkipBlanks(doc), true);
    if (v < 0) return BadArgument(doc, option);
    return SetIntValue(doc, option->id, static_cast<uint32_t>(v));
}

bool ParseEncodingName(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, true);
    int32_t id = EncodingIdFromWord(word.Text());
    // Only the input can be read in the encoding each document declares.
    if (id < 0 && option->id == OptInputEncoding && CompareTextNoCase(word.Text(), "auto") == 0) id = EncodingAuto;
    if (id < 0) return BadArgument(doc, option);
    if (option->id == OptCharEncoding) return ApplyCharEncoding(doc, static_cast<uint32_t>(id));
    return SetIntValue(doc, option->id, static_cast<uint32_t>(id));
}

bool ParseNewlineKind(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    const char* w = word.Text();
    uint32_t kind;
    if (EqualsNoCase(w, "lf"))
        kind = NewlineLF;
    else if (EqualsNoCase(w, "crlf"))
        kind = NewlineCRLF;
    else if (EqualsNoCase(w, "cr"))
        kind = NewlineCR;
    else
        return BadArgument(doc, option);
    return SetIntValue(doc, option->id, kind);
}

bool ParseDoctypeValue(Document* doc, const OptionDef* option) {
    Char c = SkipBlanks(doc);
    if (c == '"' || c == '\'') {
        TextBuilder text(doc);
        ReadFreeText(doc, text);
        SetTextValue(doc, OptDoctype, text.Text());
        return SetIntValue(doc, OptDoctypeMode, DoctypeUser);
    }
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    const char* w = word.Text();
    uint32_t mode;
    if (EqualsNoCase(w, "auto"))
        mode = DoctypeAuto;
    else if (EqualsNoCase(w, "omit"))
        mode = DoctypeOmit;
    else if (EqualsNoCase(w, "strict"))
        mode = DoctypeStrict;
    else if (EqualsNoCase(w, "loose") || EqualsNoCase(w, "transitional"))
        mode = DoctypeLoose;
    else if (EqualsNoCase(w, "html5"))
        mode = DoctypeHtml5;
    else if (EqualsNoCase(w, "keep"))
        mode = DoctypeKeep;
    else
        return BadArgument(doc, option);
    return SetIntValue(doc, OptDoctypeMode, mode);
}

bool ParseRepeatRule(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    if (EqualsNoCase(word.Text(), "keep-first")) return SetIntValue(doc, OptRepeatedAttributes, KeepFirst);
    if (EqualsNoCase(word.Text(), "keep-last")) return SetIntValue(doc, OptRepeatedAttributes, KeepLast);
    return BadArgument(doc, option);
}

bool ParseSortRule(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    if (EqualsNoCase(word.Text(), "alpha")) return SetIntValue(doc, OptSortAttributes, SortAlpha);
    if (EqualsNoCase(word.Text(), "none")) return SetIntValue(doc, OptSortAttributes, SortNone);
    return BadArgument(doc, option);
}

bool ParseTextValue(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder text(doc);
    ReadFreeText(doc, text);
    return SetTextValue(doc, option->id, text.Text());
}

bool ParseWord(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    if (word.Length() == 0) return BadArgument(doc, option);
    return SetTextValue(doc, option->id, word.Text());
}

bool ParseClassPrefix(Document* doc, const OptionDef* option) {
    SkipBlanks(doc);
    TextBuilder word(doc);
    ReadWord(doc, word, false);
    if (word.Length() == 0 || !IsCssIdentifier(word.Text())) return BadArgument(doc, option);
    word.AddText("-");
    return SetTextValue(doc, option->id, word.Text());
}

bool ParseTagNameList(Document* doc, const OptionDef* option) {
    uint32_t kind = TagKindOfOption(option->id);
    assert(kind != 0);
    // The option's old text is cleared only once the list has been read: the
    // text being read may be that very text (an application setting the
    // option from its own current value).
    RetireDeclaredTags(doc, kind);
    doc->config.declaredKinds |= kind;

    TextBuilder list(doc);
    TextBuilder name(doc);
    uint32_t declared = 0;
    Char c = Cur(doc);
    while (c != EndOfStream) {
        if (c == ' ' || c == '\t' || c == ',') {
            c = NextConfigChar(doc);
            continue;
        }
        if (IsConfigNewline(c)) {
            // The list goes on on a following line that starts with white
            // space; otherwise that line is the next option: give its first
            // character back and leave the line end for the file reader.
            Char first = NextConfigChar(doc);
            if (first == EndOfStream) break;
            if (IsConfigWhite(first)) {
                c = first;
                continue;
            }
            UngetStreamChar(first, doc->config.cfgStream);
            doc->config.cur = '\n';
            break;
        }
        name.Clear();
        for (; c != EndOfStream && !IsConfigWhite(c) && c != ','; c = NextConfigChar(doc))
            name.AddChar(c);
        DeclareTag(doc, kind, name.Text());
        if (declared++ > 0) list.AddText(", ");
        list.AddText(name.Text());
    }
    SetTextValue(doc, option->id, declared > 0 ? list.Text() : nullptr);
    return declared > 0;
}

// Over the characters of the word, with an escape counter e: a backslash
// sets it to 1; a digit counts on after a backslash (failing at 6, so at
// most four escaped digits) and may not open the word unescaped; any other
// character resets it and must be a letter, a character from 161 up, a "-"
// that is not first, or follow a backslash.
bool IsCssIdentifier(const char* word) {
    int e = 0;
    bool first = true;
    for (const char* s = word; *s != '\0'; first = false) {
        Char c = static_cast<uint8_t>(*s);
        if (c >= 0x80)
            s += GetUtf8Char(s, &c) + 1;
        else
            ++s;
        if (c == '\\') {
            e = 1;
        } else if (c >= '0' && c <= '9') {
            if (e > 0) {
                if (++e >= 6) return false;
            } else if (first) {
                return false;
            }
        } else {
            bool afterBackslash = e == 1;
            e = 0;
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letter && c < 161 && !(c == '-' && !first) && !afterBackslash) return false;
        }
    }
    return true;
}

// ---- Setting from text ----------------------------------------------------------------------

bool SetOptionFromText(Document* doc, uint32_t optId, const char* text) {
    const OptionDef* option = OptionById(optId);
    if (option == nullptr) return false;
    if (text == nullptr) return BadArgument(doc, option);
    if (option->parser == nullptr) {
        // "unknown!" and "doctype-mode" cannot be set from text.
        ReportUnrecognisedOption(doc, option->name);
        return false;
    }
    return ParseFromText(doc, option, text);
}

bool SetOptionByKey(Document* doc, const char* key, const char* text) {
    const OptionDef* option = FindOptionByKey(key);
    if (option != nullptr) return SetOptionFromText(doc, option->id, text);
    bool handled = doc->optionHook != nullptr && doc->optionHook(key, text != nullptr ? text : "");
    if (!handled) ReportUnrecognisedOption(doc, key);
    return handled;
}

// ---- Configuration files ----------------------------------------------------------------------

const char* ExpandHome(Document* doc, const char* path) {
    if (path == nullptr) return nullptr;
    if (path[0] != '~' || path[1] != '/') return path;
    const char* home = std::getenv("HOME");
    if (home == nullptr) return path;
    TextBuilder expanded(doc);
    expanded.AddText(home);
    expanded.AddText(path + 1);
    return DupText(doc, expanded.Text());
}

bool ConfigFileReadable(Document* doc, const char* path) {
    const char* expanded = ExpandHome(doc, path);
    if (expanded == nullptr) return false;
    struct stat st;
    bool ok = stat(expanded, &st) == 0 && !S_ISDIR(st.st_mode);
    if (expanded != path) DocFree(doc, const_cast<char*>(expanded));
    return ok;
}

const char* EncodingLabel(uint32_t encodingId) {
    const char* label = encodingId <= EncShiftjis ? EncodingCharsetName(static_cast<int32_t>(encodingId)) : nullptr;
    return label != nullptr ? label : "unknown";
}

const char* EncodingKeyword(uint32_t encodingId) {
    if (encodingId == static_cast<uint32_t>(EncodingAuto)) return "auto";
    const char* word = encodingId <= EncShiftjis ? EncodingOptionWord(static_cast<int32_t>(encodingId)) : nullptr;
    return word != nullptr ? word : "unknown";
}

int ReadConfigFile(Document* doc, const char* path, const char* encodingName) {
    const int32_t reportsBefore = doc->configReportCount;
    const char* expanded = ExpandHome(doc, path);
    auto releasePath = [&] {
        if (expanded != path) DocFree(doc, const_cast<char*>(expanded));
    };
    FILE* file = expanded != nullptr ? std::fopen(expanded, "rb") : nullptr;
    int32_t encoding = encodingName != nullptr ? EncodingIdFromWord(encodingName) : -1;
    StreamIn* stream = nullptr;
    if (file != nullptr && encoding >= 0) {
        stream = NewFileStreamIn(doc, file, static_cast<EncodingId>(encoding));
    }
    if (stream == nullptr) {
        ReportCannotOpen(doc, expanded != nullptr ? expanded : path, LevelConfig);
        if (file != nullptr) std::fclose(file);
        releasePath();
        return -1;
    }

    OptionBlock& c = doc->config;
    StreamIn* outerStream = c.cfgStream;
    Char outerCur = c.cur;
    c.cfgStream = stream;
    c.cur = ReadStreamChar(stream);
    SkipBlanks(doc);
    TextBuilder key(doc);
    while (Cur(doc) != EndOfStream) {
        if (Cur(doc) != '#' && Cur(doc) != '/') {
            key.Clear();
            uint32_t taken = 0;
            for (Char ch = Cur(doc); taken < 63 && ch != '\n' && ch != EndOfStream && ch != ':';
                 ch = NextConfigChar(doc), ++taken)
                key.AddChar(ch);
            if (Cur(doc) == ':') {
                const OptionDef* option = FindOptionByKey(key.Text());
                NextConfigChar(doc);
                if (option != nullptr) {
                    if (option->parser != nullptr)
                        option->parser(doc, option);
                    else
                        ReportUnrecognisedOption(doc, option->name);
                } else if (doc->optionHook != nullptr) {
                    SkipBlanks(doc);
                    TextBuilder value(doc);
                    ReadFreeText(doc, value);
                    if (!doc->optionHook(key.Text(), value.Text()))
                        ReportUnrecognisedOption(doc, key.Text());
                } else {
                    ReportUnrecognisedOption(doc, key.Text());
                }
            }
        }
        SkipToNextLine(doc);
    }

    ReleaseFileSource(&stream->source, true);
    DeleteStreamIn(stream);
    c.cfgStream = outerStream;
    c.cur = outerCur;
    releasePath();
    ApplyOptionImplications(doc);
    return doc->configReportCount > reportsBefore ? 1 : 0;
}

int LoadConfig(Document* doc, const char* path) { return LoadConfigEnc(doc, path, "ascii"); }

int LoadConfigEnc(Document* doc, const char* path, const char* encoding) {
    if (doc == nullptr || path == nullptr) return -22;
    return ReadConfigFile(doc, path, encoding);
}

// ---- The configuration writer ----------------------------------------------------------------

namespace {

// The value word of one option line, or false when nothing is written for
// it; *failed when its value has no word in its pick list.
bool OptionValueText(Document* doc, const OptionDef* option, TextBuilder& value, bool* failed) {
    const OptionValue& v = doc->config.values[option->id];
    if (option->id == OptDoctype) {
        uint32_t mode = cfg(doc, OptDoctypeMode);
        if (mode == DoctypeAuto) return false;
        if (mode == DoctypeUser) {
            value.AddText("\"");
            if (v.p != nullptr) value.AddText(v.p);
            value.AddText("\"");
            return true;
        }
        for (uint32_t i = 0; i <= mode; ++i) {
            if (DoctypePicks[i] == nullptr) {
                *failed = true;
                return false;
            }
        }
        value.AddText(DoctypePicks[mode]);
        return true;
    }
    if (option->picks != nullptr) {
        for (uintptr_t i = 0; i <= v.v; ++i) {
            if (option->picks[i] == nullptr) {
                *failed = true;
                return false;
            }
        }
        value.AddText(option->picks[v.v]);
        return true;
    }
    if (option->type == PlumeString) {
        if (v.p != nullptr) value.AddText(v.p);
        return true;
    }
    if (option->type == PlumeBoolean) {
        value.AddText(v.v != 0 ? "yes" : "no");
        return true;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(v.v)));
    value.AddText(digits);
    return true;
}

int WriteOptions(Document* doc, StreamOut* out) {
    TextBuilder line(doc);
    for (uint32_t id = 1; option_defs[id].name != nullptr; ++id) {
        const OptionDef* option = &option_defs[id];
        if (option->parser == nullptr) continue;
        if (id != OptDoctype && !OptionDiffersFromDefault(doc, id)) continue;
        TextBuilder value(doc);
        bool failed = false;
        if (!OptionValueText(doc, option, value, &failed)) {
            if (failed) return -1;
            continue;
        }
        line.Clear();
        line.AddText(option->name);
        line.AddText(": ");
        line.AddText(value.Text());
        line.AddText("\n");
        WriteStreamText(line.Text(), out);
    }
    return 0;
}

}  // namespace

int WriteConfigFile(Document* doc, const char* path) {
    FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) return -1;
    StreamOut* out = NewFileStreamOut(doc, file, static_cast<EncodingId>(cfg(doc, OptOutputEncoding)),
                                      static_cast<NewlineStyle>(cfg(doc, OptNewline)));
    if (out == nullptr) {
        std::fclose(file);
        return -1;
    }
    int result = WriteOptions(doc, out);
    DeleteStreamOut(doc, out);  // closes the file
    return result;
}

int WriteConfigToSink(Document* doc, OutputSink* sink) {
    StreamOut* out = NewSinkStreamOut(doc, sink, static_cast<EncodingId>(cfg(doc, OptOutputEncoding)),
                                      static_cast<NewlineStyle>(cfg(doc, OptNewline)));
    if (out == nullptr) return -1;
    int result = WriteOptions(doc, out);
    DeleteStreamOut(doc, out);
    return result;
}

}  // namespace plume
