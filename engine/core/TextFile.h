#pragma once
// Reads a whole text file (scene files, the components' configuration).
#include <filesystem>
#include <string>

namespace sd {

// The file's contents in `out`; false with `error` = "<file>: cannot be read" when it is not a
// regular file or cannot be read.
bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error);

}  // namespace sd
