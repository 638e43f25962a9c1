#include "game/look/LoopPath.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The loop's path in its own plane: the track's pitch turns through a full circle over its length S
// with the curvature sin^2(pi s / S) * 4 pi / S, so it bends in gently from the road, tightest at the
// top (radius S / 4 pi), and gently out again; the path comes down kLoopExit * S ahead of where it
// went up. Its height is kLoopHeight * S. (tools/world/course.py draws the racing line round it.)
constexpr float kLoopHeight = 0.21908f, kLoopExit = 0.44005f;

struct LoopPoint {
    float along, up, pitch;  // metres ahead, metres up, radians
};

std::vector<LoopPoint> loopPath(float length, int steps) {
    std::vector<LoopPoint> path{{0, 0, 0}};
    const float ds = length / float(steps), peak = 4 * sd::math::kPi / length;
    float pitch = 0, along = 0, up = 0;
    for (int i = 0; i < steps; ++i) {
        // Midpoint steps of the pitch, then of the position.
        const float s0 = ds * float(i), s1 = s0 + ds;
        auto angle = [&](float s) { return peak * (s / 2 - length * std::sin(2 * sd::math::kPi * s / length) / (4 * sd::math::kPi)); };
        const float mid = angle(0.5f * (s0 + s1));
        along += std::cos(mid) * ds;
        up += std::sin(mid) * ds;
        pitch = angle(s1);
        path.push_back({along, up, pitch});
    }
    return path;
}

}  // namespace

std::vector<sd::Vec3> loopCentreLine(float height, float shift, int steps) {
    const std::vector<LoopPoint> path = loopPath(std::max(height, 1.0f) / kLoopHeight, steps);
    std::vector<sd::Vec3> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float side = shift * (t - std::sin(2 * sd::math::kPi * t) / (2 * sd::math::kPi));  // drifts over, eased
        out.push_back(sd::Vec3(side, path[std::size_t(i)].up, path[std::size_t(i)].along));
    }
    return out;
}

std::vector<sd::Vec3> loopInward(float height, int steps) {
    const std::vector<LoopPoint> path = loopPath(std::max(height, 1.0f) / kLoopHeight, steps);
    std::vector<sd::Vec3> out;
    for (const LoopPoint& p : path) out.push_back(sd::Vec3(0, std::cos(p.pitch), -std::sin(p.pitch)));
    return out;
}

float loopExitAhead(float height) { return loopLength(height) * kLoopExit; }
float loopLength(float height) { return std::max(height, 1.0f) / kLoopHeight; }

}  // namespace game
