#pragma once
// Keyboard, gamepad and pointer state for the frame. Keys are named as SDL names them
// ("Escape", "Left", "Right", "Up", "Down", "Space", "Return", "A", "W", "F1"...). Escape is the
// device back key. The windowed runtime feeds SDL events; headless, scripts and tests press keys.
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

    bool key(std::string_view name) const;       // held
    bool keyDown(std::string_view name) const;   // went down this frame
    bool keyUp(std::string_view name) const;     // went up this frame
    bool anyKeyDown() const { return !down_.empty(); }
    // "Horizontal" (-1 left .. 1 right) and "Vertical" (-1 back .. 1 forward) from arrows/WASD and
    // the gamepad's left stick and triggers; other names from setAxis.
    float axis(std::string_view name) const;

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
    Vec2 pointer_{0, 0}, pointerDelta_{0, 0};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
};

}  // namespace sd
