#pragma once
// Holds the level's five balloons (hidden at first); the vehicle's trigger handling shows them.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class ballonmovement : public sd::Behaviour {
    SD_BEHAVIOUR(ballonmovement)
public:
    static sd::BehaviourRef<ballonmovement> instance;
    std::vector<sd::ObjectRef> ballons;

    void describe(sd::Fields& f) override {
        f.field("ballons", ballons);
        f.slot("instance", instance);
    }
    void wake() override { instance = this; }
};

}  // namespace game
