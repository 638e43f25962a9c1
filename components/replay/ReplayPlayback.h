#pragma once
// A run being played again: the recording, the vehicle's input from it, and what the replayed run
// did (itself recorded, so it can be held against the recording). A level that starts while a
// replay is started drives its vehicle from here, keeps no new recording and writes nothing to the
// save store. Whoever plays it runs the recorded frames (their game seconds) from the frame the
// level loads; a viewer in a window paces them at its speed (0.25x to 4x), may pause them and may orbit a free
// camera about the vehicle.
#include <memory>
#include <optional>

#include "components/replay/Replay.h"
#include "components/replay/ReplayInputSource.h"
#include "engine/core/Services.h"

namespace sd::replay {

class ReplayPlayback : public sd::EngineService {
public:
    static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};

    explicit ReplayPlayback(sd::Engine&) {}

    // The next level to start plays `replay`.
    void start(Replay replay);
    // A level has taken it: the next one plays for itself again.
    void taken() { starting_ = false; }
    bool starting() const { return starting_; }
    // The recorded frames are no longer run (the input source stays valid for the level still shown).
    void stop();
    bool watching() const { return watching_; }

    const Replay* replay() const { return replay_.get(); }
    ReplayInputSource* source() { return source_.get(); }

    // The next recorded frame's game seconds; false when they are all played.
    bool peekFrame(float& seconds) const;
    bool nextFrame(float& seconds);
    std::size_t framesPlayed() const { return frame_; }

    // The viewer.
    float speed() const { return kSpeeds[speedIndex_]; }
    void faster();
    void slower();
    bool paused = false;
    double due = 0;  // game seconds of recorded frames owed to the display
    // The free camera orbiting the vehicle in place of the chase camera: degrees about the vehicle
    // (0 behind it, looking along +Z), degrees above it, metres from it.
    bool freeCamera = false;
    float orbitYaw = 0, orbitPitch = 18, orbitDistance = 9;

    // What the replayed run did, once its level ended.
    std::optional<Replay> result;

private:
    std::unique_ptr<Replay> replay_;
    std::unique_ptr<ReplayInputSource> source_;
    std::size_t frame_ = 0;
    bool starting_ = false;
    bool watching_ = false;
    int speedIndex_ = 2;
};

}  // namespace sd::replay
