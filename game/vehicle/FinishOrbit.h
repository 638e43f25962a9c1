#pragma once
// After the finish the camera circles the car, closing in on a wide, low orbit, until the run
// ends (the level controller's wait after the finish). It sits on the level's chase camera after the
// behaviours that follow the car and places the camera after them; it changes nothing of the run.
// When the chase camera is switched off (a fail zone after the finish) it stops, and the camera
// stays where it is. Game time drives it: paused, the camera holds still.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class FinishOrbit : public sd::Behaviour {
    SD_BEHAVIOUR(FinishOrbit)
public:
    float degreesPerSecond = 32;
    float radius = 10;       // metres from the car, across the ground
    float height = 2.6f;     // metres above the car's origin
    float lookHeight = 2.2f; // the point above the car it looks at: the sky over it shows
    float easeSeconds = 1.5f;  // from the chase camera's place to the orbit

    void describe(sd::Fields& f) override;
    void lateUpdate() override;

    bool orbiting() const { return orbiting_; }

private:
    bool orbiting_ = false;
    float age_ = 0;
    float angle0_ = 0;  // degrees, the camera's bearing from the car when the orbit began
    float radius0_ = 0, height0_ = 0;
};

}  // namespace game
