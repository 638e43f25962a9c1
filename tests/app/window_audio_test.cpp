// The game's sound clips and the SDL_mixer device (on SDL's dummy audio driver: no sound card needed).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/audio/window/MixerAudioDevice.h"
#include "engine/core/Engine.h"
#include "tests/support/MixMeasure.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Every clip the scenes and the game's code name: one-shots, then the loops the game pitches and
// mixes (engines, tyre squeal, wind).
const char* kOneShots[] = {"click.wav",       "settingsclick.wav", "levelclick.wav", "beep.wav",        "beep_go.wav",
                           "toast.wav",       "checkpoint.wav",    "coin.wav",       "coins.wav",       "ballhit.wav",
                           "impact_soft.wav", "impact_hard.wav",   "landing.wav",    "crash.wav",       "levelcomplete.wav",
                           "levelfailed.wav"};
const char* kLoops[] = {"engine.wav", "engine_light.wav", "engine_heavy.wav", "tyre_squeal.wav", "wind.wav"};

struct Samples {
    std::vector<Sint16> data;
    int rate = 0;
};

Samples load(const fs::path& file) {
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    Samples s;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buf, &len)) return s;
    if (wav.format == AUDIO_S16LSB && wav.channels == 1) {
        s.data.assign(reinterpret_cast<Sint16*>(buf), reinterpret_cast<Sint16*>(buf) + len / 2);
        s.rate = wav.freq;
    }
    SDL_FreeWAV(buf);
    return s;
}

Samples clip(const char* name) { return load(fs::path(SD_SOURCE_DIR) / "content/sounds" / name); }

// Audible, short, and below -1 dBFS (29204 of 32767), so nothing clips when it is played at full volume.
TEST(GameSounds, EveryClipIsAShortAudibleMonoWavThatDoesNotClip) {
    std::vector<const char*> all(std::begin(kOneShots), std::end(kOneShots));
    all.insert(all.end(), std::begin(kLoops), std::end(kLoops));
    for (const char* name : all) {
        const Samples s = clip(name);
        ASSERT_FALSE(s.data.empty()) << name << " is missing or not 16-bit mono";
        int peak = 0;
        for (Sint16 v : s.data) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 32767 / 5) << name << " is (nearly) silent";
        EXPECT_LE(peak, 29204) << name << " peaks above -1 dBFS";
        const double seconds = double(s.data.size()) / s.rate;
        EXPECT_GT(seconds, 0.03) << name;
        EXPECT_LT(seconds, 3.0) << name;
    }
}

// A loop runs on without a click where its end meets its start: the step from the last sample to
// the first is no larger than the largest step among the 200 samples either side of the seam, and
// nor is the change of slope there (a kink is heard as a tick at every repeat, even without a
// jump). Against its neighbours, not the whole clip: the loudest moment of a noisy loop has steps
// as large as a bad splice. One-shots start and end at silence, so they click neither on starting
// nor on stopping.
TEST(GameSounds, LoopsRunOnSeamlesslyAndOneShotsEndInSilence) {
    for (const char* name : kLoops) {
        const Samples s = clip(name);
        ASSERT_GT(s.data.size(), 1000u) << name;
        const long n = long(s.data.size());
        auto at = [&](long i) { return int(s.data[std::size_t(((i % n) + n) % n)]); };
        auto step = [&](long i) { return std::abs(at(i + 1) - at(i)); };            // from i to the next
        auto bend = [&](long i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };  // round i
        int nearStep = 0, nearBend = 0;
        for (long i = n - 200; i < n + 200; ++i) {
            if (i != n - 1) nearStep = std::max(nearStep, step(i));
            if (i != n - 1 && i != n) nearBend = std::max(nearBend, bend(i));
        }
        EXPECT_LE(step(n - 1), nearStep) << name << ": a jump where the loop closes";
        EXPECT_LE(std::max(bend(n - 1), bend(n)), nearBend) << name << ": a kink where the loop closes";
    }
    for (const char* name : kOneShots) {
        const Samples s = clip(name);
        ASSERT_FALSE(s.data.empty()) << name;
        EXPECT_LE(std::abs(int(s.data.front())), 64) << name << " starts with a click";
        EXPECT_LE(std::abs(int(s.data.back())), 64) << name << " ends with a click";
    }
}

class MixerDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        device = sd::MixerAudioDevice::open(fs::path(SD_SOURCE_DIR) / "content", log);
        if (!device) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
        // The sound card stops taking the device's mix: the test takes it itself, block by block.
        // (Pausing SDL's first audio device did not do it: the mixer's device is another one, and
        // its thread went on taking blocks of the mix between the test's, now and then a sound's start.)
        Mix_SetPostMix(nullptr, nullptr);
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    // The next `seconds` of the device's mix, as the sound card would take it, through a WAV file
    // (written and read back as a player's recording would be), in mono.
    sd::test::Samples record(double seconds) {
        std::vector<Sint16> out(std::size_t(seconds * device->rate()) * std::size_t(device->channels()));
        device->render(out.data(), int(out.size()) / device->channels(), device->channels());
        for (std::size_t i = 0; i + 1 < out.size(); i += std::size_t(device->channels()))
            EXPECT_EQ(out[i], out[i + 1]) << "the channels differ";
        sd::test::TempDir dir("stuntdrive-mix");
        EXPECT_TRUE(sd::writeWav(dir.path() / "mix.wav", out, device->rate(), device->channels()));
        sd::PcmClip back;
        std::string error;
        EXPECT_TRUE(sd::readWav(dir.path() / "mix.wav", back, error)) << error;
        EXPECT_EQ(back.rate, device->rate());
        return back.samples;
    }
    sd::Log log;
    std::unique_ptr<sd::MixerAudioDevice> device;
};

// A one-shot asked for during the pause is held, not heard, and plays when the pause lifts (the
// resume button's click is asked for just before it does).
TEST_F(MixerDeviceTest, OneShotsPlayAtOnceOrWhenThePauseLifts) {
    device->playOneShot({"sounds/crash.wav"}, 1, nullptr);
    EXPECT_GT(sd::test::peak(record(0.2)), 0.1f);
    record(2.0);
    EXPECT_TRUE(device->voices().empty()) << "the crash has ended";
    device->setPaused(true);
    EXPECT_TRUE(device->paused());
    device->playOneShot({"sounds/click.wav"}, 1, nullptr);
    EXPECT_EQ(sd::test::peak(record(0.2)), 0.0f) << "held while the pause is on";
    ASSERT_EQ(device->voices().size(), 1u);
    EXPECT_TRUE(device->voices()[0].paused);
    device->setPaused(false);
    EXPECT_FALSE(device->paused());
    EXPECT_GT(sd::test::peak(record(0.05)), 0.02f) << "and heard once it lifts";
}

// Behind a full-screen ad nothing is heard, whatever the game's own pause does meanwhile; a sound
// asked for then is held until both have lifted.
TEST_F(MixerDeviceTest, TheSuspensionHoldsEverySoundUntilItLifts) {
    device->setSuspended(true);
    device->playOneShot({"sounds/crash.wav"}, 1, nullptr);
    EXPECT_EQ(sd::test::peak(record(0.1)), 0.0f) << "heard behind the ad";
    device->setPaused(true);
    device->setPaused(false);
    EXPECT_EQ(sd::test::peak(record(0.1)), 0.0f) << "the game's resume let it be heard behind the ad";
    ASSERT_EQ(device->voices().size(), 1u);
    EXPECT_TRUE(device->voices()[0].paused);
    device->setSuspended(false);
    EXPECT_FALSE(device->voices()[0].paused);
    EXPECT_GT(sd::test::peak(record(0.2)), 0.1f);
}

// The engine loop recorded from the window's mix: raised in pitch, its firing comes round that much
// sooner; its volume scales its level; several loops sound at once.
TEST_F(MixerDeviceTest, LoopsFollowTheirPitchAndVolumeInTheRecordedMix) {
    const int voice = device->startLoop({"sounds/engine.wav"}, 1.0f, 1.0f);
    ASSERT_GT(voice, 0);
    EXPECT_EQ(device->loopsPlaying(), 1);
    record(0.05);
    const sd::test::Samples normal = record(0.5);
    const double firing = sd::test::period(normal, device->rate(), 0.008, 0.03);
    EXPECT_NEAR(firing, 1 / 72.0, 0.0005) << "the standard engine fires 72 times a second";
    device->setLoop(voice, 0.5f, 1.5f);
    record(0.05);
    const sd::test::Samples raised = record(0.5);
    EXPECT_NEAR(sd::test::period(raised, device->rate(), 0.005, 0.02), firing / 1.5, 0.0004);
    EXPECT_NEAR(sd::test::rms(raised) / sd::test::rms(normal), 0.5f, 0.05f);

    const int squeal = device->startLoop({"sounds/tyre_squeal.wav"}, 0.7f, 1.0f);
    EXPECT_EQ(device->loopsPlaying(), 2);
    record(0.05);
    EXPECT_GT(sd::test::rms(record(0.3)), sd::test::rms(raised) * 1.1f) << "the squeal adds to the engine";
    device->stopLoop(voice);
    device->stopLoop(squeal);
    EXPECT_EQ(device->loopsPlaying(), 0);
    device->stopLoop(voice);  // twice is harmless
    record(0.05);
    EXPECT_EQ(sd::test::peak(record(0.1)), 0.0f);
}

TEST_F(MixerDeviceTest, BadClipsAreReportedOnceAndPlayNothing) {
    for (int i = 0; i < 3; ++i) device->playOneShot({"sounds/nothere.wav"}, 1, nullptr);
    EXPECT_EQ(device->startLoop({"sounds/nothere.wav"}, 1, 1), 0);
    EXPECT_EQ(device->startLoop({"../../etc/passwd"}, 1, 1), 0);
    std::size_t mentions = 0;
    for (const std::string& line : log.lines()) mentions += line.find("nothere.wav") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
    EXPECT_TRUE(log.contains("outside the content directory"));
}

TEST_F(MixerDeviceTest, SourcesStillJournalWhatTheyPlay) {
    sd::Engine engine;
    engine.setAudioDevice(std::move(device));
    sd::SceneError error;
    ASSERT_TRUE(engine.loadSceneText(R"({ "scene": "S", "objects": [ { "id": "a", "name": "Speaker", "audio": {} } ] })", &error))
        << error.describe();
    engine.findByName("Speaker")->audio()->playOneShot({"sounds/coin.wav"});
    EXPECT_TRUE(engine.journal().contains("sound sounds/coin.wav"));
}

}  // namespace
