// What the repair facade answers for one file, for the Python tests to hold
// the package against:
//
//     facade_probe PAGE OUTPUT [KEY=VALUE ...]
//
// writes the repaired page to OUTPUT and prints the status, then one line per
// finding: line, column, level word, code and message, tab-separated (a tab,
// line end or backslash in a message written \t, \n, \\).
#include <plume/repair.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: facade_probe PAGE OUTPUT [KEY=VALUE ...]\n");
        return 2;
    }
    plume::Settings settings;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) return 2;
        settings.Set(arg.substr(0, eq), arg.substr(eq + 1));
    }
    const plume::RepairResult r = plume::RepairFile(argv[1], settings);
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 2;
    std::fwrite(r.output.data(), 1, r.output.size(), out);
    std::fclose(out);
    std::printf("%d\n", r.status);
    for (const plume::Finding& f : r.findings) {
        std::string message;
        for (char c : f.message) {
            if (c == '\t') message += "\\t";
            else if (c == '\n') message += "\\n";
            else if (c == '\\') message += "\\\\";
            else message += c;
        }
        std::printf("%u\t%u\t%s\t%u\t%s\n", f.line, f.column, f.LevelName(), f.code, message.c_str());
    }
    return 0;
}
