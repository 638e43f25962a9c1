#pragma once
// Reads a whole text file (scene files, the components' configuration), and writes one so that a
// crash or a kill at any moment leaves either the old file or the new one, never half of either.
#include <filesystem>
#include <string>

namespace sd {

// The file's contents in `out`; false with `error` = "<file>: cannot be read" when it is not a
// regular file or cannot be read.
bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error);

// Writes `text` to FILE.tmp beside the file (making the folder when needed), flushes it to the disk,
// renames it over the file and flushes the folder. False with `error` set (the old file untouched).
bool writeTextFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace sd
