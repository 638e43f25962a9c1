// The showcase cameras: the garage orbit (drag, clamps, idle turn, snapping), the circling camera
// and the turn between two orientations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "game/vehicle/MouseOrbitScript.h"
#include "game/vehicle/PointerEventRelay.h"
#include "game/vehicle/lerpcamera.h"
#include "game/vehicle/rotatecamera.h"

namespace {

// Reports a parse failure with its description and also returns it, so a caller can wrap the call
// in ASSERT_TRUE and stop before looking up objects that were not loaded.
bool load(sd::Engine& e, const std::string& json) {
    sd::SceneError err;
    const bool ok = e.loadSceneText(json, &err);
    EXPECT_TRUE(ok) << err.describe();
    return ok;
}

constexpr float kFrame = 1.0f / 60.0f;

// The pitch goes into the camera's starting rotation beside a fixed yaw of 30. The returned
// pointer belongs to the engine's scene, so it must not be used after `e` is gone.
game::MouseOrbitScript* loadOrbit(sd::Engine& e, float pitch) {
    const std::string scene = R"({"scene":"T","objects":[
      {"id":"orbit","name":"GarageCamera","camera":{},"transform":{"rotation":[)" + std::to_string(pitch) + R"(,30,0]},
       "behaviours":[{"class":"MouseOrbitScript","fields":{"target":"#car"}}]},
      {"id":"car","name":"Car","transform":{"position":[1,0,2]}},
      {"id":"drag","name":"DragArea","rect":{"stretch":true},"behaviours":[{"class":"PointerEventRelay"}]}]})";
    sd::SceneError err;
    EXPECT_TRUE(e.loadSceneText(scene, &err)) << err.describe();
    return e.findBehaviour<game::MouseOrbitScript>();
}

TEST(MouseOrbitScript, DragTurnsThePitchWithinItsLimits) {
    struct Case {
        float startPitch, mouseY, pitch;
    };
    const Case cases[] = {
        {10, -40, 80},   // 10 + 96: held at the top limit
        {10, 40, -20},   // 10 - 96: held at the bottom limit
        {10, 1, 7.6f},   // 10 - 1 x 120 x 0.02
        {10, 0, 10},
    };
    // A new engine per case, so no angle or drag state carries over from the case before.
    for (const Case& c : cases) {
        sd::Engine e;
        auto* orbit = loadOrbit(e, c.startPitch);
        // The first frame lets the script take its angles from the camera's rotation; `y` holds
        // the pitch and `x` the yaw.
        e.frame(kFrame);
        EXPECT_NEAR(orbit->y, c.startPitch, 1e-4);
        e.findBehaviour<game::PointerEventRelay>()->onDrag(sd::PointerEvent{});
        EXPECT_TRUE(orbit->isDrag);
        e.input().setAxis("Mouse Y", c.mouseY);
        e.input().setAxis("Mouse X", 2);
        // Read just before the dragged frame, so the check below measures that frame alone: 2 x
        // 250 x 0.02 = 10 degrees. The tolerance is tighter than the 0.04 degree idle turn, which
        // must therefore not be added during a drag.
        const float x = orbit->x;
        e.frame(kFrame);
        EXPECT_NEAR(orbit->y, c.pitch, 1e-4) << c.mouseY;
        EXPECT_NEAR(orbit->x, x + 2 * 250 * 0.02f, 1e-3) << c.mouseY;
    }
}

TEST(MouseOrbitScript, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, result;
    };
    // -400 + 360 = -40 and 370 - 360 = 10. The wide limits of the last case expose the single
    // wrap: 730 becomes 370, where a second wrap would give 10.
    const Case cases[] = {
        {-400, -90, 90, -40}, {370, -90, 90, 10}, {-370, -20, 80, -10}, {100, -20, 80, 80},
        {-30, -20, 80, -20},  {730, -1000, 1000, 370},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::MouseOrbitScript::ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;
}

TEST(MouseOrbitScript, IdlesWithASlowTurnAndSnapsOntoThePoseWithALongFrame) {
    sd::Engine e;
    e.time().setTimeScale(0);
    auto* orbit = loadOrbit(e, 10);
    e.frame(kFrame);
    EXPECT_EQ(e.time().timeScale(), 1) << "the orbit sets time running";
    const float x = orbit->x;
    for (int i = 0; i < 60; ++i) e.frame(kFrame);
    EXPECT_NEAR(orbit->x, x + 2.4f, 1e-3) << "0.04 degrees per frame";
    // Cleared so that the "Drag" found next can come only from this call.
    e.log().clear();
    e.findBehaviour<game::PointerEventRelay>()->onDrag(sd::PointerEvent{});
    EXPECT_TRUE(e.log().contains("Drag"));
    e.findBehaviour<game::PointerEventRelay>()->onEndDrag(sd::PointerEvent{});
    EXPECT_FALSE(orbit->isDrag);

    e.frame(0.1f);  // 15 x 0.1 >= 1
    // Built after the frame, because the idle turn has moved `x` on during it. The pose is 10
    // units behind the car's position (1, 0, 2), looking along the orbit's angles.
    const sd::Quat wanted = sd::math::euler(orbit->y, orbit->x, 0);
    const sd::Vec3 pos = wanted * sd::Vec3(0, 0, -10) + sd::Vec3(1, 0, 2);
    EXPECT_NEAR(glm::length(orbit->transform().position() - pos), 0, 1e-4);
    EXPECT_NEAR(sd::math::angle(orbit->transform().rotation(), wanted), 0, 1e-2);
}

TEST(rotatecamera, CirclesThePointWhereTheTargetStoodAtStart) {
    sd::Engine e;
    ASSERT_TRUE(load(e, R"({"scene":"T","objects":[
      {"id":"cam","name":"Cam","transform":{"position":[10,2,0]},
       "behaviours":[{"class":"rotatecamera","fields":{"target":"#car"}}]},
      {"id":"car","name":"Car","transform":{"position":[0,2,0]}}]})"));
    // The target must still be in place for this frame, since the centre is taken from it here;
    // moving the car earlier would shift the circle.
    e.frame(kFrame);
    sd::Transform& cam = e.findByName("Cam")->transform();
    e.findByName("Car")->transform().setPosition({50, 0, 50});  // not followed
    const sd::Vec3 first = cam.position();
    for (int i = 0; i < 60; ++i) e.frame(kFrame);
    const sd::Vec3 p = cam.position();
    EXPECT_NEAR(glm::length(p - sd::Vec3(0, 2, 0)), 10, 1e-3);
    // Angles around the vertical axis, zero along +z and growing towards +x. The signed difference
    // also pins the direction of travel, and deltaAngle copes with a jump past 180.
    const float a0 = std::atan2(first.x, first.z), a1 = std::atan2(p.x, p.z);
    EXPECT_NEAR(sd::math::deltaAngle(glm::degrees(a0), glm::degrees(a1)), 40, 1e-2) << "40 degrees a second";
    EXPECT_NEAR(glm::dot(cam.forward(), glm::normalize(sd::Vec3(0, 2, 0) - p)), 1, 1e-4) << "still facing the point";
}

TEST(lerpcamera, TurnsFromOneOrientationToTheOtherOverTenSecondsOfGameTime) {
    sd::Engine e;
    ASSERT_TRUE(load(e, R"({"scene":"T","objects":[
      {"id":"cam","name":"Cam","behaviours":[{"class":"lerpcamera","fields":{"from":"#a","to":"#b"}}]},
      {"id":"a","name":"A"},
      {"id":"b","name":"B","transform":{"rotation":[0,90,0]}}]})"));
    sd::Transform& cam = e.findByName("Cam")->transform();
    struct Mark {
        int frames;  // at 10 frames a second
        float yaw;
    };
    // Carried across the marks, so frame counts are totals: the mark at 50 runs 49 more frames
    // after the first. Each frame is worth 90 / 100 = 0.9 degrees, and the mark at 150 shows the
    // turn holds at its end.
    int done = 0;
    for (const Mark m : {Mark{1, 0.9f * 1}, Mark{50, 45}, Mark{100, 90}, Mark{150, 90}}) {
        for (; done < m.frames; ++done) e.frame(0.1f);
        EXPECT_NEAR(cam.eulerAngles().y, m.yaw, 1.5f) << "at " << m.frames / 10.0f << " s";
    }
    // The loop's 1.5 degrees allows about a frame of lag on the way; once finished, the camera
    // must match the end orientation closely.
    EXPECT_NEAR(cam.eulerAngles().y, 90, 1e-3);
}

}  // namespace
