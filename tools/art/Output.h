#pragma once
// Where a generator's files go: written into the content folder, or (with --check) compared with
// the files committed there, so CI notices a generator and its output drifting apart.
#include <filesystem>
#include <set>
#include <string>

#include "Image.h"

namespace art {

class Output {
public:
    // `tool` names the generator in messages ("tools/gen-textures").
    Output(std::filesystem::path dir, bool check, std::string tool);

    void png(const std::string& name, const Image& image);
    void text(const std::string& name, const std::string& content);
    // Reports what was written or what differs and returns the exit status. When the run drew the
    // complete set, a check also fails on committed PNGs the generator no longer draws.
    int finish(bool complete = true);

    bool checking() const { return check_; }
    const std::filesystem::path& dir() const { return dir_; }
    void fail(const std::string& message);

private:
    std::filesystem::path dir_;
    bool check_;
    std::string tool_;
    std::set<std::string> made_;
    int written_ = 0, failures_ = 0;
};

}  // namespace art
