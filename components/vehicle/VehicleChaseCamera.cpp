#include "components/vehicle/VehicleChaseCamera.h"

#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

SD_REGISTER_BEHAVIOUR(VehicleChaseCamera);

void VehicleChaseCamera::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("distance", distance);
    f.field("height", height);
    f.field("lookHeight", lookHeight);
    f.field("headingDamping", headingDamping);
    f.field("heightDamping", heightDamping);
}

sd::Transform* VehicleChaseCamera::followed() {
    if (Transform* t = target.get(); t && t->object().activeInHierarchy()) return t;
    // The first shown vehicle controller: searched for again only when objects were shown, hidden,
    // made, destroyed or switched since the last search, which would have found the same one.
    if (searchedAt_ != engine().objectChanges()) {
        found_ = engine().findBehaviour<VehicleController>();
        searchedAt_ = engine().objectChanges();
    }
    VehicleController* v = found_.get();
    return v ? &v->transform() : nullptr;
}

namespace {
float headingOf(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}
}  // namespace

void VehicleChaseCamera::snap() {
    Transform* t = followed();
    if (!t) return;
    heading_ = headingOf(*t);
    y_ = t->position().y + height;
    placed_ = true;
    lateUpdate();
}

void VehicleChaseCamera::lateUpdate() {
    Transform* t = followed();
    if (!t) return;
    const float dt = time().unscaledDeltaTime() * (time().timeScale() > 0 ? 1.0f : 0.0f);
    const Vec3 p = t->position();
    if (!placed_) {
        heading_ = headingOf(*t);
        y_ = p.y + height;
        placed_ = true;
    }
    // Ease the heading and height towards the vehicle's; exponential so it is frame-rate independent.
    heading_ += math::deltaAngle(heading_, headingOf(*t)) * (1 - std::exp(-headingDamping * dt));
    y_ = math::lerpUnclamped(y_, p.y + height, 1 - std::exp(-heightDamping * dt));
    const float h = heading_ * math::kDeg2Rad;
    const Vec3 behind(-std::sin(h) * distance, 0, -std::cos(h) * distance);
    transform().setPosition(Vec3(p.x + behind.x, y_, p.z + behind.z));
    transform().lookAt(p + Vec3(0, lookHeight, 0));
}

}  // namespace sd::vehicle
