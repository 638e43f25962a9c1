#pragma once
// The player's settings: preferences of this machine, not progress (the progress is in the save
// store). Kept in settings.json in the configuration folder ($XDG_CONFIG_HOME/stuntdrive/, or
// beside the save store when a data folder is given; see README), written atomically after each
// change, and applied to the engine at once:
//
//   sound     master, effects and engine volume, 0 .. 100 (the audio device's mix groups)
//   display   fullscreen (desktop) or windowed; the windowed size and position (remembered as the
//             window is moved and resized); vsync; showFrameRate (the "Frame Rate" counter)
//   graphics  quality "auto", "low", "medium" or "high" (auto: by the window's size); antiAliasing
//             -1 (auto: 4x on a graphics card, off on a software renderer), 0 (off), 2, 4 or 8 samples
//   controls  steeringSensitivity 50 .. 150, gamepadDeadZone 0 .. 50 (percent), and the key bindings
//             of every action (engine/input/Actions.h), as {"action": NAME, "keys": [...]}
//
//   { "sound": { "master": 100, "effects": 100, "engine": 100 },
//     "display": { "fullscreen": false, "width": 1280, "height": 768, "x": 320, "y": 156,
//                  "vsync": true, "showFrameRate": false },
//     "graphics": { "quality": "auto", "antiAliasing": -1 },
//     "controls": { "steeringSensitivity": 100, "gamepadDeadZone": 15,
//                   "bindings": [ { "action": "Accelerate", "keys": ["Up", "W"] }, ... ] } }
//
// The file is read through the records' field lists (components/common/SettingsFile.h): a bad value
// keeps its default and is logged. A file that is not one JSON object is damaged: it is reported (a
// log line and a message for the player), kept as settings.json.damaged, and replaced by the
// defaults. No file (a first launch) gives the defaults, written at once.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Services.h"
#include "engine/render/Quality.h"

namespace sd {
class Engine;
class Fields;
}

namespace sd::settings {

struct SoundSettings {
    int master = 100, effects = 100, engine = 100;
    void describe(Fields& f);
};

struct DisplaySettings {
    bool fullscreen = false;
    int width = 0, height = 0;  // 0: what fits the display (a first launch)
    int x = 0, y = 0;           // where the window was, when width is set
    bool vsync = true;
    bool showFrameRate = false;
    bool ghosts = true;  // a level shows the ghost of its best run
    void describe(Fields& f);
};

struct GraphicsSettings {
    QualityChoice quality = QualityChoice::Auto;
    int antiAliasing = kDefaultSamples;
    void describe(Fields& f);
};

struct KeyBinding {
    std::string action;
    std::vector<std::string> keys;
    void describe(Fields& f);
};

struct ControlSettings {
    int steeringSensitivity = 100;
    int gamepadDeadZone = 15;
    std::vector<KeyBinding> bindings;  // every action, in the order of the actions' list
    void describe(Fields& f);
};

struct Settings {
    SoundSettings sound;
    DisplaySettings display;
    GraphicsSettings graphics;
    ControlSettings controls;
    void describe(Fields& f);
    // The defaults, with every action's default keys.
    static Settings defaults();
};

// One key bound to two or more actions of one group.
struct Conflict {
    std::string key;
    std::vector<std::string> actions;  // action names, in list order
};

class PlayerSettings : public EngineService {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kFrameRateObject = "Frame Rate";
    // A window moved or resized is saved once it has kept still this long (real time).
    static constexpr double kPlacementSaveDelay = 1.0;

    explicit PlayerSettings(Engine& engine);
    ~PlayerSettings() override;

    // Reads the file in `dir` (see above) and applies it; an empty dir keeps the settings in memory.
    void open(const std::filesystem::path& dir);
    const std::filesystem::path& file() const { return file_; }

    const Settings& values() const { return values_; }
    // Changes the settings: `edit` changes the record, which is then applied and saved.
    template <class Edit>
    void change(Edit&& edit) {
        edit(values_);
        applyAndSave();
    }
    void resetBindings();

    // Key bindings: the keys of an action, and setting one of its slots (slot 0 and 1 keyboard keys,
    // slot 2 a gamepad button; an empty key clears the slot).
    static constexpr int kKeySlots = 2, kSlots = 3;
    std::vector<std::string> keysOf(const std::string& action) const;
    std::string slotKey(const std::string& action, int slot) const;
    void setSlot(const std::string& action, int slot, const std::string& key);
    // Every key bound to more than one action of a group, in the order of the actions' list.
    std::vector<Conflict> conflicts() const;

    void tick(Engine& engine) override;

private:
    void apply();
    void applyAndSave();
    void save();
    void followWindow();
    void updateFrameRate();

    Engine& engine_;
    std::filesystem::path file_;
    Settings values_;
    unsigned seenDisplayRevision_ = 0;
    double placementSaveAt_ = -1;
    ObjectRef frameRate_;
    double frameRateSince_ = 0;
    int framesCounted_ = 0;
};

}  // namespace sd::settings
