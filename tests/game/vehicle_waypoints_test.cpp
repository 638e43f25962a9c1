// The waypoint driver in a real physics world: per-frame speed steps, slowing to a stop, the
// sensing rays' reach, the "signal" triggers and the waypoint loop, steering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "game/vehicle/WayPointsCSharp.h"

namespace {

// Builds a small scene around one driver, steps the engine a fixed number of frames and compares
// the driver's public fields and transform with numbers worked out by hand. The tests share no
// state: each creates its own engine, loads the scene through the helper here, and uses the
// returned pointer only while that engine lives. In functionState, 0 is speeding up and 1 is
// slowing down; the tests either set it directly or let a ray hit or a trigger change it, then
// look at the following frames.
game::WayPointsCSharp* loadDriver(sd::Engine& e, const std::string& extraObjects = "",
                                  const std::string& fields = "{}") {
    // The extra objects are pasted straight after the body, so non-empty text must begin with its
    // own comma, and fields must be a complete JSON object. The truck's own collider is a trigger;
    // the solid one belongs to its child, which carries the "Truck" tag.
    const std::string scene = R"({"scene":"T","objects":[
      {"id":"truck","name":"Truck","collider":{"isTrigger":true,"size":[2,1.5,4]},
       "behaviours":[{"class":"WayPointsCSharp","fields":)" + fields + R"(}]},
      {"id":"body","name":"TruckBody","parent":"#truck","tag":"Truck","collider":{"size":[2,1.5,4]}})" +
                              extraObjects + "]}";
    sd::SceneError err;
    EXPECT_TRUE(e.loadSceneText(scene, &err)) << err.describe();
    return e.findBehaviour<game::WayPointsCSharp>();
}

TEST(WayPoints, SpeedGrowsByAccelSquaredPerFrameWhateverTheFrameRate) {
    // Speed steps per frame, not per second, so only the distance depends on the frame length: 16
    // frames cover 87.04 times it, about 2.9 units at 1/30 and 1.45 at 1/60.
    for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 120}) {
        sd::Engine e;
        auto* d = loadDriver(e);
        float travelled = 0;
        for (int i = 1; i <= 15; ++i) {
            e.frame(frame);
            EXPECT_NEAR(d->currentSpeed, 0.64f * float(i), 1e-4) << "frame " << i << " at " << frame;
            travelled += frame * 0.64f * float(i);
        }
        // Fifteen steps of 0.64 give 9.6; the sixteenth gives 10.24, which is cut to 10.
        e.frame(frame);
        travelled += frame * 10.24f;  // the 16th frame moves before the clamp
        EXPECT_FLOAT_EQ(d->currentSpeed, 10) << "at the limit in the 16th frame";
        EXPECT_NEAR(d->transform().position().z, travelled, 1e-4);
        e.frame(frame);
        EXPECT_FLOAT_EQ(d->currentSpeed, 10);
    }
}

TEST(WayPoints, SlowingFromTheLimitStopsInThe22ndFrameThenAcceleratesAgain) {
    sd::Engine e;
    auto* d = loadDriver(e);
    // This frame already leaves a speed of 0.64, so the values for the slowdown are written after
    // it.
    e.frame(1.0f / 60);
    d->currentSpeed = 10;
    d->functionState = 1;
    // Each frame keeps nine tenths of the speed: 1.094 is left after 21 frames, and the next would
    // give 0.985, where the driver stops dead and returns to state 0.
    for (int i = 1; i <= 21; ++i) {
        e.frame(1.0f / 60);
        EXPECT_EQ(d->functionState, 1) << "frame " << i;
        EXPECT_NEAR(d->currentSpeed, 10 * std::pow(0.9f, float(i)), 1e-4) << "frame " << i;
    }
    e.frame(1.0f / 60);
    EXPECT_EQ(d->currentSpeed, 0);
    EXPECT_EQ(d->functionState, 0);
    e.frame(1.0f / 60);
    EXPECT_NEAR(d->currentSpeed, 0.64f, 1e-6);
}

TEST(WayPoints, SensingRaysReachEightUnitsAndBrakeOnlyForHardlesAndTrucks) {
    struct Case {
        float gap;  // from the sensing origins to the obstacle's face
        const char* tag;
        bool trigger;
        bool brakes;
    };
    // The first two cases bracket the reach of 8. The cases that don't brake also show that the
    // truck's own body, tagged "Truck", isn't taken for an obstacle.
    const Case cases[] = {
        {7.9f, "Hardle", false, true},  {8.1f, "Hardle", false, false}, {3, "Truck", false, true},
        {3, "Untagged", false, false},  {3, "Hardle", true, false},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        // The obstacle, 1 unit deep, right ahead at the sensing height.
        const std::string obstacle = R"(,{"id":"wall","name":"Wall","tag":")" + std::string(c.tag) +
                                     R"(","transform":{"position":[0,0.5,)" + std::to_string(c.gap + 0.5f) +
                                     R"(]},"collider":{"size":[0.4,1,1],"isTrigger":)" + (c.trigger ? "true" : "false") + "}}";
        // From a speed of 5, one frame tells the outcomes apart: braking gives 5 * 0.9 = 4.5,
        // speeding up gives 5 + 0.64 = 5.64.
        auto* d = loadDriver(e, obstacle, R"({"currentSpeed":5})");
        e.frame(1.0f / 60);
        EXPECT_EQ(d->functionState, c.brakes ? 1 : 0) << c.tag << " at " << c.gap;
        EXPECT_NEAR(d->currentSpeed, c.brakes ? 4.5f : 5.64f, 1e-5) << c.tag << " at " << c.gap;
    }
}

TEST(WayPoints, SignalTriggersSlowTheDriverAndStepThroughTheWaypointsInALoop) {
    sd::Engine e;
    // Three waypoints straight ahead, a "signal" trigger at the first.
    auto* d = loadDriver(e, R"(,
      {"id":"wps","name":"Waypoints"},
      {"id":"w0","name":"W0","parent":"#wps","transform":{"position":[0,0,6]}},
      {"id":"w1","name":"W1","parent":"#wps","transform":{"position":[0,0,30]}},
      {"id":"w2","name":"W2","parent":"#wps","transform":{"position":[0,0,60]}},
      {"id":"sig","name":"Signal","tag":"signal","transform":{"position":[0,0,6]},"collider":{"isTrigger":true,"size":[4,2,1]}})",
                         R"({"targetPoints":"#wps","waypoints":[null,null,null],"WPindexPointer":2})");
    // The array starts as three nulls; this call fills it from the children of targetPoints,
    // before any frame has run.
    d->loadTargets();
    ASSERT_EQ(d->waypoints[2].sceneObject(), e.findByName("W2"));
    int slowedAt = -1;
    // The truck's front starts at z = 2 and the trigger's near face is at 5.5, so about 3.5 units
    // of travel are needed, well within 120 frames. Stopping at the first slow frame matters,
    // since the state later falls back to 0.
    for (int i = 0; i < 120 && slowedAt < 0; ++i) {
        e.frame(1.0f / 60);
        if (d->functionState == 1) slowedAt = i;
    }
    ASSERT_GE(slowedAt, 0) << "the driver reached the signal";
    EXPECT_EQ(d->WPindexPointer, 0) << "after the last waypoint comes the first";
    // The trigger moves only the index; the waypoint itself is picked up from it in the next
    // frame.
    e.frame(1.0f / 60);
    EXPECT_EQ(d->waypoint.sceneObject(), e.findByName("W0"));

    sd::SceneObject& sign = e.createObject("Sign");
    d->onTriggerEnter(sign);  // untagged: nothing
    EXPECT_EQ(d->WPindexPointer, 0);
    sign.setTag("signal");
    d->onTriggerEnter(sign);
    EXPECT_EQ(d->WPindexPointer, 1);
    EXPECT_EQ(d->functionState, 1);
}

TEST(WayPoints, TurnsTowardsTheWaypointChosenInThePreviousFrameUnlessTold) {
    for (bool smooth : {true, false}) {
        sd::Engine e;
        // The waypoint lies at 45 degrees to the right of the starting heading.
        auto* d = loadDriver(e, R"(,{"id":"w0","name":"W0","transform":{"position":[20,0,20]}})",
                             std::string(R"({"waypoints":["#w0"],"smoothRotation":)") + (smooth ? "true" : "false") + "}");
        e.frame(1.0f / 60);
        EXPECT_FLOAT_EQ(d->transform().eulerAngles().y, 0) << "no waypoint chosen yet in the first frame";
        EXPECT_EQ(d->waypoint.sceneObject(), e.findByName("W0"));
        for (int i = 0; i < 20; ++i) e.frame(1.0f / 60);
        const float yaw = d->transform().eulerAngles().y;
        // The bounds are loose because the turn is gradual and the bearing grows as the truck
        // moves forward.
        if (smooth) {
            EXPECT_GT(yaw, 20);
            EXPECT_LT(yaw, 90);
        } else {
            EXPECT_FLOAT_EQ(yaw, 0);
            EXPECT_NEAR(d->transform().position().x, 0, 1e-6) << "straight along its forward axis";
        }
    }
}

}  // namespace
