// The engine's ray-cast vehicle on a tiny world with real Bullet, stepped at 0.02 s a frame: its
// handle's generations (a vehicle whose body leaves reads as null), the wheels' poses and contacts
// taken at every step (headless), and bad settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastVehicle.h"

namespace {

using sd::Vec3;

constexpr float kStep = 0.02f;
constexpr float kRadius = 0.36f;

// A small car's wheels: front left, front right, rear left, rear right.
sd::VehicleSettings carSettings() {
    sd::VehicleSettings s;
    const float x[] = {-0.8f, 0.8f, -0.8f, 0.8f};
    const float z[] = {1.3f, 1.3f, -1.25f, -1.25f};
    for (int i = 0; i < 4; ++i) {
        sd::WheelSettings w;
        w.connection = Vec3(x[i], 0.1f, z[i]);
        w.radius = kRadius;
        w.front = i < 2;
        s.wheels.push_back(w);
    }
    return s;
}

class RaycastVehicleTest : public ::testing::Test {
protected:
    RaycastVehicleTest() {
        ground_ = &box("ground", {0, -0.5f, 0}, {40, 1, 200});
    }

    sd::SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, sd::SceneObject* parent = nullptr) {
        sd::SceneObject& o = e.createObject(name, parent);
        o.transform().setPosition(pos);
        o.addCollider().size = size;
        return o;
    }
    // A chassis box resting on its wheels at z = 0, facing +Z.
    sd::SceneObject& chassis(const std::string& name = "car", float x = 0) {
        sd::SceneObject& o = box(name, {x, 0.7f, 0}, {1.6f, 0.9f, 3.6f});
        o.addRigidBody().mass = 900;
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kStep);
    }

    sd::Engine e;
    sd::SceneObject* ground_ = nullptr;
};

// Every way a vehicle ends, and what a handle to it does afterwards.
struct Ending {
    const char* name;
    std::function<void(sd::Engine&, sd::SceneObject& car, sd::RaycastVehicle& handle)> end;
    bool sameWorld;  // the world lives on (a new vehicle may take the old one's slot)
};

class VehicleEnding : public RaycastVehicleTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(VehicleEnding, LeavesEveryHandleNullAndHarmless) {
    sd::SceneObject& car = chassis();
    e.keepAcrossScenes(car);
    sd::RaycastVehicle v = e.physics().createVehicle(car, carSettings());
    ASSERT_TRUE(v);
    EXPECT_EQ(v.chassis().get(), &car);
    frames(10);
    const sd::RaycastVehicle copy = v;
    GetParam().end(e, car, v);
    frames(1);

    for (const sd::RaycastVehicle& h : {v, copy}) {
        EXPECT_FALSE(h);
        EXPECT_EQ(h.wheelCount(), 0);
        EXPECT_FALSE(h.chassis());
        EXPECT_FALSE(h.wheel(0).inContact);
        EXPECT_EQ(h.speed(), 0.0f);
        // Calls on it do nothing (ASan/UBSan watch for use of what has gone).
        h.setEngineForce(0, 5000);
        h.setBrake(1, 10);
        h.setSteering(0, 0.5f);
        h.addDownforce(1000);
        h.reset({0, 5, 0}, sd::math::identity());
    }

    // A vehicle made afterwards is another vehicle, even in the old one's slot of the same world.
    sd::SceneObject& other = chassis("other", 5);
    const sd::RaycastVehicle fresh = e.physics().createVehicle(other, carSettings());
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh == copy);
    if (GetParam().sameWorld) {
        EXPECT_EQ(fresh.id().world, copy.id().world);
    }
    sd::RaycastVehicle stale = copy;
    stale.destroy();
    copy.setEngineForce(2, 5000);
    frames(50);
    EXPECT_TRUE(fresh) << "a stale handle ended the vehicle that took its slot";
    EXPECT_LT(std::abs(other.transform().position().z), 0.05f) << "a stale handle drove the vehicle that took its slot";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VehicleEnding,
    ::testing::Values(
        Ending{"DestroyedThroughItsHandle", [](sd::Engine&, sd::SceneObject&, sd::RaycastVehicle& v) { v.destroy(); }, true},
        Ending{"ChassisHidden", [](sd::Engine&, sd::SceneObject& car, sd::RaycastVehicle&) { car.setActive(false); }, true},
        Ending{"ChassisDestroyed", [](sd::Engine& e, sd::SceneObject& car, sd::RaycastVehicle&) { e.destroy(car); }, true},
        Ending{"ChassisTakenOutOfTheWorld",
               [](sd::Engine& e, sd::SceneObject& car, sd::RaycastVehicle&) { e.physics().remove(car); }, true},
        // The scene changes; the chassis survives into the next scene's world, the vehicle does not.
        Ending{"WorldReplaced",
               [](sd::Engine& e, sd::SceneObject&, sd::RaycastVehicle&) {
                   sd::SceneError err;
                   ASSERT_TRUE(e.loadSceneText(R"({"scene": "Next", "objects": [
                       {"id": "g", "name": "ground", "transform": {"position": [0, -0.5, 0]},
                        "collider": {"shape": "Box", "size": [40, 1, 200]}}]})",
                                               &err))
                       << err.describe();
               },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastVehicleTest, WheelsRollDistanceOverRadiusAndReportTheirContact) {
    sd::SceneObject& car = chassis();
    const sd::RaycastVehicle v = e.physics().createVehicle(car, carSettings());
    ASSERT_TRUE(v);
    ASSERT_EQ(v.wheelCount(), 4);
    frames(100);  // settle on the springs

    // At rest the four springs carry the car's weight.
    float carried = 0;
    for (int i = 0; i < 4; ++i) {
        const sd::WheelState w = v.wheel(i);
        SCOPED_TRACE(i);
        ASSERT_TRUE(w.inContact);
        EXPECT_EQ(w.ground.get(), ground_);
        EXPECT_NEAR(w.contactPoint.y, 0.0f, 0.02f);  // Bullet's rays meet a box to within a centimetre
        EXPECT_NEAR(w.contactNormal.y, 1.0f, 1e-5f);
        EXPECT_GT(w.compression, 0.0f) << "the suspension carries nothing";
        EXPECT_NEAR(w.compression, 0.35f - w.suspensionLength, 1e-6f);
        carried += w.suspensionForce;
    }
    EXPECT_NEAR(carried, 900 * 9.81f, 900 * 9.81f * 0.03f);

    float spin0[4];
    for (int i = 0; i < 4; ++i) spin0[i] = v.wheel(i).spin;
    const float z0 = car.transform().position().z;
    v.setEngineForce(2, 700);  // rear-wheel drive, gently: no wheelspin
    v.setEngineForce(3, 700);
    int steps = 0;
    while (car.transform().position().z - z0 < 10 && steps < 1000) {
        e.frame(kStep);
        ++steps;
    }
    const float distance = car.transform().position().z - z0;
    ASSERT_GE(distance, 10.0f) << "it does not drive forward";
    EXPECT_NEAR(car.transform().position().x, 0.0f, 0.05f);
    const float speed = car.rigidBody()->velocity().z;
    EXPECT_NEAR(v.speed(), speed, 0.05f);  // measured before the step's last push

    const sd::Transform& body = car.transform();
    const sd::VehicleSettings settings = carSettings();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const sd::WheelState w = v.wheel(i);
        // A step's roll is taken with the velocity the step leaves, so the spin runs up to one step
        // ahead of the distance.
        EXPECT_NEAR(w.spin - spin0[i], distance / kRadius, speed * kStep / kRadius + 0.003f * distance / kRadius);
        EXPECT_TRUE(w.inContact);
        EXPECT_EQ(w.ground.get(), ground_);
        EXPECT_GT(w.skid, 0.99f) << "slides while driving gently";
        EXPECT_EQ(w.steering, 0.0f);
        // The pose: on its connection, down by the suspension's length, and spun about the axle so
        // that its top goes forward.
        const sd::WheelSettings& s = settings.wheels[std::size_t(i)];
        EXPECT_EQ(w.localPosition, s.connection - Vec3(0, w.suspensionLength, 0));
        const Vec3 top = w.localRotation * sd::math::kUp;
        EXPECT_NEAR(top.x, 0.0f, 1e-4f);
        EXPECT_NEAR(top.y, std::cos(w.spin), 2e-3f);
        EXPECT_NEAR(top.z, std::sin(w.spin), 2e-3f);
        const Vec3 world = body.position() + body.rotation() * w.localPosition;
        EXPECT_NEAR(sd::math::distance(w.position, world), 0.0f, 1e-4f);
        EXPECT_GT(glm::dot(w.rotation * sd::math::kUp, body.rotation() * top), 0.9999f);
    }
}

TEST_F(RaycastVehicleTest, SteeringTurnsTheWheelsFrontToTheRight) {
    sd::SceneObject& car = chassis();
    const sd::RaycastVehicle v = e.physics().createVehicle(car, carSettings());
    v.setSteering(0, 0.4f);
    v.setSteering(1, 0.4f);
    for (int i = 2; i < 4; ++i) v.setEngineForce(i, 700);
    frames(150);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const sd::WheelState w = v.wheel(i);
        // In the wheel's own frame the axle is X: steering turns its forward (its axle's normal in
        // the ground plane) about the chassis's up.
        const Vec3 axle = w.localRotation * sd::math::kRight;
        EXPECT_NEAR(axle.y, 0.0f, 1e-4f);
        EXPECT_NEAR(std::atan2(-axle.z, axle.x), i < 2 ? 0.4f : 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(w.steering, i < 2 ? 0.4f : 0.0f);
    }
    EXPECT_GT(car.transform().position().x, 2.0f) << "steered right, it went elsewhere";
}

TEST_F(RaycastVehicleTest, WheelsNameThePartOfACompoundTheyStandOn) {
    // A deck (a kinematic body) of two slabs: the front wheels on one, the rear on the other.
    sd::SceneObject& deck = e.createObject("deck");
    deck.transform().setPosition({0, 2, 0});
    deck.addRigidBody().isKinematic = true;
    sd::SceneObject& front = box("front slab", {0, 1.9f, 2}, {4, 0.2f, 3}, &deck);
    sd::SceneObject& rear = box("rear slab", {0, 1.9f, -2}, {4, 0.2f, 3}, &deck);
    sd::SceneObject& car = box("car", {0, 2.7f, 0}, {1.6f, 0.9f, 3.6f});
    car.addRigidBody().mass = 900;
    const sd::RaycastVehicle v = e.physics().createVehicle(car, carSettings());
    frames(50);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(v.wheel(i).inContact);
        EXPECT_EQ(v.wheel(i).ground.get(), i < 2 ? &front : &rear);
    }
}

TEST_F(RaycastVehicleTest, AChassisMadeAgainStillNeverSleeps) {
    // Frozen and released (its body is rebuilt), then standing long enough to fall asleep: the
    // wheels must still move it.
    sd::SceneObject& car = chassis();
    const sd::RaycastVehicle v = e.physics().createVehicle(car, carSettings());
    frames(20);
    car.rigidBody()->isKinematic = true;
    frames(5);
    car.rigidBody()->isKinematic = false;
    frames(300);
    ASSERT_TRUE(v);
    ASSERT_LT(std::abs(car.transform().position().z), 0.2f) << "it rolls away by itself";
    for (int i = 2; i < 4; ++i) v.setEngineForce(i, 700);
    frames(100);
    EXPECT_GT(car.transform().position().z, 1.0f) << "the chassis fell asleep under its wheels";
}

TEST_F(RaycastVehicleTest, BadSettingsAreRefusedWithAnErrorNamingTheWheel) {
    struct Case {
        const char* what;
        std::function<void(sd::VehicleSettings&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"no wheels", [](sd::VehicleSettings& s) { s.wheels.clear(); }, "'car': a vehicle needs at least one wheel"},
        {"zero radius", [](sd::VehicleSettings& s) { s.wheels[2].radius = 0; }, "'car': wheel 3 radius must be above 0"},
        {"NaN stiffness",
         [](sd::VehicleSettings& s) { s.wheels[0].suspensionStiffness = std::numeric_limits<float>::quiet_NaN(); },
         "'car': wheel 1 has a non-finite setting"},
        {"axle along the suspension", [](sd::VehicleSettings& s) { s.wheels[1].axle = Vec3(0, 2, 0); },
         "'car': wheel 2 axle must be across the suspension's direction"},
        {"negative travel", [](sd::VehicleSettings& s) { s.wheels[3].suspensionTravel = -1; },
         "'car': wheel 4 suspension rest length and travel must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sd::Engine engine;
        sd::SceneObject& car = engine.createObject("car");
        car.addCollider();
        car.addRigidBody();
        sd::VehicleSettings s = carSettings();
        c.spoil(s);
        EXPECT_FALSE(engine.physics().createVehicle(car, s));
        EXPECT_FALSE(engine.physics().createVehicle(car, s));
        EXPECT_TRUE(engine.log().contains(std::string("vehicle on ") + c.error)) << engine.log().lines().back();
        EXPECT_EQ(std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
                                [](const std::string& l) { return l.find("vehicle on") != std::string::npos; }),
                  1)
            << "the same refusal is logged once";
        EXPECT_TRUE(engine.physics().createVehicle(car, carSettings())) << "good settings are refused after bad ones";
    }
}

}  // namespace
