/*
 * Computes the rotation afresh from both references in each update, so nothing accumulates; if
 * either reference is missing, the rotation stays untouched.
 */
#include "game/vehicle/lerpcamera.h"

#include "engine/core/SceneObject.h"


namespace game {

void lerpcamera::describe(sd::Fields& f) {
    f.field("from", from);
    f.field("to", to);
    f.field("speed", speed);
}

void lerpcamera::update() {
    if (!from || !to) return;
    transform().setRotation(sd::math::lerp(from->rotation(), to->rotation(), time().time() * speed));
}

SD_REGISTER_BEHAVIOUR(lerpcamera);

}  // namespace game
