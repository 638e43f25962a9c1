// The desktop's side of the platform: the XDG user-dirs file, the sound's mix groups and mute, a file
// written atomically, and the display mode's revisions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/TextFile.h"
#include "engine/platform/UserDirs.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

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

TEST(AudioMix, TheGroupsGainFollowTheVolumesAndTheMute) {
    sd::Engine engine;
    sd::AudioDevice& audio = engine.audio();
    audio.setVolumes(0.5f, 0.8f, 2.0f);  // held to 1
    EXPECT_NEAR(audio.gain(sd::MixGroup::Effects), 0.4f, 1e-6f);
    EXPECT_NEAR(audio.gain(sd::MixGroup::Engine), 0.5f, 1e-6f);
    engine.platform().setFocused(false);  // the window lost the focus
    EXPECT_TRUE(audio.muted());
    EXPECT_EQ(audio.gain(sd::MixGroup::Effects), 0.0f);
    EXPECT_FALSE(audio.paused()) << "the mute leaves the game's own pause alone";

    // A device that replaces this one (the window's) takes the mix as it stands.
    struct Quiet final : sd::AudioDevice {
        void playOneShot(const sd::AudioClip&, float, const sd::SceneObject*) override {}
    };
    engine.setAudioDevice(std::make_unique<Quiet>());
    EXPECT_TRUE(engine.audio().muted());
    engine.platform().setFocused(true);
    EXPECT_NEAR(engine.audio().gain(sd::MixGroup::Effects), 0.4f, 1e-6f);
}

TEST(TextFile, AnAtomicWriteReplacesTheFileAndLeavesNothingBeside) {
    sd::test::TempDir dir;
    const fs::path file = dir.path() / "sub" / "settings.json";
    std::string error;
    ASSERT_TRUE(sd::writeTextFileAtomically(file, "first", error)) << error;
    ASSERT_TRUE(sd::writeTextFileAtomically(file, "second", error)) << error;
    std::string text;
    ASSERT_TRUE(sd::readTextFile(file, text, error));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << "a temporary file was left";
    EXPECT_FALSE(sd::writeTextFileAtomically(file / "under a file", "y", error)) << "a folder that cannot be";
    EXPECT_FALSE(error.empty());
}

TEST(DisplayMode, EachChangeIsARevisionAndTheSameModeIsNone) {
    sd::Platform p;
    const unsigned start = p.displayRevision();
    sd::DisplayMode m = p.displayMode();
    p.setDisplayMode(m);
    EXPECT_EQ(p.displayRevision(), start);
    p.toggleFullscreen();
    EXPECT_TRUE(p.displayMode().fullscreen);
    EXPECT_EQ(p.displayRevision(), start + 1);
}

}  // namespace
