/*
 * Advances the clocks once per frame; a suspended frame moves only real time and the count.
 */
#include "engine/core/Time.h"

namespace sd {

void Time::setTimeScale(float scale) {
    timeScale_ = scale > 0 ? scale : 0.0f;
    if (onTimeScaleSet) onTimeScaleSet(timeScale_);
}

void Time::beginFrame(float frameSeconds, bool suspended) {
    if (frameSeconds < 0) frameSeconds = 0;
    realTime_ += frameSeconds;
    ++frameCount_;
    if (suspended) {
        unscaledDelta_ = 0;
        deltaTime_ = 0;
        return;
    }
    unscaledDelta_ = frameSeconds;
    // At scale 0.5, a 0.02 s frame adds 0.01 to game time.
    deltaTime_ = frameSeconds * timeScale_;
    awakeRealTime_ += frameSeconds;
    gameTime_ += double(deltaTime_);
}

}  // namespace sd
