#pragma once
// What a driven vehicle sounds like: its engine, pitched by revs that climb through the gears with
// speed and jump with the throttle; its tyres squealing when they slide; wind rising with speed;
// a thump for every impact, louder the harder it is struck; a landing thump after a jump.
//
// It sits beside the vehicle's controller and only listens to it: with the controller switched off
// (paused, after the finish) the engine winds down and falls silent and nothing else sounds. While
// the game stands still (time scale 0) the engine idles and the tyres and wind are quiet; the global
// audio pause holds all of it. The clips and the engine's range are scene data, per vehicle.
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace sd::vehicle {
class VehicleController;
}

namespace game {

class VehicleSound : public sd::Behaviour {
    SD_BEHAVIOUR(VehicleSound)
public:
    sd::AudioClip engineClip{"sounds/engine.wav"};  // a loop, pitched by the revs
    sd::AudioClip squealClip{"sounds/tyre_squeal.wav"};
    sd::AudioClip windClip{"sounds/wind.wav"};
    sd::AudioClip softImpactClip{"sounds/impact_soft.wav"};
    sd::AudioClip hardImpactClip{"sounds/impact_hard.wav"};
    sd::AudioClip landingClip{"sounds/landing.wav"};
    float idlePitch = 0.6f;        // the engine clip's pitch at idle
    float topPitch = 1.9f;         // and at full revs in top gear
    int gears = 4;                 // forward gears the revs climb through between rest and top speed
    float volume = 1;              // every sound of this vehicle
    float thumpPitch = 1;          // impacts and landings (below 1: a heavier vehicle)
    float softImpactSpeed = 1.5f;  // m/s into the surface struck: quieter impacts make no sound
    float hardImpactSpeed = 7;     // from here the hard clip
    float fullImpactSpeed = 16;    // from here full volume
    float airTime = 0.35f;         // seconds with every wheel in the air before touching down is a landing

    void describe(sd::Fields& f) override;
    void wake() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const sd::Collision& c) override;

    // What the engine is doing (a rev counter could show it).
    float revs() const { return revs_; }  // 0 idle .. 1 full revs
    int gear() const { return gear_; }    // 1.. forward, -1 reverse, 0 before it first moves

    struct Reading;

private:
    sd::vehicle::VehicleController* controller() const;
    bool heard() const;  // the controller drives and the game runs
    float gearRevs(float speedFraction);
    float wantedRevs(const Reading& r);
    void thump(const sd::AudioClip& clip, float loudness);
    static void follow(sd::AudioSource& voice, float volume, float pitch);

    sd::AudioSource engine_, squeal_, wind_, thumps_;
    float revs_ = 0;
    int gear_ = 0;
    float engineLevel_ = 0, squealLevel_ = 0, windLevel_ = 0;  // volumes reached so far
    float airborne_ = 0;      // game seconds with no wheel on the ground
    float fallSpeed_ = 0;     // m/s downwards, the fastest in this flight
    double lastThump_ = -1;   // game time of the last impact or landing heard
    unsigned thumpCount_ = 0; // varies each thump's pitch a little, the same in every run
};

}  // namespace game
