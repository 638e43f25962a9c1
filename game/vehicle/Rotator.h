#pragma once
// Spins an object (a coin, a sign) about the vertical axis. The curve gives the turn per frame in
// degrees (times `speed`) as a function of the game time since the object started: the increment
// is per frame, so the spin is faster at higher frame rates and goes on while the game is paused.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class Rotator : public sd::Behaviour {
    SD_BEHAVIOUR(Rotator)
public:
    sd::Curve curve;
    float speed = 0;
    float time = 0;  // game seconds since the object started

    void describe(sd::Fields& f) override;
    void update() override;
};

}  // namespace game
