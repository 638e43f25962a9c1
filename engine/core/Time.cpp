#include "engine/core/Time.h"

namespace sd {

void Time::setTimeScale(float scale) {
    timeScale_ = scale > 0 ? scale : 0.0f;
    if (onTimeScaleSet) onTimeScaleSet(timeScale_);
}

void Time::beginFrame(float frameSeconds) {
    if (frameSeconds < 0) frameSeconds = 0;
    unscaledDelta_ = frameSeconds;
    deltaTime_ = frameSeconds * timeScale_;
    realTime_ += frameSeconds;
    gameTime_ += double(deltaTime_);
    ++frameCount_;
}

}  // namespace sd
