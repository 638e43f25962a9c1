/*
 * Derives a local rotation or position from game time in each fixed step, relative to the pose
 * captured in wake. Working from that base instead of the last pose keeps errors from building up.
 */
#include "game/world/Oscillator.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace game {

SD_REGISTER_BEHAVIOUR(Oscillator);

void Oscillator::describe(sd::Fields& f) {
    f.field("motion", motion, kOscillatorMotionNames);
    f.field("axis", axis);
    f.field("amplitude", amplitude);
    f.field("period", period);
    f.field("phase", phase);
}

void Oscillator::wake() {
    basePosition_ = transform().localPosition();
    baseRotation_ = transform().localRotation();
}

void Oscillator::fixedUpdate() {
    // Counted in whole periods: time 1, period 4 and phase 0.25 give 0.5. A period of 0 or less
    // holds the pose at phase.
    const float cycle = period > 0 ? time().time() / period + phase : phase;
    const float s = std::sin(2 * sd::math::kPi * cycle);
    const sd::Vec3 a = sd::math::normalized(axis);
    if (motion == OscillatorMotion::Swing) {
        transform().setLocalRotation(baseRotation_ * sd::math::angleAxis(amplitude * s, a));
    } else if (motion == OscillatorMotion::Spin) {
        // The fraction keeps the angle below one turn: cycle 2.25 gives 90 degrees.
        transform().setLocalRotation(baseRotation_ * sd::math::angleAxis(360.0f * (cycle - std::floor(cycle)), a));
    } else {
        transform().setLocalPosition(basePosition_ + baseRotation_ * (a * (amplitude * s)));
    }
}

}  // namespace game
