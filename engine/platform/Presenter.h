#pragma once
// What a run shows the player between frames. Headless there is none; the windowed runtime
// (engine/platform/window/) opens an SDL2 window with OpenGL and draws each frame.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace sd {

class Engine;

struct WindowOptions {
    // The windowed size; 0 (either): the largest common size that fits the primary display's usable
    // area (a first launch). With `fitDisplay` (a remembered size) never larger than the usable area
    // of the window's display; without it a size asked for (--window) is taken as it is.
    int width = 800;
    int height = 480;
    bool fitDisplay = false;
    // Where the window was last time (desktop coordinates); used when it still lies on a display,
    // else the window opens centred on the primary display.
    bool positioned = false;
    int x = 0, y = 0;
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
    std::string screenshotFile;  // write a PNG of the window ...
    // ... once the engine's real time reaches this many seconds, then ask to quit (a script run's
    // frames are of fixed length, so there it names an exact moment of the script)
    float screenshotAfter = 0;
    float maxFrameSeconds = 0.1f;  // frame-time cap, so a stall does not explode the physics
    // A frame that would show the picture already on screen is not drawn (the window keeps it);
    // this draws every frame all the same (benchmarks of the drawing).
    bool redrawStill = false;
    // When the program started, for the time to the first picture in the log ("first frame after
    // N ms"); unset: when the window began to open.
    std::chrono::steady_clock::time_point launchedAt{};
    std::string icon;  // a PNG under the content directory for the window's icon (none when empty)
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Feeds window, keyboard, mouse and gamepad events into engine.input(); records a close request.
    virtual void pollEvents(Engine& engine) = 0;
    // Draws the current state of the engine's scene and interface and shows it.
    virtual void present(Engine& engine) = 0;
    // Seconds of real time since the previous call (display-paced, capped at maxFrameSeconds).
    virtual float nextFrameSeconds() = 0;
    virtual bool closeRequested() const = 0;
    // Pictures shown so far: a frame whose picture would be the one on screen shows none.
    virtual std::uint64_t framesDrawn() const { return 0; }
    // The screenshot asked for could not be written (said on stderr when it happened).
    virtual bool screenshotFailed() const { return false; }
};

// Opens the window (null with a log line when no display or GL 3.3 context can be had).
// Defined in the windowed runtime (library sd_window).
std::unique_ptr<Presenter> makeWindowPresenter(Engine& engine, const WindowOptions& options);

}  // namespace sd
