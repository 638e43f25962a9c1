/*
 * Each frame lateUpdate() eases the field of view towards a value set by the vehicle's speed, then
 * lets landings() watch the wheels and perhaps start a shake, which it turns into the camera's
 * view offset. The eased view, the time in the air and the running shake carry over between
 * frames. wake() must read the camera's own field of view first, because the widening is added to
 * it and onDisable() puts it back.
 */
#include "game/vehicle/CameraFeel.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleChaseCamera.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderData.h"
#include "game/vehicle/SmoothFollowCSharp.h"

namespace game {

SD_REGISTER_BEHAVIOUR(CameraFeel);

void CameraFeel::describe(sd::Fields& f) {
    f.field("extraFieldOfView", extraFieldOfView);
    f.field("fieldOfViewDamping", fieldOfViewDamping);
    f.field("landingSpeed", landingSpeed);
    f.field("hardLandingSpeed", hardLandingSpeed);
    f.field("shake", shake);
    f.field("shakeSeconds", shakeSeconds);
    f.field("minAirTime", minAirTime);
}

void CameraFeel::wake() {
    if (const sd::Camera* cam = object().camera()) base_ = fov_ = cam->fieldOfView;
}

void CameraFeel::onDisable() {
    if (sd::Camera* cam = object().camera()) {
        cam->fieldOfView = base_;
        cam->viewOffset = sd::Vec3(0);
    }
    fov_ = base_;
    shakeStrength_ = 0;
}

// A vehicle on the followed target wins and is not cached. Otherwise the cached one is used, and
// the scene is searched again only when that is gone or inactive. The result can be null.
sd::vehicle::VehicleController* CameraFeel::vehicle() {
    using sd::vehicle::VehicleController;
    const sd::Transform* followed = nullptr;
    if (const auto* follow = object().get<SmoothFollowCSharp>()) followed = follow->target.get();
    if (const auto* chase = object().get<sd::vehicle::VehicleChaseCamera>(); !followed && chase) followed = chase->target.get();
    if (followed)
        if (auto* v = followed->object().get<VehicleController>(); v && v->object().activeInHierarchy()) return v;
    VehicleController* v = vehicle_.get();
    if (!v || !v->object().activeInHierarchy()) {
        v = objects().findBehaviour<VehicleController>();
        vehicle_ = v;
    }
    return v;
}

void CameraFeel::landings(const sd::vehicle::VehicleController& v, float dt) {
    const int wheels = v.wheelsOnGround();
    if (wheels == 0) {
        airTime_ += dt;
        // Overwritten on every airborne frame, because by the time a wheel touches, the contact
        // may already have slowed the fall.
        fallSpeed_ = -v.velocity().y;
        return;
    }
    if (airTime_ >= minAirTime && wheels >= 2 && fallSpeed_ > landingSpeed) {
        // With the default speeds a fall at 7.5 m/s gives (7.5 - 4) / 7 = 0.5, while 4.5 m/s gives
        // 0.07 and is raised to 0.15. The 0.1 floor prevents a division by zero when both speeds
        // are equal.
        const float s = std::clamp((fallSpeed_ - landingSpeed) / std::max(hardLandingSpeed - landingSpeed, 0.1f), 0.15f, 1.0f);
        // A weaker landing must not cut short a strong shake: 0.2 s after one of strength 1 about
        // 0.3 is left, so 0.5 replaces it and 0.2 does not.
        if (s >= shakeStrength_ * std::exp(-shakeAge_ * 6)) {
            shakeStrength_ = s;
            shakeAge_ = 0;
        }
    }
    airTime_ = 0;
    fallSpeed_ = 0;
}

void CameraFeel::lateUpdate() {
    sd::Camera* cam = object().camera();
    const float dt = time().deltaTime();
    if (!cam || !(dt > 0)) return;
    const sd::vehicle::VehicleController* v = vehicle();
    const float top = v ? std::max(v->tuning.topSpeed, 1.0f) : 1.0f;
    // Reversing widens the view too. At half the top speed f is 0.5, so the default 8 degrees add
    // only 2.
    const float f = v ? std::clamp(std::abs(v->forwardSpeed()) / top, 0.0f, 1.0f) : 0.0f;
    // Eased in: little change at a cruise, the full widening only near the top.
    const float wanted = base_ + extraFieldOfView * f * f;
    // The exponential makes the easing independent of the frame rate, and it cannot overshoot on a
    // long frame.
    fov_ += (wanted - fov_) * (1 - std::exp(-fieldOfViewDamping * dt));
    cam->fieldOfView = fov_;

    if (v) landings(*v, dt);
    sd::Vec3 offset(0);
    if (shakeStrength_ > 0) {
        shakeAge_ += dt;
        const float left = 1 - shakeAge_ / std::max(shakeSeconds, 0.01f);
        if (left <= 0) {
            shakeStrength_ = 0;
        } else {
            // A jolt down first, then a quick dying wobble.
            const float a = shake * shakeStrength_ * left * left;
            const float t = shakeAge_;
            offset = sd::Vec3(std::sin(t * 53.0f) * 0.5f, -std::cos(t * 41.0f), 0) * a;
        }
    }
    // Written without a shake as well, so the last offset is cleared when one ends.
    cam->viewOffset = offset;
}

}  // namespace game
