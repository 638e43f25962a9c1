#pragma once
// The stored vehicle and level numbers as indices into the scene's per-vehicle and per-level arrays.
// A number outside the range the scene holds (a fresh install's "Level" 0 from the free-mode button,
// say) falls back to the first entry with one log line, so nothing reads outside an array. The level
// run, free roam and its chase camera all choose this way. Where several behaviours of one scene read
// the same number, the scene's controller passes the log and the others pass none, so the scene
// reports a bad number once.
#include <string>

#include "engine/core/Log.h"

namespace game {

// 0-based index for a 1-based `number` among `count` entries; 0 (with a log line naming `what`) when
// it is out of range. Returns -1 only when there are no entries at all.
inline int indexFromNumber(int number, int count, const char* what, sd::Log* log) {
    if (count <= 0) {
        if (log) log->warn(std::string(what) + " " + std::to_string(number) + ": the scene has none to choose from");
        return -1;
    }
    if (number >= 1 && number <= count) return number - 1;
    if (log)
        log->warn(std::string(what) + " " + std::to_string(number) + " is outside 1.." + std::to_string(count) + ": using " +
                  what + " 1");
    return 0;
}

}  // namespace game
