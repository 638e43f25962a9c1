// Platform services the game reaches: opening addresses (web only), the journal of calls, and the
// save store committed by the frame loop so that a killed run keeps every finished frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Platform, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/app?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},       // spaces would split into several arguments somewhere
        {"https://example.com/\n--option", false},
        {"-https://example.com", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        EXPECT_EQ(e.platform().openURL(c.address), c.accepted) << c.address;
        EXPECT_EQ(e.journal().contains(std::string("url ") + c.address), c.accepted) << c.address;
        EXPECT_EQ(e.log().contains("refused"), !c.accepted) << c.address;
    }
}

TEST(Journal, RecordsCallsInOrderAndHandsOutWhatIsNew) {
    sd::Engine e;
    sd::SceneObject& o = e.createObject("Speaker");
    o.addAudio().playOneShot({"sounds/click.wav"});
    e.time().setTimeScale(0);
    o.audio()->playOneShot({});  // no clip: nothing played
    e.audio().setPaused(true);
    o.audio()->playOneShot({"sounds/coin.wav"});  // asked for while paused: still the game's call
    EXPECT_EQ(e.journal().takeNew(), (std::vector<std::string>{"sound sounds/click.wav", "timescale 0", "sound sounds/coin.wav"}));
    e.platform().openURL("https://example.com");
    EXPECT_EQ(e.journal().takeNew(), std::vector<std::string>{"url https://example.com"});
    EXPECT_LT(e.journal().find("timescale 0"), e.journal().find("url https://example.com"));
}

// A child process plays frames and is killed with SIGKILL between frames: every write of a finished
// frame is in the store when it is opened again; the unfinished frame's write is not.
TEST(SaveStore, AKilledRunKeepsEveryFinishedFrame) {
    sd::test::TempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sd::EngineOptions o;
        o.dataDir = dir.path();
        sd::Engine e(o);
        for (int frame = 1; frame <= 30; ++frame) {
            e.prefs().setInt("Frame", frame);
            e.prefs().setString("GameOver", "LevelComplete");
            e.frame(1.0f / 60);
        }
        e.prefs().setInt("Frame", 999);  // this frame never finishes
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    sd::EngineOptions o;
    o.dataDir = dir.path();
    sd::Engine reopened(o);
    EXPECT_EQ(reopened.prefs().getInt("Frame"), 30);
    EXPECT_EQ(reopened.prefs().getString("GameOver"), "LevelComplete");
    EXPECT_FALSE(reopened.log().contains("corrupt"));
}

}  // namespace

// The quality "auto" comes to by the picture's size, so a software renderer keeps its frame rate;
// anti-aliasing "auto" is 4x on a graphics card and none on a software renderer, and any choice is
// held to what the preset allows.
TEST(Platform, AutoQualityFollowsThePictureAndAntiAliasingTheRenderer) {
    struct Case {
        int width, height;
        sd::QualityPreset preset;
    };
    for (const Case& c : {Case{800, 480, sd::QualityPreset::High}, Case{1280, 720, sd::QualityPreset::Medium},
                          Case{1920, 1080, sd::QualityPreset::Medium}, Case{2560, 1440, sd::QualityPreset::Low}}) {
        sd::Engine engine;
        engine.platform().setScreenSize(c.width, c.height);
        EXPECT_EQ(engine.platform().quality().preset, c.preset) << c.width << "x" << c.height;
    }
    const sd::QualityLevel& high = sd::qualityLevel(sd::QualityPreset::High);
    const sd::QualityLevel& low = sd::qualityLevel(sd::QualityPreset::Low);
    const sd::GraphicsMode autoSamples{sd::QualityChoice::Auto, sd::kAutoSamples};
    EXPECT_EQ(sd::samplesFor(autoSamples, high, false), 4);
    EXPECT_EQ(sd::samplesFor(autoSamples, high, true), 0);
    EXPECT_EQ(sd::samplesFor({sd::QualityChoice::High, 4}, high, true), 4) << "asked for by name, it is drawn";
    EXPECT_EQ(sd::samplesFor({sd::QualityChoice::Low, 8}, low, false), 0) << "the low preset draws without";
    EXPECT_EQ(sd::samplesFor({sd::QualityChoice::High, 1}, high, false), 0) << "one sample is none";
}
