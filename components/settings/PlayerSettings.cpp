/*
 * Holds the player's preferences as one record and keeps the engine, the settings file and the
 * window in step with it. An edit goes through change, which alters the record, pushes all of it
 * to the engine and writes the file. Data also flows the other way: on each tick the window's mode
 * and placement are copied back into the record. Mode changes are written at once, while moves and
 * resizes wait for a deadline that save clears. Without a folder from open, everything stays in
 * memory.
 */
#include "components/settings/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "components/common/SettingsFile.h"
#include "components/vehicle/DriverSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "engine/core/TextFile.h"
#include "engine/input/Actions.h"
#include "engine/ui/UiLayout.h"

namespace sd::settings {

namespace {

constexpr NumberRule kPercent{0, 100};
constexpr NumberRule kSensitivity{50, 150};
constexpr NumberRule kDeadZone{0, 50};
// The lower bound is 0 because a size of 0 is a value of its own: what fits the display.
constexpr NumberRule kWindowSize{0, 16384};
constexpr NumberRule kWindowPosition{-65536, 65536};

// The keys of a binding split into keyboard keys and gamepad buttons, each in their order.
struct Split {
    std::vector<std::string> keyboard, pad;
};

// The key's own name decides its side, so a mixed list such as pad, keyboard, pad gives one
// keyboard key and two pad buttons, each side in its old order.
Split split(const std::vector<std::string>& keys) {
    Split s;
    for (const std::string& k : keys) (actions::isGamepadKey(k) ? s.pad : s.keyboard).push_back(k);
    return s;
}

}  // namespace

void SoundSettings::describe(Fields& f) {
    f.field("master", master, kPercent);
    f.field("effects", effects, kPercent);
    f.field("engine", engine, kPercent);
}

void DisplaySettings::describe(Fields& f) {
    f.field("fullscreen", fullscreen);
    f.field("width", width, kWindowSize);
    f.field("height", height, kWindowSize);
    f.field("x", x, kWindowPosition);
    f.field("y", y, kWindowPosition);
    f.field("vsync", vsync);
    f.field("showFrameRate", showFrameRate);
    f.field("ghosts", ghosts);
}

void KeyBinding::describe(Fields& f) {
    f.required({"action"});
    f.field("action", action);
    f.field("keys", keys);
}

void ControlSettings::describe(Fields& f) {
    f.field("steeringSensitivity", steeringSensitivity, kSensitivity);
    f.field("gamepadDeadZone", gamepadDeadZone, kDeadZone);
    f.field("bindings", bindings);
}

void GraphicsSettings::describe(Fields& f) {
    f.field("quality", quality, kQualityChoiceNames);
    f.field("antiAliasing", antiAliasing, NumberRule{-1, 8});
}

void Settings::describe(Fields& f) {
    f.field("sound", sound);
    f.field("display", display);
    f.field("graphics", graphics);
    f.field("controls", controls);
}

Settings Settings::defaults() {
    Settings s;
    // Built from the action list, so a new action gets its default keys here without further work.
    for (const ActionInfo& a : actions::all()) s.controls.bindings.push_back({a.name, a.defaultKeys});
    return s;
}

// The engine has usable settings before open is called; file_ is still empty, so nothing is
// written.
PlayerSettings::PlayerSettings(Engine& engine) : engine_(engine), values_(Settings::defaults()) { apply(); }

PlayerSettings::~PlayerSettings() {
    // A move or resize still waiting for its delay would otherwise be lost on exit. The engine's
    // log must still exist here, as a failed write is reported to it.
    if (placementSaveAt_ >= 0) save();
}

void PlayerSettings::open(const std::filesystem::path& dir) {
    // Starts afresh, so opening another folder carries nothing over from the last one.
    values_ = Settings::defaults();
    file_ = dir.empty() ? std::filesystem::path() : dir / kFileName;
    if (file_.empty()) {
        apply();
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        engine_.log().info("settings: " + file_.string() + " is new: the defaults");
        applyAndSave();
        return;
    }
    // Starting from the defaults means that a setting absent from the file keeps its default
    // value.
    Settings read = Settings::defaults();
    read.controls.bindings.clear();  // the file's own list, completed below
    const comp::SettingsReport report = comp::readSettingsFile(file_, read);
    if (!report.readable()) {
        report.log(engine_.log(), "settings", "the defaults are used");
        const std::filesystem::path kept(file_.string() + ".damaged");
        // The old file must be moved away before applyAndSave, which writes to the same path and
        // would replace it.
        std::filesystem::rename(file_, kept, ec);
        engine_.platform().tell("The settings file was damaged, so the defaults are back (the old file is " +
                                kept.filename().string() + ").");
        applyAndSave();
        return;
    }
    report.log(engine_.log(), "settings");
    // Every action gets a binding: the file's (unknown actions left out), else its defaults.
    std::vector<KeyBinding> bindings;
    // The result follows the order of the action list and not that of the file. If the file names
    // an action twice, the first entry counts. An entry with no keys is kept as it is, so an
    // action the player unbound does not get its defaults back.
    for (const ActionInfo& a : actions::all()) {
        auto it = std::find_if(read.controls.bindings.begin(), read.controls.bindings.end(),
                               [&](const KeyBinding& b) { return b.action == a.name; });
        bindings.push_back(it != read.controls.bindings.end() ? *it : KeyBinding{a.name, a.defaultKeys});
    }
    for (const KeyBinding& b : read.controls.bindings)
        if (!actions::find(b.action))
            engine_.log().warn("settings: " + file_.string() + ": no action '" + b.action + "': its binding is left out");
    read.controls.bindings = std::move(bindings);
    values_ = std::move(read);
    apply();
}

// Pushes the whole record, whatever part changed, so callers need not know which engine part an
// edit touches. Percentages become fractions on the way: a dead zone of 15 is passed as 0.15.
void PlayerSettings::apply() {
    const SoundSettings& s = values_.sound;
    engine_.audio().setVolumes(s.master / 100.0f, s.effects / 100.0f, s.engine / 100.0f);

    Input& input = engine_.input();
    // Cleared before the list is set again, so that no binding from an earlier record lingers.
    input.clearBindings();
    for (const KeyBinding& b : values_.controls.bindings) input.setBinding(b.action, b.keys);
    input.setStickDeadZone(values_.controls.gamepadDeadZone / 100.0f);
    engine_.service<vehicle::DriverSettings>().steeringSensitivity = values_.controls.steeringSensitivity / 100.0f;

    const DisplaySettings& d = values_.display;
    DisplayMode mode;
    mode.fullscreen = d.fullscreen;
    mode.width = d.width;
    mode.height = d.height;
    mode.vsync = d.vsync;
    engine_.platform().setDisplayMode(mode);
    engine_.platform().setGraphicsMode({values_.graphics.quality, values_.graphics.antiAliasing});
    // Marks our own change as seen; otherwise followWindow would take it for one made by the
    // window.
    seenDisplayRevision_ = engine_.platform().displayRevision();

    // This only hides the counter; updateFrameRate creates it or shows it again on a later tick.
    if (SceneObject* counter = frameRate_.get(); counter && !d.showFrameRate) counter->setActive(false);
}

void PlayerSettings::applyAndSave() {
    apply();
    save();
}

void PlayerSettings::save() {
    // Any save writes the window placement too, so a pending delayed save is no longer needed.
    placementSaveAt_ = -1;
    if (file_.empty()) return;
    // In the order of the record (the parts' own fields sorted by name).
    const nlohmann::json all = fieldsToJson([this](Fields& f) { values_.describe(f); });
    nlohmann::ordered_json json;
    // A new part of the record must be added to this list as well, or it is applied but never
    // written. A name here that the record does not describe makes at() throw.
    for (const char* part : {"sound", "display", "graphics", "controls"}) json[part] = all.at(part);
    std::string error;
    if (!writeTextFileAtomically(file_, json.dump(2) + "\n", error)) engine_.log().error("settings: " + error);
}

void PlayerSettings::resetBindings() {
    change([](Settings& s) { s.controls.bindings = Settings::defaults().controls.bindings; });
}

std::vector<std::string> PlayerSettings::keysOf(const std::string& action) const {
    for (const KeyBinding& b : values_.controls.bindings)
        if (b.action == action) return b.keys;
    return {};
}

// Slots 0 and 1 index the keyboard keys, and slot 2 becomes index 0 of the pad buttons. A slot
// with no key gives an empty string.
std::string PlayerSettings::slotKey(const std::string& action, int slot) const {
    const Split s = split(keysOf(action));
    const std::vector<std::string>& list = slot < kKeySlots ? s.keyboard : s.pad;
    const std::size_t i = std::size_t(slot < kKeySlots ? slot : slot - kKeySlots);
    return i < list.size() ? list[i] : std::string();
}

void PlayerSettings::setSlot(const std::string& action, int slot, const std::string& key) {
    if (slot < 0 || slot >= kSlots) return;
    auto it = std::find_if(values_.controls.bindings.begin(), values_.controls.bindings.end(),
                           [&](const KeyBinding& b) { return b.action == action; });
    if (it == values_.controls.bindings.end()) return;
    Split s = split(it->keys);
    std::vector<std::string>& list = slot < kKeySlots ? s.keyboard : s.pad;
    const std::size_t i = std::size_t(slot < kKeySlots ? slot : slot - kKeySlots);
    // Setting slot 1 of an action without keyboard keys leaves an empty slot 0, which is dropped
    // when the list is rebuilt below.
    if (list.size() <= i) list.resize(i + 1);
    list[i] = key;
    // The same key twice in one binding is once.
    std::vector<std::string> keys;
    // Slots close up, keyboard keys first: clearing slot 0 of "Up", "W" leaves "W" in slot 0.
    // Setting slot 0 to "W" gives "W" twice, which is kept once.
    for (const std::vector<std::string>* part : {&s.keyboard, &s.pad})
        for (const std::string& k : *part)
            if (!k.empty() && std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    // The iterator points into the same record that change edits, and nothing has resized the
    // bindings since it was found, so it is still valid.
    change([&](Settings&) { it->keys = std::move(keys); });
}

// Makes one pass over the bindings. The first action with a key is only remembered; the second
// opens a conflict naming both, and later ones join it. If A, B and C of one group share "W", the
// result is one entry with A, B, C.
std::vector<Conflict> PlayerSettings::conflicts() const {
    std::vector<Conflict> out;
    std::map<std::pair<std::string, std::string>, std::size_t> seen;  // (group, key) -> index in out, or npos
    std::map<std::pair<std::string, std::string>, std::string> first;  // (group, key) -> the first action
    for (const KeyBinding& b : values_.controls.bindings) {
        const ActionInfo* a = actions::find(b.action);
        if (!a) continue;
        for (const std::string& k : b.keys) {
            // The group is part of the lookup key, so two actions in different groups may share a
            // key without a conflict.
            const auto where = std::make_pair(a->group, k);
            auto f = first.find(where);
            if (f == first.end()) {
                first[where] = b.action;
                continue;
            }
            auto s = seen.find(where);
            if (s == seen.end()) {
                seen[where] = out.size();
                out.push_back({k, {f->second, b.action}});
            } else if (std::find(out[s->second].actions.begin(), out[s->second].actions.end(), b.action) ==
                       out[s->second].actions.end()) {
                out[s->second].actions.push_back(b.action);
            }
        }
    }
    return out;
}

void PlayerSettings::tick(Engine& engine) {
    // Runs before the deadline is checked, so a window still being moved pushes the save back
    // first. Moved at 10.0 and again at 10.6 seconds, it is saved at 11.6 and not at 11.0.
    followWindow();
    if (placementSaveAt_ >= 0 && engine.time().realTimeExact() >= placementSaveAt_) save();
    updateFrameRate();
}

// The window changes by itself too: F11 and Alt+Return switch fullscreen, and the player moves and
// resizes it. The settings follow, so the next launch opens it as it was left.
void PlayerSettings::followWindow() {
    Platform& p = engine_.platform();
    DisplaySettings& d = values_.display;
    if (p.displayRevision() != seenDisplayRevision_) {
        seenDisplayRevision_ = p.displayRevision();
        const DisplayMode& m = p.displayMode();
        // A new revision may bring the values already held, as when a mode is set back; then the
        // file is not written.
        if (m.fullscreen != d.fullscreen || m.vsync != d.vsync || m.width != d.width || m.height != d.height) {
            d.fullscreen = m.fullscreen;
            d.vsync = m.vsync;
            d.width = m.width;
            d.height = m.height;
            save();
        }
    }
    const WindowPlacement& w = p.windowPlacement();
    // In fullscreen the placement is not that of the windowed size, and copying it would lose the
    // size to return to.
    if (!w.known || d.fullscreen) return;
    // A window that has kept still must not renew the deadline, or the save would never come.
    if (w.x == d.x && w.y == d.y && w.width == d.width && w.height == d.height) return;
    d.x = w.x;
    d.y = w.y;
    d.width = w.width;
    d.height = w.height;
    // The windowed size asked of the window is the one it has now, so that a later change of another
    // setting does not put back an older size.
    DisplayMode m = p.displayMode();
    m.width = w.width;
    m.height = w.height;
    p.setDisplayMode(m);
    // setDisplayMode may have raised the revision; taking it over here keeps the next tick from
    // treating it as a change from outside.
    seenDisplayRevision_ = p.displayRevision();
    placementSaveAt_ = engine_.time().realTimeExact() + kPlacementSaveDelay;
}

// A small counter at the bottom of the screen, over everything: frames per second of real time,
// averaged over half a second.
void PlayerSettings::updateFrameRate() {
    if (!values_.display.showFrameRate) return;
    // The handle is empty before the first use and again if the object is destroyed; in both cases
    // the counter is built anew.
    SceneObject* counter = frameRate_.get();
    if (!counter) {
        counter = &engine_.createObject(kFrameRateObject);
        counter->setLayer(kUiOverlayLayer);
        UiRect& r = counter->addUiRect();
        r.anchor = r.pivot = {0.5f, 0.0f};
        r.offset = {0, 4};
        r.size = {120, 22};
        counter->addImage().colour = {0, 0, 0, 0.45f};
        Text& t = counter->addText();
        t.fontSize = 14;
        t.text = "-- FPS";
        // Loading another level would otherwise remove the counter with its scene.
        engine_.keepAcrossScenes(*counter);
        frameRate_ = counter->ref();
        frameRateSince_ = engine_.time().realTimeExact();
        framesCounted_ = 0;
    }
    // Undoes the hiding done in apply when the setting was switched off and on again.
    counter->setActive(true);
    ++framesCounted_;
    const double now = engine_.time().realTimeExact();
    if (now - frameRateSince_ >= 0.5) {
        // Divides by the time that really passed, which is a little over half a second: 30 frames
        // in 0.52 seconds are 57.7, shown as 58. The condition above also keeps the divisor from
        // being zero.
        const int fps = int(std::lround(framesCounted_ / (now - frameRateSince_)));
        counter->text()->text = std::to_string(fps) + " FPS";
        frameRateSince_ = now;
        framesCounted_ = 0;
    }
}

}  // namespace sd::settings
