/*
 * Holds the key, axis and pointer state that a feeder writes and game code reads. Presses and
 * releases update the held set and record the change in the down or up set, which endFrame
 * empties, so it has to run after the frame's last reader. Action queries turn a name into keys
 * through keysOf and then ask those same sets, so rebinding leaves the stored state alone.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Actions.h"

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
    // Two keys for one direction count once and opposite keys cancel. Right held with the stick at
    // -0.25 gives 0.75, while Right with the stick at 0.5 is clamped to 1.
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

std::vector<std::string> Input::keysOf(std::string_view name) const {
    // An empty binding is still a binding: it is returned as it is, so an unbound action does not
    // fall back to its defaults.
    if (auto it = bindings_.find(std::string(name)); it != bindings_.end()) return it->second;
    if (const ActionInfo* a = actions::find(name)) return a->defaultKeys;
    return {std::string(name)};
}

bool Input::actionHeld(std::string_view name) const {
    for (const std::string& k : keysOf(name))
        if (key(k)) return true;
    return false;
}

bool Input::actionDown(std::string_view name) const {
    for (const std::string& k : keysOf(name))
        if (keyDown(k)) return true;
    return false;
}

void Input::setBinding(std::string_view action, std::vector<std::string> keys) { bindings_[std::string(action)] = std::move(keys); }

void Input::consume(std::string_view name) {
    for (const std::string& k : keysOf(name)) down_.erase(k);
}

std::vector<std::string> Input::keysDown() const { return {down_.begin(), down_.end()}; }

void Input::setStickDeadZone(float zone) { stickDeadZone_ = std::clamp(zone, 0.0f, 0.9f); }

float Input::applyDeadZone(float v) const {
    v = std::clamp(v, -1.0f, 1.0f);
    // With a zone of 0.15, a push of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The setter's limit
    // of 0.9 keeps the divisor above zero.
    if (std::abs(v) < stickDeadZone_) return 0;
    // Rescaled past the dead zone, so that small pushes still start from 0 and the edge is full.
    return std::copysign((std::abs(v) - stickDeadZone_) / (1 - stickDeadZone_), v);
}

void Input::pressKey(std::string_view name) {
    std::string n(name);
    // Pressing a key that is already held adds no second down, even after consume has hidden the
    // first.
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
    // Both edges compare against the previous state, so pointerHeld_ is assigned last.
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
