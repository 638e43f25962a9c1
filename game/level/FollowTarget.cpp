#include "game/level/FollowTarget.h"

#include "engine/core/Engine.h"

namespace game {

SD_REGISTER_BEHAVIOUR(FollowTarget);

void FollowTarget::start() { target = engine().findWithTag("EndPoint"); }

void FollowTarget::update() {
    if (sd::Transform* t = target.get()) transform().lookAt(t->position(), sd::math::kUp);
}

}  // namespace game
