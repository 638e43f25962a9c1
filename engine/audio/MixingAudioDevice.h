#pragma once
// An audio device that plays every voice through the software mixer (SoundMixer.h): clips are WAV
// files under the content directory, loaded on first use (one that cannot be loaded is reported once
// and plays as silence). The headless and the windowed devices are both this, fed differently:
// by the engine's frames, or by the sound card.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundMixer.h"

namespace sd {

class Log;

class MixingAudioDevice : public AudioDevice {
public:
    MixingAudioDevice(std::filesystem::path contentDir, Log& log, int rate);

    void playOneShot(const AudioClip& clip, float volume, const SceneObject* source, float pitch = 1) override;
    int startLoop(const AudioClip& clip, float volume, float pitch) override;
    void setLoop(int voice, float volume, float pitch) override;
    void stopLoop(int voice) override;
    std::vector<VoiceState> voices() const override;

    // The next `frames` frames of the mix (interleaved, `channels` copies), as the device plays it.
    void render(std::int16_t* out, int frames, int channels);
    int rate() const { return mixer_.rate(); }

protected:
    void hold(bool on) override;
    void mixChanged() override;
    // Around every touch of the mixer: a device whose mix runs on another thread locks it out.
    virtual void lock() const {}
    virtual void unlock() const {}

private:
    std::shared_ptr<const PcmClip> clip(const AudioClip& clip);

    std::filesystem::path contentDir_;
    Log& log_;
    SoundMixer mixer_;
    std::unordered_map<std::string, std::shared_ptr<const PcmClip>> clips_;  // null: could not be loaded
};

}  // namespace sd
