// The player's settings file through the real engine on a temporary folder: the defaults on a first
// launch, a change that survives a relaunch, a damaged file reported and replaced, bad values kept
// at their defaults, keys bound to two actions reported, and the window's own changes remembered.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "components/settings/PlayerSettings.h"
#include "components/vehicle/DriverSettings.h"
#include "components/vehicle/KeyboardInputSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Actions.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::settings::PlayerSettings;
using sd::settings::Settings;
using Keyboard = sd::vehicle::KeyboardInputSource;

// The whole file as bytes. Binary mode keeps line ends as they are, which matters when a damaged
// file is compared with its kept copy. A file that can't be opened reads as an empty string.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// Launch reads it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// One launch of the game's settings on `dir`.
struct Launch {
    // Runs after the members below are initialised. The engine has to be declared before settings,
    // because the reference is taken from it.
    explicit Launch(const fs::path& dir) { settings.open(dir); }
    sd::Engine engine;
    PlayerSettings& settings = engine.service<PlayerSettings>();
};

// True if one log line contains the part. It lets a test look for a field or a path without fixing
// the wording around it.
bool logged(sd::Engine& e, const std::string& part) {
    for (const std::string& l : e.log().lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(PlayerSettings, AFirstLaunchHasTheDefaultsAndWritesThem) {
    sd::test::TempDir dir;
    // Opening the settings on an empty folder is enough to write the file; nothing has been
    // changed or saved by hand.
    Launch run(dir.path());
    const fs::path file = dir.path() / "settings.json";
    ASSERT_TRUE(fs::exists(file));
    const nlohmann::json json = nlohmann::json::parse(read(file));
    EXPECT_EQ(json["sound"]["master"], 100);
    EXPECT_EQ(json["display"]["fullscreen"], false);
    EXPECT_TRUE(json.contains("graphics"));
    EXPECT_EQ(json["controls"]["bindings"].size(), sd::actions::all().size()) << "every action has its keys in the file";
    // No temporary file stays behind once the settings are written.
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.tmp"));

    // Applied: the full mix, the default keys drive.
    EXPECT_EQ(run.engine.audio().gain(sd::MixGroup::Effects), 1.0f);
    EXPECT_EQ(run.engine.input().stickDeadZone(), 0.15f);
    // The action counts as held right after the key press, without a frame in between.
    run.engine.input().pressKey("W");
    EXPECT_TRUE(run.engine.input().actionHeld(Keyboard::kAccelerate));
    EXPECT_TRUE(run.settings.conflicts().empty()) << "the defaults bind no key twice within a group";
}

TEST(PlayerSettings, AChangeSurvivesARelaunch) {
    sd::test::TempDir dir;
    {
        Launch run(dir.path());
        // Several fields in one call; the lambda edits the settings in place.
        run.settings.change([](Settings& s) {
            s.sound.master = 60;
            s.sound.engine = 30;
            s.controls.steeringSensitivity = 130;
            s.controls.gamepadDeadZone = 25;
            s.display.vsync = false;
            s.graphics.quality = sd::QualityChoice::Low;
            s.graphics.antiAliasing = 8;
        });
        // Slot 0 is the first key. Accelerate has W as its second one, so it reads back as I, W.
        run.settings.setSlot(Keyboard::kAccelerate, 0, "I");
        // Slots from kKeySlots on belong to the gamepad, after those of the keyboard. The
        // handbrake keeps Space and swaps its gamepad button; the keyboard slot left empty between
        // them doesn't appear in keysOf.
        run.settings.setSlot(Keyboard::kHandbrake, PlayerSettings::kKeySlots, "GamepadXButton");
    }
    // A new engine on the same folder, made after the first has gone out of scope, so the values
    // can have come only from the file.
    Launch again(dir.path());
    const Settings& s = again.settings.values();
    EXPECT_EQ(s.sound.master, 60);
    EXPECT_EQ(s.controls.steeringSensitivity, 130);
    EXPECT_FALSE(s.display.vsync);
    EXPECT_EQ(again.settings.keysOf(Keyboard::kAccelerate), (std::vector<std::string>{"I", "W"}));
    EXPECT_EQ(again.settings.keysOf(Keyboard::kHandbrake), (std::vector<std::string>{"Space", "GamepadXButton"}));
    // ...and applied on the way in.
    EXPECT_NEAR(again.engine.audio().gain(sd::MixGroup::Effects), 0.6f, 1e-6f);
    // A group's gain is its own volume times the master: 0.60 * 0.30 = 0.18. Effects were left at
    // 100, so the line above gives plain 0.6.
    EXPECT_NEAR(again.engine.audio().gain(sd::MixGroup::Engine), 0.18f, 1e-6f);
    // Settings hold whole percents and the engine works with factors: 130 becomes 1.3, and the
    // dead zone of 25 becomes 0.25.
    EXPECT_NEAR(sd::vehicle::DriverSettings::sensitivity(again.engine), 1.3f, 1e-6f);
    EXPECT_NEAR(again.engine.input().stickDeadZone(), 0.25f, 1e-6f);
    EXPECT_FALSE(again.engine.platform().displayMode().vsync);
    EXPECT_EQ(again.engine.platform().graphicsMode(), (sd::GraphicsMode{sd::QualityChoice::Low, 8}));
    EXPECT_EQ(again.engine.platform().quality().preset, sd::QualityPreset::Low);
    // The command line's choice wins over the settings for the run, and gives them back when dropped.
    again.engine.platform().forceGraphics(sd::QualityChoice::High, 0);
    // Stored but not applied while the forced choice stands: the mode stays High with 0 samples,
    // and the 2 comes into effect once the force is lifted.
    again.settings.change([](Settings& s) { s.graphics.antiAliasing = 2; });
    EXPECT_EQ(again.engine.platform().graphicsMode(), (sd::GraphicsMode{sd::QualityChoice::High, 0}));
    // Two empty values lift the force on both quality and samples.
    again.engine.platform().forceGraphics(std::nullopt, std::nullopt);
    EXPECT_EQ(again.engine.platform().graphicsMode(), (sd::GraphicsMode{sd::QualityChoice::Low, 2}));
    sd::Input& in = again.engine.input();
    in.pressKey("Up");
    EXPECT_FALSE(in.actionHeld(Keyboard::kAccelerate)) << "the key replaced still accelerates";
    in.pressKey("I");
    EXPECT_TRUE(in.actionHeld(Keyboard::kAccelerate));
}

TEST(PlayerSettings, ADamagedFileIsReportedAndReplacedByTheDefaults) {
    // Nothing at all, an object cut off halfway, valid JSON that isn't an object, and bytes that
    // aren't JSON. The third shows that parsing alone doesn't make a file good.
    const char* damaged[] = {"", "{\"sound\": {\"master\": 50", "[1, 2, 3]", "\x01\x02 not json at all"};
    for (const char* text : damaged) {
        sd::test::TempDir dir;
        const fs::path file = dir.path() / "settings.json";
        write(file, text);
        Launch run(dir.path());
        EXPECT_TRUE(logged(run.engine, file.string())) << "the log names the file for: " << text;
        const std::vector<std::string> told = run.engine.platform().takeMessages();
        // One message for the player per damaged file, besides the line in the log.
        ASSERT_EQ(told.size(), 1u) << text;
        EXPECT_NE(told[0].find("damaged"), std::string::npos) << told[0];
        // The copy must match byte for byte, so the player's old file can still be recovered by
        // hand.
        EXPECT_EQ(read(dir.path() / "settings.json.damaged"), text) << "the damaged file is kept aside";
        const nlohmann::json replaced = nlohmann::json::parse(read(file));  // throws if it is not JSON
        EXPECT_EQ(replaced["sound"]["master"], 100) << text;
        EXPECT_EQ(run.settings.values().sound.master, 100);
    }
}

TEST(PlayerSettings, ABadValueKeepsItsDefaultAndTheRestIsRead) {
    sd::test::TempDir dir;
    // A well-formed file with faults of several kinds: a number out of range, a text where a flag
    // belongs, unknown choices, an unknown action and a binding without an action. Good values
    // stand between them to show that reading goes on.
    write(dir.path() / "settings.json", R"({"sound": {"master": 250, "effects": 40},
        "display": {"showFrameRate": "yes"}, "graphics": {"quality": "ultra", "antiAliasing": 16},
        "controls": {"bindings": [{"action": "Accelerate", "keys": ["K"]}, {"action": "NoSuchAction", "keys": ["Q"]},
                                  {"keys": ["Z"]}]}})");
    Launch run(dir.path());
    const Settings& s = run.settings.values();
    EXPECT_EQ(s.sound.master, 100);
    EXPECT_EQ(s.sound.effects, 40);
    EXPECT_FALSE(s.display.showFrameRate);
    // Keys listed for an action replace its whole default list; they aren't added to it.
    EXPECT_EQ(run.settings.keysOf(Keyboard::kAccelerate), std::vector<std::string>{"K"});
    EXPECT_EQ(run.settings.keysOf(Keyboard::kReverse), (std::vector<std::string>{"Down", "S"})) << "an action left out keeps its defaults";
    EXPECT_TRUE(logged(run.engine, "sound.master"));
    EXPECT_TRUE(logged(run.engine, "graphics.quality"));
    EXPECT_TRUE(logged(run.engine, "graphics.antiAliasing"));
    EXPECT_EQ(s.graphics.quality, sd::QualityChoice::Auto);
    EXPECT_EQ(s.graphics.antiAliasing, sd::kAutoSamples);
    EXPECT_TRUE(logged(run.engine, "NoSuchAction"));
    // The messages are for a file that had to be replaced. Single bad values go to the log alone.
    EXPECT_TRUE(run.engine.platform().takeMessages().empty()) << "a bad value is no damaged file";
}

TEST(PlayerSettings, AKeyBoundToTwoActionsOfOneGroupIsAConflict) {
    // An empty path: this test works on the bindings in memory and looks at no file.
    Launch run({});
    run.settings.setSlot(Keyboard::kHandbrake, 1, "W");  // W accelerates too
    run.settings.setSlot(Keyboard::kSteerLeft, 1, "W");
    run.settings.setSlot(sd::actions::kMenuSelect, 1, "Space");  // another group: no conflict with the handbrake
    const auto conflicts = run.settings.conflicts();
    // One entry per key, not per pair: three actions share W and still make a single conflict.
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].key, "W");
    // The handbrake was bound to W before steering was, yet it comes last, so the list doesn't
    // follow the order in which the keys were set.
    EXPECT_EQ(conflicts[0].actions, (std::vector<std::string>{Keyboard::kAccelerate, Keyboard::kSteerLeft, Keyboard::kHandbrake}));

    // Puts every action back to its defaults, so the handbrake loses W and has its gamepad button
    // again.
    run.settings.resetBindings();
    EXPECT_TRUE(run.settings.conflicts().empty());
    EXPECT_EQ(run.settings.keysOf(Keyboard::kHandbrake), (std::vector<std::string>{"Space", "GamepadA"}));
}

TEST(PlayerSettings, TheWindowsOwnChangesAreRemembered) {
    sd::test::TempDir dir;
    {
        Launch run(dir.path());
        sd::Platform& p = run.engine.platform();
        p.toggleFullscreen();  // F11
        // The settings pick up what the window did during a frame; without one they would still
        // hold the old state.
        run.engine.frame(1.0f / 60);
        EXPECT_TRUE(run.settings.values().display.fullscreen);
        // Back to a window before it is moved, so the relaunch below expects fullscreen to be
        // false.
        p.toggleFullscreen();
        sd::WindowPlacement moved;
        moved.x = 120;
        moved.y = 90;
        moved.width = 1100;
        moved.height = 700;
        moved.known = true;
        p.setWindowPlacement(moved);
        run.engine.frame(1.0f / 60);
        EXPECT_EQ(p.displayMode().width, 1100) << "the size asked of the window follows the window";
        // Saved once the window keeps still; the end of the run saves it as well.
        for (int i = 0; i < 90; ++i) run.engine.frame(1.0f / 60);
        // 90 frames are 1.5 s of stillness. The file is read while the run is still alive, so this
        // is the delayed save and not the one at the end.
        EXPECT_EQ(nlohmann::json::parse(read(dir.path() / "settings.json"))["display"]["x"], 120);
    }
    Launch again(dir.path());
    const sd::settings::DisplaySettings& d = again.settings.values().display;
    EXPECT_FALSE(d.fullscreen);
    EXPECT_EQ(d.x, 120);
    EXPECT_EQ(d.y, 90);
    EXPECT_EQ(d.width, 1100);
    EXPECT_EQ(d.height, 700);
}

TEST(PlayerSettings, TheFrameRateCounterShowsOnlyWhenAskedFor) {
    Launch run({});
    // A second of frames with the counter off must not even create its object.
    for (int i = 0; i < 60; ++i) run.engine.frame(1.0f / 60);
    EXPECT_EQ(run.engine.findByName(PlayerSettings::kFrameRateObject), nullptr);
    run.settings.change([](Settings& s) { s.display.showFrameRate = true; });
    // 60 frames at 1/30 are two seconds, enough for the display to settle on 30.
    for (int i = 0; i < 60; ++i) run.engine.frame(1.0f / 30);
    sd::SceneObject* counter = run.engine.findByName(PlayerSettings::kFrameRateObject);
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->activeInHierarchy());
    EXPECT_EQ(counter->text()->text, "30 FPS");
    run.settings.change([](Settings& s) { s.display.showFrameRate = false; });
    // Switching it off takes effect within the change, without a frame. The object stays in the
    // scene, merely inactive, so the pointer remains good.
    EXPECT_FALSE(counter->activeInHierarchy());
}

}  // namespace
