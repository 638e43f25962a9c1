// The stand-in sound device of a window's first frames: what the game asks for before the real
// device opens is handed to it when it does, in order, with the pause and the looping voices.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/DeferredAudioDevice.h"

namespace {

// Writes every call it receives as one line.
class RecordingDevice final : public sd::AudioDevice {
public:
    // The list is held by reference, so it must outlive the device. The tests declare it before
    // the deferred device that comes to own this one, and so it is destroyed later.
    explicit RecordingDevice(std::vector<std::string>& calls) : calls_(calls) {}
    void playOneShot(const sd::AudioClip& clip, float volume, const sd::SceneObject*, float pitch) override {
        // Volume and pitch are written as whole percentages, and a pitch of 1 is left out: 0.5 at
        // pitch 1.5 reads "50 pitch 150".
        calls_.push_back("play " + clip.name + " " + std::to_string(int(volume * 100)) +
                         (pitch != 1 ? " pitch " + std::to_string(int(pitch * 100)) : ""));
    }
    int startLoop(const sd::AudioClip& clip, float volume, float pitch) override {
        calls_.push_back("loop " + clip.name + " " + std::to_string(int(volume * 100)) + " " + std::to_string(int(pitch * 100)));
        // Numbers start at 101, away from the deferred device's own, so a call passed on with an
        // untranslated voice number shows up in the list.
        return 100 + nextVoice_++;
    }
    void setLoop(int voice, float volume, float pitch) override {
        calls_.push_back("set " + std::to_string(voice) + " " + std::to_string(int(volume * 100)) + " " + std::to_string(int(pitch * 100)));
    }
    void stopLoop(int voice) override { calls_.push_back("stop " + std::to_string(voice)); }

protected:
    // Pausing and suspending both arrive through this one hook. The cases that do neither expect
    // no line from it, so opening must not report a hold that was never asked for.
    void hold(bool held) override { calls_.push_back(held ? "hold" : "let go"); }

private:
    std::vector<std::string>& calls_;
    int nextVoice_ = 1;
};

using Calls = std::vector<std::string>;

TEST(DeferredAudio, WhatWasAskedBeforeTheDeviceOpensIsHandedToItInOrder) {
    struct Case {
        const char* what;
        std::function<void(sd::DeferredAudioDevice&)> before;  // asked for before the device opens
        Calls atOpen;                                           // what the device receives as it opens
        std::function<void(sd::DeferredAudioDevice&)> after;    // asked for once it is open
        Calls afterOpen;
    };
    const Case cases[] = {
        {"one-shots, in order",
         [](sd::DeferredAudioDevice& d) {
             d.playOneShot({"sounds/click.wav"}, 1, nullptr);
             d.playOneShot({"sounds/coin.wav"}, 0.5f, nullptr, 1.5f);
         },
         {"play sounds/click.wav 100", "play sounds/coin.wav 50 pitch 150"},
         [](sd::DeferredAudioDevice& d) { d.playOneShot({"sounds/crash.wav"}, 1, nullptr); },
         {"play sounds/crash.wav 100"}},
        {"a loop with its latest volume and pitch, and its number kept",
         [](sd::DeferredAudioDevice& d) {
             const int hum = d.startLoop({"sounds/engine.wav"}, 0.2f, 1);
             // Changing a loop before the device opens updates what is held, so the device gets a
             // single start at 60 and 150 and no separate change.
             d.setLoop(hum, 0.6f, 1.5f);
         },
         {"loop sounds/engine.wav 60 150"},
         [](sd::DeferredAudioDevice& d) {
             // The game keeps using the number it was given before opening, 1 for the first voice,
             // and the device has to receive it as its own 101.
             d.setLoop(1, 0.7f, 2);
             d.stopLoop(1);
         },
         {"set 101 70 200", "stop 101"}},
        {"a loop stopped before is never started",
         [](sd::DeferredAudioDevice& d) { d.stopLoop(d.startLoop({"sounds/engine.wav"}, 1, 1)); },
         {},
         nullptr,
         {}},
        {"the pause first: what was asked during it stays held in the device",
         [](sd::DeferredAudioDevice& d) {
             // The hold must reach the device ahead of the click, or the click would sound during
             // the pause.
             d.setPaused(true);
             d.playOneShot({"sounds/click.wav"}, 1, nullptr);
         },
         {"hold", "play sounds/click.wav 100"},
         [](sd::DeferredAudioDevice& d) { d.setPaused(false); },
         {"let go"}},
        {"the game's suspension (a full-screen ad) too",
         [](sd::DeferredAudioDevice& d) { d.setSuspended(true); },
         {"hold"},
         [](sd::DeferredAudioDevice& d) { d.setSuspended(false); },
         {"let go"}},
    };
    for (const Case& c : cases) {
        // A fresh list and a fresh deferred device for each case make the voice numbers start
        // again, which the literal 1 and 101 in the cases rely on.
        Calls calls;
        sd::DeferredAudioDevice deferred;
        c.before(deferred);
        EXPECT_FALSE(deferred.opened());
        EXPECT_TRUE(calls.empty()) << c.what;
        deferred.open(std::make_unique<RecordingDevice>(calls));
        EXPECT_EQ(calls, c.atOpen) << c.what;
        // Cleared so that the next comparison sees only what was asked for after opening.
        calls.clear();
        // A case may have nothing to ask afterwards, and calling an empty std::function would
        // throw.
        if (c.after) c.after(deferred);
        EXPECT_EQ(calls, c.afterOpen) << c.what;
        // Nothing may stay queued once the device is open, neither what was handed over nor what
        // was asked for since.
        EXPECT_EQ(deferred.heldOneShots(), 0u) << c.what;
    }
}

TEST(DeferredAudio, WithoutADeviceItStaysSilentAndHoldsOnlySoMuch) {
    sd::DeferredAudioDevice deferred;
    // Ten more than the limit are asked for, and the count must stop at the limit, so a device
    // that never opens cannot make the queue grow without end.
    for (std::size_t i = 0; i < sd::DeferredAudioDevice::kMaxHeldOneShots + 10; ++i)
        deferred.playOneShot({"sounds/click.wav"}, 1, nullptr);
    EXPECT_EQ(deferred.heldOneShots(), sd::DeferredAudioDevice::kMaxHeldOneShots);
    const int hum = deferred.startLoop({"sounds/engine.wav"}, 1, 1);
    EXPECT_NE(hum, 0) << "a voice before the device opens plays as far as its source can tell";
    const std::vector<sd::VoiceState> held = deferred.voices();
    ASSERT_EQ(held.size(), sd::DeferredAudioDevice::kMaxHeldOneShots + 1);
    // The loop is listed ahead of the one-shots although it was started after them.
    EXPECT_EQ(held[0].voice, hum);
    EXPECT_TRUE(held[0].loop && held[0].paused) << "held, not heard";
    // A null device still counts as opened: the held sounds are dropped, and later ones are not
    // queued.
    deferred.open(nullptr);  // no sound device could be opened
    EXPECT_TRUE(deferred.opened());
    EXPECT_EQ(deferred.heldOneShots(), 0u);
    // A source may still carry the number it got earlier, so changing and stopping it must be
    // accepted with no device behind them.
    deferred.setLoop(hum, 0.5f, 1);
    deferred.stopLoop(hum);
    EXPECT_EQ(deferred.startLoop({"sounds/engine.wav"}, 1, 1), 0) << "no voice without a device";
    deferred.playOneShot({"sounds/click.wav"}, 1, nullptr);
    EXPECT_EQ(deferred.heldOneShots(), 0u);
}



// The player's volumes and the focus mute reach the device, set before it opens or after.
TEST(DeferredAudio, TheMixGoesOnToTheDevice) {
    Calls calls;
    sd::DeferredAudioDevice stand;
    stand.setVolumes(0.5f, 0.8f, 0.25f);
    auto device = std::make_unique<RecordingDevice>(calls);
    // Ownership moves into the deferred device on the next line, so a plain pointer is kept for
    // reading the gains. It stays valid while that device holds the inner one.
    RecordingDevice* inner = device.get();
    stand.open(std::move(device));
    // The first volume multiplies the group's own: 0.5 times 0.8 gives 0.4 for effects, and 0.5
    // times 0.25 gives 0.125 for the engine.
    EXPECT_FLOAT_EQ(inner->gain(sd::MixGroup::Effects), 0.4f);
    EXPECT_FLOAT_EQ(inner->gain(sd::MixGroup::Engine), 0.125f);
    stand.setMuted(true);
    EXPECT_EQ(inner->gain(sd::MixGroup::Effects), 0);
    stand.setMuted(false);
    // This time the volumes change after opening, and the new product, 1 times 0.5, must reach the
    // inner device straight away.
    stand.setVolumes(1, 1, 0.5f);
    EXPECT_FLOAT_EQ(inner->gain(sd::MixGroup::Engine), 0.5f);
}

}  // namespace
