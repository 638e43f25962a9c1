// The effects of a run in the real "GamePlay" scene on real physics: a coin taken sparkles,
// the finish throws a golden burst and confetti that comes to lie on the ground, fireworks go up,
// the camera circles the stopped car; the chase camera widens at speed and shakes on a hard landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "components/vehicle/VehicleController.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderData.h"
#include "game/vehicle/CameraFeel.h"
#include "game/vehicle/FinishOrbit.h"
#include "tests/game/level_fixtures.h"

namespace {

using level_test::kFrame;
using level_test::LevelScene;

// The tests run the level for stretches of simulated time, put the car on an object or drive it,
// and then inspect the live particles and the camera's components. Particles are told apart by
// shape: Glint for the coin, Flake for confetti, Spark for both the finish burst and impacts.
// Pedals replaces the player's input and returns the same command at every read until the test
// changes it. Particles fade, so the checks depend on when they are made.
struct Pedals : sd::vehicle::VehicleInputSource {
    sd::vehicle::VehicleCommand command;
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController&) override { return command; }
};

// Each comparison adds 0 or 1, so this counts the particles of one shape alive right now, not the
// number ever thrown.
int live(sd::Engine& e, sd::ParticleShape shape) {
    int n = 0;
    for (const sd::Particle& p : e.services().get<sd::ParticleSystem>().particles()) n += p.shape == shape;
    return n;
}

TEST(LevelEffectsShown, ACoinTakenSparklesAroundTheCar) {
    LevelScene s(1, 2);
    ASSERT_TRUE(s.ok);
    sd::SceneObject* cp = s.part("Coin");
    ASSERT_NE(cp, nullptr);
    s.run(0.5);
    // No glints before the car touches the coin, so those counted later come from taking it.
    EXPECT_EQ(live(s.engine, sd::ParticleShape::Glint), 0);
    s.placeCar(*cp);
    s.run(0.3);
    const int glints = live(s.engine, sd::ParticleShape::Glint);
    EXPECT_GT(glints, 20);
    const sd::Vec3 car = s.car().transform().position();
    for (const sd::Particle& p : s.engine.services().get<sd::ParticleSystem>().particles())
        if (p.shape == sd::ParticleShape::Glint) EXPECT_LT(glm::length(p.position - car), 6.0f);
    s.run(3.0);  // the sparkle is a moment, not a fixture
    // The limit follows the first count: after 40 glints, at most 19 may be left.
    EXPECT_LT(live(s.engine, sd::ParticleShape::Glint), glints / 2);
}

TEST(LevelEffectsShown, TheFinishThrowsConfettiThatLiesOnTheGroundWhileTheCameraCircles) {
    LevelScene s;
    ASSERT_TRUE(s.ok);
    s.hud().OnclickInfo();
    s.run(4.5);
    sd::SceneObject* finish = s.part("Finish");
    ASSERT_NE(finish, nullptr);
    finish->setActive(true);
    s.placeCar(*finish);
    s.run(0.5);
    EXPECT_GT(live(s.engine, sd::ParticleShape::Flake), 100) << "no confetti";
    EXPECT_GT(live(s.engine, sd::ParticleShape::Spark), 50) << "no burst";
    sd::SceneObject* camera = s.hud().OutSideCamera.get();
    auto* orbit = camera->get<game::FinishOrbit>();
    ASSERT_NE(orbit, nullptr);
    EXPECT_TRUE(orbit->orbiting());
    // Read once and used as the fixed centre for both bearings, since the car is standing at the
    // finish.
    const sd::Vec3 car = s.car().transform().position();
    const auto bearing = [&] {
        const sd::Vec3 d = camera->transform().position() - car;
        // The angle around the vertical axis, from x and z only, so a camera that merely rises or
        // sinks does not count as circling.
        return std::atan2(d.x, d.z);
    };
    const float b0 = bearing();
    s.run(2.0);
    // The remainder wraps the difference into half a turn either way. From 3.0 to -3.0 the plain
    // difference is -6.0, yet the camera moved only about 0.28. Without the wrap, a small step
    // across the seam would pass as a large one.
    EXPECT_GT(std::abs(std::remainder(bearing() - b0, 6.2832f)), 0.5f) << "the camera does not circle the car";
    s.run(3.5);
    // By now the confetti has come down: on the ground, never under it.
    const float groundY = s.engine.findByName("Ground")->transform().position().y;
    int resting = 0, flakes = 0;
    for (const sd::Particle& p : s.engine.services().get<sd::ParticleSystem>().particles()) {
        if (p.shape != sd::ParticleShape::Flake) continue;
        ++flakes;
        EXPECT_GE(p.position.y, groundY - 1e-3f);
        // Resting means both near the ground and exactly without velocity, so a flake still
        // falling through the last 0.1 does not count.
        resting += p.position.y < groundY + 0.1f && p.velocity == sd::Vec3(0);
    }
    EXPECT_GT(flakes, 50);
    EXPECT_GT(resting, flakes / 2);
    // 0.5 + 2.0 + 3.5 = 6 seconds have run since the car was placed, and the level must still be
    // undecided; the next check wants at least another half second before the outcome.
    EXPECT_EQ(s.outcome(), "") << "the effects changed the finish's wait";
    EXPECT_GE(s.runUntilOutcome(3.0), 0.5);
    EXPECT_EQ(s.outcome(), "LevelComplete");
}

TEST(LevelEffectsShown, TheChaseCameraWidensAtSpeedAndShakesOnAHardLanding) {
    LevelScene s;
    ASSERT_TRUE(s.ok);
    Pedals pedals;
    s.controller().setInputSource(&pedals);
    sd::SceneObject* camera = s.hud().OutSideCamera.get();
    auto* feel = camera->get<game::CameraFeel>();
    ASSERT_NE(feel, nullptr);
    s.run(1.0);
    const float atRest = camera->camera()->fieldOfView;
    EXPECT_NEAR(atRest, feel->baseFieldOfView(), 0.5f);
    pedals.command.throttle = 1;
    s.run(5.0);
    // Fatal, because the field-of-view limits below mean nothing unless the car is really near its
    // top speed.
    ASSERT_GT(s.controller().speed(), 0.8f * s.controller().tuning.topSpeed);
    const float fast = camera->camera()->fieldOfView;
    // The widening must lie between 60 and 100 percent of the extra angle: with an extra of 10,
    // between 6 and 10.01 degrees over the view at rest.
    EXPECT_GT(fast, atRest + 0.6f * feel->extraFieldOfView);
    EXPECT_LE(fast, atRest + feel->extraFieldOfView + 0.01f);
    // Speed alone must not shake the view, so the shake measured below comes from the landing.
    EXPECT_EQ(feel->shakeStrength(), 0.0f);

    // Dropped from 8 m it lands hard: the view shakes, then settles.
    pedals.command.throttle = 0;
    const sd::Vec3 p = s.car().transform().position();
    s.controller().resetTo(p + sd::Vec3(0, 8, 0), s.car().transform().rotation());
    float strongest = 0;
    for (int i = 0; i < 60; ++i) {
        s.run(kFrame);
        // The peak is gathered frame by frame, because the shake dies away and one reading at the
        // end could miss it.
        strongest = std::max(strongest, feel->shakeStrength());
    }
    EXPECT_GT(strongest, 0.5f);
    s.run(1.0);
    EXPECT_EQ(feel->shakeStrength(), 0.0f);
    // The offset must return to exactly zero, or the view would stay displaced after the shake.
    EXPECT_EQ(camera->camera()->viewOffset, sd::Vec3(0));
}

// Driven into a wall, the car strikes sparks the harder the faster it goes; a nudge strikes none.
TEST(LevelEffectsShown, AHardImpactStrikesSparksANudgeNone) {
    struct Case {
        float throttle, seconds;
        int atLeast, atMost;
    };
    // Full throttle must give 40 to 1000 sparks at the peak; the nudge has both limits at 0, so a
    // single spark fails it.
    for (const Case c : {Case{1, 4.0f, 40, 1000}, Case{0.15f, 6.0f, 0, 0}}) {
        SCOPED_TRACE("throttle " + std::to_string(c.throttle));
        LevelScene s;
        ASSERT_TRUE(s.ok);
        Pedals pedals;
        s.controller().setInputSource(&pedals);
        sd::SceneObject& wall = s.engine.createObject("Wall");
        const sd::Vec3 p = s.car().transform().position();
        // The wall stands ahead of the car along z: 45 away for a run-up to speed, 8 away for the
        // nudge. At a height of 3 and centred at 1.5, it reaches down to 0.
        wall.transform().setPosition(sd::Vec3(p.x, 1.5f, p.z + (c.throttle > 0.5f ? 45.0f : 8.0f)));
        wall.addCollider().size = sd::Vec3(12, 3, 1);
        pedals.command.throttle = c.throttle;
        int most = 0;
        for (float t = 0; t < c.seconds; t += kFrame) {
            s.run(kFrame);
            most = std::max(most, live(s.engine, sd::ParticleShape::Spark));
        }
        EXPECT_LT(s.car().transform().position().z, wall.transform().position().z) << "the car went through the wall";
        // Together with the line above, this puts the car within 4 units of the wall's centre on
        // the near side. Without it, the nudge could show no sparks simply because the car never
        // arrived.
        EXPECT_GT(s.car().transform().position().z, wall.transform().position().z - 4) << "the car never reached the wall";
        EXPECT_GE(most, c.atLeast);
        EXPECT_LE(most, c.atMost);
    }
}

}  // namespace
