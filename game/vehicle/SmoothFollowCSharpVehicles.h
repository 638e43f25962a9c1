#pragma once
// A follow camera over a list of transforms; SwitchCameraTarget(n) makes the n-th (from 1) the target.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class SmoothFollowCSharpVehicles : public sd::Behaviour {
    SD_BEHAVIOUR(SmoothFollowCSharpVehicles)
public:
    sd::TransformRef target;
    float distance = 6;
    float height = 1.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    std::vector<sd::TransformRef> cameraTaget;

    void describe(sd::Fields& f) override;
    void start() override;
    void lateUpdate() override;

    void SwitchCameraTarget(int id);

    static void methods(sd::Methods<SmoothFollowCSharpVehicles>& m) {
        m.add("SwitchCameraTarget", &SmoothFollowCSharpVehicles::SwitchCameraTarget);
    }
};

}  // namespace game
