// Every level's course as the game loads it (the real "GamePlay" scene): the racing line the
// autopilot follows passes through the level's checkpoint gates in their order and then the finish,
// so they can be reached one after the other; and no zone that ends a run lies on it (a pit's floor
// under a jump lies well below the line, which flies over it).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/vehicle/RacingLine.h"
#include "level_fixtures.h"

namespace {

using level_test::LevelScene;
using sd::Vec3;

int levelCount() {
    LevelScene s(1, 1);
    return s.ok ? int(s.hud().levels.size()) : 0;
}

// Whether the point lies inside the object's trigger box, grown by `margin` on every side.
bool inside(const sd::SceneObject& zone, const Vec3& p, float margin) {
    const sd::Collider* c = zone.collider();
    if (!c) return false;
    const Vec3 local = zone.transform().inverseTransformPoint(p) - c->center;
    return std::fabs(local.x) <= c->size.x / 2 + margin && std::fabs(local.y) <= c->size.y / 2 + margin &&
           std::fabs(local.z) <= c->size.z / 2 + margin;
}

TEST(LevelCourse, TheRacingLinePassesEveryGateInOrderAndNoZoneThatEndsARunLiesOnIt) {
    const int levels = levelCount();
    ASSERT_GT(levels, 0);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelScene s(1, level);
        ASSERT_TRUE(s.ok);
        sd::vehicle::RacingLine* line = sd::vehicle::RacingLine::active(s.engine.objects());
        ASSERT_NE(line, nullptr) << "the level has a racing line";
        const std::vector<Vec3>& pts = line->world();
        ASSERT_GT(pts.size(), 20u);

        // The gates, checkpoints then the finish: each met by a point of the line after the last.
        std::vector<const sd::SceneObject*> gates;
        for (const sd::TransformRef& t : s.level().checkPoints) gates.push_back(&t.get()->object());
        gates.push_back(&s.level().EndPoint.get()->object());
        std::size_t from = 0;
        for (std::size_t g = 0; g < gates.size(); ++g) {
            SCOPED_TRACE(gates[g]->name());
            std::size_t at = from;
            while (at < pts.size() && !inside(*gates[g], pts[at] + Vec3(0, 1, 0), 1.5f)) ++at;
            ASSERT_LT(at, pts.size()) << "the line never passes this gate after the one before";
            from = at;
        }

        // The zones: no point of the line (the car's body a metre over it) inside one.
        for (const char* tag : {"Fail", "GameOver"})
            for (const sd::SceneObject* zone : s.engine.findAllWithTag(tag)) {
                if (!zone->activeInHierarchy()) continue;
                for (std::size_t i = 0; i < pts.size(); ++i)
                    ASSERT_FALSE(inside(*zone, pts[i] + Vec3(0, 1, 0), 0.5f))
                        << zone->name() << " (" << tag << ") lies on the line at its point " << i;
            }
    }
}

}  // namespace
