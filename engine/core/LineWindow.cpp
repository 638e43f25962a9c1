/*
 * Keeps lines in one text buffer with a list of end offsets, trimming from the front when full.
 * takeNew() moves the read cursor, which decides how much add() may drop without counting it as
 * unread.
 */
#include "engine/core/LineWindow.h"

#include <algorithm>

namespace sd {

void LineWindow::add(std::string_view line) {
    // A limit of 0 turns trimming off.
    if (ends_.size() >= maxLines_ && maxLines_ > 0) {
        // Lines already read go first; when fewer than half are, the oldest unread ones go too.
        const std::size_t drop = std::min(ends_.size(), std::max(readCursor_, maxLines_ / 2));
        const std::size_t bytes = ends_[drop - 1];
        text_.erase(0, bytes);
        ends_.erase(ends_.begin(), ends_.begin() + std::ptrdiff_t(drop));
        for (std::size_t& end : ends_) end -= bytes;
        dropped_ += drop;
        // With a limit of 4096 and 100 lines read, 2048 go and 1948 of them count as unread.
        droppedUnread_ += drop - std::min(drop, readCursor_);
        readCursor_ -= std::min(drop, readCursor_);
    }
    text_.append(line);
    ends_.push_back(text_.size());
    copiesCurrent_ = false;
}

std::string_view LineWindow::at(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

const std::vector<std::string>& LineWindow::all() const {
    if (!copiesCurrent_) {
        copies_.clear();
        copies_.reserve(ends_.size());
        for (std::size_t i = 0; i < ends_.size(); ++i) copies_.emplace_back(at(i));
        copiesCurrent_ = true;
    }
    return copies_;
}

std::vector<std::string> LineWindow::takeNew(std::size_t* droppedUnread) {
    std::vector<std::string> out;
    for (std::size_t i = readCursor_; i < ends_.size(); ++i) out.emplace_back(at(i));
    readCursor_ = ends_.size();
    if (droppedUnread) *droppedUnread = droppedUnread_;
    droppedUnread_ = 0;
    return out;
}

// Positions restart at 0, so those taken earlier no longer name the same lines.
void LineWindow::clear() {
    text_.clear();
    ends_.clear();
    copies_.clear();
    copiesCurrent_ = true;
    dropped_ = readCursor_ = droppedUnread_ = 0;
}

}  // namespace sd
