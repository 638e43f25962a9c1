/*
 * Translates SDL events into named keys, axis values and one pointer on the engine's Input, and
 * passes the pointer on to the interface. In handle, keyboard keys and pad buttons meet in key,
 * mouse and fingers meet in pointer, and pad axes go to setAxis. Mouse and touch share mouseHeld_,
 * which tells later motion and releaseAll whether a press is open. Pointer positions depend on the
 * stored window size, so setWindowSize has to be called when the window changes.
 */
#include "engine/input/window/SdlInputFeeder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/UiNavigation.h"

namespace sd {
// Mappings are loaded before the pads are opened, because SDL_IsGameController accepts only
// joysticks that have a mapping.
SdlInputFeeder::SdlInputFeeder(Engine& engine) : engine_(engine) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!engine.options().dataDir.empty()) addMappings(engine.options().dataDir / "gamecontrollerdb.txt");
    addMappings(engine.contentDir() / "config" / "gamecontrollerdb.txt");
    // Pads already plugged in are opened now, so they work from the first frame; SDL reports them as
    // SDL_CONTROLLERDEVICEADDED events too, which find them open.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

void SdlInputFeeder::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index can shift as devices come and go, but the instance ID stays the same while a
    // pad is connected. Comparing IDs keeps a pad from being opened and listed twice.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* p : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        pads_.push_back(pad);
        engine_.log().info(std::string("gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
    }
}

SdlInputFeeder::~SdlInputFeeder() {
    // The pads are closed while the controller subsystem is still running; the quit after them
    // balances the constructor's init.
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A missing file is normal and returns 0 without a log line. SDL reports a failed read as -1,
// which is logged as a warning and also returned as 0, so callers never see a negative count.
int SdlInputFeeder::addMappings(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return 0;
    const int n = SDL_GameControllerAddMappingsFromFile(file.string().c_str());
    if (n < 0) engine_.log().warn("gamepad mappings " + file.string() + ": " + SDL_GetError());
    else engine_.log().info("gamepad mappings: " + std::to_string(n) + " from " + file.string());
    return std::max(n, 0);
}

Vec2 SdlInputFeeder::toDesign(float x, float y) const {
    // Window y grows downward and design y upward, hence the flip before scaling. If the scale
    // were 2 in a window 480 high, y = 100 would become (480 - 100) / 2 = 190.
    const float s = uiScale(windowW_, windowH_);
    return Vec2(x / s, (float(windowH_) - y) / s);
}

void SdlInputFeeder::key(const char* name, bool down) {
    // SDL_GetKeyName gives an empty string for a key without a name, and such a key is dropped
    // here.
    if (!name || !*name) return;
    if (down) engine_.input().pressKey(name);
    else engine_.input().releaseKey(name);
}

void SdlInputFeeder::pointer(Vec2 design, bool held) {
    // Remembered so that releaseAll, which has no event to take a position from, can lift the
    // pointer where it last was.
    lastPointer_ = design;
    if (auto* keys = engine_.findService<UiKeyNavigator>()) keys->clear();
    engine_.input().setPointer(design, held);
    ui_.update(engine_, design, held);
}

void SdlInputFeeder::releaseAll() {
    // keysHeld returns a copy, so releaseKey can erase from the held set during the loop. Each key
    // released this way also reads as keyUp until the frame ends.
    for (const std::string& k : engine_.input().keysHeld()) engine_.input().releaseKey(k);
    // This bypasses pointer so that the interface gets a cancel instead of an ordinary release at
    // the last position.
    if (mouseHeld_) {
        mouseHeld_ = false;
        engine_.input().setPointer(lastPointer_, false);
        ui_.cancel(engine_);
    }
}

void SdlInputFeeder::handle(const SDL_Event& e, bool pointerBlocked) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break;
        // Alt+Return is the window's (fullscreen): the game never sees that Return go down.
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT))
            break;
        // The key-up of an Alt+Return does reach this call. releaseKey ignores it if Return was
        // never passed on as held, and a Return pressed before Alt is still let go.
        key(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
        // A drag that began before the pointer was blocked keeps getting motion. The button case
        // likewise blocks only new presses, so the release still arrives and mouseHeld_ cannot
        // stick.
        if (!pointerBlocked || mouseHeld_) pointer(toDesign(float(e.motion.x), float(e.motion.y)), mouseHeld_);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (e.type == SDL_MOUSEBUTTONDOWN && pointerBlocked) break;
        mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
        pointer(toDesign(float(e.button.x), float(e.button.y)), mouseHeld_);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are turned into window
        // units first: 0.5 across a width of 800 is 400.
        const Vec2 p = toDesign(e.tfinger.x * float(windowW_), e.tfinger.y * float(windowH_));
        mouseHeld_ = e.type != SDL_FINGERUP;
        pointer(p, mouseHeld_);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one it is the instance ID,
        // so the removal case searches the open pads instead.
        open(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                // Erasing invalidates the iterator, so the loop is left before it could be
                // advanced.
                pads_.erase(it);
                engine_.log().info("gamepad disconnected");
                // A pad that is gone sends no more motion events, so its last stick or trigger
                // value would otherwise stay in force.
                for (const char* axis : {"GamepadX", "GamepadY", "GamepadAccel", "GamepadBrake"}) engine_.input().setAxis(axis, 0);
                break;
            }
        }
        break;
    case SDL_CONTROLLERAXISMOTION: {
        // The player's dead zone (settings) applies to the sticks and the triggers alike.
        const float v = engine_.input().applyDeadZone(float(e.caxis.value) / 32767.0f);
        // SDL axis values go down to -32768, which divides to slightly below -1; applyDeadZone has
        // already clamped that.
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: engine_.input().setAxis("GamepadX", v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: engine_.input().setAxis("GamepadY", -v); break;  // SDL: down is +
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: engine_.input().setAxis("GamepadAccel", std::max(v, 0.0f)); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: engine_.input().setAxis("GamepadBrake", std::max(v, 0.0f)); break;
        default: break;
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: key("GamepadA", down); break;
        case SDL_CONTROLLER_BUTTON_B: key("GamepadB", down); key(Input::kBackKey, down); break;
        case SDL_CONTROLLER_BUTTON_START: key("GamepadStart", down); break;
        case SDL_CONTROLLER_BUTTON_BACK: key("GamepadBack", down); key(Input::kBackKey, down); break;
        case SDL_CONTROLLER_BUTTON_X: key("GamepadXButton", down); break;
        case SDL_CONTROLLER_BUTTON_Y: key("GamepadYButton", down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: key("GamepadLeftShoulder", down); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: key("GamepadRightShoulder", down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: key("GamepadLeftStick", down); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: key("GamepadRightStick", down); break;
        // Since the D-pad uses the arrow keys' names, it also moves the Horizontal and Vertical
        // axes in Input::axis.
        case SDL_CONTROLLER_BUTTON_DPAD_UP: key("Up", down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key("Down", down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key("Left", down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key("Right", down); break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

}  // namespace sd
