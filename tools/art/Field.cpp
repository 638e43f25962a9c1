/*
 * Smooths wrapping height grids and turns them into normal maps. Neighbours are read through
 * Field::wrapped, so the results tile as the input does.
 */
#include "Field.h"

#include <cmath>

namespace art {
namespace {

Field boxPass(const Field& f, int radius, bool horizontal) {
    Field out(f.width, f.height);
    const float k = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            float sum = 0;
            for (int d = -radius; d <= radius; ++d) sum += horizontal ? f.wrapped(x + d, y) : f.wrapped(x, y + d);
            out.at(x, y) = sum * k;
        }
    }
    return out;
}

}  // namespace

Field blurred(const Field& f, int radius) {
    // A row pass followed by a column pass equals a square box blur, at 2 * (2r + 1) reads a pixel
    // instead of (2r + 1) squared.
    Field once = boxPass(boxPass(f, radius, true), radius, false);
    return boxPass(boxPass(once, radius, true), radius, false);
}

Image normalMap(const Field& height, float strength) {
    Image out(height.width, height.height, 3);
    for (int y = 0; y < height.height; ++y) {
        for (int x = 0; x < height.width; ++x) {
            const float dx = (height.wrapped(x + 1, y) - height.wrapped(x - 1, y)) * 0.5f * strength;
            const float dy = (height.wrapped(x, y - 1) - height.wrapped(x, y + 1)) * 0.5f * strength;  // rows run down
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            // The normal is (-dx, -dy, 1) normalised, then moved from -1..1 to 0..1; flat ground
            // gives (0.5, 0.5, 1).
            out.setRgb(x, y, {(-dx / len) * 0.5f + 0.5f, (-dy / len) * 0.5f + 0.5f, (1.0f / len) * 0.5f + 0.5f});
        }
    }
    return out;
}

}  // namespace art
