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

AudioSource& AudioSource::operator=(const AudioSource& other) {
    if (this == &other) return *this;
    stop();
    AudioSourceSettings::operator=(other);
    return *this;
}

// A loop lives no longer than its source: the object that owned it is gone.
AudioSource::~AudioSource() { stop(); }

void AudioSource::playOneShot(const AudioClip& c, float volumeScale, float pitchScale) {
    if (!engine_ || c.empty()) return;
    // The journal records every request, paused or not: it is what the game asked of the platform.
    engine_->journal().record("sound " + c.name);
    if (mute) return;
    engine_->audio().playOneShot(c, volume * volumeScale, owner_, pitch * pitchScale);
}

void AudioSource::play() {
    if (!engine_ || clip.empty()) return;
    if (!loop) {
        playOneShot(clip);
        return;
    }
    AudioDevice& device = engine_->audio();
    const float v = mute ? 0.0f : volume;
    if (voice_ != 0 && voiceDevice_ == device.serial()) {
        if (voice_ > 0) device.setLoop(voice_, v, pitch);
        return;
    }
    // Not playing yet, or playing on a device since replaced: start it on this one.
    voice_ = device.startLoop(clip, v, pitch);
    voiceDevice_ = device.serial();
    if (voice_ == 0) voice_ = -1;  // the device plays no loops: it still counts as playing
}

void AudioSource::stop() {
    if (engine_ && voice_ > 0 && voiceDevice_ == engine_->audio().serial()) engine_->audio().stopLoop(voice_);
    voice_ = 0;
    playingOnce_ = false;
}

}  // namespace sd
