#pragma once
// A marker that disappears when something enters it and counts the entries in "NextTarget".
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class NextPosition : public sd::Behaviour {
    SD_BEHAVIOUR(NextPosition)
public:
    void onTriggerEnter(sd::SceneObject& other) override;
};

}  // namespace game
