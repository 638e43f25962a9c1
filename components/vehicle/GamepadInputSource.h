#pragma once
// A game controller, as the windowed runtime feeds it from SDL's game-controller API into the input
// axes: left stick X steers ("GamepadX"), the right trigger accelerates ("GamepadAccel"), the left
// trigger brakes and then reverses ("GamepadBrake"), the south face button ("GamepadA") brakes hard.
#include "components/vehicle/VehicleInputSource.h"

namespace sd::vehicle {

class GamepadInputSource : public VehicleInputSource {
public:
    static constexpr const char* kSteerAxis = "GamepadX";
    static constexpr const char* kAccelAxis = "GamepadAccel";
    static constexpr const char* kBrakeAxis = "GamepadBrake";
    static constexpr const char* kHandbrakeKey = "GamepadA";
    static constexpr float kDeadZone = 0.15f;

    VehicleCommand read(VehicleController& vehicle) override;
};

}  // namespace sd::vehicle
