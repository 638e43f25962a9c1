#pragma once
// The follow step shared by the chase cameras: keep an object `distance` behind and `height` above
// a target, smoothing only the yaw and the height, and look at the target.
#include "engine/core/Transform.h"

namespace game {

struct FollowSettings {
    float distance = 6;
    float height = 1.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
};

// `frameTime` is the last frame's game time (0 while the game is paused, which freezes the yaw and
// the height while the object still stands exactly `distance` behind the target).
void followStep(sd::Transform& self, const sd::Transform& target, const FollowSettings& s, float frameTime);

}  // namespace game
