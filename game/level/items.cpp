/*
 * Passes whatever enters the trigger to releaseProp if its tag is football, ignoring others.
 */
#include "game/level/items.h"

#include "engine/core/SceneObject.h"
#include "game/level/PropBody.h"

namespace game {

SD_REGISTER_BEHAVIOUR(items);

void items::onTriggerEnter(sd::SceneObject& other) {
    if (other.compareTag("football")) releaseProp(other);
}

}  // namespace game
