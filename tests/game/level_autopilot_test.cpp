// Whole level runs on the real "GamePlay" scene with real physics, driven by the autopilot: a short
// CI subset of levels and vehicles, with the Muscle on the last two levels, where it once ran wide
// into a fail zone after a hairpin (the full sweep is bench/level_bench.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

namespace {

// Plays a level from start to outcome without a player: driveLevel() stores the vehicle and level,
// starts the scene, hands the car to the autopilot and steps frames until an outcome is stored or
// the limit passes. Everything worth checking is copied into a LevelRun, because the engine ends
// with the call. The table test judges the outcome and the time left, and the last test compares
// two whole runs.
constexpr float kFrame = 1.0f / 30.0f;

struct LevelRun {
    std::string outcome;
    int timeLeft = 0;
    double seconds = 0;
    sd::Vec3 finalPosition{0, 0, 0};
    std::vector<std::string> journal;
};

LevelRun driveLevel(int vehicle, int level, float limitSeconds = 400) {
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, vehicle);
    e.prefs().setInt(game::keys::Level, level);
    LevelRun r;
    if (!e.start("GamePlay")) {
        // Turns each log line into a test failure, so the reason for a failed start appears in the
        // report. The result keeps its empty outcome.
        for (auto& l : e.log().lines()) ADD_FAILURE() << l;
        return r;
    }
    game::HudCameraScript* hud = game::HudCameraScript::instance.get();
    if (!hud) {
        ADD_FAILURE() << "no level controller";
        return r;
    }
    hud->OnclickInfo();
    sd::vehicle::AutopilotSwitch::set(e, true);
    // The limit counts real time, so the loop ends even if game time stands still.
    while (e.time().realTimeExact() < limitSeconds && e.prefs().getString(game::keys::GameOver).empty()) {
        // Looked up again each frame because the controller may go away with its scene; the last
        // known position is then kept.
        if (auto* h = game::HudCameraScript::instance.get())
            if (auto* t = h->target.get()) r.finalPosition = t->position();
        e.frame(kFrame);
    }
    r.outcome = e.prefs().getString(game::keys::GameOver);
    r.timeLeft = e.prefs().getInt(game::keys::Time);
    r.seconds = e.time().timeExact();
    r.journal = e.journal().entries();
    return r;
}

struct Case { int vehicle, level; };
class LevelByAutopilot : public ::testing::TestWithParam<Case> {};

TEST_P(LevelByAutopilot, IsCompletedInTime) {
    const Case c = GetParam();
    const LevelRun r = driveLevel(c.vehicle, c.level);
    EXPECT_EQ(r.outcome, "LevelComplete") << "vehicle " << c.vehicle << " level " << c.level << " after " << r.seconds
                                          << " s, last at " << r.finalPosition.x << ", " << r.finalPosition.z;
    EXPECT_GT(r.timeLeft, 0);
    std::printf("vehicle %d level %d: %s with %d s left after %.1f s\n", c.vehicle, c.level, r.outcome.c_str(), r.timeLeft, r.seconds);
}

INSTANTIATE_TEST_SUITE_P(Subset, LevelByAutopilot,
                         ::testing::Values(Case{1, 1}, Case{6, 1}, Case{2, 4}, Case{3, 10}, Case{5, 9}, Case{5, 10}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores; {5, 9}
                             // becomes "vehicle5_level9".
                             return "vehicle" + std::to_string(info.param.vehicle) + "_level" + std::to_string(info.param.level);
                         });

TEST(LevelByAutopilot, TheSameRunTwiceEndsInTheSameStateToTheBit) {
    const LevelRun a = driveLevel(4, 2);
    const LevelRun b = driveLevel(4, 2);
    EXPECT_EQ(a.outcome, b.outcome);
    // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 are equal as floats but
    // differ here.
    EXPECT_EQ(0, std::memcmp(&a.finalPosition, &b.finalPosition, sizeof a.finalPosition));
    EXPECT_EQ(a.journal, b.journal);
}

}  // namespace
