#pragma once
// Stands in for the sound device while it is not open yet, so that a window can show its first
// picture before the device is probed (which takes a long while where no sound server runs). What
// is asked of it meanwhile is kept: one-shots (up to a bound) are played, in order, when the device
// opens, looping voices are started with their latest volume and pitch, and the audio pause and the
// game's suspension are handed on. After that every call goes to the device; voices keep the
// numbers given out before, so the sources playing them never notice the change.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Handle.h"

namespace sd {

class DeferredAudioDevice final : public AudioDevice {
public:
    static constexpr std::size_t kMaxHeldOneShots = 64;

    // Hands everything held to `device` and goes to it from now on (null: silence).
    void open(std::unique_ptr<AudioDevice> device);
    bool opened() const { return opened_; }
    AudioDevice* device() const { return device_.get(); }
    std::size_t heldOneShots() const { return held_.size(); }

    void playOneShot(const AudioClip& clip, float volume, const SceneObject* source, float pitch = 1) override;
    int startLoop(const AudioClip& clip, float volume, float pitch) override;
    void setLoop(int voice, float volume, float pitch) override;
    void stopLoop(int voice) override;
    void advance(double realSeconds) override;
    // Before the device opens: what is held, all of it paused.
    std::vector<VoiceState> voices() const override;

protected:
    void hold(bool held) override;
    void mixChanged() override;  // the volumes and the mute go on to the device

private:
    struct OneShot {
        AudioClip clip;
        float volume, pitch;
        ObjectRef source;
    };
    struct Loop {
        AudioClip clip;
        float volume, pitch;
        int deviceVoice = 0;  // the device's own number once it plays
    };
    std::unique_ptr<AudioDevice> device_;
    bool opened_ = false;
    std::vector<OneShot> held_;
    std::unordered_map<int, Loop> loops_;  // by the number this stand-in gave out
    int nextVoice_ = 1;
};

}  // namespace sd
