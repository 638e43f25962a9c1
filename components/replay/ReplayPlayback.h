#pragma once
// A run being played again: the recording, the vehicle's input from it, and what the replayed run
// did (itself recorded, so it can be held against the recording). The level run drives its vehicle
// from here while one is active, keeps no new recording and writes nothing to the save store.
// Whoever plays it runs the recorded frames (their game seconds) from the frame the level loads.
#include <memory>
#include <optional>

#include "components/replay/Replay.h"
#include "components/replay/ReplayInputSource.h"
#include "engine/core/Services.h"

namespace sd::replay {

class ReplayPlayback : public sd::EngineService {
public:
    explicit ReplayPlayback(sd::Engine&) {}

    void start(Replay replay);
    void stop();
    bool active() const { return replay_ != nullptr; }
    const Replay* replay() const { return replay_.get(); }
    ReplayInputSource* source() { return source_.get(); }

    // The next recorded frame's game seconds; false when they are all played.
    bool nextFrame(float& seconds);
    std::size_t framesPlayed() const { return frame_; }

    // What the replayed run did, once its level ended.
    std::optional<Replay> result;

private:
    std::unique_ptr<Replay> replay_;
    std::unique_ptr<ReplayInputSource> source_;
    std::size_t frame_ = 0;
};

}  // namespace sd::replay
