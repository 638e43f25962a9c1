// Actions through the player's bindings: an action reads its bound keys, else its defaults, and a
// name that is no action reads as a key; a consumed key press is hidden from the rest of the frame;
// the interface's keys follow the bindings.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Actions.h"
#include "engine/ui/UiNavigation.h"

namespace {

using namespace sd::actions;

TEST(InputActions, AnActionReadsItsBindingElseItsDefaultsAndANameThatIsNoActionIsAKey) {
    sd::Input in;
    struct Case {
        const char* what;
        std::vector<std::string> binding;  // empty: none set
        const char* pressed;
        bool select;
    };
    const Case cases[] = {{"a default key", {}, "Return", true},
                          {"another default key", {}, "GamepadA", true},
                          {"a key it has not", {}, "Space", false},
                          {"the player's key", {"Space"}, "Space", true},
                          {"a default the binding left out", {"Space"}, "Return", false}};
    for (const Case& c : cases) {
        in.clearBindings();
        if (!c.binding.empty()) in.setBinding(kMenuSelect, c.binding);
        in.pressKey(c.pressed);
        EXPECT_EQ(in.actionHeld(kMenuSelect), c.select) << c.what;
        EXPECT_EQ(in.actionDown(kMenuSelect), c.select) << c.what;
        in.releaseKey(c.pressed);
        in.endFrame();
    }
    in.pressKey("Q");
    EXPECT_TRUE(in.actionDown("Q")) << "a key's own name";
    EXPECT_EQ(in.keysOf("Q"), std::vector<std::string>{"Q"});
    in.setBinding(kMenuBack, {});
    EXPECT_TRUE(in.keysOf(kMenuBack).empty()) << "an empty binding unbinds";
}

TEST(InputActions, AConsumedPressIsHiddenForTheRestOfTheFrameButStaysHeld) {
    sd::Input in;
    in.pressKey("Return");
    in.pressKey("Left");
    in.consume(kMenuSelect);
    EXPECT_FALSE(in.keyDown("Return"));
    EXPECT_TRUE(in.key("Return"));
    EXPECT_TRUE(in.keyDown("Left"));
    EXPECT_EQ(in.keysDown(), std::vector<std::string>{"Left"});
}

TEST(InputActions, TheDeadZoneZeroesSmallPushesAndRescalesTheRest) {
    sd::Input in;
    in.setStickDeadZone(0.2f);
    EXPECT_EQ(in.applyDeadZone(0.19f), 0.0f);
    EXPECT_EQ(in.applyDeadZone(-0.1f), 0.0f);
    EXPECT_NEAR(in.applyDeadZone(0.6f), 0.5f, 1e-6f);
    EXPECT_NEAR(in.applyDeadZone(-1.0f), -1.0f, 1e-6f);
    in.setStickDeadZone(5);
    EXPECT_EQ(in.stickDeadZone(), 0.9f) << "held below a whole stick";
}

// The interface's keys are the menus' actions: a rebound direction moves the highlight, and the old
// key no longer does.
TEST(InputActions, TheInterfaceFollowsTheMenuBindings) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"scene": "t", "objects": [
        {"id": "a", "name": "A", "rect": {"anchor": [0.5, 0.7], "size": [100, 40]}, "button": {"label": "A"}},
        {"id": "b", "name": "B", "rect": {"anchor": [0.5, 0.3], "size": [100, 40]}, "button": {"label": "B"}}]})"));
    auto& keys = engine.service<sd::UiKeyNavigator>();
    sd::Input& in = engine.input();
    in.setBinding(kMenuDown, {"J"});
    auto tap = [&](const char* key) {
        in.pressKey(key);
        engine.frame(1.0f / 60);
        in.releaseKey(key);
        engine.frame(1.0f / 60);
    };
    tap("J");  // nothing focused: the first control
    EXPECT_EQ(keys.focused(), engine.findByName("A"));
    tap("Down");
    EXPECT_EQ(keys.focused(), engine.findByName("A")) << "the old key still moves the highlight";
    tap("J");
    EXPECT_EQ(keys.focused(), engine.findByName("B"));
}

}  // namespace
