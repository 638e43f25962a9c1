#include "components/vehicle/KeyboardInputSource.h"

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

VehicleCommand KeyboardInputSource::read(VehicleController& vehicle) {
    const Input& in = vehicle.engine().input();
    VehicleCommand c;
    c.throttle = float(in.key("Up") || in.key("W")) - float(in.key("Down") || in.key("S"));
    c.steer = float(in.key("Right") || in.key("D")) - float(in.key("Left") || in.key("A"));
    c.brake = in.key("Space") ? 1.0f : 0.0f;
    return c;
}

}  // namespace sd::vehicle
