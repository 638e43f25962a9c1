#pragma once
// A window like the game's (SDL2, an OpenGL 3.3 core context, double-buffered, 24-bit depth, no
// vsync) that shows nothing but a cleared picture: what opening a window and showing frames costs
// with no game in it, the floor the benchmarks measure the game's window against.
#include <memory>

namespace sd {

class BareWindow {
public:
    BareWindow();
    ~BareWindow();
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    bool open(int width, int height);  // false when no window can be had
    void frame();                      // reads the window's events, clears (a colour a frame) and swaps

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sd
