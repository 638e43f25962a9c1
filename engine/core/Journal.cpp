#include "engine/core/Journal.h"

namespace sd {

void Journal::record(std::string line) { entries_.push_back(std::move(line)); }

std::vector<std::string> Journal::takeNew() {
    std::vector<std::string> out(entries_.begin() + std::ptrdiff_t(readCursor_), entries_.end());
    readCursor_ = entries_.size();
    return out;
}

long Journal::find(std::string_view line, std::size_t from) const {
    for (std::size_t i = from; i < entries_.size(); ++i)
        if (entries_[i] == line) return long(i);
    return -1;
}

void Journal::clear() {
    entries_.clear();
    readCursor_ = 0;
}

}  // namespace sd
