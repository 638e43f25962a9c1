/*
 * Finds the user's pictures folder from the environment or, failing that, from the desktop's
 * configuration text. Unusable lines are skipped, and when no source gives a folder the result is
 * an empty path.
 */
#include "engine/platform/UserDirs.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/TextFile.h"

namespace sd {

namespace {
// The carriage return is dropped at the end only, where getline leaves it from a CRLF line.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::filesystem::path userDirIn(std::string_view text, std::string_view name, const std::filesystem::path& home) {
    std::filesystem::path found;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || trim(line.substr(0, eq)) != name) continue;
        std::string_view value = trim(line.substr(eq + 1));
        // The size test catches a lone quote, which would otherwise count as both the opening and
        // closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::filesystem::path dir;
        // With home "/h", "$HOME/Pictures" loses its first 6 characters and becomes "/h/Pictures".
        // Were the slash kept, the join would see an absolute path and discard home.
        if (value == "$HOME" || value == "$HOME/") dir = home;
        else if (value.starts_with("$HOME/")) dir = home / std::string(value.substr(6));
        else if (value.starts_with("/")) dir = std::string(value);
        else continue;
        found = dir.lexically_normal();  // the last line of the name counts
        // Drops a trailing slash: "/data/pics/" becomes "/data/pics", while the root stays as it
        // is.
        if (!found.has_filename() && found.has_parent_path() && found != found.root_path()) found = found.parent_path();
    }
    if (!found.empty() && found == home.lexically_normal()) return {};  // set to $HOME: turned off
    return found;
}

std::filesystem::path picturesDir() {
    // An unset, empty or relative value falls through to the file.
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') return env;
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    std::filesystem::path config = std::filesystem::path(home) / ".config";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') config = xdg;
    std::string text, error;
    if (!readTextFile(config / "user-dirs.dirs", text, error)) return {};
    return userDirIn(text, "XDG_PICTURES_DIR", home);
}

}  // namespace sd
