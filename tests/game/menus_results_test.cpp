// The results screen: each outcome's credit, unlock, panel, sound, ad and reports; the cumulative
// score; the rate dialog at levels 3, 6 and 9; and the three ways on.
#include <gtest/gtest.h>

#include "components/gameservices/GameServices.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/FinalGameOver.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

// The outcome panels, the loading panel and the rate dialog start inactive, while NextButton
// starts active, so finding it hidden means the screen hid it. There are no service objects in
// here: openResults brings them from a menu scene, and WaysOnTable splices in an AdsManager.
std::string resultsScene() {
    return menus_test::scene("Results", R"(
      {"id":"results","name":"Results","audio":{},"behaviours":[{"class":"FinalGameOver","fields":{
         "crash":"#crash","timeUp":"#timeUp","levelComplete":"#complete","loading":"#loading",
         "earningTxt":"#earning","timeTxt":"#time","dialog":"#rate",
         "levelCompleteClip":"sounds/levelcomplete.wav","CrashClip":"sounds/crash.wav","click":"sounds/click.wav",
         "next":"#next"}}]},
      {"id":"crash","name":"CrashPanel","active":false}, {"id":"timeUp","name":"TimeUpPanel","active":false},
      {"id":"complete","name":"CompletePanel","active":false}, {"id":"loading","name":"Loading","active":false},
      {"id":"earning","name":"EarningText","text":{}}, {"id":"time","name":"TimeText","text":{}},
      {"id":"rate","name":"RateDialog","active":false}, {"id":"next","name":"NextButton"})");
}

// The service objects come from the menu (signed in by then); then the results scene opens.
void openResults(MenuRun& run) {
    // The services outlive the change of scene. Callers must set their prefs before this call,
    // because the screen handles the outcome as it opens. Clearing the journal between the two
    // loads keeps the menu's entries out of the counts.
    run.load(menus_test::scene("Menu", menus_test::kServiceObjects));
    run.frames(2);
    run.clearJournal();
    run.load(resultsScene());
    run.frames(1);
}

TEST(Results, OutcomesTable) {
    struct Case {
        const char* outcome;
        int level, unlocked, earning, time;
        // The unlock rises by one when the level played equals the highest unlocked: 5 with 5
        // gives 6. An old level (2 with 7) or one beyond the unlock (8 with 4) changes nothing.
        // Level 10 still goes to 11, so the stored value can pass the last level.
        int unlockedAfter;
        const char* panel;  // null: none
        const char* sound;  // null: none
        const char* ad;     // null: none
        bool scoreReported;
        // Completing a level is not enough for this: the rows expect one at levels 1 and 5, and
        // none at 2, 8 or 10.
        const char* achievement;  // null: none
    } cases[] = {
        {"LevelComplete", 1, 1, 150, 45, 2, "CompletePanel", "sound sounds/levelcomplete.wav", nullptr, true, "achievement Level1"},
        {"LevelComplete", 5, 5, 150, 10, 6, "CompletePanel", "sound sounds/levelcomplete.wav", nullptr, true, "achievement Level5"},
        {"LevelComplete", 2, 7, 150, 3, 7, "CompletePanel", "sound sounds/levelcomplete.wav", nullptr, true, nullptr},
        {"LevelComplete", 8, 4, 150, 3, 4, "CompletePanel", "sound sounds/levelcomplete.wav", nullptr, true, nullptr},
        {"LevelComplete", 10, 10, 150, 1, 11, "CompletePanel", "sound sounds/levelcomplete.wav", nullptr, true, nullptr},
        {"Crash", 4, 4, 0, 0, 4, "CrashPanel", "sound sounds/crash.wav", "ad interstitial AdMob", false, nullptr},
        {"TimeUp", 4, 4, 0, 0, 4, "TimeUpPanel", "sound sounds/crash.wav", "ad interstitial Vantor", false, nullptr},
        {"LevelSkipped", 4, 4, 150, 20, 4, nullptr, nullptr, nullptr, false, nullptr},
        {"", 4, 4, 0, 0, 4, nullptr, nullptr, nullptr, false, nullptr},
        {"levelcomplete", 4, 4, 150, 0, 4, nullptr, nullptr, nullptr, false, nullptr},  // exact case only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.outcome + "\" at level " + std::to_string(c.level));
        MenuRun run;
        // A balance that is not zero tells adding from overwriting: an earning of 150 must give
        // 1150.
        run.prefs().setInt(game::keys::TotalEarning, 1000);
        run.prefs().setInt(game::keys::Level, c.level);
        run.prefs().setInt(game::keys::UnlockedLevel, c.unlocked);
        run.prefs().setInt(game::keys::Earning, c.earning);
        run.prefs().setInt(game::keys::Time, c.time);
        // A row with no outcome text leaves the key unwritten, which covers the screen opening
        // with no outcome stored.
        if (*c.outcome) run.prefs().setString(game::keys::GameOver, c.outcome);
        openResults(run);

        EXPECT_EQ(run.prefs().getInt(game::keys::TotalEarning), 1000 + c.earning);  // credited whatever the outcome
        EXPECT_EQ(run.behaviour<game::FinalGameOver>().totalEarning, 1000 + c.earning);
        EXPECT_EQ(run.prefs().getInt(game::keys::UnlockedLevel), c.unlockedAfter);
        // The leading space and the unit are part of the text: a time of 45 reads " 45 Sec".
        EXPECT_EQ(run.engine.findByName("TimeText")->text()->text, " " + std::to_string(c.time) + " Sec");
        EXPECT_EQ(run.engine.findByName("EarningText")->text()->text, std::to_string(c.earning));
        // A row without a panel expects all three hidden, so an unknown outcome must not fall
        // through to one of them.
        for (const char* p : {"CompletePanel", "CrashPanel", "TimeUpPanel"})
            EXPECT_EQ(run.shown(p), c.panel && std::string(c.panel) == p) << p;
        // The comparison binds before the ?:, so the named sound is expected exactly once and the
        // other not at all. Crash and TimeUp share a clip.
        for (const char* s : {"sound sounds/levelcomplete.wav", "sound sounds/crash.wav"})
            EXPECT_EQ(run.count(s), c.sound && std::string(c.sound) == s ? 1u : 0u) << s;
        // Counting by prefix catches a second interstitial from another network, which the check
        // for the row's own ad would miss.
        std::size_t ads = 0;
        for (const std::string& e : run.engine.journal().entries()) ads += e.rfind("ad interstitial", 0) == 0;
        EXPECT_EQ(ads, c.ad ? 1u : 0u);
        if (c.ad) { EXPECT_TRUE(run.journaled(c.ad)); }
        EXPECT_EQ(run.journaled("score Score 150"), c.scoreReported);
        // The score starts absent and reads as 0, so one completion leaves 150.
        EXPECT_EQ(run.prefs().getInt(game::keys::Score), c.scoreReported ? 150 : 0);
        std::size_t achievements = 0;
        for (const std::string& e : run.engine.journal().entries()) achievements += e.rfind("achievement ", 0) == 0;
        EXPECT_EQ(achievements, c.achievement ? 1u : 0u);
        if (c.achievement) { EXPECT_LT(run.at("score Score 150"), run.at(c.achievement)); }  // score first
    }
}

TEST(Results, ScoreIsCumulativeAndRisesWhileSignedOut) {
    {
        MenuRun run;
        run.prefs().setString(game::keys::GameOver, "LevelComplete");
        run.prefs().setInt(game::keys::Level, 2);
        openResults(run);
        // The stored outcome is still LevelComplete, so opening the screen again scores again:
        // 150, then 300. Earning is not set in this test, so the 150 does not come from a stored
        // earning.
        run.load(resultsScene());
        run.frames(1);
        EXPECT_EQ(run.prefs().getInt(game::keys::Score), 300);
        EXPECT_TRUE(run.journaled("score Score 150"));
        EXPECT_TRUE(run.journaled("score Score 300"));
    }
    // One engine at a time: the service slots are process-wide.

    MenuRun signedOut;
    // This must come before openResults, since the sign-in happens during the menu frames in
    // there.
    signedOut.engine.service<sd::comp::GameServices>().setSignInOutcome(false);
    signedOut.prefs().setString(game::keys::GameOver, "LevelComplete");
    signedOut.prefs().setInt(game::keys::Level, 1);
    openResults(signedOut);
    // The stored score still rises when signed out; just the reports are held back.
    EXPECT_EQ(signedOut.prefs().getInt(game::keys::Score), 150);
    EXPECT_FALSE(signedOut.journaled("score Score 150"));
    EXPECT_FALSE(signedOut.journaled("achievement Level1"));
}

TEST(Results, RateDialogAtEveryThirdLevelUntilRateNow) {
    MenuRun run;
    std::vector<int> shownAt;
    // The services are loaded once and carried through all ten results scenes.
    run.load(menus_test::scene("Menu", menus_test::kServiceObjects));
    run.frames(2);
    for (int level = 1; level <= 10; ++level) {
        run.prefs().setString(game::keys::GameOver, "LevelComplete");
        run.prefs().setInt(game::keys::Level, level);
        run.load(resultsScene());
        run.frames(1);
        if (run.shown("RateDialog")) {
            shownAt.push_back(level);
            // Rateus and RateUs are separate keys that differ only in case. Rateus is 1 as soon as
            // the dialog shows, and does not stop it: the dialog is back at 6 after being put off
            // at 3. RateUs is checked after the loop.
            EXPECT_EQ(run.prefs().getInt(game::keys::Rateus), 1);
            auto& results = run.behaviour<game::FinalGameOver>();
            // Later at 3 keeps the question open, so it returns at 6; rating there is what keeps
            // level 9 quiet.
            if (level == 6) results.rateusnow();
            else results.rateuslater();
            EXPECT_FALSE(run.shown("RateDialog"));
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6}));
    EXPECT_EQ(run.prefs().getInt(game::keys::RateUs), 1);
    EXPECT_GE(run.at("url https://play.google.com/store/apps/details?id=com.tessel.stuntdrive"), 0);
}

TEST(Results, WaysOnTable) {
    struct Case {
        const char* name;
        int level;
        void (*press)(game::FinalGameOver&);
        const char* ad;
        // Restart loads synchronously, the other two ways in the background. At level 10 Next
        // still clicks and shows its ad, but raises no loading panel and leaves Level alone.
        const char* load;  // null: nothing loads
        int levelAfter;
    } cases[] = {
        {"restart", 4, [](game::FinalGameOver& r) { r.Restart(); }, "ad interstitial AdMob", "load GamePlay sync", 4},
        {"main menu", 4, [](game::FinalGameOver& r) { r.mainMenu(); }, "ad interstitial Facebook", "load Main Menu async", 4},
        {"next", 4, [](game::FinalGameOver& r) { r.Next(); }, "ad interstitial AdMob", "load GamePlay async", 5},
        {"next at level 9", 9, [](game::FinalGameOver& r) { r.Next(); }, "ad interstitial AdMob", "load GamePlay async", 10},
        {"next at level 10", 10, [](game::FinalGameOver& r) { r.Next(); }, "ad interstitial AdMob", nullptr, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        run.prefs().setInt(game::keys::Level, c.level);
        // No menu scene comes first here, so the AdsManager has to be in this one. The substr
        // takes what lies between the first '[' and the last ']', which is the object list without
        // its brackets: with those at 10 and 50, 39 characters from 11. Changing how scene() wraps
        // its objects would break this.
        run.load(menus_test::scene("Results", std::string(R"({"id":"ads","name":"AdsManager","behaviours":[{"class":"AdsManager"}]},)") +
                                                  resultsScene().substr(resultsScene().find('[') + 1, resultsScene().rfind(']') - resultsScene().find('[') - 1)));
        run.frames(1);
        EXPECT_EQ(run.shown("NextButton"), c.level != 10);
        run.clearJournal();
        c.press(run.behaviour<game::FinalGameOver>());
        EXPECT_EQ(run.at("sound sounds/click.wav"), 0);  // the click comes first
        EXPECT_EQ(run.at(c.ad), 1);
        EXPECT_EQ(run.shown("Loading"), c.load != nullptr);
        // Next stores the new level at the press, before the ad closes or anything loads: 4
        // becomes 5 and 9 becomes 10.
        EXPECT_EQ(run.prefs().getInt(game::keys::Level), c.levelAfter);
        ASSERT_TRUE(run.closeAd());
        // At 60 frames a second, 119 frames are 1.98 s and two more make 2.02 s, so the load must
        // fall between the checks. Until then the journal holds just the click and the ad.
        run.frames(119);
        EXPECT_EQ(run.engine.journal().entries().size(), 2u);  // nothing before the 2 s
        run.frames(2);
        if (c.load) EXPECT_TRUE(run.journaled(c.load));
        else EXPECT_EQ(run.engine.journal().entries().size(), 2u);
    }
}

}  // namespace
