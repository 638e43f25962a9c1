// The persistent countdown: what it stores each second, when it re-arms, and that it stops with
// game time.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/foundation/PrefKeys.h"
#include "game/menus/Timer.h"
#include "menus_fixtures.h"
#include "tests/support/TempDir.h"

namespace {

using menus_test::MenuRun;

const std::string kTimerScene = menus_test::scene("T", R"({"id":"t","name":"Countdown","behaviours":[{"class":"Timer"}]})");

// Runs `seconds` of frames at `dt`, recording each distinct value written to "RemaningTime".
std::vector<float> written(MenuRun& run, float seconds, float dt = 0.1f) {
    std::vector<float> values;
    for (int i = 0; i < int(std::lround(seconds / dt)); ++i) {
        const bool had = run.prefs().has(game::keys::RemaningTime);
        const float before = run.prefs().getFloat(game::keys::RemaningTime);
        run.engine.frame(dt);
        const float after = run.prefs().getFloat(game::keys::RemaningTime);
        if (run.prefs().has(game::keys::RemaningTime) && (!had || after != before)) values.push_back(after);
    }
    return values;
}

TEST(Timer, CountdownTable) {
    struct Case {
        const char* name;
        std::optional<float> stored;
        float timeScale;
        std::vector<float> expected;
        bool triggered;
    } cases[] = {
        {"fresh install: re-armed in memory, nothing counted or stored", std::nullopt, 1, {}, true},
        {"5.0 counts down to 0, then stops", 5.0f, 1, {4, 3, 2, 1, 0}, true},
        {"2.5 stops after going below zero", 2.5f, 1, {1.5f, 0.5f, -0.5f}, true},
        {"time scale 0: no tick at all", 5.0f, 0, {}, false},
        {"a stored negative value re-arms at once", -3.0f, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        if (c.stored) run.prefs().setFloat(game::keys::RemaningTime, *c.stored);
        run.load(kTimerScene);
        run.engine.time().setTimeScale(c.timeScale);
        // the first frame ticks at once (nothing is due before game time 0)
        const auto values = written(run, 12.0f);
        EXPECT_EQ(values, c.expected);
        auto& timer = run.behaviour<game::Timer>();
        EXPECT_EQ(timer.triger, c.triggered);
        if (c.triggered) { EXPECT_FLOAT_EQ(timer.remaningTime, 600); }
        EXPECT_EQ(run.prefs().has(game::keys::RemaningTime), c.stored.has_value());
    }
}

TEST(Timer, TicksAboutOncePerSecondAndGoesOnAcrossLaunches) {
    sd::test::TempDir dir;
    {
        MenuRun run(dir.path());
        run.prefs().setFloat(game::keys::RemaningTime, 100);
        run.load(kTimerScene);
        // 10 s at 60 frames a second: the first tick at once, then one per second (each a frame late
        // at most), so 10 ticks.
        for (int i = 0; i < 600; ++i) run.engine.frame(1.0f / 60);
        EXPECT_FLOAT_EQ(run.prefs().getFloat(game::keys::RemaningTime), 90);
        run.engine.shutdown();
    }
    MenuRun again(dir.path());
    again.load(kTimerScene);
    again.frames(1);
    EXPECT_FLOAT_EQ(again.prefs().getFloat(game::keys::RemaningTime), 89);
}

TEST(Timer, ShowCounterLogsTheNextDueTime) {
    MenuRun run;
    run.prefs().setFloat(game::keys::RemaningTime, 50);
    run.load(kTimerScene);
    run.engine.frame(0.5f);
    run.behaviour<game::Timer>().showCounter();
    EXPECT_EQ(run.engine.log().count("Current Timer = 1.5"), 1u);
}

}  // namespace
