#pragma once
// Something that drives a vehicle: a player's device or the autopilot. The controller asks its source
// once per physics step.
#include "components/vehicle/VehicleCommand.h"

namespace sd::vehicle {

class VehicleController;

class VehicleInputSource {
public:
    virtual ~VehicleInputSource() = default;
    virtual VehicleCommand read(VehicleController& vehicle) = 0;
};

}  // namespace sd::vehicle
