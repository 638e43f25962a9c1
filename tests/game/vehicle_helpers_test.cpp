// The visual helpers: Rotator's per-frame turn, Multires stretching, per-layer camera culling.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/vehicle/DistanceCameraCulling.h"
#include "game/vehicle/Multires.h"
#include "game/vehicle/MultiresolutionObject.h"
#include "game/vehicle/Rotator.h"

namespace {

// Every case runs one helper in a fresh engine and reads back what it left on the object or
// camera, so no state carries over between rows. The scene text goes in through load, which
// records a failure with the engine's own description and also returns the outcome; callers wrap
// it in ASSERT_TRUE to stop there, since the lookups that follow dereference objects from that
// scene. Both stretching classes run through the same table, and MultiScaleX is then called
// directly on an object without the behaviour.
bool load(sd::Engine& e, const std::string& json) {
    sd::SceneError err;
    const bool ok = e.loadSceneText(json, &err);
    EXPECT_TRUE(ok) << err.describe();
    return ok;
}

TEST(Rotator, TurnsByCurveTimesSpeedEveryFrameWhateverTheFrameTime) {
    struct Case {
        int fps;
        float degreesPerSecond;
    };
    // Curve 1 times speed 2 is 2 degrees a frame, so half a second gives 15 * 2 = 30 degrees at 30
    // fps and 30 * 2 = 60 at 60 fps.
    for (const Case c : {Case{30, 60}, Case{60, 120}}) {
        sd::Engine e;
        ASSERT_TRUE(load(e, R"({"scene":"T","objects":[{"id":"coin","name":"Coin",
            "behaviours":[{"class":"Rotator","fields":{"curve":[[0,1],[100,1]],"speed":2}}]}]})"));
        auto* r = e.findBehaviour<game::Rotator>();
        for (int i = 0; i < c.fps / 2; ++i) e.frame(1.0f / float(c.fps));  // half a second
        EXPECT_NEAR(r->transform().eulerAngles().y, c.degreesPerSecond / 2, 1e-3) << c.fps << " fps";
        EXPECT_NEAR(r->time, 0.5f, 1e-4);
    }
}

TEST(Rotator, KeepsTurningWhilePausedAtTheFrozenCurveTimeAndStandsTiltedObjectsUpright) {
    sd::Engine e;
    // The curve rises from 0 to 1 over the first second.
    ASSERT_TRUE(load(e, R"({"scene":"T","objects":[{"id":"coin","name":"Coin",
        "transform":{"rotation":[30,45,10]},
        "behaviours":[{"class":"Rotator","fields":{"curve":[[0,0,1,1],[1,1,1,1]],"speed":1}}]}]})"));
    auto* r = e.findBehaviour<game::Rotator>();
    e.frame(0.5f);
    const sd::Vec3 first = r->transform().eulerAngles();
    EXPECT_NEAR(first.x, 0, 1e-3);
    EXPECT_NEAR(first.z, 0, 1e-3);
    // Taken from the behaviour's own curve at the time it has reached; with speed 1 this is also
    // the turn in degrees that each paused frame adds.
    const float v = sd::Curve(r->curve).evaluate(0.5f);
    e.time().setTimeScale(0);
    const float before = r->transform().eulerAngles().y;
    for (int i = 0; i < 10; ++i) e.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(r->time, 0.5f);
    EXPECT_NEAR(r->transform().eulerAngles().y, before + 10 * v, 1e-3);
}

TEST(Multires, StretchesScaleXAndPositionXToTheScreensAspect) {
    struct Case {
        int w, h;
        float scaleX, posX;  // from 1.5 and -3
    };
    // The factor is the screen's aspect over 5:3, the aspect of 800x480, which therefore changes
    // nothing. For 1920x1080 it is (16/9) / (5/3) = 1.0667, so 1.5 becomes 1.6 and -3 becomes
    // -3.2.
    const Case cases[] = {
        {1920, 1080, 1.6f, -3.2f},
        {800, 480, 1.5f, -3.0f},
        {1024, 768, 1.2f, -2.4f},
    };
    for (const char* cls : {"Multires", "MultiresolutionObject"}) {
        for (const Case& c : cases) {
            sd::Engine e;
            e.platform().setScreenSize(c.w, c.h);
            // Starts in portrait so that the landscape check after the frame can pass only if
            // something in that frame turned it.
            e.platform().setOrientation(sd::Orientation::Portrait);
            ASSERT_TRUE(load(e, std::string(R"({"scene":"T","objects":[{"id":"b","name":"Banner",
                "transform":{"position":[-3,2,1],"scale":[1.5,0.5,1]},"behaviours":[{"class":")") + cls + R"("}]}]})"));
            e.frame(1.0f / 60);
            const sd::Transform& t = e.findByName("Banner")->transform();
            EXPECT_FLOAT_EQ(t.localScale().x, c.scaleX) << cls << " " << c.w << "x" << c.h;
            EXPECT_FLOAT_EQ(t.localPosition().x, c.posX) << cls << " " << c.w << "x" << c.h;
            EXPECT_EQ(t.localScale().y, 0.5f);
            EXPECT_EQ(t.localPosition().y, 2.0f);
            EXPECT_EQ(e.platform().orientation(), sd::Orientation::LandscapeLeft);
            // Stretching again on a second frame would take 1.6 to about 1.71.
            e.frame(1.0f / 60);
            EXPECT_FLOAT_EQ(t.localScale().x, c.scaleX) << "adjusted once";
        }
    }
    sd::Engine e;
    e.platform().setScreenSize(1920, 1080);
    sd::SceneObject& o = e.createObject("Label");
    o.transform().setLocalPosition({-3, 1, 0});
    o.transform().setLocalScale({1.5f, 1, 1});
    // No frame runs here: the call moves the object at once.
    game::MultiresolutionObject::MultiScaleX(o);
    EXPECT_FLOAT_EQ(o.transform().localPosition().x, -3.2f);
    EXPECT_EQ(o.transform().localScale().x, 1.5f) << "MultiScaleX leaves the scale";
}

TEST(DistanceCameraCulling, GivesTheCameraOneDistancePerLayer) {
    struct Case {
        const char* layers;
        float layer3, layer8;  // the camera's distances afterwards (it starts with 77 everywhere)
        bool error;
    };
    // When a layer is listed twice the later entry wins, so layer 8 gets 120. One index out of
    // range rejects the whole list, which is why the valid entry for layer 3 in the second row is
    // not applied either.
    const Case cases[] = {
        {R"([{"layerIndex":8,"distance":50},{"layerIndex":8,"distance":120}])", 0, 120, false},
        {R"([{"layerIndex":3,"distance":10},{"layerIndex":40,"distance":5}])", 77, 77, true},
        {R"([{"layerIndex":-1,"distance":5}])", 77, 77, true},
        {R"([])", 0, 0, false},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        ASSERT_TRUE(load(e, std::string(R"({"scene":"T","objects":[{"id":"cam","name":"LevelCamera","camera":{},
            "behaviours":[{"class":"DistanceCameraCulling","fields":{"layers":)") + c.layers + "}}]}]}"));
        sd::Camera* cam = e.findByName("LevelCamera")->camera();
        // Filled before the first frame with a value no row uses, so a distance reset to 0 can be
        // told from one left alone.
        cam->layerCullDistances.fill(77);
        e.frame(1.0f / 60);
        EXPECT_EQ(cam->layerCullDistances[3], c.layer3) << c.layers;
        EXPECT_EQ(cam->layerCullDistances[8], c.layer8) << c.layers;
        // No row lists layer 0, so it shows what happens to the unlisted layers: 0 after a good
        // list, untouched after a rejected one.
        EXPECT_EQ(cam->layerCullDistances[0], c.error ? 77 : 0) << c.layers;
        EXPECT_EQ(e.log().contains("DistanceCameraCulling on 'LevelCamera': layers["), c.error) << c.layers;
        EXPECT_EQ(e.findBehaviour<game::DistanceCameraCulling>()->camera.get(), cam);
    }
}

}  // namespace
