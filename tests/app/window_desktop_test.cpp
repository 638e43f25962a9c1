// The desktop's conventions in a real (off-screen) window: the focus lost pauses a level and mutes it,
// F11 and Alt+Return switch fullscreen, F12 saves a screenshot and says where, a first launch fits the
// display, and a gamepad plugged in before the game starts works at once.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "components/common/MessageToasts.h"
#include "engine/core/Engine.h"
#include "engine/input/window/SdlInputFeeder.h"
#include "engine/platform/window/WindowPresenter.h"
#include "game/level/HudCameraScript.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A window on SDL's off-screen driver (no display needed), or a skip where none can be had.
struct Window {
    // Both variables are set with an overwrite flag of 0, so a driver already chosen in the
    // environment stands. They are set before open() so that they are in place when SDL starts its
    // video. When open() fails the presenter is reset to null, which is what OPEN_OR_SKIP looks
    // for, and no other method may be called then.
    explicit Window(sd::Engine& engine, sd::WindowOptions options = {}) : engine(engine) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        presenter = std::make_unique<sd::WindowPresenter>(engine, options);
        std::string error;
        if (!presenter->open(error)) presenter.reset();
    }
    // The event only joins SDL's queue here; nothing reacts until the next frame() polls it.
    void push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
    }
    // Carries the real window's id, so that the event counts as this window's own. The caller must
    // run a frame() afterwards to have it handled.
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(presenter->window());
        push(e);
    }
    // Press and release each get a frame of their own, so the engine steps once with the key down
    // before the release is even queued. Only the press frame is drawn, which gives F12 a picture
    // to save.
    void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            e.key.keysym.mod = mod;
            e.key.windowID = SDL_GetWindowID(presenter->window());
            push(e);
            frame(type == SDL_KEYDOWN);
        }
    }
    // Events are polled before the step, so that the step sees them, and drawing comes last. The
    // step is a fixed 1/60 s whatever the real time, so 60 calls are one second of game time.
    void frame(bool draw = false) {
        presenter->pollEvents(engine);
        engine.frame(1.0f / 60);
        if (draw) presenter->present(engine);
    }
    // Held by reference: the engine must be declared before the Window, so that the presenter is
    // destroyed while it still exists.
    sd::Engine& engine;
    std::unique_ptr<sd::WindowPresenter> presenter;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test body itself.
#define OPEN_OR_SKIP(w) \
    if (!(w).presenter) GTEST_SKIP() << "no OpenGL window could be opened"

TEST(WindowDesktop, LosingTheFocusPausesTheLevelAndMutesItGettingItBackUnmutesOnly) {
    sd::Engine engine;
    engine.prefs().setInt("Vehicle", 1);
    engine.prefs().setInt("Level", 1);
    ASSERT_TRUE(engine.start("GamePlay"));
    Window w(engine);
    OPEN_OR_SKIP(w);
    game::HudCameraScript* hud = game::HudCameraScript::instance.get();
    ASSERT_NE(hud, nullptr);
    hud->OnclickInfo();
    // 300 frames at 1/60 s are 5 seconds of game time.
    for (int i = 0; i < 300; ++i) w.frame();  // through the countdown, driving
    ASSERT_FALSE(hud->isPause);
    const float timerBefore = hud->mytime;

    w.windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    w.frame();
    EXPECT_TRUE(hud->isPause);
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(engine.find("PauseMenu")) << "the pause panel is up, as the pause button shows it";
    EXPECT_TRUE(engine.audio().muted());
    for (int i = 0; i < 60; ++i) w.frame();
    // 61 frames, about one second, have run since the clock was read. A clock still counting down
    // would have lost about 1, far over the 0.1 allowed.
    EXPECT_LT(timerBefore - hud->mytime, 0.1f) << "the level's clock ran on without the focus";

    w.windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    w.frame();
    EXPECT_FALSE(engine.audio().muted());
    EXPECT_TRUE(hud->isPause) << "the level waits for its resume button";
    EXPECT_TRUE(engine.audio().paused()) << "the level's own audio pause stands";
    // Without this resume the level would still be paused from the first loss, and the last check
    // would pass whatever the second one did.
    hud->resumeFunction();
    // A second loss pauses again: each loss counts.
    w.windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    w.frame();
    EXPECT_TRUE(hud->isPause);
}

TEST(WindowDesktop, F11AndAltReturnSwitchFullscreenAndTheGameNeverSeesThatReturn) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"scene": "t", "objects": []})"));
    Window w(engine);
    OPEN_OR_SKIP(w);
    // SDL's desktop fullscreen flag contains the plain fullscreen bit, so this mask recognises
    // both kinds.
    auto fullscreen = [&] { return (SDL_GetWindowFlags(w.presenter->window()) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(fullscreen());
    w.key(SDLK_F11);
    EXPECT_TRUE(engine.platform().displayMode().fullscreen);
    EXPECT_TRUE(fullscreen());
    w.key(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(engine.platform().displayMode().fullscreen);
    EXPECT_FALSE(fullscreen());
    // Looks for the release as well as for a press left held, since key() has by now sent both.
    EXPECT_FALSE(engine.input().keyUp("Return") || engine.input().key("Return"));

    // The settings' window size reaches the window, within the usable area.
    sd::DisplayMode m = engine.platform().displayMode();
    m.width = 640;
    m.height = 400;
    engine.platform().setDisplayMode(m);
    // One frame without drawing has to be enough for the new size to reach the window.
    w.frame();
    int width = 0, height = 0;
    SDL_GetWindowSize(w.presenter->window(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(engine.platform().windowPlacement().width, 640);
}

TEST(WindowDesktop, F12SavesTheFrameAndSaysWhere) {
    sd::test::TempDir dir;
    sd::Engine engine;
    engine.service<sd::comp::MessageToasts>();
    ASSERT_TRUE(engine.loadSceneText(R"({"scene": "t", "objects": [
        {"name": "Panel", "rect": {"stretch": true}, "image": {"colour": [0.2, 0.6, 0.3, 1]}}]})"));
    // The test never creates this folder, so saving has to; otherwise the directory iterator below
    // would throw.
    engine.platform().setScreenshotDir(dir.path() / "Pictures" / "stuntdrive");
    Window w(engine);
    OPEN_OR_SKIP(w);
    w.key(SDLK_F12);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path() / "Pictures" / "stuntdrive")) files.push_back(e.path());
    // key() ran two frames, yet one press must leave exactly one file.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    EXPECT_GT(fs::file_size(files[0]), 100u);
    w.frame();
    sd::SceneObject* toast = engine.find("Message Toast");
    ASSERT_NE(toast, nullptr) << "no message for the player";
    EXPECT_EQ(toast->text()->text, "Screenshot saved: " + files[0].string());
}

TEST(WindowDesktop, AFirstLaunchFitsTheDisplayAndARememberedSizeIsKeptWithinIt) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"scene": "t", "objects": []})"));
    sd::WindowOptions first;
    first.width = first.height = 0;  // nothing remembered
    Window w(engine, first);
    OPEN_OR_SKIP(w);
    SDL_Rect usable;
    // Asked only after the window is open, because SDL answers this once its video is initialised.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int width = 0, height = 0;
    SDL_GetWindowSize(w.presenter->window(), &width, &height);
    EXPECT_LE(width, usable.w);
    EXPECT_LE(height, usable.h);
    EXPECT_GE(width, 800);
    EXPECT_EQ(engine.platform().usableWidth(), usable.w);
    EXPECT_EQ(engine.platform().displayMode().width, width) << "what opened is what the settings remember";
    // Closes the first window before the second opens on the same engine.
    w.presenter.reset();

    sd::WindowOptions huge;  // remembered from a larger screen
    // Oversized by 500 in both directions, so that width and height must each be cut down.
    huge.width = usable.w + 500;
    huge.height = usable.h + 500;
    huge.fitDisplay = true;
    Window big(engine, huge);
    OPEN_OR_SKIP(big);
    SDL_GetWindowSize(big.presenter->window(), &width, &height);
    EXPECT_LE(width, usable.w);
    EXPECT_LE(height, usable.h);
}

TEST(WindowDesktop, AGamepadPluggedInBeforeTheStartWorksAtOnce) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // SDL counts the starts of a subsystem, so this one keeps game controllers running until the
    // matching quit at the end, whatever the feeder starts and stops in between.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    {
        // The inner scope destroys the feeder, then the engine, before the pad is detached and the
        // subsystem is left.
        sd::Engine engine;
        sd::SdlInputFeeder feeder(engine);
        EXPECT_EQ(feeder.gamepads(), 1) << "the pad already there is opened with the game";
        // Its arrival event, when SDL sends one, finds it open already.
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        // For an arrival event SDL puts the device index here, not the instance id that its other
        // controller events carry.
        e.cdevice.which = device;
        feeder.handle(e, false);
        EXPECT_EQ(feeder.gamepads(), 1);
    }
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
