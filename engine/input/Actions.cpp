#include "engine/input/Actions.h"

#include <algorithm>

namespace sd::actions {

namespace {

struct Table {
    std::vector<ActionInfo> list;
    bool sorted = true;
};

// Made on first use: definitions come from static initialisers of other files.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

Definer::Definer(std::initializer_list<ActionInfo> list) {
    Table& t = table();
    for (const ActionInfo& a : list) {
        auto same = std::find_if(t.list.begin(), t.list.end(), [&](const ActionInfo& b) { return b.name == a.name; });
        if (same != t.list.end()) *same = a;  // defined twice: the later definition stands
        else t.list.push_back(a);
    }
    t.sorted = false;
}

const std::vector<ActionInfo>& all() {
    Table& t = table();
    if (!t.sorted) {
        std::stable_sort(t.list.begin(), t.list.end(), [](const ActionInfo& a, const ActionInfo& b) {
            return a.order != b.order ? a.order < b.order : a.name < b.name;
        });
        t.sorted = true;
    }
    return t.list;
}

const ActionInfo* find(std::string_view name) {
    for (const ActionInfo& a : all())
        if (a.name == name) return &a;
    return nullptr;
}

bool isGamepadKey(std::string_view key) { return key.starts_with("Gamepad"); }

std::string keyLabel(std::string_view key) {
    struct Label {
        std::string_view key, label;
    };
    static constexpr Label kLabels[] = {
        {"Escape", "Esc"},           {"Return", "Enter"},          {"Keypad Enter", "Keypad Enter"},
        {"GamepadA", "Pad A"},       {"GamepadB", "Pad B"},        {"GamepadXButton", "Pad X"},
        {"GamepadYButton", "Pad Y"}, {"GamepadStart", "Pad Start"}, {"GamepadBack", "Pad Back"},
        {"GamepadLeftShoulder", "Pad LB"}, {"GamepadRightShoulder", "Pad RB"},
        {"GamepadLeftStick", "Pad L3"},    {"GamepadRightStick", "Pad R3"},
    };
    for (const Label& l : kLabels)
        if (l.key == key) return std::string(l.label);
    return std::string(key);
}

// The interface's own keys. The gamepad's D-pad presses the arrow keys, and its B and Back buttons
// press Escape as well as their own names.
SD_DEFINE_ACTIONS(menus,
    {kMenuUp, "Move up", kMenuGroup, 1000, {"Up"}},
    {kMenuDown, "Move down", kMenuGroup, 1001, {"Down"}},
    {kMenuLeft, "Move left / less", kMenuGroup, 1002, {"Left"}},
    {kMenuRight, "Move right / more", kMenuGroup, 1003, {"Right"}},
    {kMenuSelect, "Select", kMenuGroup, 1004, {"Return", "Keypad Enter", "GamepadA"}},
    {kMenuBack, "Back", kMenuGroup, 1005, {"Escape", "GamepadB"}});

}  // namespace sd::actions
