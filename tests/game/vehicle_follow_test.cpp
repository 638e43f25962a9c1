// The chase cameras' follow step: placement behind the target, yaw the short way round, the
// frame-time factors, the pause, ResetCar1 and switching targets.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/vehicle/SmoothFollowArrow.h"
#include "game/vehicle/SmoothFollowCSharp.h"
#include "game/vehicle/SmoothFollowCSharpVehicles.h"

namespace {

// Each test builds a small scene from JSON text, advances a real engine by chosen frame times and
// compares the camera's transform with values worked out by hand. Chase prepares the cases with
// one camera and two cars, while the last test loads its own scene to run the other two camera
// classes side by side. The expected numbers share one model: the camera stands 6 behind its
// target, measured horizontally along its own yaw, and eases towards the target's yaw by 3 times
// the frame time and towards 1.5 above it by 2 times. A frame always runs before target is read or
// ResetCar1 is called.
constexpr float kFrame = 1.0f / 60.0f;

// A chase camera at yaw `camYaw` and height `camY`, following vehicle 1, the car at the origin at
// `carYaw`; vehicle 2 stands farther off.
std::string chaseScene(float camYaw, float camY, float carYaw) {
    // The raw strings break off inside open brackets and the next piece closes them, so an edit
    // must keep both halves matched. The numbers are written by std::to_string, 10 as 10.000000.
    return R"({"scene":"T","objects":[
      {"id":"cam","name":"Cam","transform":{"position":[0,)" + std::to_string(camY) + R"(,-6],"rotation":[0,)" +
           std::to_string(camYaw) + R"(,0]},
       "behaviours":[{"class":"SmoothFollowCSharp","fields":{"vehicles":["#car","#car2"]}}]},
      {"id":"car","name":"Car","transform":{"rotation":[0,)" + std::to_string(carYaw) + R"(,0]}},
      {"id":"car2","name":"Car2","transform":{"position":[30,0,30]}}]})";
}

// The engine holds the scene, and cam and car point into it, so they are good only while that
// scene stays loaded.
struct Chase {
    sd::Engine e;
    game::SmoothFollowCSharp* cam = nullptr;
    sd::Transform* car = nullptr;
    // `vehicle` is the stored "Vehicle"; none is stored when it is empty.
    Chase(float camYaw, float camY, float carYaw, std::optional<int> vehicle = 1) {
        // Stored before the scene loads, so the number is in place whenever the camera first reads
        // it.
        if (vehicle) e.prefs().setInt(game::keys::Vehicle, *vehicle);
        sd::SceneError err;
        EXPECT_TRUE(e.loadSceneText(chaseScene(camYaw, camY, carYaw), &err)) << err.describe();
        cam = e.findBehaviour<game::SmoothFollowCSharp>();
        car = &e.findByName("Car")->transform();
    }
    float yaw() const { return cam->transform().eulerAngles().y; }
    sd::Vec3 pos() const { return cam->transform().position(); }
};

// Height is left out because it eases over several frames, while the distance of 6 is met in full
// after each step.
float horizontalDistance(const sd::Vec3& a, const sd::Vec3& b) { return glm::length(sd::Vec2(a.x - b.x, a.z - b.z)); }

TEST(FollowStep, OneStepPlacesTheCameraBehindAndAboveLookingAtTheTarget) {
    // The camera already has the wanted yaw 0 and height 0 + 1.5, so there is nothing to ease and
    // the step shows the placement alone.
    Chase c(0, 1.5f, 0);
    c.e.frame(kFrame);
    ASSERT_EQ(c.cam->target.get(), c.car);
    const sd::Vec3 p = c.pos();
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 1.5f, 1e-5);
    EXPECT_NEAR(p.z, -6, 1e-5);
    const sd::Vec3 look = c.cam->transform().forward();
    const sd::Vec3 wanted = glm::normalize(sd::Vec3(0, -1.5f, 6));
    EXPECT_NEAR(glm::dot(look, wanted), 1, 1e-5);
    EXPECT_EQ(game::SmoothFollowCSharp::instance.get(), c.cam);
}

TEST(FollowStep, YawTurnsTheShortWayAndFactorsSaturateAtOne) {
    struct Case {
        float frameTime;
        float yaw;     // expected yaw after one step, from 10 towards 350
        float height;  // from 4.5 towards 1.5
    };
    // At 1/6 s the yaw factor is 3/6, so 10 + 0.5 * -20 = 0, and the height factor is 2/6, so 4.5
    // - 1 = 3.5.
    const Case cases[] = {
        {1.0f / 30, 8, 4.5f - 3 * (2.0f / 30)},  // factor 3/30 of -20
        {1.0f / 6, 0, 4.5f - 3 * (2.0f / 6)},    // half way: through 0, not through 180
        {0.5f, 350, 1.5f},                       // factors 1.5 and 1: both snap
    };
    for (const Case& k : cases) {
        Chase c(10, 4.5f, 350);
        c.e.frame(k.frameTime);
        // Compared as an angle difference, because a yaw just below 0 can read back as 359.999,
        // which a plain subtraction would call far off.
        const float d = sd::math::deltaAngle(k.yaw, c.yaw());
        EXPECT_NEAR(d, 0, 1e-3) << "frame " << k.frameTime << " yaw " << c.yaw();
        EXPECT_NEAR(c.pos().y, k.height, 1e-4) << "frame " << k.frameTime;
        EXPECT_NEAR(horizontalDistance(c.pos(), c.car->position()), 6, 1e-4) << "placed exactly, not smoothed";
    }
}

TEST(FollowStep, AtTimeScaleZeroYawAndHeightHoldButThePlacementStays) {
    Chase c(10, 4.5f, 350);
    c.e.time().setTimeScale(0);
    c.e.frame(kFrame);
    EXPECT_NEAR(sd::math::deltaAngle(10, c.yaw()), 0, 1e-3);
    EXPECT_NEAR(c.pos().y, 4.5f, 1e-5);
    // The camera starts at x 0, z -6 but has yaw 10, so even with both factors at 0 the step moves
    // it to about x -1.04, z -5.91.
    const sd::Vec3 behind = -(sd::math::euler(0, 10, 0) * sd::math::kForward) * 6.0f;
    EXPECT_NEAR(c.pos().x, behind.x, 1e-4);
    EXPECT_NEAR(c.pos().z, behind.z, 1e-4);
}

TEST(FollowStep, ResetPutsTheCameraOnTheTargetThreeUpThenItSinksBackBehind) {
    Chase c(0, 1.5f, 0);
    c.e.frame(kFrame);
    c.car->setPosition({4, 1, 4});
    c.cam->ResetCar1();
    EXPECT_EQ(c.pos(), sd::Vec3(4, 4, 4));
    c.e.frame(kFrame);
    EXPECT_NEAR(horizontalDistance(c.pos(), c.car->position()), 6, 1e-4) << "back behind at once";
    // The wanted height is 1 + 1.5 = 2.5, so the first step covers 1/30 of the way down: 4 - 0.05
    // = 3.95.
    EXPECT_NEAR(c.pos().y, 4 + (2.5f - 4) * (2 * kFrame), 1e-4) << "still about 3 above, gliding down";
    // Each frame leaves 29/30 of the gap, so after 300 frames less than 0.0001 of it remains, well
    // within the tolerance.
    for (int i = 0; i < 300; ++i) c.e.frame(kFrame);
    EXPECT_NEAR(c.pos().y, 2.5f, 1e-3);
}

// The game's rule for an out-of-range vehicle: a stored "Vehicle" outside the list (or none stored)
// follows vehicle 1. The free-roam controller writes the scene's one log line for it, so the camera
// writes none of its own. Vehicle 2 is the control row.
TEST(FollowStep, AVehicleNumberOutsideTheListFollowsVehicleOne) {
    struct Case {
        std::optional<int> vehicle;
        const char* car;
    };
    // The list holds vehicles 1 and 2, so 0 and 3 are the nearest numbers outside it on either
    // side.
    const Case cases[] = {{0, "Car"}, {3, "Car"}, {7, "Car"}, {-3, "Car"}, {std::nullopt, "Car"}, {2, "Car2"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vehicle ? "vehicle " + std::to_string(*k.vehicle) : std::string("no vehicle stored"));
        Chase c(0, 9, 0, k.vehicle);
        c.e.frame(kFrame);
        sd::Transform& car = c.e.findByName(k.car)->transform();
        EXPECT_EQ(c.cam->target.get(), &car);
        EXPECT_NEAR(horizontalDistance(c.pos(), car.position()), 6, 1e-4) << "placed behind the chosen vehicle";
        EXPECT_FALSE(c.e.log().contains("is outside"));
        c.cam->ResetCar1();
        EXPECT_EQ(c.pos(), car.position() + sd::Vec3(0, 3, 0));
    }
}

TEST(FollowStep, SwitchTargetMovesBehindTheNewTargetAtOnceAndSmoothsYawAndHeight) {
    sd::Engine e;
    ASSERT_TRUE(e.loadSceneText(R"({"scene":"T","objects":[
      {"id":"arrow","name":"Arrow","behaviours":[{"class":"SmoothFollowArrow","fields":{
         "cameraTargets":["#a","#b",null]}}]},
      {"id":"vcam","name":"VehiclesCam","behaviours":[{"class":"SmoothFollowCSharpVehicles","fields":{
         "cameraTaget":["#a","#b",null]}}]},
      {"id":"a","name":"A"},
      {"id":"b","name":"B","transform":{"position":[20,5,0],"rotation":[0,90,0]}}]})"));
    e.frame(0.5f);  // snap onto A
    auto* arrow = e.findBehaviour<game::SmoothFollowArrow>();
    auto* vcam = e.findBehaviour<game::SmoothFollowCSharpVehicles>();
    EXPECT_EQ(arrow->CameraTarget.get(), e.findByName("A"));
    EXPECT_EQ(arrow->cameraPosition, 2);
    sd::Transform& b = e.findByName("B")->transform();

    arrow->SwitchTarget(2);
    vcam->SwitchCameraTarget(2);
    EXPECT_EQ(arrow->CameraTarget.get(), e.findByName("B"));
    e.frame(kFrame);
    for (sd::Behaviour* cam : {static_cast<sd::Behaviour*>(arrow), static_cast<sd::Behaviour*>(vcam)}) {
        // Behaviour has no target member, so the loop asks the object which camera class it
        // carries and reads the target from the matching pointer.
        EXPECT_EQ(cam->object().get<game::SmoothFollowArrow>() ? arrow->target.get() : vcam->target.get(), &b);
        const sd::Vec3 p = cam->transform().position();
        EXPECT_NEAR(horizontalDistance(p, b.position()), 6, 1e-4) << cam->object().name();
        // B stands at height 5, so the wanted height is 6.5 and one step gives 1.5 + 5/30, about
        // 1.67; the yaw likewise reaches only 4.5 of its 90 degrees.
        EXPECT_NEAR(p.y, 1.5f + (6.5f - 1.5f) * 2 * kFrame, 1e-4) << cam->object().name();
        EXPECT_NEAR(cam->transform().eulerAngles().y, 90 * 3 * kFrame, 1e-2) << cam->object().name();
    }

    // An empty entry chooses nothing; a number outside the list changes nothing.
    arrow->SwitchTarget(3);
    // The two classes differ here: the arrow camera clears CameraTarget but keeps following B
    // through target, whereas the vehicles camera below loses target itself.
    EXPECT_FALSE(arrow->CameraTarget);
    EXPECT_EQ(arrow->target.get(), &b);
    arrow->SwitchTarget(4);
    arrow->SwitchTarget(0);
    EXPECT_EQ(arrow->target.get(), &b);
    // Must come before the switch to entry 3, which empties target and would leave nothing to show
    // that 9 was ignored.
    vcam->SwitchCameraTarget(9);
    EXPECT_EQ(vcam->target.get(), &b);
    vcam->SwitchCameraTarget(3);
    EXPECT_FALSE(vcam->target) << "an empty entry leaves the camera idle";
    const sd::Vec3 idle = vcam->transform().position();
    e.frame(kFrame);
    EXPECT_EQ(vcam->transform().position(), idle);
}

}  // namespace
