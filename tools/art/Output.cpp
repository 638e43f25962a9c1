/*
 * Each png or text call records its name and then either writes the file or compares it with the
 * one on disk, depending on the mode fixed at construction. Problems don't stop the run: they are
 * printed and counted through fail, so one run can report several. finish comes last, because it
 * turns the names and counts gathered so far into the exit status.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace art {

Output::Output(std::filesystem::path dir, bool check, std::string tool) : dir_(std::move(dir)), check_(check), tool_(std::move(tool)) {}

void Output::fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    ++failures_;
}

void Output::png(const std::string& name, const Image& image) {
    // Recorded before anything can fail, so a bad or missing file is not also reported by finish
    // as no longer drawn.
    made_.insert(name);
    const std::filesystem::path file = dir_ / name;
    std::string error;
    if (!check_) {
        if (!savePng(image, file, error)) return fail(error);
        ++written_;
        return;
    }
    int w = 0, h = 0;
    const std::vector<std::uint8_t> stored = loadPngBytes(file, image.channels, w, h, error);
    if (stored.empty()) return fail(error + " (run " + tool_ + ")");
    // Sizes must match before the byte loop, which indexes both buffers by the fresh one's length.
    if (w != image.width || h != image.height) {
        return fail(file.string() + ": " + std::to_string(w) + "x" + std::to_string(h) + ", the generator draws " +
                    std::to_string(image.width) + "x" + std::to_string(image.height) + " (run " + tool_ + ")");
    }
    const std::vector<std::uint8_t> fresh = image.bytes();
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const int d = std::abs(int(fresh[i]) - int(stored[i]));
        // Adds 1 per unequal byte: stored 10, 20, 30 against fresh 10, 22, 25 gives differing 2
        // and largest 5.
        differing += d != 0;
        largest = std::max(largest, d);
    }
    if (differing) {
        fail(file.string() + ": " + std::to_string(differing) + " channel values differ from what " + tool_ +
             " draws (by up to " + std::to_string(largest) + "/255); run " + tool_);
    }
}

void Output::text(const std::string& name, const std::string& content) {
    made_.insert(name);
    const std::filesystem::path file = dir_ / name;
    if (!check_) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        out << content;
        if (!out) return fail("cannot write " + file.string());
        ++written_;
        return;
    }
    // Binary mode on both paths keeps line endings untranslated, so the comparison is byte for
    // byte.
    std::ifstream in(file, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    if (!in) return fail(file.string() + ": missing (run " + tool_ + ")");
    if (stored.str() != content) fail(file.string() + ": differs from what " + tool_ + " writes; run " + tool_);
}

int Output::finish(bool complete) {
    if (check_) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec); complete && !ec && it != std::filesystem::end(it); ++it) {
            if (it->path().extension() != ".png") continue;
            // Forward slashes on every platform, to match names passed with them.
            const std::string name = std::filesystem::relative(it->path(), dir_).generic_string();
            if (!made_.count(name)) fail(it->path().string() + ": no longer drawn by " + tool_ + " (remove it)");
        }
        // Tested after the scan, since leftovers found there raise failures_ too.
        if (failures_ == 0) std::printf("%s: %zu files in %s are up to date\n", tool_.c_str(), made_.size(), dir_.string().c_str());
    } else if (failures_ == 0) {
        std::printf("%s: wrote %d files into %s\n", tool_.c_str(), written_, dir_.string().c_str());
    }
    return failures_ == 0 ? 0 : 1;
}

}  // namespace art
