#pragma once
// A small vector picture that is written out as SVG and drawn into pixels by the same shapes:
// rectangles (rounded), circles, ellipses and paths (M L H V C Z, absolute coordinates), filled
// with a colour or the picture's vertical gradient, optionally stroked with round joins and caps,
// in groups that are moved and turned. Drawing covers each pixel exactly along the rows and with
// 16 sub-rows down, so edges come out smooth at any size.
#include <string>
#include <vector>

#include "Image.h"

namespace art {

struct Paint {
    std::string colour;  // "#rrggbb", "url(#gradient)" for the picture's gradient, or empty: none
    float opacity = 1;
};

struct Stroke {
    std::string colour;       // empty: no stroke
    float width = 0;          // in picture units
    float minPixels = 0;      // drawn at least this wide, so an outline survives the smallest sizes
    float opacity = 1;
};

struct Shape {
    enum Kind { Rect, Circle, Ellipse, Path } kind = Path;
    float x = 0, y = 0, w = 0, h = 0, r = 0;  // rect: x, y, w, h, corner r; circle: x, y (centre), r; ellipse: x, y, w, h (radii)
    std::string d;                            // path data
    Paint fill;
    Stroke stroke;
    int minSize = 0;  // left out of pixel sizes below this (fine detail that would only smudge)
    std::string note;  // a comment written before the shape in the SVG
};

struct Group {
    float tx = 0, ty = 0, degrees = 0;  // translate(tx ty) rotate(degrees)
    std::vector<Shape> shapes;
    std::string note;
};

struct Picture {
    int size = 512;  // the square view box
    std::string title;
    std::string gradientTop, gradientBottom;  // the gradient "url(#gradient)" paints, top to bottom of the view box
    std::vector<Group> groups;
};

std::string toSvg(const Picture& picture);
// RGBA, `pixels` wide and high, transparent where nothing is drawn.
Image rasterise(const Picture& picture, int pixels);

}  // namespace art
