#pragma once
// Turns SDL events into engine input.
//
// Keys: SDL's key names (SDL_GetKeyName): "Escape", "Left", "Right", "Up", "Down", "Space",
// "Return", "A" ... "Z", "F1"...; key repeats are ignored.
//
// Gamepads (SDL game-controller API, plugged in at any time; SDL's built-in mappings plus
// gamecontrollerdb.txt from the data directory or content/config/ when present):
//   left stick          axes "GamepadX" (-1 left .. 1 right) and "GamepadY" (-1 down .. 1 up)
//   right / left trigger axes "GamepadAccel" and "GamepadBrake" (0 .. 1)
//   A, B, Start, Back   keys "GamepadA", "GamepadB", "GamepadStart", "GamepadBack";
//                       B and Back also press "Escape" (the back key)
//   X, Y, shoulders,    keys "GamepadXButton", "GamepadYButton", "GamepadLeftShoulder",
//   stick clicks        "GamepadRightShoulder", "GamepadLeftStick", "GamepadRightStick"
//   D-pad               keys "Up", "Down", "Left", "Right" (as the arrow keys)
// Stick and trigger values inside the player's dead zone (Input::stickDeadZone) read 0.
// Pads plugged in before the game starts are opened when the feeder is made.
// Alt+Return belongs to the window (fullscreen): that Return is not passed on.
//
// Pointer: the mouse's left button, or one finger, in design space (y up), to
// engine.input().setPointer and to the interface (UiPointerDispatcher).
// Moving or clicking the mouse drops the keyboard focus of the interface (UiKeyNavigator).
#include <SDL2/SDL.h>

#include <filesystem>
#include <vector>

#include "engine/ui/UiLayout.h"

namespace sd {

class Engine;

class SdlInputFeeder {
public:
    explicit SdlInputFeeder(Engine& engine);
    ~SdlInputFeeder();
    // Reads extra controller mappings from `file` when it exists (returns how many were added).
    int addMappings(const std::filesystem::path& file);

    // One event; `uiBlocked` when the debug overlay has the mouse.
    void handle(const SDL_Event& e, bool pointerBlocked);
    // The window's size in window coordinates (mouse coordinates are in these).
    void setWindowSize(int w, int h) { windowW_ = w; windowH_ = h; }
    // Lets go of held keys and the pointer (focus lost).
    void releaseAll();
    int gamepads() const { return int(pads_.size()); }
    Vec2 toDesign(float windowX, float windowY) const;

private:
    void open(int deviceIndex);
    void key(const char* name, bool down);
    void pointer(Vec2 design, bool held);

    Engine& engine_;
    UiPointerDispatcher ui_;
    std::vector<SDL_GameController*> pads_;
    int windowW_ = 800, windowH_ = 480;
    bool mouseHeld_ = false;
    Vec2 lastPointer_{0, 0};
};

}  // namespace sd
