#pragma once
// A follow camera over a list of scene objects; SwitchTarget(n) makes the n-th (from 1) the target.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class SmoothFollowArrow : public sd::Behaviour {
    SD_BEHAVIOUR(SmoothFollowArrow)
public:
    sd::TransformRef target;
    float distance = 6;
    float height = 1.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    std::vector<sd::ObjectRef> cameraTargets;
    sd::ObjectRef CameraTarget;  // the object chosen last
    int cameraPosition = 2;

    void describe(sd::Fields& f) override;
    void start() override;
    void lateUpdate() override;

    void SwitchTarget(int id);

    static void methods(sd::Methods<SmoothFollowArrow>& m) { m.add("SwitchTarget", &SmoothFollowArrow::SwitchTarget); }
};

}  // namespace game
