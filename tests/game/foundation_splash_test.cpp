// The splash scene: "Main Menu" follows 3.5 s of game time after the splash's first frame.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/foundation/SceneNames.h"

namespace {

// Game time at which the scene first reads "Main Menu", stepping frames of `dt`; -1 if never
// within `limit` seconds.
double mainMenuArrival(sd::Engine& e, float dt, double limit) {
    while (e.time().realTimeExact() < limit) {
        e.frame(dt);
        if (e.scenes().currentName() == game::scenes::MainMenu) return e.time().timeExact();
    }
    return -1;
}

TEST(Splash, MainMenuFollowsThreeAndAHalfSecondsOfGameTime) {
    for (float dt : {1.0f / 60, 1.0f / 30, 0.1f}) {
        SCOPED_TRACE("frame time " + std::to_string(dt));
        sd::Engine e;
        ASSERT_TRUE(e.start(game::scenes::Splash));
        const double arrival = mainMenuArrival(e, dt, 10);
        ASSERT_GT(arrival, 0);
        // The wait starts at the first frame and the asynchronous load swaps two frames after it ends.
        EXPECT_GE(arrival, 3.5);
        EXPECT_LE(arrival, 3.5 + 4 * dt + 1e-6);
        EXPECT_GE(e.journal().find("load Main Menu async"), 0);
        EXPECT_EQ(e.platform().sleepTimeout(), sd::Platform::kSleepNever);
    }
}

TEST(Splash, WaitCountsGameTimeNotRealTime) {
    sd::Engine e;
    ASSERT_TRUE(e.start(game::scenes::Splash));
    e.frame(1.0f / 60);
    e.time().setTimeScale(0);
    for (int i = 0; i < 600; ++i) e.frame(1.0f / 60);  // ten seconds of real time, no game time
    EXPECT_EQ(e.scenes().currentName(), game::scenes::Splash);
    e.time().setTimeScale(1);
    EXPECT_GT(mainMenuArrival(e, 1.0f / 60, 30), 0);
}

}  // namespace
