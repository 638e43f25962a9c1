#include "engine/core/TextFile.h"

#include <fstream>
#include <sstream>

namespace sd {

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    if (in.peek() != std::ifstream::traits_type::eof()) text << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = std::move(text).str();
    return true;
}

}  // namespace sd
