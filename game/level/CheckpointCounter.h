#pragma once
// The checkpoint counter under the timer: "CHECKPOINT 1/3" while the chain shows the first of three
// checkpoints, "FINISH" once it shows the finish (ShownGate.h), on the object's own text.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class CheckpointCounter : public sd::Behaviour {
    SD_BEHAVIOUR(CheckpointCounter)
public:
    void update() override;
};

}  // namespace game
