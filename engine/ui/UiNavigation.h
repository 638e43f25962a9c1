#pragma once
// Keyboard and gamepad control of the on-screen interface: an engine service, ticked once a frame
// (after the behaviours' update) on the keys that went down in that frame, so it works the same
// windowed and in a headless script. The game turns it on with engine.service<UiKeyNavigator>().
//
// Reachable controls. A button or toggle is reachable when it is active, interactable and a click at
// the centre of its rectangle would reach it (UiLayout.h, "Pointer"): a pop-up panel or a service
// screen over it shields it from the keys as it does from the pointer. The focus only lands on
// reachable controls that are also navigable; hotkeys work on every reachable control.
//
// Keys are read as actions (engine/input/Actions.h), so the player's bindings apply: "MenuUp",
// "MenuDown", "MenuLeft", "MenuRight" (by default the arrow keys, which the gamepad's D-pad
// presses) and "MenuSelect" (Return, the keypad's Enter, the gamepad's A).
//
// Focus. The arrow keys move the focus: with nothing focused, to
// the first reachable control in reading order (top to bottom, then left to right); else to the
// nearest reachable control in that direction, measured between the rectangles' edges, with a gap
// across the direction counting four times a gap along it (so the focus keeps to its row or column
// and steps to the next one before it jumps far along its own). Return, the keypad's Enter and the
// gamepad's A click the focused control. The focused control carries `focused` (the renderer draws
// a ring round it). A control that stops being reachable loses the focus. Controls a player drives
// with (the on-screen pedals, the driving HUD) are made not navigable in scene data, so there the
// arrow keys only steer.
//
// Hotkeys. A key or action listed in a reachable control's `hotkeys` clicks it when it goes down (an
// action through the player's bindings: "Pause" clicks on whatever keys pause); when several
// reachable controls list it, the topmost (the last drawn) is clicked. A behaviour that handled a
// key this frame hides it from all of this with Input::consume.
//
// One thing a frame, first match wins: an arrow key moves the focus; a click key clicks the focused
// control; a hotkey clicks its control; a click key with nothing focused focuses the first control.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiLayout.h"

namespace sd {

class UiKeyNavigator : public EngineService {
public:
    explicit UiKeyNavigator(Engine&) {}
    void tick(Engine& engine) override { update(engine); }
    // Reads this frame's key presses (engine.input().keyDown) and acts on them.
    void update(Engine& engine);
    // The pointer took over: the focus is dropped (and shown no more) until the next arrow key.
    void clear();
    SceneObject* focused() const { return focused_.get(); }

    // The reachable controls (navigable or not), back to front, with their rectangles.
    static std::vector<UiElement> reachable(Engine& engine);

private:
    void setFocus(SceneObject* object);
    ObjectRef focused_;
};

}  // namespace sd
