#pragma once
// A game controller, as the windowed runtime feeds it from SDL's game-controller API into the input
// axes, past the player's dead zone (Input::stickDeadZone): left stick X steers ("GamepadX"), the
// right trigger accelerates ("GamepadAccel"), the left trigger brakes and then reverses
// ("GamepadBrake"). The pad's buttons are keys of the driving actions (KeyboardInputSource: the
// south face button, "GamepadA", is the handbrake by default). Steering follows the player's
// sensitivity (DriverSettings).
#include "components/vehicle/VehicleInputSource.h"

namespace sd::vehicle {

class GamepadInputSource : public VehicleInputSource {
public:
    static constexpr const char* kSteerAxis = "GamepadX";
    static constexpr const char* kAccelAxis = "GamepadAccel";
    static constexpr const char* kBrakeAxis = "GamepadBrake";

    VehicleCommand read(VehicleController& vehicle) override;
};

}  // namespace sd::vehicle
