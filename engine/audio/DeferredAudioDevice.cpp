#include "engine/audio/DeferredAudioDevice.h"

#include "engine/core/SceneObject.h"

namespace sd {

void DeferredAudioDevice::open(std::unique_ptr<AudioDevice> device) {
    if (opened_) return;
    opened_ = true;
    device_ = std::move(device);
    if (!device_) {
        held_.clear();
        return;
    }
    // The pause first, so that what was asked for during it stays held in the device until it lifts.
    if (paused()) device_->setPaused(true);
    if (suspended()) device_->setSuspended(true);
    for (auto& [voice, loop] : loops_) loop.deviceVoice = device_->startLoop(loop.clip, loop.volume, loop.pitch);
    for (const OneShot& s : held_) device_->playOneShot(s.clip, s.volume, s.source.get());
    held_.clear();
}

void DeferredAudioDevice::playOneShot(const AudioClip& clip, float volume, const SceneObject* source) {
    if (opened_) {
        if (device_) device_->playOneShot(clip, volume, source);
        return;
    }
    if (held_.size() < kMaxHeldOneShots) held_.push_back({clip, volume, ObjectRef(source)});
}

int DeferredAudioDevice::startLoop(const AudioClip& clip, float volume, float pitch) {
    if (clip.empty()) return 0;
    if (opened_ && !device_) return 0;
    const int voice = nextVoice_++;
    Loop loop{clip, volume, pitch, 0};
    if (opened_) {
        loop.deviceVoice = device_->startLoop(clip, volume, pitch);
        if (loop.deviceVoice == 0) return 0;
    }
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

void DeferredAudioDevice::hold(bool) {
    if (!device_) return;
    if (device_->paused() != paused()) device_->setPaused(paused());
    if (device_->suspended() != suspended()) device_->setSuspended(suspended());
}

}  // namespace sd
