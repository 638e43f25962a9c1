#include "components/vehicle/AutopilotInputSource.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/RacingLine.h"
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
    lineIndex_ = -1;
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

AutopilotInputSource::Aim AutopilotInputSource::aimForTarget(VehicleController& vehicle) {
    Aim aim;
    SceneObject* goal = findTarget(vehicle);
    if (!goal) return aim;
    const Transform& t = vehicle.transform();
    Vec3 local = t.inverseTransformDirection(goal->transform().position() - t.position());
    local.y = 0;
    const float distance = std::max(0.5f, math::magnitude(local));
    aim.any = true;
    aim.bearing = std::atan2(local.x, local.z);
    const float fullLock = std::max(1.0f, vehicle.tuning.steeringAngle) * math::kDeg2Rad;
    aim.steer = std::clamp(aim.bearing / fullLock, -1.0f, 1.0f);
    // The tightest circle through the goal from here (tangent to our heading) says how fast we may go.
    const float cruise = vehicle.tuning.topSpeed * cruiseFraction;
    aim.desired = cruise;
    const float s = std::abs(std::sin(std::min(std::abs(aim.bearing), math::kPi / 2)));
    if (std::abs(aim.bearing) > math::kPi / 2) {
        aim.desired = minSpeed;
    } else if (s > 1e-3f) {
        const float radius = distance / (2 * s);
        aim.desired = std::clamp(std::sqrt(lateralGrip * radius), minSpeed, cruise);
    }
    return aim;
}

AutopilotInputSource::Aim AutopilotInputSource::aimAlongLine(VehicleController& vehicle, RacingLine& line) {
    Aim aim;
    const std::vector<Vec3>& pts = line.world();
    const std::vector<float>& radii = line.turnRadii();
    const int n = int(pts.size());
    if (n < 2) return aim;
    const Transform& t = vehicle.transform();
    const Vec3 here = t.position();

    // Where on the line: the nearest point near the last one (anywhere after a reset or a jump off it).
    auto nearest = [&](int from, int to) {
        int best = -1;
        float bestDistance = 0;
        for (int i = std::max(from, 0); i <= std::min(to, n - 1); ++i) {
            const float d = math::distance(here, pts[std::size_t(i)]);
            if (best < 0 || d < bestDistance) best = i, bestDistance = d;
        }
        return std::pair{best, bestDistance};
    };
    auto [index, offLine] = lineIndex_ >= 0 ? nearest(lineIndex_ - 8, lineIndex_ + 60) : std::pair{-1, 0.0f};
    if (index < 0 || offLine > 30) index = nearest(0, n - 1).first;
    lineIndex_ = index;

    const float v = vehicle.forwardSpeed();
    const float cruise = vehicle.tuning.topSpeed * cruiseFraction;
    aim.flatOut = line.speedAt(std::size_t(index)) < 0;

    // Steer for the point `ahead` metres on along the line (pure pursuit; short on a loop).
    const float ahead = aim.flatOut ? 4.0f : std::clamp(4.0f + 0.45f * std::abs(v), 6.0f, 22.0f);
    int j = index;
    float along = 0;
    while (j + 1 < n && along < ahead) {
        along += math::distance(pts[std::size_t(j)], pts[std::size_t(j + 1)]);
        ++j;
    }
    Vec3 local = t.inverseTransformDirection(pts[std::size_t(j)] - here);
    local.y = 0;
    aim.any = true;
    aim.bearing = std::atan2(local.x, local.z);
    const float reach2 = std::max(local.x * local.x + local.z * local.z, 1.0f);
    const float wheelbase = std::max(vehicle.tuning.frontAxle - vehicle.tuning.rearAxle, 1.0f);
    const float wheelAngle = std::atan(2 * local.x * wheelbase / reach2);
    const float speedFraction = std::clamp(std::abs(v) / std::max(1.0f, vehicle.tuning.topSpeed), 0.0f, 1.0f);
    const float lock = std::max(1.0f, vehicle.tuning.steeringAngle) * math::kDeg2Rad *
                       math::lerp(1.0f, vehicle.tuning.highSpeedSteering, speedFraction);
    aim.steer = local.z <= 0 ? (local.x >= 0 ? 1.0f : -1.0f) : std::clamp(wheelAngle / lock, -1.0f, 1.0f);

    // How fast: what the line asks for here, and what lets it slow in time for what is ahead.
    const float hold = line.speedAt(std::size_t(index));
    if (hold > 0) {
        aim.desired = std::min(hold, cruise);
        return aim;
    }
    if (aim.flatOut) {
        aim.desired = vehicle.tuning.topSpeed + 5;
        return aim;
    }
    float allowed = cruise;
    float distance = 0;
    for (int k = index; k < n && distance < lineHorizon; ++k) {
        if (k > index) distance += math::distance(pts[std::size_t(k - 1)], pts[std::size_t(k)]);
        const float asked = line.speedAt(std::size_t(k));
        float cap = asked > 0 ? asked : asked < 0 ? 1e9f : std::sqrt(lateralGrip * radii[std::size_t(k)]);
        cap = std::max(cap, minSpeed);
        allowed = std::min(allowed, std::sqrt(cap * cap + 2 * braking * distance));
    }
    aim.desired = std::max(allowed, minSpeed);
    return aim;
}

VehicleCommand AutopilotInputSource::read(VehicleController& vehicle) {
    const float dt = vehicle.time().fixedDeltaTime();
    const Transform& t = vehicle.transform();
    VehicleCommand c;

    // On its side or roof: wait a moment (it may still fall back), then reset.
    if (t.up().y < 0.35f && !(lineIndex_ >= 0 && vehicle.wheelsOnGround() > 0)) {
        flippedFor_ += dt;
        if (flippedFor_ >= flippedTime) {
            vehicle.resetUpright();
            flippedFor_ = stuckFor_ = reversingFor_ = 0;
            lineIndex_ = -1;
        }
        return c;
    }
    flippedFor_ = 0;

    RacingLine* line = RacingLine::active(vehicle.objects());
    const Aim aim = line ? aimAlongLine(vehicle, *line) : aimForTarget(vehicle);
    if (!aim.any) {
        c.brake = 1;
        return c;
    }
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

    c.steer = aim.steer;
    if (vehicle.wheelsOnGround() == 0) c.steer = 0;  // in the air: land straight
    const float desired = aim.desired;
    if (aim.flatOut) {
        c.throttle = 1;
    } else if (v < desired) {
        c.throttle = std::clamp((desired - v) / 2.0f, 0.3f, 1.0f);
    } else if (v > desired + 1.0f) {
        c.brake = std::clamp((v - desired) / 6.0f, 0.15f, 1.0f);
    }

    // Stuck against something with the throttle down: back off with opposite lock.
    if (c.throttle > 0 && std::abs(v) < stuckSpeed && vehicle.wheelsOnGround() > 0) {
        stuckFor_ += dt;
        if (stuckFor_ >= stuckTime) {
            stuckFor_ = 0;
            // Reversing on this lock swings the nose the other way; each retry takes the other side.
            side_ = attempts_ == 0 ? (aim.bearing >= 0 ? -1.0f : 1.0f) : -side_;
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
