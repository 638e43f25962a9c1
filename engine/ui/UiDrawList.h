#pragma once
// What the interface draws, as data: every box, triangle and text of the layout (UiLayout.h) in the
// order it is painted, back to front, in screen pixels with 0,0 at the bottom left, with its colour.
// The windowed renderer turns the list into triangles and glyphs; headless, tests read it to see
// what covers what (a full-screen layer over a panel's text, a plate under the timer) and in which
// colours, exactly as the window paints it.
//
// How the controls look is decided here, once: a button is a soft darker rim under a rounded face,
// lighter while hovered or focused, darker and dipped while held, greyed when not interactable, with
// a ring round it while the keyboard focus is on it; a toggle is a check box at the left of its
// rectangle; an Image is a box (rounded by its radius) or a triangle; a text is drawn after its
// shadow (a dark rim all round and a drop below), in the bold face from 24 design pixels up.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace sd {

class Engine;
class SceneObject;

struct UiDrawItem {
    enum class Kind { Box, Triangle, Text };
    Kind kind = Kind::Box;
    SceneObject* object = nullptr;  // the object that draws it
    Vec2 min{0, 0}, max{0, 0};     // its rectangle (a text's: the box it is laid out in)
    Colour colour;
    float radius = 0;               // Box: corner radius, pixels
    float angle = 0;                // Triangle: the tip's direction, degrees clockwise from up
    std::string text;               // Text: what it says, at pixelSize, in the bold face or not
    float pixelSize = 0;
    bool bold = false;
    TextAlign align = TextAlign::Center;

    bool covers(Vec2 lo, Vec2 hi) const { return min.x <= lo.x && min.y <= lo.y && max.x >= hi.x && max.y >= hi.y; }
    bool overlaps(Vec2 lo, Vec2 hi) const { return min.x < hi.x && lo.x < max.x && min.y < hi.y && lo.y < max.y; }
};

// The draw list for a screen of width x height pixels.
std::vector<UiDrawItem> uiDrawList(Engine& engine, int width, int height);

// Relative luminance of a colour (sRGB channels 0..1) and the contrast ratio of two luminances,
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white. Text reads well at
// 4.5 and above.
float relativeLuminance(const Colour& c);
float contrastRatio(float luminanceA, float luminanceB);
// `top` painted with its alpha over an opaque `below`.
Colour blendOver(const Colour& top, const Colour& below);

}  // namespace sd
