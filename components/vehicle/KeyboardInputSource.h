#pragma once
// The keyboard: Up/W accelerate, Down/S brake and then reverse, Left/A and Right/D steer, Space brakes.
#include "components/vehicle/VehicleInputSource.h"

namespace sd::vehicle {

class KeyboardInputSource : public VehicleInputSource {
public:
    VehicleCommand read(VehicleController& vehicle) override;
};

}  // namespace sd::vehicle
