/*
 * Offers `speed` to other code through the static `instance`, which each object claims as it
 * wakes, so the last to wake is the one found.
 */
#pragma once
// Holds one tuning number of the level.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class ForceValue : public sd::Behaviour {
    SD_BEHAVIOUR(ForceValue)
public:
    float speed = 0;
    static sd::BehaviourRef<ForceValue> instance;

    void describe(sd::Fields& f) override {
        f.field("speed", speed);
        f.slot("instance", instance);
    }
    void wake() override { instance = this; }
};

}  // namespace game
