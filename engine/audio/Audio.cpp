#include "engine/audio/Audio.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace sd {

void AudioDevice::setVolumes(float master, float effects, float engine) {
    master_ = std::clamp(master, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
    engine_ = std::clamp(engine, 0.0f, 1.0f);
    mixChanged();
}

void AudioDevice::setMuted(bool muted) {
    muted_ = muted;
    mixChanged();
}

void AudioDevice::takeMixFrom(const AudioDevice& other) {
    master_ = other.master_;
    effects_ = other.effects_;
    engine_ = other.engine_;
    muted_ = other.muted_;
    mixChanged();
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    if (!engine_ || c.empty()) return;
    // The journal records every request, paused or not: it is what the game asked of the platform.
    engine_->journal().record("sound " + c.name);
    if (mute) return;
    engine_->audio().playOneShot(c, volume * volumeScale, owner_);
}

void AudioSource::play() {
    if (!engine_ || clip.empty()) return;
    if (loop) {
        if (voice_ != 0) engine_->audio().setLoop(voice_, volume, pitch);
        else voice_ = engine_->audio().startLoop(clip, mute ? 0.0f : volume, pitch);
        if (voice_ == 0) voice_ = -1;  // headless: no voice, but it counts as playing
        return;
    }
    playOneShot(clip);
}

void AudioSource::stop() {
    if (engine_ && voice_ > 0) engine_->audio().stopLoop(voice_);
    voice_ = 0;
    playingOnce_ = false;
}

}  // namespace sd
