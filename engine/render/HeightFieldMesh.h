#pragma once
// The drawn surface of a height field (engine/core/HeightField.h): the same vertices and the same
// diagonals as its collider, so the ground a wheel rolls on is the ground shown.
#include <memory>

#include "engine/core/HeightField.h"
#include "engine/render/RenderData.h"

namespace sd {

// The part of the grid from vertex (column0, row0) to (column1, row1), inclusive and clamped to the
// grid, in the field's own space. Smooth normals (taken across the whole field, so neighbouring
// parts meet without a seam), texture coordinates of one repeat every `metresPerRepeat` metres
// along X and Z, and white vertex colours that the renderer's colour tints fully.
//
// A coarser copy for the distance: every `step`-th vertex each way (the part's last row and column
// always kept), and a skirt hanging `skirt` metres down from its four edges, seen from both sides, so
// the gap where it meets a finer neighbour shows ground, not sky.
std::shared_ptr<Mesh> makeHeightFieldMesh(const HeightField& field, int column0, int row0, int column1, int row1,
                                          float metresPerRepeat = 8, int step = 1, float skirt = 0);

}  // namespace sd
