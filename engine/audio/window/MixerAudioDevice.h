#pragma once
// The windowed audio device: one-shots on SDL_mixer channels, and looping voices (the engine hum)
// mixed in by this device so that their pitch can follow the engine's revs, which SDL_mixer's
// channels cannot do. Clips are WAV files under the content directory, loaded on first use.
#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"

namespace sd {

class Log;

class MixerAudioDevice final : public AudioDevice {
public:
    // Null (with a log line) when no audio device can be opened: the caller keeps the silent one.
    static std::unique_ptr<MixerAudioDevice> open(const std::filesystem::path& contentDir, Log& log);
    ~MixerAudioDevice() override;

    void playOneShot(const AudioClip& clip, float volume, const SceneObject* source) override;
    int startLoop(const AudioClip& clip, float volume, float pitch) override;
    void setLoop(int voice, float volume, float pitch) override;
    void stopLoop(int voice) override;
    int loopsPlaying() const;

protected:
    void hold(bool on) override;

private:
    MixerAudioDevice(std::filesystem::path contentDir, Log& log, int channels);
    Mix_Chunk* chunk(const AudioClip& clip);
    static void mixLoops(void* self, Uint8* stream, int bytes);

    struct Loop {
        Mix_Chunk* chunk;
        double position = 0;  // in frames
        float volume = 1, pitch = 1;
    };

    std::filesystem::path contentDir_;
    Log& log_;
    int channels_;  // output channels (interleaved signed 16-bit)
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded (logged once)
    std::unordered_map<int, Loop> loops_;                 // guarded by SDL_LockAudio
    bool held_ = false;                                   // nothing heard (pause or suspension); guarded too
    int nextVoice_ = 1;
};

}  // namespace sd
