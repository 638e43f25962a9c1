// Surface grip with real Bullet physics and the real vehicles: the same vehicle, braking hard from
// the same speed on a flat strip, stops in a shorter distance on asphalt than on grass, dirt or snow,
// and its tyres take the grip of the ground they touch (a road ribbon's surface, a landscape's
// terrain material).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "components/vehicle/SurfaceGrip.h"
#include "components/vehicle/VehicleController.h"
#include "components/vehicle/VehicleInputSource.h"
#include "engine/core/Engine.h"

namespace {

using sd::Vec3;
constexpr float kFrame = 1.0f / 60.0f;

int vehicleCount() {
    int n = 0;
    while (std::ifstream(std::string(SD_SOURCE_DIR) + "/content/scenes/prefabs/vehicle_" + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

struct FullBrake : sd::vehicle::VehicleInputSource {
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController&) override {
        sd::vehicle::VehicleCommand c;
        c.brake = 1;
        return c;
    }
};

// Metres the vehicle slides from `speed` to rest with the brakes full on, on a strip of `material`.
float stoppingDistance(int vehicle, const std::string& material, float speed) {
    sd::Engine e;
    const std::string text = R"({"scene": "Grip", "include": ["prefabs/vehicle_)" + std::to_string(vehicle) + R"(.json"],
      "objects": [
        {"id": "sun", "name": "Sun", "light": {}},
        {"id": "car", "prefab": "vehicle_)" + std::to_string(vehicle) + R"(", "name": "Car"},
        {"id": "strip", "name": "Strip", "tag": "Concrete", "transform": {"position": [0, -1, 100]},
         "collider": {"size": [40, 2, 400]}, "mesh": {"shape": "box", "size": [40, 2, 400]},
         "renderer": {"material": ")" + material + R"("}}]})";
    sd::SceneError error;
    if (!e.loadSceneText(text, &error, "grip.json")) {
        ADD_FAILURE() << error.describe();
        return 0;
    }
    sd::SceneObject* car = e.findByName("Car");
    auto* c = car->get<sd::vehicle::VehicleController>();
    e.frame(kFrame);
    c->resetTo(Vec3(0, 1.2f, 0), sd::Quat(1, 0, 0, 0));
    FullBrake brake;
    for (int i = 0; i < 60; ++i) e.frame(kFrame);  // settle on the springs (and take the strip's grip)
    c->setInputSource(&brake);
    const float z0 = car->transform().position().z;
    car->rigidBody()->setVelocity(Vec3(0, 0, speed));
    for (int i = 0; i < 60 * 20 && (i < 5 || c->speed() > 0.2f); ++i) e.frame(kFrame);
    c->setInputSource(nullptr);
    EXPECT_LT(c->speed(), 0.5f) << "came to rest on " << material;
    return car->transform().position().z - z0;
}

TEST(SurfaceGrip, EveryVehicleStopsShorterOnAsphaltThanOnLooserGround) {
    const int vehicles = vehicleCount();
    ASSERT_GT(vehicles, 0);
    for (int n = 1; n <= vehicles; ++n) {
        SCOPED_TRACE("vehicle " + std::to_string(n));
        const float asphalt = stoppingDistance(n, "asphalt", 18);
        EXPECT_GT(asphalt, 2.0f) << "it slid some way";
        for (const char* looser : {"grass", "dirt", "snow"}) {
            SCOPED_TRACE(looser);
            EXPECT_GT(stoppingDistance(n, looser, 18), asphalt * 1.1f) << "asphalt: " << asphalt << " m";
        }
    }
}

// The ground's grip comes from its own material or, for a collider part, its drawn parent's; the
// landscapes and the road surfaces the levels use are all known, and asphalt grips most of them.
TEST(SurfaceGrip, TheLevelsSurfacesAreKnownAndAsphaltGripsMost) {
    for (const char* m : {"road", "dirt", "concrete", "metal", "wood", "grass", "sand", "snow", "rock", "terrain_meadow",
                          "terrain_desert", "terrain_snow", "terrain_quarry", "terrain_city", "terrain_cliff",
                          "terrain_junkyard", "terrain_stadium", "terrain_docks"}) {
        SCOPED_TRACE(m);
        EXPECT_GT(sd::vehicle::surfaceGrip(m), 0.4f);
        EXPECT_LE(sd::vehicle::surfaceGrip(m), sd::vehicle::surfaceGrip("asphalt"));
    }
    EXPECT_LT(sd::vehicle::surfaceGrip("grass"), sd::vehicle::surfaceGrip("asphalt"));
    EXPECT_LT(sd::vehicle::surfaceGrip("dirt"), sd::vehicle::surfaceGrip("road"));
    EXPECT_EQ(sd::vehicle::surfaceGrip(""), 1.0f) << "no material: the tyre's own grip";

    sd::Engine e;
    sd::SceneError error;
    ASSERT_TRUE(e.loadSceneText(R"({"scene": "Parts", "objects": [
        {"id": "piece", "name": "Piece", "mesh": {"shape": "box", "size": [1, 1, 1]}, "renderer": {"material": "dirt"}},
        {"id": "part", "name": "Part", "parent": "#piece", "collider": {"size": [1, 1, 1]}},
        {"id": "bare", "name": "Bare", "collider": {"size": [1, 1, 1]}}]})", &error, "parts.json")) << error.describe();
    EXPECT_EQ(sd::vehicle::surfaceGripOf(e.findByName("Part")), sd::vehicle::surfaceGrip("dirt"));
    EXPECT_EQ(sd::vehicle::surfaceGripOf(e.findByName("Bare")), 1.0f);
    EXPECT_EQ(sd::vehicle::surfaceGripOf(nullptr), 1.0f);
}

}  // namespace
