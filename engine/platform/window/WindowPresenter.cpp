#include "engine/platform/window/WindowPresenter.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/audio/DeferredAudioDevice.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/audio/window/MixerAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/input/window/SdlInputFeeder.h"
#include "engine/platform/window/DriverAllocations.h"
#include "engine/platform/window/Inspector.h"
#include "engine/platform/window/Screenshot.h"
#include "engine/render/PngCheck.h"
#include "engine/render/window/SceneRenderer.h"
#include "engine/ui/window/UiRenderer.h"

namespace sd {
namespace {

double seconds(Uint64 ticks) { return double(ticks) / double(SDL_GetPerformanceFrequency()); }

// The icon the desktop shows in the title bar and the task switcher; one that cannot be read is
// logged and the window keeps the desktop's default.
void setWindowIcon(SDL_Window* window, const std::filesystem::path& file, Log& log) {
    std::vector<unsigned char> bytes;
    std::string error;
    // Checked before the decoder sees it, as every loaded asset is.
    if (!loadAsset(file, kImageFile, bytes, error)) {
        log.error("window icon: " + error);
        return;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        log.error("window icon: image " + file.string() + " could not be loaded: " +
                  (stbi_failure_reason() ? stbi_failure_reason() : "cannot be decoded"));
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
    inFlight_.release();
    inspector_.reset();
    ui_.reset();
    scene_.reset();
    input_.reset();
    const DriverAllocations driver;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

bool WindowPresenter::open(std::string& error) {
    const DriverAllocations driver;  // the GL driver's own start-up allocations live as long as it does
    if (options_.launchedAt == std::chrono::steady_clock::time_point{}) options_.launchedAt = std::chrono::steady_clock::now();
    const auto began = std::chrono::steady_clock::now();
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
    const double windowMs = millisecondsSince(began);

    // What the first picture needs comes first; the rest waits for the frames after it (warmUp).
    const auto interfaceBegan = std::chrono::steady_clock::now();
    scene_ = std::make_unique<gl::SceneRenderer>();
    if (!scene_->init(engine_.log(), engine_.contentDir(), error)) return false;
    ui_ = std::make_unique<gl::UiRenderer>();
    std::string uiError;
    if (!ui_->init(engine_.contentDir() / "fonts", engine_.log(), uiError)) engine_.log().error("interface text: " + uiError);
    input_ = std::make_unique<SdlInputFeeder>(engine_);
    inspector_ = std::make_unique<Inspector>(window_, context_);  // set up when F1 first shows it
    // Sounds asked for before the device opens are held and heard when it does.
    auto deferred = std::make_unique<DeferredAudioDevice>();
    audio_ = deferred.get();
    engine_.setAudioDevice(std::move(deferred));  // the game's pause and suspension hold on it
    char times[160];
    std::snprintf(times, sizeof times, "before the window %.0f ms, window %.0f ms, interface %.0f ms",
                  std::chrono::duration<double, std::milli>(began - options_.launchedAt).count(), windowMs,
                  millisecondsSince(interfaceBegan));
    openTimes_ = times;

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
    redrawNext_ = true;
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
            // The window system may have lost the picture (uncovered, restored, moved to a display).
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED: redrawNext_ = true; break;
            default: break;
            }
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F1) inspector_->toggle();
            if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                engine.platform().toggleFullscreen();
            if (k == SDLK_F12) {
                screenshotAsked_ = true;
                redrawNext_ = true;  // the picture is taken from a drawn frame
            }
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
    clockedFrame_ = true;
    // A stall (a window drag, a breakpoint, a slow load) counts as one long frame at most.
    lastFrameSeconds_ = float(std::clamp(elapsed, 0.0, double(std::max(options_.maxFrameSeconds, 0.001f))));
    return lastFrameSeconds_;
}

void WindowPresenter::present(Engine& engine) {
    const Uint64 start = SDL_GetPerformanceCounter();
    // What this frame would show. Under an opaque panel over the whole screen the scene is not
    // gathered, let alone drawn.
    ui_->prepare(engine, drawableW_, drawableH_);
    const bool covered = ui_->coversScreen();
    if (!covered) scene_->prepare(engine, drawableW_, drawableH_);
    const bool screenshotNow = !options_.screenshotFile.empty() && !screenshotDone_ &&
                               engine.time().realTimeExact() >= double(options_.screenshotAfter);
    const bool onScreen = covered == lastCovered_ && (covered || scene_->showsPrepared()) && ui_->showsPrepared();
    // The inspector is drawn every frame it shows, and the frame after it closes takes it away.
    const bool inspector = inspector_->visible() || inspectorOnScreen_;
    if (onScreen && !redrawNext_ && !options_.redrawStill && !screenshotNow && !inspector) {
        // The window keeps its picture; input, sound, timers and the game's frames go on.
        ++stillFrames_;
        lastDrawSeconds_ = 0;
        pace(false);
        warmUp(engine);
        return;
    }
    stillFrames_ = 0;
    // The driver sets up its code generator for the first picture it draws.
    std::optional<DriverAllocations> firstPicture;
    if (framesDrawn_ == 0) firstPicture.emplace();
    if (covered) {
        scene_->forgetShown();  // the interface clears the screen to its panel's colour
    } else if (scene_->shadersCompiled()) {
        scene_->draw();
    } else {
        const DriverAllocations driver;  // the scene's shaders are compiled on the way
        scene_->draw();
    }
    if (ui_->shadersCompiled()) {
        ui_->draw();
    } else {
        const DriverAllocations driver;  // a program of the interface may be compiled on the way
        ui_->draw();
    }
    inspector_->draw(engine, lastFrameSeconds_);
    inspectorOnScreen_ = inspector_->visible();

    // The engine's real time: the wall clock in play, and exact in a script run, whose frames are
    // of a fixed length and run as fast as they can be drawn.
    if (screenshotNow) {
        screenshotDone_ = true;
        std::string error;
        const DriverAllocations driver;  // a read-back
        if (gl::writeScreenshot(options_.screenshotFile, drawableW_, drawableH_, error)) {
            engine.log().info("screenshot: " + options_.screenshotFile);
        } else {
            screenshotFailed_ = true;
            engine.log().error("screenshot: " + error);
            std::fprintf(stderr, "stuntdrive: screenshot: %s\n", error.c_str());
        }
        engine.platform().quit();
    }
    if (screenshotAsked_) {
        screenshotAsked_ = false;
        takeScreenshot(engine);
    }
    lastDrawSeconds_ = seconds(SDL_GetPerformanceCounter() - start);
    SDL_GL_SwapWindow(window_);
    {
        const DriverAllocations driver;  // a fence is the driver's own object
        inFlight_.afterSwap();
    }
    firstPicture.reset();
    ++framesDrawn_;
    redrawNext_ = false;
    lastCovered_ = covered;
    if (framesDrawn_ == 1) {
        firstFrameMs_ = millisecondsSince(options_.launchedAt);
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        const double cpuMs = 1000.0 * double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                             double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000.0;
        char line[288];
        std::snprintf(line, sizeof line, "first frame after %.0f ms, %.0f ms of CPU (%s, first picture %.0f ms)", firstFrameMs_,
                      cpuMs, openTimes_.c_str(), lastDrawSeconds_ * 1000);
        engine.log().info(line);
    }
    pace(true);
    warmUp(engine);
}

// Where the swap does not wait for the display (no vsync available, an off-screen driver), or no
// picture was swapped, keep to the display's rate anyway rather than spin; a screen that has stayed
// still for a while waits longer between frames, though any input wakes it at once. Frames of a
// fixed length (a script's, which never ask nextFrameSeconds()) that show nothing new do not wait.
void WindowPresenter::pace(bool drew) {
    const bool clocked = std::exchange(clockedFrame_, false);
    if (vsyncWanted_ && (drew || clocked)) {
        const bool slow = !drew && stillFrames_ >= kStillFramesBeforeSlowing;
        const double period = slow ? 1.0 / kStillRate : refreshSeconds_;
        const double wait = period - seconds(SDL_GetPerformanceCounter() - lastPresent_);
        if (wait > 0.001) {
            if (drew)
                SDL_Delay(Uint32(wait * 1000.0));
            else
                SDL_WaitEventTimeout(nullptr, int(wait * 1000.0));
        }
    }
    lastPresent_ = SDL_GetPerformanceCounter();
}

// After the first picture: one piece of the remaining set-up a frame, so no single frame stalls long.
void WindowPresenter::warmUp(Engine& engine) {
    if (framesDrawn_ == 0 || warmedUp()) return;
    const DriverAllocations driver;  // a shader compiled, a sound device opened
    switch (warmUpStep_++) {
        case 0: {
            // Opened here, not before the first picture: probing for a device takes long where no
            // sound server runs.
            std::unique_ptr<AudioDevice> device = MixerAudioDevice::open(engine.contentDir(), engine.log());
            // Without one, the headless device: nothing is heard, what plays is still known.
            if (!device) device = std::make_unique<RecordingAudioDevice>(engine.contentDir(), engine.log());
            if (audio_ && &engine.audio() == audio_) audio_->open(std::move(device));
            audio_ = nullptr;
            break;
        }
        case 1: {
            std::string error;
            if (!scene_->compileShaders(error)) engine.log().error("scene shaders: " + error);
            ui_->compileShaders();
            break;
        }
        default:
            ui_->font().bakeAll();
            ui_->font().upload();
            break;
    }
}

}  // namespace sd
