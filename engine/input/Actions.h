#pragma once
// Actions: what a key does, by name ("Accelerate", "MenuBack"), so that the player can bind other
// keys to it. Each layer defines the actions it reads, with their default keys, once, in a static
// table (the engine its menu actions here, the vehicle component its driving actions, the game the
// keys of its driving HUD); Input reads an action through the player's bindings, else its defaults.
//
//   SD_DEFINE_ACTIONS(vehicleActions,
//       {"Accelerate", "Accelerate", "Driving", 10, {"Up", "W"}},
//       {"Handbrake", "Handbrake", "Driving", 50, {"Space", "GamepadA"}});
//
// `group`: actions of one group are pressed at the same moments (driving, or working a menu), so
// one key bound to two actions of a group is a conflict; a key may serve one action of each group
// (the arrow keys steer and move the menus' highlight). `order` sorts the list the player sees.
// Keys are named as Input names them: keyboard keys as SDL does ("Up", "W", "Space"), gamepad
// buttons "GamepadA", "GamepadB", "GamepadXButton", "GamepadYButton", "GamepadStart", "GamepadBack",
// "GamepadLeftShoulder", "GamepadRightShoulder", "GamepadLeftStick", "GamepadRightStick".
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

struct ActionInfo {
    std::string name;
    std::string label;  // as the settings screen shows it
    std::string group;
    int order = 0;
    std::vector<std::string> defaultKeys;
};

namespace actions {

// The engine's own: the interface's keyboard and gamepad control (engine/ui/UiNavigation.h).
inline constexpr const char* kMenuUp = "MenuUp";
inline constexpr const char* kMenuDown = "MenuDown";
inline constexpr const char* kMenuLeft = "MenuLeft";
inline constexpr const char* kMenuRight = "MenuRight";
inline constexpr const char* kMenuSelect = "MenuSelect";
inline constexpr const char* kMenuBack = "MenuBack";  // the device's back key
inline constexpr const char* kMenuGroup = "Menus";

// Every action defined, sorted by order (then name).
const std::vector<ActionInfo>& all();
const ActionInfo* find(std::string_view name);
// Whether a key name stands for a gamepad button.
bool isGamepadKey(std::string_view key);
// The name a player reads for a key: "Up" -> "Up", "GamepadA" -> "Pad A", "Escape" -> "Esc".
std::string keyLabel(std::string_view key);

struct Definer {
    Definer(std::initializer_list<ActionInfo> list);
};

}  // namespace actions

#define SD_DEFINE_ACTIONS(id, ...) static const ::sd::actions::Definer sd_actions_##id{__VA_ARGS__}

}  // namespace sd
