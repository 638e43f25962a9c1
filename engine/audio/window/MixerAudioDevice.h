#pragma once
// The windowed audio device: SDL_mixer opens the sound card and hands this device's mixer (see
// MixingAudioDevice.h) every block of the output, on SDL's audio thread. All voices, one-shots and
// loops alike, are mixed there, so each follows its own pitch and volume continuously.
#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/audio/MixingAudioDevice.h"

namespace sd {

class Log;

class MixerAudioDevice final : public MixingAudioDevice {
public:
    // Null (with a log line) when no audio device can be opened: the caller keeps the headless one.
    static std::unique_ptr<MixerAudioDevice> open(const std::filesystem::path& contentDir, Log& log);
    ~MixerAudioDevice() override;

    int loopsPlaying() const;
    int channels() const { return channels_; }

protected:
    void lock() const override;
    void unlock() const override;

private:
    MixerAudioDevice(std::filesystem::path contentDir, Log& log, int rate, int channels);
    static void mixOutput(void* self, Uint8* stream, int bytes);

    int channels_;  // output channels (interleaved signed 16-bit)
    // Between the game's thread and SDL's audio thread around the mixer. SDL_LockAudio does not serve:
    // it locks the device SDL_OpenAudio opens, not the one SDL_mixer opens, so the two threads could
    // touch the voices at once (a voice list growing under the mix read a voice moved away).
    mutable std::mutex mixerLock_;
};

}  // namespace sd
