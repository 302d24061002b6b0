// Repairs a page with the library's facade and lists its findings.
#include <plume/repair.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) return std::cerr << "usage: repair PAGE\n", 2;
    plume::Settings settings;
    settings.Set("indent", "auto");
    const plume::RepairResult result = plume::RepairFile(argv[1], settings);
    for (const plume::Finding& f : result.findings)
        std::cerr << f.line << ':' << f.column << ' ' << f.LevelName() << " [" << f.code << "] " << f.message << '\n';
    std::cout << result.output;
    return result.status < 0 ? 2 : result.status;
}
