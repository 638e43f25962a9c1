/*
 * Once the run has finished, takes the camera's place relative to the car as a bearing, radius and
 * height, and blends from there to the orbit. The start values are taken once, and each later
 * frame is worked out from them and the age, around the car's current position.
 */
#include "game/vehicle/FinishOrbit.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleChaseCamera.h"
#include "engine/core/SceneObject.h"
#include "game/level/HudCameraScript.h"

namespace game {

SD_REGISTER_BEHAVIOUR(FinishOrbit);

void FinishOrbit::describe(sd::Fields& f) {
    f.field("degreesPerSecond", degreesPerSecond);
    f.field("radius", radius);
    f.field("height", height);
    f.field("lookHeight", lookHeight);
    f.field("easeSeconds", easeSeconds);
}

void FinishOrbit::lateUpdate() {
    const HudCameraScript* hud = HudCameraScript::instance.get();
    const sd::Transform* car = hud ? hud->target.get() : nullptr;
    // A car implies a hud, so the second test can use the pointer.
    if (!car || !hud->hasFinished()) return;
    if (const auto* chase = object().get<sd::vehicle::VehicleChaseCamera>(); chase && !chase->enabled()) return;
    const sd::Vec3 centre = car->position();
    if (!orbiting_) {
        const sd::Vec3 from = transform().position() - centre;
        angle0_ = std::atan2(from.x, from.z) * sd::math::kRad2Deg;
        // At least 1 m, so a camera right above the car still starts with a radius.
        radius0_ = std::max(std::hypot(from.x, from.z), 1.0f);
        height0_ = from.y;
        age_ = 0;
        orbiting_ = true;
    }
    age_ += time().deltaTime();
    // The turn gathers speed over the ease (its rate rises evenly from 0), then keeps it.
    const float ease = std::max(easeSeconds, 0.01f);
    // Both forms meet at the end of the ease: with 32 degrees per second and 1.5 s each gives 24
    // degrees.
    const float turned = age_ < ease ? degreesPerSecond * age_ * age_ / (2 * ease) : degreesPerSecond * (age_ - ease / 2);
    const float e = std::clamp(age_ / ease, 0.0f, 1.0f);
    const float blend = e * e * (3 - 2 * e);
    const float r = radius0_ + (radius - radius0_) * blend;
    const float h = height0_ + (height - height0_) * blend;
    const float a = (angle0_ + turned) * sd::math::kDeg2Rad;
    // Sine goes with x and cosine with z to match the atan2(x, z) above.
    transform().setPosition(centre + sd::Vec3(std::sin(a) * r, h, std::cos(a) * r));
    transform().lookAt(centre + sd::Vec3(0, lookHeight * blend + 1.0f * (1 - blend), 0), sd::math::kUp);
}

}  // namespace game
