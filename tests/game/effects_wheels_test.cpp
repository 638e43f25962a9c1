// What the tyres throw and leave behind in the real "GamePlay" scene on real physics: smoke and
// skid marks under a hard brake on a road, dust in the ground's colour on grass, spray in water,
// nothing at a gentle pace; all of it standing still while the game is paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/vehicle/VehicleController.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderData.h"
#include "game/effects/WheelEffects.h"
#include "tests/game/level_fixtures.h"

namespace {

using level_test::LevelScene;

struct Pedals : sd::vehicle::VehicleInputSource {
    sd::vehicle::VehicleCommand command;
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController&) override { return command; }
};

struct Tyres : LevelScene {
    Pedals pedals;

    Tyres() {
        if (!ok) return;
        controller().setInputSource(&pedals);
    }
    sd::ParticleSystem& particles() { return engine.services().get<sd::ParticleSystem>(); }
    sd::GroundMarks& marks() { return engine.services().get<sd::GroundMarks>(); }
    // The ground the car drives on, given a surface.
    void groundOf(const std::string& material, const std::string& tag = "Untagged") {
        sd::SceneObject* ground = engine.findByName("Ground");
        ASSERT_TRUE(ground && ground->meshRenderer());
        ground->meshRenderer()->material = material;
        ground->setTag(tag);
    }
    int live(sd::ParticleShape shape) {
        int n = 0;
        for (const sd::Particle& p : particles().particles()) n += p.shape == shape;
        return n;
    }
    int marksLaid() { return int(marks().quads().size()); }
};

// The live soft particles whose colour at birth is `colour` (each effect has its own).
int puffsOf(sd::ParticleSystem& particles, const sd::Vec3& colour) {
    int n = 0;
    for (const sd::Particle& p : particles.particles())
        n += p.shape == sd::ParticleShape::Soft && glm::length(sd::Vec3(p.startColour) - colour) < 0.02f;
    return n;
}

const sd::Vec3 kSmoke(0.86f, 0.86f, 0.88f), kSpray(0.82f, 0.9f, 1.0f);

// Per surface, what a run of the tyres throws: up to speed, then (when asked) a hard brake.
TEST(WheelEffects, EachSurfaceThrowsItsOwnAndOnlyRoadsTakeSkidMarks) {
    sd::Vec4 grassDust, sandDust;
    ASSERT_TRUE(game::WheelEffects::looseMaterial("grass", &grassDust));
    ASSERT_TRUE(game::WheelEffects::looseMaterial("terrain_sand", &sandDust));
    struct Case {
        const char* name;
        std::string material, tag;
        float throttle;
        bool brake;
        bool smoke, marks;
        sd::Vec3 dust;  // zero: none
        bool spray;
    };
    const Case cases[] = {
        {"a hard brake on the road", "", "Untagged", 1, true, true, true, {}, false},
        {"the road at a steady pace", "", "Untagged", 0.5f, false, false, false, {}, false},
        {"grass", "grass", "Untagged", 1, false, false, false, sd::Vec3(grassDust), false},
        {"the terrain's sand", "terrain_sand", "Untagged", 1, false, false, false, sd::Vec3(sandDust), false},
        {"braking on grass", "grass", "Untagged", 1, true, false, false, sd::Vec3(grassDust), false},
        {"a ford (tagged)", "", "water", 1, false, false, false, {}, true},
        {"a lake (its material)", "water", "Untagged", 1, false, false, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tyres t;
        ASSERT_TRUE(t.ok);
        t.groundOf(c.material, c.tag);
        t.pedals.command.throttle = c.throttle;
        t.run(3.0);
        if (c.brake) {
            ASSERT_GT(t.controller().speed(), 15.0f);
            t.pedals.command = {0, 0, 1};
            t.run(0.8);
        }
        const int smoke = puffsOf(t.particles(), kSmoke), spray = puffsOf(t.particles(), kSpray);
        const int dust = glm::length(c.dust) > 0 ? puffsOf(t.particles(), c.dust) : 0;
        if (c.smoke) {
            EXPECT_GT(smoke, 40);
        } else {
            EXPECT_EQ(smoke, 0);
        }
        if (c.marks) {
            EXPECT_GT(t.marksLaid(), 30);
        } else {
            EXPECT_EQ(t.marksLaid(), 0);
        }
        if (glm::length(c.dust) > 0) {
            EXPECT_GT(dust, 40);
        }
        if (c.spray) {
            EXPECT_GT(spray, 40);
        } else {
            EXPECT_EQ(spray, 0);
        }
        EXPECT_EQ(t.particles().dropped(), 0u);
    }
}

// Water to drive through: a trigger volume tagged "water" over the ground sprays while the wheels
// are in it, not before it and not once they have left it.
TEST(WheelEffects, AFordsWaterVolumeSpraysOnlyWhileTheWheelsAreInIt) {
    Tyres t;
    ASSERT_TRUE(t.ok);
    sd::SceneObject& ford = t.engine.createObject("Ford");
    ford.setTag("water");
    const sd::Vec3 start = t.car().transform().position();
    ford.transform().setPosition(sd::Vec3(start.x, 0.2f, start.z + 30));
    sd::Collider& water = ford.addCollider();
    water.isTrigger = true;
    water.size = sd::Vec3(20, 0.8f, 20);
    t.pedals.command.throttle = 0.6f;
    int before = 0, in = 0, after = 0;
    for (int i = 0; i < 400 && t.car().transform().position().z < start.z + 70; ++i) {
        t.run(level_test::kFrame);
        const float z = t.car().transform().position().z - ford.transform().position().z;
        const int spray = puffsOf(t.particles(), kSpray);
        if (z < -13) before = std::max(before, spray);
        else if (z > -8 && z < 8) in = std::max(in, spray);
        else if (z > 14) after = spray;
    }
    ASSERT_GT(t.car().transform().position().z, start.z + 60) << "the car did not get through";
    EXPECT_EQ(before, 0);
    EXPECT_GT(in, 20);
    EXPECT_EQ(after, 0) << "still spraying after the ford (the spray lives under a second)";
}

// The quality setting's particle budget thins the smoke in proportion; the marks stay whole.
TEST(WheelEffects, TheParticleBudgetThinsTheSmokeNotTheMarks) {
    int smoke[2] = {}, marks[2] = {};
    const float budgets[2] = {1.0f, 0.25f};
    for (int k = 0; k < 2; ++k) {
        Tyres t;
        ASSERT_TRUE(t.ok);
        t.particles().setBudget(budgets[k]);
        t.pedals.command.throttle = 1;
        t.run(3.0);
        t.pedals.command = {0, 0, 1};
        t.run(0.8);
        smoke[k] = puffsOf(t.particles(), kSmoke);
        marks[k] = t.marksLaid();
    }
    ASSERT_GT(smoke[0], 40);
    EXPECT_NEAR(float(smoke[1]) / float(smoke[0]), 0.25f, 0.08f);
    EXPECT_EQ(marks[1], marks[0]);
}

// The tyre effects run on game time: paused, nothing moves, nothing new is thrown or laid; resumed,
// the smoke drifts on and the marks fade on their own clock.
TEST(WheelEffects, PausedTheSmokeAndMarksStandStill) {
    Tyres t;
    ASSERT_TRUE(t.ok);
    t.pedals.command.throttle = 1;
    t.run(3.0);
    t.pedals.command = {0, 0, 1};
    t.run(0.4);
    ASSERT_GT(t.particles().liveCount(), 0);
    t.engine.time().setTimeScale(0);
    const std::vector<sd::Particle> before(t.particles().particles().begin(), t.particles().particles().end());
    const int marks = t.marksLaid();
    const float clock = t.marks().now();
    t.run(2.0);
    ASSERT_EQ(t.particles().liveCount(), int(before.size()));
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(t.particles().particles()[i].position, before[i].position);
        EXPECT_EQ(t.particles().particles()[i].age, before[i].age);
    }
    EXPECT_EQ(t.marksLaid(), marks);
    EXPECT_EQ(t.marks().now(), clock);
    t.engine.time().setTimeScale(1);
    t.run(0.2);
    EXPECT_GT(t.marks().now(), clock);
    EXPECT_NE(t.particles().particles()[0].position, before[0].position);
}

}  // namespace
