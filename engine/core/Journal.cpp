#include "engine/core/Journal.h"

#include <algorithm>

namespace sd {

void Journal::record(std::string line) {
    if (entries_.size() >= kMaxEntries) {
        // Lines already read go first; when fewer than half are, the oldest unread ones go too.
        const std::size_t drop = std::max(readCursor_, kMaxEntries / 2);
        entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(drop));
        dropped_ += drop;
        droppedUnread_ += drop - std::min(drop, readCursor_);
        readCursor_ -= std::min(drop, readCursor_);
    }
    entries_.push_back(std::move(line));
}

std::vector<std::string> Journal::takeNew(std::size_t* droppedUnread) {
    std::vector<std::string> out(entries_.begin() + std::ptrdiff_t(readCursor_), entries_.end());
    readCursor_ = entries_.size();
    if (droppedUnread) *droppedUnread = droppedUnread_;
    droppedUnread_ = 0;
    return out;
}

long Journal::find(std::string_view line, std::size_t from) const {
    for (std::size_t i = from > dropped_ ? from - dropped_ : 0; i < entries_.size(); ++i)
        if (entries_[i] == line) return long(dropped_ + i);
    return -1;
}

void Journal::clear() {
    entries_.clear();
    dropped_ = readCursor_ = droppedUnread_ = 0;
}

}  // namespace sd
