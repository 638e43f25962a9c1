// What the menus tell the player, in the shipped scenes: the garage marks the cars owned, a locked
// level says why, and after a failed run Retry is the button that stands out and that the keys
// find first.
#include <gtest/gtest.h>

#include "engine/ui/UiLayout.h"
#include "engine/ui/UiNavigation.h"
#include "game/foundation/PrefKeys.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

void press(MenuRun& run, const char* name) {
    sd::SceneObject* o = run.engine.find(name);
    ASSERT_TRUE(o) << name;
    ASSERT_TRUE(sd::pressButton(run.engine, *o)) << name;
    run.frames(1);
    if (run.closeAd()) run.frames(1);
}

TEST(MenusFeedback, GarageMarksTheCarsOwned) {
    MenuRun run;
    run.prefs().setInt(game::keys::TotalEarning, 5000);
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(2);
    press(run, "Play Button");
    struct Step {
        const char* press;  // the player's next button (none: as the garage opens)
        bool owned;         // the car shown then carries the badge
    } steps[] = {
        {nullptr, true},                      // the first car is always owned
        {"Right Button", false},              // the second is for sale
        {"Buy Button", false},                // the dialog asks first
        {"Unlock Dialog Yes Button", true},   // bought
        {"Right Button", false},
        {"Left Button", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press ? s.press : "the garage opens");
        if (s.press) press(run, s.press);
        EXPECT_EQ(run.shown("Owned Badge"), s.owned);
        EXPECT_EQ(run.shown("Buy Button"), !s.owned);
    }
}

TEST(MenusFeedback, ALockedLevelSaysWhy) {
    MenuRun run;
    ASSERT_TRUE(run.engine.start("Main Menu"));
    run.frames(2);
    for (const char* b : {"Play Button", "Garage Next Button", "Level Mode Button", "Level 4 Button"}) press(run, b);
    ASSERT_TRUE(run.shown("Level Locked Dialog"));
    EXPECT_EQ(run.engine.findByName("Level Locked Dialog Text")->text()->text, "Finish the earlier levels first.");
}

// The results screen after each outcome: the button that stands out (the largest shown) is the one
// the keys find first.
TEST(MenusFeedback, RetryStandsOutAfterAFailedRun) {
    struct Case {
        const char* outcome;
        const char* first;  // the button that stands out
    } cases[] = {{"Crash", "Restart Button"}, {"TimeUp", "Restart Button"}, {"LevelComplete", "Next Button"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        MenuRun run;
        run.prefs().setString(game::keys::GameOver, c.outcome);
        run.prefs().setInt(game::keys::Level, 2);
        run.prefs().setInt(game::keys::UnlockedLevel, 2);
        ASSERT_TRUE(run.engine.start("Game Over"));
        run.frames(2);
        run.closeAd();
        run.frames(2);
        const sd::SceneObject* largest = nullptr;
        float area = 0;
        for (const sd::UiElement& e : sd::UiKeyNavigator::reachable(run.engine)) {
            const float a = e.box.size().x * e.box.size().y;
            if (e.object->button() && a > area) {
                area = a;
                largest = e.object;
            }
        }
        ASSERT_TRUE(largest);
        EXPECT_EQ(largest->name(), c.first);
        EXPECT_EQ(largest, run.engine.find(c.first));
        // The first key press shows the highlight: on that button.
        auto& keys = run.engine.service<sd::UiKeyNavigator>();
        run.engine.input().pressKey("Return");
        run.frames(1);
        run.engine.input().releaseKey("Return");
        ASSERT_TRUE(keys.focused());
        EXPECT_EQ(keys.focused()->name(), c.first);
    }
}

}  // namespace
