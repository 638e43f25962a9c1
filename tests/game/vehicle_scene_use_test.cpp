// The dent model, the traffic and the helpers as the real "GamePlay" and "FreeMode" scenes use them:
// the road and the ramps never dent a body, an obstacle does; trucks drive their loops past their
// signals and brake for each other; coins spin upright; the level camera culls its prop layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"
#include "game/vehicle/MeshDamage.h"
#include "game/vehicle/WayPointsCSharp.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

bool startLevel(sd::Engine& e, int vehicle, int level) {
    e.prefs().setInt(game::keys::Vehicle, vehicle);
    e.prefs().setInt(game::keys::Level, level);
    if (!e.start("GamePlay")) {
        for (auto& l : e.log().lines()) ADD_FAILURE() << l;
        return false;
    }
    e.frame(kFrame);
    return game::HudCameraScript::instance.get() != nullptr;
}

sd::SceneObject* playerCar(sd::Engine&) {
    auto* hud = game::HudCameraScript::instance.get();
    return hud && hud->target ? hud->target.sceneObject() : nullptr;
}

std::vector<sd::Vec3> bodyVertices(sd::SceneObject& car) {
    sd::SceneObject* body = car.findChild("Body");
    return body && body->meshFilter() && body->meshFilter()->mesh ? body->meshFilter()->mesh->vertices
                                                                    : std::vector<sd::Vec3>{};
}

float largestMove(const std::vector<sd::Vec3>& a, const std::vector<sd::Vec3>& b) {
    float m = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) m = std::max(m, glm::length(a[i] - b[i]));
    return m;
}

TEST(VehicleDents, EveryVehicleDentsOnAnObstacleButNotOnTheRoadOrARamp) {
    for (int vehicle = 1; vehicle <= 6; ++vehicle) {
        sd::Engine e;
        // Level 1 opens with a straight lane and a table-top ramp on it, nothing else in the way.
        ASSERT_TRUE(startLevel(e, vehicle, 1));
        sd::SceneObject* car = playerCar(e);
        ASSERT_TRUE(car);
        auto* damage = car->get<game::MeshDamage>();
        ASSERT_TRUE(damage) << "vehicle " << vehicle;
        ASSERT_EQ(damage->meshfilters.size(), 1u) << "vehicle " << vehicle << ": the body panel is what dents";
        const std::vector<sd::Vec3> fresh = bodyVertices(*car);
        ASSERT_FALSE(fresh.empty());

        game::HudCameraScript::instance->OnclickInfo();
        sd::vehicle::AutopilotSwitch::set(e, true);
        for (int i = 0; i < 126; ++i) e.frame(kFrame);  // the countdown: nobody drives until the controls show
        const float startZ = car->transform().position().z;
        for (int i = 0; i < 300; ++i) e.frame(kFrame);  // 10 s: over the ramp (it ends 124 m on)
        EXPECT_GT(car->transform().position().z - startZ, 128) << "vehicle " << vehicle << " drove over the ramp";
        EXPECT_EQ(largestMove(fresh, bodyVertices(*car)), 0) << "vehicle " << vehicle << ": road and ramp dented it";

        // A wall (not "Concrete") straight ahead at speed.
        sd::vehicle::AutopilotSwitch::set(e, false);
        sd::SceneObject& wall = e.createObject("Wall");
        const sd::Vec3 ahead = car->transform().position() + car->transform().forward() * 6.0f;
        wall.transform().setPosition(sd::Vec3(ahead.x, ahead.y + 1.0f, ahead.z));
        wall.transform().setRotation(car->transform().rotation());
        wall.addCollider().size = sd::Vec3(8, 3, 1);
        car->rigidBody()->setVelocity(car->transform().forward() * 25.0f);
        for (int i = 0; i < 30; ++i) e.frame(kFrame);
        EXPECT_GT(largestMove(fresh, bodyVertices(*car)), 0.03f) << "vehicle " << vehicle << " hit the wall";
        EXPECT_TRUE(std::count(e.log().lines().begin(), e.log().lines().end(), "Collision Entered") >= 1);
    }
}

struct TrafficCase {
    int level, trucks;
    float frame;
};

// Two minutes of every level's traffic at two frame rates: each truck counts each corner once, in
// order, as it reaches it (a signal met twice while turning skipped a corner and sent the trucks
// across the loop), keeps moving to the end, stays upright and keeps clear of the other truck.
TEST(Traffic, TrucksDriveTheirLoopsCornerByCornerAndKeepMoving) {
    for (const TrafficCase c : {TrafficCase{1, 2, 1.0f / 30}, TrafficCase{1, 2, 1.0f / 60}, TrafficCase{9, 1, 1.0f / 30},
                                TrafficCase{3, 2, 1.0f / 30}, TrafficCase{3, 2, 1.0f / 60}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(int(std::lround(1 / c.frame))) + " fps");
        sd::Engine e;
        ASSERT_TRUE(startLevel(e, 1, c.level));
        auto* hud = game::HudCameraScript::instance.get();
        std::vector<game::WayPointsCSharp*> trucks;
        for (sd::SceneObject* body : e.findAllWithTag("Truck"))
            if (auto* d = body->parent() ? body->parent()->get<game::WayPointsCSharp>() : nullptr) trucks.push_back(d);
        ASSERT_EQ(int(trucks.size()), c.trucks);
        struct Watch {
            int index;
            int corners = 0;
            sd::Vec3 at20sToGo;
        };
        std::map<game::WayPointsCSharp*, Watch> watch;
        std::map<game::WayPointsCSharp*, float> yard;  // the height of the truck's yard road
        for (auto* t : trucks) watch[t].index = t->WPindexPointer, yard[t] = t->transform().position().y;
        float closest = 1e9f;
        const int frames = int(std::lround(120 / c.frame));
        for (int i = 0; i < frames; ++i) {
            hud->mytime = 600;  // the level clock held: the trucks are watched for two minutes
            e.frame(c.frame);
            ASSERT_EQ(e.scenes().currentName(), "GamePlay");
            for (auto* t : trucks) {
                Watch& w = watch[t];
                if (i == frames - int(std::lround(20 / c.frame))) w.at20sToGo = t->transform().position();
                if (t->WPindexPointer == w.index) continue;
                const int n = int(t->waypoints.size());
                EXPECT_EQ(t->WPindexPointer, (w.index + 1) % n) << t->object().name() << " skipped a corner";
                const float off = glm::distance(t->transform().position(), t->waypoints[std::size_t(w.index)]->position());
                EXPECT_LT(off, 8.0f) << t->object().name() << " counted corner " << w.index << " " << off << " m away from it";
                w.index = t->WPindexPointer;
                ++w.corners;
            }
            for (std::size_t a = 0; a < trucks.size(); ++a)
                for (std::size_t b = a + 1; b < trucks.size(); ++b)
                    closest = std::min(closest, glm::distance(trucks[a]->transform().position(), trucks[b]->transform().position()));
        }
        for (auto* t : trucks) {
            const Watch& w = watch[t];
            EXPECT_GE(w.corners, int(t->waypoints.size()) + 1) << t->object().name() << ": less than a lap in two minutes";
            EXPECT_GT(glm::distance(t->transform().position(), w.at20sToGo), 20.0f) << t->object().name() << " stopped";
            EXPECT_NEAR(t->transform().position().y, yard[t], 1e-3);
            EXPECT_NEAR(t->transform().up().y, 1, 1e-3) << "a truck stays upright";
        }
        if (trucks.size() > 1) {
            EXPECT_GT(closest, 8) << "trucks ran into each other";
        }
    }
}

TEST(SceneHelpers, CoinsSpinUprightAndTheLevelCameraCullsItsPropLayers) {
    sd::Engine e;
    ASSERT_TRUE(startLevel(e, 1, 1));
    sd::SceneObject* cam = e.findByName("OutSideCamera");
    ASSERT_TRUE(cam && cam->camera());
    const auto& d = cam->camera()->layerCullDistances;
    EXPECT_GT(d[8], 0);
    EXPECT_GT(d[9], d[8]) << "trucks show from farther than small props";
    EXPECT_EQ(d[0], 0) << "the track itself uses the far clip";

    std::vector<sd::SceneObject*> coins = e.findAllWithTag("coin");
    ASSERT_FALSE(coins.empty());
    std::vector<float> yaw;
    for (auto* c : coins) yaw.push_back(c->transform().eulerAngles().y);
    for (int i = 0; i < 10; ++i) e.frame(kFrame);
    for (std::size_t i = 0; i < coins.size(); ++i) {
        const float turned = std::fmod(coins[i]->transform().eulerAngles().y - yaw[i] + 720.0f, 360.0f);
        EXPECT_NEAR(turned, 30, 0.01) << "3 degrees a frame";
        sd::SceneObject* face = coins[i]->findChild("CoinFace");
        ASSERT_TRUE(face && face->meshFilter());
        EXPECT_NEAR(std::fabs(face->transform().up().y), 0, 1e-4) << "the coin's face stands upright";
    }
}

}  // namespace
