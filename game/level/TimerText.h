#pragma once
// How the level timer reads on screen, and the float-to-whole-seconds conversion the run uses.
#include <cmath>
#include <limits>
#include <string>

namespace game {

// The value converted toward zero (NaN reads 0; values beyond the int range are clamped).
inline int towardZero(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Under a minute: whole seconds and "Sec" with no space ("45Sec", also "0Sec" just below zero);
// from a minute up: minutes and two-digit seconds ("2:05").
inline std::string timerText(float mytime) {
    const int n = towardZero(mytime);
    if (mytime < 60) return std::to_string(n) + "Sec";
    const int seconds = n % 60;
    return std::to_string(n / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

// The text the set-up shows before the level time is loaded: " 0 Sec" for a field left at 0.
inline std::string setUpTimerText(float mytime) { return " " + std::to_string(towardZero(mytime)) + " Sec"; }

}  // namespace game
