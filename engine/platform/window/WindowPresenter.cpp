#include "engine/platform/window/WindowPresenter.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/audio/window/MixerAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/input/window/SdlInputFeeder.h"
#include "engine/platform/window/Inspector.h"
#include "engine/platform/window/Screenshot.h"
#include "engine/render/window/SceneRenderer.h"
#include "engine/ui/window/UiRenderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sd {
namespace {

double seconds(Uint64 ticks) { return double(ticks) / double(SDL_GetPerformanceFrequency()); }

// The icon the desktop shows in the title bar and the task switcher; one that cannot be read is
// logged and the window keeps the desktop's default.
void setWindowIcon(SDL_Window* window, const std::filesystem::path& file, Log& log) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log.error("window icon " + file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read"));
        return;
    }
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    stbi_image_free(pixels);
}

}  // namespace

std::unique_ptr<Presenter> makeWindowPresenter(Engine& engine, const WindowOptions& options) {
    auto p = std::make_unique<WindowPresenter>(engine, options);
    std::string error;
    if (!p->open(error)) {
        engine.log().error("no window: " + error);
        return nullptr;
    }
    return p;
}

// Mesa keeps a few allocations of its own until the process ends and unloads the driver module
// before the leak check runs, so the check can neither name nor suppress them. They are made while
// the window and its context are opened and closed; the leak check looks away only then.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    ~DriverAllocations() {}  // a scope guard all the same: no unused-variable warning
#endif
};

WindowPresenter::WindowPresenter(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options) {}

WindowPresenter::~WindowPresenter() {
    if (!options_.screenshotFile.empty() && !screenshotDone_) {
        // A run that ends before the moment asked for would otherwise leave no trace of why.
        char when[96];
        std::snprintf(when, sizeof when, " not taken: the run ended at %.2f s, before %.2f s", engine_.time().realTimeExact(),
                      double(options_.screenshotAfter));
        const std::string line = "screenshot " + options_.screenshotFile + when;
        engine_.log().error(line);
        std::fprintf(stderr, "%s: %s\n", engine_.options().app.name.c_str(), line.c_str());
    }
    // GL objects go before their context, the context before the window.
    inspector_.reset();
    ui_.reset();
    scene_.reset();
    input_.reset();
    const DriverAllocations driver;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowPresenter::open(std::string& error) {
    const DriverAllocations driver;  // the GL driver's own start-up allocations live as long as it does
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // With no display SDL falls back to its off-screen driver, a window nobody sees. That counts as
    // no display unless the driver was asked for by name or the run is only there for a screenshot.
    const std::string driverName = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* askedFor = SDL_getenv("SDL_VIDEODRIVER");
    if ((driverName == "offscreen" || driverName == "dummy") && !(askedFor && *askedFor) && options_.screenshotFile.empty()) {
        error = "no display (SDL found only its " + driverName + " video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::clamp(options_.width, 160, 16384), h = std::clamp(options_.height, 120, 16384);
    window_ = SDL_CreateWindow(engine_.options().app.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (!options_.icon.empty()) setWindowIcon(window_, engine_.contentDir() / options_.icon, engine_.log());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    vsyncOn_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options_.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        refreshSeconds_ = 1.0 / mode.refresh_rate;

    scene_ = std::make_unique<gl::SceneRenderer>();
    if (!scene_->init(error)) return false;
    ui_ = std::make_unique<gl::UiRenderer>();
    std::string uiError;
    if (!ui_->init(engine_.contentDir() / "fonts", uiError)) engine_.log().error("interface text: " + uiError);
    input_ = std::make_unique<SdlInputFeeder>(engine_);
    inspector_ = std::make_unique<Inspector>(window_, context_);
    if (auto audio = MixerAudioDevice::open(engine_.contentDir(), engine_.log())) engine_.setAudioDevice(std::move(audio));

    updateSize(engine_);
    engine_.log().info(std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " +
                       reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + std::to_string(drawableW_) + "x" +
                       std::to_string(drawableH_));
    openedAt_ = lastFrame_ = lastPresent_ = SDL_GetPerformanceCounter();
    return true;
}

void WindowPresenter::updateSize(Engine& engine) {
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_->setWindowSize(ww, wh);
    engine.platform().setScreenSize(drawableW_, drawableH_);
}

void WindowPresenter::pollEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSize(engine);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_->releaseAll();
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) inspector_->toggle();
        const bool overlayWantsMouse = inspector_->handle(e);
        input_->handle(e, overlayWantsMouse);
    }
}

float WindowPresenter::nextFrameSeconds() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = seconds(now - lastFrame_);
    lastFrame_ = now;
    // A stall (a window drag, a breakpoint, a slow load) counts as one long frame at most.
    lastFrameSeconds_ = float(std::clamp(elapsed, 0.0, double(std::max(options_.maxFrameSeconds, 0.001f))));
    return lastFrameSeconds_;
}

void WindowPresenter::present(Engine& engine) {
    const Uint64 start = SDL_GetPerformanceCounter();
    scene_->render(engine, drawableW_, drawableH_);
    ui_->render(engine, drawableW_, drawableH_);
    inspector_->draw(engine, lastFrameSeconds_);

    // The engine's real time: the wall clock in play, and exact in a script run, whose frames are
    // of a fixed length and run as fast as they can be drawn.
    if (!options_.screenshotFile.empty() && !screenshotDone_ &&
        engine.time().realTimeExact() >= double(options_.screenshotAfter)) {
        screenshotDone_ = true;
        std::string error;
        if (gl::writeScreenshot(options_.screenshotFile, drawableW_, drawableH_, error))
            engine.log().info("screenshot: " + options_.screenshotFile);
        else
            engine.log().error("screenshot: " + error);
        engine.platform().quit();
    }
    lastDrawSeconds_ = seconds(SDL_GetPerformanceCounter() - start);
    SDL_GL_SwapWindow(window_);

    // Where the swap does not wait for the display (no vsync available, an off-screen driver), keep
    // to the display's rate anyway rather than spin.
    if (options_.vsync) {
        const double spent = seconds(SDL_GetPerformanceCounter() - lastPresent_);
        if (spent < refreshSeconds_ - 0.001) SDL_Delay(Uint32((refreshSeconds_ - spent) * 1000.0));
    }
    lastPresent_ = SDL_GetPerformanceCounter();
}

}  // namespace sd
