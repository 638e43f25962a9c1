/*
 * Rebuilds the whole line from its template on enabling and at each update, so a new binding shows
 * up without any notification.
 */
#include "game/menus/KeyHints.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/Actions.h"

namespace game {

SD_REGISTER_BEHAVIOUR(KeyHints);

std::string KeyHints::expand(const sd::Input& input, const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        // A brace that is never closed is copied like any other character.
        if (close == std::string::npos) {
            out += format[i++];
            continue;
        }
        const std::string action = format.substr(i + 1, close - i - 1);
        std::string keys;
        // An action bound only to gamepad keys ends up as "(no key)".
        for (const std::string& k : input.keysOf(action))
            if (!sd::actions::isGamepadKey(k)) keys += (keys.empty() ? "" : "/") + sd::actions::keyLabel(k);
        out += keys.empty() ? "(no key)" : keys;
        i = close + 1;
    }
    return out;
}

void KeyHints::update() {
    if (sd::Text* t = object().text()) {
        std::string s = expand(input(), format);
        // Assigns only on a difference, leaving an unchanged text untouched.
        if (t->text != s) t->text = std::move(s);
    }
}

}  // namespace game
