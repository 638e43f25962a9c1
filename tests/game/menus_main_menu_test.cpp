// The main menu: the rate dialog every third entry until rated, the back key's exit dialog, Play's
// hand-over to the garage with its ad before the click, and the store links.
#include <gtest/gtest.h>

#include "game/foundation/PrefKeys.h"
#include "game/menus/MainMenu.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

// The "#id" fields point at objects of the same scene. The dialogs and garage objects begin
// inactive, so a test that finds one shown knows the menu raised it. The garage objects carry no
// behaviours, so Play is judged by active flags alone. The mainmenuscript field points back at the
// menu's own object.
std::string menuScene() {
    return menus_test::scene("Menu", R"(
      {"id":"ads","name":"AdsManager","behaviours":[{"class":"AdsManager"}]},
      {"id":"menu","name":"MenuScript","audio":{},"behaviours":[{"class":"MainMenu","fields":{
         "vcam":"#vcam","VehicleSelction":"#garagePanel","MainMenupanel":"#menuPanel",
         "vehicleselectionscript":"#garage","mainmenuscript":"#menu","cars":"#cars",
         "click":"sounds/click.wav","exitdialoge":"#exit","RateUsDialog":"#rate"}}]},
      {"id":"menuPanel","name":"MenuPanel"},
      {"id":"rate","name":"RateDialog","active":false},
      {"id":"exit","name":"ExitDialog","active":false},
      {"id":"garagePanel","name":"GaragePanel","active":false},
      {"id":"garage","name":"GarageScript","active":false},
      {"id":"cars","name":"Cars","active":false},
      {"id":"vcam","name":"GarageCamera","active":false})");
}

// Leaves the menu and comes back, as the garage's back button does: one more enable.
void reenter(MenuRun& run) {
    // The menu counts an entry when its object is enabled, so off and on again makes one entry
    // without a scene load.
    run.engine.findByName("MenuScript")->setActive(false);
    run.engine.findByName("MenuScript")->setActive(true);
    run.frames(1);
}

TEST(MainMenu, RateDialogOnEveryThirdEntryUntilEitherRateButton) {
    struct Case {
        const char* name;
        void (*rate)(game::MainMenu&);  // pressed on the 4th entry; null: never
        std::vector<int> shownOn;       // entries (1-based) on which the dialog is up
    } cases[] = {
        {"never rated", nullptr, {3, 6, 9}},
        {"later button only hides it", [](game::MainMenu& m) { m.laterDialogButton(); }, {3, 6, 9}},
        {"rate now in the dialog", [](game::MainMenu& m) { m.RateUsButton(); }, {3}},
        {"rate link outside the dialog", [](game::MainMenu& m) { m.RateUsLink(); }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        run.load(menuScene());
        run.frames(1);
        std::vector<int> shownOn;
        for (int entry = 1; entry <= 10; ++entry) {
            // Loading the scene was already entry 1, so re-entering starts with entry 2.
            if (entry > 1) reenter(run);
            if (run.shown("RateDialog")) {
                shownOn.push_back(entry);
                // A dialog left up could be found again at the next entry and counted as a second
                // showing.
                run.behaviour<game::MainMenu>().laterDialogButton();  // dismissed each time it shows
            }
            // This runs after the check, so the showing at 3 has already happened and 6 is the
            // first one a rating can stop. Hence {3} for the two rating calls, and {3, 6, 9} for
            // the later button.
            if (entry == 4 && c.rate) c.rate(run.behaviour<game::MainMenu>());
        }
        EXPECT_EQ(shownOn, c.shownOn);
        // The counter goes on rising after a rating: the cases that stop at 3 end on 11 too.
        EXPECT_EQ(run.prefs().getInt(game::keys::ShowRateDialog), 11);  // 1 (absent) + ten entries
    }
}

TEST(MainMenu, FirstEntryReadsTheCounterAsOneAndWritesTwo) {
    MenuRun run;
    run.load(menuScene());
    // No frame has run yet, so the count, the banner and the sleep setting must all be done while
    // the scene loads.
    EXPECT_FALSE(run.shown("RateDialog"));
    EXPECT_EQ(run.prefs().getInt(game::keys::ShowRateDialog), 2);
    EXPECT_TRUE(run.journaled("ad banner AdMob"));
    EXPECT_EQ(run.engine.platform().sleepTimeout(), sd::Platform::kSleepNever);
}

TEST(MainMenu, AlreadyRatedHidesADialogTheSceneShows) {
    MenuRun run;
    // The prefs go in before the load because the menu reads them as it is enabled. A count of 3
    // would raise the dialog by itself, so the rated flag has to win over it.
    run.prefs().setInt(game::keys::AlreadyRated, 1);
    run.prefs().setInt(game::keys::ShowRateDialog, 3);
    // The dialog starts active here, which tells hiding it apart from merely not showing it.
    run.load(menus_test::scene("Menu", R"(
      {"id":"menu","name":"MenuScript","behaviours":[{"class":"MainMenu","fields":{"RateUsDialog":"#rate"}}]},
      {"id":"rate","name":"RateDialog"})"));
    EXPECT_FALSE(run.shown("RateDialog"));
}

TEST(MainMenu, BackKeyHoldsTheExitDialogUpUntilReleased) {
    MenuRun run;
    run.load(menuScene());
    run.frames(1);
    EXPECT_FALSE(run.shown("ExitDialog"));
    // The key stays down until releaseKey, and the dialog is raised from the held state, not just
    // from the moment of the press.
    run.engine.input().pressKey("Escape");
    run.frames(1);
    EXPECT_TRUE(run.shown("ExitDialog"));
    // "No" while the key is still held: the next frame raises it again.
    run.behaviour<game::MainMenu>().ExitDialogNoButton();
    EXPECT_FALSE(run.shown("ExitDialog"));
    run.frames(1);
    EXPECT_TRUE(run.shown("ExitDialog"));
    run.engine.input().releaseKey("Escape");
    run.frames(1);
    // The dialog is still up from the held key, so No is needed once more; the two frames after it
    // show that nothing raises it again.
    run.behaviour<game::MainMenu>().ExitDialogNoButton();
    run.frames(2);
    EXPECT_FALSE(run.shown("ExitDialog"));
    EXPECT_FALSE(run.engine.platform().quitRequested());
    run.engine.input().pressKey("Escape");
    run.frames(1);
    run.behaviour<game::MainMenu>().ExitDialogYesButton();
    EXPECT_TRUE(run.engine.platform().quitRequested());
}

TEST(MainMenu, PlayAsksForTheAdBeforeTheClickAndOpensTheGarage) {
    MenuRun run;
    run.load(menuScene());
    run.frames(1);
    run.clearJournal();
    run.behaviour<game::MainMenu>().Play();
    const long ad = run.at("ad interstitial AdMob");
    const long click = run.at("sound sounds/click.wav");
    // Both entries must exist before their order means anything: a negative position for a missing
    // ad would pass the comparison.
    ASSERT_GE(ad, 0);
    ASSERT_GE(click, 0);
    EXPECT_LT(ad, click);
    for (const char* name : {"GaragePanel", "GarageScript", "Cars", "GarageCamera"}) EXPECT_TRUE(run.shown(name)) << name;
    EXPECT_FALSE(run.shown("MenuScript"));
    EXPECT_FALSE(run.shown("MenuPanel"));
}

TEST(MainMenu, StoreLinksOpenTheirSettingsAddresses) {
    MenuRun run;
    run.load(menuScene());
    run.clearJournal();
    auto& menu = run.behaviour<game::MainMenu>();
    menu.RateUsLink();
    menu.MoreAppsButton();
    menu.InHouseAd();
    std::vector<std::string> urls;
    // rfind from position 0 can match only at the front, so this is a prefix test. The journal
    // keeps call order, so urls[0] belongs to RateUsLink.
    for (const std::string& e : run.engine.journal().entries())
        if (e.rfind("url ", 0) == 0) urls.push_back(e);
    ASSERT_EQ(urls.size(), 3u);
    for (const std::string& u : urls) EXPECT_EQ(u.rfind("url https://", 0), 0u) << u;
    EXPECT_NE(urls[0], urls[1]);
    EXPECT_NE(urls[1], urls[2]);
    EXPECT_EQ(run.prefs().getInt(game::keys::AlreadyRated), 1);
}

}  // namespace
