/*
 * Loads test inputs: whole files as bytes, sorted folder listings, and the data sections cut from
 * a text already in memory.
 */
#include "test_files.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace plume::testing {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The size test comes first so that the subtraction cannot wrap; a file named just
            // ".html" is not matched by that suffix.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting keeps runs alike.
    std::sort(files.begin(), files.end());
    return files;
}

// "#data\n<p>\nx\n#errors\ne" gives one section, "<p>\nx": a '#' line closes the open section, and
// only "#data" starts another.
std::vector<std::string> DataSections(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line, current;
    bool inData = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#') {
            if (inData) out.push_back(current);
            inData = line == "#data";
            current.clear();
            continue;
        }
        if (inData) {
            if (!current.empty()) current += '\n';
            current += line;
        }
    }
    // The last section may have no '#' line after it to close it.
    if (inData) out.push_back(current);
    return out;
}

}  // namespace plume::testing
