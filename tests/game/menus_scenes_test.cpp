// The shipped "Main Menu" and "Game Over" scenes, driven through their own buttons: every panel
// move of the menu loop, and the results screen's ways on.
#include <gtest/gtest.h>

#include "game/foundation/PrefKeys.h"
#include "game/services/IAP.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

// A missing object is reported by name and gives false instead of a null dereference, so an
// ASSERT_TRUE around the call stops the test at the step that failed.
bool press(MenuRun& run, const char* name) {
    sd::SceneObject* o = run.engine.findByName(name);
    EXPECT_TRUE(o) << name;
    return o && sd::pressButton(run.engine, *o);
}

TEST(MenuScenes, MainMenuLoopThroughItsButtons) {
    MenuRun run;
    // Enough for the 1000 coin vehicle with 200 left over, and set before the start so the garage
    // shows it.
    run.prefs().setInt(game::keys::TotalEarning, 1200);
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(2);
    EXPECT_TRUE(run.shown("Main Menu Panel"));
    EXPECT_FALSE(run.shown("Garage Panel"));

    ASSERT_TRUE(press(run, "Play Button"));
    // This also proves that Play asked for an ad, since there must be one to close.
    ASSERT_TRUE(run.closeAd());
    run.frames(1);
    EXPECT_TRUE(run.shown("Garage Panel"));
    EXPECT_TRUE(run.shown("Garage Vehicle 1"));
    EXPECT_TRUE(run.shown("Garage Camera"));
    EXPECT_FALSE(run.shown("Main Menu Panel"));
    EXPECT_EQ(run.engine.findByName("Balance Text")->text()->text, "1200");

    // The second vehicle costs 1000: buy it with coins and confirm it.
    ASSERT_TRUE(press(run, "Right Button"));
    run.frames(1);
    EXPECT_TRUE(run.shown("Lock Image"));
    EXPECT_TRUE(run.shown("Garage Vehicle 2"));
    EXPECT_FALSE(run.shown("Garage Vehicle 1"));
    // Buy just raises the dialog; the balance is checked after Yes, when 1200 - 1000 leaves 200
    // and the lock goes.
    ASSERT_TRUE(press(run, "Buy Button"));
    EXPECT_TRUE(run.shown("Unlock Dialog"));
    ASSERT_TRUE(press(run, "Unlock Dialog Yes Button"));
    run.frames(1);
    EXPECT_EQ(run.prefs().getInt(game::keys::TotalEarning), 200);
    EXPECT_FALSE(run.shown("Lock Image"));
    ASSERT_TRUE(press(run, "Garage Next Button"));
    run.frames(1);
    // Next in the garage stores the vehicle on show, counted from 1, and goes straight to the
    // levels.
    EXPECT_EQ(run.prefs().getInt(game::keys::Vehicle), 2);
    EXPECT_TRUE(run.shown("Level Panel"));
    EXPECT_FALSE(run.shown("Garage Panel"));
    // UnlockedLevel was not set, so a fresh player has level 1 open and level 2 locked.
    EXPECT_FALSE(run.shown("Level 1 Lock"));
    EXPECT_TRUE(run.shown("Level 2 Lock"));

    // A locked level raises its dialog; level 1 starts.
    ASSERT_TRUE(press(run, "Level 2 Button"));
    EXPECT_TRUE(run.shown("Level Locked Dialog"));
    ASSERT_TRUE(press(run, "Level Locked Dialog OK Button"));
    EXPECT_FALSE(run.shown("Level Locked Dialog"));
    ASSERT_TRUE(press(run, "Next Page Button"));
    EXPECT_TRUE(run.shown("Levels 6 to 10"));
    ASSERT_TRUE(press(run, "Previous Page Button"));
    ASSERT_TRUE(press(run, "Level 1 Button"));
    // The level is stored at the press, while the load waits for about two seconds: 121 frames at
    // 60 a second.
    EXPECT_EQ(run.prefs().getInt(game::keys::Level), 1);
    EXPECT_TRUE(run.shown("Loading"));
    ASSERT_TRUE(run.closeAd());
    run.frames(121);
    EXPECT_TRUE(run.journaled("load GamePlay async"));
}

TEST(MenuScenes, BackButtonsReturnThroughThePanels) {
    MenuRun run;
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(1);
    ASSERT_TRUE(press(run, "Play Button"));
    run.frames(1);
    // The ad from Play is left open on purpose of the path here: the panels move without waiting
    // for it. The first vehicle needs no purchase, so Next goes through.
    ASSERT_TRUE(press(run, "Garage Next Button"));
    run.frames(1);
    // The way back differs from the way in: Next skipped the mode panel, but Back from the levels
    // stops there.
    ASSERT_TRUE(press(run, "Level Back Button"));
    EXPECT_TRUE(run.shown("Mode Panel"));
    ASSERT_TRUE(press(run, "Mode Back Button"));
    run.frames(1);
    EXPECT_TRUE(run.shown("Garage Panel"));
    ASSERT_TRUE(press(run, "Garage Back Button"));
    run.frames(1);
    EXPECT_TRUE(run.shown("Main Menu Panel"));
    EXPECT_FALSE(run.shown("Garage Vehicle 1"));
    // An absent counter reads as 1, the start makes it 2 and the return from the garage 3.
    EXPECT_EQ(run.prefs().getInt(game::keys::ShowRateDialog), 3);  // two entries into the menu
}

TEST(MenuScenes, GameOverSceneShowsTheOutcomeAndLeadsOn) {
    MenuRun run;
    // Starting in the menu brings up and signs in the services that the achievement below depends
    // on.
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(2);
    run.prefs().setString(game::keys::GameOver, "LevelComplete");
    run.prefs().setInt(game::keys::Level, 1);
    // Equal to the level played, so completing it unlocks level 2, which Next then selects.
    run.prefs().setInt(game::keys::UnlockedLevel, 1);
    run.prefs().setInt(game::keys::Earning, 150);
    run.prefs().setInt(game::keys::Time, 42);
    run.engine.scenes().load("Game Over");
    run.frames(2);
    EXPECT_TRUE(run.shown("Level Complete Panel"));
    EXPECT_FALSE(run.shown("Crash Panel"));
    EXPECT_EQ(run.engine.findByName("Time Text")->text()->text, " 42 Sec");
    EXPECT_EQ(run.engine.findByName("Earning Text")->text()->text, "150");
    EXPECT_EQ(run.prefs().getInt(game::keys::UnlockedLevel), 2);
    EXPECT_TRUE(run.journaled("achievement Level1"));
    ASSERT_TRUE(press(run, "Next Button"));
    EXPECT_EQ(run.prefs().getInt(game::keys::Level), 2);
    ASSERT_TRUE(run.closeAd());
    run.frames(121);
    EXPECT_TRUE(run.journaled("load GamePlay async"));
}

TEST(MenuScenes, ReenteringTheMainMenuKeepsOneOfEachService) {
    MenuRun run;
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(2);
    for (int i = 0; i < 2; ++i) {
        // The menu scene brings its own service objects, so three entries would leave three of
        // each if the extras were kept.
        run.engine.scenes().load("Main Menu");
        run.frames(2);
    }
    for (const char* cls : {"IAP", "AchievementsLeaderboard", "AdsManager"})
        EXPECT_EQ(run.engine.findBehaviours(cls, false).size(), 1u) << cls;
    // One login for each entry, the start and two loads, although a single object of each class
    // remains.
    EXPECT_EQ(run.engine.log().count("Login success: True"), 3u);
}

}  // namespace
