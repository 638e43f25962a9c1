#pragma once
// A keyframed curve (value over time) with Hermite tangents, as scene data gives it:
// "curve": [[time, value, inTangent, outTangent], ...] or [[time, value], ...] (flat tangents).
// Outside its keys it holds the first / last value.
#include <vector>

namespace sd {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

struct Curve {
    std::vector<Keyframe> keys;
    float evaluate(float t) const;
    bool empty() const { return keys.empty(); }
};

}  // namespace sd
