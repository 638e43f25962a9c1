#pragma once
// A race number as blocks: each digit drawn with the seven bars of a segment display, so that the
// number can be laid onto a panel as thin geometry.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct NumberBar {
    sd::Vec2 lo, hi;  // reading direction x, up y
};

// The bars of `digits` (characters other than 0-9 are skipped) `height` tall, centred on the origin.
std::vector<NumberBar> raceNumberBars(std::string_view digits, float height);

}  // namespace game
