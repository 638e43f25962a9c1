#pragma once
// Tells a scene controller the moment the window lost the keyboard focus, so that it pauses the run
// as its pause button would (a player who switches to another window comes back to a paused game).
// The focus coming back resumes only the sound (Platform::setFocused); the run waits for its resume
// button. Read once a frame, from the controller's per-frame step.
#include "engine/platform/Platform.h"

namespace game {

class FocusLoss {
public:
    // True in the first frame without the focus.
    bool justLost(const sd::Platform& platform) {
        const bool lost = had_ && !platform.focused();
        had_ = platform.focused();
        return lost;
    }

private:
    bool had_ = true;
};

}  // namespace game
