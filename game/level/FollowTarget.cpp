/*
 * Looks the finish up by tag once at the start, then faces it every frame; with no target the
 * rotation stays.
 */
#include "game/level/FollowTarget.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"


namespace game {

SD_REGISTER_BEHAVIOUR(FollowTarget);

void FollowTarget::start() { target = objects().findWithTag("EndPoint"); }

void FollowTarget::update() {
    if (sd::Transform* t = target.get()) transform().lookAt(t->position(), sd::math::kUp);
}

}  // namespace game
