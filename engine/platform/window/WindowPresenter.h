#pragma once
// The windowed runtime: an SDL2 window with an OpenGL 3.3 core context, the display-paced clock,
// events into engine input, the scene and interface renderers, sound, screenshots and the F1
// inspector.
//
// The desktop's keys: F11 and Alt+Return switch desktop fullscreen; F12 writes the frame as a PNG
// to the platform's screenshot folder and tells the player its name; F1 the inspector. The window
// follows the platform's display mode (engine/platform/Platform.h) as it changes, reports where it
// is and how large, and tells the platform when it loses and gets back the keyboard focus.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/platform/Presenter.h"

namespace sd {

class Inspector;
class SdlInputFeeder;
namespace gl {
class SceneRenderer;
class UiRenderer;
}

class WindowPresenter final : public Presenter {
public:
    WindowPresenter(Engine& engine, const WindowOptions& options);
    ~WindowPresenter() override;
    bool open(std::string& error);

    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;
    float nextFrameSeconds() override;
    bool closeRequested() const override { return closeRequested_; }

    // Seconds the last present() spent drawing (before the swap), for the benchmark.
    double lastDrawSeconds() const { return lastDrawSeconds_; }
    const gl::SceneRenderer& sceneRenderer() const { return *scene_; }
    SDL_Window* window() const { return window_; }

private:
    void updateSize(Engine& engine);
    bool fullscreen() const;
    void reportPlacement();
    void applyDisplayMode();
    void takeScreenshot(Engine& engine);

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<gl::SceneRenderer> scene_;
    std::unique_ptr<gl::UiRenderer> ui_;
    std::unique_ptr<SdlInputFeeder> input_;
    std::unique_ptr<Inspector> inspector_;
    int drawableW_ = 0, drawableH_ = 0;
    Uint64 openedAt_ = 0, lastFrame_ = 0, lastPresent_ = 0;
    float lastFrameSeconds_ = 1.0f / 60;
    double lastDrawSeconds_ = 0;
    double refreshSeconds_ = 1.0 / 60;
    bool vsyncOn_ = false;
    bool vsyncWanted_ = true;
    unsigned appliedRevision_ = 0;
    bool screenshotAsked_ = false;
    bool screenshotDone_ = false;
    bool closeRequested_ = false;
};

}  // namespace sd
