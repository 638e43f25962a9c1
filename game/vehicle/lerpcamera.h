#pragma once
// Turns the object from `from`'s orientation to `to`'s as game time passes since the program
// started (factor time x speed): with 0.1 the turn is complete at 10 seconds.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class lerpcamera : public sd::Behaviour {
    SD_BEHAVIOUR(lerpcamera)
public:
    sd::TransformRef from;
    sd::TransformRef to;
    float speed = 0.1f;

    void describe(sd::Fields& f) override;
    void update() override;
};

}  // namespace game
