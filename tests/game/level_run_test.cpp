// A level run on the real "GamePlay" scene with real physics: the timer display, the set-up text,
// the outcomes of the finish, fail and crash zones, the checkpoint chain, pause, and the run's
// behaviour with an out-of-range vehicle or level number.
#include <gtest/gtest.h>

#include <string>

#include "components/vehicle/VehicleChaseCamera.h"
#include "engine/ui/Ui.h"
#include "level_fixtures.h"

namespace {

using level_test::kFrame;
using level_test::LevelScene;

std::string text(sd::Engine& e, const char* name) {
    sd::SceneObject* o = e.findByName(name);
    return o && o->text() ? o->text()->text : std::string("<no text " + std::string(name) + ">");
}

// Paused, the timer is drawn but not counted down, so each row shows exactly its value; a value
// below 0 ends the run on time even while paused, and the results scene gets a running clock.
TEST(LevelTimer, ShowsMinutesFromAMinuteUpAndSecondsBelowAndTimesOutBelowZero) {
    struct Row { float mytime; const char* shown; const char* outcome; };
    const Row rows[] = {{125.9f, "2:05", ""},  {60.0f, "1:00", ""}, {59.99f, "59Sec", ""},
                        {0.4f, "0Sec", ""},    {0.0f, "0Sec", ""},  {-0.01f, "7Sec", "TimeUp"},
                        {-30.0f, "7Sec", "TimeUp"}};
    for (const Row& row : rows) {
        LevelScene s;
        ASSERT_TRUE(s.ok);
        s.hud().mytime = 7.5f;
        s.engine.frame(kFrame);  // draws "7Sec"
        s.hud().pauseFunction();
        s.hud().mytime = row.mytime;
        s.engine.frame(kFrame);
        EXPECT_EQ(text(s.engine, "TimerText"), row.shown) << row.mytime;
        EXPECT_EQ(s.outcome(), row.outcome) << row.mytime;
        if (*row.outcome) {
            EXPECT_EQ(s.engine.time().timeScale(), 1.0f) << "the results scene would wait forever";
            s.engine.frame(kFrame);
            EXPECT_EQ(s.engine.scenes().currentName(), "Game Over");
            EXPECT_EQ(s.engine.prefs().getInt(game::keys::Earning), 0);
            EXPECT_EQ(s.engine.prefs().getInt(game::keys::Time), 0);
        } else {
            EXPECT_EQ(s.hud().mytime, row.mytime) << "the timer ran while paused";
        }
    }
}

// The frame that takes the timer below 0 still draws it; the next ends the run, also when the pause
// was pressed in between (the results scene then still gets a running clock).
TEST(LevelTimer, CrossingZeroDrawsZeroThenTimesOutEvenIfPausedInThatFrame) {
    for (bool pauseInBetween : {false, true}) {
        LevelScene s;
        ASSERT_TRUE(s.ok);
        s.hud().mytime = 0.01f;
        s.engine.frame(kFrame);
        EXPECT_LT(s.hud().mytime, 0.0f);
        EXPECT_EQ(text(s.engine, "TimerText"), "0Sec");
        EXPECT_EQ(s.outcome(), "");
        if (pauseInBetween) s.hud().pauseFunction();
        s.engine.frame(kFrame);
        EXPECT_EQ(s.outcome(), "TimeUp");
        s.engine.frame(kFrame);
        EXPECT_EQ(s.engine.scenes().currentName(), "Game Over");
        EXPECT_EQ(s.engine.time().timeScale(), 1.0f) << "pause " << pauseInBetween;
        if (pauseInBetween) {
            EXPECT_GT(s.engine.journal().find("timescale 1", std::size_t(s.engine.journal().find("timescale 0"))), 0);
        }
    }
}

// The set-up shows the field's scene-data value before it loads the level time.
TEST(LevelTimer, SetUpTextShowsTheSceneDataValueThenTheLevelTimeIsLoaded) {
    struct Row { const char* mytimeField; const char* shown; };
    for (const Row row : {Row{"", " 0 Sec"}, Row{R"("mytime": 42.9,)", " 42 Sec"}}) {
        sd::Engine e;
        e.prefs().setInt(game::keys::Level, 1);
        const std::string scene = std::string(R"({"scene": "T", "objects": [
          {"id": "timer", "name": "TimerText", "rect": {}, "text": {"text": "from the scene"}},
          {"id": "end", "name": "Finish", "tag": "Finish", "active": false, "parent": "#root"},
          {"id": "root", "name": "Level 1", "active": false},
          {"id": "hud", "name": "HudCamera", "behaviours": [{"class": "HudCameraScript", "fields": {)") +
                                  row.mytimeField + R"(
             "timeRemaning": "#timer", "levels": [{"levelno": "1", "EndPoint": "#end", "levelTime": 75}]}}]}]})";
        sd::SceneError err;
        ASSERT_TRUE(e.loadSceneText(scene, &err)) << err.describe();
        EXPECT_EQ(text(e, "TimerText"), row.shown);
        ASSERT_TRUE(game::HudCameraScript::instance);
        EXPECT_EQ(game::HudCameraScript::instance->mytime, 75.0f);
        EXPECT_TRUE(e.findByName("Level 1")->activeSelf()) << "the finish's parent is shown at set-up";
    }
}

// Where the car is put, with how much time left, and what the run then ends as, when.
TEST(LevelOutcome, FinishFailZoneAndCrashZoneEndTheRunAsTheyShould) {
    struct Row {
        const char* zone;
        float timeLeft;
        const char* outcome;
        double notBefore, by;  // seconds after the entry
        int timeStored, earning;
    };
    // A finish reached in time is a finish: the clock running out during the 7 s that follow
    // neither ends the run nor leaves less than 0 s to store.
    const Row rows[] = {{"Finish", 20.5f, "LevelComplete", 6.9, 7.1, 13, 150},
                        {"Finish", 3.0f, "LevelComplete", 6.9, 7.1, 0, 150},
                        {"FailZone", 20.0f, "Crash", 2.9, 3.1, 0, 0},
                        {"CrashZone", 20.0f, "Crash", 0, kFrame, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " with " + std::to_string(row.timeLeft) + " s left");
        LevelScene s;
        ASSERT_TRUE(s.ok);
        s.hud().OnclickInfo();
        s.run(4.5);  // the countdown is over: controls shown
        sd::SceneObject* zone = s.part(row.zone);
        ASSERT_NE(zone, nullptr);
        zone->setActive(true);
        s.hud().mytime = row.timeLeft;
        s.placeCar(*zone);
        const double took = s.runUntilOutcome(10);
        if (std::string(row.zone) == "Finish" && row.timeLeft < 7) {
            EXPECT_EQ(text(s.engine, "TimerText"), "0Sec") << "the clock reads below 0 after the finish";
        }
        EXPECT_GE(took, row.notBefore);
        EXPECT_LE(took, row.by);
        EXPECT_EQ(s.outcome(), row.outcome);
        EXPECT_EQ(s.engine.prefs().getInt(game::keys::Time), row.timeStored);
        EXPECT_EQ(s.engine.prefs().getInt(game::keys::Earning), row.earning);
        if (std::string(row.zone) == "Finish") {
            EXPECT_FALSE(s.hud().controls->activeSelf()) << "controls stay up after the finish";
            EXPECT_TRUE(s.car().rigidBody()->isKinematic) << "the car is not frozen at the finish";
            EXPECT_TRUE(s.car().child(0)->activeSelf()) << "the finish flag is not raised";
        }
        if (std::string(row.zone) == "FailZone") {
            EXPECT_FALSE(s.hud().OutSideCamera->get<sd::vehicle::VehicleChaseCamera>()->enabled()) << "camera still follows";
        }
        if (std::string(row.zone) == "CrashZone") {
            EXPECT_TRUE(s.engine.log().contains("okie"));
        }
        s.engine.frame(kFrame);
        EXPECT_EQ(s.engine.scenes().currentName(), "Game Over");
    }
}

// Frozen at the finish, the car stays where it stopped and reports no speed from the first frame
// (it read thousands of metres a second, from where it had started the run).
TEST(LevelOutcome, TheCarFrozenAtTheFinishStaysPutAtRest) {
    LevelScene s;
    ASSERT_TRUE(s.ok);
    s.hud().OnclickInfo();
    s.run(4.5);
    sd::SceneObject* finish = s.part("Finish");
    ASSERT_NE(finish, nullptr);
    finish->setActive(true);
    s.placeCar(*finish, 15);
    s.engine.frame(kFrame);
    s.car().rigidBody()->setVelocity({0, 0, 12});  // rolling in: physics, not code, brings it there
    for (int i = 0; i < 120 && !s.car().rigidBody()->isKinematic; ++i) s.engine.frame(kFrame);
    ASSERT_TRUE(s.car().rigidBody()->isKinematic);
    const sd::Vec3 at = s.car().transform().position();
    for (int i = 0; i < 6; ++i) {
        s.engine.frame(1.0f / 60);  // the speed read between the fixed steps, too
        EXPECT_LT(glm::length(s.car().rigidBody()->velocity()), 1e-3f) << "frame " << i;
        EXPECT_LT(glm::length(s.car().transform().position() - at), 1e-4f) << "frame " << i;
    }
}

// Level 4 has three checkpoints: each entry hides it, shows the next (then the finish), adds 30 s
// to the clock and 10 to the score, and the sound plays.
TEST(LevelCheckpoints, EachCheckpointShowsTheNextAddsThirtySecondsAndTenScore) {
    LevelScene s(1, 4);
    ASSERT_TRUE(s.ok);
    const auto& cps = s.level().checkPoints;
    ASSERT_EQ(cps.size(), 3u);
    sd::SceneObject* finish = s.level().EndPoint.sceneObject();
    EXPECT_TRUE(cps[0].sceneObject()->activeSelf());
    EXPECT_FALSE(cps[1].sceneObject()->activeSelf());
    EXPECT_FALSE(finish->activeSelf());
    for (std::size_t k = 0; k < cps.size(); ++k) {
        SCOPED_TRACE("checkpoint " + std::to_string(k + 1));
        sd::SceneObject* cp = cps[k].sceneObject();
        const float before = s.hud().mytime;
        ASSERT_NE(cp, nullptr);
        const std::size_t sounds = s.engine.log().count("is triggerd");
        s.placeCar(*cp);
        s.engine.frame(kFrame);
        EXPECT_FALSE(cp->activeSelf());
        sd::SceneObject* next = k + 1 < cps.size() ? cps[k + 1].sceneObject() : finish;
        EXPECT_TRUE(next->activeSelf());
        EXPECT_NEAR(s.hud().mytime, before + 30 - kFrame, 1e-3);
        EXPECT_EQ(s.hud().score(), int(10 * (k + 1)));
        EXPECT_EQ(text(s.engine, "ScoreText"), std::to_string(10 * (k + 1)));
        EXPECT_EQ(s.engine.log().count("is triggerd"), sounds + 1);
        s.run(0.5);
    }
    long n = 0;
    for (const auto& j : s.engine.journal().entries()) n += j == "sound sounds/checkpoint.wav";
    EXPECT_EQ(n, 3);
}

// Paused: the timer and game-time waits (here the fail zone's 3 s) stand still; the countdown's
// real-time waits finish and show the controls over the pause menu.
TEST(LevelPause, StopsTheTimerAndGameTimeWaitsButNotTheCountdown) {
    LevelScene s;
    ASSERT_TRUE(s.ok);
    sd::SceneObject* fail = s.part("FailZone");
    ASSERT_NE(fail, nullptr);
    s.placeCar(*fail);
    s.engine.frame(kFrame);  // the fail zone's 3 s wait starts
    s.hud().OnclickInfo();
    s.hud().pauseFunction();
    EXPECT_TRUE(s.hud().pauseMenu->activeSelf());
    const float clock = s.hud().mytime;
    s.run(4.5);
    EXPECT_EQ(s.hud().mytime, clock);
    EXPECT_EQ(s.outcome(), "") << "the fail zone's wait ran while paused";
    EXPECT_FALSE(s.hud().counter->activeSelf()) << "the countdown stopped while paused";
    EXPECT_TRUE(s.hud().controls->activeSelf());
    EXPECT_FALSE(s.controller().enabled());
    s.hud().resumeFunction();
    EXPECT_TRUE(s.controller().enabled());
    const double took = s.runUntilOutcome(5);
    EXPECT_EQ(s.outcome(), "Crash");
    EXPECT_GT(took, 2.9) << "the wait went on while paused";
    EXPECT_LT(took, 3.1);
}

// The on-screen pedals stand for every way of driving: while they are hidden (the info panel, the
// countdown) neither the keyboard nor the autopilot moves the car; once they show, both do.
TEST(LevelStart, NothingDrivesTheCarUntilTheCountdownShowsTheControls) {
    struct Case {
        const char* driver;
        bool autopilot;
    };
    for (const Case c : {Case{"keyboard", false}, Case{"autopilot", true}}) {
        SCOPED_TRACE(c.driver);
        LevelScene s;
        ASSERT_TRUE(s.ok);
        if (c.autopilot) s.controller().autopilot = true;
        else s.engine.input().pressKey("W");
        const sd::Vec3 start = s.car().transform().position();
        auto moved = [&] {  // along the ground: the car settles on its springs at the spawn
            const sd::Vec3 d = s.car().transform().position() - start;
            return std::hypot(d.x, d.z);
        };
        s.run(2);
        EXPECT_LT(moved(), 0.3f) << "driven behind the info panel";
        s.hud().OnclickInfo();
        s.run(3.5);
        EXPECT_FALSE(s.hud().controls->activeSelf());
        EXPECT_LT(moved(), 0.3f) << "driven through the countdown";
        s.run(2);
        EXPECT_TRUE(s.hud().controls->activeSelf());
        EXPECT_GT(moved(), 3.0f) << "not driven once the controls show";
    }
}

// A number outside the scene's range plays the first vehicle / level, with one log line for each
// value out of range; the run is playable (the chain follows the same level).
TEST(LevelNumbers, OutOfRangeVehicleOrLevelPlaysTheFirstWithOneLogLine) {
    struct Row { int vehicle, level; std::size_t lines; };
    for (const Row row : {Row{1, 0, 1}, Row{0, 1, 1}, Row{7, 11, 2}, Row{-2, 1, 1}, Row{6, 10, 0}}) {
        SCOPED_TRACE("vehicle " + std::to_string(row.vehicle) + " level " + std::to_string(row.level));
        LevelScene s(row.vehicle, row.level);
        ASSERT_TRUE(s.ok);
        const bool vehicleOk = row.vehicle >= 1 && row.vehicle <= int(s.hud().Cars.size()),
                   levelOk = row.level >= 1 && row.level <= int(s.hud().levels.size());
        EXPECT_EQ(&s.car(), s.hud().Cars[vehicleOk ? std::size_t(row.vehicle - 1) : 0].get());
        EXPECT_EQ(s.hud().currentLevel(), &s.hud().levels[levelOk ? std::size_t(row.level - 1) : 0]);
        std::size_t lines = 0;
        for (const auto& l : s.engine.log().lines()) lines += l.find("is outside") != std::string::npos;
        EXPECT_EQ(lines, row.lines);
        if (!levelOk) {
            EXPECT_EQ(s.hud().mytime, s.hud().levels[0].levelTime);
            for (const sd::TransformRef& cp : s.level().checkPoints) {  // level 1's gates, one after the other
                s.placeCar(cp.get()->object());
                s.run(0.2);
            }
            EXPECT_TRUE(s.level().EndPoint.sceneObject()->activeSelf()) << "level 1's chain did not go on";
        }
    }
}

}  // namespace
