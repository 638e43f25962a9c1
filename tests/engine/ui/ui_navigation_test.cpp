// The interface by keyboard and gamepad: the arrow keys move a focus between the controls a click
// could reach, Return clicks the focused one, hotkeys click their control, and pop-ups shield what
// lies behind them. Keys go in through the engine's input and act in the frame, as in the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiNavigation.h"

namespace {

std::vector<std::string> g_clicks;

// Records "<object>" for a click and "<object> true|false" for a toggle.
class NavProbe : public sd::Behaviour {
    SD_BEHAVIOUR(NavProbe)
public:
    void Clicked() { g_clicks.push_back(object().name()); }
    void Switched(bool on) { g_clicks.push_back(object().name() + (on ? " true" : " false")); }
    static void methods(sd::Methods<NavProbe>& m) {
        m.add("Clicked", &NavProbe::Clicked);
        m.add("Switched", &NavProbe::Switched);
    }
};
SD_REGISTER_BEHAVIOUR(NavProbe);

// A menu on the 800 x 480 canvas (y up): Play at the top centre; Leaderboard and Achievements in a
// row below it; a toggle under Leaderboard and, under Achievements, a Gas pedal that is not
// navigable; a hidden and a greyed button; a Pause button (not navigable, hotkey P) in the top
// left corner; and a pop-up, hidden at first, over the middle of the screen with Resume (hotkey P)
// and Ok (hotkey Return).
#define CLICK(id) "\"onClick\": [ { \"target\": \"#" id "\", \"class\": \"NavProbe\", \"method\": \"Clicked\" } ]"
const char* kMenu = R"({ "scene": "NavTest", "objects": [
  { "id": "play", "name": "Play", "rect": { "anchor": [0.5, 1], "pivot": [0.5, 1], "offset": [0, -60], "size": [240, 60] },
    "button": { )" CLICK("play") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "board", "name": "Leaderboard", "rect": { "offset": [-170, 40], "size": [190, 50] },
    "button": { )" CLICK("board") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "ach", "name": "Achievements", "rect": { "offset": [170, 40], "size": [190, 50] },
    "button": { )" CLICK("ach") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "sound", "name": "Sound", "rect": { "offset": [-170, -60], "size": [190, 40] },
    "toggle": { "isOn": true, "onValueChanged": [ { "target": "#sound", "class": "NavProbe", "method": "Switched" } ] },
    "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "gas", "name": "Gas", "rect": { "offset": [170, -60], "size": [190, 40] },
    "button": { "navigable": false, )" CLICK("gas") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "hidden", "name": "Hidden", "active": false, "rect": { "offset": [0, -140], "size": [100, 30] },
    "button": { )" CLICK("hidden") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "greyed", "name": "Greyed", "rect": { "offset": [0, -190], "size": [100, 30] },
    "button": { "interactable": false, )" CLICK("greyed") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "pause", "name": "Pause", "rect": { "anchor": [0, 1], "pivot": [0, 1], "offset": [10, -10], "size": [80, 40] },
    "button": { "navigable": false, "hotkeys": ["P", "GamepadStart"], )" CLICK("pause") R"( },
    "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "popup", "name": "Popup", "active": false, "rect": { "size": [400, 340] }, "image": {} },
  { "id": "resume", "name": "Resume", "parent": "#popup", "rect": { "anchor": [0.5, 1], "pivot": [0.5, 1], "offset": [0, -20], "size": [200, 50] },
    "button": { "hotkeys": ["P"], )" CLICK("resume") R"( }, "behaviours": [ { "class": "NavProbe" } ] },
  { "id": "ok", "name": "Ok", "parent": "#popup", "rect": { "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 20], "size": [200, 50] },
    "button": { "hotkeys": ["Return"], )" CLICK("ok") R"( }, "behaviours": [ { "class": "NavProbe" } ] }
] })";
#undef CLICK

class UiNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_clicks.clear();
        engine.service<sd::UiKeyNavigator>();
        sd::SceneError error;
        ASSERT_TRUE(engine.loadSceneText(kMenu, &error)) << error.describe();
        engine.frame(1.0f / 60);
    }
    // One press of a key: down in one frame, up in the next.
    void press(const char* key) {
        engine.input().pressKey(key);
        engine.frame(1.0f / 60);
        engine.input().releaseKey(key);
        engine.frame(1.0f / 60);
    }
    std::string focused() {
        const sd::SceneObject* o = engine.service<sd::UiKeyNavigator>().focused();
        return o ? o->name() : "none";
    }
    void show(const char* name, bool on) { engine.findByName(name)->setActive(on); }

    sd::Engine engine;
};

TEST_F(UiNavigationTest, ArrowsMoveTheFocusAlongRowsAndColumnsOverWhatCannotBeReached) {
    struct Step {
        const char* key;
        const char* focused;
    };
    // From nothing to the first in reading order; down the column to the nearer row; across the
    // row rather than up to Play; down past the Gas pedal (not navigable) and the greyed and
    // hidden buttons to the only control below; up to the nearest; nothing to the left stays put.
    const Step steps[] = {{"Down", "Play"},  {"Down", "Leaderboard"}, {"Right", "Achievements"},
                          {"Down", "Sound"}, {"Up", "Leaderboard"},   {"Left", "Leaderboard"},
                          {"Up", "Play"}};
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(focused(), s.focused) << "after " << s.key;
    }
    EXPECT_TRUE(g_clicks.empty()) << "moving the focus clicks nothing";
}

TEST_F(UiNavigationTest, ReturnClicksTheFocusedControlAndOnlyFocusesWhenNothingIs) {
    press("Return");
    EXPECT_EQ(focused(), "Play");
    EXPECT_TRUE(g_clicks.empty()) << "the first Return only shows where the focus is";
    press("Return");
    press("Down");
    press("Right");
    press("GamepadA");
    press("Down");
    press("Keypad Enter");
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"Play", "Achievements", "Sound false"}));
    EXPECT_FALSE(engine.findByName("Sound")->toggle()->isOn);
}

TEST_F(UiNavigationTest, TheFocusedControlCarriesTheFlagAndThePointerDropsIt) {
    press("Down");
    EXPECT_TRUE(engine.findByName("Play")->button()->focused);
    press("Down");
    EXPECT_FALSE(engine.findByName("Play")->button()->focused);
    EXPECT_TRUE(engine.findByName("Leaderboard")->button()->focused);
    engine.service<sd::UiKeyNavigator>().clear();
    EXPECT_FALSE(engine.findByName("Leaderboard")->button()->focused);
    EXPECT_EQ(focused(), "none");
}

TEST_F(UiNavigationTest, APopUpTakesTheFocusFromWhatItCoversAndGivesItBack) {
    press("Down");
    press("Down");
    ASSERT_EQ(focused(), "Leaderboard");
    show("Popup", true);
    engine.frame(1.0f / 60);
    EXPECT_EQ(focused(), "none") << "a covered control loses the focus";
    EXPECT_FALSE(engine.findByName("Leaderboard")->button()->focused);
    for (const char* key : {"Down", "Down", "Down", "Left", "Right"}) press(key);
    EXPECT_EQ(focused(), "Ok") << "only the pop-up's buttons are reachable";
    press("Up");
    EXPECT_EQ(focused(), "Resume");
    show("Popup", false);
    press("Down");
    EXPECT_EQ(focused(), "Play");
}

TEST_F(UiNavigationTest, HotkeysClickTheTopmostReachableControlOneThingAFrame) {
    press("P");  // not navigable, but a hotkey still presses it
    press("GamepadStart");
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"Pause", "Pause"}));
    EXPECT_EQ(focused(), "none");

    g_clicks.clear();
    show("Popup", true);
    press("P");  // Pause is still reachable in its corner, but Resume is drawn over it
    EXPECT_EQ(g_clicks, std::vector<std::string>{"Resume"});

    g_clicks.clear();
    press("Return");  // nothing focused: Ok's hotkey wins over focusing the first control
    EXPECT_EQ(g_clicks, std::vector<std::string>{"Ok"});
    EXPECT_EQ(focused(), "none");

    g_clicks.clear();
    press("Down");
    ASSERT_EQ(focused(), "Resume");
    press("Return");  // the focused control takes Return; Ok's hotkey does not fire as well
    EXPECT_EQ(g_clicks, std::vector<std::string>{"Resume"});

    g_clicks.clear();
    show("Popup", false);
    engine.input().pressKey("Down");
    engine.input().pressKey("P");
    engine.frame(1.0f / 60);  // an arrow and a hotkey in one frame: the arrow wins
    EXPECT_TRUE(g_clicks.empty());
    EXPECT_EQ(focused(), "Play");
}

TEST_F(UiNavigationTest, ScreensWithoutReachableControlsIgnoreTheKeys) {
    for (const char* name : {"Play", "Leaderboard", "Achievements", "Sound"}) show(name, false);
    for (const char* key : {"Down", "Up", "Left", "Right", "Return"}) press(key);
    EXPECT_EQ(focused(), "none");
    EXPECT_TRUE(g_clicks.empty()) << "the Gas pedal and the greyed button are never clicked by keys";
}

}  // namespace
