#pragma once
// The software mixer the audio devices play through. Each voice is a clip resampled by its own pitch
// (a cubic through four samples, so a pitch that glides sounds smooth, not stepped) and scaled by its
// own volume. A new volume or pitch is reached over a few milliseconds, so settings changed once a
// frame give no zipper noise; a loop fades in when it starts and out when it stops, so it never
// clicks. The sum passes a peak limiter held below -1 dBFS: however many voices sound together,
// the mix never clips.
//
// While held (the audio pause) the mix is silent and no voice moves on; when the hold lifts every
// voice goes on from where it was, one-shots asked for meanwhile from their start.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/WavFile.h"

namespace sd {

class SoundMixer {
public:
    static constexpr int kMaxVoices = 48;
    static constexpr float kCeiling = 0.891f;  // -1 dBFS: the limiter's ceiling

    explicit SoundMixer(int rate = 44100) : rate_(rate) {}
    int rate() const { return rate_; }

    // Starts a voice; its id (> 0). A null `pcm` (a clip that could not be loaded) is a silent voice:
    // a one-shot of it ends at the next mix, a loop lasts until stopped.
    int play(const AudioClip& clip, std::shared_ptr<const PcmClip> pcm, float volume, float pitch, bool loop);
    void set(int voice, float volume, float pitch);  // an unknown or finished voice is ignored
    void stop(int voice);                            // fades out over a few milliseconds

    void setHeld(bool held) { held_ = held; }
    // The player's volumes over the two mix groups (AudioDevice::gain): one-shots are effects, loops
    // the engine group. Each voice glides to its new level like a volume set on it.
    void setGroupGains(float effects, float engine) {
        effectsGain_ = effects;
        engineGain_ = engine;
    }
    bool held() const { return held_; }

    // The next `frames` frames of the mix, written (not added) to `out` as `channels` interleaved
    // copies of the one mixed signal. Null `out`: the voices move on as if mixed, without the work
    // (headless and not recording: what plays stays true, at no cost).
    void render(std::int16_t* out, int frames, int channels);

    // The voices playing, in the order they started (a stopped loop fading out is no longer one).
    std::vector<VoiceState> voices() const;

private:
    struct Voice {
        int id = 0;
        AudioClip clip;
        std::shared_ptr<const PcmClip> pcm;
        bool loop = false;
        bool stopping = false;
        float volume = 1, pitch = 1;  // as last set
        float gain = 0;               // the volume reached so far
        double step = 0;              // clip frames per output frame, reached so far
        double position = 0;          // in clip frames
    };
    double targetStep(const Voice& v) const;
    float targetGain(const Voice& v) const { return v.stopping ? 0.0f : v.volume * (v.loop ? engineGain_ : effectsGain_); }
    float sampleAt(const Voice& v) const;
    bool finished(const Voice& v) const;
    void skip(int frames);

    int rate_;
    int nextId_ = 1;
    bool held_ = false;
    float effectsGain_ = 1, engineGain_ = 1;
    float limiterGain_ = 1;
    std::vector<Voice> voices_;
    std::vector<float> mix_;  // scratch: one block of the mono mix
};

}  // namespace sd
