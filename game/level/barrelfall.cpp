/*
 * Frees both barrels to physics when a "Player" object enters; an unset barrel or one without a
 * rigid body is skipped.
 */
#include "game/level/barrelfall.h"

#include "engine/core/SceneObject.h"

namespace game {

SD_REGISTER_BEHAVIOUR(barrelfall);

void barrelfall::onTriggerEnter(sd::SceneObject& other) {
    if (!other.compareTag("Player")) return;
    for (const sd::ObjectRef* b : {&b1, &b2})
        if (sd::SceneObject* barrel = b->get())
            if (sd::RigidBody* rb = barrel->rigidBody()) rb->isKinematic = false;
}

}  // namespace game
