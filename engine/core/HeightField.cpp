/*
 * Samples a grid of heights as a surface. heightAt() and normalAt() both check valid(), find the
 * cell through cellAt() and then pick one of its two triangles, so height and slope come from the
 * same plane. vertexNormal() works from neighbouring vertices instead and makes no validity check.
 */
#include "engine/core/HeightField.h"

#include <algorithm>
#include <cmath>

namespace sd {

// Negative counts stay in columns and rows but give an empty grid rather than wrapping to a huge
// size; valid() then refuses it.
HeightField::HeightField(int columns_, int rows_, float spacing_, float height)
    : columns(columns_), rows(rows_), spacing(spacing_),
      heights(std::size_t(std::max(columns_, 0)) * std::size_t(std::max(rows_, 0)), height) {}

bool HeightField::valid() const {
    // Written as !(spacing > 0) so that NaN, which fails every comparison, is refused too.
    if (columns < 2 || rows < 2 || !(spacing > 0) || !std::isfinite(spacing)) return false;
    if (heights.size() != std::size_t(columns) * std::size_t(rows)) return false;
    return std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
}

namespace {

// The cell holding a local point and the point's place inside it (0..1 each way), clamped to the grid.
struct Cell {
    int c, r;
    float u, v;
};

// The cell index stops at columns - 2 so that c + 1 exists. With 5 columns, a point on the last
// vertex has gx = 4 and gives c = 3, u = 1.
Cell cellAt(const HeightField& f, float x, float z) {
    const float gx = std::clamp(x / f.spacing, 0.0f, float(f.columns - 1));
    const float gz = std::clamp(z / f.spacing, 0.0f, float(f.rows - 1));
    const int c = std::min(int(gx), f.columns - 2);
    const int r = std::min(int(gz), f.rows - 2);
    return {c, r, gx - float(c), gz - float(r)};
}

}  // namespace

float HeightField::heightAt(float x, float z) const {
    // This check reads every height, so a query costs time in proportion to the grid's size.
    if (!valid()) return 0;
    const Cell k = cellAt(*this, x, z);
    const float h00 = at(k.c, k.r), h10 = at(k.c + 1, k.r), h01 = at(k.c, k.r + 1), h11 = at(k.c + 1, k.r + 1);
    // The diagonal runs from (1, 0) to (0, 1): below it the triangle (0,0) (1,0) (0,1), above it
    // (1,0) (0,1) (1,1).
    if (k.u + k.v <= 1) return h00 + (h10 - h00) * k.u + (h01 - h00) * k.v;
    // Measured back from (1, 1). On the diagonal both formulas reduce to h10 * u + h01 * v, so the
    // surface has no step there.
    return h11 + (h01 - h11) * (1 - k.u) + (h10 - h11) * (1 - k.v);
}

Vec3 HeightField::normalAt(float x, float z) const {
    if (!valid()) return Vec3(0, 1, 0);
    const Cell k = cellAt(*this, x, z);
    const float h00 = at(k.c, k.r), h10 = at(k.c + 1, k.r), h01 = at(k.c, k.r + 1), h11 = at(k.c + 1, k.r + 1);
    float dx, dz;  // rise per metre along X and Z on the triangle
    if (k.u + k.v <= 1) {
        dx = (h10 - h00) / spacing;
        dz = (h01 - h00) / spacing;
    } else {
        dx = (h11 - h01) / spacing;
        dz = (h11 - h10) / spacing;
    }
    return glm::normalize(Vec3(-dx, 1, -dz));
}

// Uses the slope between the neighbours on either side. At a border the missing neighbour is
// replaced by the vertex itself, and the divisor shrinks from two spacings to one.
Vec3 HeightField::vertexNormal(int c, int r) const {
    const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, columns - 1);
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, rows - 1);
    const float dx = (at(c1, r) - at(c0, r)) / (float(c1 - c0) * spacing);
    const float dz = (at(c, r1) - at(c, r0)) / (float(r1 - r0) * spacing);
    return glm::normalize(Vec3(-dx, 1, -dz));
}

float HeightField::minHeight() const { return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end()); }
float HeightField::maxHeight() const { return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end()); }

}  // namespace sd
