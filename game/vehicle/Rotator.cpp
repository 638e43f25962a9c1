/*
 * Turns an object a little further each frame by an amount read from a curve.
 */
#include "game/vehicle/Rotator.h"

#include "engine/core/SceneObject.h"


namespace game {

void Rotator::describe(sd::Fields& f) {
    f.field("curve", curve);
    f.field("speed", speed);
    f.field("time", time);
}

void Rotator::update() {
    time += Behaviour::time().deltaTime();
    const float v = curve.evaluate(time);
    const float yaw = transform().eulerAngles().y;
    // Only the yaw carries over; pitch and roll are set to 0 every frame.
    transform().setRotation(sd::math::euler(0, yaw + v * speed, 0));
}

SD_REGISTER_BEHAVIOUR(Rotator);

}  // namespace game
