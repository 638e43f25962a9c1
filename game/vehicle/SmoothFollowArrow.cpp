/*
 * Makes its object follow one of several selectable targets. SwitchTarget() chooses the target,
 * and lateUpdate() hands it with the distance, height and damping settings to followStep() each
 * frame; while there is no target the object stays where it is.
 */
#include "game/vehicle/SmoothFollowArrow.h"

#include "engine/core/SceneObject.h"
#include "game/vehicle/FollowStep.h"

namespace game {

void SmoothFollowArrow::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("distance", distance);
    f.field("height", height);
    f.field("heightDamping", heightDamping);
    f.field("rotationDamping", rotationDamping);
    f.field("cameraTargets", cameraTargets);
    f.field("CameraTarget", CameraTarget);
    f.field("cameraPosition", cameraPosition);
}

void SmoothFollowArrow::start() { SwitchTarget(1); }

void SmoothFollowArrow::lateUpdate() {
    if (!target) return;
    followStep(transform(), *target, {distance, height, heightDamping, rotationDamping}, time().deltaTime());
}

// Ids count from 1, so id 1 picks cameraTargets[0]. An id out of range changes nothing, which also
// covers the call from start() with an empty list.
void SmoothFollowArrow::SwitchTarget(int id) {
    if (id < 1 || id > int(cameraTargets.size())) return;
    CameraTarget = cameraTargets[id - 1];
    // An empty entry leaves nothing chosen and the camera on its previous target.
    if (sd::SceneObject* o = CameraTarget.get())
        target = sd::TransformRef(o);
    else
        CameraTarget = sd::ObjectRef();
}

SD_REGISTER_BEHAVIOUR(SmoothFollowArrow);

}  // namespace game
