#pragma once
// Screen, sleep time-out, opening a URL, quitting. Headless, URLs are recorded (journal
// "url ADDRESS"); windowed they are handed to xdg-open without a shell.
#include <string>
#include <string_view>

namespace sd {

class Engine;

enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, AutoRotation };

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
};

}  // namespace sd
