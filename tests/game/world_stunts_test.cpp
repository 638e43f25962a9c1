// The stunt kit with real Bullet physics and the real vehicles, on small fixtures: a gap jump (a
// kicker, a pit whose floor is a fail zone, a landing) and a vertical loop, each driven by the
// autopilot along a racing line as the levels' are. At the speed the course asks for, every vehicle
// clears the gap and lands on the landing, and comes round the loop flat out from its top speed; at
// half speed it falls into the pit, or (rolling in, off the throttle) drops from the loop before the
// top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/vehicle/VehicleController.h"
#include "components/vehicle/VehicleInputSource.h"
#include "engine/core/Engine.h"
#include "game/look/LoopPath.h"

namespace {

using sd::Vec3;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kG = 9.81f;

// The vehicles the game has: one prefab file each (content/scenes/prefabs/vehicle_N.json).
int vehicleCount() {
    int n = 0;
    while (std::ifstream(std::string(SD_SOURCE_DIR) + "/content/scenes/prefabs/vehicle_" + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

std::string vec(const Vec3& v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// The racing line: points along +Z at x, at `height`, from z0 to z1 every 2.5 m, with one speed.
std::string linePoints(float x, float z0, float z1, std::vector<Vec3>* out = nullptr) {
    std::ostringstream s;
    bool first = true;
    for (float z = z0; z <= z1; z += 2.5f) {
        s << (first ? "" : ", ") << vec(Vec3(x, 0, z));
        if (out) out->push_back(Vec3(x, 0, z));
        first = false;
    }
    return s.str();
}

std::string speeds(std::size_t n, float speed) {
    std::ostringstream s;
    for (std::size_t i = 0; i < n; ++i) s << (i ? ", " : "") << speed;
    return s.str();
}

struct Drive {
    bool fellIn = false;   // entered the fail zone
    float maxY = -1e9f;
    float topWheels = 0;   // wheels on the ground while upside down (the top of a loop)
    Vec3 end{0};
    int endWheels = 0;
    float endUp = 0;       // the vehicle's up axis, y: 1 upright
};

// The fixture scene: the vehicle, the ground and the pieces, and a line for the autopilot.
struct Fixture {
    sd::Engine engine;
    sd::SceneObject* car = nullptr;

    bool load(int vehicle, const std::string& pieces, const std::string& points, const std::string& lineSpeeds, Vec3 start) {
        const std::string text = R"({"scene": "Stunts", "include": ["prefabs/vehicle_)" + std::to_string(vehicle) + R"(.json"],
          "objects": [
            {"id": "sun", "name": "Sun", "light": {}},
            {"id": "car", "prefab": "vehicle_)" + std::to_string(vehicle) + R"(", "name": "Car",
             "fields": {"VehicleController": {"autopilot": true}}},
            {"id": "line", "name": "Line", "behaviours": [{"class": "RacingLine", "fields": {"points": [)" + points +
                                 R"(], "speeds": [)" + lineSpeeds + R"(]}}]},
            )" + pieces + "]}";
        sd::SceneError error;
        if (!engine.loadSceneText(text, &error, "stunts.json")) {
            ADD_FAILURE() << error.describe();
            return false;
        }
        car = engine.findByName("Car");
        if (!car) return false;
        auto* c = car->get<sd::vehicle::VehicleController>();
        engine.frame(kFrame);
        c->resetTo(start, sd::Quat(1, 0, 0, 0));
        return true;
    }

    // Runs until the car has passed `endZ` (or fallen in, or `seconds` are up), noting what it did.
    Drive drive(float seconds, float endZ, float startSpeed) {
        auto* c = car->get<sd::vehicle::VehicleController>();
        car->rigidBody()->setVelocity(Vec3(0, 0, startSpeed));
        Drive r;
        for (int i = 0, n = int(seconds / kFrame); i < n; ++i) {
            engine.frame(kFrame);
            const Vec3 p = car->transform().position();
            r.maxY = std::max(r.maxY, p.y);
            if (car->transform().up().y < -0.5f) r.topWheels = std::max(r.topWheels, float(c->wheelsOnGround()));
            if (failed) r.fellIn = true;
            if (r.fellIn || p.z > endZ) break;
        }
        // A moment to settle after the piece, then where it is and how it stands.
        for (int i = 0; i < 30 && !r.fellIn; ++i) engine.frame(kFrame);
        r.end = car->transform().position();
        r.endWheels = c->wheelsOnGround();
        r.endUp = car->transform().up().y;
        return r;
    }
    bool failed = false;
};

// Notes the car entering the pit's fail zone.
class FailWatch : public sd::Behaviour {
    SD_BEHAVIOUR(FailWatch)
public:
    static inline Fixture* fixture = nullptr;
    void onTriggerEnter(sd::SceneObject& other) override {
        if (fixture && fixture->car && (&other == fixture->car || other.parent() == fixture->car)) fixture->failed = true;
    }
};
SD_REGISTER_BEHAVIOUR(FailWatch);

// The gap: a kicker of `lip` over `kick` metres ending at z = 0, a pit `gap` long (its floor 6 m
// down, a fail zone on it), a landing `landH` high and `landLen` long, ground either side.
struct Gap {
    float lip = 2, kick = 9, gap = 14, landH = 1.5f, landLen = 18.2f;

    float angle() const { return 2 * std::atan2(lip, kick); }
    // The lip speed at which a point leaving the lip comes down a third of the way along the
    // landing's slope (the speed model the course uses for its jumps).
    float designSpeed() const {
        const float deck = landLen * 0.22f;
        const float x = gap + deck + 0.3f * (landLen - deck);
        const float t = (x - gap - deck) / (landLen - deck);
        const float y = landH * (1 - t) * (1 - 0.35f * t * t);
        const float c = std::cos(angle());
        return std::sqrt(kG * x * x / (2 * c * c * (lip + x * std::tan(angle()) - y)));
    }
    std::string pieces() const {
        std::ostringstream s;
        // The ground either side is solid down past the pit's floor: the pit has walls.
        s << R"({"id": "before", "name": "Ground", "tag": "Concrete", "transform": {"position": [0, -5, -75]}, "collider": {"size": [30, 10, 150]}},)"
          << R"({"id": "after", "name": "Ground", "tag": "Concrete", "transform": {"position": )" << vec(Vec3(0, -5, gap + 75))
          << R"(}, "collider": {"size": [30, 10, 150]}},)"
          << R"({"id": "floor", "name": "PitFloor", "transform": {"position": )" << vec(Vec3(0, -7, gap / 2))
          << R"(}, "collider": {"size": [30, 2, )" << gap + 2 << "]}},"
          << R"({"id": "fail", "name": "FailZone", "tag": "Fail", "transform": {"position": )" << vec(Vec3(0, -5, gap / 2))
          << R"(}, "collider": {"isTrigger": true, "size": [30, 2.5, )" << gap - 1 << R"(]}, "behaviours": [{"class": "FailWatch"}]},)"
          << R"({"id": "kicker", "name": "Kicker", "tag": "Concrete", "transform": {"position": )" << vec(Vec3(0, 0.01f, -kick / 2))
          << R"(}, "mesh": {"shape": "kicker", "size": )" << vec(Vec3(10, lip, kick)) << R"(}, "collider": {"shape": "Mesh", "friction": 0.9}},)"
          << R"({"id": "landing", "name": "Landing", "tag": "Concrete", "transform": {"position": )" << vec(Vec3(0, 0.01f, gap + landLen / 2))
          << R"(}, "mesh": {"shape": "landing", "size": )" << vec(Vec3(10, landH, landLen)) << R"(}, "collider": {"shape": "Mesh", "friction": 0.9}})";
        return s.str();
    }
};

Drive jump(int vehicle, const Gap& g, float lipSpeed) {
    Fixture f;
    FailWatch::fixture = &f;
    // The approach speed that leaves the lip at lipSpeed after the climb.
    const float approach = std::sqrt(lipSpeed * lipSpeed + 2 * kG * g.lip * 0.9f);
    std::vector<Vec3> pts;
    const std::string points = linePoints(0, -80, g.gap + g.landLen + 40, &pts);
    Drive r;
    if (f.load(vehicle, g.pieces(), points, speeds(pts.size(), approach), Vec3(0, 1.2f, -70))) r = f.drive(12, g.gap + g.landLen + 20, approach);
    FailWatch::fixture = nullptr;
    return r;
}

TEST(StuntKit, EveryVehicleClearsAGapAtTheCoursesSpeedAndFallsInAtHalfOfIt) {
    const Gap g;
    const float v = g.designSpeed();
    ASSERT_GT(v, 10);
    ASSERT_LT(v, 23) << "a speed every vehicle's autopilot can hold";
    const int vehicles = vehicleCount();
    ASSERT_GT(vehicles, 0);
    for (int n = 1; n <= vehicles; ++n) {
        SCOPED_TRACE("vehicle " + std::to_string(n) + " at " + std::to_string(v) + " m/s");
        const Drive full = jump(n, g, v);
        EXPECT_FALSE(full.fellIn) << "fell into the pit";
        EXPECT_GT(full.end.z, g.gap + g.landLen) << "came down on the landing and drove on";
        EXPECT_GT(full.maxY, g.lip + 0.5f) << "it flew";
        EXPECT_EQ(full.endWheels, 4) << "on its wheels after the landing";
        EXPECT_GT(full.endUp, 0.9f);
        const Drive half = jump(n, g, v * 0.5f);
        EXPECT_TRUE(half.fellIn) << "at half speed it drops into the pit; ended at " << half.end.x << ", " << half.end.y << ", " << half.end.z;
    }
}

// The loop: `height` high, entered at the origin, left `shift` metres to the right.
struct Loop {
    float height = 16, shift = 12.5f, width = 10;

    std::string pieces() const {
        std::ostringstream s;
        s << R"({"id": "ground", "name": "Ground", "tag": "Concrete", "transform": {"position": [0, -1, 0]}, "collider": {"size": [80, 2, 400]}},)"
          << R"({"id": "loop", "name": "Loop", "tag": "Concrete", "transform": {"position": [0, 0.01, 0]}, "behaviours": [{"class": "StuntLoop", "fields": )"
          << R"({"width": )" << width << R"(, "height": )" << height << R"(, "shift": )" << shift << "}}]}";
        return s.str();
    }
    // The line: up to the loop along x = 0, round it drifting right, away along x = shift.
    std::string points(std::size_t* count) const {
        std::ostringstream s;
        std::vector<Vec3> pts;
        s << linePoints(0, -120, -2.5f, &pts);
        for (const Vec3& p : game::loopCentreLine(height, shift, 48)) {
            s << ", " << vec(p);
            pts.push_back(p);
        }
        std::vector<Vec3> after;
        const float exit = game::loopExitAhead(height);
        s << ", " << linePoints(shift, exit + 2.5f, exit + 80, &after);
        *count = pts.size() + after.size();
        return s.str();
    }
};

// Holds a speed up to the loop, then lets the car roll into it with the wheels straight.
struct Coast : sd::vehicle::VehicleInputSource {
    float speed = 0;
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController& v) override {
        sd::vehicle::VehicleCommand c;
        if (v.transform().position().z < -1) c.throttle = std::clamp((speed - v.forwardSpeed()) * 0.5f, 0.0f, 1.0f);
        return c;
    }
};

// Flat out round the loop along its line (as the levels' lines ask), or rolling into it at `speed`.
Drive loopRun(int vehicle, const Loop& l, float speed, bool flatOut) {
    Fixture f;
    std::size_t n = 0;
    const std::string points = l.points(&n);
    Drive r;
    Coast coast;
    coast.speed = speed;
    if (f.load(vehicle, l.pieces(), points, speeds(n, -1.0f), Vec3(0, 1.2f, -110))) {
        if (!flatOut) f.car->get<sd::vehicle::VehicleController>()->setInputSource(&coast);
        r = f.drive(14, game::loopExitAhead(l.height) + 40, speed);
        f.car->get<sd::vehicle::VehicleController>()->setInputSource(nullptr);
    }
    return r;
}

TEST(StuntKit, EveryVehicleComesRoundTheLoopFromItsTopSpeedAndDropsFromItAtHalfOfIt) {
    const Loop l;
    const int vehicles = vehicleCount();
    ASSERT_GT(vehicles, 0);
    for (int n = 1; n <= vehicles; ++n) {
        float top = 0;
        {
            Fixture f;
            std::size_t count = 0;
            if (f.load(n, l.pieces(), l.points(&count), speeds(count, 0), Vec3(0, 1.2f, -110)))
                top = f.car->get<sd::vehicle::VehicleController>()->tuning.topSpeed;
        }
        SCOPED_TRACE("vehicle " + std::to_string(n) + " from " + std::to_string(top) + " m/s");
        const Drive full = loopRun(n, l, top, true);
        EXPECT_GT(full.maxY, l.height - 2) << "it reached the top";
        EXPECT_GE(full.topWheels, 2) << "on its wheels upside down at the top";
        EXPECT_GT(full.end.z, game::loopExitAhead(l.height) + 30) << "it came out of the loop and drove on";
        EXPECT_NEAR(full.end.x, l.shift, 2.5f) << "along the exit road";
        EXPECT_EQ(full.endWheels, 4);
        EXPECT_GT(full.endUp, 0.9f);
        const Drive half = loopRun(n, l, top * 0.5f, false);
        EXPECT_LT(half.maxY, l.height - 1.5f) << "rolling in at half speed it never reaches the top";
        EXPECT_LT(half.end.z, game::loopExitAhead(l.height) + 30) << "and never gets round";
    }
}

}  // namespace
