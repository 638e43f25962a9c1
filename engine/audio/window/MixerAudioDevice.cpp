/*
 * Opens SDL's audio output and feeds it from the inherited mixer. open() undoes what it had
 * started when a later step fails, and otherwise installs mixOutput as SDL_mixer's post-mix
 * callback, through which the audio thread asks render() for samples. The lock() and unlock()
 * overrides give the base class mixerLock_ to hold around the state both threads use.
 */
#include "engine/audio/window/MixerAudioDevice.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"

namespace sd {

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open(const std::filesystem::path& contentDir, Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warn(std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log.warn(std::string("no audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may have been opened with other values than those requested, so the rate and
    // channel count are taken from here.
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels < 1 || rate < 8000) {
        log.warn("no audio: the device offers no 16-bit output");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto device = std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(contentDir, log, rate, channels));
    // The callback keeps a bare pointer to the device, so it must be unhooked before the device
    // goes away.
    Mix_SetPostMix(&MixerAudioDevice::mixOutput, device.get());
    log.info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(rate) + " Hz");
    return device;
}

MixerAudioDevice::MixerAudioDevice(std::filesystem::path contentDir, Log& log, int rate, int channels)
    : MixingAudioDevice(std::move(contentDir), log, rate), channels_(channels) {}

MixerAudioDevice::~MixerAudioDevice() {
    // Unhooked first, while mixerLock_ and the voices still exist; the rest is closed in the
    // reverse order of open().
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioDevice::lock() const { mixerLock_.lock(); }
void MixerAudioDevice::unlock() const { mixerLock_.unlock(); }

int MixerAudioDevice::loopsPlaying() const {
    int n = 0;
    for (const VoiceState& v : voices()) n += v.loop;
    return n;
}

// On the audio thread: the whole output is this device's mix (nothing plays on SDL_mixer's own
// channels), made under the mixer's lock.
void MixerAudioDevice::mixOutput(void* selfPtr, Uint8* stream, int bytes) {
    auto* self = static_cast<MixerAudioDevice*>(selfPtr);
    // With two channels, 4096 bytes are 4096 / (2 * 2) = 1024 frames.
    const int frames = bytes / int(sizeof(Sint16) * self->channels_);
    self->render(reinterpret_cast<Sint16*>(stream), frames, self->channels_);
}

}  // namespace sd
