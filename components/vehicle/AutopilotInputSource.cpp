#include "components/vehicle/AutopilotInputSource.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

void AutopilotInputSource::reset() {
    target_ = ObjectRef();
    targetTag_.clear();
    rescanIn_ = 0;
    stuckFor_ = reversingFor_ = flippedFor_ = escapingFor_ = movingFor_ = 0;
    attempts_ = 0;
    side_ = 1;
}

SceneObject* AutopilotInputSource::findTarget(VehicleController& vehicle) {
    SceneObject* current = target_.get();
    // Keep the target while it is shown; look again now and then in case a higher-priority one appeared.
    if (current && current->activeInHierarchy() && current->tag() == targetTag_ && rescanIn_-- > 0) return current;
    rescanIn_ = 25;
    const Vec3 here = vehicle.transform().position();
    for (const std::string& tag : vehicle.autopilotTargets) {
        SceneObject* best = nullptr;
        float bestDistance = 0;
        for (SceneObject* o : vehicle.engine().findAllWithTag(tag)) {
            if (o == &vehicle.object()) continue;
            const float d = math::distance(here, o->transform().position());
            if (!best || d < bestDistance) best = o, bestDistance = d;
        }
        if (best) {
            target_ = best;
            targetTag_ = tag;
            return best;
        }
    }
    target_ = ObjectRef();
    targetTag_.clear();
    return nullptr;
}

VehicleCommand AutopilotInputSource::read(VehicleController& vehicle) {
    const float dt = vehicle.time().fixedDeltaTime();
    const Transform& t = vehicle.transform();
    VehicleCommand c;

    // On its side or roof: wait a moment (it may still fall back), then reset.
    if (t.up().y < 0.35f) {
        flippedFor_ += dt;
        if (flippedFor_ >= flippedTime) {
            vehicle.resetUpright();
            flippedFor_ = stuckFor_ = reversingFor_ = 0;
        }
        return c;
    }
    flippedFor_ = 0;

    SceneObject* goal = findTarget(vehicle);
    if (!goal) {
        c.brake = 1;
        return c;
    }
    Vec3 toGoal = goal->transform().position() - t.position();
    Vec3 local = t.inverseTransformDirection(toGoal);
    local.y = 0;
    const float distance = std::max(0.5f, math::magnitude(local));
    const float bearing = std::atan2(local.x, local.z);  // radians, positive: to the right
    const float fullLock = std::max(1.0f, vehicle.tuning.steeringAngle) * math::kDeg2Rad;
    const float steerTowards = std::clamp(bearing / fullLock, -1.0f, 1.0f);
    const float v = vehicle.forwardSpeed();

    if (reversingFor_ > 0) {
        reversingFor_ -= dt;
        c.throttle = -1;
        c.steer = side_;
        if (reversingFor_ <= 0) escapingFor_ = escapeTime;
        return c;
    }
    if (escapingFor_ > 0) {  // clear of the obstacle before turning back towards the goal
        escapingFor_ -= dt;
        c.throttle = 1;
        return c;
    }
    if (std::abs(v) > 6) {
        movingFor_ += dt;
        if (movingFor_ > 3) attempts_ = 0;  // going again: the next obstacle starts afresh
    }

    // The tightest circle through the goal from here (tangent to our heading) says how fast we may go.
    const float cruise = vehicle.tuning.topSpeed * cruiseFraction;
    float desired = cruise;
    const float s = std::abs(std::sin(std::min(std::abs(bearing), math::kPi / 2)));
    if (std::abs(bearing) > math::kPi / 2) {
        desired = minSpeed;
    } else if (s > 1e-3f) {
        const float radius = distance / (2 * s);
        desired = std::clamp(std::sqrt(lateralGrip * radius), minSpeed, cruise);
    }

    c.steer = steerTowards;
    if (vehicle.wheelsOnGround() == 0) c.steer = 0;  // in the air: land straight
    if (v < desired) {
        c.throttle = std::clamp((desired - v) / 2.0f, 0.3f, 1.0f);
    } else if (v > desired + 1.5f) {
        c.brake = std::clamp((v - desired) / 6.0f, 0.2f, 1.0f);
    }

    // Stuck against something with the throttle down: back off with opposite lock.
    if (c.throttle > 0 && std::abs(v) < stuckSpeed && vehicle.wheelsOnGround() > 0) {
        stuckFor_ += dt;
        if (stuckFor_ >= stuckTime) {
            stuckFor_ = 0;
            // Reversing on this lock swings the nose the other way; each retry takes the other side.
            side_ = attempts_ == 0 ? (bearing >= 0 ? -1.0f : 1.0f) : -side_;
            reversingFor_ = reverseTime * (1 + 0.5f * float(std::min(attempts_, 4)));
            ++attempts_;
            movingFor_ = 0;
        }
    } else {
        stuckFor_ = 0;
    }
    return c;
}

}  // namespace sd::vehicle
