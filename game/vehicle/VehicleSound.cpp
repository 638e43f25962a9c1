#include "game/vehicle/VehicleSound.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsComponents.h"

namespace game {

// Everything the sounds take from the vehicle, read in this one place.
struct VehicleSound::Reading {
    float speed = 0;         // m/s
    float forwardSpeed = 0;  // m/s along the vehicle's heading (negative backwards)
    float verticalSpeed = 0;
    float slide = 0;         // m/s sideways: the tyres scrub over the road
    float cornering = 0;     // sideways acceleration in g: the tyres working to turn the car
    float throttle = 0, brake = 0;
    float topSpeed = 30, reverseTopSpeed = 8;
    int wheelsOnGround = 0;
};

namespace {

using Reading = VehicleSound::Reading;
using sd::math::clamp01;

Reading read(const sd::vehicle::VehicleController& c) {
    Reading r;
    const sd::Vec3 v = c.velocity();
    r.speed = c.speed();
    r.forwardSpeed = c.forwardSpeed();
    r.verticalSpeed = v.y;
    r.slide = std::abs(glm::dot(v, c.transform().right()));
    if (const sd::RigidBody* body = c.object().rigidBody())
        r.cornering = r.speed * std::abs(glm::dot(body->angularVelocity(), c.transform().up())) / 9.81f;
    r.throttle = c.lastCommand().throttle;
    r.brake = c.lastCommand().brake;
    r.topSpeed = std::max(1.0f, c.tuning.topSpeed);
    r.reverseTopSpeed = std::max(1.0f, c.tuning.reverseTopSpeed);
    r.wheelsOnGround = c.wheelsOnGround();
    return r;
}

// Moves `level` towards `target` as a first-order lag: `rise` and `fall` are the time constants.
float approach(float level, float target, float dt, float rise, float fall) {
    const float tau = target > level ? rise : fall;
    return level + (target - level) * (1.0f - std::exp(-dt / tau));
}

// The mix: the engine sits under the moments of play (a checkpoint's chime, a thump), about
// -25 dBFS at idle and -21 cruising; squeal and wind are quieter still.
constexpr float kIdleLevel = 0.28f;
constexpr float kSilent = 0.002f;          // below this a voice is stopped
constexpr float kSlideStart = 2.0f;        // m/s sideways before the tyres squeal
constexpr float kSlideFull = 7.0f;
constexpr float kCorneringStart = 1.2f;    // g round a corner before they squeal (the grip runs out at about 2.5)
constexpr float kCorneringFull = 2.4f;
constexpr float kWindStart = 6.0f;         // m/s: no wind below
constexpr float kWindFull = 38.0f;
constexpr float kFullLandingFall = 12.0f;  // m/s downwards at touchdown for the loudest landing
constexpr double kThumpGap = 0.1;          // seconds: one jolt, one thump

// What the tyres and the wind do at this moment: how loud (0..1 before the vehicle's volume) and
// at what pitch.
struct Voice {
    float level = 0, pitch = 1;
};

Voice tyres(const Reading& r) {
    const bool grounded = r.wheelsOnGround > 0;
    float slide = r.wheelsOnGround >= 2 ? r.slide : 0.0f;
    if (grounded && r.brake > 0.5f && r.speed > 6) slide = std::max(slide, 0.5f * r.speed * r.brake);  // locked wheels
    float squeal = clamp01((slide - kSlideStart) / (kSlideFull - kSlideStart));
    if (grounded) squeal = std::max(squeal, clamp01((r.cornering - kCorneringStart) / (kCorneringFull - kCorneringStart)));
    return {0.45f * squeal, 0.9f + 0.2f * squeal + 0.1f * clamp01(r.speed / r.topSpeed)};
}

Voice wind(const Reading& r) {
    float w = clamp01((r.speed - kWindStart) / (kWindFull - kWindStart));
    w *= std::sqrt(w);
    if (r.wheelsOnGround == 0) w = std::min(1.0f, w * 1.25f);  // in the air the rush is all there is
    return {0.45f * w, 0.85f + 0.4f * w};
}

}  // namespace

void VehicleSound::describe(sd::Fields& f) {
    f.field("engineClip", engineClip);
    f.field("squealClip", squealClip);
    f.field("windClip", windClip);
    f.field("softImpactClip", softImpactClip);
    f.field("hardImpactClip", hardImpactClip);
    f.field("landingClip", landingClip);
    f.field("idlePitch", idlePitch);
    f.field("topPitch", topPitch);
    f.field("gears", gears);
    f.field("volume", volume);
    f.field("thumpPitch", thumpPitch);
    f.field("softImpactSpeed", softImpactSpeed);
    f.field("hardImpactSpeed", hardImpactSpeed);
    f.field("fullImpactSpeed", fullImpactSpeed);
    f.field("airTime", airTime);
}

void VehicleSound::wake() {
    const std::pair<sd::AudioSource*, const sd::AudioClip*> loops[] = {
        {&engine_, &engineClip}, {&squeal_, &squealClip}, {&wind_, &windClip}};
    for (auto [voice, clip] : loops) {
        voice->attach(&engine(), &object());
        voice->clip = *clip;
        voice->loop = true;
    }
    thumps_.attach(&engine(), &object());
}

void VehicleSound::onDisable() {
    for (sd::AudioSource* voice : {&engine_, &squeal_, &wind_}) voice->stop();
    revs_ = 0;
    gear_ = 0;
    engineLevel_ = squealLevel_ = windLevel_ = 0;
    airborne_ = fallSpeed_ = 0;
}

sd::vehicle::VehicleController* VehicleSound::controller() const {
    auto* c = object().get<sd::vehicle::VehicleController>();
    return c && c->isActiveAndEnabled() && c->simulated() ? c : nullptr;
}

bool VehicleSound::heard() const { return controller() && time().timeScale() > 0; }

// The revs for a speed (a fraction of top speed) in the gear it calls for. Low gears are short:
// gear g of n tops out at (g / n)^1.25 of top speed. Each gear climbs from a little higher than the
// last began to a little higher than the last ended, so the revs saw up through the gears (a shift
// is heard as the revs dropping) while rising overall with speed.
float VehicleSound::gearRevs(float s) {
    const int n = std::max(1, gears);
    auto edge = [n](int g) { return std::pow(float(g) / float(n), 1.25f); };
    gear_ = std::clamp(gear_, 1, n);
    while (gear_ < n && s > edge(gear_)) ++gear_;
    while (gear_ > 1 && s < 0.9f * edge(gear_ - 1)) --gear_;  // below the gear's bottom, with a margin: no hunting
    const float k = n == 1 ? 1.0f : float(gear_ - 1) / float(n - 1);
    const float bottom = gear_ == 1 ? 0.0f : 0.3f + 0.25f * k;
    const float top = 0.75f + 0.25f * k;
    return bottom + (top - bottom) * clamp01((s - edge(gear_ - 1)) / (edge(gear_) - edge(gear_ - 1)));
}

// The engine's revs (0..1) wanted now: the gear's revs for the speed, a little more under the
// throttle; off the ground the wheels spin free, and at rest the throttle revs the engine.
float VehicleSound::wantedRevs(const Reading& r) {
    const float pedal = std::abs(r.throttle);
    float revs;
    if (r.forwardSpeed < -0.5f) {
        gear_ = -1;
        revs = 0.6f * clamp01(-r.forwardSpeed / r.reverseTopSpeed);
    } else {
        revs = gearRevs(r.forwardSpeed / r.topSpeed);
    }
    if (r.wheelsOnGround == 0) revs = std::max(revs, 0.9f * pedal);
    else if (r.speed < 0.1f * r.topSpeed) revs = std::max(revs, 0.3f * pedal);
    return std::min(1.0f, revs + 0.06f * pedal);
}

void VehicleSound::update() {
    // Real time: a paused game's engine still winds down to idle.
    const float dt = time().unscaledDeltaTime();
    if (dt <= 0) return;
    const sd::vehicle::VehicleController* c = controller();
    const bool running = c && time().timeScale() > 0;
    float revsWanted = 0, engineWanted = c ? kIdleLevel : 0.0f;
    Voice tyre, air;
    if (running) {
        const Reading r = read(*c);
        revsWanted = wantedRevs(r);
        engineWanted = kIdleLevel + 0.22f * revsWanted + 0.12f * std::abs(r.throttle);
        tyre = tyres(r);
        air = wind(r);
    }
    revs_ = approach(revs_, revsWanted, dt, 0.10f, 0.16f);
    engineLevel_ = approach(engineLevel_, volume * std::min(1.0f, engineWanted), dt, 0.08f, 0.12f);
    squealLevel_ = approach(squealLevel_, volume * tyre.level, dt, 0.05f, 0.12f);
    // The wind dies down slowly as the car slows, but at once when it falls silent or stands still.
    windLevel_ = approach(windLevel_, volume * air.level, dt, 0.25f, running ? 0.4f : 0.12f);
    follow(engine_, engineLevel_, idlePitch + (topPitch - idlePitch) * revs_);
    follow(squeal_, squealLevel_, tyre.pitch);
    follow(wind_, windLevel_, air.pitch);
}

void VehicleSound::follow(sd::AudioSource& voice, float level, float pitch) {
    if (level < kSilent) {
        if (voice.isPlaying()) voice.stop();
        return;
    }
    voice.volume = level;
    voice.pitch = pitch;
    voice.play();
}

void VehicleSound::fixedUpdate() {
    const sd::vehicle::VehicleController* c = controller();
    if (!c) {
        airborne_ = fallSpeed_ = 0;
        return;
    }
    const Reading r = read(*c);
    if (r.wheelsOnGround == 0) {
        airborne_ += time().fixedDeltaTime();
        fallSpeed_ = std::max(fallSpeed_, -r.verticalSpeed);
        return;
    }
    if (airborne_ >= airTime) thump(landingClip, 0.3f + 0.7f * clamp01(fallSpeed_ / kFullLandingFall));
    airborne_ = fallSpeed_ = 0;
}

// The speed into the surface struck (along the contact's normal: a scrape along a wall is no bang).
void VehicleSound::onCollisionEnter(const sd::Collision& c) {
    if (!heard()) return;
    float speed = glm::length(c.relativeVelocity);
    if (!c.contacts.empty() && glm::length(c.contacts[0].normal) > 0.5f)
        speed = std::abs(glm::dot(c.relativeVelocity, glm::normalize(c.contacts[0].normal)));
    if (speed < softImpactSpeed) return;
    const float strength = clamp01((speed - softImpactSpeed) / std::max(0.1f, fullImpactSpeed - softImpactSpeed));
    thump(speed >= hardImpactSpeed ? hardImpactClip : softImpactClip, 0.2f + 0.8f * strength);
}

void VehicleSound::thump(const sd::AudioClip& clip, float loudness) {
    if (time().timeExact() - lastThump_ < kThumpGap && lastThump_ >= 0) return;
    lastThump_ = time().timeExact();
    // A pitch a few per cent either side, so that thumps in a row are not one sound repeated.
    const float vary = 1.0f + 0.015f * float(int((thumpCount_++ * 3) % 5) - 2);
    thumps_.playOneShot(clip, volume * loudness, thumpPitch * vary);
}

SD_REGISTER_BEHAVIOUR(VehicleSound);

}  // namespace game
