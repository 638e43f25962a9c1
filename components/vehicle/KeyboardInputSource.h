#pragma once
// The player's keys, as actions the player can rebind (engine/input/Actions.h): by default Up/W
// accelerate, Down/S brake and then reverse, Left/A and Right/D steer, Space (and the gamepad's A)
// brakes hard. Steering follows the player's sensitivity (DriverSettings).
#include "components/vehicle/VehicleInputSource.h"

namespace sd::vehicle {

class KeyboardInputSource : public VehicleInputSource {
public:
    static constexpr const char* kAccelerate = "Accelerate";
    static constexpr const char* kReverse = "Reverse";
    static constexpr const char* kSteerLeft = "SteerLeft";
    static constexpr const char* kSteerRight = "SteerRight";
    static constexpr const char* kHandbrake = "Handbrake";
    static constexpr const char* kGroup = "Driving";

    VehicleCommand read(VehicleController& vehicle) override;
};

}  // namespace sd::vehicle
