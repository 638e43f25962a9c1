#pragma once
// Keyboard, gamepad and pointer state for the frame. Keys are named as SDL names them
// ("Escape", "Left", "Right", "Up", "Down", "Space", "Return", "A", "W", "F1"...). Escape is the
// device back key. The windowed runtime feeds SDL events; headless, scripts and tests press keys.
//
// Actions (engine/input/Actions.h) name what a key does; actionHeld / actionDown read an action
// through the player's bindings (setBinding), else its default keys, and read a name that is no
// action as the key of that name, so scene data may list either ("MenuSelect", "Return").
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace sd {

struct PointerEvent {
    Vec2 position{0, 0};   // design-space pixels, 0,0 bottom left
    Vec2 delta{0, 0};      // since the previous pointer event
    int button = 0;
};

class Input {
public:
    static constexpr const char* kBackKey = "Escape";
    static constexpr float kDefaultStickDeadZone = 0.15f;

    bool key(std::string_view name) const;       // held
    bool keyDown(std::string_view name) const;   // went down this frame
    bool keyUp(std::string_view name) const;     // went up this frame
    bool anyKeyDown() const { return !down_.empty(); }
    std::vector<std::string> keysHeld() const { return {held_.begin(), held_.end()}; }
    // "Horizontal" (-1 left .. 1 right) and "Vertical" (-1 back .. 1 forward) from arrows/WASD and
    // the gamepad's left stick and triggers; other names from setAxis.
    float axis(std::string_view name) const;

    // Actions: held / went down this frame, through the bindings (see above).
    bool actionHeld(std::string_view nameOrKey) const;
    bool actionDown(std::string_view nameOrKey) const;
    // The keys that stand for an action now: the player's binding, else the defaults (a name that is
    // no action stands for itself).
    std::vector<std::string> keysOf(std::string_view nameOrKey) const;
    // The player's keys for an action (an empty list unbinds it); clearBindings returns every
    // action to its defaults.
    void setBinding(std::string_view action, std::vector<std::string> keys);
    void clearBindings() { bindings_.clear(); }
    // A behaviour that acted on a key press hides it from the rest of the frame (the interface's
    // navigation and hotkeys come after the behaviours' steps): keyDown of the action's keys, or of
    // the key, reads false until the next frame. The key stays held.
    void consume(std::string_view nameOrKey);
    // The keys that went down this frame and were not consumed, in no particular order.
    std::vector<std::string> keysDown() const;

    // The gamepad sticks' dead zone (0 .. 0.9): stick values inside it read 0, the rest is rescaled to
    // start from 0 (the window's feeder applies it as it reads the sticks).
    float stickDeadZone() const { return stickDeadZone_; }
    void setStickDeadZone(float zone);
    float applyDeadZone(float value) const;

    // Pointer (mouse or touch), design space.
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    Vec2 pointerDelta() const { return pointerDelta_; }

    // Feeding side (runtime, scripts, tests).
    void pressKey(std::string_view name);
    void releaseKey(std::string_view name);
    void setAxis(std::string_view name, float value);  // e.g. gamepad sticks: "GamepadX", "GamepadY"
    void setPointer(const Vec2& pos, bool held);
    void endFrame();  // clears the went-down / went-up sets

private:
    std::unordered_set<std::string> held_, down_, up_;
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, std::vector<std::string>> bindings_;
    float stickDeadZone_ = kDefaultStickDeadZone;
    Vec2 pointer_{0, 0}, pointerDelta_{0, 0};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
};

}  // namespace sd
