/*
 * Takes a file through tests of existence, type and size before reading it, then through the
 * kind's own check. Each refusal goes through the fail lambda, which words the error, empties
 * bytes and returns false, so no caller is left with part of a file.
 */
#include "engine/core/AssetFile.h"

#include <fstream>
#include <iterator>

namespace sd {

namespace fs = std::filesystem;

bool loadAsset(const fs::path& file, const AssetKind& kind, std::vector<unsigned char>& bytes, std::string& error,
               const std::string& label) {
    auto fail = [&](const std::string& why) {
        error = std::string(kind.name) + " " + (label.empty() ? file.string() : label) + " could not be loaded: " + why;
        bytes.clear();
        return false;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return fail("not found");
    if (!fs::is_regular_file(status)) return fail("not a file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return fail("cannot be read: " + ec.message());
    // A file of exactly maxBytes passes; the shift turns bytes into MB, so a limit of 64u << 20
    // reads as 64.
    if (size > kind.maxBytes) return fail("larger than " + std::to_string(kind.maxBytes >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot be read");
    if (bytes.empty()) return fail("the file is empty");
    std::string why;
    if (!kind.check(bytes, why)) return fail("damaged: " + why);
    return true;
}

}  // namespace sd
