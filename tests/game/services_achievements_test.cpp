// Achievements and the leaderboard as the game drives them: slots to names, the cumulative score,
// the submission result lines, and the screens opened from the main menu.
#include <gtest/gtest.h>

#include "components/gameservices/GameServices.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/MainMenu.h"
#include "game/services/AchievementsLeaderboard.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;
using game::AchievementsLeaderboard;

// The sign-in outcome is set before the scene loads, because signing in happens as the scene
// starts up. The two frames let it finish, so tests can check the login line and use the shared
// instance straight away.
void startServices(MenuRun& run, bool signIn = true) {
    run.engine.service<sd::comp::GameServices>().setSignInOutcome(signIn);
    run.load(menus_test::scene("Menu", std::string(menus_test::kServiceObjects) + R"(,
      {"id":"menu","name":"MenuScript","behaviours":[{"class":"MainMenu"}]})"));
    run.frames(2);
}

TEST(Achievements, SlotsSubmitTheirNamesInTheSceneOrder) {
    MenuRun run;
    startServices(run);
    EXPECT_EQ(run.engine.log().count("Login success: True"), 1u);
    for (int slot = 0; slot < 3; ++slot) AchievementsLeaderboard::Instance->SubmitAchievement(slot);
    EXPECT_LT(run.at("achievement Level1"), run.at("achievement Level5"));
    EXPECT_LT(run.at("achievement Level5"), run.at("achievement AllCarsUnlocked"));
    AchievementsLeaderboard::Instance->SubmitAchievement(7);  // no such slot: logged, nothing sent
    // If the third achievement is still the last journal entry, the size is its index plus one.
    // Anything sent for slot 7 would make the journal longer.
    EXPECT_EQ(run.engine.journal().entries().size(), std::size_t(run.at("achievement AllCarsUnlocked") + 1));
    EXPECT_TRUE(run.engine.log().contains("no achievement slot 7"));
}

TEST(Achievements, LeaderboardScoreIsTheRunningTotal) {
    MenuRun run;
    // Stored before the services start, so the total goes on from an earlier session. Each
    // submission adds 150 and sends the new total, not the 150: 450 gives 600, then 750.
    run.prefs().setInt(game::keys::Score, 450);
    startServices(run);
    AchievementsLeaderboard::Instance->SubmitLeaderboard(0);
    AchievementsLeaderboard::Instance->SubmitLeaderboard(0);
    EXPECT_EQ(run.prefs().getInt(game::keys::Score), 750);
    EXPECT_LT(run.at("score Score 600"), run.at("score Score 750"));
}

TEST(Achievements, FailedSignInLeavesOnlyItsLine) {
    MenuRun run;
    startServices(run, false);
    EXPECT_EQ(run.engine.log().count("Login success: False"), 1u);
    AchievementsLeaderboard::Instance->SubmitAchievement(0);
    AchievementsLeaderboard::Instance->SubmitLeaderboard(0);
    // The stored total grows from 0 to 150 even though signing in failed. Only the sending is held
    // back, as the two journal checks below show.
    EXPECT_EQ(run.prefs().getInt(game::keys::Score), 150);
    EXPECT_FALSE(run.journaled("achievement Level1"));
    EXPECT_FALSE(run.journaled("score Score 150"));
}

// The result handler is called directly with each outcome, so no real submission is needed to
// reach the failures. The expected lines are matched letter for letter, including the spelling
// "Achivement".
TEST(Achievements, SubmissionResultLines) {
    struct Case {
        bool success;
        game::GameServicesError error;
        const char* line;
        const char* errorLine;  // null: none
    } cases[] = {
        {true, game::GameServicesError::Success, "Submit achievement result: True message:Success", nullptr},
        {false, game::GameServicesError::NotLoggedIn, "Submit achievement result: False message:NotLoggedIn",
         "error: Achivement failed to submit: NotLoggedIn"},
        {false, game::GameServicesError::AchievementAlreadySubmitted,
         "Submit achievement result: False message:AchievementAlreadySubmitted",
         "error: Achivement failed to submit: AchievementAlreadySubmitted"},
    };
    for (const Case& c : cases) {
        MenuRun run;
        startServices(run);
        // Debug mode also puts the result line in a text object on screen, which the last check of
        // the loop reads. Without it there would be no such text to find.
        run.engine.service<sd::comp::GameServices>().setDebug(true);
        AchievementsLeaderboard::Instance->AchievementSUbmitted(c.success, c.error);
        EXPECT_EQ(run.engine.log().count(c.line), 1u) << c.line;
        if (c.errorLine) EXPECT_EQ(run.engine.log().count(c.errorLine), 1u) << c.errorLine;
        else EXPECT_FALSE(run.engine.log().contains("Achivement failed"));
        EXPECT_EQ(run.engine.findByName(sd::comp::GameServices::kDebugTextName)->text()->text, c.line);
    }
}

TEST(Achievements, MainMenuButtonsOpenTheScreens) {
    MenuRun run;
    startServices(run);
    auto& menu = run.behaviour<game::MainMenu>();
    menu.ShowAchievement();
    // Fatal, because the next line dereferences what the lookup finds.
    ASSERT_TRUE(run.engine.findByName("GameServicesTitle"));
    EXPECT_EQ(run.engine.findByName("GameServicesTitle")->text()->text, "Achievements");
    run.engine.service<sd::comp::GameServices>().closeScreen();
    // Both screens name their title object "GameServicesTitle". The first is closed and a frame
    // run before the second opens, so the next lookup cannot find the old title.
    run.frames(1);
    menu.ShowLeaderBoard();
    run.frames(1);
    EXPECT_EQ(run.engine.findByName("GameServicesTitle")->text()->text, "Total score");
    EXPECT_FALSE(run.journaled("sound sounds/click.wav"));  // these two buttons play no click
}

}  // namespace
