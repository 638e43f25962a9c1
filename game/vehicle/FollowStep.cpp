/*
 * Moves the follower one frame: yaw and height are smoothed from its present pose, while its place
 * behind the target is set outright.
 */
#include "game/vehicle/FollowStep.h"

#include "engine/core/Math.h"

namespace game {

void followStep(sd::Transform& self, const sd::Transform& target, const FollowSettings& s, float frameTime) {
    namespace m = sd::math;
    const float wantedYaw = target.eulerAngles().y;
    const float wantedHeight = target.position().y + s.height;

    float yaw = self.eulerAngles().y;
    float height = self.position().y;
    // With damping 3 and a 1/60 s frame, this closes 5% of the gap.
    yaw = m::lerpAngle(yaw, wantedYaw, s.rotationDamping * frameTime);
    height = m::lerp(height, wantedHeight, s.heightDamping * frameTime);

    const sd::Quat turn = m::euler(0, yaw, 0);
    sd::Vec3 p = target.position();
    p -= (turn * m::kForward) * s.distance;
    p.y = height;
    self.setPosition(p);
    // Aims from the new position, so it must follow setPosition().
    self.lookAt(target.position(), m::kUp);
}

}  // namespace game
