// Reading test inputs from disk: whole files, the files of a folder, and the
// "#data" sections of a tree-construction file.
#pragma once
#include <string>
#include <vector>

namespace plume::testing {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The files directly in DIR whose names end in SUFFIX (and are longer than
// it), sorted; empty when DIR cannot be read.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix);
// The "#data" sections of a tree-construction file, in file order, each
// without its final line end.
std::vector<std::string> DataSections(const std::string& text);

}  // namespace plume::testing
