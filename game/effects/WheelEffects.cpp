/*
 * Decides for each wheel, every frame, what its tyre throws up and whether it leaves a mark.
 * update() reads the vehicle's state, works out how hard each tyre scrubs, finds the surface under
 * it and then emits dust, splashes or smoke. The surface comes from the material or tag of the
 * ground object, but water volumes noted by onTriggerEnter() override it. Fractions of particles
 * and the mark track are kept per wheel between frames.
 */
#include "game/effects/WheelEffects.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/core/Services.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderData.h"

namespace game {

SD_REGISTER_BEHAVIOUR(WheelEffects);

namespace {

// `material` is the name without its "terrain_" prefix. The first row doubles as the tint for
// terrain that has no row here, so its place matters.
struct LooseGround {
    std::string_view material;
    sd::Vec4 dust;
};
// Dust a little paler than the ground it comes off.
constexpr LooseGround kLoose[] = {
    {"dirt", {0.72f, 0.62f, 0.48f, 1}},
    {"grass", {0.66f, 0.62f, 0.48f, 1}},
    {"sand", {0.92f, 0.85f, 0.68f, 1}},
    {"snow", {0.95f, 0.97f, 1.0f, 1}},
};

}  // namespace

// "grass" and "terrain_grass" find the same row. An unlisted terrain such as "terrain_rock" is
// loose with the dirt tint, while plain "rock" is not loose and leaves `dustTint` as it was.
// `dustTint` may be null.
bool WheelEffects::looseMaterial(std::string_view material, sd::Vec4* dustTint) {
    constexpr std::string_view terrain = "terrain_";
    const bool isTerrain = material.starts_with(terrain);
    const std::string_view kind = isTerrain ? material.substr(terrain.size()) : material;
    for (const LooseGround& g : kLoose)
        if (kind == g.material) {
            if (dustTint) *dustTint = g.dust;
            return true;
        }
    if (!isTerrain) return false;
    if (dustTint) *dustTint = kLoose[0].dust;  // the terrain's other surfaces throw earth
    return true;
}

// Climbs from the object towards the root. The nearest renderer settles the matter by its
// material, so a "water" tag above that renderer is not seen.
bool WheelEffects::isWater(const sd::SceneObject& o) {
    for (const sd::SceneObject* p = &o; p; p = p->parent()) {
        if (p->compareTag("water")) return true;
        if (const sd::MeshRenderer* r = p->meshRenderer()) return r->material == "water";
    }
    return false;
}

// Writes `dustTint` only for loose ground, so the caller must give it a value first. No ground
// object counts as hard.
WheelEffects::Surface WheelEffects::surfaceOf(const sd::SceneObject* ground, sd::Vec4* dustTint) {
    if (!ground) return Surface::Hard;
    if (isWater(*ground)) return Surface::Water;
    // A part without a renderer of its own (a collider child) takes its parent's surface.
    for (const sd::SceneObject* o = ground; o; o = o->parent())
        if (const sd::MeshRenderer* r = o->meshRenderer())
            return looseMaterial(r->material, dustTint) ? Surface::Loose : Surface::Hard;
    return Surface::Hard;
}

// Keeps the volume as a candidate for inWaterVolume(), which does the real test. The first loop
// looks through both slots before one is filled, so a volume entered again cannot take the second
// slot too.
void WheelEffects::onTriggerEnter(sd::SceneObject& other) {
    if (!isWater(other)) return;
    for (sd::ObjectRef& w : waters_)
        if (w.get() == &other) return;
    for (sd::ObjectRef& w : waters_)
        if (!w.get()) {
            w = &other;
            return;
        }
    waters_[0] = &other;  // more than two at once: the newest takes the oldest's place
}

bool WheelEffects::inWaterVolume(const sd::Vec3& point) {
    for (sd::ObjectRef& w : waters_) {
        const sd::SceneObject* o = w.get();
        const sd::Collider* c = o ? o->collider() : nullptr;
        if (!c || !o->activeInHierarchy() || (c->shape != sd::ColliderShape::Box && c->shape != sd::ColliderShape::Sphere)) continue;
        // In the volume's own space its turn and scale drop out, so comparing each axis with the
        // half size is enough. A sphere uses its radius as the half size on all three.
        const sd::Vec3 local = o->transform().inverseTransformPoint(point) - c->center;
        const sd::Vec3 half = c->shape == sd::ColliderShape::Box ? c->size * 0.5f : sd::Vec3(c->radius);
        if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z) return true;
    }
    return false;
}

void WheelEffects::describe(sd::Fields& f) {
    f.field("dustRate", dustRate);
    f.field("minDustSpeed", minDustSpeed);
    f.field("fullSpeed", fullSpeed);
    f.field("smokeRate", smokeRate);
    f.field("minSmokeSpeed", minSmokeSpeed);
    f.field("slideGrip", slideGrip);
    f.field("hardBrake", hardBrake);
    f.field("splashRate", splashRate);
}

void WheelEffects::liftAll() {
    // find() and the null check let this do nothing when there is no mark service.
    sd::GroundMarks* marks = services().find<sd::GroundMarks>();
    if (!marks) return;
    for (Wheel& w : wheels_) marks->lift(w.track);
}

// update() lifts the marks of wheels that stop scrubbing, but it does not run while this is
// disabled.
void WheelEffects::onDisable() { liftAll(); }

void WheelEffects::update() {
    const float dt = time().deltaTime();
    if (!(dt > 0)) return;
    const auto* controller = object().get<sd::vehicle::VehicleController>();
    if (!controller) return;
    const sd::RaycastVehicle& vehicle = controller->raycastVehicle();
    sd::ParticleSystem& particles = services().get<sd::ParticleSystem>();
    sd::GroundMarks& marks = services().get<sd::GroundMarks>();
    const sd::Vec3 velocity = controller->velocity();
    const float speed = glm::length(velocity);
    // Braking: the brake pedal, or the throttle pushed against the way the car rolls.
    const sd::vehicle::VehicleCommand& command = controller->lastCommand();
    const float forward = controller->forwardSpeed();
    float pedal = command.brake;
    // Beyond 1 m/s only, so pulling away from rest is not taken for braking. Rolling forward at 10
    // with throttle -0.8 and brake 0.2 gives a pedal of 0.8.
    if (forward > 1 && command.throttle < 0) pedal = std::max(pedal, -command.throttle);
    if (forward < -1 && command.throttle > 0) pedal = std::max(pedal, command.throttle);
    // Rescales the pedal above `hardBrake` to 0..1: with 0.6, a pedal of 0.8 gives 0.5. The lower
    // bound avoids dividing by zero when `hardBrake` is 1.
    const float braking = std::clamp((pedal - hardBrake) / std::max(1 - hardBrake, 1e-3f), 0.0f, 1.0f);
    const int count = std::min(vehicle.wheelCount(), kMaxWheels);
    for (int i = 0; i < count; ++i) {
        Wheel& w = wheels_[std::size_t(i)];
        // A negative track means none is open yet; once opened it is kept for the wheel's later
        // marks.
        if (w.track < 0) w.track = marks.openTrack();
        const sd::WheelState s = vehicle.wheel(i);
        if (!s.inContact) {
            marks.lift(w.track);
            continue;
        }
        // How hard the tyre is scrubbing, 0..1: sliding (lost grip), or held by a hard brake at speed.
        const float slide = std::clamp((slideGrip - s.skid) / std::max(slideGrip, 1e-3f), 0.0f, 1.0f);
        // Any braking past the threshold counts for at least 0.5, and 0.5 of braking gives 0.75.
        // The larger cause wins, so sliding under brakes never adds up to more than 1.
        const float scrub = std::max(slide, braking > 0 ? 0.5f + 0.5f * braking : 0.0f);
        const float pace = std::clamp(speed / fullSpeed, 0.0f, 1.0f);
        EffectSource source;
        source.position = s.contactPoint;
        source.normal = s.contactNormal;
        source.velocity = velocity;
        sd::Vec4 tint{1, 1, 1, 1};
        Surface surface = surfaceOf(s.ground.get(), &tint);
        // With both slots empty the volume test is skipped. The tested point is raised 0.05 along
        // the normal, off the ground and into water lying on it.
        if (waters_[0].get() || waters_[1].get())
            if (inWaterVolume(s.contactPoint + s.contactNormal * 0.05f)) surface = Surface::Water;
        source.tint = tint;
        bool marking = false;
        switch (surface) {
        case Surface::Loose:
            if (speed > minDustSpeed) {
                source.strength = std::max(pace, scrub);
                // The factor runs from 0.35 to 2, at full pace and full scrub. At 40 particles a
                // second a frame of 1/60 s is due only 0.67 of one, hence the carry kept for each
                // wheel.
                const int n = particles.share(dustRate * dt * (0.35f + 0.65f * pace + scrub), w.dustCarry);
                if (n > 0) spawner_.emit(particles, EffectKind::Dust, source, n);
            }
            break;
        case Surface::Water:
            if (speed > minDustSpeed) {
                source.strength = pace;
                const int n = particles.share(splashRate * dt * (0.3f + 0.7f * pace), w.splashCarry);
                if (n > 0) spawner_.emit(particles, EffectKind::Splash, source, n);
            }
            break;
        case Surface::Hard:
            if (scrub > 0 && speed > minSmokeSpeed) {
                marking = true;
                source.strength = scrub;
                const int n = particles.share(smokeRate * dt * scrub, w.smokeCarry);
                if (n > 0) spawner_.emit(particles, EffectKind::Smoke, source, n);
                // The wheel's own x axis turned into the world: the direction in which the mark
                // has its width.
                const sd::Vec3 across = s.rotation * sd::Vec3(1, 0, 0);
                marks.lay(w.track, s.contactPoint, s.contactNormal, across, controller->tuning.wheelWidth * 0.9f, 0.45f + 0.5f * scrub);
            }
            break;
        }
        // Covers each way of not laying a mark this frame: loose ground, water, or a hard road
        // without enough scrub or speed.
        if (!marking) marks.lift(w.track);
    }
}

}  // namespace game
