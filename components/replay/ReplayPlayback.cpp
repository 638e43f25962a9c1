/*
 * Owns one recording with the input source that reads it, and hands out its frame times through a
 * cursor that start rewinds and stop closes.
 */
#include "components/replay/ReplayPlayback.h"

#include <algorithm>
#include <iterator>

namespace sd::replay {

void ReplayPlayback::start(Replay replay) {
    replay_ = std::make_unique<Replay>(std::move(replay));
    // The source keeps a reference to the recording, so it is rebuilt with it; pointers taken
    // earlier from source() are then invalid.
    source_ = std::make_unique<ReplayInputSource>(*replay_);
    frame_ = 0;
    result.reset();
    starting_ = true;
    watching_ = true;
    paused = false;
    due = 0;
    // Index 2 of kSpeeds is 1x.
    speedIndex_ = 2;
    freeCamera = false;
}

void ReplayPlayback::stop() {
    starting_ = false;
    watching_ = false;
}

bool ReplayPlayback::peekFrame(float& seconds) const {
    if (!watching_ || !replay_ || frame_ >= replay_->frames.size()) return false;
    seconds = replay_->frames[frame_];
    return true;
}

bool ReplayPlayback::nextFrame(float& seconds) {
    if (!peekFrame(seconds)) return false;
    ++frame_;
    return true;
}

void ReplayPlayback::faster() { speedIndex_ = std::min(speedIndex_ + 1, int(std::size(kSpeeds)) - 1); }
void ReplayPlayback::slower() { speedIndex_ = std::max(speedIndex_ - 1, 0); }

}  // namespace sd::replay
