// The magnifying button strip: the lopsided zones around the centre marker, per fixed step.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/vehicle/ScrollRectSnap.h"

namespace {

// One button at marker X - d, starting at scale 0.9, width = Height = 1; one fixed step (0.02 s).
sd::Vec3 scaleAfterOneStep(float d, float speed) {
    sd::Engine e;
    const std::string scene = R"({"scene":"T","objects":[
      {"id":"strip","name":"Strip","behaviours":[{"class":"ScrollRectSnap","fields":{
         "btn":["#b0","#b1"],"center":"#mark","width":1,"Height":1,"speed":)" + std::to_string(speed) + R"(}}]},
      {"id":"mark","name":"Centre","transform":{"position":[0,0,0]}},
      {"id":"b0","name":"B0","button":{},"rect":{"offset":[-120.7,0]},
       "transform":{"position":[)" + std::to_string(-d) + R"(,0,0],"scale":[0.9,0.9,1]}},
      {"id":"b1","name":"B1","button":{},"rect":{"offset":[30,0]},"transform":{"position":[-100,0,0]}}]})";
    sd::SceneError err;
    EXPECT_TRUE(e.loadSceneText(scene, &err)) << err.describe();
    e.frame(0.021f);  // exactly one fixed step
    auto* s = e.findBehaviour<game::ScrollRectSnap>();
    EXPECT_EQ(s->buttonDistance, 150);
    EXPECT_NEAR(s->distance[0], d, 1e-5);
    return e.findByName("B0")->transform().localScale();
}

TEST(ScrollRectSnap, ZonesAroundTheMarker) {
    // speed 5: factor 5 x 0.02 = 0.1 of the gap per step.
    constexpr float kFull = 0.9f + (1 - 0.9f) * 0.1f;
    constexpr float kNear = 0.9f + (0.5f - 0.9f) * 0.1f;
    constexpr float kFar = 1 + (-1 - 1) * 0.3f;  // fixed: 0.4 whatever the button's scale
    struct Case {
        float d, scale;
    };
    const Case cases[] = {
        {0.2f, kFull},  {-0.5f, kFull}, {1.4f, kFull},  {1.5f, kFar},   {2.0f, kNear}, {-2.0f, kNear},
        {-0.6f, kNear}, {2.4f, kNear},  {-2.5f, kFar},  {2.5f, kFar},   {3.0f, kFar},  {-7.0f, kFar},
    };
    for (const Case& c : cases) {
        const sd::Vec3 s = scaleAfterOneStep(c.d, 5);
        EXPECT_NEAR(s.x, c.scale, 1e-5) << "d = " << c.d;
        EXPECT_NEAR(s.y, c.scale, 1e-5) << "d = " << c.d;
        EXPECT_EQ(s.z, 0) << "d = " << c.d;
    }
}

TEST(ScrollRectSnap, WithSpeedZeroTheSizesNearTheMarkerNeverChange) {
    for (float d : {0.2f, 2.0f, -2.0f}) EXPECT_NEAR(scaleAfterOneStep(d, 0).x, 0.9f, 1e-6) << d;
    EXPECT_NEAR(scaleAfterOneStep(3, 0).x, 0.4f, 1e-6) << "the far size does not depend on speed";
}

}  // namespace
