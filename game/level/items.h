#pragma once
// A zone that releases any football rolling into it to physics.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class items : public sd::Behaviour {
    SD_BEHAVIOUR(items)
public:
    void onTriggerEnter(sd::SceneObject& other) override;
};

}  // namespace game
