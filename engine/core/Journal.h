#pragma once
// The journal: one ordered record of the platform calls the game makes (sounds played, URLs opened,
// scenes loaded, ads, purchases, achievements...), one line each, e.g. "sound sounds/click.wav",
// "load GamePlay async", "ad interstitial AdMob". Tests assert on the order of these lines.
//
// Like the log, it keeps a bounded window, so that a long run does not grow without end: at most
// kMaxEntries lines. When it is full the oldest lines go, those already read (takeNew) first, in
// blocks of half the window so that trimming stays rare; what was dropped is counted.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Journal {
public:
    static constexpr std::size_t kMaxEntries = 10000;

    void record(std::string line);
    // The lines kept, oldest first.
    const std::vector<std::string>& entries() const { return entries_; }
    // Lines recorded since the previous call (the script runner's `journal`); `droppedUnread`, when
    // given, is set to the number of lines that were dropped before this call could see them.
    std::vector<std::string> takeNew(std::size_t* droppedUnread = nullptr);
    // Position of the first entry equal to `line` at or after position `from`, or -1. Positions count
    // every line ever recorded, so one taken before old lines were dropped still means the same line.
    long find(std::string_view line, std::size_t from = 0) const;
    bool contains(std::string_view line) const { return find(line) >= 0; }
    // The position the next line will have: the number of lines ever recorded.
    std::size_t recorded() const { return dropped_ + entries_.size(); }
    std::size_t dropped() const { return dropped_; }
    void clear();

private:
    std::vector<std::string> entries_;
    std::size_t dropped_ = 0;        // lines dropped from the front of the window
    std::size_t readCursor_ = 0;     // index into entries_ of the first line not yet taken
    std::size_t droppedUnread_ = 0;  // dropped before takeNew saw them, since its last call
};

}  // namespace sd
