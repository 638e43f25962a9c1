#pragma once
// Moves an obstacle back and forth for as long as it is shown, in game time: a pendulum or a
// swinging gate (Swing: turned about its own `axis` by up to `amplitude` degrees either way), a
// crusher or a sliding wall (Slide: moved along its own `axis` by up to `amplitude` metres either
// way), or a windmill's arm (Spin: turned about its own `axis` all the way round), once every
// `period` seconds, starting `phase` (0..1) of the way through. A collider on the
// object follows it (the physics world takes a collider that code moves as a kinematic body, which
// pushes a car it meets).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

enum class OscillatorMotion { Swing, Slide, Spin };
inline constexpr const char* kOscillatorMotionNames[] = {"Swing", "Slide", "Spin"};

class Oscillator : public sd::Behaviour {
    SD_BEHAVIOUR(Oscillator)
public:
    OscillatorMotion motion = OscillatorMotion::Swing;
    sd::Vec3 axis{0, 0, 1};
    float amplitude = 45;
    float period = 3;
    float phase = 0;

    void describe(sd::Fields& f) override;
    void wake() override;
    void fixedUpdate() override;

private:
    sd::Vec3 basePosition_{0};
    sd::Quat baseRotation_{1, 0, 0, 0};
};

}  // namespace game
