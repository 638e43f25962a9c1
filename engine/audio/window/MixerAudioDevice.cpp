#include "engine/audio/window/MixerAudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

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
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels < 1) {
        log.warn("no audio: the device offers no 16-bit output");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer marks a paused channel with the time it paused, and a pause at 0 ms counts as none:
    // let the clock leave 0 before any sound can be held.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_AllocateChannels(24);
    auto device = std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(contentDir, log, channels));
    Mix_SetPostMix(&MixerAudioDevice::mixLoops, device.get());
    log.info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(rate) + " Hz");
    return device;
}

MixerAudioDevice::MixerAudioDevice(std::filesystem::path contentDir, Log& log, int channels)
    : contentDir_(std::move(contentDir)), log_(log), channels_(channels) {}

MixerAudioDevice::~MixerAudioDevice() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::chunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    // Clips name files under content/; nothing outside it is read.
    if (clip.name.find("..") == std::string::npos && clip.name.front() != '/') {
        c = Mix_LoadWAV((contentDir_ / clip.name).string().c_str());
        if (!c) log_.warn("sound " + clip.name + " could not be loaded: " + Mix_GetError());
    } else {
        log_.warn("sound " + clip.name + " is outside the content directory");
    }
    chunks_.emplace(clip.name, c);
    return c;
}

void MixerAudioDevice::playOneShot(const AudioClip& clip, float volume, const SceneObject*) {
    if (clip.empty()) return;
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    // Asked for during the pause (the resume button's click comes just before the pause lifts), a
    // sound starts held and is heard when the pause lifts. The lock keeps the mixer from playing a
    // moment of it in between.
    SDL_LockAudio();
    const int channel = Mix_PlayChannel(-1, c, 0);
    if (channel >= 0) {
        Mix_Volume(channel, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        if (held_) Mix_Pause(channel);
    }
    SDL_UnlockAudio();
}

int MixerAudioDevice::startLoop(const AudioClip& clip, float volume, float pitch) {
    if (clip.empty()) return 0;
    Mix_Chunk* c = chunk(clip);
    if (!c || c->alen < Uint32(4 * channels_)) return 0;
    SDL_LockAudio();
    const int voice = nextVoice_++;
    loops_[voice] = Loop{c, 0, volume, pitch};
    SDL_UnlockAudio();
    return voice;
}

void MixerAudioDevice::setLoop(int voice, float volume, float pitch) {
    SDL_LockAudio();
    if (auto it = loops_.find(voice); it != loops_.end()) {
        it->second.volume = volume;
        it->second.pitch = pitch;
    }
    SDL_UnlockAudio();
}

void MixerAudioDevice::stopLoop(int voice) {
    SDL_LockAudio();
    loops_.erase(voice);
    SDL_UnlockAudio();
}

void MixerAudioDevice::hold(bool on) {
    if (on == held_) return;
    SDL_LockAudio();  // the loop mixer reads the flag on the audio thread
    held_ = on;
    SDL_UnlockAudio();
    if (on) Mix_Pause(-1);
    else Mix_Resume(-1);
}

int MixerAudioDevice::loopsPlaying() const {
    SDL_LockAudio();
    const int n = int(loops_.size());
    SDL_UnlockAudio();
    return n;
}

// Runs on the audio thread with the audio lock held: adds each looping voice, resampled by its
// pitch (linear interpolation), into the mixed stream.
void MixerAudioDevice::mixLoops(void* selfPtr, Uint8* stream, int bytes) {
    auto* self = static_cast<MixerAudioDevice*>(selfPtr);
    if (self->held_ || self->loops_.empty()) return;
    const int ch = self->channels_;
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / int(sizeof(Sint16) * ch);
    for (auto& [voice, loop] : self->loops_) {
        const auto* src = reinterpret_cast<const Sint16*>(loop.chunk->abuf);
        const int srcFrames = int(loop.chunk->alen / (sizeof(Sint16) * ch));
        const double step = std::clamp(double(loop.pitch), 0.05, 4.0);
        const float gain = std::clamp(loop.volume, 0.0f, 1.0f);
        double pos = loop.position;
        for (int f = 0; f < frames; ++f) {
            const int i0 = int(pos);
            const int i1 = (i0 + 1) % srcFrames;
            const float t = float(pos - i0);
            for (int c = 0; c < ch; ++c) {
                const float s = float(src[i0 * ch + c]) * (1 - t) + float(src[i1 * ch + c]) * t;
                const int mixed = int(out[f * ch + c]) + int(s * gain);
                out[f * ch + c] = Sint16(std::clamp(mixed, -32768, 32767));
            }
            pos += step;
            if (pos >= srcFrames) pos -= srcFrames;
        }
        loop.position = pos;
    }
}

}  // namespace sd
