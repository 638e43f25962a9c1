// The game's sound clips and the SDL_mixer device (on SDL's dummy audio driver: no sound card needed).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/window/MixerAudioDevice.h"
#include "engine/core/Engine.h"

namespace {

namespace fs = std::filesystem;

const char* kClips[] = {"click.wav",     "levelclick.wav",    "checkpoint.wav",    "coin.wav",          "ballhit.wav",
                        "crash.wav",     "levelcomplete.wav", "levelfailed.wav",   "settingsclick.wav", "engine.wav"};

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

TEST(GameSounds, EveryClipIsAShortAudibleMonoWav) {
    for (const char* name : kClips) {
        const Samples s = load(fs::path(SD_SOURCE_DIR) / "content/sounds" / name);
        ASSERT_FALSE(s.data.empty()) << name << " is missing or not 16-bit mono";
        int peak = 0;
        for (Sint16 v : s.data) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 32767 / 5) << name << " is (nearly) silent";
        const double seconds = double(s.data.size()) / s.rate;
        EXPECT_GT(seconds, 0.03) << name;
        EXPECT_LT(seconds, 3.0) << name;
    }
}

// The engine hum loops without a click: the jump from the last sample back to the first is no larger
// than the steps inside the clip.
TEST(GameSounds, EngineHumLoopsSeamlessly) {
    const Samples s = load(fs::path(SD_SOURCE_DIR) / "content/sounds/engine.wav");
    ASSERT_GT(s.data.size(), 100u);
    int largestStep = 0;
    for (std::size_t i = 1; i < s.data.size(); ++i) largestStep = std::max(largestStep, std::abs(s.data[i] - s.data[i - 1]));
    EXPECT_LE(std::abs(s.data.front() - s.data.back()), largestStep);
}

class MixerDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        device = sd::MixerAudioDevice::open(fs::path(SD_SOURCE_DIR) / "content", log);
        if (!device) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    sd::Log log;
    std::unique_ptr<sd::MixerAudioDevice> device;
};

// A one-shot asked for during the pause is held, not heard, and plays when the pause lifts (the
// resume button's click is asked for just before it does).
TEST_F(MixerDeviceTest, OneShotsPlayAtOnceOrWhenThePauseLifts) {
    device->playOneShot({"sounds/crash.wav"}, 1, nullptr);
    EXPECT_GE(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), 0);
    Mix_HaltChannel(-1);
    device->setPaused(true);
    EXPECT_TRUE(device->paused());
    device->playOneShot({"sounds/click.wav"}, 1, nullptr);
    EXPECT_EQ(Mix_Paused(-1), 1) << "held while the pause is on";
    device->setPaused(false);
    EXPECT_FALSE(device->paused());
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 1) << "and heard once it lifts";
    Mix_HaltChannel(-1);
}

// Behind a full-screen ad nothing is heard, whatever the game's own pause does meanwhile; a sound
// asked for then is held until both have lifted.
TEST_F(MixerDeviceTest, TheSuspensionHoldsEverySoundUntilItLifts) {
    device->setSuspended(true);
    device->playOneShot({"sounds/click.wav"}, 1, nullptr);
    EXPECT_EQ(Mix_Paused(-1), 1) << "heard behind the ad";
    device->setPaused(true);
    device->setPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 1) << "the game's resume let it be heard behind the ad";
    device->setSuspended(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    Mix_HaltChannel(-1);
}

TEST_F(MixerDeviceTest, LoopsStartRetuneAndStop) {
    const int voice = device->startLoop({"sounds/engine.wav"}, 0.5f, 1.0f);
    EXPECT_GT(voice, 0);
    EXPECT_EQ(device->loopsPlaying(), 1);
    device->setLoop(voice, 0.8f, 1.7f);
    SDL_Delay(30);  // let the mixer run with the new pitch
    device->stopLoop(voice);
    EXPECT_EQ(device->loopsPlaying(), 0);
    device->stopLoop(voice);  // twice is harmless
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
