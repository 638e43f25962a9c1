#include "components/replay/ReplayPlayback.h"

namespace sd::replay {

void ReplayPlayback::start(Replay replay) {
    replay_ = std::make_unique<Replay>(std::move(replay));
    source_ = std::make_unique<ReplayInputSource>(*replay_);
    frame_ = 0;
    result.reset();
}

void ReplayPlayback::stop() {
    source_.reset();
    replay_.reset();
    frame_ = 0;
}

bool ReplayPlayback::nextFrame(float& seconds) {
    if (!replay_ || frame_ >= replay_->frames.size()) return false;
    seconds = replay_->frames[frame_++];
    return true;
}

}  // namespace sd::replay
