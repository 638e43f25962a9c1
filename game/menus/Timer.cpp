#include "game/menus/Timer.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"

namespace game {

SD_REGISTER_BEHAVIOUR(Timer);

void Timer::describe(sd::Fields& f) {
    f.field("trigerTimer", trigerTimer);
    f.field("triger", triger);
    f.field("remaningTime", remaningTime);
}

void Timer::start() {
    triger = false;
    delay = 1;
    trigerTimer = 600;
    remaningTime = prefs().getFloat(keys::RemaningTime);
}

void Timer::update() {
    if (!(remaningTime > 0)) {  // at or below zero, or not a number
        triger = true;
        remaningTime = trigerTimer;
    }
    // Due one second after the frame of the last tick, so ticks may drift late by up to a frame each.
    if (!(time().time() > nextUsage) || triger) return;
    nextUsage = time().time() + delay;
    remaningTime -= 1;
    prefs().setFloat(keys::RemaningTime, remaningTime);
}

void Timer::showCounter() {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, nextUsage);
    log().info("Current Timer = " + std::string(buf, ec == std::errc() ? end : buf));
}

}  // namespace game
