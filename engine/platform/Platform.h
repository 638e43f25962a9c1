#pragma once
// Screen, sleep time-out, opening a URL, quitting. Headless, URLs are recorded (journal
// "url ADDRESS"); windowed they are handed to xdg-open without a shell.
//
// The window, as the game asks for it and as the desktop has it: the display mode (windowed or
// desktop fullscreen, the windowed size, vsync) is a request the window applies when it changes (its
// revision counts the changes, F11 and Alt+Return included); the placement is where the window is
// and how large, as the window reports it. Focus: whether the window has the keyboard focus (always
// headless, unless a script says otherwise); losing it mutes the sound, getting it back unmutes it.
// Messages for the player (a screenshot written) wait in a queue for whatever shows them.
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/Quality.h"

namespace sd {

class Engine;

enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, AutoRotation };

struct DisplayMode {
    bool fullscreen = false;  // desktop fullscreen
    int width = 0, height = 0;  // the windowed size; 0: what fits the display
    bool vsync = true;
    bool operator==(const DisplayMode&) const = default;
};

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;  // windowed, in desktop coordinates
    bool known = false;
    bool operator==(const WindowPlacement&) const = default;
};

class Platform {
public:
    static constexpr int kSleepNever = -1;

    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    void setScreenSize(int w, int h) { width_ = w; height_ = h; }
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) { orientation_ = o; }
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int t) { sleepTimeout_ = t; }

    // Opens an http or https address; anything else is refused with a log line. Returns whether it
    // was accepted.
    bool openURL(std::string_view address);
    static bool isWebAddress(std::string_view address);

    const DisplayMode& displayMode() const { return display_; }
    void setDisplayMode(const DisplayMode& mode);
    unsigned displayRevision() const { return displayRevision_; }
    void toggleFullscreen();
    const WindowPlacement& windowPlacement() const { return placement_; }
    void setWindowPlacement(const WindowPlacement& p) { placement_ = p; }
    // The usable size of the window's display (without panels), when a window knows it; 0 headless.
    int usableWidth() const { return usableW_; }
    int usableHeight() const { return usableH_; }
    void setUsableArea(int w, int h) { usableW_ = w; usableH_ = h; }

    // The renderer's quality preset and anti-aliasing as the player's settings ask for them; what
    // the command line gave (--quality, --msaa N, --no-msaa) wins over them for the run.
    const GraphicsMode& graphicsMode() const { return graphics_; }
    void setGraphicsMode(const GraphicsMode& mode) {
        asked_ = mode;
        graphics_ = mode;
        if (forcedQuality_) graphics_.quality = *forcedQuality_;
        if (forcedSamples_) graphics_.samples = *forcedSamples_;
    }
    void forceGraphics(std::optional<QualityChoice> quality, std::optional<int> samples) {
        forcedQuality_ = quality;
        forcedSamples_ = samples;
        setGraphicsMode(asked_);
    }
    // Every surface in its plain colour and no shadows: what the renderer's benchmark compares with.
    bool bareLook() const { return bareLook_; }
    void setBareLook(bool bare) { bareLook_ = bare; }
    // The quality the picture is drawn at now: the preset the choice comes to on this screen.
    const QualityLevel& quality() const { return qualityLevel(presetFor(graphics_.quality, width_, height_)); }

    bool focused() const { return focused_; }
    void setFocused(bool focused);

    // Where the screenshot key writes its pictures (the window makes the folder when it writes).
    const std::filesystem::path& screenshotDir() const { return screenshotDir_; }
    void setScreenshotDir(std::filesystem::path dir) { screenshotDir_ = std::move(dir); }

    // A line for the player ("Screenshot saved: ..."), and taking the lines not yet shown.
    void tell(std::string message);
    std::vector<std::string> takeMessages();

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Engine side.
    void attach(Engine* engine) { engine_ = engine; }
    // Windowed: actually launch a browser (xdg-open). Headless leaves this false.
    bool launchBrowser = false;

private:
    Engine* engine_ = nullptr;
    int width_ = 800, height_ = 480;
    Orientation orientation_ = Orientation::LandscapeLeft;
    int sleepTimeout_ = 0;
    bool quitRequested_ = false;
    DisplayMode display_;
    unsigned displayRevision_ = 0;
    WindowPlacement placement_;
    GraphicsMode graphics_, asked_;
    std::optional<QualityChoice> forcedQuality_;
    std::optional<int> forcedSamples_;
    bool bareLook_ = false;
    int usableW_ = 0, usableH_ = 0;
    bool focused_ = true;
    std::filesystem::path screenshotDir_;
    std::vector<std::string> messages_;
};

}  // namespace sd
