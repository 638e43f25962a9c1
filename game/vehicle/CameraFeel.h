#pragma once
// The feel of speed in a chase camera: the view widens by a few degrees as the vehicle nears its
// top speed, and a hard landing shakes the picture for a moment. It sits on the camera object
// beside the behaviour that places it and changes only what the camera shows (its field of view and
// its view offset), never where the object stands, so the follow rules read the same transform.
//
// The vehicle is the one the camera follows (the target of its follow behaviour), else the first
// shown vehicle controller. Game time drives it: paused, the view holds still.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace sd::vehicle {
class VehicleController;
}

namespace game {

class CameraFeel : public sd::Behaviour {
    SD_BEHAVIOUR(CameraFeel)
public:
    float extraFieldOfView = 8;     // degrees more at top speed
    float fieldOfViewDamping = 2.5f;  // 1/s
    float landingSpeed = 4;         // m/s falling at touchdown: the faintest shake
    float hardLandingSpeed = 11;    // m/s: the strongest
    float shake = 0.22f;            // metres the strongest shake moves the view
    float shakeSeconds = 0.5f;
    float minAirTime = 0.3f;        // seconds off the ground that make a landing

    void describe(sd::Fields& f) override;
    void wake() override;
    void onDisable() override;
    void lateUpdate() override;

    float baseFieldOfView() const { return base_; }
    float shakeStrength() const { return shakeStrength_; }  // 0..1 of the shake now going, 0: none

private:
    sd::vehicle::VehicleController* vehicle();
    void landings(const sd::vehicle::VehicleController& v, float dt);

    sd::BehaviourRef<sd::vehicle::VehicleController> vehicle_;
    float base_ = 60;
    float fov_ = 60;
    float airTime_ = 0;
    float fallSpeed_ = 0;   // m/s downwards in the last frame off the ground
    float shakeAge_ = 0;
    float shakeStrength_ = 0;
};

}  // namespace game
