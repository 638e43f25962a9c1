/*
 * Joins the severity prefix to the text before echoing and storing it, so searches see the
 * prefixed line.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace sd {

void Log::info(std::string_view line) { add("", line); }
void Log::warn(std::string_view line) { add("warning: ", line); }
void Log::error(std::string_view line) { add("error: ", line); }

void Log::add(std::string_view prefix, std::string_view line) {
    std::string text;
    text.reserve(prefix.size() + line.size());
    text.append(prefix).append(line);
    // Echo stops at an embedded null character; the stored line keeps its full length.
    if (echo_) std::fprintf(stderr, "%s\n", text.c_str());
    lines_.add(text);
}

bool Log::contains(std::string_view needle) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_.at(i).find(needle) != std::string_view::npos) return true;
    return false;
}

// After warn("x"), only "warning: x" matches, and lines already trimmed are not counted.
std::size_t Log::count(std::string_view exactLine) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) n += lines_.at(i) == exactLine;
    return n;
}

}  // namespace sd
