#pragma once
// The on-screen controls: four held buttons (accelerate, brake, left, right) found by name. A button
// counts only while its object is shown, so hidden controls drive nothing. Brake works like the
// keyboard's Down: it brakes while the vehicle rolls forward, then reverses.
#include <string>

#include "components/vehicle/VehicleInputSource.h"
#include "engine/core/Handle.h"

namespace sd::vehicle {

class TouchInputSource : public VehicleInputSource {
public:
    std::string accelerateName = "AccelerateButton";
    std::string brakeName = "BrakeButton";
    std::string leftName = "LeftButton";
    std::string rightName = "RightButton";

    VehicleCommand read(VehicleController& vehicle) override;
    // Whether the scene has the on-screen pedals and they are hidden now.
    bool controlsHidden(VehicleController& vehicle);

private:
    bool held(VehicleController& vehicle, const std::string& name, ObjectRef& cache);
    ObjectRef accelerate_, brake_, left_, right_;
};

}  // namespace sd::vehicle
