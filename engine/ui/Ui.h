#pragma once
// On-screen interface as data: rectangles laid out in the 800 x 480 design space, texts, images,
// buttons and toggles. The windowed runtime draws and hit-tests them; headless, a test presses a
// button with press() exactly as a click would.
//
// Layout, scale, draw order and hit-testing are in engine/ui/UiLayout.h. In short: a UI object's
// transform local scale (X, Y) scales its rectangle about its pivot, its children and its text with
// it (a magnified button is bigger on screen and to the pointer); objects draw in
// hierarchy order (parents under children); an object on render layer 5 ("UI overlay") draws, with
// its children, after all the rest, so service screens (ads, purchase confirmations, toasts) made
// as persistent objects on that layer stay above the scene's own interface.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace sd {

class Engine;

inline constexpr float kDesignWidth = 800.0f;
inline constexpr float kDesignHeight = 480.0f;

// Each component below lists its fields once, in describe() (engine/core/Fields.h; a template, so this
// header needs no Fields.h): scene files, copies of objects and the inspector all go through it. The
// method bindings (onClick, onValueChanged) are read apart, and the pointer and focus state is the
// interface's own, so neither is in the list.

// A rectangle on screen. `anchor` is the point of the screen (0..1 each way, 0,0 = bottom left) the
// rectangle is placed from, `pivot` the point of the rectangle (0..1) placed there, `offset` design
// pixels from the anchor, `size` design pixels. Children of a UI object lay out inside their parent.
struct UiRect {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 30};
    bool stretch = false;  // fill the parent rectangle (offset and size ignored)

    template <class F>
    void describe(F& f) {
        f.field("anchor", anchor);
        f.field("pivot", pivot);
        f.field("offset", offset);
        f.field("size", size);
        f.field("stretch", stretch);
    }
};

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class TextAlign { Left, Center, Right };
inline constexpr const char* kTextAlignNames[] = {"Left", "Center", "Right"};

struct Text {
    std::string text;
    float fontSize = 20;  // design pixels
    Colour colour{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    // A drop shadow under the letters (down and to the right, a twentieth of the size away), for a text
    // that must read over the moving scene; none while its alpha is 0.
    Colour shadow{0, 0, 0, 0};

    template <class F>
    void describe(F& f) {
        f.field("text", text);
        f.field("fontSize", fontSize);
        f.field("colour", colour);
        f.field("align", align, kTextAlignNames);
        f.field("shadow", shadow);
    }
};

// What an Image draws in its rectangle: a box (with rounded corners when `radius` is above 0), or a
// triangle filling it whose tip points `angle` degrees clockwise from straight up (an arrow head).
enum class ImageShape { Box, Triangle };
inline constexpr const char* kImageShapeNames[] = {"Box", "Triangle"};

struct Image {
    Colour colour{0, 0, 0, 0.6f};
    float radius = 0;  // corner radius, design pixels
    ImageShape shape = ImageShape::Box;
    float angle = 0;   // Triangle: degrees clockwise from up
    // False: the pointer passes through it to what lies under it (a toast, a marker over the pedals).
    bool blocksPointer = true;

    template <class F>
    void describe(F& f) {
        f.field("colour", colour);
        f.field("radius", radius);
        f.field("shape", shape, kImageShapeNames);
        f.field("angle", angle);
        f.field("blocksPointer", blocksPointer);
    }
};

// A call of a behaviour's public method by name, bound in scene data: on `target`'s behaviour of
// class `className`, method `method`, with an optional argument given as text.
struct MethodBinding {
    ObjectRef target;
    std::string className;
    std::string method;
    std::string arg;
    bool hasArg = false;
};

struct Button {
    std::vector<MethodBinding> onClick;
    bool interactable = true;
    // Held state for touch-style controls (the on-screen pedals): true while the pointer holds it.
    bool held = false;
    bool hovered = false;
    std::string label;  // convenience: the text drawn on the button when it has no Text of its own
    // Keyboard and gamepad (engine/ui/UiNavigation.h): whether the focus can land on it, the keys
    // that click it, and whether it holds the focus now.
    bool navigable = true;
    std::vector<std::string> hotkeys;
    bool focused = false;

    template <class F>
    void describe(F& f) {
        f.field("interactable", interactable);
        f.field("label", label);
        f.field("navigable", navigable);
        f.field("hotkeys", hotkeys);
    }
};

struct Toggle {
    bool isOn = false;
    bool interactable = true;
    // Each binding is called with "true" or "false" as its argument when the value changes.
    std::vector<MethodBinding> onValueChanged;
    bool navigable = true;  // as for Button
    std::vector<std::string> hotkeys;
    bool focused = false;

    template <class F>
    void describe(F& f) {
        f.field("isOn", isOn);
        f.field("interactable", interactable);
        f.field("navigable", navigable);
        f.field("hotkeys", hotkeys);
    }
};

// Invokes bindings through the engine's registry. Returns false (and logs) when a binding cannot be
// resolved: the target is gone, has no behaviour of that class, or the class has no such method.
bool invokeBinding(Engine& engine, const MethodBinding& binding, const std::string* argOverride = nullptr);

class SceneObject;
// A click on the object's button: every onClick binding in order. False (nothing called) when the
// object is hidden, has no button, or the button is not interactable.
bool pressButton(Engine& engine, SceneObject& object);
// A click on the object's toggle: flips isOn and calls every onValueChanged binding with the new value.
bool clickToggle(Engine& engine, SceneObject& object);

}  // namespace sd
