#pragma once
// Checks every procedural shape must pass, the engine's plain ones and the game's own: it fills
// the size it was asked for, centred on the origin, and each triangle faces the way its normals
// point (the renderer culls back faces and lights by the normals: a triangle wound the wrong way
// is a hole, a normal pointing inward is a black face).
#include <string>

#include "engine/render/RenderData.h"

namespace sd::test {

// `extent` is the expected size of the bounds; an axis given as 0 is not checked.
void expectFillsExtentCentred(const Mesh& mesh, const Vec3& extent, const std::string& label);
void expectTrianglesFaceTheirNormals(const Mesh& mesh, const std::string& label);

}  // namespace sd::test
