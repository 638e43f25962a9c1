/*
 * Waits for the HUD to report the finish, then opens the band once and leaves it open. `age_` is
 * the whole state: negative while waiting, then the seconds since opening.
 */
#include "game/level/FinishBanner.h"

#include <algorithm>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/HudCameraScript.h"
#include "game/level/TimerText.h"

namespace game {

SD_REGISTER_BEHAVIOUR(FinishBanner);

void FinishBanner::describe(sd::Fields& f) {
    f.field("banner", banner);
    f.field("timeText", timeText);
    f.field("openSeconds", openSeconds);
}

void FinishBanner::update() {
    sd::SceneObject* band = banner.get();
    const HudCameraScript* hud = HudCameraScript::instance.get();
    if (!band || !hud) return;
    if (age_ < 0) {
        if (!hud->hasFinished()) return;
        age_ = 0;
        band->setActive(true);
        // Written once, on the opening frame, because the HUD's clock runs on afterwards; a clock
        // just below zero reads as 0.
        if (sd::Text* t = timeText.get()) t->text = "TIME LEFT " + timerText(std::max(hud->mytime, 0.0f));
    }
    age_ += time().unscaledDeltaTime();
    const float open = std::clamp(age_ / openSeconds, 0.0f, 1.0f);
    // Fast at first, then slowing: half of `openSeconds` in, the band is already at 0.75 of its
    // height. The floor of 0.01 below keeps its scale off zero.
    const float ease = 1 - (1 - open) * (1 - open);
    band->transform().setLocalScale(sd::Vec3(1, std::max(ease, 0.01f), 1));
}

}  // namespace game
