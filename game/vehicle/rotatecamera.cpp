/*
 * Orbits a centre fixed once in start, so a target that moves later is not followed; without a
 * target, the point field itself is the centre.
 */
#include "game/vehicle/rotatecamera.h"

#include "engine/core/SceneObject.h"


namespace game {

void rotatecamera::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("speedMod", speedMod);
    f.field("point", point);
}

void rotatecamera::start() {
    if (target) point = target->position();
    transform().lookAt(point, sd::math::kUp);
}

void rotatecamera::update() {
    transform().rotateAround(point, sd::math::kUp, 20 * time().deltaTime() * speedMod);
}

SD_REGISTER_BEHAVIOUR(rotatecamera);

}  // namespace game
