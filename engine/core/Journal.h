#pragma once
// The journal: one ordered record of the platform calls the game makes (sounds played, URLs opened,
// scenes loaded, ads, purchases, achievements...), one line each, e.g. "sound sounds/click.wav",
// "load GamePlay async", "ad interstitial AdMob". Tests assert on the order of these lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Journal {
public:
    void record(std::string line);
    const std::vector<std::string>& entries() const { return entries_; }
    // Entries recorded since the previous call (the script runner's `journal`).
    std::vector<std::string> takeNew();
    // Index of the first entry equal to `line` at or after `from`, or -1.
    long find(std::string_view line, std::size_t from = 0) const;
    bool contains(std::string_view line) const { return find(line) >= 0; }
    void clear();

private:
    std::vector<std::string> entries_;
    std::size_t readCursor_ = 0;
};

}  // namespace sd
