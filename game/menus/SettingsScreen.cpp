/*
 * Runs the settings screen from a table of value rows and the engine's list of input actions.
 * Waking clones a template row for each entry and stores its id in the row's buttons, so a press
 * arrives with the id of what to change. Value presses go through stepRow into the player
 * settings; key slot presses arm a capture, which update completes with the next key that goes
 * down. The refresh step then copies the settings back into texts, bars and colours, so the
 * widgets hold no values of their own. Rows are found again by the names given while building.
 */
#include "game/menus/SettingsScreen.h"

#include <algorithm>

#include "components/settings/PlayerSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/input/Actions.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiNavigation.h"
#include "game/menus/ShowHide.h"

namespace game {

SD_REGISTER_BEHAVIOUR(SettingsScreen);

namespace {

using sd::settings::Settings;

// The values index `pages` and `tabs`, so their order must match those lists. DrivingKeys and
// MenuKeys must stay adjacent and last in step with kKeyGroups, because buildRows adds the group
// index to DrivingKeys.
enum Page { Sound, Display, Controls, DrivingKeys, MenuKeys };
const char* const kKeyGroups[] = {"Driving", sd::actions::kMenuGroup};  // DrivingKeys, MenuKeys

constexpr sd::Colour kRowColour{0.16f, 0.19f, 0.27f, 1};
constexpr sd::Colour kTabColour{0.16f, 0.19f, 0.27f, 1};
constexpr sd::Colour kTabChosen{0.2f, 0.45f, 0.85f, 1};
constexpr sd::Colour kSlotColour{0.22f, 0.26f, 0.36f, 1};
constexpr sd::Colour kSlotConflict{0.72f, 0.18f, 0.16f, 1};
constexpr sd::Colour kSlotWaiting{0.85f, 0.6f, 0.1f, 1};

std::string percent(int v) { return std::to_string(v) + "%"; }
// Integer division first drops the value to a multiple of `step`, so results stay on the grid: 47
// with step 10 becomes (4 + 1) * 10 = 50 going up. The clamp holds the ends, so 100 stepped up
// stays 100.
int stepped(int v, int by, int step, int lo, int hi) { return std::clamp((v / step + by) * step, lo, hi); }
std::string onOff(bool on) { return on ? "On" : "Off"; }

// The value rows, page by page, in the order shown.
const std::vector<SettingsScreen::Row>& rowTable() {
    using S = Settings;
    using Screen = SettingsScreen;
    // Each entry gives id, label, page, shown text, bar fill and step function. A fill of 0 to 1
    // draws a bar, and -1 marks a choice without one. The table is built once and not changed
    // afterwards, so the pointers findRow returns stay valid.
    static const std::vector<SettingsScreen::Row> rows = {
        {"masterVolume", "Master volume", Sound,
         [](const S& s, const Screen&) { return percent(s.sound.master); }, [](const S& s) { return s.sound.master / 100.0f; },
         [](S& s, const Screen&, int by, bool) { s.sound.master = stepped(s.sound.master, by, 10, 0, 100); }},
        {"effectsVolume", "Effects volume", Sound,
         [](const S& s, const Screen&) { return percent(s.sound.effects); }, [](const S& s) { return s.sound.effects / 100.0f; },
         [](S& s, const Screen&, int by, bool) { s.sound.effects = stepped(s.sound.effects, by, 10, 0, 100); }},
        {"engineVolume", "Engine volume", Sound,
         [](const S& s, const Screen&) { return percent(s.sound.engine); }, [](const S& s) { return s.sound.engine / 100.0f; },
         [](S& s, const Screen&, int by, bool) { s.sound.engine = stepped(s.sound.engine, by, 10, 0, 100); }},

        {"windowMode", "Window mode", Display,
         [](const S& s, const Screen&) { return std::string(s.display.fullscreen ? "Fullscreen" : "Windowed"); },
         [](const S&) { return -1.0f; }, [](S& s, const Screen&, int, bool) { s.display.fullscreen = !s.display.fullscreen; }},
        {"windowSize", "Window size", Display,
         [](const S& s, const Screen&) {
             if (s.display.fullscreen) return std::string("Desktop");
             if (s.display.width <= 0) return std::string("Fit the screen");
             return std::to_string(s.display.width) + " x " + std::to_string(s.display.height);
         },
         [](const S&) { return -1.0f; },
         [](S& s, const Screen& screen, int by, bool wrap) {
             // Fullscreen uses the desktop's size, so the stored window size is kept untouched for
             // the return to windowed mode.
             if (s.display.fullscreen) return;
             const auto sizes = screen.windowSizes(s);
             if (sizes.empty()) return;
             // windowSizes includes any positive stored width, so the search misses only for "Fit
             // the screen". The first step from there picks the first size in the list, whatever
             // the direction.
             auto at = std::find(sizes.begin(), sizes.end(), std::make_pair(s.display.width, s.display.height));
             int i = at == sizes.end() ? 0 : int(at - sizes.begin()) + by;
             const int n = int(sizes.size());
             // In C++ the remainder of a negative number is negative, hence the added n: with n =
             // 5, an index of 5 wraps to 0 and -1 wraps to 4. Without wrap the index stops at
             // either end.
             i = wrap ? (i % n + n) % n : std::clamp(i, 0, n - 1);
             s.display.width = sizes[std::size_t(i)].first;
             s.display.height = sizes[std::size_t(i)].second;
         }},
        {"vsync", "Vsync", Display, [](const S& s, const Screen&) { return onOff(s.display.vsync); },
         [](const S&) { return -1.0f; }, [](S& s, const Screen&, int, bool) { s.display.vsync = !s.display.vsync; }},
        {"showFrameRate", "Show frame rate", Display, [](const S& s, const Screen&) { return onOff(s.display.showFrameRate); },
         [](const S&) { return -1.0f; }, [](S& s, const Screen&, int, bool) { s.display.showFrameRate = !s.display.showFrameRate; }},
        {"ghosts", "Ghost car", Display, [](const S& s, const Screen&) { return onOff(s.display.ghosts); },
         [](const S&) { return -1.0f; }, [](S& s, const Screen&, int, bool) { s.display.ghosts = !s.display.ghosts; }},
        {"quality", "Quality", Display,
         [](const S& s, const Screen&) {
             static const char* const kShown[] = {"Auto", "Low", "Medium", "High"};
             return std::string(kShown[std::clamp(int(s.graphics.quality), 0, 3)]);
         },
         [](const S&) { return -1.0f; },
         [](S& s, const Screen&, int by, bool wrap) {
             // Must equal the number of names in kShown above; stepping on from High, index 3,
             // wraps to Auto, index 0.
             const int n = 4;
             const int i = int(s.graphics.quality) + by;
             s.graphics.quality = sd::QualityChoice(wrap ? (i % n + n) % n : std::clamp(i, 0, n - 1));
         }},
        {"antiAliasing", "Anti-aliasing", Display,
         [](const S& s, const Screen&) {
             if (s.graphics.antiAliasing < 0) return std::string("Auto");
             return s.graphics.antiAliasing >= 2 ? std::to_string(s.graphics.antiAliasing) + "x" : std::string("Off");
         },
         [](const S&) { return -1.0f; },
         [](S& s, const Screen&, int by, bool wrap) {
             // Kept in ascending order with the automatic value first, since the search below
             // stops at the first entry that is not smaller than the setting.
             static const int kSteps[] = {sd::kAutoSamples, 0, 2, 4, 8};
             // A value between two steps starts from the higher one: 3 lands on the entry 4, so
             // one step up gives 8. A value above 8 starts from the last entry.
             int i = 0;
             while (i < 4 && kSteps[i] < s.graphics.antiAliasing) ++i;
             i += by;
             i = wrap ? (i % 5 + 5) % 5 : std::clamp(i, 0, 4);
             s.graphics.antiAliasing = kSteps[i];
         }},

        {"steeringSensitivity", "Steering sensitivity", Controls,
         [](const S& s, const Screen&) { return percent(s.controls.steeringSensitivity); },
         [](const S& s) { return (s.controls.steeringSensitivity - 50) / 100.0f; },
         [](S& s, const Screen&, int by, bool) {
             // The limits 50 and 150 pair with the fill above, which subtracts 50 and divides by
             // 100, so 100% draws a half-full bar. Change them together.
             s.controls.steeringSensitivity = stepped(s.controls.steeringSensitivity, by, 10, 50, 150);
         }},
        {"gamepadDeadZone", "Gamepad dead zone", Controls,
         [](const S& s, const Screen&) { return percent(s.controls.gamepadDeadZone); },
         [](const S& s) { return s.controls.gamepadDeadZone / 50.0f; },
         [](S& s, const Screen&, int by, bool) { s.controls.gamepadDeadZone = stepped(s.controls.gamepadDeadZone, by, 5, 0, 50); }},
    };
    return rows;
}

// Returns null for an unknown id; stepRow logs that case and refresh skips the row.
const SettingsScreen::Row* findRow(const std::string& id) {
    for (const SettingsScreen::Row& r : rowTable())
        if (r.id == id) return &r;
    return nullptr;
}

// Looks at direct children only and returns the first with exactly this name. Once buildRows has
// renamed a part, it must be looked up by its new name.
sd::SceneObject* child(sd::SceneObject& o, std::string_view name) {
    for (const sd::ObjectRef& c : o.children())
        if (sd::SceneObject* obj = c.get(); obj && obj->name() == name) return obj;
    return nullptr;
}

// Accepts a null object or one without text, and writes only on a difference, since refresh runs
// on every open frame outside a capture.
void setText(sd::SceneObject* o, const std::string& s) {
    if (o && o->text() && o->text()->text != s) o->text()->text = s;
}

void setColour(sd::SceneObject* o, const sd::Colour& c) {
    if (o && o->image()) o->image()->colour = c;
}

// Points each of the object's button bindings (its own and its children's) at `arg`.
void bindArg(sd::SceneObject& o, const std::string& arg) {
    // The argument is what the bound handler receives as its string. buildRows calls this once for
    // the row and again for each part that has a button.
    if (sd::Button* b = o.button())
        for (sd::MethodBinding& mb : b->onClick) {
            mb.arg = arg;
            mb.hasArg = true;
        }
}

// Indexed by slot number and used twice: to find the parts in the template and, as the end of
// their new names, to find them again in refresh. It needs an entry for every slot below kSlots.
const char* const kSlotNames[] = {"Key 1", "Key 2", "Pad"};

}  // namespace

void SettingsScreen::describe(sd::Fields& f) {
    f.field("panel", panel);
    f.field("frame", frame);
    f.field("topMargin", topMargin);
    f.field("tabs", tabs);
    f.field("pages", pages);
    f.field("rowTemplate", rowTemplate);
    f.field("keyRowTemplate", keyRowTemplate);
    f.field("resetKeys", resetKeys);
    f.field("status", status);
    f.field("hideWhileOpen", hideWhileOpen);
    f.field("click", click);
}

void SettingsScreen::methods(sd::Methods<SettingsScreen>& m) {
    m.add("Open", &SettingsScreen::Open);
    m.add("Close", &SettingsScreen::Close);
    m.add("ShowPage", &SettingsScreen::ShowPage);
    m.add("Less", &SettingsScreen::Less);
    m.add("More", &SettingsScreen::More);
    m.add("Step", &SettingsScreen::Step);
    m.add("Capture", &SettingsScreen::Capture);
    m.add("ResetKeys", &SettingsScreen::ResetKeys);
}

sd::settings::PlayerSettings& SettingsScreen::settings() const { return services().get<sd::settings::PlayerSettings>(); }

// The rows are built once here; buildRows appends to its lists, so a second call would add
// duplicate rows.
void SettingsScreen::wake() {
    buildRows();
    hide(panel);
}

// The panel's own active flag is the open state, so there is no second flag to keep in step.
bool SettingsScreen::isOpen() const {
    const sd::SceneObject* p = panel.get();
    return p && p->activeSelf();
}

// Gives the same "action slot" form that Capture accepts, or an empty string when no slot is
// waiting.
std::string SettingsScreen::capturing() const {
    return captureAction_.empty() ? std::string() : captureAction_ + " " + std::to_string(captureSlot_);
}

void SettingsScreen::buildRows() {
    // Rows go downwards by a fixed pitch: index 0 keeps the template's place and index 2 sits two
    // pitches lower. The copy is activated explicitly, so the template itself can be left
    // inactive.
    auto place = [&](sd::SceneObject& row, int index, float pitch) {
        if (sd::UiRect* r = row.uiRect()) r->offset.y -= float(index) * pitch;  // below the template's place
        row.setActive(true);
    };
    if (sd::SceneObject* tmpl = rowTemplate.get()) {
        // One counter for each page, so every page starts again at the template's place.
        int index[kPages] = {};
        for (const Row& r : rowTable()) {
            sd::SceneObject* page = r.page < int(pages.size()) ? pages[std::size_t(r.page)].get() : nullptr;
            if (!page) continue;
            sd::SceneObject& row = objects().instantiate(*tmpl, page);
            row.setName("Settings " + r.label);
            bindArg(row, r.id);
            for (const char* part : {"Less", "More"})
                if (sd::SceneObject* c = child(row, part)) {
                    bindArg(*c, r.id);
                    c->setName("Settings " + r.label + " " + part);
                }
            setText(child(row, "Label"), r.label);
            // refresh finds the value text by this exact name, so the two must change together.
            if (sd::SceneObject* v = child(row, "Value")) v->setName("Settings " + r.label + " Value");
            place(row, index[r.page]++, kRowPitch);
            rows_.push_back({r.id, row.ref()});
        }
    }
    if (sd::SceneObject* tmpl = keyRowTemplate.get()) {
        int index[2] = {};
        for (const sd::ActionInfo& a : sd::actions::all()) {
            const int group = a.group == kKeyGroups[0] ? 0 : a.group == kKeyGroups[1] ? 1 : -1;
            // For an action in neither group this would be Controls, the page before DrivingKeys,
            // which is why the group is tested before the page is used.
            const int pageNo = DrivingKeys + group;
            sd::SceneObject* page = group >= 0 && pageNo < int(pages.size()) ? pages[std::size_t(pageNo)].get() : nullptr;
            if (!page) continue;
            sd::SceneObject& row = objects().instantiate(*tmpl, page);
            row.setName("Settings " + a.label);
            setText(child(row, "Label"), a.label);
            for (int slot = 0; slot < sd::settings::PlayerSettings::kSlots; ++slot)
                if (sd::SceneObject* c = child(row, kSlotNames[slot])) {
                    // The action name, a space and the slot number: Capture splits this at the
                    // last space.
                    bindArg(*c, a.name + " " + std::to_string(slot));
                    c->setName("Settings " + a.label + " " + kSlotNames[slot]);
                }
            place(row, index[group]++, kKeyRowPitch);
            keyRows_.push_back({a.name, row.ref()});
        }
    }
}

void SettingsScreen::playClick() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

void SettingsScreen::Open() {
    playClick();
    for (const sd::ObjectRef& o : hideWhileOpen) hide(o);
    // Cancels a restore still pending from a recent Close; otherwise update would show the hidden
    // objects again over the open panel.
    returning_ = false;
    show(panel);
    fitHeight();
    // Reopens on the page last shown, and fills in the current values through refresh.
    ShowPage(page_);
}

void SettingsScreen::fitHeight() {
    // The canvas height less the top margin, but at least 200: a 720 canvas with a margin of 60
    // gives 660, and a 240 canvas gives 200.
    const float height = std::max(sd::uiCanvasSize(platform().screenWidth(), platform().screenHeight()).y - topMargin, 200.0f);
    for (const sd::ObjectRef& o : {panel, frame})
        if (sd::SceneObject* obj = o.get(); obj && obj->uiRect() && obj->uiRect()->size.y != height) obj->uiRect()->size.y = height;
}

void SettingsScreen::Close() {
    // Without this a Close on a closed screen would click and start a restore.
    if (!isOpen()) return;
    playClick();
    captureAction_.clear();
    captureSlot_ = -1;
    hide(panel);
    // A menu that tests the Back action as held, as MainMenu does, would otherwise react to the
    // same press that closed this screen.
    returning_ = true;  // update() shows `hideWhileOpen` again once the back key is let go
}

void SettingsScreen::ShowPage(int page) {
    // An index out of range is pulled to the nearest page. Changing page also drops a waiting
    // capture, whose slot may no longer be visible.
    page_ = std::clamp(page, 0, kPages - 1);
    captureAction_.clear();
    captureSlot_ = -1;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (sd::SceneObject* p = pages[i].get()) p->setActive(int(i) == page_);
    for (std::size_t i = 0; i < tabs.size(); ++i) setColour(tabs[i].get(), int(i) == page_ ? kTabChosen : kTabColour);
    if (sd::SceneObject* r = resetKeys.get()) r->setActive(page_ == DrivingKeys || page_ == MenuKeys);
    refresh();
}

void SettingsScreen::stepRow(const std::string& id, int by, bool wrap) {
    const Row* row = findRow(id);
    if (!row) {
        log().warn("settings: no row '" + id + "'");
        return;
    }
    // The row's function edits the settings inside the change call. Toggle rows ignore `by`, so
    // Less and More both flip them.
    settings().change([&](Settings& s) { row->step(s, *this, by, wrap); });
    playClick();  // heard at the new volumes
    refresh();
}

// Less and More stop at the ends of a list, while Step wraps, so one button can cycle through all
// choices. Volume and other level rows ignore the wrap and stop at their limits.
void SettingsScreen::Less(const std::string& row) { stepRow(row, -1, false); }
void SettingsScreen::More(const std::string& row) { stepRow(row, 1, false); }
void SettingsScreen::Step(const std::string& row) { stepRow(row, 1, true); }

void SettingsScreen::Capture(const std::string& slot) {
    // The last space is the separator, so an action name may contain spaces itself.
    const auto space = slot.rfind(' ');
    int n = -1;
    // All checks come before any change, so a bad argument leaves a capture already in progress as
    // it was.
    if (space == std::string::npos || !sd::parseIntArg(slot.substr(space + 1), n) || n < 0 ||
        n >= sd::settings::PlayerSettings::kSlots || !sd::actions::find(slot.substr(0, space))) {
        log().warn("settings: no key slot '" + slot + "'");
        return;
    }
    playClick();
    // Only arms the capture, replacing any earlier one; update hands over to takeKey on later
    // frames.
    captureAction_ = slot.substr(0, space);
    captureSlot_ = n;
    refresh();
}

void SettingsScreen::ResetKeys() {
    playClick();
    captureAction_.clear();
    captureSlot_ = -1;
    settings().resetBindings();
    refresh();
}

std::vector<std::pair<int, int>> SettingsScreen::windowSizes(const Settings& s) const {
    // Listed in ascending order, so the filtered result needs sorting only when the player's own
    // size is added.
    static constexpr std::pair<int, int> kSizes[] = {{800, 480},   {1024, 600},  {1280, 720},  {1280, 800},
                                                     {1366, 768},  {1600, 900},  {1920, 1080}, {2560, 1440},
                                                     {3840, 2160}};
    // A usable width of 0 or less switches the filter off and offers every size. With 1366 x 768
    // usable, 1280 x 800 drops out for its height and 1366 x 768 stays.
    const int usableW = platform().usableWidth(), usableH = platform().usableHeight();
    std::vector<std::pair<int, int>> out;
    for (auto size : kSizes)
        if (usableW <= 0 || (size.first <= usableW && size.second <= usableH)) out.push_back(size);
    // The current size is offered even if it is not a listed one, so stepping can start from it.
    // Pairs sort by width, then height.
    const std::pair<int, int> own{s.display.width, s.display.height};
    if (own.first > 0 && std::find(out.begin(), out.end(), own) == out.end()) {
        out.push_back(own);
        std::sort(out.begin(), out.end());
    }
    return out;
}

// The slot waiting for a key takes the first key that went down this frame (a gamepad button goes to
// the pad slot, a key to a key slot: the one clicked, or the first); nothing else sees that key.
void SettingsScreen::takeKey() {
    sd::Input& in = input();
    const std::vector<std::string> down = in.keysDown();
    // No key yet: the slot goes on waiting.
    if (down.empty()) return;
    // All the keys are consumed before any is judged, so the one that cancels or clears does not
    // act elsewhere too.
    for (const std::string& k : down) in.consume(k);
    const auto has = [&](const char* k) { return std::find(down.begin(), down.end(), k) != down.end(); };
    // Copied out because the capture ends here on every path below, and the refresh calls must no
    // longer see it as waiting.
    std::string action = captureAction_;
    int slot = captureSlot_;
    captureAction_.clear();
    captureSlot_ = -1;
    if (has(sd::Input::kBackKey)) {  // cancels (the gamepad's B and Back press it too)
        refresh();
        return;
    }
    // Delete empties the slot, so it cannot itself be bound through this screen. The back key is
    // tested first and wins if both go down together.
    if (has("Delete")) {
        settings().setSlot(action, slot, "");
        refresh();
        return;
    }
    std::vector<std::string> keys = down;
    std::sort(keys.begin(), keys.end());  // several keys in one frame: the same pick every time
    std::string key;
    for (const std::string& k : keys)
        if (sd::actions::isGamepadKey(k) == (slot >= sd::settings::PlayerSettings::kKeySlots)) {
            key = k;
            break;
        }
    // No key of the slot's own kind went down, so the slot follows the key: a pad button goes to
    // the first pad slot, a keyboard key to slot 0.
    if (key.empty()) {
        key = keys.front();
        slot = sd::actions::isGamepadKey(key) ? sd::settings::PlayerSettings::kKeySlots : 0;
    }
    settings().setSlot(action, slot, key);
    playClick();
    refresh();
}

void SettingsScreen::update() {
    // Comes before the open test because Close has already hidden the panel by the time this
    // restore is due.
    if (returning_ && !input().actionHeld(sd::actions::kMenuBack)) {
        returning_ = false;
        for (const sd::ObjectRef& o : hideWhileOpen) show(o);
    }
    if (!isOpen()) return;
    fitHeight();  // the window may have changed shape
    // While a slot waits, the keys belong to it, so the row stepping below is skipped. takeKey
    // refreshes by itself when it takes something.
    if (!captureAction_.empty()) {
        takeKey();
        return;
    }
    // The menus' Left and Right step the highlighted value row, instead of moving the highlight.
    const auto* keys = services().find<sd::UiKeyNavigator>();
    // The navigator is optional: without it no row counts as highlighted and the arrows change
    // nothing here.
    const sd::SceneObject* focus = keys ? keys->focused() : nullptr;
    for (const Made& r : rows_) {
        if (!focus || r.object.get() != focus) continue;
        for (auto [action, by] : {std::pair{sd::actions::kMenuLeft, -1}, std::pair{sd::actions::kMenuRight, 1}})
            if (input().actionDown(action)) {
                input().consume(action);
                stepRow(r.id, by, false);
            }
    }
    refresh();  // the window's own changes (F11, a resize) show at once
}

void SettingsScreen::refresh() {
    sd::settings::PlayerSettings& ps = settings();
    const Settings& s = ps.values();
    for (const Made& m : rows_) {
        sd::SceneObject* row = m.object.get();
        const Row* r = findRow(m.id);
        if (!row || !r) continue;
        setText(child(*row, "Settings " + r->label + " Value"), r->text(s, *this));
        // A level (a volume, a sensitivity) shows as a bar filled to it; a choice has none.
        const float fill = r->fill(s);
        // Active flags are set only when they differ, and a negative fill hides both track and
        // bar.
        if (sd::SceneObject* track = child(*row, "Track"); track && track->activeSelf() != (fill >= 0)) track->setActive(fill >= 0);
        if (sd::SceneObject* bar = child(*row, "Bar")) {
            if (bar->activeSelf() != (fill >= 0)) bar->setActive(fill >= 0);
            // The bar is scaled along x by the fill, held to 0 to 1 in case a stored value lies
            // outside its row's range.
            const sd::Vec3 scale(std::clamp(fill, 0.0f, 1.0f), 1, 1);
            if (fill >= 0 && bar->transform().localScale() != scale) bar->transform().setLocalScale(scale);
        }
    }
    // Fetched once for the whole pass and used both for the slot colours and for the status line.
    const std::vector<sd::settings::Conflict> conflicts = ps.conflicts();
    // True only if this action is among those sharing this key, so other slots of the same action
    // keep their normal colour.
    auto conflicted = [&](const std::string& action, const std::string& key) {
        for (const sd::settings::Conflict& c : conflicts)
            if (c.key == key && std::find(c.actions.begin(), c.actions.end(), action) != c.actions.end()) return true;
        return false;
    };
    for (const Made& m : keyRows_) {
        sd::SceneObject* row = m.object.get();
        const sd::ActionInfo* a = sd::actions::find(m.id);
        if (!row || !a) continue;
        for (int slot = 0; slot < sd::settings::PlayerSettings::kSlots; ++slot) {
            sd::SceneObject* c = child(*row, "Settings " + a->label + " " + kSlotNames[slot]);
            if (!c || !c->button()) continue;
            const std::string key = ps.slotKey(m.id, slot);
            const bool waiting = captureAction_ == m.id && captureSlot_ == slot;
            const std::string label = waiting ? "Press a key..." : key.empty() ? "-" : sd::actions::keyLabel(key);
            // A slot shows its label through its own text if it has one, otherwise through the
            // button's label.
            if (c->text()) setText(c, label);
            else if (c->button()->label != label) c->button()->label = label;
            // Waiting takes precedence over a conflict, and an empty slot is not checked for one.
            setColour(c, waiting ? kSlotWaiting : !key.empty() && conflicted(m.id, key) ? kSlotConflict : kSlotColour);
        }
    }
    // One line is chosen in order of urgency: the waiting capture, then a key conflict on the key
    // pages, then the hint for the page.
    std::string line;
    if (!captureAction_.empty()) {
        const sd::ActionInfo* a = sd::actions::find(captureAction_);
        line = "Press a key or gamepad button for " + (a ? a->label : captureAction_) + "   (Esc cancels, Delete clears)";
    } else if (!conflicts.empty() && (page_ == DrivingKeys || page_ == MenuKeys)) {
        const sd::settings::Conflict& c = conflicts.front();
        line = sd::actions::keyLabel(c.key) + " is bound to ";
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            const sd::ActionInfo* a = sd::actions::find(c.actions[i]);
            // Three actions read "A, B and C": nothing before the first, a comma before the second
            // and "and" before the last.
            line += (i == 0 ? "" : i + 1 == c.actions.size() ? " and " : ", ") + (a ? a->label : c.actions[i]);
        }
        // Only the first conflict is spelled out; with three in total the line ends in "(+2
        // more)".
        if (conflicts.size() > 1) line += "  (+" + std::to_string(conflicts.size() - 1) + " more)";
    } else if (page_ == DrivingKeys || page_ == MenuKeys) {
        line = "Click a key to change it: two keys and a gamepad button for each action";
    } else {
        line = "Left and Right change the highlighted value; every change is saved at once";
    }
    if (sd::Text* t = status.get(); t && t->text != line) t->text = line;
}

}  // namespace game
