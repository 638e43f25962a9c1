/*
 * Scales steering by the player's sensitivity, clamped on reading, or 1 without settings: at 1.5 a
 * command of 0.8 becomes 1.2, cut to 1.
 */
#include "components/vehicle/DriverSettings.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sd::vehicle {

float DriverSettings::sensitivity(const sd::Engine& engine) {
    const DriverSettings* s = engine.findService<DriverSettings>();
    return s ? std::clamp(s->steeringSensitivity, kMinSensitivity, kMaxSensitivity) : 1.0f;
}

float DriverSettings::steer(const sd::Engine& engine, float command) {
    return std::clamp(command * sensitivity(engine), -1.0f, 1.0f);
}

}  // namespace sd::vehicle
