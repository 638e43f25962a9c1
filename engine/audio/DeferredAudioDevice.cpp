/*
 * Queues sound requests until open() hands over a real device, then replays them into it and
 * forwards later calls. The base class fields of this object stay the master copy of mix, pause
 * and suspension, and the inner device is brought into line with them at opening and on each
 * change. Loops stay in loops_ after opening too, because that table translates the numbers
 * callers hold into the device's own, while held_ serves one-shots only up to open().
 */
#include "engine/audio/DeferredAudioDevice.h"

#include "engine/core/SceneObject.h"

namespace sd {

// Only the first call counts: a device passed to a later one is destroyed unused when the
// parameter goes out of scope.
void DeferredAudioDevice::open(std::unique_ptr<AudioDevice> device) {
    if (opened_) return;
    opened_ = true;
    device_ = std::move(device);
    if (!device_) {
        held_.clear();
        return;
    }
    // The player's volumes and the focus mute, then the pause, so that what was asked for during it
    // stays held in the device until it lifts.
    device_->takeMixFrom(*this);
    if (paused()) device_->setPaused(true);
    if (suspended()) device_->setSuspended(true);
    // A loop the device refuses keeps deviceVoice 0, which setLoop() and stopLoop() test before
    // forwarding. The map is unordered, so loops start in no particular sequence.
    for (auto& [voice, loop] : loops_) loop.deviceVoice = device_->startLoop(loop.clip, loop.volume, loop.pitch);
    for (const OneShot& s : held_) device_->playOneShot(s.clip, s.volume, s.source.get(), s.pitch);
    held_.clear();
}

void DeferredAudioDevice::playOneShot(const AudioClip& clip, float volume, const SceneObject* source, float pitch) {
    if (opened_) {
        if (device_) device_->playOneShot(clip, volume, source, pitch);
        return;
    }
    // Once 64 are held, further requests are dropped and the earliest ones kept.
    if (!clip.empty() && held_.size() < kMaxHeldOneShots) held_.push_back({clip, volume, pitch, ObjectRef(source)});
}

void DeferredAudioDevice::mixChanged() {
    if (device_) device_->takeMixFrom(*this);
}

int DeferredAudioDevice::startLoop(const AudioClip& clip, float volume, float pitch) {
    if (clip.empty() || (opened_ && !device_)) return 0;
    Loop loop{clip, volume, pitch, 0};
    if (opened_) {
        loop.deviceVoice = device_->startLoop(clip, volume, pitch);
        if (loop.deviceVoice == 0) return 0;
    }
    const int voice = nextVoice_++;
    loops_.emplace(voice, loop);
    return voice;
}

void DeferredAudioDevice::setLoop(int voice, float volume, float pitch) {
    auto it = loops_.find(voice);
    if (it == loops_.end()) return;
    it->second.volume = volume;
    it->second.pitch = pitch;
    if (device_ && it->second.deviceVoice) device_->setLoop(it->second.deviceVoice, volume, pitch);
}

void DeferredAudioDevice::stopLoop(int voice) {
    auto it = loops_.find(voice);
    if (it == loops_.end()) return;
    if (device_ && it->second.deviceVoice) device_->stopLoop(it->second.deviceVoice);
    loops_.erase(it);
}

void DeferredAudioDevice::advance(double realSeconds) {
    if (device_) device_->advance(realSeconds);
}

std::vector<VoiceState> DeferredAudioDevice::voices() const {
    if (device_) {
        std::vector<VoiceState> out = device_->voices();
        for (VoiceState& v : out)  // a loop by the number its source knows
            for (const auto& [voice, loop] : loops_)
                if (loop.deviceVoice == v.voice) v.voice = voice;
        return out;
    }
    std::vector<VoiceState> out;
    if (opened_) return out;
    for (const auto& [voice, loop] : loops_) out.push_back({voice, loop.clip, loop.volume, loop.pitch, true, true});
    // A held one-shot has no number yet, so it is listed as voice 0, after the loops.
    for (const OneShot& s : held_) out.push_back({0, s.clip, s.volume, s.pitch, false, true});
    return out;
}

// The argument merges pause and suspension, so it is ignored and the two flags are compared and
// passed on separately.
void DeferredAudioDevice::hold(bool) {
    if (!device_) return;
    if (device_->paused() != paused()) device_->setPaused(paused());
    if (device_->suspended() != suspended()) device_->setSuspended(suspended());
}

}  // namespace sd
