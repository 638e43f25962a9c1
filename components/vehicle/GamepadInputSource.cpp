/*
 * Turns the pad's axes into a vehicle command. Both triggers share one throttle value, accelerator
 * minus brake: 1.0 and 0.4 give 0.6, and the brake alone goes negative.
 */
#include "components/vehicle/GamepadInputSource.h"

#include <algorithm>

#include "components/vehicle/DriverSettings.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

VehicleCommand GamepadInputSource::read(VehicleController& vehicle) {
    const Input& in = vehicle.engine().input();
    VehicleCommand c;
    c.steer = DriverSettings::steer(vehicle.engine(), in.axis(kSteerAxis));
    c.throttle = std::clamp(in.axis(kAccelAxis) - in.axis(kBrakeAxis), -1.0f, 1.0f);
    return c;
}

}  // namespace sd::vehicle
