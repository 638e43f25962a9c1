#pragma once
// Layout and hit-testing of the on-screen interface, headless: the windowed runtime draws what this
// lays out and feeds it the pointer; scripts and tests use the same code to click.
//
// The canvas. The interface is designed at 800 x 480 (kDesignWidth x kDesignHeight) and scaled
// uniformly to the window; a window of another shape widens (or heightens) the canvas rather than
// stretching it, so anchors stay on the window's edges. uiCanvasSize gives the canvas for a screen.
//
// Rectangles. A UI object is an object with a UiRect. Its rectangle is laid out inside the rectangle
// of its nearest ancestor that has one, else inside the canvas. An object with a Text, Image,
// Button or Toggle but no UiRect fills its parent's rectangle.
//
// Scale. Every UI object honours its transform's local scale (X and Y; Z is ignored):
//  - its rectangle, laid out as above, is scaled about its pivot (a stretched rectangle about the
//    pivot point of the rectangle it fills, an object without a UiRect about its parent's centre);
//  - its children lay out inside the scaled rectangle, and their offsets and sizes are scaled by
//    the product of the scales above them, so a scaled panel shrinks or grows as one picture;
//  - what it draws scales with it: UiElement::scale is that product, including its own scale, and
//    the renderer multiplies text sizes, corner radii and rims by its smaller axis.
// A negative scale mirrors the rectangle (it stays a proper rectangle); a zero scale empties it, and
// an empty rectangle is neither drawn nor hit. A plain object with no UI component (a grouping
// object) passes its parent's rectangle and scale on unchanged. Hit-testing uses the scaled
// rectangles, so a shrunken button is only pressed inside what is drawn.
//
// Draw order. Objects are drawn in hierarchy order, depth first (roots in the order they were made,
// so a scene's roots in file order; children in order), parents under their children, except that an object on render layer
// kUiOverlayLayer (5, "UI overlay") is drawn, with its descendants, after everything else. Service
// screens (ads, purchase confirmations, toasts) put themselves on that layer to stay on top of the
// scene's interface. The topmost object under a point is the last one drawn there.
//
// Pointer. The pointer hits the topmost Image, Button or Toggle under it (texts are not targets, so
// a label never hides its button; nor is an Image with blocksPointer off, such as a toast); the event then goes to the nearest object, from the one hit up
// through its parents, that has an interactable Button or Toggle or any behaviour. A panel with no
// such object above it swallows the event, so a pop-up shields the buttons behind it.
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace sd {

class Engine;
class SceneObject;

inline constexpr int kUiOverlayLayer = 5;

// A rectangle in design pixels, 0,0 bottom left of the canvas.
struct UiBox {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(const Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
};

// Canvas size in design pixels for a screen of w x h pixels (at least 800 x 480, same shape as the
// screen), and the number of screen pixels per design pixel.
Vec2 uiCanvasSize(int screenWidth, int screenHeight);
float uiScale(int screenWidth, int screenHeight);

// Design-space rectangle of an object on a canvas of the given size.
UiBox uiBoxOf(const SceneObject& object, const Vec2& canvas);

struct UiElement {
    SceneObject* object;
    UiBox box;
    Vec2 scale{1, 1};  // the object's own local scale times its UI ancestors' (see "Scale")
};
// Every UI object active in the hierarchy, back to front (see "Draw order"), with its rectangle.
// Objects with an empty rectangle (zero size or scale) are left out.
std::vector<UiElement> layoutUi(Engine& engine, const Vec2& canvas);
// The screen's canvas, from engine.platform().
Vec2 uiCanvasOf(Engine& engine);

// The object that gets a pointer event at `point` (see "Pointer"), or null; uiTargetIn on a layout
// already made.
SceneObject* uiTargetAt(Engine& engine, const Vec2& point);
SceneObject* uiTargetIn(const std::vector<UiElement>& elements, const Vec2& point);

// A click on the object: a Button calls its onClick bindings in order; a Toggle flips isOn and calls
// its onValueChanged bindings with "true" or "false". Does nothing (returns false) when the object
// is inactive or its control is not interactable.
bool uiClick(Engine& engine, SceneObject& object);

// Turns the pointer's state, fed once per event or frame, into presses, clicks, holds, hovers and
// drags on the interface. Button::held is true from the press on a button until the pointer lets go;
// a click is a release over the object that was pressed. Drags start once the pointer has moved
// kDragThreshold design pixels from where it went down.
class UiPointerDispatcher {
public:
    static constexpr float kDragThreshold = 6.0f;

    void update(Engine& engine, const Vec2& position, bool held);
    // Lets go of everything without a click (window lost focus, scene changed under the pointer).
    void cancel(Engine& engine);
    SceneObject* pressed() const { return pressed_.get(); }

private:
    void setHovered(SceneObject* object);
    ObjectRef pressed_;
    ObjectRef hovered_;
    Vec2 downPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    bool wasHeld_ = false;
    bool dragging_ = false;
};

}  // namespace sd
