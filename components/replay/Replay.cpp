/*
 * Converts commands to and from the recording's resolution, and answers how long a run lasted and
 * where its vehicle was at a given time.
 */
#include "components/replay/Replay.h"

#include <algorithm>
#include <cmath>

namespace sd::replay {

namespace {
// Clamping comes first so the rounded value fits in eight bits: 1 gives 127, -1 gives -127, and
// 0.5 (63.5) rounds to 64.
std::int8_t channel(float v, float lo) { return std::int8_t(std::lround(std::clamp(v, lo, 1.0f) * 127.0f)); }
}  // namespace

StepCommand quantize(const vehicle::VehicleCommand& c) {
    return {channel(c.throttle, -1), channel(c.steer, -1), channel(c.brake, 0)};
}

vehicle::VehicleCommand toCommand(const StepCommand& c) {
    vehicle::VehicleCommand v;
    v.throttle = float(c.throttle) / 127.0f;
    v.steer = float(c.steer) / 127.0f;
    v.brake = float(c.brake) / 127.0f;
    return v;
}

double Replay::duration() const {
    double t = 0;
    for (float f : frames) t += double(f);
    return t;
}

bool Replay::poseAt(double seconds, PoseSample& out) const {
    if (poses.empty()) return false;
    // With a 0.02 s step samples lie 0.2 s apart, so 0.5 s falls halfway between poses 2 and 3.
    const double at = std::max(0.0, seconds) / (double(fixedStep) * kPoseInterval);
    const std::size_t i = std::size_t(at);
    // From the last sample on there is no next pose to blend with, so the ghost stays there.
    if (i + 1 >= poses.size()) {
        out = poses.back();
        return true;
    }
    const float f = float(at - double(i));
    const PoseSample& a = poses[i];
    const PoseSample& b = poses[i + 1];
    out.position = a.position + (b.position - a.position) * f;
    out.rotation = math::slerp(a.rotation, b.rotation, f);
    return true;
}

}  // namespace sd::replay
