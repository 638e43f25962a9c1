#pragma once
// A grid of heights: the ground of a landscape as data. The physics world collides with it (a
// "HeightField" collider) and the renderer draws a mesh of the same heights (makeHeightFieldMesh),
// so what a wheel rolls on is what the eye sees.
//
// Vertex (column c, row r) stands at local (c * spacing, heights[r * columns + c], r * spacing):
// columns run along X, rows along Z, the grid's corner is the object's origin. Each cell is split
// into two triangles along the diagonal from (c + 1, r) to (c, r + 1), for drawing and colliding
// alike; heightAt() and normalAt() read those triangles.
#include <vector>

#include "engine/core/Math.h"

namespace sd {

struct HeightField {
    int columns = 0;   // vertices along X
    int rows = 0;      // vertices along Z
    float spacing = 1; // metres between neighbouring vertices
    std::vector<float> heights;  // rows * columns, row by row

    HeightField() = default;
    HeightField(int columns, int rows, float spacing, float height = 0);

    // At least two vertices each way, a spacing above 0 and one finite height per vertex.
    bool valid() const;
    float width() const { return float(columns - 1) * spacing; }   // along X
    float length() const { return float(rows - 1) * spacing; }     // along Z
    float& at(int column, int row) { return heights[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
    float at(int column, int row) const { return heights[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
    // The local position of a vertex.
    Vec3 vertex(int column, int row) const { return Vec3(float(column) * spacing, at(column, row), float(row) * spacing); }
    // The surface's height and upward normal at a local point (clamped to the grid's edge).
    float heightAt(float x, float z) const;
    Vec3 normalAt(float x, float z) const;
    // The smooth normal at a vertex, from its neighbours (for drawing).
    Vec3 vertexNormal(int column, int row) const;
    float minHeight() const;
    float maxHeight() const;
};

}  // namespace sd
