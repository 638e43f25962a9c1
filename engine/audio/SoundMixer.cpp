/*
 * Mixes a list of voices into 16-bit samples. play(), set() and stop() record what a voice should
 * do, and render() moves its gain, step and position towards that sample by sample, then limits
 * the sum. With no output buffer, skip() jumps straight to the targets instead. A voice leaves the
 * list at the end of a render() that is not held, or earlier when play() needs its place.
 */
#include "engine/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

constexpr double kGainSeconds = 0.005;    // a voice's volume goes from silent to full in this time
constexpr double kGlideSeconds = 0.008;   // time constant of a pitch glide
constexpr double kReleaseSeconds = 0.12;  // the limiter's recovery after a peak
constexpr int kBlock = 256;               // frames mixed at a time

// std::clamp would let NaN through and it would spread into the mix, so non-finite values are
// caught first: volume becomes 0, pitch 1.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clampPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.05f, 4.0f) : 1.0f; }

}  // namespace

int SoundMixer::play(const AudioClip& clip, std::shared_ptr<const PcmClip> pcm, float volume, float pitch, bool loop) {
    if (int(voices_.size()) >= kMaxVoices) {
        // Full: the oldest one-shot makes room (a loop is somebody's running sound).
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop || v.stopping; });
        // All 48 places are taken by running loops, so the new sound is refused. 0 cannot be
        // mistaken for a voice, as ids start at 1.
        if (oldest == voices_.end()) return 0;
        voices_.erase(oldest);
    }
    Voice v;
    v.id = nextId_++;
    v.clip = clip;
    v.pcm = std::move(pcm);
    v.loop = loop;
    v.volume = clampVolume(volume);
    v.pitch = clampPitch(pitch);
    // A one-shot starts at silence by design, at its full level; a loop starts anywhere in its wave
    // and fades in.
    v.gain = loop ? 0.0f : targetGain(v);
    // Starts at its full rate, so a new voice does not glide up from a standstill.
    v.step = targetStep(v);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void SoundMixer::set(int voice, float volume, float pitch) {
    for (Voice& v : voices_)
        if (v.id == voice && !v.stopping) {
            v.volume = clampVolume(volume);
            v.pitch = clampPitch(pitch);
        }
}

void SoundMixer::stop(int voice) {
    for (Voice& v : voices_)
        if (v.id == voice) v.stopping = true;
}

std::vector<VoiceState> SoundMixer::voices() const {
    std::vector<VoiceState> out;
    for (const Voice& v : voices_)
        if (!v.stopping) out.push_back(VoiceState{v.id, v.clip, v.volume, v.pitch, v.loop, held_});
    return out;
}

double SoundMixer::targetStep(const Voice& v) const {
    const int clipRate = v.pcm ? v.pcm->rate : rate_;
    // A 22050 Hz clip at pitch 2 in a 44100 Hz mix gives 2 * 22050 / 44100 = 1 clip sample per
    // output frame.
    return double(v.pitch) * clipRate / rate_;
}

bool SoundMixer::finished(const Voice& v) const {
    if (!v.pcm) return !v.loop || v.stopping;
    // A stopped voice lives on until its fade reaches silence; removing it sooner would cut the
    // wave and click.
    if (v.stopping && v.gain <= 0) return true;
    return !v.loop && v.position >= double(v.pcm->samples.size());
}

// Catmull-Rom through the four samples round the position; a loop's samples wrap, a one-shot is
// silent outside its clip.
float SoundMixer::sampleAt(const Voice& v) const {
    const std::vector<float>& s = v.pcm->samples;
    const long n = long(s.size());
    const long i = long(v.position);
    const float t = float(v.position - double(i));
    auto at = [&](long k) -> float {
        // % keeps the sign of k, hence the second step: with n = 100, k = -1 gives -1, then 99,
        // the loop's last sample.
        if (v.loop) return s[std::size_t(((k % n) + n) % n)];
        return k >= 0 && k < n ? s[std::size_t(k)] : 0.0f;
    };
    const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // At t = 0 this yields p1 and at t = 1 it yields p2, so neighbouring segments meet without a
    // jump.
    return p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

void SoundMixer::skip(int frames) {
    for (Voice& v : voices_) {
        // Nothing is heard here, so no ramp is needed. A stopping voice drops to gain 0 at once
        // and is erased at the end of this render().
        v.gain = targetGain(v);
        v.step = targetStep(v);
        if (!v.pcm) continue;
        v.position += v.step * frames;
        const double n = double(v.pcm->samples.size());
        // One skip may pass the end several times: position 3105 in a clip of 1000 samples wraps
        // to 105.
        if (v.loop) v.position = std::fmod(v.position, n);
    }
}

void SoundMixer::render(std::int16_t* out, int frames, int channels) {
    // Returns before the erase below as well, so even a silent one-shot stays listed until the
    // hold lifts.
    if (held_) {
        if (out) std::fill(out, out + std::size_t(frames) * channels, std::int16_t(0));
        return;
    }
    if (!out) {
        skip(frames);
    } else {
        // Gain moves in equal steps, at 44100 Hz about 0.0045 a sample or 221 samples from 0 to 1.
        // Pitch and limiter instead close a fixed fraction of the remaining distance each sample.
        const float slew = float(1.0 / (kGainSeconds * rate_));
        const double glide = 1.0 - std::exp(-1.0 / (kGlideSeconds * rate_));
        const float release = float(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate_)));
        for (int done = 0; done < frames;) {
            const int n = std::min(kBlock, frames - done);
            mix_.assign(std::size_t(n), 0.0f);
            for (Voice& v : voices_) {
                if (!v.pcm) continue;
                const double len = double(v.pcm->samples.size());
                const float target = targetGain(v);
                const double stepTarget = targetStep(v);
                // Tested before each sample, so a voice that ends inside a block adds nothing to
                // the rest of it.
                for (int f = 0; f < n && !finished(v); ++f) {
                    v.gain = v.gain < target ? std::min(target, v.gain + slew) : std::max(target, v.gain - slew);
                    v.step += (stepTarget - v.step) * glide;
                    mix_[std::size_t(f)] += sampleAt(v) * v.gain;
                    v.position += v.step;
                    if (v.loop && v.position >= len) v.position -= len;
                }
            }
            for (int f = 0; f < n; ++f) {
                // Instant attack: a peak is brought under the ceiling on the sample it arrives.
                const float x = mix_[std::size_t(f)];
                // With x = 2 and gain 1 the gain falls to 0.4455, which puts y at 0.891. The gain
                // is a member, so its recovery continues across blocks and calls.
                if (std::abs(x) * limiterGain_ > kCeiling) limiterGain_ = kCeiling / std::abs(x);
                const float y = x * limiterGain_;
                limiterGain_ += (1.0f - limiterGain_) * release;
                const auto s = std::int16_t(std::lround(std::clamp(y, -1.0f, 1.0f) * 32767.0f));
                for (int c = 0; c < channels; ++c) out[std::size_t(done + f) * channels + c] = s;
            }
            done += n;
        }
    }
    // Runs after mixing, so the voice list is not changed while the loops above walk it.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return finished(v); }),
                  voices_.end());
}

}  // namespace sd
