/*
 * Turns the authored points into a world-space line and a turn radius per point. Both accessors go
 * through prepare(), which does the work on the first call and leaves the results cached in the
 * object.
 */
#include "components/vehicle/RacingLine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"

namespace sd::vehicle {

SD_REGISTER_BEHAVIOUR(RacingLine);

void RacingLine::describe(sd::Fields& f) {
    f.field("points", points);
    f.field("speeds", speeds);
}

RacingLine* RacingLine::active(const sd::Objects& objects) { return objects.findBehaviour<RacingLine>(); }

const std::vector<Vec3>& RacingLine::world() {
    prepare();
    return world_;
}

const std::vector<float>& RacingLine::turnRadii() {
    prepare();
    return radii_;
}

void RacingLine::prepare() {
    if (prepared_) return;
    // Later changes to the points or the transform are not picked up.
    prepared_ = true;
    world_.clear();
    for (const Vec3& p : points) world_.push_back(transform().transformPoint(p));
    const std::size_t n = world_.size();
    radii_.assign(n, 1e9f);
    // The circle through the points two either side, in plan.
    for (std::size_t i = 2; i + 2 < n; ++i) {
        if (speedAt(i) < 0 || speedAt(i - 2) < 0 || speedAt(i + 2) < 0) continue;
        const Vec2 a(world_[i - 2].x, world_[i - 2].z), b(world_[i].x, world_[i].z), c(world_[i + 2].x, world_[i + 2].z);
        const float ab = glm::length(b - a), bc = glm::length(c - b), ca = glm::length(a - c);
        const float cross = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        // Circumradius: the product of the sides over four times the area, and cross is twice the
        // area. Plan points (10,0), (0,10), (-10,0) give 4000 / (2 * 200) = 10 m.
        if (cross > 1e-4f && ab > 0.1f && bc > 0.1f) radii_[i] = ab * bc * ca / (2 * cross);
    }
}

}  // namespace sd::vehicle
