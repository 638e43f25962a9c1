/*
 * Turns the player's held driving actions into a fresh VehicleCommand on each call and keeps
 * nothing between calls; the controller then merges it with the other devices' commands.
 */
#include "components/vehicle/KeyboardInputSource.h"

#include "components/vehicle/DriverSettings.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"
#include "engine/input/Actions.h"

namespace sd::vehicle {

SD_DEFINE_ACTIONS(driving,
    {KeyboardInputSource::kAccelerate, "Accelerate", KeyboardInputSource::kGroup, 10, {"Up", "W"}},
    {KeyboardInputSource::kReverse, "Brake / reverse", KeyboardInputSource::kGroup, 20, {"Down", "S"}},
    {KeyboardInputSource::kSteerLeft, "Steer left", KeyboardInputSource::kGroup, 30, {"Left", "A"}},
    {KeyboardInputSource::kSteerRight, "Steer right", KeyboardInputSource::kGroup, 40, {"Right", "D"}},
    {KeyboardInputSource::kHandbrake, "Handbrake", KeyboardInputSource::kGroup, 50, {"Space", "GamepadA"}});

VehicleCommand KeyboardInputSource::read(VehicleController& vehicle) {
    const Input& in = vehicle.engine().input();
    VehicleCommand c;
    // Each held flag counts as 1 or 0: accelerate alone gives 1, reverse alone -1, both together
    // 0.
    c.throttle = float(in.actionHeld(kAccelerate)) - float(in.actionHeld(kReverse));
    c.steer = DriverSettings::steer(vehicle.engine(), float(in.actionHeld(kSteerRight)) - float(in.actionHeld(kSteerLeft)));
    // Kept apart from throttle, so accelerate and handbrake held together send 1 on both channels.
    c.brake = in.actionHeld(kHandbrake) ? 1.0f : 0.0f;
    return c;
}

}  // namespace sd::vehicle
