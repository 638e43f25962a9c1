#pragma once
// The journal: one ordered record of the platform calls the game makes (sounds played, URLs opened,
// scenes loaded, ads, purchases, achievements...), one line each, e.g. "sound sounds/click.wav",
// "load GamePlay async", "ad interstitial AdMob". Tests assert on the order of these lines.
//
// Like the log, it keeps a bounded window (LineWindow.h), so that a long run does not grow without
// end: its newest kMaxEntries lines, with a count of those dropped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LineWindow.h"

namespace sd {

class Journal {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    void record(std::string_view line) { lines_.add(line); }
    // The lines kept, oldest first.
    const std::vector<std::string>& entries() const { return lines_.all(); }
    std::size_t size() const { return lines_.size(); }
    // Lines recorded since the previous call (the script runner's `journal`); `droppedUnread`, when
    // given, is set to the number of lines that were dropped before this call could see them.
    std::vector<std::string> takeNew(std::size_t* droppedUnread = nullptr) { return lines_.takeNew(droppedUnread); }
    // Position of the first entry equal to `line` at or after position `from`, or -1. Positions count
    // every line ever recorded, so one taken before old lines were dropped still means the same line.
    long find(std::string_view line, std::size_t from = 0) const;
    bool contains(std::string_view line) const { return find(line) >= 0; }
    // The position the next line will have: the number of lines ever recorded.
    std::size_t recorded() const { return lines_.recorded(); }
    std::size_t dropped() const { return lines_.dropped(); }
    void clear() { lines_.clear(); }

private:
    LineWindow lines_{kMaxEntries};
};

}  // namespace sd
