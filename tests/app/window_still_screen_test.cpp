// The window draws a picture only when it would differ from the one on screen: a still screen
// draws nothing while its frames go on, and draws again at the first change (a hover, a toast, an
// animation, a particle moving, a tyre mark laid); under an opaque full-screen panel the scene is not drawn at all; a still scene is
// copied from the picture it keeps, which shows what drawing it again would. And the sound device,
// opened after the first frame, plays what was asked for before it opened (the mix recorded by
// SDL's disk audio driver). SDL's off-screen video driver and Mesa's software renderer; frames are
// stepped with a chosen frame time and the window's frames are counted, never timed.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/common/ToastStack.h"
#include "engine/core/Engine.h"
#include "engine/platform/window/WindowPresenter.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"
#include "engine/render/window/SceneRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

// A lit box on a ground under a camera, a button in the middle of the screen, a toast and an opaque
// full-screen panel, both hidden.
const char* kScene = R"({"scene": "Still", "objects": [
  {"id": "cam", "name": "Main Camera", "transform": {"position": [0, 3, -8], "rotation": [15, 0, 0]}, "camera": {}},
  {"id": "sun", "name": "Sun", "transform": {"rotation": [50, 30, 0]}, "light": {}},
  {"id": "ground", "name": "Ground", "mesh": {"shape": "plane", "size": [40, 0, 40]}, "renderer": {"colour": [0.3, 0.5, 0.3, 1]}},
  {"id": "box", "name": "Box", "transform": {"position": [0, 0.5, 0]}, "mesh": {"shape": "box", "size": [1, 1, 1]},
   "renderer": {"colour": [0.8, 0.3, 0.2, 1]}},
  {"id": "button", "name": "Button", "rect": {"anchor": [0.5, 0.5], "size": [200, 60]}, "image": {"colour": [0.2, 0.4, 0.8, 1]},
   "button": {"label": "Hover me"}},
  {"id": "toast", "name": "Toast", "active": false, "rect": {"anchor": [0.5, 0.9], "size": [300, 40]},
   "image": {"colour": [0, 0, 0, 0.7]}, "text": {"text": "A toast"}},
  {"id": "panel", "name": "Panel", "active": false, "rect": {"stretch": true}, "image": {"colour": [0.05, 0.05, 0.1, 1]},
   "text": {"text": "Loading"}}
]})";

fs::path outputDir() {
    const char* bin = std::getenv("SD_TEST_BINARY_DIR");
    fs::path dir = fs::path(bin ? bin : fs::temp_directory_path().string()) / "window-still";
    fs::create_directories(dir);
    return dir;
}

// The scene in a window, stepped frame by frame.
struct Rig {
    // Loads the scene and opens the window; false (the test skips) where no window can be had.
    bool open(sd::WindowOptions options = {}) {
        sd::SceneError error;
        if (!engine.loadSceneText(kScene, &error)) {
            ADD_FAILURE() << error.describe();
            return false;
        }
        options.vsync = false;
        presenter = sd::makeWindowPresenter(engine, options);
        window = dynamic_cast<sd::WindowPresenter*>(presenter.get());
        return window != nullptr;
    }
    // Runs n frames; returns how many of them drew a picture.
    std::uint64_t frames(int n) {
        const std::uint64_t before = presenter->framesDrawn();
        for (int i = 0; i < n; ++i) {
            presenter->pollEvents(engine);
            engine.frame(kFrame);
            presenter->present(engine);
        }
        return presenter->framesDrawn() - before;
    }
    // The mouse moves to the middle of the window (over the button).
    void hoverTheButton() {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 400;
        e.motion.y = 240;
        SDL_PushEvent(&e);
    }
    sd::SceneObject& object(const char* name) { return *engine.findByName(name); }
    void puff() {
        sd::ParticleSpawn p;
        p.position = sd::Vec3(0, 1.5f, 0);
        p.velocity = sd::Vec3(1, 0, 0);
        p.startSize = p.endSize = 0.6f;
        p.startColour = p.endColour = sd::Vec4(0.9f, 0.9f, 0.9f, 0.8f);
        p.life = 1.5f * kFrame;
        engine.services().get<sd::ParticleSystem>().emit(p);
    }
    void layMark() {
        sd::GroundMarks& marks = engine.services().get<sd::GroundMarks>();
        if (track < 0) track = marks.openTrack();
        for (int i = 0; i < 2; ++i, markX += 0.5f)
            marks.lay(track, sd::Vec3(markX, 0, -2), sd::Vec3(0, 1, 0), sd::Vec3(0, 0, 1), 0.25f, 1);
    }

    sd::Engine engine;
    std::unique_ptr<sd::Presenter> presenter;
    sd::WindowPresenter* window = nullptr;
    int track = -1;
    float markX = -2;
};

class StillScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    Rig rig;
};

TEST_F(StillScreen, DrawsNothingUntilSomethingChangesThenDrawsAtOnce) {
    if (!rig.open()) GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
    EXPECT_GE(rig.frames(10), 1u) << "the first picture";
    EXPECT_EQ(rig.frames(120), 0u) << "two seconds of a still screen draw nothing";
    EXPECT_GE(rig.engine.time().realTimeExact(), 2.1) << "while the game's frames went on";

    struct Change {
        const char* what;
        std::function<void()> act;  // done before each of `changing` frames
        int changing;               // frames in which it changes
    };
    const Change changes[] = {
        {"the pointer moves onto a button", [&] { rig.hoverTheButton(); }, 1},
        {"a toast shows", [&] { rig.object("Toast").setActive(true); }, 1},
        {"the toast's text changes", [&] { rig.object("Toast").text()->text = "Another toast"; }, 1},
        {"a box moves", [&] { rig.object("Box").transform().translate(sd::Vec3(0.05f, 0, 0)); }, 10},
        {"the camera turns", [&] { rig.object("Main Camera").transform().rotate(sd::Vec3(0, 1, 0)); }, 5},
        {"a puff drifts past (each lives a frame and a half)", [&] { rig.puff(); }, 10},
        {"a tyre mark is laid", [&] { rig.layMark(); }, 4},
    };
    for (const Change& c : changes) {
        for (int i = 0; i < c.changing; ++i) {
            c.act();
            EXPECT_EQ(rig.frames(1), 1u) << c.what << ": the frame after the change draws";
        }
        // A shadow drawn every other frame while things move is brought up to date once they stop.
        EXPECT_LE(rig.frames(1), 1u) << c.what;
        EXPECT_EQ(rig.frames(30), 0u) << c.what << ": still again, nothing more is drawn";
    }
    EXPECT_TRUE(rig.object("Button").button()->hovered);
}

// An animation of the interface is a change on screen frame by frame: a toast sliding in and
// fading out draws while it moves, and nothing while it sits still or once it has gone.
TEST_F(StillScreen, AToastSlidingInAndFadingOutDrawsWhileItMoves) {
    if (!rig.open()) GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
    rig.frames(10);
    ASSERT_EQ(rig.frames(30), 0u);
    using sd::comp::ToastStack;
    constexpr float kShown = 1.5f;  // seconds: a slide, a still while, a fade
    rig.engine.service<ToastStack>().show("Sliding in", {}, "Moving Toast", kShown);
    const int slide = int(ToastStack::kSlideSeconds / kFrame), fade = int(ToastStack::kFadeSeconds / kFrame);
    const int still = int(kShown / kFrame) - slide - fade;
    struct Phase {
        const char* what;
        int frames, leastDrawn, mostDrawn;
    } phases[] = {
        {"sliding in", slide, slide * 3 / 4, slide},
        {"sitting still", still - 4, 0, 2},
        {"fading out, then taken off", fade + 8, fade * 3 / 4, fade + 8},
        {"gone", 60, 0, 0},
    };
    for (const Phase& p : phases) {
        const std::uint64_t drawn = rig.frames(p.frames);
        EXPECT_GE(drawn, std::uint64_t(p.leastDrawn)) << p.what;
        EXPECT_LE(drawn, std::uint64_t(p.mostDrawn)) << p.what;
    }
    EXPECT_TRUE(rig.engine.service<ToastStack>().shown().empty());
}

TEST_F(StillScreen, UnderAnOpaquePanelTheSceneIsNeitherDrawnNorWaitedFor) {
    if (!rig.open()) GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
    rig.frames(10);
    rig.object("Panel").setActive(true);
    EXPECT_EQ(rig.frames(1), 1u);
    EXPECT_EQ(rig.window->sceneRenderer().stats().cameras, 0) << "the scene was not drawn under the panel";
    for (int i = 0; i < 10; ++i) {
        rig.object("Box").transform().translate(sd::Vec3(0.05f, 0, 0));
        EXPECT_EQ(rig.frames(1), 0u) << "a box moving behind the panel changes nothing on screen";
    }
    rig.object("Panel").setActive(false);
    EXPECT_EQ(rig.frames(1), 1u) << "the scene shows again, the box where it went";
    EXPECT_EQ(rig.window->sceneRenderer().stats().cameras, 1);
    EXPECT_EQ(rig.frames(30), 0u);
}

// The picture of a still scene with a changed interface over it (the scene copied from the picture
// it keeps) is the picture a window that draws it all for the first time shows.
TEST_F(StillScreen, AStillScenesKeptPictureShowsWhatDrawingItWould) {
    auto shoot = [](bool stillFirst, const std::string& name) {
        Rig run;
        const fs::path file = outputDir() / (name + ".png");
        fs::remove(file);
        sd::WindowOptions options;
        options.screenshotFile = file.string();
        options.screenshotAfter = stillFirst ? 1.0f : 0.0f;  // exact: frames are 1/60 s
        if (!run.open(options)) return std::vector<unsigned char>{};
        if (stillFirst) {
            run.frames(30);
            run.hoverTheButton();  // the scene, still, is drawn into the picture it keeps
            run.frames(29);
            run.object("Toast").setActive(true);
            run.frames(1);  // the 60th frame, at one second: the scene is copied
            EXPECT_TRUE(run.window->sceneRenderer().stats().fromKeptPicture) << "the scene was drawn again";
        } else {
            run.hoverTheButton();
            run.object("Toast").setActive(true);
            run.frames(1);
        }
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
        std::vector<unsigned char> rgb;
        if (data) rgb.assign(data, data + std::size_t(w) * std::size_t(h) * 3);
        stbi_image_free(data);
        return rgb;
    };
    const std::vector<unsigned char> fresh = shoot(false, "drawn-at-once");
    if (fresh.empty()) GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
    const std::vector<unsigned char> kept = shoot(true, "from-the-kept-picture");
    ASSERT_EQ(kept.size(), fresh.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) differ += std::abs(int(kept[i]) - int(fresh[i])) > 2;
    EXPECT_LT(double(differ) / double(kept.size()), 0.0005) << "see " << outputDir();
}

// The sound device opens after the first frame. A click asked for before it did is heard after it
// opens: SDL's disk driver writes the mixed output to a file, which holds the click, and stays
// silent when nothing was asked for.
TEST(WindowSound, SoundsAskedForBeforeTheDeviceOpensAreHeardAfterItOpens) {
    for (bool click : {true, false}) {
        const fs::path mix = outputDir() / (click ? "mix-with-click.raw" : "mix-silent.raw");
        fs::remove(mix);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
        {
            sd::Engine engine;
            sd::SceneError error;
            ASSERT_TRUE(engine.loadSceneText(R"({"scene": "S", "objects": [{"id": "s", "name": "Speaker", "audio": {}}]})", &error))
                << error.describe();
            sd::WindowOptions options;
            options.vsync = false;
            auto presenter = sd::makeWindowPresenter(engine, options);
            if (!presenter) {
                unsetenv("SDL_AUDIODRIVER");
                GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
            }
            if (click) engine.findByName("Speaker")->audio()->playOneShot({"sounds/click.wav"});
            // Frames until the device has written half a second of sound (its own pace: real time).
            for (int i = 0; i < 400 && (!fs::exists(mix) || fs::file_size(mix) < 44100 * 4 / 2); ++i) {
                presenter->pollEvents(engine);
                engine.frame(kFrame);
                presenter->present(engine);
                SDL_Delay(5);
            }
            presenter.reset();
        }  // the engine closes the device, which writes out what it mixed
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::ifstream in(mix, std::ios::binary);
        ASSERT_TRUE(in) << "no sound device was opened on SDL's disk driver";
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 44100u * 4 / 4) << "the device wrote less than a quarter of a second";
        std::size_t loud = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int sample = std::int16_t(std::uint16_t(std::uint8_t(bytes[i])) | std::uint16_t(std::uint8_t(bytes[i + 1])) << 8);
            loud += std::abs(sample) > 500;
        }
        if (click)
            EXPECT_GT(loud, 200u) << "the click asked for before the device opened was not in the mix";
        else
            EXPECT_EQ(loud, 0u) << "nothing was asked for, yet the mix holds sound";
    }
}

}  // namespace
