// The settings screen in the shipped scenes, through the real engine and a settings file in a
// temporary folder: reached from the main menu and both pause menus, worked by mouse and keys, its
// changes applied at once and kept for the next launch.
#include <gtest/gtest.h>

#include "components/settings/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiNavigation.h"
#include "game/menus/SettingsScreen.h"
#include "tests/support/TempDir.h"

namespace {

using sd::settings::PlayerSettings;

struct Game {
    explicit Game(const std::filesystem::path& dir) {
        engine.service<sd::UiKeyNavigator>();
        settings.open(dir);
    }
    bool open(const char* scene) {
        if (!engine.start(scene)) return false;
        frames(2);
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }
    bool press(const std::string& name) {
        sd::SceneObject* o = engine.find(name);
        EXPECT_TRUE(o) << "no shown object '" << name << "'";
        const bool pressed = o && sd::uiClick(engine, *o);
        frames(1);
        return pressed;
    }
    void tap(const char* key) {
        engine.input().pressKey(key);
        frames(1);
        engine.input().releaseKey(key);
        frames(1);
    }
    std::string text(const std::string& name) {
        sd::SceneObject* o = engine.findByName(name);
        return o && o->text() ? o->text()->text : "(none)";
    }
    bool shown(const std::string& name) {
        sd::SceneObject* o = engine.findByName(name);
        return o && o->activeInHierarchy();
    }
    game::SettingsScreen& screen() { return *engine.findBehaviour<game::SettingsScreen>(false); }

    sd::Engine engine;
    PlayerSettings& settings = engine.service<PlayerSettings>();
};

// Each scene's way in: the button that opens the screen, and what must lie behind it.
struct Way {
    const char* scene;
    std::vector<const char*> before;  // pressed first (the pause button)
    const char* button;
};

TEST(SettingsScreen, EachMenuOpensItAndBackReturnsThere) {
    const Way ways[] = {{"Main Menu", {}, "Settings Button"},
                        {"GamePlay", {"PauseButton"}, "SettingsButton"},
                        {"FreeMode", {"PauseButton"}, "SettingsButton"}};
    for (const Way& w : ways) {
        sd::test::TempDir dir;
        Game g(dir.path());
        g.engine.prefs().setInt("Vehicle", 1);
        g.engine.prefs().setInt("Level", 1);
        ASSERT_TRUE(g.open(w.scene)) << w.scene;
        if (std::string(w.scene) == "GamePlay") {
            std::string error;
            g.engine.registry().call(*g.engine.findBehaviour("HudCameraScript"), "OnclickInfo", nullptr, error);
            for (int i = 0; i < 300; ++i) g.frames(1);  // the countdown shows the controls
        }
        for (const char* b : w.before) ASSERT_TRUE(g.press(b)) << w.scene << ": " << b;
        ASSERT_TRUE(g.press(w.button)) << w.scene;
        EXPECT_TRUE(g.screen().isOpen()) << w.scene;
        for (const sd::Vec2 at : {sd::Vec2(400, 240), sd::Vec2(100, 100), sd::Vec2(700, 400)}) {
            const sd::SceneObject* hit = sd::uiTargetAt(g.engine, at);
            while (hit && hit->parent()) hit = hit->parent();
            EXPECT_TRUE(hit && hit->name() == "Settings") << w.scene << ": a click goes through the screen to the menu below";
        }
        g.tap("Escape");  // the menus' Back
        EXPECT_FALSE(g.screen().isOpen()) << w.scene;
        EXPECT_EQ(g.engine.scenes().currentName(), w.scene);
    }
}

TEST(SettingsScreen, AChangeAppliesAtOnceAndIsThereAtTheNextLaunch) {
    sd::test::TempDir dir;
    {
        Game g(dir.path());
        ASSERT_TRUE(g.open("Main Menu"));
        g.press("Settings Button");
        EXPECT_FALSE(g.shown("Main Menu Panel")) << "the menu behind steps aside";
        g.press("Settings Master volume Less");
        g.press("Settings Master volume Less");
        EXPECT_EQ(g.text("Settings Master volume Value"), "80%");
        EXPECT_NEAR(g.engine.audio().gain(sd::MixGroup::Effects), 0.8f, 1e-6f);
        g.press("Settings Tab Display");
        g.press("Settings Show frame rate");  // a click on a choice row steps it
        EXPECT_EQ(g.text("Settings Show frame rate Value"), "On");
        g.press("Settings Tab Controls");
        g.press("Settings Steering sensitivity More");
        EXPECT_EQ(g.text("Settings Steering sensitivity Value"), "110%");
        g.press("Settings Back Button");
        g.frames(1);
        EXPECT_TRUE(g.shown("Main Menu Panel"));
        EXPECT_FALSE(g.shown("Exit Dialog"));
    }
    Game again(dir.path());
    ASSERT_TRUE(again.open("Main Menu"));
    again.frames(40);
    EXPECT_TRUE(again.shown(PlayerSettings::kFrameRateObject));
    again.press("Settings Button");
    EXPECT_EQ(again.text("Settings Master volume Value"), "80%");
    EXPECT_NEAR(again.engine.audio().gain(sd::MixGroup::Engine), 0.8f, 1e-6f);
    EXPECT_EQ(again.settings.values().controls.steeringSensitivity, 110);
}

TEST(SettingsScreen, TheKeysWorkItAsTheyWorkTheOtherMenus) {
    sd::test::TempDir dir;
    Game g(dir.path());
    ASSERT_TRUE(g.open("Main Menu"));
    g.press("Settings Button");
    auto& keys = *g.engine.findService<sd::UiKeyNavigator>();
    // Down from nothing: the first control in reading order is the first tab; Right to the rows.
    g.tap("Down");
    EXPECT_EQ(keys.focused(), g.engine.findByName("Settings Tab Sound"));
    g.tap("Right");
    ASSERT_EQ(keys.focused(), g.engine.findByName("Settings Master volume"));
    // Left and Right step the highlighted value and keep the highlight where it is.
    g.tap("Left");
    g.tap("Left");
    g.tap("Right");
    EXPECT_EQ(g.text("Settings Master volume Value"), "90%");
    EXPECT_EQ(keys.focused(), g.engine.findByName("Settings Master volume"));
    g.tap("Down");
    EXPECT_EQ(keys.focused(), g.engine.findByName("Settings Effects volume"));

    // A key slot, clicked, waits for the next key, which binds (and nothing else sees it).
    g.press("Settings Tab Driving keys");
    g.press("Settings Reset car Key 2");
    EXPECT_EQ(g.screen().capturing(), "ResetCar 1");
    g.tap("Down");
    EXPECT_EQ(g.settings.slotKey("ResetCar", 1), "Down");
    EXPECT_EQ(g.text("Settings Status"), "Down is bound to Brake / reverse and Reset car");
    auto colour = [&](const char* slot) { return g.engine.findByName(slot)->image()->colour.r; };
    EXPECT_EQ(colour("Settings Reset car Key 2"), colour("Settings Brake / reverse Key 1")) << "both in the conflict's colour";
    EXPECT_NE(colour("Settings Reset car Key 2"), colour("Settings Accelerate Key 1"));
    // Escape cancels a wait; Delete clears the slot; a gamepad button goes to the pad slot.
    g.press("Settings Reset car Key 2");
    g.tap("Escape");
    EXPECT_EQ(g.screen().capturing(), "");
    EXPECT_TRUE(g.screen().isOpen()) << "the Escape that cancels does not close the screen too";
    EXPECT_EQ(g.settings.slotKey("ResetCar", 1), "Down");
    g.press("Settings Reset car Key 2");
    g.tap("Delete");
    EXPECT_EQ(g.settings.slotKey("ResetCar", 1), "");
    g.press("Settings Reset car Key 1");
    g.tap("GamepadLeftShoulder");
    EXPECT_EQ(g.settings.slotKey("ResetCar", 0), "R");
    EXPECT_EQ(g.settings.slotKey("ResetCar", 2), "GamepadLeftShoulder");
    g.press("Settings Reset Keys Button");
    EXPECT_EQ(g.settings.keysOf("ResetCar"), (std::vector<std::string>{"R", "GamepadYButton"}));
}

}  // namespace
