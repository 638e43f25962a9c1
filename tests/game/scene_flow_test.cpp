// Every way the game leaves a scene, through the real scenes and their real handlers: the steps the
// handler takes before its wait (click, interstitial, time scale) in order, the wait in game time,
// and the scene it loads and how. The ad services come from "Main Menu", as in play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ads/AdMediation.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct Exit {
    const char* scene;    // where the handler runs (reached from "Main Menu")
    const char* handler;  // Class.method
    const char* arg;      // the handler's argument, or null
    std::vector<std::string> steps;  // the sound, ad and time-scale lines before the load, in order
    double wait;                     // seconds of game time before the load (0: at once)
    const char* load;                // the journal's load line, or null: nothing is loaded
};

bool isStep(const std::string& line) {
    for (const char* kind : {"sound ", "ad interstitial ", "timescale ", "load "})
        if (line.rfind(kind, 0) == 0) return true;
    return false;
}

// Calls the handler, then runs frames until its load line (or well past any wait): the steps it
// journaled, the load line last, and the game seconds from the call to the load (-1: none).
struct Taken {
    std::vector<std::string> steps;
    double loadedAt = -1;
};
Taken callAndFollow(sd::Engine& e, const std::string& handler, const char* arg = nullptr) {
    const std::string cls = handler.substr(0, handler.find('.')), method = handler.substr(handler.find('.') + 1);
    sd::Behaviour* b = e.findBehaviour(cls, false);
    EXPECT_NE(b, nullptr) << cls;
    Taken taken;
    if (!b) return taken;
    // Its panel on screen, as when the player presses the button (the level selection starts hidden).
    for (sd::SceneObject* o = &b->object(); o; o = o->parent()) o->setActive(true);
    e.frame(kFrame);
    e.journal().takeNew();
    const double start = e.time().timeExact();
    std::string error;
    const std::string argText = arg ? arg : "";
    EXPECT_TRUE(e.registry().call(*b, method, arg ? &argText : nullptr, error)) << error;
    e.service<sd::ads::AdMediation>().close();  // the player closes the ad at once: the game waits behind it
    for (int i = 0; i < 300 && taken.loadedAt < 0; ++i) {
        for (const std::string& line : e.journal().takeNew()) {
            if (!isStep(line)) continue;
            taken.steps.push_back(line);
            if (line.rfind("load ", 0) == 0) taken.loadedAt = e.time().timeExact() - start;
        }
        if (taken.loadedAt < 0) e.frame(kFrame);
    }
    return taken;
}

void openFromMainMenu(sd::Engine& e, const char* scene) {
    ASSERT_TRUE(e.start("Main Menu"));
    for (int i = 0; i < 5; ++i) e.frame(kFrame);
    if (std::string(scene) != "Main Menu") {
        e.scenes().load(scene);
        for (int i = 0; i < 5; ++i) e.frame(kFrame);
        ASSERT_EQ(e.scenes().currentName(), scene);
    }
}

TEST(SceneFlow, EachHandlerTakesItsStepsInOrderThenLoadsItsSceneAfterItsWait) {
    const char* click = "sound sounds/click.wav";
    const char* levelClick = "sound sounds/levelclick.wav";
    const std::vector<Exit> exits = {
        {"Main Menu", "Levelselection.LoadLevel", "1", {levelClick, levelClick, "ad interstitial AdMob"}, 2, "load GamePlay async"},
        {"Main Menu", "Levelselection.freemode", nullptr, {click, "ad interstitial Facebook"}, 3, "load FreeMode async"},
        {"GamePlay", "HudCameraScript.restart", nullptr, {click, "ad interstitial AdMob", "timescale 1"}, 2, "load GamePlay async"},
        {"GamePlay", "HudCameraScript.Menu", nullptr, {click, "ad interstitial Facebook", "timescale 1"}, 2, "load Main Menu async"},
        {"FreeMode", "FreeModeGameManager.restart", nullptr, {click, "timescale 1"}, 2, "load FreeMode sync"},
        {"FreeMode", "FreeModeGameManager.Menu", nullptr, {click, "timescale 1"}, 0, "load Main Menu sync"},
        {"FreeMode", "FreeModeGameManager.skipLevelyesButton", nullptr, {"timescale 1"}, 0, "load Game Over sync"},
        {"Game Over", "FinalGameOver.Restart", nullptr, {click, "ad interstitial AdMob"}, 2, "load GamePlay sync"},
        {"Game Over", "FinalGameOver.mainMenu", nullptr, {click, "ad interstitial Facebook"}, 2, "load Main Menu async"},
        {"Game Over", "FinalGameOver.Next", nullptr, {click, "ad interstitial AdMob"}, 2, "load GamePlay async"},
    };
    for (const Exit& x : exits) {
        SCOPED_TRACE(std::string(x.scene) + " " + x.handler);
        sd::Engine e;
        e.prefs().setInt(game::keys::Vehicle, 1);
        e.prefs().setInt(game::keys::Level, 3);
        e.prefs().setInt(game::keys::UnlockedLevel, 10);
        openFromMainMenu(e, x.scene);
        if (HasFatalFailure()) return;
        const Taken taken = callAndFollow(e, x.handler, x.arg);
        std::vector<std::string> want = x.steps;
        if (x.load) want.push_back(x.load);
        EXPECT_EQ(taken.steps, want);
        if (x.load) {
            EXPECT_NEAR(taken.loadedAt, x.wait, 1.5 * kFrame) << "the wait, in game time";
        }
    }
}

// The results screen's Retry drives the same drive again: free roam after a free-roam drive (the
// outcome written there, with free mode chosen), a level after a level, also a level played from
// the results of a free-roam drive.
TEST(SceneFlow, RetryReplaysFreeRoamAfterAFreeRoamDriveAndTheLevelAfterALevel) {
    const char* click = "sound sounds/click.wav";
    struct Row {
        int modeSelect;
        const char* playedIn;
        const char* outcomeHandler;
        const char* load;
    } rows[] = {
        {2, "FreeMode", "FreeModeGameManager.LevelComplete", "load FreeMode sync"},
        {2, "FreeMode", "FreeModeGameManager.skipLevelyesButton", "load FreeMode sync"},
        {2, "GamePlay", "HudCameraScript.LevelComplete", "load GamePlay sync"},
        {1, "GamePlay", "HudCameraScript.LevelFailed", "load GamePlay sync"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.outcomeHandler) + " with modeSelect " + std::to_string(row.modeSelect));
        sd::Engine e;
        e.prefs().setInt(game::keys::Vehicle, 1);
        e.prefs().setInt(game::keys::Level, 3);
        openFromMainMenu(e, row.playedIn);
        if (HasFatalFailure()) return;
        e.prefs().setInt(game::keys::modeSelect, row.modeSelect);
        const Taken ended = callAndFollow(e, row.outcomeHandler);
        ASSERT_FALSE(ended.steps.empty());
        EXPECT_EQ(ended.steps.back(), "load Game Over sync");
        for (int i = 0; i < 3; ++i) e.frame(kFrame);
        ASSERT_EQ(e.scenes().currentName(), "Game Over");
        e.service<sd::ads::AdMediation>().close();  // the ad a crash brings up, closed by the player
        const Taken taken = callAndFollow(e, "FinalGameOver.Restart");
        const std::vector<std::string> want = {click, "ad interstitial AdMob", row.load};
        EXPECT_EQ(taken.steps, want);
        EXPECT_NEAR(taken.loadedAt, 2.0, 1.5 * kFrame);
        EXPECT_EQ(e.prefs().getInt(game::keys::Level), 3);
    }
}

// The results screen's Next after the last level asks for its ad and goes nowhere; before it, it
// moves "Level" on by one as it leaves.
TEST(SceneFlow, NextLeavesTheResultsOnlyBeforeTheLastLevel) {
    for (const int level : {9, 10}) {
        SCOPED_TRACE(level);
        sd::Engine e;
        e.prefs().setInt(game::keys::Level, level);
        ASSERT_TRUE(e.start("Main Menu"));
        for (int i = 0; i < 5; ++i) e.frame(kFrame);
        e.scenes().load("Game Over");
        for (int i = 0; i < 5; ++i) e.frame(kFrame);
        sd::Behaviour* b = e.findBehaviour("FinalGameOver");
        ASSERT_NE(b, nullptr);
        e.journal().takeNew();
        std::string error;
        ASSERT_TRUE(e.registry().call(*b, "Next", nullptr, error)) << error;
        EXPECT_TRUE(e.service<sd::ads::AdMediation>().close());
        for (int i = 0; i < 180; ++i) e.frame(kFrame);
        const std::vector<std::string> lines = e.journal().takeNew();
        const bool loaded = std::find(lines.begin(), lines.end(), "load GamePlay async") != lines.end();
        EXPECT_EQ(loaded, level < 10);
        EXPECT_EQ(e.prefs().getInt(game::keys::Level), level < 10 ? level + 1 : level);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "ad interstitial AdMob"), lines.end());
    }
}

}  // namespace
