#pragma once
// A stretch of a road's edge, between two of its points, that carries a barrier: guard rail, fence
// or concrete wall, on the left, the right or both sides (RoadRibbon::barriers).
#include <string>

#include "engine/core/Fields.h"

namespace game {

enum class RoadSide { Left, Right, Both };
inline constexpr const char* kRoadSideNames[] = {"Left", "Right", "Both"};

struct RoadSpan {
    int from = 0;  // first point index
    int to = 0;    // last point index (inclusive)
    RoadSide side = RoadSide::Both;
    std::string style = "rail";  // "rail" (steel guard rail), "fence" (wooden), "wall" (concrete)

    void describe(sd::Fields& f) {
        f.field("from", from);
        f.field("to", to);
        f.field("side", side, kRoadSideNames);
        f.field("style", style);
    }
};

}  // namespace game
