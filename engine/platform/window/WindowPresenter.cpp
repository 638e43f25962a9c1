#include "engine/platform/window/WindowPresenter.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>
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

// The largest common window size that fits the usable area with room for the window's frame.
std::pair<int, int> fittingSize(const SDL_Rect& usable) {
    static constexpr std::pair<int, int> kSizes[] = {{3840, 2160}, {2560, 1440}, {1920, 1080}, {1600, 900},
                                                     {1366, 768},  {1280, 720},  {1024, 600},  {800, 480}};
    for (auto size : kSizes)
        if (size.first <= usable.w * 9 / 10 && size.second <= usable.h * 9 / 10) return size;
    return {std::min(800, usable.w), std::min(480, usable.h)};
}

// The display whose bounds hold the point, or -1.
int displayAt(int x, int y) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        const SDL_Point p{x, y};
        if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_PointInRect(&p, &b)) return i;
    }
    return -1;
}

SDL_Rect usableArea(int display) {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) SDL_GetDisplayBounds(display, &r);
    return r;
}

// A file name for a screenshot taken now: stuntdrive-20260105-142233.png (and -2, -3... when taken
// within the same second).
std::filesystem::path screenshotName(const std::filesystem::path& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = dir / (std::string("stuntdrive-") + stamp + ".png");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(file, ec); ++n) file = dir / (std::string("stuntdrive-") + stamp + "-" + std::to_string(n) + ".png");
    return file;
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
    // Where it was last time while that place is on a display, else centred on the primary display;
    // never larger than the usable area of its display (a first launch: the largest common size
    // that fits).
    int display = options_.positioned ? displayAt(options_.x + 40, options_.y + 20) : -1;
    const bool placed = display >= 0;
    if (!placed) display = 0;
    const SDL_Rect usable = usableArea(display);
    int w = options_.width, h = options_.height;
    const bool fit = options_.fitDisplay || w <= 0 || h <= 0;
    if (w <= 0 || h <= 0) std::tie(w, h) = fittingSize(usable);
    if (fit && usable.w > 0 && usable.h > 0) {
        w = std::min(w, usable.w);
        h = std::min(h, usable.h);
    }
    w = std::clamp(w, 160, 16384);
    h = std::clamp(h, 120, 16384);
    const int x = placed ? options_.x : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    const int y = placed ? options_.y : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    window_ = SDL_CreateWindow(engine_.options().app.title.c_str(), x, y, w, h, flags);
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
    vsyncWanted_ = options_.vsync;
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
    // What was opened is what the game now asks for: F11 and the settings screen change it from here.
    DisplayMode opened;
    opened.fullscreen = options_.fullscreen;
    SDL_GetWindowSize(window_, &opened.width, &opened.height);
    opened.vsync = options_.vsync;
    if (options_.fullscreen) {
        opened.width = engine_.platform().displayMode().width;
        opened.height = engine_.platform().displayMode().height;
    }
    engine_.platform().setDisplayMode(opened);
    appliedRevision_ = engine_.platform().displayRevision();
    reportPlacement();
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

bool WindowPresenter::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

// Where the window is, for the settings to remember: only a plain window counts (fullscreen and
// maximised are states of their own, not a size to open at).
void WindowPresenter::reportPlacement() {
    const SDL_Rect usable = usableArea(std::max(SDL_GetWindowDisplayIndex(window_), 0));
    engine_.platform().setUsableArea(usable.w, usable.h);
    if (fullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    p.known = true;
    engine_.platform().setWindowPlacement(p);
}

// Applies what the game asks of the window since the last time: fullscreen or not, the windowed
// size (kept within the usable area), vsync.
void WindowPresenter::applyDisplayMode() {
    Platform& platform = engine_.platform();
    if (platform.displayRevision() == appliedRevision_) return;
    appliedRevision_ = platform.displayRevision();
    const DisplayMode& m = platform.displayMode();
    if (m.fullscreen != fullscreen()) SDL_SetWindowFullscreen(window_, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!m.fullscreen && m.width > 0 && m.height > 0) {
        const SDL_Rect usable = usableArea(std::max(SDL_GetWindowDisplayIndex(window_), 0));
        const int w = usable.w > 0 ? std::min(m.width, usable.w) : m.width;
        const int h = usable.h > 0 ? std::min(m.height, usable.h) : m.height;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (w != ww || h != wh) {
            SDL_SetWindowSize(window_, w, h);
            // Kept on its display: a grown window that would hang off an edge moves back in.
            int x = 0, y = 0;
            SDL_GetWindowPosition(window_, &x, &y);
            if (usable.w > 0 && usable.h > 0) {
                x = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - w));
                y = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - h));
                SDL_SetWindowPosition(window_, x, y);
            }
        }
    }
    if (m.vsync != vsyncWanted_) {
        vsyncWanted_ = m.vsync;
        vsyncOn_ = m.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!m.vsync) SDL_GL_SetSwapInterval(0);
    }
    updateSize(engine_);
    reportPlacement();
}

void WindowPresenter::pollEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateSize(engine);
                reportPlacement();
                break;
            case SDL_WINDOWEVENT_MOVED: reportPlacement(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                input_->releaseAll();
                engine.platform().setFocused(false);  // mutes; a level or free roam pauses itself
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: engine.platform().setFocused(true); break;
            default: break;
            }
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F1) inspector_->toggle();
            if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                engine.platform().toggleFullscreen();
            if (k == SDLK_F12) screenshotAsked_ = true;
        }
        const bool overlayWantsMouse = inspector_->handle(e);
        input_->handle(e, overlayWantsMouse);
    }
    applyDisplayMode();
}

// F12: the frame just drawn, as a PNG in the screenshot folder, named in a message for the player.
void WindowPresenter::takeScreenshot(Engine& engine) {
    const std::filesystem::path dir = engine.platform().screenshotDir();
    if (dir.empty()) {
        engine.platform().tell("No folder for screenshots (no home folder)");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = screenshotName(dir);
    std::string error;
    if (gl::writeScreenshot(file.string(), drawableW_, drawableH_, error)) {
        engine.platform().tell("Screenshot saved: " + file.string());
    } else {
        engine.log().error("screenshot: " + error);
        engine.platform().tell("The screenshot could not be saved in " + dir.string());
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
    if (screenshotAsked_) {
        screenshotAsked_ = false;
        takeScreenshot(engine);
    }
    lastDrawSeconds_ = seconds(SDL_GetPerformanceCounter() - start);
    SDL_GL_SwapWindow(window_);

    // Where the swap does not wait for the display (no vsync available, an off-screen driver), keep
    // to the display's rate anyway rather than spin.
    if (vsyncWanted_) {
        const double spent = seconds(SDL_GetPerformanceCounter() - lastPresent_);
        if (spent < refreshSeconds_ - 0.001) SDL_Delay(Uint32((refreshSeconds_ - spent) * 1000.0));
    }
    lastPresent_ = SDL_GetPerformanceCounter();
}

}  // namespace sd
