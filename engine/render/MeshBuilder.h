#pragma once
// Building a mesh from blocks, faces and cylinders: the engine's plain shapes (Primitives.cpp) and a
// game's own shapes are made with it. Flat faces get their own vertices (hard edges); round
// surfaces share vertices along their sides (smooth shading). Triangles are wound to face the way
// the caller says is outward, so a shape is never inside out.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace sd {

// A vertex colour tinted fully by the renderer's colour: the paint of a shape (see Mesh::colours).
inline constexpr Colour kPaintColour{1, 1, 1, 1};

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Colour& c);
    // A triangle of existing vertices, wound so that its front faces `outward`.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);
    // A flat convex polygon (3 or 4 corners in order round its edge) facing `outward`.
    void face(std::initializer_list<Vec3> corners, const Vec3& outward, const Colour& c);
    // A six-sided block from its 8 corners: bottom (y low) then top, each ordered
    // (-x,-z) (+x,-z) (+x,+z) (-x,+z). Tapered blocks (a car's cabin, a bonnet) are made this way.
    void block(const std::array<Vec3, 8>& k, const Colour& c);
    void box(const Vec3& lo, const Vec3& hi, const Colour& c);
    // A block whose top is narrower and shorter than its bottom (`inset` from each side); returns
    // its corners (see block()).
    std::array<Vec3, 8> taperedBlock(const Vec3& lo, const Vec3& hi, float insetX, float insetBack, float insetFront,
                                     const Colour& c);
    // A closed cylinder between two points on `axis` (a unit vector along X, Y or Z).
    void cylinder(const Vec3& centre, const Vec3& axis, float radius, float length, int segments, const Colour& side,
                  const Colour& cap);

    const Mesh& mesh() const { return *mesh_; }
    // The mesh, its bounds computed.
    std::shared_ptr<Mesh> finish();

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace sd
