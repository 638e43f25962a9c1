/*
 * Turns a jump in the controller's score or timer into a brief "+N" on this object's text. start()
 * takes the first reading and keeps the resting offset, colour and shadow. update() then works out
 * position, scale and alpha afresh from age_ and those kept values, so pops leave no drift behind.
 */
#include "game/level/HudPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/HudCameraScript.h"

namespace game {

SD_REGISTER_BEHAVIOUR(HudPopup);

void HudPopup::describe(sd::Fields& f) {
    f.field("watch", watch, kWatchNames);
    f.field("seconds", seconds);
    f.field("rise", rise);
    f.field("popScale", popScale);
}

float HudPopup::read() const {
    const HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud) return 0;
    return watch == Watch::Score ? float(hud->score()) : hud->mytime;
}

void HudPopup::start() {
    last_ = read();
    if (sd::UiRect* r = object().uiRect()) rest_ = r->offset;
    if (sd::Text* t = object().text()) {
        colour_ = t->colour;
        shadowAlpha_ = t->shadow.a;
        t->text.clear();
    }
}

void HudPopup::update() {
    sd::Text* t = object().text();
    if (!t) return;
    const float now = read();
    // A checkpoint adds whole seconds; the clock's own fall each frame is far below one.
    const float gained = now - last_;
    last_ = now;
    if (gained >= 1) {
        // Rounding absorbs the clock's fall in the same frame: 30 added and 0.02 lost gives 29.98,
        // shown as +30. The old amount counts only while a pop is up.
        amount_ = (age_ >= 0 ? amount_ : 0) + int(std::lround(gained));
        age_ = 0;
        t->text = "+" + std::to_string(amount_);
    }
    if (age_ < 0) return;
    age_ += time().unscaledDeltaTime();
    const float k = std::clamp(age_ / seconds, 0.0f, 1.0f);
    const float pop = std::clamp(age_ / 0.18f, 0.0f, 1.0f);  // grows in fast, then settles
    // At 0.09 s pop is 0.5, so a popScale of 1.5 gives 1 + 0.5 * 0.25 = 1.125.
    const float scale = 1 + (popScale - 1) * (1 - pop) * (1 - pop);
    transform().setLocalScale(sd::Vec3(scale, scale, 1));
    if (sd::UiRect* r = object().uiRect()) r->offset = rest_ + sd::Vec2(0, rise * k);
    // Full alpha holds until k reaches 0.6, then falls evenly to 0.
    const float fade = std::clamp((1 - k) / 0.4f, 0.0f, 1.0f);
    t->colour = {colour_.r, colour_.g, colour_.b, colour_.a * fade};
    t->shadow.a = shadowAlpha_ * fade;
    if (k >= 1) {
        age_ = -1;
        t->text.clear();
    }
}

}  // namespace game
