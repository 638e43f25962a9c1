#include "components/vehicle/GamepadInputSource.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

namespace {
float deadZone(float v, float zone) {
    if (std::abs(v) < zone) return 0;
    // Rescale so the stick still reaches full lock at its edge.
    const float s = (std::abs(v) - zone) / (1 - zone);
    return std::clamp(v < 0 ? -s : s, -1.0f, 1.0f);
}
}  // namespace

VehicleCommand GamepadInputSource::read(VehicleController& vehicle) {
    const Input& in = vehicle.engine().input();
    VehicleCommand c;
    c.steer = deadZone(in.axis(kSteerAxis), kDeadZone);
    c.throttle = std::clamp(deadZone(in.axis(kAccelAxis), kDeadZone) - deadZone(in.axis(kBrakeAxis), kDeadZone), -1.0f, 1.0f);
    c.brake = in.key(kHandbrakeKey) ? 1.0f : 0.0f;
    return c;
}

}  // namespace sd::vehicle
