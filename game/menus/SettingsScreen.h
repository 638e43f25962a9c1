#pragma once
// The settings screen, opened from the main menu and from the pause menus of a level and of free
// roam (content/scenes/prefabs/settings_screen.json, one instance a scene): the player's machine
// preferences (components/settings/PlayerSettings.h), on five pages behind tabs:
//
//   Sound          master, effects and engine volume
//   Display        window mode, window size, vsync, the frame-rate counter, the ghost car (the look's quality
//                  preset and anti-aliasing join this page with the renderer's options)
//   Controls       steering sensitivity, gamepad dead zone
//   Driving keys   the keys of every driving action: two keyboard keys and a gamepad button each
//   Menu keys      the same for the menus' actions
//
// Every change applies at once and is saved. A value row steps with its arrows (the mouse), with the
// menus' Left and Right actions while it has the keyboard highlight, or forward with a click (a
// choice wraps round). A key slot, clicked, waits for the next key or gamepad button and binds it to
// its action (Escape cancels, Delete clears the slot); a key bound to two actions of one group is
// shown in red on both, and named on the status line. "Reset keys" puts back the default keys.
//
// Rows are made from the templates `rowTemplate` and `keyRowTemplate`, one per setting or action,
// named "Settings <label>" (a key row's slots "Settings <label> Key 1", "... Key 2", "... Pad"; a
// value row's value text "Settings <label> Value"). The objects in `hideWhileOpen` (the menu the
// screen was opened from, or whatever in the scene must not see its keys meanwhile) are hidden while
// it is open and shown again once it has closed and the back key is let go.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace sd::settings {
class PlayerSettings;
struct Settings;
}

namespace game {

class SettingsScreen : public sd::Behaviour {
    SD_BEHAVIOUR(SettingsScreen)
public:
    static constexpr int kPages = 5;
    static constexpr float kRowPitch = 42;   // design pixels from one row to the next
    static constexpr float kKeyRowPitch = 28;

    sd::ObjectRef panel;  // the backdrop, as wide as any window
    sd::ObjectRef frame;  // the screen's column of controls, 800 design pixels wide
    // Design pixels left free at the top of the screen (the ad banner's strip, which the game never
    // covers): the panel and the frame fill the window's height below it.
    float topMargin = 50;
    std::vector<sd::ObjectRef> tabs;
    std::vector<sd::ObjectRef> pages;
    sd::ObjectRef rowTemplate;
    sd::ObjectRef keyRowTemplate;
    sd::ObjectRef resetKeys;
    sd::TextRef status;
    std::vector<sd::ObjectRef> hideWhileOpen;
    sd::AudioClip click;

    void describe(sd::Fields& f) override;
    void wake() override;
    void update() override;

    // Buttons.
    void Open();
    void Close();
    void ShowPage(int page);
    void Less(const std::string& row);
    void More(const std::string& row);
    void Step(const std::string& row);       // a click on the row: forward, a choice wrapping round
    void Capture(const std::string& slot);   // "ACTION SLOT": waits for a key for that slot
    void ResetKeys();

    bool isOpen() const;
    int page() const { return page_; }
    // The slot waiting for a key ("" when none), as "ACTION SLOT".
    std::string capturing() const;

    static void methods(sd::Methods<SettingsScreen>& m);

    // A value row: what it shows and how it steps.
    struct Row {
        std::string id;     // "masterVolume": the handlers' argument
        std::string label;  // "Master volume"
        int page;
        // The value's text, and a bar's fill 0..1 (below 0: no bar).
        std::string (*text)(const sd::settings::Settings&, const SettingsScreen&);
        float (*fill)(const sd::settings::Settings&);
        // Steps the value by `by` (-1, 1); `wrap` for a click, which goes round a choice.
        void (*step)(sd::settings::Settings&, const SettingsScreen&, int by, bool wrap);
    };
    // Window sizes the player can pick: the common sizes that fit the display (all of them when
    // the display is unknown), and the window's own size when it is none of them.
    std::vector<std::pair<int, int>> windowSizes(const sd::settings::Settings& s) const;

private:
    sd::settings::PlayerSettings& settings() const;
    void buildRows();
    void refresh();
    void stepRow(const std::string& row, int by, bool wrap);
    void takeKey();
    void fitHeight();
    void playClick();

    struct Made {
        std::string id;
        sd::ObjectRef object;
    };
    std::vector<Made> rows_;     // value rows, by id
    std::vector<Made> keyRows_;  // key rows, by action
    int page_ = 0;
    std::string captureAction_;
    int captureSlot_ = -1;
    bool returning_ = false;  // closed; `hideWhileOpen` waits for the back key to be let go
};

}  // namespace game
