// The desktop's side of the platform: the XDG user-dirs file, the sound's mix groups and mute, a file
// written atomically, and the display mode's revisions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/TextFile.h"
#include "engine/platform/UserDirs.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each case hands a whole user-dirs text to userDirIn and compares the path it gives. A want of ""
// becomes an empty path, which is how the lookup answers when the key is absent or its value is
// refused. Two of the refusals are easy to lose: a value that is just the home folder, and one
// without quotes.
TEST(UserDirs, ThePicturesFolderIsReadAsTheDesktopWritesIt) {
    const fs::path home = "/home/pat";
    struct Case {
        const char* what;
        const char* text;
        const char* want;  // "" for none
    };
    const Case cases[] = {
        {"under the home folder", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/pat/Pictures"},
        {"an absolute path", "XDG_PICTURES_DIR=\"/data/photos\"", "/data/photos"},
        {"a comment and blanks", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n  XDG_PICTURES_DIR = \"$HOME/Bilder\"  \n", "/home/pat/Bilder"},
        {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/pat/B"},
        {"turned off: set to the home folder", "XDG_PICTURES_DIR=\"$HOME/\"", ""},
        {"a relative path is no path", "XDG_PICTURES_DIR=\"Pictures\"", ""},
        {"not quoted", "XDG_PICTURES_DIR=$HOME/Pictures", ""},
        {"not there", "XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sd::userDirIn(c.text, "XDG_PICTURES_DIR", home), fs::path(c.want)) << c.what;
}

// The loudest sample of the last `seconds` of a recording.
int peakOfLast(const std::vector<std::int16_t>& r, double seconds) {
    // Clamped to the recording's length, so r.size() - n cannot wrap below zero. Asking for 0.1 s
    // takes a tenth of kRate samples, and an empty recording gives a peak of 0.
    const std::size_t n = std::min(r.size(), std::size_t(seconds * sd::RecordingAudioDevice::kRate));
    int peak = 0;
    // Widened to int before the abs, since -32768 has no positive counterpart in 16 bits.
    for (std::size_t i = r.size() - n; i < r.size(); ++i) peak = std::max(peak, std::abs(int(r[i])));
    return peak;
}

// Through the real mixer: the engine group's volume scales what the loops are heard at, the effects
// group's the one-shots, the master both, and the mute silences everything without pausing it.
TEST(AudioMix, TheGroupsFollowTheVolumesAndTheMuteSilencesThem) {
    sd::Log log;
    sd::RecordingAudioDevice audio(fs::path(SD_SOURCE_DIR) / "content", log);
    audio.startRecording();
    ASSERT_GT(audio.startLoop({"sounds/engine.wav"}, 0.5f, 1), 0);
    // Each step advances 0.3 s but measures only the last 0.1 s, so the 0.2 s right after a change
    // stays out of the peak.
    audio.advance(0.3);
    const int full = peakOfLast(audio.recorded(), 0.1);
    // A reference near silence would let the ratio checks below pass without showing anything.
    ASSERT_GT(full, 1000);
    audio.setVolumes(1, 1, 0.5f);
    audio.advance(0.3);
    EXPECT_NEAR(peakOfLast(audio.recorded(), 0.1), full * 0.5, full * 0.1) << "the engine group at half";
    // The engine group goes back to 1 while the effects group drops to 0, so the loop must return
    // to its full level.
    audio.setVolumes(1, 0, 1);
    audio.advance(0.3);
    EXPECT_NEAR(peakOfLast(audio.recorded(), 0.1), full, full * 0.1) << "the effects volume touched the loop";
    audio.setVolumes(0.5f, 1, 1);
    audio.advance(0.3);
    EXPECT_NEAR(peakOfLast(audio.recorded(), 0.1), full * 0.5, full * 0.1) << "the master at half";
    // A gain is the master times the group: 0.5 * 1.
    EXPECT_NEAR(audio.gain(sd::MixGroup::Engine), 0.5f, 1e-6f);
    audio.setVolumes(1, 1, 1);
    audio.setMuted(true);
    audio.advance(0.3);
    EXPECT_LT(peakOfLast(audio.recorded(), 0.1), 20) << "heard while muted";
    EXPECT_FALSE(audio.paused()) << "the mute leaves the game's own pause alone";
    EXPECT_EQ(audio.voices().size(), 1u) << "the loop goes on under the mute";
    audio.setMuted(false);
    audio.advance(0.3);
    EXPECT_NEAR(peakOfLast(audio.recorded(), 0.1), full, full * 0.1);
}

TEST(AudioMix, TheWindowsFocusMutesAndTheNextDeviceTakesTheMix) {
    sd::Engine engine;
    engine.audio().setVolumes(0.5f, 0.8f, 2.0f);  // held to 1
    // The master times the effects group: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(engine.audio().gain(sd::MixGroup::Effects), 0.4f, 1e-6f);
    engine.platform().setFocused(false);
    EXPECT_TRUE(engine.audio().muted());
    // Muted, a gain reads 0 whatever the volumes are; they are kept, as the last check shows.
    EXPECT_EQ(engine.audio().gain(sd::MixGroup::Engine), 0.0f);
    // The window's device replaces the headless one: it starts with the mix as it stands.
    engine.setAudioDevice(std::make_unique<sd::RecordingAudioDevice>(engine.contentDir(), engine.log()));
    EXPECT_TRUE(engine.audio().muted());
    engine.platform().setFocused(true);
    // Read from the new device: 0.5 * 1, with the 2.0 held to 1. An unheld volume would give 1.0,
    // and a device with a fresh mix would not give 0.5.
    EXPECT_NEAR(engine.audio().gain(sd::MixGroup::Engine), 0.5f, 1e-6f);
}

TEST(TextFile, AnAtomicWriteReplacesTheFileAndLeavesNothingBeside) {
    sd::test::TempDir dir;
    // The test does not make "sub" itself, so the first write also has to create the folder.
    const fs::path file = dir.path() / "sub" / "settings.json";
    std::string error;
    ASSERT_TRUE(sd::writeTextFileAtomically(file, "first", error)) << error;
    ASSERT_TRUE(sd::writeTextFileAtomically(file, "second", error)) << error;
    std::string text;
    ASSERT_TRUE(sd::readTextFile(file, text, error));
    EXPECT_EQ(text, "second");
    // Counts the folder's entries: 1 means settings.json alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << "a temporary file was left";
    // The parent here is a regular file, so no folder can be made; the failure has to come back as
    // false with a reason in error.
    EXPECT_FALSE(sd::writeTextFileAtomically(file / "under a file", "y", error)) << "a folder that cannot be";
    EXPECT_FALSE(error.empty());
}

TEST(DisplayMode, EachChangeIsARevisionAndTheSameModeIsNone) {
    sd::Platform p;
    const unsigned start = p.displayRevision();
    sd::DisplayMode m = p.displayMode();
    // Writes back the mode just read, which must not count as a change.
    p.setDisplayMode(m);
    EXPECT_EQ(p.displayRevision(), start);
    p.toggleFullscreen();
    EXPECT_TRUE(p.displayMode().fullscreen);
    EXPECT_EQ(p.displayRevision(), start + 1);
}

}  // namespace
