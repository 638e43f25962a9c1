#pragma once
// The windowed runtime: an SDL2 window with an OpenGL 3.3 core context, the display-paced clock,
// events into engine input, the scene and interface renderers, sound, screenshots and the F1
// inspector. A frame whose picture would be the one on screen is not drawn.
//
// The desktop's keys: F11 and Alt+Return switch desktop fullscreen; F12 writes the frame as a PNG
// to the platform's screenshot folder and tells the player its name; F1 the inspector. The window
// follows the platform's display mode (engine/platform/Platform.h) as it changes, reports where it
// is and how large, and tells the platform when it loses and gets back the keyboard focus.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/platform/Presenter.h"
#include "engine/platform/window/FramesInFlight.h"

namespace sd {

class DeferredAudioDevice;
class Inspector;
class SdlInputFeeder;
namespace gl {
class SceneRenderer;
class UiRenderer;
}

class WindowPresenter final : public Presenter {
public:
    // A screen that has not changed for this many frames is still: the loop slows to kStillRate
    // (frames a second), waking at once for input.
    static constexpr int kStillFramesBeforeSlowing = 30;
    static constexpr double kStillRate = 20;

    WindowPresenter(Engine& engine, const WindowOptions& options);
    ~WindowPresenter() override;
    bool open(std::string& error);

    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;
    float nextFrameSeconds() override;
    bool closeRequested() const override { return closeRequested_; }
    std::uint64_t framesDrawn() const override { return framesDrawn_; }
    bool screenshotFailed() const override { return screenshotFailed_; }

    // Seconds the last present() spent drawing (before the swap), for the benchmark; 0 when the
    // frame was not drawn.
    double lastDrawSeconds() const { return lastDrawSeconds_; }
    const gl::SceneRenderer& sceneRenderer() const { return *scene_; }
    SDL_Window* window() const { return window_; }
    // Milliseconds from the program's start to the end of the first frame's swap (0 before it).
    double firstFrameMilliseconds() const { return firstFrameMs_; }
    // What is left to set up after the first frame (scene shaders, the rest of the font, the sound
    // device) is done, one piece a frame; true once all of it is.
    bool warmedUp() const { return warmUpStep_ >= kWarmUpSteps; }

private:
    void updateSize(Engine& engine);
    bool fullscreen() const;
    void reportPlacement();
    void applyDisplayMode();
    void takeScreenshot(Engine& engine);
    void warmUp(Engine& engine);
    void pace(bool drew);

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<gl::SceneRenderer> scene_;
    std::unique_ptr<gl::UiRenderer> ui_;
    std::unique_ptr<SdlInputFeeder> input_;
    std::unique_ptr<Inspector> inspector_;
    DeferredAudioDevice* audio_ = nullptr;  // the engine's, until the sound device is open
    int drawableW_ = 0, drawableH_ = 0;
    Uint64 openedAt_ = 0, lastFrame_ = 0, lastPresent_ = 0;
    float lastFrameSeconds_ = 1.0f / 60;
    double lastDrawSeconds_ = 0;
    double refreshSeconds_ = 1.0 / 60;
    std::uint64_t framesDrawn_ = 0;
    FramesInFlight inFlight_;
    int stillFrames_ = 0;
    bool redrawNext_ = true;  // the picture on screen may be gone (first frame, resize, exposure)
    bool lastCovered_ = false;
    bool inspectorOnScreen_ = false;
    static constexpr int kWarmUpSteps = 3;
    int warmUpStep_ = 0;
    double firstFrameMs_ = 0;
    std::string openTimes_;  // for the first frame's log line
    bool clockedFrame_ = false;  // this frame's length came from nextFrameSeconds()
    bool vsyncOn_ = false;
    bool vsyncWanted_ = true;
    unsigned appliedRevision_ = 0;
    bool screenshotAsked_ = false;
    bool screenshotDone_ = false;
    bool screenshotFailed_ = false;
    bool closeRequested_ = false;
};

}  // namespace sd
