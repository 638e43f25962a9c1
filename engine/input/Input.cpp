#include "engine/input/Input.h"

#include <algorithm>

namespace sd {

namespace {
template <class Set>
bool has(const Set& s, std::string_view name) {
    return s.find(std::string(name)) != s.end();
}
}  // namespace

bool Input::key(std::string_view name) const { return has(held_, name); }
bool Input::keyDown(std::string_view name) const { return has(down_, name); }
bool Input::keyUp(std::string_view name) const { return has(up_, name); }

float Input::axis(std::string_view name) const {
    auto stored = [&](const char* n) {
        auto it = axes_.find(n);
        return it == axes_.end() ? 0.0f : it->second;
    };
    if (name == "Horizontal") {
        float v = float(key("Right") || key("D")) - float(key("Left") || key("A")) + stored("GamepadX");
        return std::clamp(v, -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        float v = float(key("Up") || key("W")) - float(key("Down") || key("S")) + stored("GamepadY") +
                  stored("GamepadAccel") - stored("GamepadBrake");
        return std::clamp(v, -1.0f, 1.0f);
    }
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::pressKey(std::string_view name) {
    std::string n(name);
    if (held_.insert(n).second) down_.insert(n);
}

void Input::releaseKey(std::string_view name) {
    std::string n(name);
    if (held_.erase(n)) up_.insert(n);
}

void Input::setAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::setPointer(const Vec2& pos, bool held) {
    pointerDelta_ = pos - pointer_;
    pointer_ = pos;
    if (held && !pointerHeld_) pointerDown_ = true;
    if (!held && pointerHeld_) pointerUp_ = true;
    pointerHeld_ = held;
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
    pointerDown_ = pointerUp_ = false;
    pointerDelta_ = Vec2(0);
}

}  // namespace sd
