#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace sd {

namespace {
constexpr std::size_t kMaxLines = 20000;  // a long soak run must not grow without bound
}

void Log::info(std::string_view line) { add(std::string(line)); }
void Log::warn(std::string_view line) { add("warning: " + std::string(line)); }
void Log::error(std::string_view line) { add("error: " + std::string(line)); }

void Log::add(std::string line) {
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    if (lines_.size() >= kMaxLines) {
        // Drop the oldest half at once so trimming stays rare; keep the read cursor consistent.
        const std::size_t drop = kMaxLines / 2;
        lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(drop));
        readCursor_ = readCursor_ > drop ? readCursor_ - drop : 0;
        dropped_ += drop;
    }
    lines_.push_back(std::move(line));
}

std::vector<std::string> Log::takeNew() {
    std::vector<std::string> out(lines_.begin() + std::ptrdiff_t(readCursor_), lines_.end());
    readCursor_ = lines_.size();
    return out;
}

bool Log::contains(std::string_view needle) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::size_t Log::count(std::string_view exactLine) const {
    return std::size_t(std::count(lines_.begin(), lines_.end(), exactLine));
}

void Log::clear() {
    lines_.clear();
    readCursor_ = 0;
}

}  // namespace sd
