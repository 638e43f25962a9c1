/*
 * Turns clip names into decoded samples and hands them to one SoundMixer, which owns the voices
 * and makes the mix. A request looks up its clip first and then changes the mixer between lock()
 * and unlock(), the same pair render() uses to pull the mix out. The clip cache is touched outside
 * that lock, so sounds must be started from one thread at a time.
 */
#include "engine/audio/MixingAudioDevice.h"

#include "engine/core/Log.h"

namespace sd {

MixingAudioDevice::MixingAudioDevice(std::filesystem::path contentDir, Log& log, int rate)
    : contentDir_(std::move(contentDir)), log_(log), mixer_(rate) {}

// Needs a non-empty name, since front() has no meaning on an empty string; both callers return
// early for an empty clip.
std::shared_ptr<const PcmClip> MixingAudioDevice::clip(const AudioClip& c) {
    if (auto it = clips_.find(c.name); it != clips_.end()) return it->second;
    std::shared_ptr<const PcmClip> pcm;
    // Clips name files under content/; nothing outside it is read.
    if (c.name.find("..") != std::string::npos || c.name.front() == '/') {
        log_.warn("sound " + c.name + " is outside the content directory");
    } else {
        // Checked before it is decoded: a damaged clip is refused like a missing one, and is silent.
        auto loaded = std::make_shared<PcmClip>();
        std::string error;
        if (readWav(contentDir_ / c.name, *loaded, error, c.name)) pcm = std::move(loaded);
        else log_.warn(error);
    }
    // A failure is cached as null too, so later requests do not open the file again.
    clips_.emplace(c.name, pcm);
    return pcm;
}

void MixingAudioDevice::playOneShot(const AudioClip& c, float volume, const SceneObject*, float pitch) {
    if (c.empty()) return;
    auto pcm = clip(c);  // loaded outside the lock: the sound card's thread never waits for a file
    lock();
    mixer_.play(c, std::move(pcm), volume, pitch, false);
    unlock();
}

int MixingAudioDevice::startLoop(const AudioClip& c, float volume, float pitch) {
    if (c.empty()) return 0;
    auto pcm = clip(c);
    // Unlike a one-shot, a loop without samples gets no voice. AudioSource::play() turns the 0
    // into -1 and so does not ask again every frame.
    if (!pcm) return 0;
    lock();
    const int voice = mixer_.play(c, std::move(pcm), volume, pitch, true);
    unlock();
    return voice;
}

void MixingAudioDevice::setLoop(int voice, float volume, float pitch) {
    lock();
    mixer_.set(voice, volume, pitch);
    unlock();
}

void MixingAudioDevice::stopLoop(int voice) {
    lock();
    mixer_.stop(voice);
    unlock();
}

void MixingAudioDevice::hold(bool on) {
    lock();
    mixer_.setHeld(on);
    unlock();
}

void MixingAudioDevice::mixChanged() {
    lock();
    // gain() already includes master and mute: master 0.5 with effects 0.8 passes 0.4, and muted
    // passes 0.
    mixer_.setGroupGains(gain(MixGroup::Effects), gain(MixGroup::Engine));
    unlock();
}

std::vector<VoiceState> MixingAudioDevice::voices() const {
    lock();
    auto v = mixer_.voices();
    unlock();
    return v;
}

void MixingAudioDevice::render(std::int16_t* out, int frames, int channels) {
    lock();
    mixer_.render(out, frames, channels);
    unlock();
}

}  // namespace sd
