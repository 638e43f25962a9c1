// Props on the real "GamePlay" scene with real physics: the single-slot ball and break-box
// sequences, the prop tally with each prop counted once, released props that roll and land, and
// held props that wait for the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/level/GetPoints.h"
#include "engine/physics/PhysicsQueries.h"
#include "level_fixtures.h"

namespace {

using level_test::kFrame;
using level_test::LevelScene;

// Level 8 has two balls and two break boxes. The second hit of each kind takes the single slot: the
// first hit's wait acts on the second object; the first object is never removed or hidden.
TEST(LevelProps, ASecondBallOrBreakBoxWithinTheWaitTakesTheSingleSlot) {
    struct Row { const char* name; double wait; bool removed; float gap; };  // removed: destroyed, else hidden
    for (const Row row : {Row{"Ball", 4, true, 1.0f}, Row{"BreakBox", 5, false, -0.5f}}) {
        SCOPED_TRACE(row.name);
        LevelScene s(1, 8);
        ASSERT_TRUE(s.ok);
        sd::SceneObject* first = s.part(row.name, 0);
        sd::SceneObject* second = s.part(row.name, 1);
        ASSERT_TRUE(first && second);
        const sd::ObjectRef a = first->ref(), b = second->ref();
        s.placeCarNoseAt(*first, row.gap);
        s.engine.frame(kFrame);
        EXPECT_EQ(s.hud().score(), 10);
        s.run(1.0 - kFrame);
        s.placeCarNoseAt(*second, row.gap);
        s.run(row.wait - 1.0 - 0.1);
        EXPECT_EQ(s.hud().score(), 20);
        ASSERT_TRUE(b.get());
        EXPECT_TRUE(b.get()->activeSelf()) << "the second went before the first hit's wait was over";
        s.run(0.2);  // the first hit's wait is over
        EXPECT_TRUE(a.get() && a.get()->activeInHierarchy()) << "the first one was taken";
        if (row.removed) {
            EXPECT_EQ(b.get(), nullptr) << "the second ball is still there";
        } else {
            ASSERT_TRUE(b.get());
            EXPECT_FALSE(b.get()->activeSelf()) << "the second box is still shown";
        }
        s.run(1.5);  // the second hit's own wait finds nothing more to do
        EXPECT_TRUE(a.get() && a.get()->activeInHierarchy());
        EXPECT_EQ(s.outcome(), "");
    }
}

// Each kind of prop, struck by the car: counted once however many contacts follow (the trigger part
// and the solid body both meet the car), retagged, its indicator shown and hidden a second later.
TEST(LevelProps, EachStruckPropCountsOnceWithItsIndicator) {
    struct Row { int level; const char* name; const char* tag; int amount; const char* indicator; };
    const Row rows[] = {{1, "Football", "football", 10, "FootIndicator"}, {2, "Bottle", "bottle", 20, "TriIndicator"},
                        {3, "Box", "box", 20, "TriIndicator"},            {5, "Pipe", "pipe", 20, "TriIndicator"},
                        {5, "Vlc", "vlc", 20, "VlcIndicator"},            {4, "Target", "target", 20, "TriIndicator"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LevelScene s(2, row.level);
        ASSERT_TRUE(s.ok);
        std::vector<sd::SceneObject*> props;
        for (int i = 0; sd::SceneObject* p = s.part(row.name, i); ++i) props.push_back(p);
        ASSERT_FALSE(props.empty());
        auto* tally = s.car().get<game::GetPoints>();
        auto struckCount = [&] {
            int n = 0;
            for (sd::SceneObject* p : props) n += p->tag() == "Untagged";
            return n;
        };
        s.placeCarNoseAt(*props[0], 2.0f);
        s.car().rigidBody()->setVelocity(sd::Vec3(0, 0, 8));  // roll into it
        for (int f = 0; f < 60 && struckCount() == 0; ++f) s.engine.frame(kFrame);
        ASSERT_GE(struckCount(), 1) << "the car never met it";
        EXPECT_TRUE(s.engine.findByName(row.indicator)->activeSelf());
        s.run(0.5);
        const int struck = struckCount();
        EXPECT_EQ(tally->score, row.amount * struck);
        s.run(1.2);
        EXPECT_FALSE(s.engine.findByName(row.indicator)->activeSelf()) << "the indicator stays up";
        // Back off and strike again: nothing more.
        const int before = tally->score;
        s.placeCarNoseAt(*props[0], 2.0f);
        s.car().rigidBody()->setVelocity(sd::Vec3(0, 0, 8));
        s.run(0.5);
        const int struckNow = struckCount();
        EXPECT_EQ(tally->score, before + row.amount * (struckNow - struck));
        if (std::string(row.tag) == "target") {
            EXPECT_FALSE(props[0]->activeSelf()) << "the struck target is still shown";
            sd::SceneObject* tmpl = s.engine.findByName("TargetPieces");
            EXPECT_NEAR(tmpl->transform().position().x, props[0]->transform().position().x, 1e-3);
        }
    }
}

// A ball, a football and the card pieces rest held until met, then move under physics: they are
// pushed away and end up on the ground (rolling or lying) instead of sinking through it.
TEST(LevelProps, ReleasedPropsAreSolidAndLandOnTheGround) {
    struct Row { int vehicle, level; const char* name; float radius; };  // radius: the rest height
    for (const Row row : {Row{1, 2, "Ball", 0.9f}, Row{6, 1, "Football", 0.6f}, Row{1, 3, "Card", 0.3f}, Row{6, 3, "Card", 0.3f}}) {
        SCOPED_TRACE(std::string(row.name) + " struck by vehicle " + std::to_string(row.vehicle));
        LevelScene s(row.vehicle, row.level);
        ASSERT_TRUE(s.ok);
        sd::SceneObject* prop = s.part(row.name);
        ASSERT_NE(prop, nullptr);
        ASSERT_TRUE(prop->rigidBody()->isKinematic);
        const sd::Vec3 start = prop->transform().position();
        const sd::ObjectRef ref = prop->ref();
        s.placeCarNoseAt(*prop, 12.0f);
        s.car().rigidBody()->setVelocity(sd::Vec3(0, 0, 12));
        // How high the prop's centre stands over the ground below it (the road, or the land beside
        // it, which rises and falls).
        auto overGround = [&] {
            const sd::Vec3 at = prop->transform().position();
            sd::RaycastHit hit;
            if (!s.engine.physicsQueries().raycastIgnoring(*prop, at + sd::Vec3(0, 20, 0), sd::Vec3(0, -1, 0), 80, &hit)) return 1e9f;
            return at.y - hit.point.y;
        };
        float lowest = overGround();
        for (int f = 0; f < 105 && ref.get(); ++f) {  // 3.5 s (a ball is taken away 4 s after the hit)
            s.engine.frame(kFrame);
            lowest = std::min(lowest, overGround());
        }
        ASSERT_TRUE(ref.get()) << "gone before it landed";
        EXPECT_FALSE(prop->rigidBody()->isKinematic) << "not released";
        const sd::Vec3 p = prop->transform().position();
        EXPECT_GT(sd::math::distance(p, start), 1.0f) << "not moved by the car";
        EXPECT_GT(lowest, 0.0f) << "went through the ground";
        EXPECT_GT(overGround(), row.radius - 0.11f) << "sunk into the ground";
        EXPECT_LT(overGround(), row.radius + 1.0f) << "not on the ground after 3.5 s";
    }
}

// Props held kinematic (balls, footballs, card pieces, barrels) wait for the car: with the car
// parked at the spawn point for a second, none of them on any level is let go or moved. Level 1's
// football, struck afterwards, is released and counted by the car.
TEST(LevelProps, HeldPropsWaitForTheCar) {
    int levels = 0;
    {
        LevelScene first(1, 1);
        ASSERT_TRUE(first.ok);
        levels = int(first.hud().levels.size());  // the levels the scene holds
    }
    ASSERT_GT(levels, 0);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelScene s(1, level);
        ASSERT_TRUE(s.ok);
        struct Held { sd::ObjectRef ref; std::string name; sd::Vec3 at; };
        std::vector<Held> held;
        for (sd::SceneObject* o : s.engine.allObjects())
            if (o && o != &s.car() && o->activeInHierarchy() && o->rigidBody() && o->rigidBody()->isKinematic)
                held.push_back({o->ref(), o->name(), o->transform().position()});
        if (level == 1) {
            ASSERT_NE(s.part("Football"), nullptr);
            ASSERT_TRUE(std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.ref.get() == s.part("Football"); }));
        }
        s.run(1.0);
        for (const Held& h : held) {
            SCOPED_TRACE(h.name);
            ASSERT_NE(h.ref.get(), nullptr) << "gone";
            EXPECT_TRUE(h.ref.get()->rigidBody()->isKinematic) << "let go before the car came";
            EXPECT_LT(sd::math::distance(h.ref.get()->transform().position(), h.at), 1e-3f) << "moved before the car came";
        }
        if (level != 1) continue;
        sd::SceneObject* football = s.part("Football");
        EXPECT_EQ(football->tag(), "football") << "already counted";
        s.placeCarNoseAt(*football, 6.0f);
        s.car().rigidBody()->setVelocity(sd::Vec3(0, 0, 10));
        for (int f = 0; f < 60 && football->rigidBody()->isKinematic; ++f) s.engine.frame(kFrame);
        EXPECT_FALSE(football->rigidBody()->isKinematic) << "the car did not release it";
        EXPECT_EQ(football->tag(), "Untagged");
        EXPECT_EQ(s.car().get<game::GetPoints>()->score, 10);
    }
}

}  // namespace
