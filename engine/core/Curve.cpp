#include "engine/core/Curve.h"

#include <algorithm>

namespace sd {

// Cubic Hermite between the two keys around `t`; tangents are slopes (value per second), scaled by
// the span as usual. Keys are kept in time order by whoever builds the curve (the scene loader
// refuses out-of-order keys).
float Curve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;

    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *after;
    const Keyframe& k0 = *(after - 1);
    const float span = k1.time - k0.time;
    if (span <= 0.0f) return k1.value;

    const float s = (t - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace sd
