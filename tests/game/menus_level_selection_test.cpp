// Mode and level selection: the first run, the lock test at and above the count, the level
// buttons' text argument, a count above the number of buttons, the free-mode button and the pages.
#include <gtest/gtest.h>

#include "components/replay/ReplayStore.h"
#include "game/foundation/PrefKeys.h"
#include "tests/support/TempDir.h"
#include "game/menus/Levelselection.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

// Ten level buttons, each with its lock as child 0, on two pages.
std::string levelScene(bool levelsShown = true) {
    // Passing false makes LevelScript start inactive, which delays its waking until something
    // activates it. The level panel starts shown and the mode panel hidden, the reverse of the
    // state after waking, so the tests can tell that waking really switched them.
    std::string objects = R"(
      {"id":"ads","name":"AdsManager","behaviours":[{"class":"AdsManager"}]},
      {"id":"levels","name":"LevelScript","audio":{},)" + std::string(levelsShown ? "" : R"("active":false,)") +
                          R"("behaviours":[{"class":"Levelselection","fields":{
         "click":"sounds/click.wav","lvlclick":"sounds/levelclick.wav",
         "levelButton":["#b1","#b2","#b3","#b4","#b5","#b6","#b7","#b8","#b9","#b10"],
         "loading":"#loading","lockDialog":"#lockDialog","levelSelectionPanel":"#levelPanel","modeSelect":"#modePanel",
         "VSSScript":"#garage","VSPanel":"#garagePanel","vcam":"#vcam","vcars":"#cars","levelSelectionScript":"#levels",
         "PreviousLevels":"#page1","NextLevels":"#page2","buttons":["#toPage2","#toPage1"]}}]},
      {"id":"loading","name":"Loading","active":false}, {"id":"lockDialog","name":"LockDialog","active":false},
      {"id":"levelPanel","name":"LevelPanel"}, {"id":"modePanel","name":"ModePanel","active":false},
      {"id":"garage","name":"GarageScript","active":false}, {"id":"garagePanel","name":"GaragePanel","active":false},
      {"id":"vcam","name":"GarageCamera","active":false}, {"id":"cars","name":"Cars","active":false},
      {"id":"page1","name":"Page1"}, {"id":"page2","name":"Page2","active":false},
      {"id":"toPage2","name":"ToPage2"}, {"id":"toPage1","name":"ToPage1","active":false})";
    // Buttons 1 to 5 go on the first page and 6 to 10 on the second, which starts hidden. Each
    // button passes its own number as text to LoadLevel, and its lock is its only child in the
    // scene text.
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        objects += R"(, {"id":"b)" + n + R"(","name":"Level)" + n + R"(","parent":")" + (i <= 5 ? "#page1" : "#page2") +
                   R"(","button":{"onClick":[{"target":"#levels","class":"Levelselection","method":"LoadLevel","arg":")" + n +
                   R"("}]}}, {"id":"lock)" + n + R"(","name":"Lock)" + n + R"(","parent":"#b)" + n + R"("})";
    }
    return menus_test::scene("Levels", objects);
}

// Counts each lock's own flag, not its visibility: locks on the hidden page, or under a hidden
// level panel, would otherwise be missed and the total would change with the page shown.
int locksShown(MenuRun& run) {
    int n = 0;
    for (int i = 1; i <= 10; ++i) n += run.engine.findByName(("Lock" + std::to_string(i)).c_str())->activeSelf();
    return n;
}

// Starts with no stored progress and runs no frame, so everything checked here must be done while
// the scene loads. One level open out of ten leaves nine locks.
TEST(LevelSelection, FirstRunOpensLevelOne) {
    MenuRun run;
    run.load(levelScene());
    EXPECT_EQ(run.prefs().getInt(game::keys::UnlockedLevel), 1);
    EXPECT_EQ(run.prefs().getString(game::keys::FirstRunMarker), "1 0");
    EXPECT_EQ(run.prefs().getInt(game::keys::modeSelect), 0);
    EXPECT_FALSE(run.engine.findByName("Lock1")->activeSelf());
    EXPECT_EQ(locksShown(run), 9);
    // Waking shows the mode panel and hides the level panel.
    EXPECT_TRUE(run.shown("ModePanel"));
    EXPECT_FALSE(run.shown("LevelPanel"));
}

// Presses a level button with a chosen argument and follows it to the scene load. With a count of
// 3, level 3 starts, while level 4 is stored but only raises the lock dialog. Text that is not a
// whole number stores nothing.
TEST(LevelSelection, LevelButtonsTable) {
    struct Case {
        const char* name;
        int unlocked;
        int button;          // the level button pressed (1..10)
        const char* arg;     // its text argument
        bool starts;         // ad, overlay and "GamePlay" after 2 s
        int levelStored;     // "Level" afterwards (0: untouched)
        int locksLeft;       // of the ten
    } cases[] = {
        {"level equal to the count", 3, 3, "3", true, 3, 7},
        {"level just above the count", 3, 4, "4", false, 4, 7},
        {"far above the count", 3, 10, "10", false, 10, 7},
        {"not a number", 3, 2, "abc", false, 0, 7},
        {"number with trailing text", 3, 2, "2x", false, 0, 7},
        {"empty argument", 3, 2, "", false, 0, 7},
        {"count of 11 opens every button", 11, 10, "10", true, 10, 0},
        {"count far above the buttons", 25, 7, "7", true, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        // The count has to be in the store before loading, since the locks are set from it as the
        // script wakes.
        run.prefs().setInt(game::keys::UnlockedLevel, c.unlocked);
        run.load(levelScene());
        run.frames(1);
        EXPECT_EQ(locksShown(run), c.locksLeft);
        // Leaves only the sounds and ads of the press in the journal. The page turn below comes
        // after this, so it must not play the level click itself or the counts would be off.
        run.clearJournal();
        if (c.button > 5) run.behaviour<game::Levelselection>().Next();  // the second page
        sd::SceneObject* button = run.engine.findByName(("Level" + std::to_string(c.button)).c_str());
        ASSERT_TRUE(button);
        // Replacing the argument on the button sends the bad text along the same path as a real
        // press, not straight into LoadLevel.
        button->button()->onClick[0].arg = c.arg;
        ASSERT_TRUE(sd::pressButton(run.engine, *button));
        EXPECT_EQ(run.prefs().getInt(game::keys::Level), c.levelStored);
        const bool parsed = c.levelStored != 0;
        // LoadLevel's own click, then nextButtonFunction's: a bad argument stops after the first.
        EXPECT_EQ(run.count("sound sounds/levelclick.wav"), parsed ? 2u : 1u);
        // The dialog is for a valid but locked level; unreadable text raises neither the dialog
        // nor the loading overlay.
        EXPECT_EQ(run.shown("LockDialog"), parsed && !c.starts);
        EXPECT_EQ(run.shown("Loading"), c.starts);
        EXPECT_EQ(run.journaled("ad interstitial AdMob"), c.starts);
        if (parsed) { EXPECT_EQ(run.engine.log().count(std::to_string(c.levelStored)), 1u); }
        // Closing reports whether an ad was up, and also lets the game go on: the two-second wait
        // does not run down behind an open ad.
        EXPECT_EQ(run.closeAd(), c.starts);
        run.frames(119);  // 1.98 s
        EXPECT_FALSE(run.journaled("load GamePlay async"));
        // Brings the total to 121 frames, about 2.02 s, just past the two-second wait. Checking on
        // both sides pins the delay to within two frames.
        run.frames(2);
        EXPECT_EQ(run.journaled("load GamePlay async"), c.starts);
    }
}

// Level 1 is open on a first run, so LoadLevel starts the wait at once. At time scale 0, 300
// frames are 5 s of real stepping yet count for nothing; at scale 1, 125 frames give about 2.08 s
// and the load follows.
TEST(LevelSelection, WaitCountsGameTime) {
    MenuRun run;
    run.load(levelScene());
    run.frames(1);
    run.behaviour<game::Levelselection>().LoadLevel("1");
    ASSERT_TRUE(run.closeAd());
    run.engine.time().setTimeScale(0);
    run.frames(300);
    EXPECT_FALSE(run.journaled("load GamePlay async"));
    run.engine.time().setTimeScale(1);
    run.frames(125);
    EXPECT_TRUE(run.journaled("load GamePlay async"));
}

TEST(LevelSelection, SelectLevelStoresALockedNumberAndClicksOnce) {
    MenuRun run;
    run.load(levelScene());
    run.frames(1);
    auto& sel = run.behaviour<game::Levelselection>();
    sel.levelNum = 2;  // count is 1 on the first run
    run.clearJournal();
    // Called directly, this gives one click; going through LoadLevel would add that method's own
    // click before it. The number is stored even though the level is locked.
    sel.selectlevel();
    EXPECT_EQ(run.prefs().getInt(game::keys::Level), 2);
    EXPECT_TRUE(run.shown("LockDialog"));
    EXPECT_EQ(run.count("sound sounds/levelclick.wav"), 1u);
    EXPECT_EQ(run.engine.log().count("2"), 1u);
    sel.OkButtonClick();
    EXPECT_FALSE(run.shown("LockDialog"));
}

TEST(LevelSelection, FreeModeButtonLoadsTheFreeRoamSceneWhateverLevelIsStored) {
    struct Case {
        const char* name;
        const char* lockedChoice;  // a locked level chosen first, or null for a fresh install
        int levelStored;
    } cases[] = {
        {"after a locked level was chosen", "5", 5},
        {"fresh install, no level chosen", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        run.load(levelScene());
        run.frames(1);
        auto& sel = run.behaviour<game::Levelselection>();
        // With only level 1 open, this stores 5 and raises the lock dialog without starting a load
        // or an ad, so the ad closed below belongs to free mode.
        if (c.lockedChoice) sel.LoadLevel(c.lockedChoice);
        run.clearJournal();
        sel.freemode();
        ASSERT_TRUE(run.closeAd());
        // Mode 2 marks free roam; the level panel stores 1 and waking stores 0.
        EXPECT_EQ(run.prefs().getInt(game::keys::modeSelect), 2);
        EXPECT_TRUE(run.shown("Loading"));
        EXPECT_LT(run.at("sound sounds/click.wav"), run.at("ad interstitial Facebook"));
        // Free mode waits 3 s, not 2: 178 frames fall just short and the next three reach 181,
        // about 3.02 s. The mode panel stays up until then.
        run.frames(178);  // 2.97 s
        EXPECT_FALSE(run.journaled("load FreeMode async"));
        EXPECT_TRUE(run.shown("ModePanel"));
        run.frames(3);
        EXPECT_TRUE(run.journaled("load FreeMode async"));
        EXPECT_FALSE(run.journaled("load GamePlay async")) << "the free-mode button no longer starts a level";
        EXPECT_FALSE(run.shown("LevelPanel"));
        EXPECT_FALSE(run.shown("ModePanel"));
        EXPECT_EQ(run.prefs().getInt(game::keys::Level), c.levelStored);
    }
}

// Four presses take the count from 9 to 13, past the ten buttons. The locks are redrawn by the
// call itself, with no frame between, and the extra count must not reach for buttons that do not
// exist.
TEST(LevelSelection, UnlockButtonRaisesTheCountWithoutBound) {
    MenuRun run;
    run.prefs().setInt(game::keys::UnlockedLevel, 9);
    run.load(levelScene());
    auto& sel = run.behaviour<game::Levelselection>();
    for (int i = 0; i < 4; ++i) sel.unlocklevelbutton();
    EXPECT_EQ(run.prefs().getInt(game::keys::UnlockedLevel), 13);
    EXPECT_EQ(run.prefs().getInt(game::keys::unlockleveladd), 1);
    EXPECT_EQ(locksShown(run), 0);
}

// Walks through the panels in the order a player would. No frame is stepped, so each call must
// switch its objects at once.
TEST(LevelSelection, PanelsAndPages) {
    MenuRun run;
    run.load(levelScene());
    auto& sel = run.behaviour<game::Levelselection>();
    sel.levelSelect();
    EXPECT_EQ(run.prefs().getInt(game::keys::modeSelect), 1);
    EXPECT_TRUE(run.shown("LevelPanel"));
    EXPECT_FALSE(run.shown("ModePanel"));
    sel.Next();
    EXPECT_TRUE(run.shown("Page2"));
    EXPECT_FALSE(run.shown("Page1"));
    EXPECT_FALSE(run.shown("ToPage2"));
    EXPECT_TRUE(run.shown("ToPage1"));
    sel.Previous();
    EXPECT_TRUE(run.shown("Page1"));
    EXPECT_TRUE(run.shown("ToPage2"));
    sel.Backtomode();
    EXPECT_TRUE(run.shown("ModePanel"));
    EXPECT_FALSE(run.shown("LevelPanel"));
    sel.BackButton();
    for (const char* n : {"GaragePanel", "GarageScript", "GarageCamera", "Cars"}) EXPECT_TRUE(run.shown(n)) << n;
    EXPECT_FALSE(run.shown("LevelScript"));
    // Shown again (the garage's Next): the count is read afresh and the chosen level resets to 1.
    run.prefs().setInt(game::keys::UnlockedLevel, 4);
    sel.levelNum = 7;
    // The object was only deactivated, so the reference held above is still good. Activating it
    // makes the script read the store again: a count of 4 leaves six locks.
    run.engine.findByName("LevelScript")->setActive(true);
    EXPECT_EQ(sel.levelNum, 1);
    EXPECT_EQ(sel.unlockLevelNum, 4);
    EXPECT_EQ(locksShown(run), 6);
}

// Each level's best kept run under its button: the time left and the vehicle, read from the
// replays folder, the lock still the button's first child; a level without one shows nothing.
TEST(LevelSelection, ShowsEachLevelsBestTimeAndVehicle) {
    // Declared before both engines so that the folder outlives them.
    sd::test::TempDir dir;
    {
        // The first engine lives in its own block and is gone before the second one starts, so the
        // results must come from the files and not from memory.
        MenuRun keep(dir.path());
        auto& store = keep.engine.service<sd::replay::ReplayStore>();
        // Level 1 has three runs: 52 beats 40, and the 60 does not count because that run ended in
        // TimeUp. The label must also take the vehicle from the winning run, car 5.
        const struct {
            int level, vehicle, left;
            const char* outcome;
        } runs[] = {{1, 2, 40, "LevelComplete"}, {1, 5, 52, "LevelComplete"}, {1, 3, 60, "TimeUp"}, {3, 6, 7, "LevelComplete"},
                    {2, 1, 0, "Crash"}};
        for (const auto& r : runs) {
            sd::replay::Replay replay;
            replay.level = r.level;
            replay.vehicle = r.vehicle;
            replay.timeLeft = r.left;
            replay.outcome = r.outcome;
            store.keep(replay);
        }
    }
    MenuRun run(dir.path());
    run.prefs().setInt(game::keys::UnlockedLevel, 3);
    run.load(levelScene());
    auto best = [&](int level) -> std::string {
        // The label's name has spaces, as in "Level 1 Best", unlike the button's "Level1". A
        // missing label and a hidden one both read as "none".
        sd::SceneObject* label = run.engine.findByName(("Level " + std::to_string(level) + " Best").c_str());
        return label && label->activeInHierarchy() ? label->text()->text : "none";
    };
    EXPECT_EQ(best(1), "Best: 52 Sec left\ncar 5");
    EXPECT_EQ(best(2), "none") << "a crash is no best time";
    EXPECT_EQ(best(3), "Best: 7 Sec left\ncar 6");
    EXPECT_EQ(best(4), "none");
    // The lock is found as the button's first child, so the label has to be added after it. With
    // it in front, unlocking would hide the label and leave the lock showing.
    EXPECT_EQ(run.engine.findByName("Level1")->child(0)->name(), "Lock1");
    EXPECT_EQ(locksShown(run), 7);
}

}  // namespace
