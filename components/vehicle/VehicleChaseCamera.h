#pragma once
// The vehicle's chase camera: keeps its object behind and above the vehicle, looking at it, with the
// heading and height eased so jumps and spins do not shake the view. With no `target` set (or the
// target hidden) it follows the first shown vehicle controller. Switched off (setEnabled(false))
// it stops following and stays where it is.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace sd::vehicle {

class VehicleController;

class VehicleChaseCamera : public sd::Behaviour {
    SD_BEHAVIOUR(VehicleChaseCamera)
public:
    sd::TransformRef target;
    float distance = 7.5f;      // m behind
    float height = 3.0f;        // m above
    float lookHeight = 1.0f;    // m above the vehicle's origin it looks at
    float headingDamping = 4;   // 1/s
    float heightDamping = 3;    // 1/s

    void describe(sd::Fields& f) override;
    void lateUpdate() override;
    // Puts the camera at its resting place behind the target at once (scene start, after a reset).
    void snap();

    static void methods(sd::Methods<VehicleChaseCamera>& m) { m.add("Snap", &VehicleChaseCamera::snap); }

private:
    sd::Transform* followed();
    BehaviourRef<VehicleController> found_;      // the followed controller when `target` is not shown
    std::uint64_t searchedAt_ = 0;                 // Engine::objectChanges() when it was searched for
    bool placed_ = false;
    float heading_ = 0;  // degrees
    float y_ = 0;
};

}  // namespace sd::vehicle
