#pragma once
// Watches what drives a vehicle, step by step (a run's recording): every command the vehicle is
// about to apply, which the observer may round to the resolution it keeps, and every reset.
#include "components/vehicle/VehicleCommand.h"
#include "engine/core/Math.h"

namespace sd::vehicle {

class VehicleStepObserver {
public:
    virtual ~VehicleStepObserver() = default;
    // The command of this physics step; what it returns is what the vehicle applies.
    virtual VehicleCommand stepCommand(const VehicleCommand& command) = 0;
    // The vehicle was moved to this pose (at rest, or with its motion kept).
    virtual void vehicleReset(const Vec3& position, const Quat& rotation, bool keepVelocity) = 0;
};

}  // namespace sd::vehicle
