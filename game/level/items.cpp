#include "game/level/items.h"

#include "engine/core/SceneObject.h"

namespace game {

SD_REGISTER_BEHAVIOUR(items);

void items::onTriggerEnter(sd::SceneObject& other) {
    if (other.compareTag("football"))
        if (sd::RigidBody* rb = other.rigidBody()) rb->isKinematic = false;
}

}  // namespace game
