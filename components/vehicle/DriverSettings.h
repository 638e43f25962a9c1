#pragma once
// The player's driving preferences that every vehicle reads (set from the settings screen): how far
// the wheels turn for a push of the keys or the stick. Engine-wide, like the autopilot switch.
//
// Steering sensitivity s (0.5 .. 1.5): the player's steering command is scaled by s, then held to
// full lock. Below 1 the keys and the stick's edge turn the wheels less than full lock (a calmer car
// for the keyboard); above 1 the stick reaches full lock before its edge.
#include "engine/core/Services.h"

namespace sd::vehicle {

class DriverSettings : public sd::EngineService {
public:
    static constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 1.5f;

    explicit DriverSettings(sd::Engine&) {}
    float steeringSensitivity = 1;

    static float sensitivity(const sd::Engine& engine);
    // The player's steering command through the sensitivity, within full lock.
    static float steer(const sd::Engine& engine, float command);
};

}  // namespace sd::vehicle
