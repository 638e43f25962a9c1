// The way to the next gate and the HUD that counts the run, in the real "GamePlay" on real physics:
// the checkpoint counter, the beacon and the "+N" pop-ups following the chain gate by gate; the
// edge marker by where the gate is from the chase camera; the guide arrow leaning to the camera;
// the countdown popping with its beeps; the finish banner; the speedometer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "game/level/CountdownPop.h"
#include "game/level/GateBeacon.h"
#include "game/level/GateMarker.h"
#include "game/level/Speedometer.h"
#include "game/level/TimerText.h"
#include "level_fixtures.h"

namespace {

using level_test::LevelScene;

sd::SceneObject& named(LevelScene& s, const char* name) {
    sd::SceneObject* o = s.engine.findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

std::string textOf(LevelScene& s, const char* name) { return named(s, name).text()->text; }

float distance(const sd::SceneObject& a, const sd::SceneObject& b) {
    return glm::length(a.transform().position() - b.transform().position());
}

void startDriving(LevelScene& s) {
    s.hud().OnclickInfo();
    s.run(4.5);
}

// Level 2 has two checkpoints: gate by gate the counter asks for the next one, the beacon stands in
// it, and the seconds and score each gate adds pop up beside the timer and the score.
TEST(LevelGuidance, CounterBeaconAndPopUpsFollowTheChainGateByGate) {
    LevelScene s(1, 2);
    ASSERT_TRUE(s.ok);
    startDriving(s);
    const game::LevelInfo& level = s.level();
    ASSERT_EQ(level.checkPoints.size(), 2u);
    sd::SceneObject& beacon = named(s, "GateBeacon");
    sd::SceneObject& beam = named(s, "GateBeaconBeam");
    const auto* light = beacon.get<game::GateBeacon>();
    ASSERT_NE(light, nullptr);
    struct Step {
        sd::SceneObject* enter;      // the gate driven into (none: as the level opens)
        const char* counter;         // what the counter then reads
        sd::SceneObject* beaconAt;   // where the beacon then stands
        bool finishColour;
    } steps[] = {
        {nullptr, "CHECKPOINT 1/2", level.checkPoints[0].sceneObject(), false},
        {level.checkPoints[0].sceneObject(), "CHECKPOINT 2/2", level.checkPoints[1].sceneObject(), false},
        {level.checkPoints[1].sceneObject(), "FINISH", level.EndPoint.sceneObject(), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.counter);
        if (step.enter) {
            s.placeCar(*step.enter);
            s.run(0.2);
            EXPECT_EQ(textOf(s, "TimePopup"), "+30");
            EXPECT_EQ(textOf(s, "ScorePopup"), "+10");
            EXPECT_GT(named(s, "TimePopup").text()->colour.a, 0.5f) << "shown, not yet faded";
        }
        EXPECT_EQ(textOf(s, "CheckpointText"), step.counter);
        ASSERT_NE(step.beaconAt, nullptr);
        EXPECT_LT(distance(beacon, *step.beaconAt), 0.01f);
        EXPECT_TRUE(beam.activeInHierarchy());
        const sd::Colour want = step.finishColour ? light->finishColour : light->checkpointColour;
        EXPECT_EQ(beam.meshRenderer()->colour.r, want.r);
        EXPECT_EQ(beam.meshRenderer()->colour.g, want.g);
        // Gone again before the next gate.
        s.placeCar(*s.hud().Spawnpoints[1].get()->child(0));
        s.run(2.0);
        EXPECT_EQ(textOf(s, "TimePopup"), "");
        EXPECT_EQ(textOf(s, "ScorePopup"), "");
    }
}

// The beacon keeps its own width near by and widens far off, so that from across the course it is
// still a column of light, never a hairline: at least farWidth of its distance across.
TEST(LevelGuidance, BeaconWidensWithDistanceSoItReadsFromAfar) {
    LevelScene s(1, 1);
    ASSERT_TRUE(s.ok);
    startDriving(s);
    sd::SceneObject* gate = s.level().checkPoints[0].sceneObject();
    ASSERT_NE(gate, nullptr);
    const auto* light = named(s, "GateBeacon").get<game::GateBeacon>();
    ASSERT_NE(light, nullptr);
    sd::SceneObject& beam = named(s, "GateBeaconBeam");
    for (float away : {12.0f, 150.0f, 600.0f}) {
        SCOPED_TRACE(away);
        const sd::Vec3 g = gate->transform().position();
        s.controller().resetTo(sd::Vec3(g.x, s.rideY, g.z - away), sd::math::angleAxis(0, sd::math::kUp));
        s.run(0.1);
        const float across = beam.transform().localScale().x * light->beamWidth;
        const float least = std::max(light->beamWidth, away * light->farWidth);
        EXPECT_GE(across, least * 0.98f);
        EXPECT_LE(across, least * (1 + light->breathe) * 1.02f) << "no wider than it needs, breathing";
    }
}

// Where the first gate lies from the car (and so from the chase camera behind it): ahead, the
// marker hides; off to a side or behind, it sits on that edge, arrow towards the gate.
TEST(LevelGuidance, EdgeMarkerSitsOnTheEdgeTowardsTheGateOutOfView) {
    struct Case {
        float heading;     // the car's, degrees from the way to the gate (positive: turned right)
        const char* edge;  // where the marker then sits
        float angleFrom, angleTo;  // the arrow's angle, degrees clockwise from up
    } cases[] = {
        {0, "none", 0, 0},
        {70, "left", -120, -60},
        {-70, "right", 60, 120},
        {180, "bottom", 150, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        LevelScene s(1, 1);
        ASSERT_TRUE(s.ok);
        startDriving(s);
        sd::SceneObject* gate = s.level().checkPoints[0].sceneObject();
        ASSERT_NE(gate, nullptr);
        const sd::Vec3 g = gate->transform().position();
        s.controller().resetTo(sd::Vec3(g.x, s.rideY, g.z - 60), sd::math::angleAxis(c.heading, sd::math::kUp));
        s.run(2.5);  // the chase camera swings round behind the car
        const auto* marker = named(s, "GateMarker").get<game::GateMarker>();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->target.get(), gate);
        EXPECT_EQ(marker->edge, c.edge);
        EXPECT_EQ(named(s, "GateMarkerPlate").activeInHierarchy(), std::string(c.edge) != "none");
        if (std::string(c.edge) == "none") continue;
        const float angle = marker->angle < c.angleFrom - 1 ? marker->angle + 360 : marker->angle;
        EXPECT_GE(angle, c.angleFrom);
        EXPECT_LE(angle, c.angleTo);
        EXPECT_EQ(textOf(s, "GateMarkerDistance"), "60 m");
    }
}

// The arrow's body lifts its tip when it points away from the camera, dips it when it points at the
// camera and lies level across the view; the arrow itself still points at the finish.
TEST(LevelGuidance, GuideArrowLeansItsFaceToTheChaseCamera) {
    struct Case {
        float heading;  // the car's; level 1's finish lies straight ahead (+Z)
        float tipFrom, tipTo;  // the up part of the body's forward axis
    } cases[] = {{0, 0.4f, 0.8f}, {180, -0.8f, -0.4f}, {90, -0.15f, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        LevelScene s(1, 1);
        ASSERT_TRUE(s.ok);
        startDriving(s);
        s.controller().resetTo(s.car().transform().position(), sd::math::angleAxis(c.heading, sd::math::kUp));
        s.run(2.5);
        const sd::SceneObject& arrow = named(s, "GuideArrow");
        const sd::SceneObject& body = named(s, "GuideArrowMesh");
        const sd::Vec3 toFinish = s.level().EndPoint.get()->position() - arrow.transform().position();
        EXPECT_GT(glm::dot(glm::normalize(sd::Vec3(toFinish.x, 0, toFinish.z)), arrow.transform().forward()), 0.99f);
        const float tip = body.transform().forward().y;
        EXPECT_GE(tip, c.tipFrom);
        EXPECT_LE(tip, c.tipTo);
    }
}

// "Ready" pops when the info panel goes, then "2", "1" and "GO!", a second apart in real time: each
// pops in large, settles, fades by the end of its second, with a beep ("GO!": the brighter one).
TEST(LevelGuidance, CountdownPopsEachTextWithABeep) {
    LevelScene s(1, 1);
    ASSERT_TRUE(s.ok);
    s.run(0.5);
    sd::SceneObject& go = named(s, "GoText");
    const auto* pop = go.get<game::CountdownPop>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->pops, 0) << "nothing pops under the info panel";
    s.engine.journal().clear();
    s.hud().OnclickInfo();
    std::vector<std::string> texts;
    float largest = 1, faintest = 1;
    std::string last;
    for (int i = 0; i < int(3.95f / level_test::kFrame); ++i) {
        s.engine.frame(level_test::kFrame);
        const sd::Text& t = *go.text();
        if (t.text != last) {
            texts.push_back(t.text);
            last = t.text;
        }
        largest = std::max(largest, go.transform().localScale().x);
        faintest = std::min(faintest, t.colour.a);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Ready", "2", "1", "GO!"}));
    EXPECT_EQ(pop->pops, 4);
    EXPECT_GT(largest, 1.4f);
    EXPECT_LT(faintest, 0.5f);
    EXPECT_EQ(go.text()->colour.g, pop->goColour.g) << "GO! in its own colour";
    const auto& lines = s.engine.journal().entries();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sound sounds/beep.wav"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sound sounds/beep_go.wav"), 1);
}

// The finish: the banner shows the time that was left as the car crossed the line, and keeps it.
TEST(LevelGuidance, FinishBannerShowsTheTimeLeftAtTheLine) {
    LevelScene s(1, 1);
    ASSERT_TRUE(s.ok);
    startDriving(s);
    s.placeCar(*s.level().checkPoints[0].sceneObject());
    s.run(0.2);
    EXPECT_FALSE(named(s, "FinishBand").activeInHierarchy());
    s.placeCar(*s.level().EndPoint.sceneObject());
    std::string atTheLine;
    for (int i = 0; i < 30 && !s.hud().hasFinished(); ++i) {
        atTheLine = game::timerText(s.hud().mytime);
        s.engine.frame(level_test::kFrame);
    }
    ASSERT_TRUE(s.hud().hasFinished());
    s.run(0.5);
    EXPECT_TRUE(named(s, "FinishBand").activeInHierarchy());
    EXPECT_EQ(textOf(s, "FinishTime"), "TIME LEFT " + atTheLine);
    s.run(3);
    EXPECT_EQ(textOf(s, "FinishTime"), "TIME LEFT " + atTheLine) << "the clock runs on; the banner keeps the time at the line";
    EXPECT_NEAR(named(s, "FinishBand").transform().localScale().y, 1, 1e-4) << "opened";
    EXPECT_FALSE(named(s, "GuideArrowMesh").meshRenderer()->enabled) << "the way is done: the arrow goes";
    EXPECT_FALSE(named(s, "GateMarkerPlate").activeInHierarchy()) << "and no marker points back at the finish";
}

// The speedometer reads the driven car in km/h, and its bar lights further the faster it goes.
TEST(LevelGuidance, SpeedometerReadsTheCarAndLightsItsBar) {
    LevelScene s(1, 1);
    ASSERT_TRUE(s.ok);
    startDriving(s);
    const auto* meter = named(s, "Speedometer").get<game::Speedometer>();
    ASSERT_NE(meter, nullptr);
    auto lit = [&] {
        int n = 0;
        for (const sd::ObjectRef& r : meter->segments) {
            const sd::Colour& c = r.get()->image()->colour;
            n += c.a > meter->offColour.a + 0.01f;
        }
        return n;
    };
    EXPECT_EQ(lit(), 0) << "at rest";
    s.engine.input().pressKey("Up");
    std::vector<int> seen;
    for (int k = 0; k < 3; ++k) {
        s.run(1.0);
        EXPECT_EQ(meter->kmh, int(std::lround(s.controller().speed() * 3.6f)));
        EXPECT_EQ(textOf(s, "SpeedText"), std::to_string(meter->kmh));
        seen.push_back(lit());
    }
    s.engine.input().releaseKey("Up");
    EXPECT_GT(seen[0], 0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), seen.front());
}

}  // namespace
