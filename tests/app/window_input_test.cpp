// SDL events into engine input: key names, gamepad sticks, triggers and buttons, and the mouse in
// design space reaching the interface. Events are made by hand, so no device or display is needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/input/window/SdlInputFeeder.h"

namespace {

// The tests pass these events straight to the feeder's handle(), without SDL's queue. SDL marks
// the key-downs it generates for a held key with `repeat`.
SDL_Event keyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// Sticks span -32768 to 32767, triggers 0 to 32767.
SDL_Event axisEvent(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event padButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

// The position is in window pixels, with y counted from the top.
SDL_Event mouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class WindowInputTest : public ::testing::Test {
protected:
    sd::Engine engine;
    // Members are built in the order written, so the engine has to stay above the feeder and the
    // input reference that use it.
    sd::SdlInputFeeder feeder{engine};
    sd::Input& input = engine.input();
};

TEST_F(WindowInputTest, KeysArriveUnderSdlNamesAndRepeatsAreIgnored) {
    const std::pair<SDL_Keycode, const char*> keys[] = {
        {SDLK_ESCAPE, "Escape"}, {SDLK_LEFT, "Left"}, {SDLK_SPACE, "Space"}, {SDLK_a, "A"}, {SDLK_F1, "F1"}, {SDLK_RETURN, "Return"}};
    for (auto [code, name] : keys) {
        feeder.handle(keyEvent(code, true), false);
        EXPECT_TRUE(input.key(name)) << name;
        // No engine frame runs in this test, so the press still counts as new when it is checked.
        EXPECT_TRUE(input.keyDown(name)) << name;
        feeder.handle(keyEvent(code, false), false);
        feeder.handle(keyEvent(code, true, true), false);  // a late auto-repeat must not press again
        EXPECT_FALSE(input.key(name)) << name;
    }
}

TEST_F(WindowInputTest, SticksAndTriggersFeedTheDrivingAxesPastADeadZone) {
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 32767), false);
    EXPECT_NEAR(input.axis("GamepadX"), 1, 1e-4f);
    EXPECT_NEAR(input.axis("Horizontal"), 1, 1e-4f);
    // 3000 of 32767 is about 0.09, which must read as exactly 0 and also clear the full deflection
    // left by the event before.
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 3000), false);  // resting stick noise
    EXPECT_EQ(input.axis("GamepadX"), 0);
    // SDL's stick y is negative upward, while the engine's axis is positive upward, so the sign
    // has to flip.
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768), false);  // pushed up
    EXPECT_NEAR(input.axis("GamepadY"), 1, 1e-4f);
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_LEFTY, 0), false);
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), false);
    EXPECT_NEAR(input.axis("GamepadAccel"), 1, 1e-4f);
    // Half way in, 16384 / 32767 is just over 0.5. The upper bound below therefore fails for a
    // plain division and holds only if the dead zone lowers the value.
    feeder.handle(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384), false);
    EXPECT_GT(input.axis("GamepadBrake"), 0.3f);
    EXPECT_LT(input.axis("GamepadBrake"), 0.5f);
}

TEST_F(WindowInputTest, PadButtonsHaveTheirOwnNamesAndBackAndBAlsoPressEscape) {
    struct Case { Uint8 button; const char* name; bool escape; };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, "GamepadA", false},
                          {SDL_CONTROLLER_BUTTON_B, "GamepadB", true},
                          {SDL_CONTROLLER_BUTTON_START, "GamepadStart", false},
                          {SDL_CONTROLLER_BUTTON_BACK, "GamepadBack", true}};
    for (const Case& c : cases) {
        feeder.handle(padButton(c.button, true), false);
        EXPECT_TRUE(input.key(c.name)) << c.name;
        // Compared with the table's flag, so that A and Start are also checked not to press
        // Escape.
        EXPECT_EQ(input.key("Escape"), c.escape) << c.name;
        feeder.handle(padButton(c.button, false), false);
        EXPECT_FALSE(input.key(c.name)) << c.name;
        // The release has to lift Escape too; left held after B, it would fail the Start case that
        // follows.
        EXPECT_FALSE(input.key("Escape")) << c.name;
    }
}

TEST_F(WindowInputTest, MouseReachesTheInterfaceInDesignSpace) {
    std::ifstream in(std::filesystem::path(SD_SOURCE_DIR) / "tests/app/fixtures/window_menu.json");
    std::stringstream text;
    text << in.rdbuf();
    sd::SceneError error;
    ASSERT_TRUE(engine.loadSceneText(text.str(), &error)) << error.describe();
    engine.platform().setScreenSize(1600, 960);
    feeder.setWindowSize(1600, 960);  // twice the design size: the Play button's centre is at 800, 480
    feeder.handle(mouseButton(800, 480, true), false);
    // Half of 800 and 480. The point is the window's exact centre, so it would come out the same
    // with y upside down; the toggle below is what checks the direction.
    EXPECT_EQ(input.pointerPosition(), sd::Vec2(400, 240));
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(engine.findByName("Play")->button()->held);
    feeder.handle(mouseButton(800, 480, false), false);
    EXPECT_FALSE(engine.findByName("Play")->button()->held);
    // The sound toggle sits in the bottom left corner; window y runs downward.
    feeder.handle(mouseButton(2 * 30, 960 - 2 * 35, true), false);
    // The point is (60, 890), 70 pixels above the bottom edge: 30 across and 35 up in design
    // units.
    feeder.handle(mouseButton(2 * 30, 960 - 2 * 35, false), false);
    EXPECT_FALSE(engine.findByName("Sound")->toggle()->isOn);
    // While the debug overlay has the mouse, the game does not see presses.
    feeder.handle(mouseButton(800, 480, true), true);
    // The button was released earlier in the test, so it can only be held here if this last press
    // got through.
    EXPECT_FALSE(engine.findByName("Play")->button()->held);
}

}  // namespace
