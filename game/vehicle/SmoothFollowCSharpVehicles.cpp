/*
 * Passes the current target and the four tuning fields to followStep in each late update, and does
 * nothing while there is no target. start selects entry 1, replacing a target set in the scene.
 */
#include "game/vehicle/SmoothFollowCSharpVehicles.h"

#include "engine/core/SceneObject.h"
#include "game/vehicle/FollowStep.h"

namespace game {

void SmoothFollowCSharpVehicles::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("distance", distance);
    f.field("height", height);
    f.field("heightDamping", heightDamping);
    f.field("rotationDamping", rotationDamping);
    f.field("cameraTaget", cameraTaget);
}

void SmoothFollowCSharpVehicles::start() { SwitchCameraTarget(1); }

void SmoothFollowCSharpVehicles::lateUpdate() {
    if (!target) return;
    followStep(transform(), *target, {distance, height, heightDamping, rotationDamping}, time().deltaTime());
}

void SmoothFollowCSharpVehicles::SwitchCameraTarget(int id) {
    // A number outside the list keeps the current target, so with an empty list the scene's own
    // target remains.
    if (id < 1 || id > int(cameraTaget.size())) return;
    target = cameraTaget[id - 1];  // an empty entry leaves the camera idle
}

SD_REGISTER_BEHAVIOUR(SmoothFollowCSharpVehicles);

}  // namespace game
