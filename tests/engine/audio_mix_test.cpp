// The headless audio device through the engine's frames: what it mixes is recorded and measured.
// Test clips are plain tones written to a temporary content directory, so pitches and levels can be
// read off the mix exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/RecordingAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Engine.h"
#include "tests/support/MixMeasure.h"
#include "tests/support/TempDir.h"

namespace {

using sd::test::Samples;
constexpr int kRate = sd::RecordingAudioDevice::kRate;
constexpr int kClipRate = 22050;
constexpr double kTone = 441;   // the loop: 441 whole cycles in its second, so it closes seamlessly
constexpr double kPing = 1323;  // the one-shot, well apart from the loop and its octaves
constexpr float kFrame = 1.0f / 60.0f;

sd::EngineOptions inDir(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "sounds");
    auto write = [&](const char* name, sd::test::Samples s) {
        ASSERT_TRUE(sd::writeWav(dir / "sounds" / name, sd::test::toPcm(s), kClipRate, 1));
    };
    write("tone.wav", sd::test::sine(kTone, 1.0, kClipRate, 0.5f));
    sd::test::Samples ping = sd::test::sine(kPing, 0.2, kClipRate, 0.5f);
    for (std::size_t i = 0; i < 200; ++i) ping[ping.size() - 1 - i] *= float(i) / 200;  // ends at silence
    write("ping.wav", ping);
    sd::EngineOptions o;
    o.contentDir = dir;
    return o;
}

struct Rig {
    sd::test::TempDir dir{"stuntdrive-audio"};
    sd::Engine engine{inDir(dir.path())};
    sd::RecordingAudioDevice& device = dynamic_cast<sd::RecordingAudioDevice&>(engine.audio());

    Rig() { device.startRecording(); }
    // Runs frames for `seconds` and returns the mix they made.
    Samples run(double seconds, float frame = kFrame) {
        const std::size_t at = device.recorded().size();
        for (long i = 0, n = std::lround(seconds / frame); i < n; ++i) engine.frame(frame);
        return sd::test::toFloat(device.recorded(), at);
    }
};

const sd::AudioClip kToneClip{"sounds/tone.wav"};
const sd::AudioClip kPingClip{"sounds/ping.wav"};

// Any pitch is played at its own rate (the clip resampled, not stepped to a few rates), and volume
// scales the level in proportion, whatever the frame time.
TEST(AudioMix, ALoopSoundsAtItsPitchAndVolume) {
    struct Case { float pitch, volume, frame; };
    const Case cases[] = {{0.6f, 1.0f, kFrame}, {1.0f, 0.5f, kFrame}, {1.37f, 0.25f, 1 / 30.0f},
                          {1.5f, 0.8f, 1 / 144.0f}, {2.0f, 0.1f, kFrame}};
    for (const Case& c : cases) {
        Rig rig;
        const int voice = rig.device.startLoop(kToneClip, c.volume, c.pitch);
        ASSERT_GT(voice, 0);
        rig.run(0.1, c.frame);  // past the fade-in
        const Samples mix = rig.run(0.5, c.frame);
        EXPECT_NEAR(sd::test::crossingFrequency(mix, kRate), kTone * c.pitch, kTone * c.pitch * 0.004) << c.pitch;
        EXPECT_NEAR(sd::test::rms(mix), 0.5f / std::sqrt(2.0f) * c.volume, 0.01f * c.volume) << c.pitch;
        const auto voices = rig.device.voices();
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_EQ(voices[0].clip, kToneClip);
        EXPECT_EQ(voices[0].pitch, c.pitch);
        EXPECT_EQ(voices[0].volume, c.volume);
        EXPECT_TRUE(voices[0].loop);
    }
}

// Retuned every frame, as an engine's revs are, the pitch glides: the wave never jumps (its largest
// step is what a sine of the top pitch has anyway) and it ends at the last pitch set.
TEST(AudioMix, APitchSetEveryFrameGlidesWithoutSteps) {
    Rig rig;
    const int voice = rig.device.startLoop(kToneClip, 1, 1);
    rig.run(0.1);
    Samples glide;
    for (int f = 0; f <= 60; ++f) {
        rig.device.setLoop(voice, 1, 1 + f / 60.0f);
        const Samples part = rig.run(kFrame);
        glide.insert(glide.end(), part.begin(), part.end());
    }
    const float sineStep = float(0.5 * 2 * M_PI * kTone * 2 / kRate);  // the steepest a sine at pitch 2 gets
    EXPECT_LE(sd::test::maxStep(glide), sineStep * 1.05f);
    EXPECT_NEAR(sd::test::crossingFrequency(rig.run(0.3), kRate), kTone * 2, kTone * 2 * 0.004);
}

// Loops fade in and out over a few milliseconds (no click at either end); several play at once with
// one-shots, each at its own pitch; a finished one-shot leaves the list of voices.
TEST(AudioMix, LoopsAndOneShotsPlayTogetherAndStartAndStopCleanly) {
    Rig rig;
    const Samples before = rig.run(0.05);
    EXPECT_EQ(sd::test::peak(before), 0.0f);
    const int low = rig.device.startLoop(kToneClip, 0.3f, 1);
    const Samples start = rig.run(0.1);
    const float steady = sd::test::maxStep(sd::test::slice(start, 2205, 2205));
    EXPECT_LE(sd::test::maxStep(start), steady * 1.01f) << "a click as the loop starts";
    EXPECT_LT(std::abs(start[0]), 0.01f);

    const int high = rig.device.startLoop(kToneClip, 0.3f, 2);
    rig.device.playOneShot(kPingClip, 0.5f, nullptr, 1);
    EXPECT_EQ(rig.device.voices().size(), 3u);
    const Samples together = sd::test::slice(rig.run(0.15), 441, 4410);  // the one-shot's first 0.1 s
    EXPECT_NEAR(sd::test::toneLevel(together, kRate, kTone), 0.15f, 0.01f);
    EXPECT_NEAR(sd::test::toneLevel(together, kRate, 2 * kTone), 0.15f, 0.01f);
    EXPECT_NEAR(sd::test::toneLevel(together, kRate, kPing), 0.25f, 0.02f);
    rig.run(0.1);
    ASSERT_EQ(rig.device.voices().size(), 2u) << "the one-shot has ended";

    rig.device.stopLoop(low);
    rig.device.stopLoop(high);
    EXPECT_TRUE(rig.device.voices().empty());
    const Samples stop = rig.run(0.05);
    EXPECT_LE(sd::test::maxStep(stop), sd::test::maxStep(together) * 1.01f) << "a click as the loops stop";
    EXPECT_EQ(sd::test::peak(sd::test::slice(stop, 441, 1000)), 0.0f) << "silent 10 ms after stopping";
}

// The pause holds everything: the mix is silent, no voice moves on (the loop goes on from the very
// sample it stopped at, a one-shot asked for meanwhile waits), and all is heard once it lifts.
TEST(AudioMix, ThePauseHoldsEveryVoiceUntilItLifts) {
    Rig rig;
    rig.device.startLoop(kToneClip, 0.5f, 1.3f);
    const Samples before = rig.run(0.2);
    rig.device.setPaused(true);
    rig.device.playOneShot(kPingClip, 1, nullptr, 1);
    const Samples paused = rig.run(2.0);
    EXPECT_EQ(sd::test::peak(paused), 0.0f);
    const auto held = rig.device.voices();
    ASSERT_EQ(held.size(), 2u) << "the one-shot waits through the pause";
    for (const sd::VoiceState& v : held) EXPECT_TRUE(v.paused);
    rig.device.setPaused(false);
    EXPECT_FALSE(rig.device.voices()[0].paused);
    const Samples after = rig.run(0.1);
    const float step = sd::test::maxStep(before);
    EXPECT_LE(std::abs(after[0] - before.back()), step * 1.01f) << "the loop goes on where it was";
    EXPECT_GT(sd::test::toneLevel(sd::test::slice(after, 0, 4410), kRate, kPing), 0.3f) << "the held one-shot is heard";
    EXPECT_GT(sd::test::toneLevel(sd::test::slice(after, 0, 4410), kRate, kTone * 1.3), 0.2f);
}

// However many loud voices sound together, the mix stays below -1 dBFS; a mix that fits is left as
// it is (the limiter does nothing to it).
TEST(AudioMix, TheMixNeverClips) {
    Rig rig;
    for (int i = 0; i < 12; ++i) rig.device.startLoop(kToneClip, 1, 1 + i * 0.01f);
    for (int i = 0; i < 6; ++i) rig.device.playOneShot(kPingClip, 1, nullptr, 1);
    const Samples loud = rig.run(1.0);
    EXPECT_LE(sd::test::peak(loud), 0.8913f);
    EXPECT_GT(sd::test::rms(loud), 0.3f) << "limited, not silenced";

    Rig quiet;
    quiet.device.startLoop(kToneClip, 0.9f, 1);
    const Samples fits = sd::test::slice(quiet.run(0.6), 4410, 22050);
    EXPECT_NEAR(sd::test::peak(fits), 0.45f, 0.002f);
}

// A source's loop ends with its object, and follows the engine onto a device that replaced the one
// it started on (the window's device opens after the headless one).
TEST(AudioMix, ASourceLoopFollowsADeviceChangeAndEndsWithItsObject) {
    Rig rig;
    sd::SceneObject& car = rig.engine.createObject("Car");
    sd::AudioSource& source = car.addAudio();
    source.clip = kToneClip;
    source.loop = true;
    source.play();
    ASSERT_EQ(rig.device.voices().size(), 1u);
    rig.engine.setAudioDevice(std::make_unique<sd::RecordingAudioDevice>(rig.dir.path(), rig.engine.log()));
    source.pitch = 1.5f;
    source.play();
    auto voices = rig.engine.audio().voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].pitch, 1.5f);
    rig.engine.destroy(car);
    rig.engine.frame(kFrame);
    EXPECT_TRUE(rig.engine.audio().voices().empty());
}

}  // namespace
