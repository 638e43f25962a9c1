#pragma once
// A grid of heights (or any scalar) over a tile that wraps at its edges, and what the textures
// derive from one: tangent-space normal maps and a cavity term for darkening crevices.
#include <vector>

#include "Image.h"

namespace art {

struct Field {
    Field(int w, int h) : width(w), height(h), v(std::size_t(w) * h, 0.0f) {}
    int width, height;
    std::vector<float> v;

    float& at(int x, int y) { return v[std::size_t(y) * width + x]; }
    // Wrapping: x = -1 is the last column, as the texture repeats.
    float wrapped(int x, int y) const {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return v[std::size_t(y) * width + x];
    }
};

// Box blur of the given radius, wrapping at the edges (twice, which is close to a Gaussian).
Field blurred(const Field& f, int radius);

// Tangent-space normal map: red = +x (right), green = +y (towards the top of the picture, the
// usual OpenGL convention), blue = out of the surface. `strength` is how many pixels a height
// step of 1 spans (larger: steeper bumps).
Image normalMap(const Field& height, float strength);

}  // namespace art
