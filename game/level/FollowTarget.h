#pragma once
// The guide arrow: turns its object to face the level's "EndPoint" object.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class FollowTarget : public sd::Behaviour {
    SD_BEHAVIOUR(FollowTarget)
public:
    sd::TransformRef target;

    void describe(sd::Fields& f) override { f.field("target", target); }
    void start() override;
    void update() override;
};

}  // namespace game
