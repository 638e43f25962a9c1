#include "game/vehicle/SmoothFollowCSharp.h"

#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/LevelNumbers.h"
#include "game/foundation/PrefKeys.h"
#include "game/vehicle/FollowStep.h"

namespace game {

sd::BehaviourRef<SmoothFollowCSharp> SmoothFollowCSharp::instance;

void SmoothFollowCSharp::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("distance", distance);
    f.field("height", height);
    f.field("heightDamping", heightDamping);
    f.field("rotationDamping", rotationDamping);
    f.field("vehicles", vehicles);
    f.slot("instance", instance);
}

void SmoothFollowCSharp::wake() { instance = this; }

void SmoothFollowCSharp::start() {
    // A number outside the list follows vehicle 1, the vehicle the free-roam controller then drives;
    // the controller writes the log line for it, so this camera passes no log.
    const int vehicle = indexFromNumber(prefs().getInt(keys::Vehicle), int(vehicles.size()), "Vehicle", nullptr);
    if (vehicle >= 0) target = vehicles[std::size_t(vehicle)];
}

void SmoothFollowCSharp::update() {
    if (!target) return;
    followStep(transform(), *target, {distance, height, heightDamping, rotationDamping}, time().deltaTime());
}

void SmoothFollowCSharp::ResetCar1() {
    if (!target) return;
    sd::Vec3 p = target->position();
    transform().setPosition(p);
    p.y += 3;
    transform().setPosition(p);
}

SD_REGISTER_BEHAVIOUR(SmoothFollowCSharp);

}  // namespace game
